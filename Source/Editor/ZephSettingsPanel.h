#pragma once

// The popup under the header's cog button that holds the meter-speed switch. It closes when the
// pointer leaves it or its X is clicked, and every close releases the cog.

#include "Controls/SwitchSlider.h"
#include "Controls/ZephHeaderButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

class ZephSettingsPanel : public juce::Component
{
public:
    // `button` is the header's cog, released whenever the panel closes.
    explicit ZephSettingsPanel (SettingsCogWheelButton& button);
    ~ZephSettingsPanel() override;

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;

    // Hides the panel and releases the cog without notification.
    void close();

    // The X in the top-left corner.
    class CloseButton : public juce::Button
    {
    public:
        CloseButton();
        ~CloseButton() override;

        void resized() override;
        void paintButton (juce::Graphics&, bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

        juce::Path crossPath;
        float scale = 1.0f;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloseButton)
    };

    // Colour at the panel's centre; the background colour at its rim.
    static constexpr juce::uint32 centreColour = 0xFF313436;

    SwitchMonitorSpeed monitorSpeedSwitch;
    float cornerRadius = 10.0f;
    float lineWidth = 1.0f;
    CloseButton closeButton;
    SettingsCogWheelButton& settingsButton;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephSettingsPanel)
};

#pragma once

// Look of the two channel tabs at the ends of the channel-balance switch: a bevelled rounded
// box with the text turned a quarter turn, drawn once lit (beige) and once dim (grey); each
// paint fades the lit version over the dim one by the label's brightness.

#include "Controls/ZephDrawingHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

class ChannelSliderLabel_LAF : public juce::LookAndFeel_V4
{
public:
    ChannelSliderLabel_LAF();
    ~ChannelSliderLabel_LAF() override;

    void drawLabel (juce::Graphics&, juce::Label&) override;

    // The images are redrawn before the next paint (the text is baked into them).
    std::atomic<bool> needsRebuild { true };

    // Rounded corners, in the order top-left, top-right, bottom-right, bottom-left.
    std::array<bool, 4> roundedCorners { false, false, false, false };

    float drawScale = 1.0f;
    juce::Font font;
    RoundedCornersRect corners;

    // Opacity of the lit version over the dim one; set by the balance switch.
    std::atomic<float> brightness { 1.0f };

    // False while the plug-in is switched off: both versions draw at half opacity.
    bool active = true;

    juce::Image litImage;
    juce::Image dimImage;

private:
    void rebuild (juce::Label& label, int w, int h);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSliderLabel_LAF)
};

#pragma once

// Look of the help tooltips: an almost opaque white box with rounded corners and a thin black
// frame, placed beside the pointer on the side that faces the middle of the editor, with the
// text in the embedded Helvetica face laid out in lines of balanced length. Sizes follow the
// GUI scale.

#include <juce_gui_basics/juce_gui_basics.h>

class ToolTipWindow_LAF : public juce::LookAndFeel_V4
{
public:
    // The help button is kept for the owner; the look does not use it.
    explicit ToolTipWindow_LAF (juce::Button* helpButton);
    ~ToolTipWindow_LAF() override;

    // Stores the GUI scale for the drawing that follows: the owner's, when it gives one.
    juce::Rectangle<int> getTooltipBounds (const juce::String& tipText, juce::Point<int> mousePosition,
                                           juce::Rectangle<int> parentArea) override;

    void drawTooltip (juce::Graphics&, const juce::String& text, int width, int height) override;

    // The tip's text at the stored scale, no wider than 400 scaled pixels.
    juce::TextLayout layoutTooltipText (const juce::String& text, juce::Colour colour) const;

    juce::Button* helpButton;
    float scale = 1.0f;

    // The scale of the editor showing the tips. A tip appears on a timer, not in the editor's
    // paint, so the shared scale may be another instance's editor's by then.
    const float* ownerScale = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToolTipWindow_LAF)
};

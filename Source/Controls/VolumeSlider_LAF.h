#pragma once

// Look of the two vertical gain faders: a dark track down the middle, a red value line from the
// travel's centre to the thumb, and a beige rounded thumb with a red centre mark, soft shadows
// and a sheen. The thumb is drawn once into cached images at twice the fader's width.

#include "Controls/KnobLooks.h"
#include "Controls/ZephDrawingHelpers.h"

class VolumeSlider_LAF : public Rotary_LAF_interface,
                         public RoundedCornersRect
{
public:
    VolumeSlider_LAF() = default;
    ~VolumeSlider_LAF() override;

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle,
                           juce::Slider&) override;

    // The travel stops m = round(10 s) short of both ends, where the thumb's centre lies at the
    // range ends; no text box.
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // Half the thumb's height: round(10 s) component pixels.
    static int thumbMargin (float s);

    // Thumb height in component pixels, captured at the last rebuild.
    float thumbHeight = 0.0f;

    // The finished thumb, and its silhouette in the window's background colour that hides the
    // track and the value line under it.
    juce::Image thumbImage;
    juce::Image thumbBackImage;

    juce::Colour thumbColour = ZEPH_BEIGE;

private:
    void rebuild (int width);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VolumeSlider_LAF)
};

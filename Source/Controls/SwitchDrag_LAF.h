#pragma once

// Looks of the drag switches: a dark track with a light thumb that slides along it. The hold,
// look-ahead and meter-speed looks fill the track up to the thumb with a value bar; the zoom
// look has a narrow thumb with a magnifier; the channel-balance look draws a flat track and a
// red thumb directly, without images.

#include "Controls/SwitchSlider_LAF.h"

// What the hold, look-ahead and meter-speed looks share: track, value bar up to the thumb, and a
// light thumb over a dark one, all from cached images.
class SwitchBar_LAF : public SwitchSlider_LAF
{
public:
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h) override;

    juce::Image thumbImage;       // light thumb face
    juce::Image thumbBackImage;   // dark thumb face
    juce::Image trackImage;

protected:
    // Builds the three images for the switch's size, the padlock only when asked.
    void rebuildImages (juce::Slider&, bool withPadlock);

    // Draws the track, then (for a value above the start) the value bar and the dark thumb,
    // then the light thumb, each at its opacity.
    void drawBar (juce::Graphics&, juce::Slider&, float pos, float trackOpacity, float barOpacity, float thumbOpacity);
};

// Hold time: the thumb carries a padlock.
class SwitchHold_LAF : public SwitchBar_LAF
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
};

// Look-ahead time: plain thumb, pressed state from the switch's own press flag, dimmed while
// look-ahead is off.
class SwitchLAH_LAF : public SwitchBar_LAF
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    // The look-ahead switch's press flag; null until the first rebuild.
    const bool* pressedFlag = nullptr;
};

// Meter speed: plain thumb with the value printed on it.
class SwitchMonitorSpeed_LAF : public SwitchBar_LAF
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

    // Its x and y offset the value text.
    juce::Rectangle<int> textArea;
};

// Graph zoom: a track and a narrow thumb with a magnifier.
class SwitchZoom_LAF : public SwitchSlider_LAF
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h) override;

    juce::Image thumbImage;
    juce::Image trackImage;

private:
    void rebuild (juce::Slider&);
};

// Channel balance: a flat track and a flat red thumb one sixteenth of the switch wide.
class SwitchChannelSlider_LAF : public SwitchSlider_LAF
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h) override;
};

#pragma once

// Look of the master knob: a flat grey disc with a dark slot across it and a dark dot that
// marks the value's direction, drawn directly on every paint. It does not dim with the
// plug-in's on/off state nor when the knob is disabled.

#include "Controls/KnobLooks.h"

class MasterSlider_LAF : public Rotary_LAF_interface
{
public:
    MasterSlider_LAF() = default;
    ~MasterSlider_LAF() override;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSlider_LAF)
};

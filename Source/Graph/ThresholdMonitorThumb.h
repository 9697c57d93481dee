#pragma once

// The threshold marker over the input meter column: a small red bar at the threshold's height
// that can be dragged to set the threshold knob.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class MySlider;

class ThresholdMonitorThumb : public juce::Component,
                              public juce::SettableTooltipClient
{
public:
    explicit ThresholdMonitorThumb (std::atomic<float>& zoom, MySlider* slider = nullptr);
    ~ThresholdMonitorThumb() override = default;

    // The input column's rectangle from the layout; the marker reaches one thickness beyond
    // it at both ends.
    void setMeterBounds (const float& x, const float& y, const float& w, const float& h);

    // Rebuilds the marker for thresholdValue at the current zoom.
    void placeThumb();

    void paint (juce::Graphics&) override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    bool active = true;
    float thresholdValue = -6.0f;
    float translationY = 0.0f;
    std::atomic<float>* graphZoom;
    juce::Rectangle<float> hitRect;
    juce::Path thumbPath;
    float meterHeight = 0.0f;
    float meterTop = 0.0f;
    float grabOffset = 0.0f;
    std::atomic<bool> thicknessChanged { true };
    float pendingThickness = 1.0f;
    float meterBounds[4] {};
    float thickness = 1.0f;
    float extent = 2.0f;
    MySlider* thresholdSlider = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThresholdMonitorThumb)
};

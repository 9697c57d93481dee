#pragma once

// The knee handle: a small rounded triangle beside the knee point, pointing away from the
// curve's bend. It stands in for the knee knob and passes every mouse event to it.

#include "Graph/ZephHandle.h"

class KneeHandle : public ZephHandle
{
public:
    KneeHandle (std::atomic<float>& zoom, std::atomic<float>& ratioAngle, std::atomic<float>& treshold);
    ~KneeHandle() override = default;

    void updateHandle() override { setTextInTextBox(); }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // Direction of the triangle from the knee point (from straight up, clockwise): halfway
    // between the 1:1 line and the upper line, turned outwards.
    float direction() const noexcept;

    std::atomic<float>* ratioAngle;
    std::atomic<float>* treshold;
    float plotBottom = 345.0f;
    juce::Path triangle;
    juce::Path hitPath;
    float arcRadius = 30.0f;
    float arcHalfSpan = 0.05f * juce::MathConstants<float>::pi;
    float leadAngle = 0.61349696f * juce::MathConstants<float>::pi;
    bool dragStarted = false, wheelStarted = false;

private:
    void clearGestureFlags() override
    {
        dragStarted = false;
        wheelStarted = false;
    }

    juce::Point<float> kneeInHandle() const noexcept;
    void buildHitPath();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KneeHandle)
};

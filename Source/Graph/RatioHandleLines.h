#pragma once

// The ratio handle: the 1:1 line up to the knee point and the line above it, whose angle is
// the ratio. Dragging turns the upper line about the knee point. The component covers exactly
// the plot, so plot coordinates are its own.

#include "Graph/ZephHandle.h"

class RatioHandleLines : public ZephHandle
{
public:
    RatioHandleLines (std::atomic<float>& zoom, std::atomic<float>& ratioAngle,
                      std::atomic<float>& treshold, std::atomic<float>& ratio);
    ~RatioHandleLines() override = default;

    void updateHandle() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // Angle of the upper line (from straight up, clockwise) and ratio: π/4 is 1:1, π/2
    // infinity (10000), beyond it the negative ratios.
    static float ratioFromAngle (float angle) noexcept;
    static float angleFromRatio (float ratio) noexcept;

    // Position of the ratio knob (0 … 9.9) for a ratio.
    static float knobValueFromRatio (float ratio) noexcept;

    std::atomic<float>* ratioAngle;
    std::atomic<float>* treshold;
    std::atomic<float>* ratio;
    float lineGap = 7.5f;
    float minAngle = juce::MathConstants<float>::pi / 4.0f;
    float infiniteAngle = juce::MathConstants<float>::halfPi;
    float maxAngle = juce::MathConstants<float>::halfPi + 1.4711273f;
    juce::Line<float> upperLine, unityLine;
    float fineFactor = 0.1f;
    bool resetting = false, dragStarted = false, wheelActive = false;
    bool commandHeld = false, altHeld = false, shiftHeld = false;
    float pressAngle = 0.0f, lastAngle = 0.0f, angleAtPress = 0.0f;
    juce::Point<int> wheelPoint;

private:
    void clearGestureFlags() override
    {
        wheelActive = false;
        dragStarted = false;
    }

    // Pointer angle about the knee point.
    float pointerAngle (juce::Point<float> p) const noexcept;

    // Angle limits: past infinity only with alt or while the ratio is already negative.
    float clampAngle (float angle, bool alt) const noexcept;

    void buildUpperLine (float angle);

    // Stores a new angle and the ratio it means, and sets the knob to match.
    void applyAngle (float angle);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioHandleLines)
};

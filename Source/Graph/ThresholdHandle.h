#pragma once

// The threshold handle: a red dot on the knee point that slides along the 1:1 diagonal. It
// sets the threshold knob (whose parameter feeds the audio path) and the display gain
// computer, and moves the curve, the ratio lines and the threshold marker with it.

#include "Graph/ZephHandle.h"
#include "Processor/ZephCompressor.h"

class GraphRepresentation;
class RatioHandleLines;
class KneeHandle;
class ThresholdMonitorThumb;

class ThresholdHandle : public ZephHandle
{
public:
    ThresholdHandle (std::atomic<float>& zoom, ZephCompressor& graphCompressor);
    ~ThresholdHandle() override = default;

    // Places the dot from the display gain computer's threshold.
    void updateHandle() override;

    // The placement the editor and the layout run: the dot at the knee point, its
    // visibility checked and its value text refreshed.
    void placeHandle();

    // Shows or hides the dot and the knee handle with the knee point inside or outside the
    // plot, and fades both over the last 25 s pixels above the plot's lower edge.
    void verifyVisibility();

    void paint (juce::Graphics&) override;
    void resized() override;
    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // Threshold in dB for a dot centre x, and back.
    float thresholdForCentre (float centreX) const noexcept;
    float centreForThreshold (float thresholdDb) const noexcept;

    ZephCompressor* graphCompressor;
    GraphRepresentation* graphRepresentation = nullptr;
    ThresholdMonitorThumb* thresholdMonitorThumb = nullptr;
    RatioHandleLines* ratioHandle = nullptr;
    KneeHandle* kneeHandle = nullptr;
    float handleSize = 15.0f, handleHalf = 7.5f;
    juce::Rectangle<float> handleBounds;
    std::atomic<float> handlePosition[2] { { 0.0f }, { 0.0f } };
    std::atomic<float> handleCentre { 0.0f };
    juce::Point<float> origin, pressPoint, lastPoint, candidate;
    float diagonalSum = 390.0f;
    float plotBottom = 345.0f;
    float dragFine = 0.1f, wheelFine = 0.1f;
    std::atomic<bool> resetting { false };
    bool slidingSlider = false;
    std::atomic<bool> graphVisible { true };
    bool dragStarted = false, wheelActive = false, shiftAtPress = false, commandHeld = false;
    juce::Point<int> wheelPoint;

private:
    void clearGestureFlags() override
    {
        dragStarted = false;
        wheelActive = false;
    }

    // Sets the knob, the display gain computer and everything that follows the threshold.
    void applyThreshold (float thresholdDb);

    // Moves the dot so that its centre is at x, limited to -60 … 0 dB, and applies it.
    void moveCentreTo (float centreX);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThresholdHandle)
};

#pragma once

// The transfer curve: output level over input level of the display gain computer, sampled
// on the zoomed dB scale and cached as a path until something changes it.

#include "Processor/ZephCompressor.h"
#include "Processor/ZephGuiConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class GraphRepresentation : public juce::Component
{
public:
    GraphRepresentation (ZephCompressor& compressor, std::atomic<float>& zoom);
    ~GraphRepresentation() override = default;

    void paint (juce::Graphics&) override;
    void resized() override {}

    // Rebuilds curvePath from the display gain computer at the current zoom.
    void drawCompressor();

    ZephCompressor* graphCompressor;
    juce::Path curvePath;
    juce::Colour curveColour = ZEPH_YELLOW;
    std::atomic<bool> needsRedraw { true };
    std::atomic<float>* graphZoom;
    juce::PathStrokeType curveStroke { 3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    float curveSize = 300.0f;

private:
    // The sampled points, and the path through those that do not lie on a straight run.
    juce::Array<juce::Point<float>> curvePoints;
    void addStraightRuns();

    // The stroked curve, kept until the curve, its thickness or the display's pixel density
    // changes: a repaint only fills it.
    juce::Path curveOutline;
    float outlineThickness = -1.0f, outlineAccuracy = -1.0f;
    bool outlineStale = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphRepresentation)
};

#pragma once

// The transparent container over the transfer curve: the grid, the ratio lines, the edge
// fades, the dB numbers, the knee handle and the threshold handle, back to front. Only its
// hit area takes the mouse, and it never reacts itself; its children do.

#include "Graph/GraphWindow.h"
#include "Graph/KneeHandle.h"
#include "Graph/RatioHandleLines.h"
#include "Graph/ThresholdHandle.h"

class GraphRepresentation;

class GraphHandles : public juce::Component
{
public:
    GraphHandles (ZephCompressor& graphCompressor, std::atomic<float>& zoom, GraphRepresentation& representation,
                  GraphWindow& window, GraphTextRuller& textRuller);
    ~GraphHandles() override;

    bool hitTest (int x, int y) override;

    void mouseMove (const juce::MouseEvent&) override {}
    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent&) override {}
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override {}
    void mouseMagnify (const juce::MouseEvent&, float) override {}

    // The open graph's inner layout at GUI scale s: the handles, the mask, the grid and the
    // numbers placed and given their metrics, the threshold dot placed and the ratio lines
    // rebuilt.
    void layOutOpenGraph (float s);

    bool handlesShown = true;
    float graphBottom = 345.0f;
    ZephCompressor* graphCompressor;
    GraphRepresentation* graphRepresentation;
    GraphWindow* graphWindow;
    GraphTextRuller* graphTextRuller;
    std::atomic<float> ratioAngle { juce::MathConstants<float>::pi / 4.0f };
    RatioHandleLines ratioHandle;
    KneeHandle kneeHandle;
    ThresholdHandle thresholdHandle;
    GraphMask graphMask;
    juce::Rectangle<int> hitArea;
    float graphScale = 300.0f;
    float graphOffset = 45.0f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphHandles)
};

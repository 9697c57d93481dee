#pragma once

// The graph's dB grid, its numbers and the soft fades over the plot's edges. Grid and numbers
// draw in a component whose plot runs from plotOffset to plotEnd on both axes.

#include "Processor/ZephGuiConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

// Colour of the grid lines; the grid draws it translucent.
inline const juce::Colour RULLER_LINES_COLOUR { 0xFFFFFFD2 };

//==============================================================================
class GraphWindow : public juce::Component
{
public:
    GraphWindow (std::atomic<float>& zoom, std::atomic<float>& gridStep);
    ~GraphWindow() override = default;

    void paint (juce::Graphics&) override;
    void resized() override {}
    bool hitTest (int, int) override { return false; }

    bool isOpen = true;
    float opacity = 1.0f;
    float scale = 1.0f;
    float plotEnd = 320.0f;
    float plotSize = 300.0f;
    float plotOffset = 20.0f;
    float lineThickness = 0.5f;
    std::atomic<float>* graphZoom;
    std::atomic<float>* graphGridStep;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphWindow)
};

//==============================================================================
class GraphTextRuller : public juce::Component
{
public:
    GraphTextRuller (std::atomic<float>& zoom, std::atomic<float>& gridStep);
    ~GraphTextRuller() override = default;

    void paint (juce::Graphics&) override;
    void resized() override {}
    bool hitTest (int, int) override { return false; }

    bool isOpen = true;
    float opacity = 1.0f;
    float scale = 1.0f;
    float plotEnd = 320.0f;
    float plotSize = 300.0f;
    float plotOffset = 20.0f;
    juce::Colour textColour = ZEPH_BEIGE;
    std::atomic<float>* graphZoom;
    std::atomic<float>* graphGridStep;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphTextRuller)
};

//==============================================================================
class GraphMask : public juce::Component
{
public:
    GraphMask();
    ~GraphMask() override = default;

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::ColourGradient leftFade, topFade, rightFade, bottomFade;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphMask)
};

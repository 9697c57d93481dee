#pragma once

// The graph's dB grid, its numbers and the soft fades over the plot's edges. Grid and numbers
// draw in a component whose plot runs from plotOffset to plotEnd on both axes.

#include "Graph/ZephCachedLayer.h"
#include "Processor/ZephGuiConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <vector>

// Colour of the grid lines; the grid draws it translucent.
inline const juce::Colour RULLER_LINES_COLOUR { 0xFFFFFFD2 };

//==============================================================================
// What the grid and its numbers share: the plot's metrics from the layout, the fade and open
// state from the show/hide animation, and the zoom and grid step. Neither takes the mouse.
class GraphGridLayer : public juce::Component
{
public:
    GraphGridLayer (std::atomic<float>& zoom, std::atomic<float>& gridStep)
        : graphZoom (&zoom), graphGridStep (&gridStep) {}

    void resized() override {}
    bool hitTest (int, int) override { return false; }

    bool isOpen = true;
    float opacity = 1.0f;
    float scale = 1.0f;
    float plotEnd = 320.0f;
    float plotSize = 300.0f;
    float plotOffset = 20.0f;
    std::atomic<float>* graphZoom;
    std::atomic<float>* graphGridStep;
};

class GraphWindow : public GraphGridLayer
{
public:
    using GraphGridLayer::GraphGridLayer;

    void paint (juce::Graphics&) override;

    float lineThickness = 0.5f;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphWindow)
};

class GraphTextRuller : public GraphGridLayer
{
public:
    using GraphGridLayer::GraphGridLayer;

    void paint (juce::Graphics&) override;

    juce::Colour textColour = ZEPH_BEIGE;

private:
    void paintNumbers (juce::Graphics&);

    // The numbers, painted again only when the zoom, the metrics, the colour or the fade
    // change; drawn only in the row above the plot and the column right of it.
    ZephCachedLayer numbers;
    juce::RectangleList<int> numberBands;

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
    // Each fade runs along one axis and is worked out once per size: its opaque part and each
    // row of the top and bottom fades are plain rectangles of one colour; the columns of the
    // side fades are a narrow picture. They are drawn in the fades' order, only where a fade
    // covers anything.
    struct Band
    {
        juce::Rectangle<int> area;
        juce::Colour colour;
        juce::Image picture;
    };

    void addBands (const juce::ColourGradient& fade, bool alongX);

    std::vector<Band> bands;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GraphMask)
};

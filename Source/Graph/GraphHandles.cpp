/*
 * Builds the transparent layer of handles over the transfer curve and lays it out at a GUI scale.
 * The constructor links the threshold handle to the curve and to the ratio and knee handles, then
 * adds the children in stacking order. layOutOpenGraph derives every metric from base pixels times
 * the scale. It pushes those metrics into the three handles, the grid window and the number ruler.
 * It then places the threshold dot and rebuilds the ratio lines from them.
 */
#include "Graph/GraphHandles.h"
#include "Graph/GraphRepresentation.h"

// ratioAngle is declared before ratioHandle and kneeHandle, so it is built first and both handles
// share it.
GraphHandles::GraphHandles (ZephCompressor& compressor, std::atomic<float>& zoom, GraphRepresentation& representation,
                            GraphWindow& window, GraphTextRuller& textRuller)
    : graphCompressor (&compressor),
      graphRepresentation (&representation),
      graphWindow (&window),
      graphTextRuller (&textRuller),
      ratioHandle (zoom, ratioAngle, compressor.treshold, compressor.ratio),
      kneeHandle (zoom, ratioAngle, compressor.treshold),
      thresholdHandle (zoom, compressor)
{
    thresholdHandle.graphRepresentation = &representation;
    thresholdHandle.ratioHandle = &ratioHandle;
    thresholdHandle.kneeHandle = &kneeHandle;

    // The order of addition sets the stacking: the grid window at the back, the threshold handle
    // in front, so the threshold handle takes clicks where they overlap.
    addAndMakeVisible (window);
    addAndMakeVisible (ratioHandle);
    addAndMakeVisible (graphMask);
    addAndMakeVisible (textRuller);
    addAndMakeVisible (kneeHandle);
    addAndMakeVisible (thresholdHandle);
}

GraphHandles::~GraphHandles()
{
    // The grid and the numbers belong to the aggregate.
    removeAllChildren();
}

bool GraphHandles::hitTest (int x, int y)
{
    // hitArea stays empty until layOutOpenGraph runs, so before that no point hits.
    return hitArea.contains (x, y);
}

void GraphHandles::layOutOpenGraph (float s)
{
    auto scaled = [s] (float x, float y, float w, float h)
    {
        // Each value is truncated, e.g. 45 base pixels at s = 1.25 give 56.
        return juce::Rectangle<int> ((int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s));
    };

    // At s = 1.5 the plot spans 67.5 to 517.5, the bottom being offset plus size.
    graphScale = 300.0f * s;
    graphOffset = 45.0f * s;
    graphBottom = 345.0f * s;
    hitArea = scaled (0.0f, 0.0f, 390.0f, 390.0f);

    for (ZephHandle* handle : { (ZephHandle*) &ratioHandle, (ZephHandle*) &kneeHandle, (ZephHandle*) &thresholdHandle })
    {
        handle->scale = s;
        handle->plotSize = graphScale;
        handle->plotOffset = graphOffset;
    }

    ratioHandle.lineGap = 7.5f * s;
    thresholdHandle.handleSize = 15.0f * s;
    thresholdHandle.handleHalf = 7.5f * s;
    thresholdHandle.diagonalSum = 390.0f * s;
    thresholdHandle.plotBottom = graphBottom;

    ratioHandle.setBounds (scaled (45.0f, 45.0f, 300.0f, 300.0f));
    graphMask.setBounds (scaled (0.0f, 0.0f, 390.0f, 390.0f));
    kneeHandle.setBounds (scaled (0.0f, 0.0f, 430.0f, 390.0f));
    thresholdHandle.setBounds (scaled (0.0f, 0.0f, 430.0f, 390.0f));

    // Resizing does not reach a component whose size stays; the metrics above must.
    kneeHandle.resized();
    thresholdHandle.resized();
    ratioHandle.resized();
    graphMask.resized();

    // These run last so they read the metrics and bounds set above.
    thresholdHandle.placeHandle();
    ratioHandle.updateHandle();

    for (auto* view : { (juce::Component*) graphWindow, (juce::Component*) graphTextRuller })
        view->setBounds (scaled (25.0f, 25.0f, 340.0f, 340.0f));

    graphWindow->scale = graphTextRuller->scale = s;
    // The grid sits at 25, so its plot runs from 20 to 320 inside it, matching the handles' 45 to
    // 345.
    graphWindow->plotEnd = graphTextRuller->plotEnd = 320.0f * s;
    graphWindow->plotSize = graphTextRuller->plotSize = 300.0f * s;
    graphWindow->plotOffset = graphTextRuller->plotOffset = 20.0f * s;
    graphWindow->lineThickness = 0.15f * s;

    repaint();
}

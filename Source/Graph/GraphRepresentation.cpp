#include "Graph/GraphRepresentation.h"

#include <cmath>

GraphRepresentation::GraphRepresentation (ZephCompressor& compressor, std::atomic<float>& zoom)
    : graphCompressor (&compressor), graphZoom (&zoom)
{
    // 401 points and their segments: the rebuild at every change reuses this storage.
    curvePath.preallocateSpace (3 * 402);
    curvePoints.ensureStorageAllocated (402);
}

void GraphRepresentation::drawCompressor()
{
    const auto L = graphZoom->load();
    const auto S = curveSize;

    outlineStale = true;
    curvePath.clear();
    curvePath.startNewSubPath (0.0f, S);
    curvePoints.clearQuick();
    curvePoints.add ({ 0.0f, S });

    // The start on the level scale b (0 is -96 dB, 400 is 0 dB). A zoom at or above 0 dB, or
    // one that is not a number, leaves the start point alone instead of stepping by zero.
    const auto b0 = juce::jmax (L * 4.166667f + 400.0f, 0.0f);
    if (! (b0 < 400.0f))
        return;

    // 400 steps lead from b0 to 400 whatever the zoom.
    const auto d = 1.0f - 0.0025f * b0;

    // Below the displayed floor a point lands 96 plot sizes away, so the curve leaves the
    // plot straight down instead of bending along its edge.
    auto position = [L] (float level)
    {
        if (! (level > 0.0f))
            return -96.0f;

        const auto p = (L - 20.0f * std::log10 (level)) / L;
        return p < 0.0f ? -96.0f : p;
    };

    for (int i = 0; i <= 400; ++i)
    {
        const auto b = juce::jmin (b0 + (float) i * d, 400.0f);
        const auto x = std::pow (10.0f, 0.012f * b - 4.8f);
        const auto g = graphCompressor->calcAttenuator (x, 0);
        const auto u = position (x);
        const auto v = position (g * x);

        curvePoints.add ({ u * S, S - v * S });
    }

    addStraightRuns();
}

void GraphRepresentation::addStraightRuns()
{
    // Below the threshold and above the knee the curve is straight: a point that lies on the
    // line between the points kept around it (to a hundredth of a pixel) changes nothing in
    // the curve's shape, but its joint would add edges that every repaint behind the curve
    // (the level history scrolls there) scans again.
    constexpr float tolerance = 0.01f;

    auto onLine = [this] (int from, int to)
    {
        const juce::Line<float> line (curvePoints.getReference (from), curvePoints.getReference (to));
        juce::Point<float> nearest;

        for (int j = from + 1; j < to; ++j)
            if (line.getDistanceFromPoint (curvePoints.getReference (j), nearest) > tolerance)
                return false;

        return true;
    };

    const auto last = curvePoints.size() - 1;
    int kept = 0;

    for (int i = 1; i <= last; ++i)
    {
        if (i < last && onLine (kept, i + 1))
            continue;

        curvePath.lineTo (curvePoints.getReference (i));
        kept = i;
    }
}

void GraphRepresentation::paint (juce::Graphics& g)
{
    g.setColour (curveColour);

    if (needsRedraw.exchange (false))
        drawCompressor();

    // What strokePath would build on every paint.
    const auto accuracy = g.getInternalContext().getPhysicalPixelScaleFactor();

    if (outlineStale || curveStroke.getStrokeThickness() != outlineThickness || accuracy != outlineAccuracy)
    {
        outlineStale = false;
        outlineThickness = curveStroke.getStrokeThickness();
        outlineAccuracy = accuracy;
        curveOutline.clear();
        curveStroke.createStrokedPath (curveOutline, curvePath, {}, accuracy);
    }

    g.fillPath (curveOutline);
}

#include "Graph/GraphRepresentation.h"

#include <cmath>

GraphRepresentation::GraphRepresentation (ZephCompressor& compressor, std::atomic<float>& zoom)
    : graphCompressor (&compressor), graphZoom (&zoom)
{
    // 401 points and their segments: the rebuild at every change reuses this storage.
    curvePath.preallocateSpace (3 * 402);
}

void GraphRepresentation::drawCompressor()
{
    const auto L = graphZoom->load();
    const auto S = curveSize;

    outlineStale = true;
    curvePath.clear();
    curvePath.startNewSubPath (0.0f, S);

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

        curvePath.lineTo (u * S, S - v * S);
    }
}

void GraphRepresentation::paint (juce::Graphics& g)
{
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
        ++outlineVersion;
        findCurveParts();
    }

    picture.draw (g, getLocalBounds(), { (double) outlineVersion, (double) curveColour.getARGB() },
                  [this] (juce::Graphics& pg)
    {
        pg.setColour (curveColour);
        pg.fillPath (curveOutline);
    }, &curveParts);
}

void GraphRepresentation::findCurveParts()
{
    // Slices of the width, each as high as the outline's edges that cross it, a pixel more
    // all round for the anti-aliased edges.
    constexpr int sliceWidth = 16;
    const auto width = getWidth(), height = getHeight();
    const auto slices = juce::jmax (1, (width + sliceWidth - 1) / sliceWidth);

    std::vector<juce::Range<float>> rows ((size_t) slices);
    std::vector<bool> used ((size_t) slices, false);

    for (juce::PathFlatteningIterator i (curveOutline); i.next();)
    {
        const auto x1 = juce::jmin (i.x1, i.x2), x2 = juce::jmax (i.x1, i.x2);
        const auto y1 = juce::jlimit (0.0f, (float) height, juce::jmin (i.y1, i.y2));
        const auto y2 = juce::jlimit (0.0f, (float) height, juce::jmax (i.y1, i.y2));

        if (x2 < -1.0f || x1 > (float) width + 1.0f)
            continue;

        const auto firstSlice = juce::jlimit (0, slices - 1, (int) std::floor ((x1 - 1.0f) / sliceWidth));
        const auto lastSlice = juce::jlimit (0, slices - 1, (int) std::floor ((x2 + 1.0f) / sliceWidth));

        for (int k = firstSlice; k <= lastSlice; ++k)
        {
            rows[(size_t) k] = used[(size_t) k] ? rows[(size_t) k].getUnionWith ({ y1, y2 }) : juce::Range<float> (y1, y2);
            used[(size_t) k] = true;
        }
    }

    curveParts.clear();

    for (int k = 0; k < slices; ++k)
        if (used[(size_t) k])
            curveParts.add (juce::Rectangle<int>::leftTopRightBottom (k * sliceWidth, (int) std::floor (rows[(size_t) k].getStart()) - 1,
                                                                      juce::jmin (width, (k + 1) * sliceWidth),
                                                                      (int) std::ceil (rows[(size_t) k].getEnd()) + 1));
}

void GraphRepresentation::resized()
{
    // The parts are worked out for the width and height.
    outlineStale = true;
}

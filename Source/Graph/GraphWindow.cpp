#include "Graph/GraphWindow.h"
#include "Graph/ZephZoomLaw.h"
#include "Controls/GlobalParams.h"

#include <cmath>

void GraphWindow::paint (juce::Graphics& g)
{
    if (! isOpen)
        return;

    g.setColour (RULLER_LINES_COLOUR.withAlpha (0.35f * opacity));

    const auto L = graphZoom->load();

    // The border lines at 0 dB and at the zoom are never drawn.
    ZephZoom::forEachGridLevel (*graphZoom, *graphGridStep, [&] (float d)
    {
        const auto f = (L - d) * plotSize / L;

        if (f > 0.0f && f < plotSize)
        {
            g.drawLine (plotOffset + f, plotOffset, plotOffset + f, plotEnd, lineThickness);
            g.drawLine (plotOffset, plotEnd - f, plotEnd, plotEnd - f, lineThickness);
        }
    });
}

//==============================================================================
void GraphTextRuller::paint (juce::Graphics& g)
{
    const auto size = getLocalBounds();
    const auto side = (int) plotOffset;

    // A number's box is plotOffset square: the top row holds the numbers above the plot, the
    // right column those beside it.
    numberBands.clear();
    numberBands.add ({ 0, 0, size.getWidth(), side + 1 });
    numberBands.add ({ (int) ((float) size.getWidth() - plotOffset) - 1, 0, side + 2, size.getHeight() });

    numbers.draw (g, size,
                  { (double) size.getWidth(), (double) size.getHeight(), (double) isOpen, (double) opacity, (double) scale,
                    (double) plotEnd, (double) plotSize, (double) plotOffset, (double) textColour.getARGB(),
                    (double) graphZoom->load(), (double) graphGridStep->load() },
                  [this] (juce::Graphics& pg) { paintNumbers (pg); }, &numberBands);
}

void GraphTextRuller::paintNumbers (juce::Graphics& g)
{
    const auto L = graphZoom->load();
    const auto half = plotOffset / 2.0f;
    const auto side = (int) plotOffset;

    g.setFont (zephFontPlain->withHeight (10.0f * scale));

    auto drawLevel = [&] (float d, int x, int y)
    {
        g.drawText (juce::String (juce::roundToInt (d)), x, y, side, side, juce::Justification::centred, true);
    };

    // Numbers above the plot, each centred on its vertical grid line; they fade with the graph.
    if (isOpen)
    {
        g.setColour (textColour.withAlpha (opacity));

        ZephZoom::forEachGridLevel (*graphZoom, *graphGridStep, [&] (float d)
        {
            const auto x = half + plotSize * (1.0f - d / L);

            if (x > plotOffset - half - 2.0f * scale && x < plotEnd)
                drawLevel (d, (int) x, 0);
        });
    }

    // Numbers right of the plot, centred on the horizontal lines; they stay while the graph
    // is hidden, beside the meters.
    g.setColour (textColour);

    ZephZoom::forEachGridLevel (*graphZoom, *graphGridStep, [&] (float d)
    {
        const auto y = std::ceil (half + plotSize * d / L);

        if (y >= plotOffset - half && y < plotEnd - half + 2.0f * scale)
            drawLevel (d, (int) ((float) getWidth() - plotOffset), (int) y);
    });
}

//==============================================================================
GraphMask::GraphMask()
{
    setInterceptsMouseClicks (false, false);
    resized();
}

void GraphMask::resized()
{
    const auto s = GlobalParams::getInstance().guiScale;
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto opaque = _ZEPH_BACKGROUND;
    const auto clear = _ZEPH_BACKGROUND.withAlpha (0.0f);

    leftFade = juce::ColourGradient (opaque, 46.0f * s, 46.0f * s, clear, 71.0f * s, 46.0f * s, false);
    topFade = juce::ColourGradient (opaque, 46.0f * s, 46.0f * s, clear, 46.0f * s, 56.0f * s, false);
    rightFade = juce::ColourGradient (opaque, w - 46.0f * s, 46.0f * s, clear, w - 71.0f * s, 46.0f * s, false);
    bottomFade = juce::ColourGradient (opaque, 46.0f * s, h - 46.0f * s, clear, 46.0f * s, h - 71.0f * s, false);
    fadeScale = s;

    // Beyond its end a fade is fully transparent: the bands from each edge to a pixel past the
    // fade's end hold everything the mask covers. Top and bottom span the width, the sides
    // what lies between them.
    const auto top = (int) std::ceil (56.0f * s) + 1;
    const auto bottom = juce::jmax (top, (int) std::floor (h - 71.0f * s) - 1);
    const auto side = (int) std::ceil (71.0f * s) + 1;
    const auto width = getWidth(), height = getHeight();

    fadedEdges.clear();
    fadedEdges.addWithoutMerging ({ 0, 0, width, top });
    fadedEdges.addWithoutMerging ({ 0, bottom, width, height - bottom });
    fadedEdges.addWithoutMerging ({ 0, top, juce::jmin (side, width), bottom - top });
    fadedEdges.addWithoutMerging ({ juce::jmax (0, width - side), top, width - juce::jmax (0, width - side), bottom - top });
    fadedEdges.clipTo (getLocalBounds());
}

void GraphMask::paint (juce::Graphics& g)
{
    const auto size = getLocalBounds();

    fades.draw (g, size, { (double) size.getWidth(), (double) size.getHeight(), (double) fadeScale }, [this] (juce::Graphics& pg)
    {
        for (auto* fade : { &leftFade, &topFade, &rightFade, &bottomFade })
        {
            pg.setGradientFill (*fade);
            pg.fillAll();
        }
    }, &fadedEdges);
}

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
    const auto half = lineThickness / 2.0f;

    // The lines are axis-aligned: filled as rectangles they cover what stroked lines would,
    // without building a path for each (they are drawn again whenever the history behind
    // them scrolls). The border lines at 0 dB and at the zoom are never drawn.
    ZephZoom::forEachGridLevel (*graphZoom, *graphGridStep, [&] (float d)
    {
        const auto f = (L - d) * plotSize / L;

        if (f > 0.0f && f < plotSize)
        {
            g.fillRect (juce::Rectangle<float> (plotOffset + f - half, plotOffset, lineThickness, plotEnd - plotOffset));
            g.fillRect (juce::Rectangle<float> (plotOffset, plotEnd - f - half, plotEnd - plotOffset, lineThickness));
        }
    });
}

//==============================================================================
void GraphTextRuller::paint (juce::Graphics& g)
{
    const auto size = getLocalBounds();
    const auto side = (int) plotOffset;

    // A number's box is plotOffset square and its text stays inside it: the top row holds the
    // numbers above the plot, the right column those beside it, neither reaching into the plot.
    numberBands.clear();
    numberBands.add ({ 0, 0, size.getWidth(), side });
    numberBands.add ({ (int) ((float) size.getWidth() - plotOffset), 0, side + 1, size.getHeight() });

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

    bands.clear();
    addBands (leftFade, true);
    addBands (topFade, false);
    addBands (rightFade, true);
    addBands (bottomFade, false);
}

void GraphMask::addBands (const juce::ColourGradient& fade, bool alongX)
{
    const auto length = alongX ? getWidth() : getHeight();
    const auto across = alongX ? getHeight() : getWidth();

    if (length <= 0 || across <= 0)
        return;

    // The fade painted the way a fill of the whole mask paints it, one pixel thick.
    juce::Image line (juce::Image::ARGB, alongX ? length : 1, alongX ? 1 : length, true);
    {
        juce::Graphics g (line);
        g.setGradientFill (fade);
        g.fillAll();
    }

    auto colourAt = [&line, alongX] (int i) { return line.getPixelAt (alongX ? i : 0, alongX ? 0 : i); };
    auto span = [alongX, across] (int start, int end)
    {
        return alongX ? juce::Rectangle<int> (start, 0, end - start, across) : juce::Rectangle<int> (0, start, across, end - start);
    };

    for (int start = 0; start < length;)
    {
        const auto colour = colourAt (start);
        auto end = start + 1;

        if (colour.isOpaque() || colour.isTransparent() || ! alongX)
        {
            while (end < length && colourAt (end) == colour)
                ++end;

            if (! colour.isTransparent())
                bands.push_back ({ span (start, end), colour, {} });
        }
        else
        {
            // A side fade's columns each have their own colour: one picture of them all, drawn
            // row by row rather than column by column.
            while (end < length && ! colourAt (end).isOpaque() && ! colourAt (end).isTransparent())
                ++end;

            juce::Image picture (juce::Image::ARGB, end - start, across, true);
            {
                juce::Graphics g (picture);
                g.addTransform (juce::AffineTransform::translation ((float) -start, 0.0f));
                g.setGradientFill (fade);
                g.fillAll();
            }

            bands.push_back ({ span (start, end), {}, picture });
        }

        start = end;
    }
}

void GraphMask::paint (juce::Graphics& g)
{
    const auto clip = g.getClipBounds();

    for (const auto& band : bands)
    {
        if (! band.picture.isValid())
        {
            g.setColour (band.colour);
            g.fillRect (band.area);
            continue;
        }

        // Only the part that is drawn.
        const auto drawn = clip.getIntersection (band.area);

        if (! drawn.isEmpty())
        {
            g.setOpacity (1.0f);
            g.drawImageAt (band.picture.getClippedImage (drawn - band.area.getPosition()), drawn.getX(), drawn.getY());
        }
    }
}

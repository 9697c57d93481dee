#include "Graph/ZephAudioVisualiser.h"
#include "Graph/ZephZoomLaw.h"
#include "Controls/GlobalParams.h"
#include "Processor/PluginProcessor.h"

#include <cmath>
#include <cstring>

namespace
{
    constexpr float silentLevel = 3.2e-5f;
    constexpr int pathCoordinates = 1216;
    constexpr int newest = ZephAudioVisualiser::historyLength - 1;

    // Flat ends two columns beyond the view and a base at -0.2 (about -108 dB) keep the
    // outline's ends and base outside the view.
    constexpr float beyondLeft = -2.0f, beyondRight = (float) newest + 3.0f, base = -0.2f;

    juce::PathStrokeType historyStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    }
}

ZephAudioVisualiser::ZephAudioVisualiser (ZephTeskAudioProcessor& p, std::atomic<float>& zoom)
    : processor (p), graphZoom (&zoom)
{
    // The paths are rebuilt at every refresh; their storage is kept.
    for (auto* path : { &inputPath, &outputPath, &gainPath, &partInput, &partOutput, &partGain })
        path->preallocateSpace (pathCoordinates);

    clearHistory();

    if (processor.audioVisualiser == nullptr)
        processor.audioVisualiser = this;
}

ZephAudioVisualiser::~ZephAudioVisualiser()
{
    if (isRegistered())
    {
        processor.audioVisualiserActive.store (false);
        processor.audioVisualiser = nullptr;
    }

    refreshAttachment = {};
}

bool ZephAudioVisualiser::isRegistered() const noexcept
{
    return processor.audioVisualiser == this;
}

float ZephAudioVisualiser::levelToHistory (float level) noexcept
{
    if (! (level >= silentLevel) || ! std::isfinite (level))
        return 0.0f;

    return 1.0f + 0.22222222f * std::log10 (level);
}

float ZephAudioVisualiser::gainToHistory (float gain) noexcept
{
    if (! (gain < 1.0f))
        return 1.0f;

    if (gain < silentLevel)
        return 0.0f;

    return 1.0f + 0.22222222f * std::log10 (gain);
}

void ZephAudioVisualiser::clearHistory()
{
    for (auto* history : { &inputHistory, &outputHistory })
        history->assign (historyLength, 0.0f);

    gainHistory.assign (historyLength, 1.0f);

    inputPath.clear();
    outputPath.clear();
    gainPath.clear();

    // A history of one repeated column; its paths are drawn at the next refresh.
    pathsFromHistory = false;
    pictureValid = false;
    repeatedColumns = historyLength - 1;
}

void ZephAudioVisualiser::visibilityChanged()
{
    // Only the registered history drains the processor's feed.
    if (! isRegistered())
        return;

    if (! isVisible())
    {
        if (! refreshAttachment.isEmpty())
            refreshAttachment = {};

        processor.audioVisualiserActive.store (false);
        return;
    }

    if (! refreshAttachment.isEmpty())
        return;

    restartHistory();
    refreshAttachment = juce::VBlankAttachment (this, [this] { refresh(); });
    processor.audioVisualiserActive.store (true);
}

void ZephAudioVisualiser::restartHistory()
{
    clearHistory();
    processor.audioVisualiserFeed.generation.changedSince (feedGeneration);
    processor.audioVisualiserFeed.discardPending();
    pacer.restart (ZephDisplayClock::nowMs());
    repaint();
}

void ZephAudioVisualiser::refresh()
{
    // The processor was prepared again (new rate or layout): start afresh.
    if (processor.audioVisualiserFeed.generation.changedSince (feedGeneration))
    {
        restartHistory();
        rebuildPaths();
        pathsFromHistory = true;
        return;
    }

    const auto elapsed = pacer.accept (ZephDisplayClock::nowMs());
    if (elapsed <= 0.0)
        return;

    const auto owed = pacer.owe (elapsed);
    if (owed <= 0)
        return;

    // One frame per owed frame; when none is waiting, the frame in progress is shown.
    for (int i = 0; i < owed; ++i)
    {
        float values[3];
        processor.audioVisualiserFeed.take (1, values);

        const float column[] { levelToHistory (values[0]), levelToHistory (values[1]), gainToHistory (values[2]) };
        const bool repeated = column[0] == inputHistory.back() && column[1] == outputHistory.back()
                           && column[2] == gainHistory.back();
        repeatedColumns = repeated ? juce::jmin (repeatedColumns + 1, (juce::int64) 1 << 40) : 0;

        inputHistory.push_back (column[0]);
        outputHistory.push_back (column[1]);
        gainHistory.push_back (column[2]);
    }

    rebuildPaths();

    // Every column shown before and after is the same column: the picture stays as it is.
    const bool unchanged = repeatedColumns >= (juce::int64) historyLength + owed - 1;

    if (! pathsFromHistory || mappingChanged)
    {
        pathsFromHistory = true;
        mappingChanged = false;
        pictureValid = false;
        repaint();
    }
    else if (! unchanged)
    {
        // The strips catch up when they are painted.
        scrollPosition += (double) owed * columnWidth();
        scrolledColumns += owed;
        repaintChangedColumns (owed);
    }
}

void ZephAudioVisualiser::repaintChangedColumns (int columns)
{
    if (! pictureValid || columns >= historyLength / 2)
    {
        repaint();
        return;
    }

    // A stretch of equal columns looks the same wherever it lies: where the columns a pixel
    // depends on, before the scroll and after it, are all one column, the pixel stays.
    const auto c = (double) historyTransform.mat00;
    const auto reach = (double) jointReach() / (double) pixelScale;
    const auto neighbours = (int) std::ceil (reach / c) + 1;

    auto sameColumn = [this] (int a, int b)
    {
        return inputHistory[(size_t) a] == inputHistory[(size_t) b] && outputHistory[(size_t) a] == outputHistory[(size_t) b]
            && gainHistory[(size_t) a] == gainHistory[(size_t) b];
    };

    // runStart[i]: where the stretch of columns equal to column i begins.
    std::array<int, historyLength> runStart;
    runStart[0] = 0;

    for (int i = 1; i < historyLength; ++i)
        runStart[(size_t) i] = sameColumn (i, i - 1) ? runStart[(size_t) i - 1] : i;

    auto changed = [&] (int j)
    {
        const auto from = j - columns - neighbours;
        return from < 0 || runStart[(size_t) juce::jmin (j + neighbours, newest)] > from;
    };

    const auto height = getHeight();

    for (int j = 0; j < historyLength;)
    {
        if (! changed (j))
        {
            ++j;
            continue;
        }

        auto end = j + 1;
        while (end < historyLength && changed (end))
            ++end;

        // A history that keeps one value over the columns involved draws the same rows there
        // before and after; each of the others changes only the rows from its highest to its
        // lowest value (above lies what is above it everywhere, below what is below it).
        auto top = 0, bottom = height;
        const auto first = j - columns - neighbours;

        if (first >= 0)
        {
            auto highest = -std::numeric_limits<float>::infinity(), lowest = std::numeric_limits<float>::infinity();

            for (auto* history : { &inputHistory, &outputHistory, &gainHistory })
            {
                auto high = (*history)[(size_t) first], low = high;

                for (int i = first + 1; i <= juce::jmin (end - 1 + neighbours, newest); ++i)
                {
                    high = juce::jmax (high, (*history)[(size_t) i]);
                    low = juce::jmin (low, (*history)[(size_t) i]);
                }

                if (high != low)
                {
                    highest = juce::jmax (highest, high);
                    lowest = juce::jmin (lowest, low);
                }
            }

            // Levels grow upwards: the highest level is the top row.
            const auto yOf = [this] (float level) { return (double) historyTransform.mat11 * level + (double) historyTransform.mat12; };
            top = highest > lowest ? juce::jlimit (0, height, (int) std::floor (yOf (highest) - reach)) : 0;
            bottom = highest > lowest ? juce::jlimit (0, height, (int) std::ceil (yOf (lowest) + reach)) : 0;
        }

        const auto left = (int) std::floor ((double) j * c - reach);
        const auto right = end == historyLength ? getWidth() : (int) std::ceil ((double) end * c + reach);

        if (bottom > top)
            repaint (juce::Rectangle<int>::leftTopRightBottom (juce::jmax (0, left), top, juce::jmin (getWidth(), right), bottom));

        j = end;
    }
}

void ZephAudioVisualiser::buildOutline (juce::Path& path, const boost::circular_buffer<float>& h, int first, int last) const
{
    path.clear();
    path.startNewSubPath (first == 0 ? beyondLeft : (float) first, h[(size_t) first]);

    if (first == 0)
        path.lineTo (0.0f, h[0]);

    for (int i = first + 1; i <= last; ++i)
        path.lineTo ((float) i, h[(size_t) i]);

    if (last == newest)
        path.lineTo (beyondRight, h[(size_t) last]);
}

void ZephAudioVisualiser::buildArea (juce::Path& path, const boost::circular_buffer<float>& h, int first, int last) const
{
    buildOutline (path, h, first, last);

    const auto left = first == 0 ? beyondLeft : (float) first;
    const auto right = last == newest ? beyondRight : (float) last;
    path.lineTo (right, base);
    path.lineTo (left, base);
    path.closeSubPath();
    path.applyTransform (historyTransform);
}

void ZephAudioVisualiser::buildGainLine (juce::Path& path, int first, int last) const
{
    path.clear();
    path.startNewSubPath ((float) first, gainHistory[(size_t) first]);

    for (int i = first + 1; i <= last; ++i)
        path.lineTo ((float) i, gainHistory[(size_t) i]);

    path.applyTransform (historyTransform);
}

void ZephAudioVisualiser::rebuildPaths()
{
    buildArea (inputPath, inputHistory, 0, newest);
    buildArea (outputPath, outputHistory, 0, newest);
    buildGainLine (gainPath, 0, newest);
}

void ZephAudioVisualiser::resized()
{
    scale = GlobalParams::getInstance().guiScale;

    const auto L = graphZoom->load();

    // 0 dB on the top edge, the zoom on the bottom edge, column 200 at the right edge. A zoom
    // that cannot be drawn keeps the last mapping.
    if (! ZephZoom::isDrawable (L))
        return;

    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto k = 90.0f * H / L;
    const juce::AffineTransform mapping (W / 200.0f, 0.0f, 0.0f, 0.0f, k, -k);

    // The paths built keep their pixels until the next refresh builds them on the new mapping.
    if (mapping != historyTransform)
    {
        historyTransform = mapping;
        mappingChanged = true;
    }
}

//==============================================================================
void ZephAudioVisualiser::strokeShapes (Shapes& shapes, const juce::Path& input, const juce::Path& output,
                                        const juce::Path& gain) const
{
    // As strokePath strokes them for a display of this pixel density.
    const auto s = scale;
    historyStroke (0.375f * s).createStrokedPath (shapes.inputOutline, input, {}, pixelScale);
    historyStroke (0.75f * s).createStrokedPath (shapes.outputOutline, output, {}, pixelScale);
    historyStroke (1.5f * s).createStrokedPath (shapes.gainOutline, gain, {}, pixelScale);
}

void ZephAudioVisualiser::paintShapes (juce::Graphics& g, const Shapes& shapes, const juce::AffineTransform& place) const
{
    // `g` draws in device pixels; `place` puts the shapes there.
    const auto clip = g.getClipBounds();

    auto fillArea = [&] (const juce::Path& area, juce::Colour colour, float fullBelow)
    {
        g.setColour (colour);
        const auto fullRow = std::isfinite (fullBelow) ? (int) std::ceil (fullBelow * pixelScale) + 1 : clip.getBottom();

        if (fullRow < clip.getBottom())
        {
            {
                juce::Graphics::ScopedSaveState state (g);

                if (g.reduceClipRegion (clip.withBottom (fullRow)))
                    g.fillPath (area, place);
            }

            g.fillRect (clip.withTop (juce::jmax (fullRow, clip.getY())));
        }
        else
        {
            g.fillPath (area, place);
        }
    };

    fillArea (shapes.inputArea, inputFill, shapes.inputFullBelow);
    g.setColour (inputStroke);
    g.fillPath (shapes.inputOutline, place);

    fillArea (shapes.outputArea, outputFill, shapes.outputFullBelow);
    g.setColour (outputStroke);
    g.fillPath (shapes.outputOutline, place);

    g.setColour (grStroke);
    g.fillPath (shapes.gainOutline, place);
}

double ZephAudioVisualiser::columnWidth() const noexcept
{
    return (double) historyTransform.mat00 * (double) pixelScale;
}

int ZephAudioVisualiser::jointReach() const noexcept
{
    // A mitred joint's tip lies at most three stroke widths beyond the end of the offset edge,
    // half a width from its point; the widest stroke is the gain line's (1.5 s). Two more
    // pixels for anti-aliasing and rounding.
    return (int) std::ceil (3.5 * 1.5 * (double) scale * (double) pixelScale) + 2;
}

void ZephAudioVisualiser::drawInStrip (Strip& strip, juce::Range<double> area, const Shapes& shapes, Part part)
{
    const auto height = strip.image.getHeight();
    const auto shift = scrollPosition - strip.origin;
    const auto left = juce::jmax (0, (int) std::floor (area.getStart() + shift));
    const auto right = juce::jmin (strip.image.getWidth(), (int) std::ceil (area.getEnd() + shift));

    if (right <= left)
        return;

    // A path cut by the right edge of what is drawn leaves that edge's pixel column a little
    // off. At the view's right edge a fresh paint does the same, so the picture and the part
    // at the right are cut there; a part inside the picture is drawn in a scratch image a
    // little wider and copied, so that no such column stays in it.
    if (part != Part::inside)
    {
        juce::Graphics g (strip.image);
        g.reduceClipRegion (left, 0, right - left, height);
        g.fillAll (_ZEPH_BACKGROUND);
        paintShapes (g, shapes, juce::AffineTransform::scale (pixelScale).translated ((float) shift, 0.0f));
        return;
    }

    constexpr int pad = 2;
    const auto width = right - left;
    const auto drawnWidth = width + 2 * pad;

    if (scratch.getWidth() < drawnWidth || scratch.getHeight() != height)
        scratch = juce::Image (juce::Image::RGB, drawnWidth + 16, height, false);

    {
        juce::Graphics g (scratch);
        g.reduceClipRegion (0, 0, drawnWidth, height);
        g.fillAll (_ZEPH_BACKGROUND);
        paintShapes (g, shapes, juce::AffineTransform::scale (pixelScale).translated ((float) (shift - left + pad), 0.0f));
    }

    const juce::Image::BitmapData from (scratch, pad, 0, width, height, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData to (strip.image, left, 0, width, height, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
        std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (width * to.pixelStride));
}

void ZephAudioVisualiser::setUpStrips()
{
    const auto W = (int) std::ceil ((float) getWidth() * pixelScale);
    const auto H = (int) std::ceil ((float) getHeight() * pixelScale);

    // As many phases as a column's width needs to land on whole pixels, four at most.
    const auto c = columnWidth();
    phases = 4;

    for (int q = 1; q <= 4; ++q)
        if (std::abs (c * q - std::round (c * q)) < 1.0e-3)
        {
            phases = q;
            break;
        }

    const auto stripWidth = 2 * W + 4 * jointReach() + 8;

    for (int r = 0; r < (int) strips.size(); ++r)
    {
        auto& strip = strips[(size_t) r];
        strip.valid = false;

        if (r >= phases)
        {
            strip.image = {};
            continue;
        }

        if (strip.image.getWidth() != stripWidth || strip.image.getHeight() != H)
            strip.image = juce::Image (juce::Image::RGB, stripWidth, juce::jmax (1, H), false);

        strip.origin = scrollPosition - (double) r / phases;
    }

    pictureValid = true;
}

void ZephAudioVisualiser::drawWholePicture (Strip& strip)
{
    // Drawn afresh from the strip's start, its phase kept.
    strip.origin += std::floor (scrollPosition - strip.origin);

    wholeShapes.inputArea = inputPath;
    wholeShapes.outputArea = outputPath;
    strokeShapes (wholeShapes, inputPath, outputPath, gainPath);
    drawInStrip (strip, { 0.0, std::ceil ((double) getWidth() * pixelScale) }, wholeShapes, Part::whole);

    strip.valid = true;
    strip.drawnColumns = scrolledColumns;
}

void ZephAudioVisualiser::drawColumnsInto (Strip& strip, juce::Range<double> area, int first, int last, Part part)
{
    buildArea (partShapes.inputArea, inputHistory, first, last);
    buildArea (partShapes.outputArea, outputHistory, first, last);

    // Within the part only the areas' upper edges are stroked: their sides and base lie
    // outside it, so the open edges stroke the same pixels with far fewer rows.
    buildOutline (partInput, inputHistory, first, last);
    partInput.applyTransform (historyTransform);
    buildOutline (partOutput, outputHistory, first, last);
    partOutput.applyTransform (historyTransform);
    buildGainLine (partGain, first, last);

    partShapes.inputFullBelow = partInput.getBounds().getBottom();
    partShapes.outputFullBelow = partOutput.getBounds().getBottom();

    strokeShapes (partShapes, partInput, partOutput, partGain);
    drawInStrip (strip, area, partShapes, part);
}

void ZephAudioVisualiser::catchUp (Strip& strip)
{
    const auto columns = scrolledColumns - strip.drawnColumns;

    if (strip.valid && columns == 0)
        return;

    const auto c = columnWidth();
    const auto W = (double) getWidth() * pixelScale;
    const auto reach = (double) jointReach();

    // The old newest column and everything right of it change, and so does the left edge,
    // where the new oldest column starts flat; elsewhere every column only moves.
    const auto rightStart = (double) (newest - columns) * c - reach;
    const auto leftEnd = reach + 1.0;

    if (! strip.valid || columns >= historyLength / 2 || rightStart <= leftEnd + reach)
    {
        drawWholePicture (strip);
        return;
    }

    // The strip keeps room for the view and the new columns right of it; when the view nears
    // its end, the view's part moves back to its start.
    const auto offset = (int) std::floor (scrollPosition - strip.origin) - 1;

    if ((double) offset + W + 2.0 * reach + 4.0 >= (double) strip.image.getWidth() && offset > 0)
    {
        strip.image.moveImageSection (0, 0, offset, 0, strip.image.getWidth() - offset, strip.image.getHeight());
        strip.origin += offset;
    }

    // Columns far enough on each side that their own ends stay outside what is drawn.
    auto firstColumnFor = [c, reach] (double x) { return juce::jlimit (0, newest, (int) std::floor ((x - 2.0 * reach) / c) - 1); };
    auto lastColumnFor = [c, reach] (double x) { return juce::jlimit (0, newest, (int) std::ceil ((x + 2.0 * reach) / c) + 1); };

    drawColumnsInto (strip, { rightStart, std::ceil (W) }, firstColumnFor (rightStart), newest, Part::rightEdge);
    drawColumnsInto (strip, { 0.0, leftEnd }, 0, lastColumnFor (leftEnd), Part::inside);
    strip.drawnColumns = scrolledColumns;
}

void ZephAudioVisualiser::paint (juce::Graphics& g)
{
    if (getWidth() <= 0 || getHeight() <= 0)
        return;

    const auto k = g.getInternalContext().getPhysicalPixelScaleFactor();
    const std::initializer_list<double> key { (double) getWidth(), (double) getHeight(), (double) k, (double) scale,
                                              (double) inputFill.getARGB(), (double) outputFill.getARGB(),
                                              (double) inputStroke.getARGB(), (double) outputStroke.getARGB(),
                                              (double) grStroke.getARGB(), (double) historyTransform.mat00 };

    if (! pictureValid || ! std::equal (key.begin(), key.end(), pictureKey.begin(), pictureKey.end()))
    {
        pictureKey.assign (key.begin(), key.end());
        pixelScale = k;
        setUpStrips();
    }

    // The strip whose phase lies nearest the scroll position, drawn on whole device pixels.
    int best = 0;
    double bestError = 2.0;

    for (int r = 0; r < phases; ++r)
    {
        const auto offset = scrollPosition - strips[(size_t) r].origin;
        const auto error = std::abs (offset - std::round (offset));

        if (error < bestError)
        {
            bestError = error;
            best = r;
        }
    }

    auto& strip = strips[(size_t) best];
    catchUp (strip);
    const auto offset = std::round (scrollPosition - strip.origin);

    g.setOpacity (1.0f);

    if (k == 1.0f)
    {
        // Only the part that is drawn.
        const auto drawn = g.getClipBounds().getIntersection (getLocalBounds());
        const auto source = drawn.translated ((int) offset, 0).getIntersection (strip.image.getBounds());

        if (! source.isEmpty())
            g.drawImageAt (strip.image.getClippedImage (source), source.getX() - (int) offset, source.getY());

        return;
    }

    g.drawImageTransformed (strip.image, juce::AffineTransform::translation ((float) -offset, 0.0f).scaled (1.0f / k));
}

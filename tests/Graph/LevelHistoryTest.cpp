// The level history: columns scrolled per owed frame, history units and their pixels, hide
// and show, registration, and pictures.

#include "GraphTestSupport.h"

#include "Graph/ZephAudioVisualiser.h"
#include "Graph/GainMonitors.h"

#include <algorithm>

using namespace GraphTest;

namespace
{
    constexpr double frameMs = 1000.0 / 60.0;

    struct History
    {
        explicit History (float s = 1.0f, float zoomDb = -24.0f) : zoom (zoomDb)
        {
            ScopedGuiScale scale (s);
            view.setSize ((int) (300.0f * s), (int) (300.0f * s));
            view.setVisible (true);
        }

        void refreshAfter (double ms)
        {
            clock.advance (ms);
            view.refresh();
        }

        FakeDisplayClock clock;
        std::unique_ptr<ZephTeskAudioProcessor> processor = makeProcessor();
        std::atomic<float> zoom;
        ZephAudioVisualiser view { *processor, zoom };
    };

    // A history fed by the processor's blocks: the processor feeds it only while meters are
    // registered too, as in the editor.
    struct FedHistory : History
    {
        std::atomic<float> step { 6.0f };
        GainMonitors meters { *processor, processor->numChannels, zoom, step };

        FedHistory() { meters.setVisible (true); }
    };

    // The newest `count` input columns, oldest first.
    std::vector<float> newestInputs (const ZephAudioVisualiser& v, int count)
    {
        std::vector<float> values;
        for (int i = ZephAudioVisualiser::historyLength - count; i < ZephAudioVisualiser::historyLength; ++i)
            values.push_back (v.inputHistory[(size_t) i]);
        return values;
    }

    float unitsOf (double dB) { return (float) (1.0 + dB / 90.0); }
}

//==============================================================================
TEST (LevelHistory, EachOwedFrameScrollsOneColumn)
{
    struct Case { double intervalMs; int refreshes; int columnsPerRefresh; };
    const Case cases[] { { frameMs, 3, 1 }, { 1000.0 / 30.0, 2, 2 }, { 100.0, 1, 6 } };

    for (const auto& k : cases)
    {
        History h;
        const auto columns = k.refreshes * k.columnsPerRefresh;

        // Frames of -60, -57, -54 … dB, in order.
        std::vector<float> expected;
        for (int f = 0; f < columns; ++f)
        {
            const auto dB = -60.0 + 3.0 * f;
            feedHistory (*h.processor, dbToAmp (dB), 0.0f, 1.0f);
            expected.push_back (unitsOf (dB));
        }

        for (int r = 0; r < k.refreshes; ++r)
            h.refreshAfter (k.intervalMs);

        const auto got = newestInputs (h.view, columns + 1);
        EXPECT_EQ (got.front(), 0.0f) << "only the owed columns scrolled in, at " << k.intervalMs << " ms";

        for (int i = 0; i < columns; ++i)
            EXPECT_NEAR (got[(size_t) i + 1], expected[(size_t) i], 1.0e-5f) << k.intervalMs << " ms, column " << i;

        EXPECT_EQ (h.processor->audioVisualiserFeed.pending(), 0);
    }
}

TEST (LevelHistory, CloseRefreshesAreSkippedAndNothingIsDroppedWhileWaiting)
{
    History h;
    feedHistory (*h.processor, 0.5f, 0.5f, 0.5f, 2);

    h.refreshAfter (15.0);
    EXPECT_EQ (h.processor->audioVisualiserFeed.pending(), 2);

    h.refreshAfter (10.0);   // 25 ms since the start: 1.5 frames, two columns (ties to even)
    EXPECT_EQ (h.processor->audioVisualiserFeed.pending(), 0);
    EXPECT_NEAR (h.view.pacer.frameAccumulator, -0.5, 1.0e-9);

    // Owing frames that have not come yet shows the frame in progress (empty here).
    h.refreshAfter (2.0 * frameMs);
    EXPECT_EQ (h.view.inputHistory.back(), 0.0f);
    EXPECT_EQ (h.view.gainHistory.back(), 1.0f);
}

TEST (LevelHistory, HistoryUnitsMapOntoThePlot)
{
    // Units: 1 at 0 dB, 0 at -90 dB; silence under 3.2e-5 is 0 and no reduction is 1.
    struct Unit { float level; float units; };
    const Unit levels[] { { 1.0f, 1.0f }, { dbToAmp (-90.0), 0.0f }, { dbToAmp (-45.0), 0.5f }, { 3.1e-5f, 0.0f },
                          { 0.0f, 0.0f }, { std::numeric_limits<float>::quiet_NaN(), 0.0f } };
    for (const auto& k : levels)
        EXPECT_NEAR (ZephAudioVisualiser::levelToHistory (k.level), k.units, 1.0e-5f) << k.level;

    EXPECT_EQ (ZephAudioVisualiser::gainToHistory (1.0f), 1.0f);
    EXPECT_EQ (ZephAudioVisualiser::gainToHistory (1.5f), 1.0f);
    EXPECT_EQ (ZephAudioVisualiser::gainToHistory (1.0e-6f), 0.0f);
    EXPECT_NEAR (ZephAudioVisualiser::gainToHistory (dbToAmp (-18.0)), 0.8f, 1.0e-5f);

    // -12 dB at a -24 dB zoom lies at half height; no reduction on the top edge; silence below
    // the bottom edge.
    for (auto s : scales)
    {
        History h (s);
        feedHistory (*h.processor, dbToAmp (-12.0), 0.0f, 1.0f, 100);
        h.refreshAfter (100 * frameMs);
        feedHistory (*h.processor, dbToAmp (-12.0), 0.0f, 1.0f, 100);
        h.refreshAfter (100 * frameMs);

        const auto H = 300.0f * s;
        const auto input = h.view.inputPath.getBounds();
        EXPECT_NEAR (input.getY(), H / 2.0f, 0.01f * s);
        EXPECT_GT (input.getBottom(), H);

        const auto gain = h.view.gainPath.getBounds();
        EXPECT_EQ (gain.getY(), 0.0f);
        EXPECT_EQ (gain.getHeight(), 0.0f);

        const auto output = h.view.outputPath.getBounds();
        EXPECT_GT (output.getY(), H) << "silence stays below a -24 dB floor";

        // In the picture: the input outline is the brightest row of a column, the area above
        // it is bare, and the gain line runs red along the top edge.
        const auto image = paintOf (h.view);
        const auto x = (int) (150.0f * s);
        EXPECT_TRUE (isNear (image.getPixelAt (x, (int) (H / 4.0f)), _ZEPH_BACKGROUND, 2));

        int brightest = -1;
        float brightness = -1.0f;
        for (int y = (int) (H / 8.0f); y < (int) (7.0f * H / 8.0f); ++y)
            if (image.getPixelAt (x, y).getBrightness() > brightness)
            {
                brightness = image.getPixelAt (x, y).getBrightness();
                brightest = y;
            }
        EXPECT_NEAR ((float) brightest, H / 2.0f, 1.0f) << "scale " << s;

        const auto top = image.getPixelAt (x, 0);
        EXPECT_GT ((int) top.getRed() - (int) top.getGreen(), 30) << "scale " << s;

        // A new zoom maps the next rebuild: -12 dB at a -48 dB zoom is a quarter down.
        h.zoom = -48.0f;
        h.view.resized();
        feedHistory (*h.processor, dbToAmp (-12.0), 0.0f, 1.0f);
        h.refreshAfter (frameMs);
        EXPECT_NEAR (h.view.inputPath.getBounds().getY(), H / 4.0f, 0.01f * s);
    }
}

TEST (LevelHistory, HidingStopsFeedAndRefreshAndShowingStartsFlat)
{
    History h;
    EXPECT_TRUE (h.processor->audioVisualiserActive.load());
    EXPECT_FALSE (h.view.refreshAttachment.isEmpty());

    feedHistory (*h.processor, 0.5f, 0.5f, 0.25f, 3);
    h.refreshAfter (3 * frameMs);
    ASSERT_GT (h.view.inputHistory.back(), 0.5f);

    h.view.setVisible (false);
    EXPECT_FALSE (h.processor->audioVisualiserActive.load());
    EXPECT_TRUE (h.view.refreshAttachment.isEmpty());

    feedHistory (*h.processor, 0.5f, 0.5f, 0.25f, 3);
    h.view.setVisible (true);
    EXPECT_TRUE (h.processor->audioVisualiserActive.load());
    EXPECT_EQ (h.processor->audioVisualiserFeed.pending(), 0);

    for (size_t i = 0; i < (size_t) ZephAudioVisualiser::historyLength; ++i)
    {
        ASSERT_EQ (h.view.inputHistory[i], 0.0f);
        ASSERT_EQ (h.view.outputHistory[i], 0.0f);
        ASSERT_EQ (h.view.gainHistory[i], 1.0f);
    }

    EXPECT_TRUE (h.view.inputPath.isEmpty());
    EXPECT_TRUE (h.view.gainPath.isEmpty());
}

TEST (LevelHistory, OnlyTheFirstHistoryRegisters)
{
    auto processor = makeProcessor();
    std::atomic<float> zoom { -24.0f };

    auto first = std::make_unique<ZephAudioVisualiser> (*processor, zoom);
    first->setVisible (true);
    EXPECT_EQ (processor->audioVisualiser, first.get());

    {
        ZephAudioVisualiser second (*processor, zoom);
        second.setVisible (true);
        EXPECT_EQ (processor->audioVisualiser, first.get());
        EXPECT_TRUE (second.refreshAttachment.isEmpty()) << "a second history does not drain the feed";
    }

    EXPECT_EQ (processor->audioVisualiser, first.get());
    EXPECT_TRUE (processor->audioVisualiserActive.load());

    first.reset();
    EXPECT_EQ (processor->audioVisualiser, nullptr);
    EXPECT_FALSE (processor->audioVisualiserActive.load());
}

TEST (LevelHistory, PictureOfTheHistory)
{
    for (auto s : scales)
    {
        History h (s, -48.0f);

        // A burst that the compressor pulls down, then a decay.
        for (int f = 0; f < 120; ++f)
        {
            const auto t = (double) f / 120.0;
            const auto in = -40.0 + 36.0 * std::sin (juce::MathConstants<double>::pi * t) + 3.0 * std::sin (f * 1.7);
            const auto gain = juce::jmin (0.0, -(in + 20.0) * 0.6);
            feedHistory (*h.processor, dbToAmp (in), dbToAmp (in + gain), dbToAmp (gain));

            if (f % 60 == 59)
                h.refreshAfter (60 * frameMs);
        }

        const auto image = paintOf (h.view);
        writePng (image, "Graph/history_s" + juce::String (s));

        // Over the loudest column the input's area ends at its level, bare above it, and the
        // gain line runs red lower down; before the burst the history is flat, the gain line on
        // the top edge and nothing at mid-height.
        const auto& inputs = h.view.inputHistory;
        const auto loudest = (int) (std::max_element (inputs.begin(), inputs.end()) - inputs.begin());
        const auto top = juce::Point<float> ((float) loudest, inputs[(size_t) loudest]).transformedBy (h.view.historyTransform);
        const auto gain = juce::Point<float> ((float) loudest, h.view.gainHistory[(size_t) loudest]).transformedBy (h.view.historyTransform);
        const auto x = juce::roundToInt (top.x);

        const auto redNear = [&image] (int px, int py)
        {
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                {
                    const auto c = image.getPixelAt (juce::jlimit (0, image.getWidth() - 1, px + dx),
                                                     juce::jlimit (0, image.getHeight() - 1, py + dy));

                    if ((int) c.getRed() - (int) c.getGreen() > 30)
                        return true;
                }

            return false;
        };

        EXPECT_FALSE (isNear (image.getPixelAt (x, (int) ((top.y + (float) image.getHeight()) / 2.0f)), _ZEPH_BACKGROUND, 8)) << s;
        EXPECT_TRUE (isNear (image.getPixelAt (x, (int) (top.y - 3.0f * s)), _ZEPH_BACKGROUND, 2)) << s;
        EXPECT_GT (gain.y, top.y + 6.0f * s) << s;
        EXPECT_TRUE (redNear (x, juce::roundToInt (gain.y))) << s;
        EXPECT_TRUE (redNear ((int) (10.0f * s), 0)) << s;
        EXPECT_TRUE (isNear (image.getPixelAt ((int) (10.0f * s), image.getHeight() / 2), _ZEPH_BACKGROUND, 2)) << s;
    }
}

TEST (LevelHistory, ANewPreparationStartsTheHistoryAfresh)
{
    History h;
    feedHistory (*h.processor, dbToAmp (-12.0), 0.0f, 1.0f);
    h.refreshAfter (frameMs);
    ASSERT_NEAR (newestInputs (h.view, 1)[0], unitsOf (-12.0), 1.0e-5f);

    // A frame waits, then the host prepares again at another rate: the history starts flat
    // and the waiting frame, made at the old rate, is dropped.
    feedHistory (*h.processor, dbToAmp (-6.0), 0.0f, 1.0f);
    h.processor->prepareToPlay (96000.0, 256);
    h.refreshAfter (frameMs);

    for (auto v : newestInputs (h.view, ZephAudioVisualiser::historyLength))
        ASSERT_EQ (v, 0.0f);
    EXPECT_EQ (h.processor->audioVisualiserFeed.pending(), 0);
}

//==============================================================================
namespace
{
    // The history painted on a display of the given pixel density.
    juce::Image paintAtDensity (ZephAudioVisualiser& v, int density)
    {
        juce::Image image (juce::Image::ARGB, v.getWidth() * density, v.getHeight() * density, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) density));
        v.paintEntireComponent (g, false);
        return image;
    }

    // The history as its paths describe it, drawn from nothing: the background, each area
    // filled and outlined, the gain line.
    juce::Image drawingOfThePaths (ZephAudioVisualiser& v, int density)
    {
        juce::Image image (juce::Image::ARGB, v.getWidth() * density, v.getHeight() * density, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) density));
        auto stroke = [] (float t) { return juce::PathStrokeType (t, juce::PathStrokeType::mitered, juce::PathStrokeType::butt); };
        const auto s = v.scale;

        g.fillAll (_ZEPH_BACKGROUND);
        g.setColour (v.inputFill);
        g.fillPath (v.inputPath);
        g.setColour (v.inputStroke);
        g.strokePath (v.inputPath, stroke (0.375f * s));
        g.setColour (v.outputFill);
        g.fillPath (v.outputPath);
        g.setColour (v.outputStroke);
        g.strokePath (v.outputPath, stroke (0.75f * s));
        g.setColour (v.grStroke);
        g.strokePath (v.gainPath, stroke (1.5f * s));
        return image;
    }
}

// The picture scrolls instead of being drawn again: painted after every refresh, or only now and
// then, on a display of one or two device pixels per pixel, it stays what a drawing of the
// whole history shows, however many columns came in since the last paint. Columns of 0.75,
// 1.5 and 3 device pixels land on quarter pixels; a width that is no whole number of quarter
// pixels per column may leave the picture up to an eighth of a pixel off, which only the
// anti-aliased edges show.
TEST (LevelHistory, TheScrolledPictureIsTheDrawingOfTheWholeHistory)
{
    struct Case { float scale; double intervalMs; int paintEvery; int density; int largest; double share; };
    const Case cases[] { { 0.5f, frameMs, 1, 1, 2, 0.0 }, { 1.0f, frameMs, 1, 1, 2, 0.0 }, { 2.0f, frameMs, 1, 1, 2, 0.0 },
                         { 1.0f, 2.0 * frameMs, 1, 1, 2, 0.0 }, { 1.0f, 100.0, 1, 1, 2, 0.0 },
                         { 0.5f, 3.0 * frameMs, 1, 1, 2, 0.0 }, { 1.0f, frameMs, 7, 1, 2, 0.0 },
                         { 2.0f, frameMs, 240, 1, 2, 0.0 }, { 1.0f, frameMs, 1, 2, 2, 0.0 },
                         { 1.37f, frameMs, 1, 1, 40, 1.0 } };

    for (const auto& k : cases)
    {
        History h (k.scale, -48.0f);
        h.view.resized();
        juce::uint32 state = 3;
        int worst = 0;
        double worstShare = 0.0;

        for (int f = 0; f < 260; ++f)
        {
            // Bursts of random levels between silences, the gain pulled down while they last.
            const auto frames = juce::jmax (1, juce::roundToInt (k.intervalMs / frameMs));

            for (int i = 0; i < frames; ++i)
            {
                state = state * 1664525u + 1013904223u;
                const auto r = (double) (state >> 8) / (double) (1u << 24);
                const bool on = ((f * frames + i) / 30) % 2 == 0;
                feedHistory (*h.processor, on ? dbToAmp (-40.0 + 38.0 * r) : 0.0f, on ? dbToAmp (-45.0 + 30.0 * r) : 0.0f,
                             on ? dbToAmp (-12.0 * r) : 1.0f);
            }

            h.refreshAfter (k.intervalMs);

            if (f != 9 && f % k.paintEvery != k.paintEvery - 1)
                continue;

            const auto shown = paintAtDensity (h.view, k.density);

            if (k.paintEvery > 1 || f % 10 == 9)
            {
                const auto [largest, share] = difference (shown, drawingOfThePaths (h.view, k.density));
                worst = juce::jmax (worst, largest);
                worstShare = juce::jmax (worstShare, share);
            }
        }

        const auto what = "scale " + juce::String (k.scale) + ", every " + juce::String (k.intervalMs) + " ms, painted every "
                        + juce::String (k.paintEvery) + " at density " + juce::String (k.density);
        EXPECT_LE (worst, k.largest) << what;
        EXPECT_LE (worstShare, k.share) << what;
    }
}

// On screen a refresh changes only where the columns differ from their neighbours: a stretch of
// equal columns looks the same after a scroll. A level that comes in after a long silence
// repaints the right edge (and the left edge, where the oldest column starts), not the view;
// silence that goes on repaints nothing; and the screen stays what a fresh paint shows.
TEST (LevelHistory, ARefreshRepaintsOnlyWhereTheColumnsChange)
{
    for (auto s : scales)
    {
        History h (s);
        ZephTest::FakeWindow window (h.view);
        window.paintPending();

        auto frame = [&] (float input)
        {
            feedHistory (*h.processor, input, input * 0.5f, input > 0.0f ? 0.7f : 1.0f);
            vBlankAfter (h.clock, window);
            return window.paintPending();
        };

        for (int f = 0; f < 20; ++f)
            frame (dbToAmp (-12.0 + 0.5 * f));

        for (int f = 0; f < 120; ++f)
            frame (0.0f);

        // A short burst enters at the right edge while the earlier one still shows at columns
        // 59 to 79: the silence between them, away from both, stays as it is.
        const auto c = (float) h.view.getWidth() / 200.0f;
        const auto repainted = frame (dbToAmp (-6.0));
        auto between = repainted;
        between.clipTo (juce::Rectangle<float> (110.0f * c, 0.0f, 65.0f * c, (float) h.view.getHeight()).toNearestInt());
        EXPECT_FALSE (repainted.isEmpty()) << "scale " << s;
        EXPECT_TRUE (between.isEmpty()) << "scale " << s << ": " << between.getBounds().toString();

        for (int f = 0; f < 10; ++f)
            frame (dbToAmp (-6.0 - 2.0 * f));

        for (int f = 0; f < 300; ++f)
            frame (0.0f);

        EXPECT_TRUE (frame (0.0f).isEmpty()) << "scale " << s;

        // A level that wavers about -12 dB (half the height at a -24 dB zoom) after a long
        // steady stretch, its output 6 dB lower and no gain reduction: right of the left edge
        // (where the oldest column starts) only the rows about the edges change, not those
        // far above or below.
        auto steady = [&] (double dB)
        {
            feedHistory (*h.processor, dbToAmp (dB), dbToAmp (dB - 6.0), 1.0f);
            vBlankAfter (h.clock, window);
            return window.paintPending();
        };

        for (int f = 0; f < 260; ++f)
            steady (-12.0);

        auto wavering = steady (-11.0);
        const auto H = (float) h.view.getHeight();
        wavering.clipTo (juce::Rectangle<int> (h.view.getWidth() / 5, 0, h.view.getWidth(), h.view.getHeight()));
        EXPECT_FALSE (wavering.isEmpty()) << "scale " << s;
        EXPECT_GT ((float) wavering.getBounds().getY(), 0.25f * H) << "scale " << s;
        EXPECT_LT ((float) wavering.getBounds().getBottom(), 0.9f * H) << "scale " << s;

        EXPECT_LE (difference (window.screen, window.paintEverything()).first, 2) << "scale " << s;
    }
}

// The history is fed only while it is shown, and the feed may stop in the middle of a frame
// when the graph is hidden. Shown again over silence, the history stays flat: nothing heard
// before the hide comes back as its newest column.
TEST (LevelHistory, ShownAgainItShowsNoLevelFromBeforeTheHide)
{
    FedHistory h;

    // Half a frame of a loud signal, then the graph is hidden.
    playBlock (*h.processor, 0.9f, 400);
    h.view.setVisible (false);
    playBlock (*h.processor, 0.0f, 4800);
    h.view.setVisible (true);

    // A refresh before any whole frame, and one after it.
    for (int samples : { 256, 800 })
    {
        playBlock (*h.processor, 0.0f, samples);
        h.refreshAfter (frameMs);

        EXPECT_EQ (h.view.inputHistory.back(), 0.0f) << samples;
        EXPECT_EQ (h.view.outputHistory.back(), 0.0f) << samples;
    }
}

// When the host stops calling the processor in the middle of a frame, the history goes on
// flat (silence, no reduction) after a moment instead of repeating that half frame.
TEST (LevelHistory, TheHistoryGoesFlatWhenTheHostStopsCallingTheProcessor)
{
    FedHistory h;

    playBlock (*h.processor, 0.9f, 1200);
    for (int i = 0; i < 60; ++i)
        h.refreshAfter (frameMs);

    // The whole frame and the half frame after it were shown; then the columns go flat.
    const auto columns = newestInputs (h.view, 60);
    EXPECT_GT (columns.front(), 0.8f);
    EXPECT_GT (columns[1], 0.8f);
    EXPECT_EQ (columns.back(), 0.0f);
    EXPECT_EQ (h.view.gainHistory.back(), 1.0f);
}

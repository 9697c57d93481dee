// The level meters: bar heights for known levels, peak labels and their reset, the refresh
// pacing with an injected clock, release, pause, visibility, mono, rulers, the threshold
// marker, the processor's feed and pictures.

#include "GraphTestSupport.h"

#include "Graph/GainMonitors.h"
#include "Graph/ThresholdMonitorThumb.h"

using namespace GraphTest;

namespace
{
    constexpr double frameMs = 1000.0 / 60.0;

    // The meter group laid out as the editor does it at scale s (column width c = 15 in
    // stereo, 30 in mono).
    void layOut (GainMonitors& m, float s, int channels)
    {
        ScopedGuiScale guiScale (s);
        const auto c = channels >= 2 ? 15.0f : 30.0f;
        const auto n = (float) channels;
        const auto h = 301.0f * s;

        m.scale = s;
        m.setSize ((int) (100.0f * s), (int) h);

        for (int j = 0; j < 2; ++j)
        {
            const auto J = (float) j;
            m.grMeters[j].setMonitorBounds (J * c * s, 98.0f * s, c * s, h, s);
            m.inputMeters[j].setMonitorBounds (((100.0f - n * c) / 2.0f + J * c) * s, 98.0f * s, c * s, h, s);
            m.outputMeters[j].setMonitorBounds ((100.0f - n * c + J * c) * s, 98.0f * s, c * s, h, s);
        }

        for (int r = 0; r < 3; ++r)
            m.rulers[r].setRulerBounds (35.0f * (float) r * s, s, n * c * s, h);

        m.trackThickness = c * s - s;
        m.barThickness = c * s - s;
        m.restLine = h - s / 2.0f;
        m.gradientLength = 6.0f * s;
        m.updateBarGradient (m.graphZoom->load());
    }

    // A meter group of the processor laid out at scale 1 in stereo and shown, as an editor
    // opens it.
    std::unique_ptr<GainMonitors> openMeters (ZephTeskAudioProcessor& p, std::atomic<float>& zoom, std::atomic<float>& step)
    {
        auto monitors = std::make_unique<GainMonitors> (p, p.numChannels, zoom, step);
        layOut (*monitors, 1.0f, 2);
        monitors->setVisible (true);
        return monitors;
    }

    // A meter group on a prepared stereo processor with a clock moved by hand.
    struct Meters
    {
        explicit Meters (float s = 1.0f, int channelCount = 2) : scale (s), channels (channelCount)
        {
            layOut (monitors, s, channelCount);
            monitors.setVisible (true);
        }

        // One display refresh `ms` after the last one.
        void refreshAfter (double ms)
        {
            clock.advance (ms);
            monitors.refresh();
        }

        // Compressing blocks through the processor as a host plays them, the last ending in
        // the middle of a frame, which the meters show as the frame in progress.
        void playLoudToMidFrame()
        {
            auto* threshold = processor->apvts.getParameter (THRESH_ID_04);
            threshold->setValueNotifyingHost (threshold->convertTo0to1 (-30.0f));
            for (int block = 0; block < 40; ++block)
                playBlock (*processor, 0.9f, 512);
            for (int i = 0; i < 5; ++i)
                refreshAfter (frameMs);

            playBlock (*processor, 0.9f, 400);
            refreshAfter (frameMs);
        }

        // Trackbottom - tracklength x fill: where a level bar ends for a level in dB.
        float levelEnd (double dB) const
        {
            const auto L = (double) zoom.load();
            return (float) (301.0 * scale - scale / 2.0 - 300.0 * scale * (L - dB) / L);
        }

        float scale;
        FakeDisplayClock clock;
        std::unique_ptr<ZephTeskAudioProcessor> processor = makeProcessor();
        std::atomic<int> channels;
        std::atomic<float> zoom { -24.0f }, step { 6.0f };
        GainMonitors monitors { *processor, channels, zoom, step };
    };
}

//==============================================================================
TEST (Meters, BarHeightsFollowTheZoomLaw)
{
    struct Case { double input, output, gain, zoom; };
    const Case cases[] { { -12.0, -6.0, -12.0, -24.0 }, { 0.0, -24.0, -3.0, -24.0 }, { 6.0, -30.0, -6.0, -24.0 },
                         { -6.0, -45.0, -24.0, -48.0 }, { -60.0, -1.0, -45.0, -90.0 } };

    for (auto s : scales)
        for (const auto& k : cases)
        {
            Meters m (s);
            m.zoom = (float) k.zoom;
            feedMeters (*m.processor, dbToAmp (k.input), dbToAmp (k.output), dbToAmp (k.gain));
            m.refreshAfter (frameMs);

            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_NEAR (m.monitors.inputMeters[ch].barEnd.y, m.levelEnd (k.input), 0.01f * s) << k.input;
                EXPECT_NEAR (m.monitors.outputMeters[ch].barEnd.y, m.levelEnd (k.output), 0.01f * s) << k.output;

                // The reduction grows down from the top by |gain| / |zoom| of the track.
                const auto grEnd = s / 2.0f + 300.0f * s * (float) (k.gain / k.zoom);
                EXPECT_NEAR (m.monitors.grMeters[ch].barEnd.y, grEnd, 0.01f * s) << k.gain;
            }

            // In the picture: the input bar is drawn below its end and not above it.
            const auto image = paintOf (m.monitors);
            const auto x = m.monitors.inputMeters[0].barEnd.x;
            const auto end = m.monitors.inputMeters[0].barEnd.y;

            if (end > 3.0f * s && end < 298.0f * s)
            {
                EXPECT_FALSE (isNear (image.getPixelAt ((int) x, (int) (end + 2.0f * s)), _ZEPH_BACKGROUND, 8)) << k.input;
                EXPECT_TRUE (isNear (image.getPixelAt ((int) x, (int) (end - 3.0f * s)), _ZEPH_BACKGROUND, 8)) << k.input;
            }

            const auto grX = m.monitors.grMeters[0].barEnd.x;
            const auto grEnd = m.monitors.grMeters[0].barEnd.y;
            // (The rulers' grid lines lie over the bars, so the red may be shaded a little.)
            const auto red = image.getPixelAt ((int) grX, (int) (grEnd - 2.0f * s));
            EXPECT_GT ((int) red.getRed() - (int) red.getGreen(), 120) << k.gain;
            EXPECT_TRUE (isNear (image.getPixelAt ((int) grX, (int) (grEnd + 3.0f * s)), _ZEPH_BACKGROUND, 8)) << k.gain;
        }
}

TEST (Meters, ZeroDbFillsTheTrackAndHigherLevelsOvershoot)
{
    Meters m;
    feedMeters (*m.processor, 1.0f, dbToAmp (6.0), 1.0f);
    m.refreshAfter (frameMs);

    EXPECT_FLOAT_EQ (m.monitors.inputMeters[0].barEnd.y, 0.5f);
    EXPECT_LT (m.monitors.outputMeters[0].barEnd.y, 0.0f);

    // No reduction leaves the gain-reduction bar empty.
    EXPECT_EQ (m.monitors.grMeters[0].barEnd, m.monitors.grMeters[0].barStart);
}

TEST (Meters, PeakLabelsShowTheHighestLevelAndResetOnClick)
{
    Meters m;
    auto& input = m.monitors.levelLabels[0];
    auto& output = m.monitors.levelLabels[1];

    feedMeters (*m.processor, dbToAmp (6.0), dbToAmp (-12.34), 1.0f);
    m.refreshAfter (frameMs);
    EXPECT_EQ (input.getText(), "6.00");
    EXPECT_EQ (input.findColour (juce::Label::textColourId), ZEPH_RED);
    EXPECT_EQ (output.getText(), "-12.3");

    // Lower levels leave the peak alone.
    feedMeters (*m.processor, dbToAmp (-20.0), dbToAmp (-40.0), 1.0f);
    m.refreshAfter (frameMs);
    EXPECT_EQ (input.getText(), "6.00");

    Mouse mouse { input };
    input.mouseDown (mouse.at (5, 5));
    EXPECT_EQ (input.getText(), "-INF");
    EXPECT_EQ (input.findColour (juce::Label::textColourId), ZEPH_BEIGE);
    EXPECT_FALSE (input.clipped.load());
    EXPECT_EQ (input.peak.load(), -100.0f);

    // With the plug-in off the reset text is grey.
    output.active = false;
    output.mouseDown (mouse.at (5, 5));
    EXPECT_EQ (output.findColour (juce::Label::textColourId), INACTIVE_BUTTON);

    // Texts by magnitude.
    struct Case { float peak; const char* text; };
    const Case texts[] { { -3.456f, "-3.46" }, { -45.67f, "-45.7" }, { -123.4f, "-123" }, { 100.0f, "100" },
                         { 0.0f, "0.00" } };
    for (const auto& k : texts)
    {
        LevelLabel label (-100.0f);
        label.peak = k.peak;
        m.monitors.updateGainLabel (label);
        EXPECT_EQ (label.getText(), k.text);
    }
}

TEST (Meters, GainReductionLabelShowsTheDeepestReduction)
{
    Meters m;
    auto& label = m.monitors.levelLabels[2];

    struct Case { double gain; const char* text; };
    const Case cases[] { { -3.25, "-3.25" }, { -12.54, "-12.5" }, { -123.4, "-123" } };

    for (const auto& k : cases)
    {
        feedMeters (*m.processor, 0.5f, 0.5f, dbToAmp (k.gain));
        m.refreshAfter (frameMs);
        EXPECT_EQ (label.getText(), k.text);
    }

    // A shallower reduction afterwards keeps the deepest.
    feedMeters (*m.processor, 0.5f, 0.5f, dbToAmp (-1.0));
    m.refreshAfter (frameMs);
    EXPECT_EQ (label.getText(), "-123");

    Mouse mouse { label };
    label.mouseDown (mouse.at (5, 5));
    EXPECT_EQ (label.getText(), "0.0");
    EXPECT_EQ (label.peak.load(), 0.0f);
}

//==============================================================================
TEST (Meters, RefreshSkipsCloseCallsAndOwesFramesByElapsedTime)
{
    Meters m;
    auto& feed = m.processor->gainMonitorsFeed;

    // A display refreshing every 10 ms: every second callback is taken (20 ms apart, 1.2
    // frames each), one slot per taken callback until the debt reaches two.
    feedMeters (*m.processor, 0.5f, 0.5f, 1.0f, 4);
    ASSERT_EQ (feed.pending (0), 4);

    const int expected[] { 4, 3, 3, 2, 2, 0 };
    for (auto pending : expected)
    {
        m.refreshAfter (10.0);
        EXPECT_EQ (feed.pending (0), pending);
        EXPECT_EQ (feed.pending (1), pending);
    }

    // Exactly 15 ms is still too close.
    feedMeters (*m.processor, 0.5f, 0.5f, 1.0f, 4);
    m.clock.advance (40.0);
    m.monitors.refresh();
    const auto pending = feed.pending (0);
    const auto last = m.monitors.pacer.lastFrameTime;
    m.refreshAfter (15.0);
    EXPECT_EQ (feed.pending (0), pending);
    EXPECT_EQ (m.monitors.pacer.lastFrameTime, last);

    // At 30 Hz each callback owes two frames, takes them as one and lowers the count by two.
    Meters slow;
    auto& slowFeed = slow.processor->gainMonitorsFeed;
    feedMeters (*slow.processor, dbToAmp (-20.0), 0.5f, 1.0f, 1);
    feedMeters (*slow.processor, dbToAmp (-10.0), 0.5f, 1.0f, 3);
    slow.refreshAfter (1000.0 / 30.0);
    EXPECT_EQ (slowFeed.pending (0), 2);
    EXPECT_NEAR (slow.monitors.inputMeters[0].barEnd.y, slow.levelEnd (-10.0), 0.01f);
    slow.refreshAfter (1000.0 / 30.0);
    EXPECT_EQ (slowFeed.pending (0), 0);
}

TEST (Meters, LevelBarsReleaseByTheRateAndTheZoom)
{
    // With the default rate 0.025 and a -24 dB zoom a bar falls 0.6 dB per 60 Hz frame; the
    // meter speed sets rates from about 0.00304 (speed 0) to 0.2058 (speed 100).
    EXPECT_NEAR (MonitorGraph::releaseRateForSpeed (100.0f), 0.2058313f, 1.0e-6f);
    EXPECT_NEAR (MonitorGraph::releaseRateForSpeed (0.0f), 0.0030398f, 1.0e-6f);
    EXPECT_NEAR (MonitorGraph::releaseRateForSpeed (50.0f), 0.0175306f, 1.0e-6f);

    struct Case { float rate, dropPerFrame; };
    const Case cases[] { { 0.025f, 0.6f }, { 0.2058313f, 0.2058313f * 24.0f }, { 0.0030398f, 0.0030398f * 24.0f } };

    for (const auto& k : cases)
    {
        Meters m;
        for (auto& meter : m.monitors.inputMeters)
            meter.releaseRate = k.rate;

        feedMeters (*m.processor, dbToAmp (-6.0), 0.0f, 1.0f);
        m.refreshAfter (frameMs);
        EXPECT_NEAR (m.monitors.inputMeters[0].barEnd.y, m.levelEnd (-6.0), 0.01f);

        for (int frame = 1; frame <= 3; ++frame)
        {
            feedMeters (*m.processor, 0.0f, 0.0f, 1.0f);
            m.refreshAfter (frameMs);
            EXPECT_NEAR (m.monitors.inputMeters[0].barEnd.y, m.levelEnd (-6.0 - frame * k.dropPerFrame), 0.02f)
                << "rate " << k.rate << ", frame " << frame;
        }
    }
}

TEST (Meters, IdleRefreshPausesOnlyWhileAllowed)
{
    Meters m;
    m.monitors.stopWhenIdle = true;

    // Silence: the bars are at rest, so the refresh pauses.
    m.refreshAfter (frameMs);
    EXPECT_TRUE (m.monitors.paused);

    // While paused a new level is not shown.
    feedMeters (*m.processor, 0.5f, 0.5f, 0.5f);
    m.refreshAfter (frameMs);
    EXPECT_FLOAT_EQ (m.monitors.inputMeters[0].barEnd.y, m.monitors.restLine);

    // Once pausing is no longer allowed the next refresh goes on.
    m.monitors.stopWhenIdle = false;
    m.refreshAfter (frameMs);
    EXPECT_FALSE (m.monitors.paused);
    EXPECT_LT (m.monitors.inputMeters[0].barEnd.y, m.monitors.restLine);

    // A moving bar never pauses.
    m.monitors.stopWhenIdle = true;
    feedMeters (*m.processor, 0.5f, 0.5f, 0.5f);
    m.refreshAfter (frameMs);
    EXPECT_FALSE (m.monitors.paused);
}

TEST (Meters, ShowingRestartsFromEmptyBarsAndHidingStopsTheRefresh)
{
    Meters m;
    EXPECT_FALSE (m.monitors.refreshAttachment.isEmpty());

    feedMeters (*m.processor, 0.5f, 0.5f, 0.5f);
    m.refreshAfter (frameMs);
    ASSERT_LT (m.monitors.inputMeters[0].barEnd.y, m.monitors.restLine);

    feedMeters (*m.processor, 0.5f, 0.5f, 0.5f, 3);
    m.monitors.setVisible (false);
    EXPECT_TRUE (m.monitors.refreshAttachment.isEmpty());

    m.monitors.setVisible (true);
    EXPECT_FALSE (m.monitors.refreshAttachment.isEmpty());
    EXPECT_EQ (m.processor->gainMonitorsFeed.pending (0), 0);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (m.monitors.inputMeters[ch].barEnd, m.monitors.inputMeters[ch].barStart);
        EXPECT_EQ (m.monitors.outputMeters[ch].barEnd, m.monitors.outputMeters[ch].barStart);
        EXPECT_EQ (m.monitors.grMeters[ch].barEnd, m.monitors.grMeters[ch].barStart);
    }
}

TEST (Meters, RegistrationFollowsTheComponentsLife)
{
    auto processor = makeProcessor();
    std::atomic<float> zoom { -24.0f }, step { 6.0f };

    {
        GainMonitors monitors (*processor, processor->numChannels, zoom, step);
        EXPECT_EQ (processor->gainMonitors, &monitors);
        EXPECT_TRUE (processor->gainMonitorsActive.load());
    }

    EXPECT_EQ (processor->gainMonitors, nullptr);
    EXPECT_FALSE (processor->gainMonitorsActive.load());
}

TEST (Meters, MonoDrawsOneChannelAndRulersKeepTheirCount)
{
    for (auto s : scales)
    {
        Meters m (s, 1);
        feedMeters (*m.processor, 0.5f, 0.5f, 0.5f, 1, 2);
        m.refreshAfter (frameMs);

        // Channel 1 is neither refreshed nor drawn.
        EXPECT_EQ (m.monitors.inputMeters[1].barEnd, m.monitors.inputMeters[1].barStart);
        EXPECT_EQ (m.processor->gainMonitorsFeed.pending (1), 1);

        const auto image = paintOf (m.monitors);
        const auto x0 = m.monitors.inputMeters[0].barEnd.x;
        EXPECT_FALSE (isNear (image.getPixelAt ((int) x0, (int) (250.0f * s)), _ZEPH_BACKGROUND, 8));

        // The ruler was built for one channel: one solid band in the middle.
        auto& ruler = m.monitors.rulers[1];
        EXPECT_EQ (ruler.channelCount, 1);
        const auto& gradient = ruler.lineGradient;
        EXPECT_EQ (gradient.getColourAtPosition (0.5).getAlpha(), 0xBF);
        EXPECT_EQ (gradient.getColourAtPosition (0.0).getAlpha(), 0);
        EXPECT_LT (gradient.getColourAtPosition (0.25).getAlpha(), 0xBF);
    }

    // Built while the count was still 0, a ruler keeps the single band; built in stereo it
    // has two.
    std::atomic<float> zoom { -24.0f }, step { 6.0f };
    std::atomic<int> none { 0 }, stereo { 2 };
    GainMonitor_Ruler early (zoom, step, none), twoBands (zoom, step, stereo);
    early.setRulerBounds (0.0f, 1.0f, 30.0f, 301.0f);
    twoBands.setRulerBounds (0.0f, 1.0f, 30.0f, 301.0f);
    none = 2;
    EXPECT_EQ (early.lineGradient.getColourAtPosition (0.5).getAlpha(), 0xBF);
    EXPECT_EQ (twoBands.lineGradient.getColourAtPosition (0.5).getAlpha(), 0);
    EXPECT_EQ (twoBands.lineGradient.getColourAtPosition (0.25).getAlpha(), 0xBF);
    EXPECT_EQ (twoBands.lineGradient.getColourAtPosition (0.75).getAlpha(), 0xBF);
}

TEST (Meters, RulerLinesLieOnTheGridStepsOfTheZoom)
{
    struct Case { float zoom, step; std::vector<float> levels; };
    const Case cases[] { { -24.0f, 6.0f, { 0.0f, -6.0f, -12.0f, -18.0f } }, { -30.0f, 3.0f, { -3.0f, -15.0f, -27.0f } } };

    for (auto s : scales)
        for (const auto& k : cases)
        {
            std::atomic<float> zoom { k.zoom }, step { k.step };
            std::atomic<int> channels { 2 };
            ScopedGuiScale guiScale (s);
            GainMonitor_Ruler ruler (zoom, step, channels);
            ruler.setRulerBounds (0.0f, s, 30.0f * s, 301.0f * s);
            ASSERT_EQ (ruler.getHeight(), (int) (300.0f * s));

            const auto image = paintOf (ruler);
            const auto x = 0.25f * 30.0f * s;

            for (auto d : k.levels)
            {
                const auto y = 300.0f * s + 300.0f * s * (d - k.zoom) / k.zoom;
                EXPECT_GT (alphaNear (image, x, y, 1), 0) << d << " dB at scale " << s;

                // Halfway to the next line nothing is drawn.
                const auto between = y + 300.0f * s * k.step / -k.zoom / 2.0f;
                EXPECT_EQ (alphaNear (image, x, between, 0), 0) << d << " dB at scale " << s;
            }
        }
}

// The rulers' lines and the background with its tracks are kept as pictures between paints;
// a new zoom or a new layout shows at the next paint of the same components.
TEST (Meters, KeptPicturesFollowTheZoomAndTheLayout)
{
    std::atomic<float> zoom { -24.0f }, step { 6.0f };
    std::atomic<int> channels { 2 };
    GainMonitor_Ruler ruler (zoom, step, channels);
    {
        ScopedGuiScale guiScale (1.0f);
        ruler.setRulerBounds (0.0f, 1.0f, 30.0f, 301.0f);
    }

    auto lineAt = [&] (const juce::Image& image, float dB) { return alphaNear (image, 7.5f, 300.0f + 300.0f * (dB - zoom) / zoom, 0); };

    EXPECT_GT (lineAt (paintOf (ruler), -6.0f), 0);

    zoom = -30.0f;
    step = 3.0f;
    const auto image = paintOf (ruler);
    EXPECT_GT (lineAt (image, -3.0f), 0);
    EXPECT_EQ (lineAt (image, -4.5f), 0) << "where -6 dB lay at the old zoom";

    // Laid out again at another scale, the same meters paint what meters laid out that way
    // from the start paint.
    Meters m (1.0f, 1);
    paintOf (m.monitors);
    layOut (m.monitors, 2.0f, 1);
    feedMeters (*m.processor, 0.5f, 0.25f, 0.5f, 1, 1);
    m.refreshAfter (frameMs);
    const auto again = paintOf (m.monitors);

    // (Its clock now drives the refresh.)
    Meters fresh (2.0f, 1);
    feedMeters (*fresh.processor, 0.5f, 0.25f, 0.5f, 1, 1);
    fresh.refreshAfter (frameMs);
    const auto first = paintOf (fresh.monitors);
    ASSERT_EQ (again.getBounds(), first.getBounds());

    for (int y = 0; y < first.getHeight(); y += 3)
        for (int x = 0; x < first.getWidth(); ++x)
            ASSERT_TRUE (isNear (again.getPixelAt (x, y), first.getPixelAt (x, y), 1)) << x << ", " << y;
}

// On screen a refresh changes only where a bar moved: it repaints the span between the bar's
// old and new ends in the bar's column, and nothing when no bar moved.
TEST (Meters, ARefreshRepaintsOnlyWhatTheBarsMovedOver)
{
    for (auto s : scales)
    {
        Meters m (s);
        ZephTest::FakeWindow window (m.monitors);
        window.paintPending();

        auto frame = [&] (float input)
        {
            feedMeters (*m.processor, input, 0.25f, 0.5f);
            vBlankAfter (m.clock, window);
            return window.takeRepaints();
        };

        // Held levels: once the bars stand, the same levels move nothing.
        frame (0.5f);
        frame (0.5f);
        EXPECT_TRUE (frame (0.5f).isEmpty()) << "scale " << s;

        // The input level rises by 6 dB: only the input bars' columns, between the old and the
        // new ends.
        const auto before = m.monitors.inputMeters[0].getEndY();
        const auto repainted = frame (1.0f);
        const auto after = m.monitors.inputMeters[0].getEndY();
        ASSERT_LT (after, before);

        juce::RectangleList<int> allowed;
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto& bar = m.monitors.inputMeters[ch];
            const auto half = m.monitors.barThickness / 2.0f + 2.0f;
            allowed.add (juce::Rectangle<float>::leftTopRightBottom (bar.getEndX() - half, after - 2.0f, bar.getEndX() + half, before + 2.0f)
                             .getSmallestIntegerContainer());
        }

        EXPECT_FALSE (repainted.isEmpty()) << "scale " << s;
        auto outside = repainted;
        outside.subtract (allowed);
        EXPECT_TRUE (outside.isEmpty()) << "scale " << s << ": " << outside.getBounds().toString();
    }
}

//==============================================================================
TEST (Meters, ThresholdMarkerSitsAtTheThresholdAndDragsWithinItsRange)
{
    for (auto s : scales)
    {
        std::atomic<float> zoom { -24.0f };
        ControlsTest::TestKnob knob;
        knob.setRange (-60.0, 0.0, 0.01);
        knob.setValue (-12.0);

        ThresholdMonitorThumb thumb (zoom, &knob);
        const auto H = 301.0f * s;
        thumb.setMeterBounds (35.0f * s, 98.0f * s, 30.0f * s, H);
        thumb.thresholdValue = -12.0f;
        thumb.placeThumb();

        // Half way down the meter at -12 dB of a -24 dB zoom.
        EXPECT_FLOAT_EQ (thumb.translationY, 1.0f + H / 2.0f);
        const auto image = paintOf (thumb);
        EXPECT_TRUE (isNear (image.getPixelAt (thumb.getWidth() / 2, (int) thumb.translationY), ZEPH_RED, 30));
        EXPECT_EQ (image.getPixelAt (thumb.getWidth() / 2, (int) (thumb.translationY + 6.0f)).getAlpha(), 0);

        EXPECT_TRUE (thumb.hitTest (thumb.getWidth() / 2, (int) thumb.translationY));
        EXPECT_FALSE (thumb.hitTest (thumb.getWidth() / 2, (int) thumb.translationY + 8));

        Mouse mouse { thumb };
        const auto pressY = thumb.translationY;
        thumb.mouseDown (mouse.at (10.0f, pressY));

        // A quarter of the meter down is a quarter of the zoom lower, less half a thickness.
        thumb.mouseDrag (mouse.at (10.0f, pressY + H / 4.0f));
        EXPECT_NEAR (knob.getValue(), -12.0 - 6.0 + 0.5 * 24.0 / H, 0.011);

        thumb.mouseDrag (mouse.at (10.0f, -500.0f));
        EXPECT_EQ (knob.getValue(), 0.0);
        thumb.mouseDrag (mouse.at (10.0f, 5000.0f));
        EXPECT_EQ (knob.getValue(), -60.0);
        thumb.mouseUp (mouse.at (10.0f, 5000.0f));

        // Off: the marker is drawn translucent.
        thumb.active = false;
        const auto dim = paintOf (thumb);
        EXPECT_TRUE (isNear (dim.getPixelAt (thumb.getWidth() / 2, (int) thumb.translationY),
                             ZEPH_RED.withAlpha ((juce::uint8) 0x66), 30));
        writePng (image, "Graph/threshold_marker_s" + juce::String (s));
    }
}

TEST (Meters, ThresholdMarkerDragOpensAndClosesTheKnobsGesture)
{
    auto processor = makeProcessor();
    std::atomic<float> zoom { -24.0f };
    ControlsTest::TestKnob knob;
    knob.setParamAttachment (&processor->apvts, THRESH_ID_04);

    ThresholdMonitorThumb thumb (zoom, &knob);
    thumb.setMeterBounds (0.0f, 0.0f, 30.0f, 301.0f);
    thumb.thresholdValue = (float) knob.getValue();
    thumb.placeThumb();

    Mouse mouse { thumb };
    thumb.mouseDown (mouse.at (10.0f, thumb.translationY));
    EXPECT_TRUE (knob.gestureOpen.load());
    thumb.mouseDrag (mouse.at (10.0f, thumb.translationY + 50.0f));
    thumb.mouseUp (mouse.at (10.0f, thumb.translationY + 50.0f));
    EXPECT_FALSE (knob.gestureOpen.load());

    ControlsTest::pumpMessages();
    EXPECT_NEAR (processor->apvts.getRawParameterValue (THRESH_ID_04)->load(), knob.getValue(), 0.01);
}

//==============================================================================
TEST (Meters, ProcessedAudioReachesTheMeters)
{
    FakeDisplayClock clock;
    auto processor = makeProcessor();
    std::atomic<float> zoom { -24.0f }, step { 6.0f };
    const auto opened = openMeters (*processor, zoom, step);
    auto& monitors = *opened;

    // A 1 kHz tone at half scale.
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    long position = 0;

    for (int block = 0; block < 12; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) (position + i) / 48000.0));

        processor->processBlock (buffer, midi);
        position += 512;
    }

    clock.advance (100.0);
    monitors.refresh();

    EXPECT_EQ (monitors.levelLabels[0].getText(), "-6.02");
    EXPECT_NEAR (monitors.inputMeters[0].barEnd.y, 300.5f - 300.0f * (-24.0f + 6.02f) / -24.0f, 0.1f);
}

TEST (Meters, PictureOfTheMeters)
{
    for (auto s : scales)
    {
        Meters m (s);

        const float left[3] { dbToAmp (-8.0), dbToAmp (-11.0), dbToAmp (-5.0) };
        const float right[3] { dbToAmp (-3.0), dbToAmp (-9.0), dbToAmp (-2.0) };
        for (int i = 0; i < 800; ++i)
        {
            m.processor->gainMonitorsFeed.pushSample (0, left);
            m.processor->gainMonitorsFeed.pushSample (1, right);
        }
        m.refreshAfter (frameMs);

        const auto image = paintOf (m.monitors);
        writePng (image, "Graph/meters_s" + juce::String (s));

        // Halfway between the ends of a pair of bars only the longer bar is drawn: the right
        // channel's input and output stand higher, the left channel's reduction reaches lower.
        const auto lit = [&] (const GR_MonitorGraph& bar, int y) { return ! isNear (image.getPixelAt ((int) bar.barEnd.x, y), _ZEPH_BACKGROUND, 8); };
        const auto onlyLonger = [&] (const GR_MonitorGraph& longer, const GR_MonitorGraph& shorter)
        {
            const auto y = (int) ((longer.barEnd.y + shorter.barEnd.y) / 2.0f);
            EXPECT_TRUE (lit (longer, y)) << s;
            EXPECT_FALSE (lit (shorter, y)) << s;
            return y;
        };

        onlyLonger (m.monitors.inputMeters[1], m.monitors.inputMeters[0]);
        onlyLonger (m.monitors.outputMeters[1], m.monitors.outputMeters[0]);
        const auto& gr = m.monitors.grMeters;
        const auto y = onlyLonger (gr[0], gr[1]);
        const auto red = image.getPixelAt ((int) gr[0].barEnd.x, y);
        EXPECT_GT ((int) red.getRed() - (int) red.getGreen(), 120) << s;
    }
}

// The bars are filled as rectangles on every frame; they must cover what stroking their lines
// covers, also where their ends fall between pixels.
TEST (Meters, BarsCoverWhatStrokingTheirLinesCovers)
{
    struct Case { float scale; double input, output, gain; };

    for (const auto& c : { Case { 0.5f, -7.3, -12.9, -4.1 }, Case { 1.0f, -8.0, -11.0, -5.0 },
                           Case { 1.37f, -3.77, -9.21, -2.63 }, Case { 2.0f, -0.4, -19.7, -11.1 } })
    {
        Meters m (c.scale);
        const float values[3] { dbToAmp (c.input), dbToAmp (c.output), dbToAmp (c.gain) };

        for (int i = 0; i < 800; ++i)
            for (int ch = 0; ch < 2; ++ch)
                m.processor->gainMonitorsFeed.pushSample (ch, values);

        m.refreshAfter (frameMs);

        // The meter component's own paint, without the rulers and labels over it.
        auto& mon = m.monitors;
        auto paintAlone = [&mon]
        {
            juce::Image image (juce::Image::ARGB, mon.getWidth(), mon.getHeight(), true);
            juce::Graphics g (image);
            mon.paint (g);
            return image;
        };

        const auto painted = paintAlone();

        // The same meters with empty bars, and the bars' lines stroked over them.
        std::vector<std::pair<juce::Line<float>, bool>> bars;

        for (int ch = 0; ch < 2; ++ch)
        {
            bars.push_back ({ mon.inputMeters[ch], true });
            bars.push_back ({ mon.outputMeters[ch], true });
            bars.push_back ({ mon.grMeters[ch], false });
            mon.inputMeters[ch].resetMonitor();
            mon.outputMeters[ch].resetMonitor();
            mon.grMeters[ch].resetMonitor();
        }

        auto stroked = paintAlone();
        {
            juce::Graphics g (stroked);

            for (const auto& [line, level] : bars)
            {
                if (level)
                    g.setGradientFill (mon.barGradient);
                else
                    g.setColour (ZEPH_RED);

                g.drawLine (line, mon.barThickness);
            }
        }

        EXPECT_LE (difference (painted, stroked).first, 2) << "scale " << c.scale;
    }
}

TEST (Meters, ANewPreparationStartsTheBarsAfresh)
{
    Meters fresh;
    fresh.refreshAfter (frameMs);
    const auto restY = fresh.monitors.inputMeters[0].barEnd.y;

    Meters m;
    feedMeters (*m.processor, 1.0f, 1.0f, 1.0f);
    m.refreshAfter (frameMs);
    ASSERT_FLOAT_EQ (m.monitors.inputMeters[0].barEnd.y, 0.5f);

    // A frame made at the old rate waits when the host prepares again: it is dropped and the
    // bars start from rest.
    feedMeters (*m.processor, 1.0f, 1.0f, 1.0f);
    m.processor->prepareToPlay (96000.0, 256);
    m.refreshAfter (frameMs);

    EXPECT_FLOAT_EQ (m.monitors.inputMeters[0].barEnd.y, restY);
    EXPECT_EQ (m.processor->gainMonitorsFeed.pending (0), 0);
}

// The audio thread stops feeding while no meters are registered (the editor closed) and may
// have stopped in the middle of a frame. Reopened over silence, the meters show silence: the
// half frame left from before the close belongs to no frame they show.
TEST (Meters, AReopenedEditorShowsNoLevelFromBeforeItClosed)
{
    FakeDisplayClock clock;
    auto processor = makeProcessor();
    std::atomic<float> zoom { -24.0f }, step { 6.0f };

    {
        const auto first = openMeters (*processor, zoom, step);

        // Half a frame (800 samples at 48 kHz) of a loud signal, then the editor closes.
        playBlock (*processor, 0.9f, 400);
    }

    playBlock (*processor, 0.0f, 4800);

    const auto opened = openMeters (*processor, zoom, step);
    auto& reopened = *opened;

    // A refresh before any whole frame, and one after it.
    for (int samples : { 256, 800 })
    {
        playBlock (*processor, 0.0f, samples);
        clock.advance (frameMs);
        reopened.refresh();

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (reopened.inputMeters[ch].barEnd, reopened.inputMeters[ch].barStart) << samples;
            EXPECT_EQ (reopened.outputMeters[ch].barEnd, reopened.outputMeters[ch].barStart) << samples;
        }

        EXPECT_EQ (reopened.levelLabels[0].peak.load(), -100.0f) << samples;
        EXPECT_EQ (reopened.levelLabels[1].peak.load(), -100.0f) << samples;
    }
}

// A host that stops calling the processor (transport stopped, processing suspended, bypass)
// may stop in the middle of a frame. The bars then fall and the reduction bar empties, as
// after silence, instead of showing that half frame for ever; the next block starts afresh.
// Blocks longer than a frame leave the bars steady between them.
TEST (Meters, BarsFallWhenTheHostStopsCallingTheProcessor)
{
    Meters m;
    auto& p = *m.processor;

    // Part of a frame, shown while it is the frame in progress.
    m.playLoudToMidFrame();
    ASSERT_LT (m.monitors.inputMeters[0].barEnd.y, m.levelEnd (-6.0));
    ASSERT_GT (m.monitors.grMeters[0].barEnd.y, m.monitors.grMeters[0].barStart.y);

    for (int i = 0; i < 120; ++i)
        m.refreshAfter (frameMs);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GE (m.monitors.inputMeters[ch].barEnd.y, m.monitors.restLine);
        EXPECT_GE (m.monitors.outputMeters[ch].barEnd.y, m.monitors.restLine);
        EXPECT_EQ (m.monitors.grMeters[ch].barEnd, m.monitors.grMeters[ch].barStart);
    }

    // On screen: no bar left, at the height the input stood at nor at the top of the
    // reduction column.
    const auto image = paintOf (m.monitors);
    writePng (image, "Graph/meters_after_the_host_stopped");
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto& input = m.monitors.inputMeters[ch];
        const auto& reduction = m.monitors.grMeters[ch];
        EXPECT_TRUE (isNear (image.getPixelAt ((int) input.barEnd.x, (int) m.levelEnd (-3.0)), _ZEPH_BACKGROUND, 8)) << ch;
        EXPECT_TRUE (isNear (image.getPixelAt ((int) reduction.barEnd.x, (int) (reduction.barStart.y + 3.0f)), _ZEPH_BACKGROUND, 8)) << ch;
    }

    // Silence from the next block on: nothing of the loud half frame comes back.
    playBlock (p, 0.0f, 1600);
    m.refreshAfter (frameMs);
    m.refreshAfter (frameMs);
    EXPECT_GE (m.monitors.inputMeters[0].barEnd.y, m.monitors.restLine);

    // Blocks of 4096 samples (5.12 frames) every 85 ms, the display at 60 Hz: between two
    // blocks the reduction bar keeps showing the reduction.
    for (int block = 0; block < 12; ++block)
    {
        playBlock (p, 0.9f, 4096);

        for (int r = 0; r < 5; ++r)
        {
            m.refreshAfter (4096.0 / 48.0 / 5.0);
            if (block > 1)
            {
                ASSERT_GT (m.monitors.grMeters[0].barEnd.y, m.monitors.grMeters[0].barStart.y + 1.0f) << block << " " << r;
            }
        }
    }
}

TEST (Meters, BarsFallWhileBlocksComeWithoutADetector)
{
    // A side chain chosen while the host keeps its bus disabled: blocks still come, but they
    // pass unheard, so the frame in progress is not shown for ever.
    Meters m;
    auto& p = *m.processor;
    m.playLoudToMidFrame();
    ASSERT_LT (m.monitors.inputMeters[0].barEnd.y, m.levelEnd (-6.0));

    p.apvts.state.setProperty (SC_SOURCE_ID, true, nullptr);
    for (int i = 0; i < 120; ++i)
    {
        playBlock (p, 0.9f, 128);
        m.refreshAfter (frameMs);
    }

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_GE (m.monitors.inputMeters[ch].barEnd.y, m.monitors.restLine) << ch;
        EXPECT_EQ (m.monitors.grMeters[ch].barEnd, m.monitors.grMeters[ch].barStart) << ch;
    }
}

// What the editor repaints on each display refresh, seen through a window of the test's own:
// nothing once silence has settled, only the meters and the level history while a signal
// plays, and a screen painted only where it was repainted that looks like a fresh paint.

#include "../Graph/GraphTestSupport.h"
#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{

    // Levels of a noise burst: -20 to -2 dB in a fixed pseudo-random order, then silence.
    struct Bursts
    {
        juce::uint32 state = 7;
        int n = 0;

        void next (float& input, float& output, float& gain)
        {
            state = state * 1664525u + 1013904223u;
            const auto r = (float) (state >> 8) / (float) (1u << 24);
            const bool on = (n++ / 20) % 2 == 0;
            input = on ? GraphTest::dbToAmp (-20.0 + 18.0 * r) : 0.0f;
            output = on ? input * 0.6f : 0.0f;
            gain = on ? GraphTest::dbToAmp (-6.0 * r) : 1.0f;
        }
    };

    // The editor open in the test's window, refreshed frame by frame on a clock of the test's.
    struct Displayed
    {
        explicit Displayed (float s = 1.0f, bool graph = true, int channels = 2) : open (channels, 446.0f * s, graph)
        {
            pumpMessages();
            window.paintPending();
        }

        // One display refresh, 1/60 s after the last, after feeding one frame of levels.
        juce::RectangleList<int> frame (float input = 0.0f, float output = 0.0f, float gain = 1.0f)
        {
            if (input > 0.0f || output > 0.0f || gain < 1.0f)
            {
                GraphTest::feedMeters (*open.processor, input, output, gain);
                GraphTest::feedHistory (*open.processor, input, output, gain);
            }

            GraphTest::vBlankAfter (clock, window);
            return window.paintPending();
        }

        // One display refresh after the host played 1/60 s of silence through the processor.
        juce::RectangleList<int> silentFrame()
        {
            juce::AudioBuffer<float> block (2, 400);
            juce::MidiBuffer midi;

            for (int i = 0; i < 2; ++i)
            {
                block.clear();
                open.processor->processBlock (block, midi);
            }

            return frame();
        }

        // One display refresh after the next frame of the bursts.
        juce::RectangleList<int> burstFrame()
        {
            float input, output, gain;
            bursts.next (input, output, gain);
            return frame (input, output, gain);
        }

        // Where the displays that animate may repaint: the meters with their peak labels, and
        // the level history.
        juce::RectangleList<int> animatedAreas()
        {
            auto& g = open.g();
            juce::RectangleList<int> areas;

            for (juce::Component* c : { (juce::Component*) &g.gainMonitors, (juce::Component*) &g.audioVisualiser,
                                        (juce::Component*) &g.gainMonitors.levelLabels[0],
                                        (juce::Component*) &g.gainMonitors.levelLabels[1],
                                        (juce::Component*) &g.gainMonitors.levelLabels[2] })
                if (c->isVisible())
                    areas.add (boundsInEditor (open.e(), *c));

            return areas;
        }

        GraphTest::FakeDisplayClock clock;
        OpenEditor open;
        ZephTest::FakeWindow window { open.e() };
        Bursts bursts;
    };

    juce::int64 areaOf (const juce::RectangleList<int>& region)
    {
        juce::int64 total = 0;
        for (auto& r : region)
            total += (juce::int64) r.getWidth() * r.getHeight();
        return total;
    }
}

//==============================================================================
TEST (EditorRepaints, SettledSilenceRepaintsNothing)
{
    for (const auto s : scales)
        for (const bool graph : { true, false })
        {
            Displayed d (s, graph);

            // A burst, then silence long enough for the bars to fall and the history to flatten.
            for (int f = 0; f < 20; ++f)
                d.burstFrame();

            for (int f = 0; f < 400; ++f)
                d.silentFrame();

            for (int f = 0; f < 5; ++f)
            {
                const auto repainted = d.silentFrame();
                EXPECT_TRUE (repainted.isEmpty()) << "scale " << s << (graph ? ", graph" : ", no graph") << ", frame " << f
                                                  << ": " << repainted.getBounds().toString();
            }
        }
}

// In silence a fallen level bar keeps releasing below its track: its end leaves the meter, and
// when the level drops under the floor the end comes back onto the bar's fixed end, which
// draws nothing. Only the rows below the tracks' ends differ between those two, so settled
// silence repaints nothing else, for as long as it lasts.
TEST (EditorRepaints, LongSilenceRepaintsAtMostTheRowsBelowTheTracks)
{
    for (const auto s : scales)
    {
        Displayed d (s);

        for (int f = 0; f < 20; ++f)
            d.burstFrame();

        for (int f = 0; f < 400; ++f)
            d.silentFrame();

        auto& meters = d.open.g().gainMonitors;
        const auto inEditor = boundsInEditor (d.open.e(), meters);
        const auto below = juce::Rectangle<int>::leftTopRightBottom (inEditor.getX(), inEditor.getY() + (int) std::floor (meters.restLine) - 2,
                                                                     inEditor.getRight(), inEditor.getBottom());
        juce::int64 total = 0;

        for (int f = 0; f < 300; ++f)
        {
            auto repainted = d.silentFrame();
            total += areaOf (repainted);
            repainted.subtract (below);
            EXPECT_TRUE (repainted.isEmpty()) << "scale " << s << ", frame " << f << ": " << repainted.getBounds().toString();
        }

        EXPECT_LE (total, 300 * (juce::int64) below.getWidth()) << "scale " << s;
    }
}

TEST (EditorRepaints, SignalRepaintsOnlyTheMetersAndTheHistory)
{
    for (const auto s : scales)
    {
        Displayed d (s);
        const auto allowed = d.animatedAreas();
        juce::int64 largest = 0;

        for (int f = 0; f < 120; ++f)
        {
            const auto repainted = d.burstFrame();

            auto outside = repainted;
            outside.subtract (allowed);
            EXPECT_TRUE (outside.isEmpty()) << "scale " << s << ", frame " << f << ": " << outside.getBounds().toString();
            largest = juce::jmax (largest, areaOf (repainted));
        }

        EXPECT_LE (largest, areaOf (allowed)) << "scale " << s;
        EXPECT_GT (largest, 0) << "scale " << s;
    }
}

TEST (EditorRepaints, AScreenPaintedWhereRepaintedMatchesAFreshPaint)
{
    for (const auto s : scales)
        for (const bool graph : { true, false })
        {
            Displayed d (s, graph);

            for (int f = 0; f < 260; ++f)
                d.burstFrame();

            juce::Point<int> where;
            const auto difference = largestDifference (d.window.screen, d.window.paintEverything(), where);
            EXPECT_LE (difference, 2) << "scale " << s << (graph ? ", graph" : ", no graph") << " at " << where.toString();
        }
}

// Zoom changes through the zoom switch, set at once or dragged, while the history holds a
// signal and goes on scrolling: the history redraws on the new mapping, and the screen kept up
// by repaints stays what a fresh paint shows.
TEST (EditorRepaints, AfterZoomChangesTheScreenMatchesAFreshPaint)
{
    const double zooms[] { -30.0, -48.0, -12.5, -90.0, -6.0, -33.3, -24.0, -60.0, -17.0, -42.0 };

    for (const auto s : scales)
    {
        Displayed d (s);
        auto& zoomSwitch = d.open.g().zoomSelector.zoomSwitch;

        for (int f = 0; f < 230; ++f)
            d.burstFrame();

        auto expectFreshLook = [&] (const juce::String& what)
        {
            juce::Point<int> where;
            const auto difference = largestDifference (d.window.screen, d.window.paintEverything(), where);
            EXPECT_LE (difference, 2) << "scale " << s << ", " << what << " at " << where.toString();
        };

        for (int i = 0; i < (int) std::size (zooms); ++i)
        {
            // Every other change arrives only after the next refresh.
            const bool later = i % 2 == 1;
            zoomSwitch.setValue (zooms[i], later ? juce::sendNotificationAsync : juce::sendNotificationSync);
            d.window.paintPending();
            d.burstFrame();
            pumpMessages();

            for (int f = 0; f < 3; ++f)
            {
                d.burstFrame();

                if (f != 1)
                    expectFreshLook ("zoom " + juce::String (zooms[i]) + ", frame " + juce::String (f));
            }
        }

        EXPECT_NEAR (d.open.processor->graphZoom.load(), zooms[std::size (zooms) - 1], 0.01) << "scale " << s;

        // A drag along the switch, a refresh after each step.
        Mouse mouse { zoomSwitch };
        const juce::Point<float> down { (float) zoomSwitch.getWidth() / 2.0f, (float) zoomSwitch.getHeight() / 2.0f };
        zoomSwitch.mouseDown (mouse.event (down, leftButton(), -1, down));

        for (int k = 1; k <= 8; ++k)
        {
            const juce::Point<float> at { down.x + (float) ((k % 3) * 9 - 7 * (k % 2)) * s, down.y };
            zoomSwitch.mouseDrag (mouse.event (at, leftButton(), -1, down));
            pumpMessages();
            d.burstFrame();

            if (k % 2 == 0)
                expectFreshLook ("drag step " + juce::String (k));
        }

        zoomSwitch.mouseUp (mouse.event (down, {}, -1, down));
    }
}

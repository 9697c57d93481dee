// The GUI scale reaches every widget of an editor whichever way its height came about: an
// editor resized by the host, resized across a graph show/hide, or opened after another editor
// of another height left its scale behind paints as one opened at that height.

#include "EditorTestSupport.h"

using namespace EditorTest;

namespace
{
    // Opens a new editor at the given height and snapshots it; the editor is destroyed on return,
    // so each call leaves behind whatever scale that editor set.
    juce::Image paintedFresh (float height, bool graph)
    {
        OpenEditor f (2, height, graph);
        return snapshot (f.e());
    }

    void setHeight (ZephTeskAudioProcessorEditor& e, float height, bool graph)
    {
        // Keeps the width in proportion to the height. At a height of 446, the graph shown gives a
        // width of (int) 946.00006 = 946 and the graph hidden gives 636; at a height of 223 with
        // the graph shown, the width is 473.
        e.setSize ((int) ((graph ? 946.0f : 636.0f) * height * 0.0022421526f), (int) height);
    }

    // Pixels that differ by more than rounding noise; the first one found is reported.
    void expectSamePicture (const juce::Image& expected, const juce::Image& actual)
    {
        // An ASSERT returns from this function on failure, so the pixel loop never reads past the
        // smaller image.
        ASSERT_EQ (actual.getBounds(), expected.getBounds());
        int differing = 0;
        juce::Point<int> first;

        // Pixels within 8 of each other count as equal. The post-increment test is true only for
        // the first mismatch, so first holds the earliest one in row order.
        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
                if (! isNear (expected.getPixelAt (x, y), actual.getPixelAt (x, y), 8) && differing++ == 0)
                    first = { x, y };

        EXPECT_EQ (differing, 0) << "first at " << first.toString();
    }

    struct Change { float from, to; };
    // One halving, one doubling, one grow by half, one small step of 14 and one shrink to half.
    // The graph test below uses only the halving and the grow by half.
    const Change changes[] { { 892.0f, 446.0f }, { 223.0f, 446.0f }, { 446.0f, 669.0f }, { 446.0f, 460.0f }, { 446.0f, 223.0f } };
}

TEST (ScaleConsistency, AnEditorOpenedAfterOneOfAnotherHeightPaintsAsAFreshOne)
{
    for (bool graph : { true, false })
        for (const auto& c : changes)
        {
            SCOPED_TRACE (juce::String (c.from) + " then " + juce::String (c.to) + (graph ? " shown" : " hidden"));
            // The picture is thrown away. Opening at the target height first means the expected
            // picture is painted just after an editor of that same height.
            paintedFresh (c.to, graph);
            const auto expected = paintedFresh (c.to, graph);

            // An editor of the other height opens and closes here, so the next editor opens after
            // it.
            paintedFresh (c.from, graph);
            expectSamePicture (expected, paintedFresh (c.to, graph));
        }
}

TEST (ScaleConsistency, AResizedEditorPaintsAsOneOpenedAtItsHeight)
{
    for (bool graph : { true, false })
        for (const auto& c : changes)
        {
            SCOPED_TRACE (juce::String (c.from) + " to " + juce::String (c.to) + (graph ? " shown" : " hidden"));
            const auto expected = paintedFresh (c.to, graph);

            // The editor is painted once at its first height, so the resize must undo a layout
            // that has already been used.
            OpenEditor f (2, c.from, graph);
            snapshot (f.e());
            setHeight (f.e(), c.to, graph);
            expectSamePicture (expected, snapshot (f.e()));
        }
}

TEST (ScaleConsistency, AResizeBeforeOrAfterShowingOrHidingTheGraph)
{
    for (bool shown : { true, false })
        for (bool resizeFirst : { true, false })
            for (const auto& c : { changes[0], changes[2] })
            {
                SCOPED_TRACE (juce::String (c.from) + " to " + juce::String (c.to) + (shown ? " hiding" : " showing")
                              + (resizeFirst ? ", resized first" : ", resized after"));
                // Compares against a fresh editor with the graph in its final state.
                const auto expected = paintedFresh (c.to, ! shown);

                OpenEditor f (2, c.from, shown);
                snapshot (f.e());

                // A resize before the toggle still uses the width for the graph's old state.
                if (resizeFirst)
                    setHeight (f.e(), c.to, shown);

                f.setProperty (SHOW_GRAPH_ID, ! shown);

                // Drives the show/hide animation by hand, one frame at a time, up to 60 frames.
                // The ASSERT fails if it is still running after that.
                for (int frame = 0; frame < 60 && f.g().showTimer.isAnimating(); ++frame)
                    f.g().showTimer.vBlankCallback();

                ASSERT_FALSE (f.g().showTimer.isAnimating());

                // A resize after the toggle uses the width for the graph's new state.
                if (! resizeFirst)
                    setHeight (f.e(), c.to, ! shown);

                expectSamePicture (expected, snapshot (f.e()));
            }
}

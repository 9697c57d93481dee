// The graph's show/hide animation on a real editor, frame by frame: the frames are driven by
// calling the display-refresh callback directly, as no display refreshes headless.

#include "../Editor/EditorTestSupport.h"

#include "FakePeer.h"
#include "Graph/GraphShower.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using EditorTest::OpenEditor;

    // The fade positions' alphas after each of the six fade steps, from a fully opaque start
    // (hiding) or a fully transparent one (showing).
    std::vector<double> fadeAlphas (bool out)
    {
        std::vector<double> alphas;
        double a = out ? 1.0 : 0.0;

        for (int k = 0; k < 6; ++k)
        {
            const auto step = 1.0 / (4.0 * std::pow (1.243, k));
            a += out ? -step : step;
            alphas.push_back (juce::jlimit (0.0, 1.0, (std::pow (10.0, a) - 1.0) / 9.0));
        }

        return alphas;
    }

    // Base pixels the column has slid after m steps.
    double slid (int m)
    {
        double sum = 0.0;

        for (int i = 0; i < m; ++i)
            sum += 310.0 / juce::jmin (4.0 * std::pow (1.332, i), 1236.358);

        return sum;
    }

    struct Animated : OpenEditor
    {
        Animated (float s, bool graph) : OpenEditor (2, 446.0f * s, graph), scale (s) {}

        ZephShowTimer& timer() { return g().showTimer; }
        void frame() { timer().vBlankCallback(); }
        void frames (int n) { for (int i = 0; i < n; ++i) frame(); }

        // The parts that fade: the curve stands for all of them.
        float partsAlpha() { return g().graphRepresentation.getAlpha(); }

        bool partsVisible()
        {
            auto& h = g().graphHandles;
            return g().zoomSelector.isVisible() && g().audioVisualiser.isVisible() && g().graphRepresentation.isVisible()
                && h.ratioHandle.isVisible() && h.kneeHandle.isVisible() && h.handlesShown && g().graphWindow.isOpen
                && g().graphTextRuller.isOpen;
        }

        bool partsHidden()
        {
            auto& h = g().graphHandles;
            return ! g().zoomSelector.isVisible() && ! g().audioVisualiser.isVisible() && ! g().graphRepresentation.isVisible()
                && ! h.ratioHandle.isVisible() && ! h.kneeHandle.isVisible() && ! h.thresholdHandle.isVisible()
                && ! h.handlesShown && ! g().graphWindow.isOpen && ! g().graphTextRuller.isOpen
                && h.ratioHandle.graphHidden && h.kneeHandle.graphHidden && h.thresholdHandle.graphHidden;
        }

        double aspect() { return e().getConstrainer()->getFixedAspectRatio(); }

        float scale;
    };

    // The largest difference of one colour channel between two pictures of the same size.
    int largestColourDifference (const juce::Image& a, const juce::Image& b)
    {
        EXPECT_EQ (a.getBounds(), b.getBounds());
        int worst = 0;

        for (int y = 0; y < juce::jmin (a.getHeight(), b.getHeight()); ++y)
            for (int x = 0; x < juce::jmin (a.getWidth(), b.getWidth()); ++x)
            {
                const auto pa = a.getPixelAt (x, y), pb = b.getPixelAt (x, y);
                worst = juce::jmax (worst, std::abs (pa.getRed() - pb.getRed()), std::abs (pa.getGreen() - pb.getGreen()),
                                    std::abs (pa.getBlue() - pb.getBlue()));
            }

        return worst;
    }

    void expectRunning (Animated& f)
    {
        EXPECT_TRUE (f.timer().isAnimating());
        EXPECT_FALSE (f.e().corner.isVisible());
        EXPECT_FALSE (f.g().showGraphButton.isEnabled());
        EXPECT_TRUE (f.e().fillBlackBackground);
    }

    void expectAtRest (Animated& f, bool shown)
    {
        const auto s = f.scale;
        EXPECT_FALSE (f.timer().isAnimating());
        EXPECT_TRUE (f.e().corner.isVisible());
        EXPECT_TRUE (f.g().showGraphButton.isEnabled());
        EXPECT_FALSE (f.e().fillBlackBackground);
        EXPECT_EQ (f.timer().graphShown.load(), shown);
        EXPECT_EQ (f.timer().mode, shown ? 0 : 1);
        EXPECT_EQ (f.e().getWidth(), (int) ((shown ? 946.0f : 636.0f) * s));
        EXPECT_EQ (f.e().getHeight(), (int) (446.0f * s));
        EXPECT_FLOAT_EQ (f.timer().editorWidth, (shown ? 946.0f : 636.0f) * s);
        EXPECT_FLOAT_EQ (f.e().layoutWidth, (shown ? 946.0f : 636.0f) * s);
        EXPECT_FLOAT_EQ (f.timer().graphXOffset.load(), (shown ? 320.0f : 10.0f) * s);
        EXPECT_NEAR (f.aspect(), (shown ? 946.0 : 636.0) / 446.0, 1.0e-6);
        EXPECT_EQ (f.g().zoomLabel2.isVisible(), ! shown);
        EXPECT_EQ (f.g().logo.layout, shown ? MORVANE_LOGO::LogoVer::oneRow : MORVANE_LOGO::LogoVer::twoRows);
        EXPECT_FLOAT_EQ (f.partsAlpha(), shown ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ (f.g().graphWindow.opacity, shown ? 1.0f : 0.0f);
        EXPECT_TRUE (shown ? f.partsVisible() : f.partsHidden());
    }
}

TEST (GraphShower, HidingFadesPausesSlidesThenShrinksTheWindow)
{
    const auto fades = fadeAlphas (true);

    for (float s : EditorTest::scales)
    {
        SCOPED_TRACE (s);
        Animated f (s, true);
        expectAtRest (f, true);

        f.setProperty (SHOW_GRAPH_ID, false);
        expectRunning (f);
        EXPECT_EQ (f.timer().mode, 1);
        EXPECT_FALSE (f.g().graphHandles.thresholdHandle.graphVisible.load());
        EXPECT_EQ (f.g().logo.layout, MORVANE_LOGO::LogoVer::twoRows);

        // Frames 1 to 6 fade; the window and the layout stay as they are.
        for (int n = 1; n <= 6; ++n)
        {
            f.frame();
            EXPECT_NEAR (f.partsAlpha(), fades[(size_t) n - 1], 0.5 / 255.0 + 1.0e-4) << "frame " << n;
            EXPECT_NEAR (f.g().graphWindow.opacity, fades[(size_t) n - 1], 1.0e-4) << "frame " << n;
            EXPECT_FLOAT_EQ (f.e().layoutWidth, 946.0f * s);
        }

        EXPECT_NEAR (f.g().graphTextRuller.opacity, 0.019, 0.001);
        EXPECT_TRUE (f.partsVisible());

        // Frame 7 hides the parts, 8 to 10 pause.
        f.frame();
        EXPECT_TRUE (f.partsHidden());
        EXPECT_FLOAT_EQ (f.partsAlpha(), 0.0f);
        f.frames (3);
        EXPECT_FLOAT_EQ (f.e().layoutWidth, 946.0f * s);
        EXPECT_GT (f.aspect(), 0.0);

        // Frames 11 to 30 slide inside the window, which keeps its size.
        for (int m = 1; m <= 20; ++m)
        {
            f.frame();
            const auto expectedWidth = (946.0 - slid (m)) * s;
            EXPECT_NEAR (f.timer().editorWidth, expectedWidth, 1.0e-3 * s) << "step " << m;
            EXPECT_NEAR (f.e().layoutWidth, expectedWidth, 1.0e-3 * s);
            EXPECT_NEAR (f.timer().graphXOffset.load(), (320.0 - slid (m)) * s, 1.0e-3 * s);
            EXPECT_EQ (f.e().getWidth(), (int) (946.0f * s));
            EXPECT_EQ (f.aspect(), 0.0);
        }

        EXPECT_NEAR (slid (20), 309.9, 0.05);
        expectRunning (f);

        // Frame 31 snaps to the rest values and shrinks the window.
        f.frame();
        expectAtRest (f, false);

        // Further callbacks change nothing.
        f.frames (5);
        expectAtRest (f, false);
    }
}

TEST (GraphShower, ShowingWidensTheWindowSlidesSettlesThenFadesIn)
{
    const auto fades = fadeAlphas (false);

    for (float s : EditorTest::scales)
    {
        SCOPED_TRACE (s);
        Animated f (s, false);
        expectAtRest (f, false);

        f.setProperty (SHOW_GRAPH_ID, true);
        expectRunning (f);
        EXPECT_TRUE (f.g().graphHandles.thresholdHandle.graphVisible.load());

        // The first callback widens the window at once; the layout waits.
        f.frame();
        EXPECT_EQ (f.e().getWidth(), (int) (946.0f * s));
        EXPECT_EQ (f.e().getHeight(), (int) (446.0f * s));
        EXPECT_DOUBLE_EQ (f.aspect(), (double) (946.0f / 446.0f));
        EXPECT_FLOAT_EQ (f.e().layoutWidth, 636.0f * s);

        // Eight callbacks of waiting.
        f.frames (8);
        EXPECT_FLOAT_EQ (f.timer().editorWidth, 636.0f * s);

        // Twenty slide steps.
        for (int m = 1; m <= 20; ++m)
        {
            f.frame();
            EXPECT_NEAR (f.timer().graphXOffset.load(), (10.0 + slid (m)) * s, 1.0e-3 * s) << "step " << m;
            EXPECT_NEAR (f.e().layoutWidth, (636.0 + slid (m)) * s, 1.0e-3 * s);
        }

        EXPECT_TRUE (f.partsHidden());

        // Four settling frames: the rest values and the parts back, still transparent.
        for (int n = 0; n < 4; ++n)
        {
            f.g().graphRepresentation.needsRedraw = false;
            f.frame();
            EXPECT_FLOAT_EQ (f.timer().graphXOffset.load(), 320.0f * s);
            EXPECT_FLOAT_EQ (f.e().layoutWidth, 946.0f * s);
            EXPECT_TRUE (f.partsVisible());
            EXPECT_FLOAT_EQ (f.partsAlpha(), 0.0f);
            EXPECT_TRUE (f.g().graphRepresentation.needsRedraw.load());
        }

        // Six fade steps reach about 0.84.
        for (int n = 0; n < 6; ++n)
        {
            f.frame();
            EXPECT_NEAR (f.partsAlpha(), fades[(size_t) n], 0.5 / 255.0 + 1.0e-4) << "fade " << n;
        }

        EXPECT_NEAR (f.g().graphWindow.opacity, 0.84, 0.005);
        expectRunning (f);

        // The end frame jumps to fully opaque.
        f.frame();
        expectAtRest (f, true);
    }
}

TEST (GraphShower, RequestsThatStartNothing)
{
    Animated f (1.0f, true);

    // The state the graph is in already: the corner the listener hid comes back.
    f.e().corner.setVisible (false);
    f.e().fillBlackBackground = true;
    f.timer().showGraph (true, true);
    expectAtRest (f, true);
}

TEST (GraphShower, AChangeMadeWhileTheGraphMovesIsMadeWhenItStops)
{
    // The setting changes while the graph moves: by the host restoring a project saved with
    // the graph shown, or by one or two further changes. The running animation finishes as it
    // began; then the graph goes on to the last value, so that it agrees with its button and
    // with the setting saved from then on.
    struct Case { const char* name; bool startShown; std::vector<bool> changes; bool restore; };
    const Case cases[] {
        { "hiding, a project with the graph restored", true, {}, true },
        { "hiding, shown again", true, { true }, false },
        { "hiding, shown and hidden again", true, { true, false }, false },
        { "showing, hidden again", false, { false }, false },
        { "showing, hidden and shown again", false, { false, true }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Animated f (1.0f, c.startShown);
        juce::MemoryBlock project;
        f.processor->getStateInformation (project);

        f.setProperty (SHOW_GRAPH_ID, ! c.startShown);
        f.frames (12);

        if (c.restore)
            f.processor->setStateInformation (project.getData(), (int) project.getSize());

        for (bool v : c.changes)
            f.setProperty (SHOW_GRAPH_ID, v);

        const bool last = c.restore ? c.startShown : c.changes.back();
        EXPECT_EQ (f.timer().mode, c.startShown ? 1 : 0);

        // The first animation ends where it was headed.
        f.frames (c.startShown ? 31 - 12 : 40 - 12);
        EXPECT_EQ (f.timer().graphShown.load(), ! c.startShown);
        EXPECT_EQ (f.timer().isAnimating(), last == c.startShown);

        f.frames (45);
        expectAtRest (f, last);
        EXPECT_EQ (f.g().showGraphButton.getToggleState(), last);
        EXPECT_EQ (f.e().showGraph, last);
        EXPECT_EQ ((bool) f.property (SHOW_GRAPH_ID), last);
    }
}

TEST (GraphShower, TheZoomSelectorStaysAwayWhileHiddenThroughAChangeOfBuses)
{
    // The zoom selector stays on top of the window; hidden with the graph it must not come back
    // over the meters' controls when the buses change, at rest or while the graph hides.
    for (int channels : { 1, 2 })
        for (int frame : { -1, 8, 20 })
        {
            SCOPED_TRACE (juce::String (channels) + " channel(s), changed at frame " + juce::String (frame));
            Animated f (1.0f, frame >= 0);
            f.e().setVisible (true);

            if (frame >= 0)
            {
                f.setProperty (SHOW_GRAPH_ID, false);
                f.frames (frame);
            }

            EditorTest::changeLayout (*f.processor, channels == 1 ? juce::AudioChannelSet::stereo()
                                                                  : juce::AudioChannelSet::mono());
            EditorTest::pumpMessages();
            f.frames (40);
            expectAtRest (f, false);
            EXPECT_FALSE (f.g().zoomSelector.isVisible());

            // A click on the master knob reaches the master knob.
            auto& master = f.g().masterSlider;
            const auto centre = EditorTest::boundsInEditor (f.e(), master).getCentre();
            auto* hit = f.e().getComponentAt (centre);
            EXPECT_TRUE (hit == &master || master.isParentOf (hit)) << (hit != nullptr ? hit->getName() : "nothing");

            // Shown again, the selector is back with the graph.
            f.setProperty (SHOW_GRAPH_ID, true);
            f.frames (45);
            expectAtRest (f, true);
            EXPECT_TRUE (f.g().zoomSelector.isVisible());
        }
}

TEST (GraphShower, HostResizesDuringTheAnimationLeaveTheLayoutAlone)
{
    Animated f (1.0f, true);
    f.setProperty (SHOW_GRAPH_ID, false);
    f.frames (12);
    const auto width = f.e().layoutWidth;

    f.e().setSize (1419, 669);
    EXPECT_FLOAT_EQ (f.e().layoutWidth, width);
    EXPECT_FLOAT_EQ (GlobalParams::getInstance().guiScale, 1.0f);

    // The corner follows the window's real size all the same once the next frame lays out.
    f.frame();
    EXPECT_EQ (f.e().corner.getRight(), 1419);
}

TEST (GraphShower, AZoomChangedWhileHiddenReachesTheZoomSwitch)
{
    Animated f (1.0f, false);
    auto& readout = f.g().zoomLabel2;
    ASSERT_TRUE (readout.isVisible());
    ASSERT_FLOAT_EQ (f.processor->graphZoom.load(), -24.0f);

    // A click on the readout's upper half raises the zoom by one decibel.
    const EditorTest::Mouse mouse { readout };
    readout.mouseDown (mouse.at (5.0f, 2.0f, EditorTest::leftButton()));
    readout.mouseUp (mouse.at (5.0f, 2.0f));
    ASSERT_FLOAT_EQ (f.processor->graphZoom.load(), -23.0f);

    f.setProperty (SHOW_GRAPH_ID, true);
    f.frames (60);
    expectAtRest (f, true);
    EXPECT_FLOAT_EQ ((float) f.g().zoomSelector.zoomSwitch.getValue(), -23.0f);
}

TEST (GraphShower, ThePlugInSwitchedOnWakesTheMetersAtTheEnd)
{
    for (bool on : { true, false })
    {
        Animated f (1.0f, true);
        f.hostSets (ON_OFF_ID_21, on ? 1.0f : 0.0f);
        EditorTest::pumpMessages();
        f.g().gainMonitors.stopWhenIdle = true;

        f.setProperty (SHOW_GRAPH_ID, false);
        f.frames (31);
        EXPECT_EQ (f.g().gainMonitors.stopWhenIdle.load(), ! on);
    }
}

TEST (GraphShower, PicturesMidAnimation)
{
    for (float s : { 1.0f, 2.0f })
    {
        Animated f (s, true);
        const auto name = [s] (const char* what) { return "Graph/graph-shower-" + juce::String (what) + "-" + juce::String (s, 1); };

        f.setProperty (SHOW_GRAPH_ID, false);
        f.frames (3);
        EditorTest::writePng (EditorTest::snapshot (f.e()), name ("hide-fading"));
        f.frames (13);
        EditorTest::writePng (EditorTest::snapshot (f.e()), name ("hide-sliding"));
        f.frames (15);

        // One callback widens the window, eight wait, twenty slide, four settle, six fade in.
        f.setProperty (SHOW_GRAPH_ID, true);
        f.frames (15);
        EditorTest::writePng (EditorTest::snapshot (f.e()), name ("show-sliding"));
        EXPECT_LT (f.e().layoutWidth, 946.0f * s);
        f.frames (21);
        const auto fadingIn = EditorTest::snapshot (f.e());
        EditorTest::writePng (fadingIn, name ("show-fading"));
        EXPECT_FLOAT_EQ (f.e().layoutWidth, 946.0f * s);
        EXPECT_GT (f.partsAlpha(), 0.0f);
        EXPECT_LT (f.partsAlpha(), 1.0f);

        f.frames (4);
        expectAtRest (f, true);
    }
}

TEST (GraphShower, AnEditorClosedMidAnimationOpensAgainAtRestInTheRequestedState)
{
    // Hiding or showing, closed after each number of frames up to the end.
    for (bool hide : { true, false })
        for (int frames : { 0, 1, 7, 12, 25, 35 })
        {
            SCOPED_TRACE (juce::String (hide ? "hide after " : "show after ") + juce::String (frames));
            Animated f (1.5f, hide);

            // On screen: the display refreshes drive the frames.
            auto window = std::make_unique<ZephTest::FakeWindow> (f.e());
            f.setProperty (SHOW_GRAPH_ID, ! hide);
            for (int i = 0; i < frames; ++i)
                window->vBlank();

            ASSERT_EQ (hide ? f.timer().frameCount : f.timer().showCallbacks, juce::jmin (frames, hide ? 31 : 40));

            f.close();
            window->vBlank();
            EditorTest::pumpMessages();
            window.reset();

            f.open();
            expectAtRest (f, ! hide);
        }
}

TEST (GraphShower, AnAnimationEndsAsAnEditorOpenedInThatStateLooks)
{
    // Every component of the window, by its place in the tree: visibility and alpha.
    struct Part { juce::String path; bool visible; float alpha; };

    const std::function<void (juce::Component&, const juce::String&, std::vector<Part>&)> collect =
        [&collect] (juce::Component& c, const juce::String& path, std::vector<Part>& parts)
    {
        for (int i = 0; i < c.getNumChildComponents(); ++i)
        {
            auto* child = c.getChildComponent (i);
            const auto childPath = path + "/" + juce::String (i) + ":" + child->getName();
            parts.push_back ({ childPath, child->isVisible(), child->getAlpha() });
            collect (*child, childPath, parts);
        }
    };

    for (float s : EditorTest::scales)
        for (bool hide : { true, false })
        {
            SCOPED_TRACE (juce::String (hide ? "hidden" : "shown") + " at " + juce::String (s));

            Animated animated (s, hide);
            animated.setProperty (SHOW_GRAPH_ID, ! hide);
            animated.frames (45);
            ASSERT_FALSE (animated.timer().isAnimating());

            Animated opened (s, ! hide);
            EXPECT_EQ (animated.e().getBounds(), opened.e().getBounds());

            std::vector<Part> after, atRest;
            collect (animated.e(), {}, after);
            collect (opened.e(), {}, atRest);
            ASSERT_EQ (after.size(), atRest.size());

            for (size_t i = 0; i < after.size(); ++i)
            {
                EXPECT_EQ (after[i].path, atRest[i].path);
                EXPECT_EQ (after[i].visible, atRest[i].visible) << after[i].path;
                EXPECT_EQ (after[i].alpha, atRest[i].alpha) << after[i].path;
            }

            // What the window shows, but for the faint edge fade of the graph's mask, which keeps
            // its place from the open graph (at most 3 levels of 255).
            EXPECT_LE (largestColourDifference (ControlsTest::snapshot (animated.e()), ControlsTest::snapshot (opened.e())), 3);
        }
}

TEST (GraphShower, AnEditorAnimatesAtItsOwnSizeWhileAnotherIsOpenAtAnother)
{
    // The other instance's editor opens after this one, so the process-wide scale is its own
    // when the graph is toggled here.
    struct Case { float scale; float otherHeight; bool hide; };
    const Case cases[] { { 1.0f, 892.0f, true }, { 1.0f, 892.0f, false }, { 1.5f, 223.0f, true }, { 1.5f, 223.0f, false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hide ? "hiding" : "showing") + " at " + juce::String (c.scale) + " beside "
                      + juce::String (c.otherHeight));

        Animated f (c.scale, c.hide);
        OpenEditor other (2, c.otherHeight, true);
        f.setProperty (SHOW_GRAPH_ID, ! c.hide);
        f.frames (45);

        // The window at this editor's size for the new state, laid out at its own scale.
        expectAtRest (f, ! c.hide);
        EXPECT_FLOAT_EQ (f.e().guiScale, 446.0f * c.scale * 0.0022421526f);

        const auto animated = ControlsTest::snapshot (f.e());
        EditorTest::writePng (animated, "Graph/graph-shower-beside-another-" + juce::String (c.hide ? "hidden-" : "shown-")
                                            + juce::String (c.scale, 1));
        other.close();

        // And it looks as an editor opened in that state at that size.
        Animated opened (c.scale, ! c.hide);
        EXPECT_LE (largestColourDifference (animated, ControlsTest::snapshot (opened.e())), 3);
    }
}

TEST (GraphShower, ALayoutAskedForWhileTheGraphOpensIsMadeAtItsEnd)
{
    // While the graph opens the editor leaves its layout to the animation. A change of buses or
    // a host's resize during the fade-in, after the animation's last layout, is laid out at the
    // end: the window then looks as that of an editor at rest with the graph shown that got the
    // same change.
    struct Case { const char* name; int channelsBefore, channelsAfter; int callback; juce::Point<int> hostSize; };
    const Case cases[] {
        { "mono to stereo while fading in", 1, 2, 35, {} },
        { "stereo to mono at the last frame", 2, 1, 39, {} },
        { "host resize while fading in", 2, 2, 36, { 1419, 669 } },
    };

    const auto change = [] (OpenEditor& f, const Case& c)
    {
        if (c.channelsAfter != c.channelsBefore)
            EditorTest::changeLayout (*f.processor, c.channelsAfter == 2 ? juce::AudioChannelSet::stereo()
                                                                          : juce::AudioChannelSet::mono());
        else
            f.e().setSize (c.hostSize.x, c.hostSize.y);

        EditorTest::pumpMessages();
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenEditor f (c.channelsBefore, 446.0f, false);
        auto& timer = f.g().showTimer;
        f.setProperty (SHOW_GRAPH_ID, true);

        for (int i = 0; i < c.callback; ++i)
            timer.vBlankCallback();

        ASSERT_TRUE (timer.isAnimating());
        change (f, c);

        for (int i = 0; i < 20; ++i)
            timer.vBlankCallback();

        ASSERT_FALSE (timer.isAnimating());
        ASSERT_TRUE (timer.graphShown.load());

        OpenEditor atRest (c.channelsBefore, 446.0f, true);
        change (atRest, c);

        ASSERT_EQ (f.e().getBounds(), atRest.e().getBounds());
        EXPECT_FLOAT_EQ (f.e().guiScale, atRest.e().guiScale);
        EXPECT_FLOAT_EQ (f.e().layoutWidth, (float) f.e().getWidth());
        EXPECT_EQ (f.g().scSourceButton.getBounds(), atRest.g().scSourceButton.getBounds());
        EXPECT_EQ (f.g().auditionButton.getBounds(), atRest.g().auditionButton.getBounds());
        ASSERT_EQ (f.e().channelsLabel != nullptr, c.channelsAfter == 2);

        if (c.channelsAfter == 2)
        {
            EXPECT_EQ (f.g().channelTypeButton.getBounds(), atRest.g().channelTypeButton.getBounds());
            EXPECT_EQ (f.e().channelsLabel->getBounds(), atRest.e().channelsLabel->getBounds());
        }

        const auto picture = ControlsTest::snapshot (f.e());
        EditorTest::writePng (picture, "Graph/graph-shower-late-layout-" + juce::String (c.callback));
        EXPECT_LE (largestColourDifference (picture, ControlsTest::snapshot (atRest.e())), 3);
    }
}

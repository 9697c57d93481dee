// The graph handles: threshold drags along the diagonal, ratio drags about the knee point,
// the knee handle standing in for its knob, visibility at the plot's edges, hover, typed entry,
// the container's hit area, and pictures.

#include "GraphTestSupport.h"

#include "Graph/GraphHandles.h"
#include "Graph/GraphRepresentation.h"
#include "Graph/ThresholdMonitorThumb.h"
#include "Controls/KnobSliders.h"

using namespace GraphTest;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float halfPi = juce::MathConstants<float>::halfPi;

    // The graph as the aggregate links it, on a real processor, laid out at scale s, with
    // the three knobs bound to their parameters. The display gain computer starts at the
    // knobs' values, as the editor's knob callbacks leave it.
    struct Graph
    {
        explicit Graph (float s, float zoomDb = -48.0f, float thresholdDb = -24.0f, float ratio = 4.0f)
            : scale (s), guiScale (s)
        {
            processor->graphZoom = zoomDb;
            thresholdKnob.setParamAttachment (&processor->apvts, THRESH_ID_04);
            ratioKnob.setParamAttachment (&processor->apvts, RATIO_ID_05);
            kneeKnob.setParamAttachment (&processor->apvts, KNEE_ID_06);

            thresholdKnob.setValue (thresholdDb, juce::sendNotificationSync);
            ratioKnob.setValue (RatioHandleLines::knobValueFromRatio (ratio), juce::sendNotificationSync);
            compressor().setTreshold (thresholdDb / 96.0f + 1.0f);
            compressor().setRatio (ratio);

            handles.ratioHandle.linkedSlider = &ratioKnob;
            handles.kneeHandle.linkedSlider = &kneeKnob;
            handles.thresholdHandle.linkedSlider = &thresholdKnob;
            handles.thresholdHandle.thresholdMonitorThumb = &thumb;
            thresholdKnob.linkedHandle = &handles.thresholdHandle;
            ratioKnob.linkedHandle = &handles.ratioHandle;
            kneeKnob.linkedHandle = &handles.kneeHandle;

            curve.curveSize = 300.0f * s;
            curve.curveStroke.setStrokeThickness (3.0f * s);
            curve.setBounds ((int) (45.0f * s), (int) (45.0f * s), (int) (300.0f * s), (int) (300.0f * s));
            handles.setBounds (0, 0, (int) (430.0f * s), (int) (390.0f * s));
            handles.layOutOpenGraph (s);
            thumb.setMeterBounds (0.0f, 0.0f, 30.0f * s, 301.0f * s);
        }

        ZephCompressor& compressor() { return processor->graphCompressor; }
        float displayThreshold() { return 96.0f * (compressor().treshold.load() - 1.0f); }

        // Pixel of a level on the diagonal in the container.
        juce::Point<float> onDiagonal (float dB) const
        {
            const auto L = processor->graphZoom.load();
            return { 45.0f * scale + 300.0f * scale * (1.0f - dB / L), 45.0f * scale + 300.0f * scale * dB / L };
        }

        // A point at `angle` and `distance` from the knee point, in the ratio handle's own
        // coordinates.
        juce::Point<float> aroundKnee (float angle, float distance)
        {
            const auto k = handles.ratioHandle.kneePoint (compressor().treshold.load());
            return k + juce::Point<float> (distance * std::sin (angle), -distance * std::cos (angle));
        }

        float scale;
        ScopedGuiScale guiScale;
        ControlsTest::FakeClock clock;
        std::unique_ptr<ZephTeskAudioProcessor> processor = makeProcessor();
        RotarySlider thresholdKnob, kneeKnob;
        RatioSlider ratioKnob;
        ThresholdMonitorThumb thumb { processor->graphZoom, &thresholdKnob };
        GraphRepresentation curve { processor->graphCompressor, processor->graphZoom };
        std::atomic<float> gridStep { 6.0f };
        GraphWindow grid { processor->graphZoom, gridStep };
        GraphTextRuller numbers { processor->graphZoom, gridStep };
        GraphHandles handles { processor->graphCompressor, processor->graphZoom, curve, grid, numbers };
    };

    // Successive presses far apart in time, so none is taken for a double click.
    struct Presses
    {
        juce::Component& target;
        ControlsTest::FakeClock& clock;
        juce::int64 time = 2'000'000;

        juce::MouseEvent at (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            return Mouse { target }.event (p, mods, time);
        }

        juce::MouseEvent press (juce::Point<float> p, juce::ModifierKeys mods = {})
        {
            time += 1000;
            clock.nowMs = time;
            return at (p, mods);
        }
    };
}

//==============================================================================
TEST (GraphHandles, ThresholdDragFollowsTheDiagonalAndSetsTheParameter)
{
    // From -24 dB at a -48 dB zoom one plot pixel is 0.16 dB; a drag moves the dot to the
    // lower-left of the two points where its lines meet the diagonal.
    struct Case { float dx, dy; int mods; float threshold; };
    const Case cases[] {
        { -30.0f, 0.0f, 0, -28.8f },                              // left
        { 0.0f, 30.0f, 0, -28.8f },                               // down
        { 30.0f, -30.0f, 0, -19.2f },                             // up and right along the diagonal
        { 40.0f, -10.0f, 0, -22.4f },                             // mostly right: the lower-left meeting
        { 30.0f, 0.0f, 0, -24.0f },                               // right only: nothing
        { -30.0f, 0.0f, juce::ModifierKeys::shiftModifier, -24.48f }, // fine
        { -1000.0f, 0.0f, 0, -60.0f },                            // -60 dB, below the zoom's floor
        { 1000.0f, -1000.0f, 0, 0.0f },                           // the top stops at 0 dB
    };

    for (auto s : scales)
        for (const auto& k : cases)
        {
            Graph g (s);
            auto& dot = g.handles.thresholdHandle;
            Presses mouse { dot, g.clock };

            const auto start = g.onDiagonal (-24.0f);
            ASSERT_NEAR (dot.handleBounds.getCentreX(), start.x, 0.01f);
            ASSERT_TRUE (dot.hitTest ((int) start.x, (int) start.y));

            dot.mouseDown (mouse.press (start, juce::ModifierKeys (k.mods)));
            EXPECT_TRUE (g.thresholdKnob.gestureOpen.load());
            dot.mouseDrag (mouse.at (start + juce::Point<float> (k.dx * s, k.dy * s), juce::ModifierKeys (k.mods)));
            dot.mouseUp (mouse.at (start + juce::Point<float> (k.dx * s, k.dy * s)));
            EXPECT_FALSE (g.thresholdKnob.gestureOpen.load());

            const auto expected = k.threshold;
            EXPECT_NEAR (g.thresholdKnob.getValue(), expected, 0.011) << "scale " << s << ", " << k.dx << ", " << k.dy;
            EXPECT_NEAR (g.displayThreshold(), expected, 0.01f);
            EXPECT_NEAR (g.processor->apvts.getRawParameterValue (THRESH_ID_04)->load(), expected, 0.011f);
            EXPECT_NEAR (g.processor->thresholdDb.load(), expected, 0.011f) << "the audio path hears the parameter";

            // The dot, the marker and the ratio lines follow.
            EXPECT_NEAR (dot.handleBounds.getCentreX(), g.onDiagonal (g.displayThreshold()).x, 0.01f);
            EXPECT_NEAR (dot.handleBounds.getCentreY(), g.onDiagonal (g.displayThreshold()).y, 0.01f);
            EXPECT_NEAR (g.thumb.thresholdValue, g.displayThreshold(), 1.0e-4f);
            const auto k2 = dot.handleBounds.getCentre() - juce::Point<float> (45.0f * s, 45.0f * s);
            EXPECT_NEAR (g.handles.ratioHandle.unityLine.getEndX(), k2.x - 5.0f * s, 0.01f);
        }
}

TEST (GraphHandles, ThresholdDragStopsAtMinus60WhateverTheZoom)
{
    Graph g (1.0f, -90.0f);
    auto& dot = g.handles.thresholdHandle;
    Presses mouse { dot, g.clock };

    const auto start = dot.handleBounds.getCentre();
    dot.mouseDown (mouse.press (start));
    dot.mouseDrag (mouse.at (start + juce::Point<float> (-1000.0f, 1000.0f)));
    dot.mouseUp (mouse.at (start));

    EXPECT_NEAR (g.thresholdKnob.getValue(), -60.0, 1.0e-6);
    EXPECT_NEAR (dot.handleBounds.getCentreX(), g.onDiagonal (-60.0f).x, 0.01f);
}

TEST (GraphHandles, CommandClickResetsTheThresholdAndDoubleClickMovesNothing)
{
    Graph g (1.0f);
    auto& dot = g.handles.thresholdHandle;
    Presses mouse { dot, g.clock };
    const auto start = dot.handleBounds.getCentre();

    dot.mouseDown (mouse.press (start, juce::ModifierKeys::commandModifier));
    EXPECT_NEAR (g.thresholdKnob.getValue(), -6.0, 1.0e-6);
    EXPECT_FLOAT_EQ (g.compressor().treshold.load(), 0.9375f);
    EXPECT_EQ (g.thumb.thresholdValue, -6.0f);

    // A drag of the same press changes nothing.
    dot.mouseDrag (mouse.at (start + juce::Point<float> (-50.0f, 0.0f)));
    EXPECT_NEAR (g.thresholdKnob.getValue(), -6.0, 1.0e-6);
    dot.mouseUp (mouse.at (start));

    // Two presses within 400 ms: the second opens no gesture and moves nothing.
    const auto at = dot.handleBounds.getCentre();
    dot.mouseDown (mouse.press (at));
    dot.mouseUp (mouse.at (at));
    mouse.time += 300;
    g.clock.nowMs = mouse.time;
    dot.mouseDown (mouse.at (at));
    EXPECT_FALSE (g.thresholdKnob.gestureOpen.load());
    dot.mouseDrag (mouse.at (at + juce::Point<float> (-50.0f, 0.0f)));
    dot.mouseUp (mouse.at (at));
    EXPECT_NEAR (g.thresholdKnob.getValue(), -6.0, 1.0e-6);

    // The same on the ratio lines.
    auto& lines = g.handles.ratioHandle;
    Presses linePresses { lines, g.clock };
    const auto ratioBefore = g.ratioKnob.getValue();
    const auto onLine = g.aroundKnee (lines.ratioAngle->load(), 60.0f);
    lines.mouseDown (linePresses.press (onLine));
    lines.mouseUp (linePresses.at (onLine));
    linePresses.time += 200;
    g.clock.nowMs = linePresses.time;
    lines.mouseDown (linePresses.at (onLine));
    lines.mouseDrag (linePresses.at (g.aroundKnee (halfPi, 60.0f)));
    lines.mouseUp (linePresses.at (onLine));
    EXPECT_EQ (g.ratioKnob.getValue(), ratioBefore);
}

TEST (GraphHandles, ThresholdWheelMovesAlongTheDiagonalAndPinsAtTheEnds)
{
    Graph g (1.0f);
    auto& dot = g.handles.thresholdHandle;
    Presses mouse { dot, g.clock };
    const auto at = dot.handleBounds.getCentre();

    // One notch up moves the dot 0.1 x 0.15 x 200 = 3 pixels up the diagonal: 0.48 dB.
    dot.mouseWheelMove (mouse.press (at), ControlsTest::wheel (0.1f));
    EXPECT_NEAR (g.thresholdKnob.getValue(), -23.52, 0.011);
    EXPECT_TRUE (g.thresholdKnob.gestureOpen.load());

    // The same event delivered twice counts once; shift is ten times finer.
    dot.mouseWheelMove (mouse.at (at), ControlsTest::wheel (0.1f));
    EXPECT_NEAR (g.thresholdKnob.getValue(), -23.52, 0.011);
    dot.mouseWheelMove (mouse.press (at, juce::ModifierKeys::shiftModifier), ControlsTest::wheel (0.1f));
    EXPECT_NEAR (g.thresholdKnob.getValue(), -23.472, 0.011);

    // Reversed wheels turn the other way.
    dot.mouseWheelMove (mouse.press (at), ControlsTest::wheel (0.1f, 0.0f, true));
    EXPECT_NEAR (g.thresholdKnob.getValue(), -23.952, 0.011);

    for (int i = 0; i < 40; ++i)
        dot.mouseWheelMove (mouse.press (at), ControlsTest::wheel (1.0f));
    EXPECT_EQ (g.thresholdKnob.getValue(), 0.0);
    EXPECT_FLOAT_EQ (g.compressor().treshold.load(), 1.0f);

    // Leaving the handle ends the wheel's gesture.
    dot.mouseExit (mouse.at (at));
    EXPECT_FALSE (g.thresholdKnob.gestureOpen.load());
}

//==============================================================================
TEST (GraphHandles, RatioDragTurnsTheUpperLineWithinItsLimits)
{
    struct Case { float startRatio, targetAngle; bool alt; float ratio, knob; };
    const Case cases[] {
        { 4.0f, halfPi - std::atan (0.5f), false, 2.0f, 2.1072f },          // to 2:1
        { 4.0f, halfPi + 0.3f, false, 10000.0f, 8.0f },                     // beyond vertical stops at infinity
        { 4.0f, halfPi + 0.3f, true, -3.2327f, 8.7452f },                   // with alt into the negative ratios
        { 4.0f, pi, true, -0.1f, 9.9f },                                    // with alt at most arctan 10 past vertical
        { -4.0f, halfPi + 0.6f, false, -1.4617f, 8.9176f },                 // already negative: no alt needed
        { 4.0f, 0.5f, false, 1.0f, 0.0f },                                  // not below 1:1
    };

    for (auto s : scales)
        for (const auto& k : cases)
        {
            Graph g (s, -48.0f, -24.0f, k.startRatio);
            auto& lines = g.handles.ratioHandle;
            Presses mouse { lines, g.clock };

            const auto a0 = lines.ratioAngle->load();
            ASSERT_NEAR (a0, RatioHandleLines::angleFromRatio (k.startRatio), 1.0e-6f);

            const auto press = g.aroundKnee (a0, 80.0f * s);
            ASSERT_TRUE (lines.hitTest ((int) press.x, (int) press.y));

            const auto mods = k.alt ? juce::ModifierKeys (juce::ModifierKeys::altModifier) : juce::ModifierKeys();
            lines.mouseDown (mouse.press (press, mods));
            lines.mouseDrag (mouse.at (g.aroundKnee (k.targetAngle, 80.0f * s), mods));
            lines.mouseUp (mouse.at (g.aroundKnee (k.targetAngle, 80.0f * s), mods));

            EXPECT_NEAR (g.compressor().ratio.load(), k.ratio, std::abs (k.ratio) * 1.0e-3f) << "scale " << s << ", " << k.targetAngle;
            EXPECT_NEAR (g.ratioKnob.getValue(), k.knob, 2.0e-4) << "scale " << s << ", " << k.targetAngle;
            EXPECT_FALSE (g.ratioKnob.gestureOpen.load());

            // The knob's parameter takes it once the asynchronous update is delivered.
            ControlsTest::pumpMessages();
            EXPECT_NEAR (g.processor->apvts.getRawParameterValue (RATIO_ID_05)->load(), k.knob, 2.0e-4);
        }
}

TEST (GraphHandles, RatioDragIsFineWithShiftAndReanchorsWhenShiftChanges)
{
    Graph g (1.0f);
    auto& lines = g.handles.ratioHandle;
    Presses mouse { lines, g.clock };
    const auto a0 = lines.ratioAngle->load();

    lines.mouseDown (mouse.press (g.aroundKnee (a0, 80.0f)));
    lines.mouseDrag (mouse.at (g.aroundKnee (a0 + 0.2f, 80.0f)));
    EXPECT_NEAR (lines.ratioAngle->load(), a0 + 0.2f, 1.0e-4f);

    // Shift pressed mid-drag: from here the turn counts a tenth, without a jump.
    lines.modifierKeysChanged (juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (lines.ratioAngle->load(), a0 + 0.2f, 1.0e-4f);
    lines.mouseDrag (mouse.at (g.aroundKnee (a0 + 0.4f, 80.0f), juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (lines.ratioAngle->load(), a0 + 0.22f, 1.0e-4f);
    lines.mouseUp (mouse.at (g.aroundKnee (a0 + 0.4f, 80.0f)));
}

// Shift pressed after the press and before the first drag event (a hand that asks for fine
// steps first, then moves) re-anchors at the press: the drag goes on from where the handle
// stands, never from where an earlier drag left its anchors.
TEST (GraphHandles, ShiftPressedBeforeTheFirstDragDoesNotJump)
{
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    for (const bool earlierDrag : { false, true })
    {
        const auto when = earlierDrag ? "after a drag that went past the ends" : "on the first press";

        {
            Graph g (1.0f);
            auto& dot = g.handles.thresholdHandle;
            Presses mouse { dot, g.clock };

            if (earlierDrag)
            {
                // Far beyond -60 dB, then back to -24 dB from the host.
                const auto start = g.onDiagonal (-24.0f);
                dot.mouseDown (mouse.press (start));
                dot.mouseDrag (mouse.at (start + juce::Point<float> (-1000.0f, 0.0f)));
                dot.mouseUp (mouse.at (start + juce::Point<float> (-1000.0f, 0.0f)));
                g.thresholdKnob.setValue (-24.0, juce::sendNotificationSync);
                g.compressor().setTreshold (-24.0f / 96.0f + 1.0f);
                dot.placeHandle();
            }

            const auto start = g.onDiagonal (-24.0f);
            dot.mouseDown (mouse.press (start));
            dot.modifierKeysChanged (shift);
            dot.mouseDrag (mouse.at (start + juce::Point<float> (-30.0f, 0.0f), shift));
            EXPECT_NEAR (g.thresholdKnob.getValue(), -24.48, 0.011) << "threshold " << when;
            dot.mouseUp (mouse.at (start + juce::Point<float> (-30.0f, 0.0f), shift));
        }

        {
            Graph g (1.0f);
            auto& lines = g.handles.ratioHandle;
            Presses mouse { lines, g.clock };
            const auto a0 = lines.ratioAngle->load();

            if (earlierDrag)
            {
                lines.mouseDown (mouse.press (g.aroundKnee (a0, 80.0f)));
                lines.mouseDrag (mouse.at (g.aroundKnee (a0 - 1.0f, 80.0f)));
                lines.mouseUp (mouse.at (g.aroundKnee (a0 - 1.0f, 80.0f)));
                g.ratioKnob.setValue (RatioHandleLines::knobValueFromRatio (4.0f), juce::sendNotificationSync);
                g.compressor().setRatio (4.0f);
                lines.updateHandle();
            }

            lines.mouseDown (mouse.press (g.aroundKnee (a0, 80.0f)));
            lines.modifierKeysChanged (shift);
            lines.mouseDrag (mouse.at (g.aroundKnee (a0 + 0.2f, 80.0f), shift));
            EXPECT_NEAR (lines.ratioAngle->load(), a0 + 0.02f, 1.0e-4f) << "ratio " << when;
            lines.mouseUp (mouse.at (g.aroundKnee (a0 + 0.2f, 80.0f), shift));
        }
    }
}

TEST (GraphHandles, RatioWheelTurnsByFixedSteps)
{
    Graph g (1.0f, -48.0f, -24.0f, 2.0f);
    auto& lines = g.handles.ratioHandle;
    Presses mouse { lines, g.clock };
    const auto a0 = lines.ratioAngle->load();
    const auto at = g.aroundKnee (a0, 60.0f);

    // Without a reversed wheel the amount counts negated: wheel down raises the angle.
    lines.mouseWheelMove (mouse.press (at, juce::ModifierKeys::shiftModifier), ControlsTest::wheel (-0.1f));
    EXPECT_NEAR (lines.ratioAngle->load(), a0 + 0.0054f, 1.0e-5f);
    EXPECT_TRUE (g.ratioKnob.gestureOpen.load());

    lines.mouseWheelMove (mouse.press (at), ControlsTest::wheel (0.1f));
    EXPECT_NEAR (lines.ratioAngle->load(), a0 + 0.0054f - 0.09f, 1.0e-5f);

    // During the wheel gesture the hit area follows the pointer where the wheel began.
    EXPECT_TRUE (lines.hitTest ((int) at.x + 5, (int) at.y));
    EXPECT_FALSE (lines.hitTest ((int) at.x + 30, (int) at.y));

    lines.mouseExit (mouse.at (at));
    EXPECT_FALSE (g.ratioKnob.gestureOpen.load());
    EXPECT_FALSE (lines.wheelActive);
}

TEST (GraphHandles, RatioAngleAndKnobValueConversions)
{
    struct Case { float ratio, knob; };
    const Case cases[] { { 1.0f, 0.0f }, { 10.0f, 7.0f }, { 2.0f, 2.10721f }, { 20.0f, 7.53132f }, { 10000.0f, 8.0f },
                         { -10.0f, 8.5f }, { -1.0f, 9.0f }, { -0.1f, 9.9f }, { -200.0f, 8.0f }, { 0.5f, 0.0f } };

    for (const auto& k : cases)
    {
        EXPECT_NEAR (RatioHandleLines::knobValueFromRatio (k.ratio), k.knob, 1.0e-4f) << k.ratio;

        // The processor's knob map brings the ratio back (infinity as 10000).
        if (k.ratio >= 1.0f || k.ratio <= -0.1f)
        {
            EXPECT_NEAR (ZephTeskAudioProcessor::ratioFromKnob (k.knob), std::abs (k.ratio) > 99.99f ? 10000.0f : k.ratio,
                         std::abs (k.ratio) * 1.0e-3f) << k.ratio;
        }
    }

    EXPECT_EQ (RatioHandleLines::ratioFromAngle (halfPi), 10000.0f);
    EXPECT_NEAR (RatioHandleLines::ratioFromAngle (pi / 4.0f), 1.0f, 1.0e-6f);
    EXPECT_NEAR (RatioHandleLines::ratioFromAngle (halfPi + 1.4711273f), -0.1f, 1.0e-5f);
    EXPECT_NEAR (RatioHandleLines::angleFromRatio (1.0f), pi / 4.0f, 1.0e-6f);
}

//==============================================================================
TEST (GraphHandles, KneeHandleStandsInForTheKneeKnob)
{
    for (auto s : scales)
    {
        Graph g (s);
        auto& knee = g.handles.kneeHandle;
        Presses mouse { knee, g.clock };

        // The triangle lies 26 s to 34 s from the knee point in its direction.
        const auto K = g.onDiagonal (-24.0f);
        const auto A = knee.direction();
        EXPECT_NEAR (A, (g.handles.ratioAngle.load() - pi / 4.0f) / 2.0f - pi / 4.0f, 1.0e-6f);
        const auto onHandle = (K + juce::Point<float> (30.0f * s * std::sin (A), -30.0f * s * std::cos (A))).roundToInt().toFloat();
        const auto image = paintOf (g.handles);
        EXPECT_TRUE (knee.hitTest ((int) onHandle.x, (int) onHandle.y));
        EXPECT_FALSE (knee.hitTest ((int) K.x, (int) (K.y + 60.0f * s)));

        knee.mouseEnter (mouse.at (onHandle));
        EXPECT_EQ (knee.handleAlpha, knee.hoverAlpha);
        EXPECT_TRUE (knee.valueLabel.isVisible());

        // A drag of 50 pixels up moves the knob as its own drag would: 0.2 of its range.
        knee.mouseDown (mouse.press (onHandle));
        knee.mouseDrag (mouse.at (onHandle - juce::Point<float> (0.0f, 50.0f)));
        knee.mouseUp (mouse.at (onHandle - juce::Point<float> (0.0f, 50.0f)));
        EXPECT_NEAR (g.kneeKnob.getValue(), 0.384, 0.002);
        EXPECT_EQ (knee.valueLabel.getText(), g.kneeKnob.getTextFromValue (g.kneeKnob.getValue()));
        EXPECT_NEAR (g.processor->apvts.getRawParameterValue (KNEE_ID_06)->load(), g.kneeKnob.getValue(), 1.0e-6);

        knee.mouseExit (mouse.at (onHandle));
        EXPECT_EQ (knee.handleAlpha, ZephHandle::idleAlpha);
        EXPECT_FALSE (knee.valueLabel.isVisible());

        writePng (image, "Graph/handles_s" + juce::String (s));
    }
}

//==============================================================================
TEST (GraphHandles, DotAndKneeHandleHideBelowTheFloorAndFadeNearIt)
{
    const auto s = 1.0f;
    struct Case { float threshold; bool visible; float fade; };
    // At -48 dB zoom 1 dB is 6.25 px; the fade covers the last 25 px above the plot's end.
    const Case cases[] { { -24.0f, true, 1.0f }, { -44.8f, true, 0.8f }, { -46.4f, true, 0.4f }, { -50.0f, false, 0.0f } };

    for (const auto& k : cases)
    {
        Graph g (s);
        g.compressor().setTreshold (k.threshold / 96.0f + 1.0f);
        g.handles.thresholdHandle.placeHandle();

        EXPECT_EQ (g.handles.thresholdHandle.graphVisible.load(), k.visible) << k.threshold;
        EXPECT_EQ (g.handles.kneeHandle.isVisible(), k.visible) << k.threshold;

        if (k.visible)
        {
            EXPECT_NEAR (g.handles.thresholdHandle.edgeFade, k.fade, 0.01f) << k.threshold;
            EXPECT_NEAR (g.handles.kneeHandle.edgeFade, k.fade, 0.01f) << k.threshold;
        }
        else
        {
            EXPECT_FALSE (g.handles.thresholdHandle.hitTest (20, 370));
        }

        // Back inside the plot both return.
        g.compressor().setTreshold (-24.0f / 96.0f + 1.0f);
        g.handles.thresholdHandle.placeHandle();
        EXPECT_TRUE (g.handles.thresholdHandle.graphVisible.load());
        EXPECT_TRUE (g.handles.kneeHandle.isVisible());
    }

    // While the graph is hidden the knee handle stays hidden whatever the threshold.
    Graph g (s);
    auto& dot = g.handles.thresholdHandle;
    dot.graphVisible = false;
    dot.graphHidden = true;
    g.handles.kneeHandle.setVisible (false);
    dot.placeHandle();
    EXPECT_FALSE (dot.graphVisible.load());
    EXPECT_FALSE (g.handles.kneeHandle.isVisible());
}

TEST (GraphHandles, HoveringAKnobLightsItsHandleUnlessTheGraphIsHidden)
{
    Graph g (1.0f);
    Mouse knob { g.thresholdKnob };

    g.thresholdKnob.mouseEnter (knob.at (5, 5));
    EXPECT_EQ (g.handles.thresholdHandle.handleAlpha, 1.0f);
    EXPECT_TRUE (g.handles.thresholdHandle.valueLabel.isVisible());
    g.thresholdKnob.mouseExit (knob.at (5, 5));
    EXPECT_EQ (g.handles.thresholdHandle.handleAlpha, ZephHandle::idleAlpha);
    EXPECT_FALSE (g.handles.thresholdHandle.valueLabel.isVisible());

    g.handles.thresholdHandle.graphHidden = true;
    g.thresholdKnob.mouseEnter (knob.at (5, 5));
    EXPECT_FALSE (g.handles.thresholdHandle.valueLabel.isVisible());
    g.thresholdKnob.mouseExit (knob.at (5, 5));

    // Off: hovering the handle itself lights it only to the dimmed alpha.
    auto& dot = g.handles.thresholdHandle;
    dot.hoverAlpha = 0.55f;
    dot.mouseEnter (Mouse { dot }.at (100, 100));
    EXPECT_EQ (dot.handleAlpha, 0.55f);
    dot.mouseExit (Mouse { dot }.at (100, 100));
}

TEST (GraphHandles, TypedEntryGoesThroughTheKnob)
{
    Graph g (1.0f);
    auto& label = g.handles.thresholdHandle.valueLabel;

    label.setText ("-30", juce::sendNotificationSync);
    EXPECT_NEAR (g.thresholdKnob.getValue(), -30.0, 1.0e-6);
    EXPECT_EQ (label.getText(), g.thresholdKnob.getTextFromValue (-30.0));
    EXPECT_NEAR (g.processor->apvts.getRawParameterValue (THRESH_ID_04)->load(), -30.0f, 1.0e-6f);
}

TEST (GraphHandles, DoubleClickOpensTheValueEditor)
{
    if (ControlsTest::rerunUnderVirtualDisplay())
        return;

    Graph g (1.0f);
    ControlsTest::TestWindow window;
    window.setSize (500, 450);
    window.addAndMakeVisible (g.handles);
    window.addAndMakeVisible (g.handles.ratioHandle.valueLabel);
    g.handles.ratioHandle.valueLabel.setBounds (120, 5, 150, 26);
    g.handles.ratioHandle.valueLabel.setVisible (false);

    auto& lines = g.handles.ratioHandle;
    lines.mouseDoubleClick (Mouse { lines }.at (10, 10));

    ASSERT_TRUE (lines.valueLabel.isVisible());
    auto* editor = lines.valueLabel.getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), ZEPH_BEIGE);

    lines.valueLabel.hideEditor (true);
    window.removeAllChildren();
}

//==============================================================================
TEST (GraphHandles, OnlyThePlotAreaTakesTheMouse)
{
    for (auto s : scales)
    {
        Graph g (s);
        const auto edge = (int) (390.0f * s);

        struct Case { int x, y; bool hit; };
        const Case cases[] { { 0, 0, true }, { edge - 1, edge - 1, true }, { edge, 10, false }, { 10, edge, false },
                             { (int) (420.0f * s), 10, false } };
        for (const auto& k : cases)
            EXPECT_EQ (g.handles.hitTest (k.x, k.y), k.hit) << k.x << ", " << k.y << " at scale " << s;

        // Presses outside pass through to what lies below; inside, the handles take them.
        g.handles.setVisible (true);
        EXPECT_EQ (g.handles.getComponentAt ((int) (420.0f * s), 10), nullptr);
        const auto dot = g.handles.thresholdHandle.handleBounds.getCentre().toInt();
        EXPECT_EQ (g.handles.getComponentAt (dot), &g.handles.thresholdHandle);
    }
}

TEST (GraphHandles, PictureOfTheGraphWithHandles)
{
    for (auto s : scales)
    {
        Graph g (s, -48.0f, -20.0f, 3.0f);
        g.compressor().knee.store (0.4f);
        g.compressor().setRatio (3.0f);
        g.handles.layOutOpenGraph (s);

        struct Scene : juce::Component
        {
            void paint (juce::Graphics& gr) override { gr.fillAll (_ZEPH_BACKGROUND); }
        } scene;
        scene.setSize ((int) (430.0f * s), (int) (390.0f * s));
        scene.addAndMakeVisible (g.curve);
        scene.addAndMakeVisible (g.handles);
        g.handles.thresholdHandle.handleAlpha = 1.0f;

        const auto image = snapshot (scene);
        writePng (image, "Graph/graph_handles_s" + juce::String (s));

        // The dot sits on the knee point.
        const auto dot = g.onDiagonal (-20.0f);
        EXPECT_TRUE (isNear (image.getPixelAt ((int) dot.x, (int) dot.y), ZEPH_RED, 40)) << s;
        scene.removeAllChildren();
    }
}

// The ratio lines and the knee handle lie over the level history, which repaints the plot in
// small pieces as it scrolls: painted through small repaints they come out as drawing the
// lines and one whole paint of the triangle do, after each turn of the upper line.
TEST (GraphHandles, SmallRepaintsDrawTheRatioLinesAndTheKneeHandleAsAWholePaintDoes)
{
    for (auto s : { 0.5f, 1.0f, 2.0f })
    {
        Graph g (s);

        for (const auto ratio : { 4.0f, 1.5f, -0.5f })
        {
            g.ratioKnob.setValue (RatioHandleLines::knobValueFromRatio (ratio), juce::sendNotificationSync);

            for (juce::Component* c : { (juce::Component*) &g.handles.ratioHandle, (juce::Component*) &g.handles.kneeHandle })
            {
                const auto whole = paintOf (*c);

                juce::Image expected (juce::Image::ARGB, whole.getWidth(), whole.getHeight(), true);
                if (c == &g.handles.ratioHandle)
                {
                    juce::Graphics eg (expected);
                    eg.setColour (ZEPH_RED);
                    eg.setOpacity (g.handles.ratioHandle.handleAlpha);
                    eg.drawLine (g.handles.ratioHandle.unityLine, s);
                    eg.drawLine (g.handles.ratioHandle.upperLine, s);
                }
                else
                {
                    expected = whole;
                }

                const auto tiled = paintInTiles (*c, juce::jmax (3, (int) (9.0f * s)));

                const auto [largest, drawn] = compareAlpha (expected, whole, tiled, 20);

                const auto what = juce::String ("scale ") + juce::String (s) + ", ratio " + juce::String (ratio) + (c == &g.handles.ratioHandle ? ", ratio lines" : ", knee handle");
                EXPECT_LE (largest, 2) << what;
                EXPECT_GT (drawn, (int) (20.0f * s)) << what;
            }
        }
    }
}

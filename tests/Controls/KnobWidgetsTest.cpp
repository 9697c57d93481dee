/*
 * Tests the knob and fader widgets by feeding them constructed mouse events and reading back their
 * value, gesture counts and flags. Each test gives a slider the editor's style and range through
 * prepare, then wraps it in a Hand. The Hand's clock starts well after the slider's last press and
 * moves 1000 ms before each press by default, so a press is a double-click only where a test asks
 * for one. Hand replaces the slider's begin and end gesture hooks with counters, so each new Hand
 * starts counting from zero. FakeHandle stands in for a linked graph handle, and the RatioKnob
 * fixture adds a drawn look so that presses on its ring can be tested.
 */
#include "ControlsTestSupport.h"
#include "Controls/KnobSliders.h"

#include <cmath>

using namespace ControlsTest;

namespace
{
    // Float pi for the ring angles used by the ratio knob tests.
    constexpr float pi = juce::MathConstants<float>::pi;

    // A graph handle that records what the slider asks of it.
    struct FakeHandle : public SliderLinkedHandle
    {
        // Returned by isGraphHidden; tests set it to check that a hidden graph leaves the handle
        // untouched.
        bool hidden = false;
        // Starts at 0.4, the idle alpha the tests compare against, so only a call that sets
        // another alpha changes the outcome.
        float alpha = 0.4f;
        bool labelVisible = false;
        // Counts repaintHandle calls; the tests expect one for the first drag of a press and none
        // for a press alone or a hidden graph.
        int repaints = 0;

        bool isGraphHidden() const override { return hidden; }
        void setHandleAlpha (float a) override { alpha = a; }
        void setValueLabelVisible (bool v) override { labelVisible = v; }
        void repaintHandle() override { ++repaints; }
    };

    // Styles and text box as the editor sets them.
    void prepare (MySlider& slider, double start, double end, double interval, double value, int w = 70, int h = 70)
    {
        // Faders are told apart by their dynamic type: they take a vertical linear style, while
        // every other slider here is a rotary with vertical drag.
        const bool fader = dynamic_cast<LinearSlider*> (&slider) != nullptr;
        slider.setSliderStyle (fader ? juce::Slider::LinearVertical : juce::Slider::RotaryVerticalDrag);
        // Hides the built-in JUCE text box, as the editor does.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.setRange (start, end, interval);
        // dontSendNotification keeps this setup from firing onValueChange, so the tests see only
        // the changes their own events make.
        slider.setValue (value, juce::dontSendNotification);
        // The default 70 x 70 size puts the centre at (35, 35), the press point most tests use.
        slider.setSize (w, h);
    }

    // Drives one slider with constructed events on a clock the test moves, counting gestures.
    struct Hand
    {
        // Held by reference, so the slider must outlive the Hand.
        MySlider& slider;
        FakeClock clock;
        // Builds events for this slider, stamped with mouse.timeMs, which the Hand keeps equal to
        // the clock.
        Mouse mouse { slider };
        int begins = 0;
        int ends = 0;

        // The hook lambdas capture this, so a Hand must keep one address while the slider can call
        // them; the RatioKnob fixture holds its Hand in a unique_ptr for that reason.
        explicit Hand (MySlider& s) : slider (s)
        {
            // Well after the slider's last press, whichever clock it was made with.
            clock.nowMs = juce::jmax ((juce::int64) 0, slider.lastMouseDownMs) + 10'000;
            // Event times follow the clock, since the slider measures the double-click window from
            // the clock reading at its last press to the new event's time.
            mouse.timeMs = clock.nowMs;
            // Counting replaces forwarding to the slider's own hooks, and a new Hand starts both
            // counts at zero.
            slider.zephBeginGesture = [this] { ++begins; };
            slider.zephEndGesture = [this] { ++ends; };
        }

        // Advances the clock and the event time together, so later events stay consistent with the
        // clock.
        void later (juce::int64 ms)
        {
            clock.nowMs += ms;
            mouse.timeMs = clock.nowMs;
        }

        // The default 1000 ms gap keeps consecutive presses outside the 400 ms double-click
        // window; pass 400 or less to make the press a double-click.
        void press (float x, float y, int mods = 0, juce::int64 afterMs = 1000)
        {
            later (afterMs);
            slider.mouseDown (mouse.at (x, y, leftButton (mods)));
        }

        void drag (float x, float y, int mods = 0) { slider.mouseDrag (mouse.at (x, y, leftButton (mods))); }
        // The release carries the modifiers without the left-button flag, since the button is no
        // longer down.
        void release (float x, float y, int mods = 0) { slider.mouseUp (mouse.at (x, y, juce::ModifierKeys (mods))); }

        // Press at (x, y), drag straight up by dy pixels (down when negative), release.
        void dragUp (float x, float y, float dy, int mods = 0)
        {
            // A single drag event covers the whole distance; the tests rely on the value following
            // the offset from the press point, not the number of events.
            press (x, y, mods);
            drag (x, y - dy, mods);
            release (x, y - dy, mods);
        }
    };

    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;
    constexpr int command = juce::ModifierKeys::commandModifier;
}

//==============================================================================
TEST (KnobWidgets, KnobsDragVerticallyOverTwoHundredFiftyPixels)
{
    // expected is the value after the drag on a 0 to 100 range, from start, with dy pixels upward.
    struct Case { const char* what; double interval; double start; float dy; int mods; double expected; };

    // 0.004 of the travel per pixel, upward positive; shift at 0.1 of the rate.
    const Case cases[] {
        { "up 25",            0.0, 50.0,   25.0f, 0,     60.0 },
        { "down 50",          0.0, 50.0,  -50.0f, 0,     30.0 },
        { "past the end",     0.0, 50.0,  200.0f, 0,    100.0 },
        { "past the start",   0.0, 50.0, -500.0f, 0,      0.0 },
        { "shift up 100",     0.0, 50.0,  100.0f, shift,  54.0 },
        { "snapped to 5",     5.0, 50.0,   14.0f, 0,     55.0 },
        { "not moved",        0.0, 50.0,    0.0f, 0,     50.0 },
    };

    RotarySlider rotary;
    MasterSlider master;
    RatioSlider ratio;

    // The fader is left out: it moves by its height rather than 0.004 of the travel per pixel, as
    // FaderMovesFortyEightOverItsHeight checks.
    for (MySlider* slider : { (MySlider*) &rotary, (MySlider*) &master, (MySlider*) &ratio })
    {
        for (const auto& c : cases)
        {
            // Each case re-prepares the same slider, so range, interval and value do not carry
            // over from the previous case.
            prepare (*slider, 0.0, 100.0, c.interval, c.start);
            // Shift up 100 gives 100 x 0.004 x 0.1 = 0.04 of the travel, 4 on this range, so 54.
            // In the snapped case, 14 px is 0.056 of the travel, 5.6, which gives 55.6; the
            // interval of 5 brings that to 55.
            slider->setShiftFactor (0.1f);
            Hand hand (*slider);
            // Alt is added for the ratio knob because without it an upward drag stops at the
            // infinite-ratio point, as the RatioKnob tests show, which would cap the upward cases
            // here.
            hand.dragUp (35.0f, 35.0f, c.dy, c.mods | (slider == &ratio ? alt : 0));
            EXPECT_NEAR (slider->getValue(), c.expected, 1.0e-4) << slider->getName() << " " << c.what;
            // Even a drag that moves nothing counts as one gesture, opened by the press and closed
            // by its release.
            EXPECT_EQ (hand.begins, 1) << c.what;
            EXPECT_EQ (hand.ends, 1) << c.what;
        }
    }
}

TEST (KnobWidgets, KnobDragFollowsThePointerBackToThePressPoint)
{
    RotarySlider knob;
    prepare (knob, 0.0, 100.0, 0.0, 50.0);
    Hand hand (knob);
    int changes = 0;
    // Counts value changes, to show that a drag event at the press point changes nothing.
    knob.onValueChange = [&] { ++changes; };

    hand.press (35.0f, 35.0f);
    hand.drag (35.0f, 35.0f);   // a drag event without movement changes nothing
    EXPECT_EQ (changes, 0);
    // 25 px up is 0.1 of the travel, 10 on this range, giving 60. Dragging back to the press point
    // restores 50, so the value tracks the offset from the anchor.
    hand.drag (35.0f, 10.0f);
    EXPECT_NEAR (knob.getValue(), 60.0, 1.0e-4);
    hand.drag (35.0f, 35.0f);
    EXPECT_NEAR (knob.getValue(), 50.0, 1.0e-4);

    // Shift in the middle of a drag re-anchors: no jump, then the finer rate.
    hand.drag (35.0f, 10.0f);
    // modifierKeysChanged is the call that re-anchors; the drag at the same point that follows
    // must keep 60.
    knob.setShiftFactor (0.1f);
    knob.modifierKeysChanged (juce::ModifierKeys (shift));
    hand.drag (35.0f, 10.0f, shift);
    EXPECT_NEAR (knob.getValue(), 60.0, 1.0e-4);
    // 25 px more at a tenth of the rate: 25 x 0.004 x 0.1 x 100 = 1, giving 61.
    hand.drag (35.0f, -15.0f, shift);
    EXPECT_NEAR (knob.getValue(), 61.0, 1.0e-4);
    hand.release (35.0f, -15.0f);

    // The release clears both the press and the drag state.
    EXPECT_FALSE (knob.pressed);
    EXPECT_FALSE (knob.dragStarted);
}

TEST (KnobWidgets, CommandClickSetsTheResetValueAndFreezesTheDrag)
{
    RotarySlider rotary;
    RatioSlider ratio;
    MasterSlider master;
    LinearSlider fader;

    for (MySlider* slider : { (MySlider*) &rotary, (MySlider*) &ratio, (MySlider*) &master, (MySlider*) &fader })
    {
        // The fader gets a tall 30 x 300 box like the editor's; the knobs keep the default 70 x
        // 70.
        if (slider == &fader)
            prepare (fader, -24.0, 24.0, 0.01, 5.0, 30, 300);
        else
            prepare (*slider, -24.0, 24.0, 0.01, 5.0);

        slider->resetValue = -6.0f;
        Hand hand (*slider);

        // A command press jumps straight to resetValue, sets resetClicked and shows the text box.
        hand.press (15.0f, 35.0f, command);
        EXPECT_EQ (slider->getValue(), -6.0);
        EXPECT_TRUE (slider->resetClicked);
        EXPECT_TRUE (slider->pressed);
        EXPECT_TRUE (slider->textBox.isVisible());

        // A drag after a reset press is ignored, and the value stays at -6 until the release
        // clears resetClicked.
        hand.drag (15.0f, 0.0f);
        EXPECT_EQ (slider->getValue(), -6.0);
        hand.release (15.0f, 0.0f);
        EXPECT_FALSE (slider->resetClicked);
        // The reset press still counts as one gesture, closed by its release.
        EXPECT_EQ (hand.begins, 1);
        EXPECT_EQ (hand.ends, 1);

        // The next press drags again.
        hand.press (15.0f, 35.0f);
        hand.drag (15.0f, 20.0f);
        EXPECT_GT (slider->getValue(), -6.0);
        hand.release (15.0f, 20.0f);
    }
}

TEST (KnobWidgets, ASecondPressWithinFourHundredMillisecondsIsADoubleClick)
{
    RotarySlider rotary;
    RatioSlider ratio;
    MasterSlider master;
    LinearSlider fader;

    for (MySlider* slider : { (MySlider*) &rotary, (MySlider*) &ratio, (MySlider*) &master, (MySlider*) &fader })
    {
        // The fader also gets 70 x 70 here, since only the timing matters.
        prepare (*slider, 0.0, 100.0, 0.0, 50.0, 70, 70);
        Hand hand (*slider);

        hand.press (35.0f, 35.0f);
        hand.release (35.0f, 35.0f);
        EXPECT_EQ (hand.begins, 1);
        EXPECT_EQ (hand.ends, 1);

        // 400 ms later: no gesture, and its release closes none; the value does not move.
        hand.press (35.0f, 35.0f, 0, 400);
        // A gap of exactly 400 ms is still a double-click, so the bound of the window is
        // inclusive.
        EXPECT_TRUE (slider->doubleClicked);
        hand.release (35.0f, 35.0f);
        EXPECT_EQ (hand.begins, 1);
        EXPECT_EQ (hand.ends, 1);

        // A gesture opened by a press is closed by its own release, even when a double-click
        // press comes before that release.
        hand.press (35.0f, 35.0f, 0, 401);
        // 401 ms is outside the window, so this press opens the second gesture.
        EXPECT_FALSE (slider->doubleClicked);
        EXPECT_EQ (hand.begins, 2);
        // Coming 100 ms after the last press, this press is a double-click. Its release closes
        // nothing, so the gesture from the 401 ms press stays open, pressed stays true and the
        // value is untouched.
        hand.press (35.0f, 35.0f, 0, 100);
        hand.release (35.0f, 35.0f);
        EXPECT_EQ (hand.ends, 1);
        EXPECT_TRUE (slider->pressed);
        EXPECT_EQ (slider->getValue(), 50.0);
    }
}

// The second press of a double click opens no gesture, so a drag that follows it (a hand that
// moves a pixel while it double-clicks to type a value) must not move the value either: the
// host would get a change outside any gesture, and the undo step of the first press would take
// it in.
TEST (KnobWidgets, ADragAfterADoubleClickPressMovesNothing)
{
    RotarySlider rotary;
    RatioSlider ratio;
    MasterSlider master;
    LinearSlider fader;
    rotary.setName ("rotary");
    ratio.setName ("ratio");
    master.setName ("master");
    fader.setName ("fader");

    for (MySlider* slider : { (MySlider*) &rotary, (MySlider*) &ratio, (MySlider*) &master, (MySlider*) &fader })
    {
        // The range is 0 to 10 from 5, so any movement would show in the value.
        prepare (*slider, 0.0, 10.0, 0.0, 5.0, 70, 70);
        Hand hand (*slider);

        hand.press (35.0f, 35.0f);
        hand.release (35.0f, 35.0f);

        // 150 ms after the first press and one pixel away from it, this press is still a
        // double-click.
        hand.press (35.0f, 36.0f, 0, 150);
        ASSERT_TRUE (slider->doubleClicked);
        // These drags, one of them with shift, reach 26 px above the press point, which would
        // normally add about 1.04.
        hand.drag (35.0f, 36.0f);
        hand.drag (35.0f, 10.0f);
        hand.drag (35.0f, 10.0f, shift);
        hand.release (35.0f, 10.0f);

        EXPECT_EQ (slider->getValue(), 5.0) << slider->getName();
        EXPECT_EQ (hand.begins, 1) << slider->getName();
        EXPECT_EQ (hand.ends, 1) << slider->getName();

        // The next plain press drags as ever.
        hand.dragUp (35.0f, 35.0f, 10.0f);
        // dragUp presses 1000 ms later, outside the window, so this is a normal gesture that moves
        // the value.
        EXPECT_GT (slider->getValue(), 5.0) << slider->getName();
        EXPECT_EQ (hand.begins, 2) << slider->getName();
        EXPECT_EQ (hand.ends, 2) << slider->getName();
    }
}

TEST (KnobWidgets, KnobsTakePressesOnlyInsideTheirCircle)
{
    RotarySlider rotary;
    RatioSlider ratio;
    MasterSlider master;

    struct Case { int w, h, x, y; bool inside; };
    const Case cases[] {
        { 70, 70, 35, 35, true },
        { 70, 70, 2, 2, false },     // corner of the square bounds
        { 70, 70, 68, 35, true },
        { 70, 70, 35, 0, false },    // on the circle is outside
        { 70, 70, 60, 60, false },
        { 40, 70, 20, 35, true },    // the radius is half the width
        { 40, 70, 20, 10, false },
    };

    for (MySlider* slider : { (MySlider*) &rotary, (MySlider*) &ratio, (MySlider*) &master })
        for (const auto& c : cases)
        {
            // The expected results fit a strict circle centred in the bounds with a radius of half
            // the width. (35, 0) lies exactly 35 from the centre and (60, 60) about 35.4, so both
            // are outside, while (68, 35) at 33 is inside. For 40 x 70, (20, 10) lies 25 from (20,
            // 35), beyond the radius of 20.
            slider->setSize (c.w, c.h);
            EXPECT_EQ (slider->hitTest (c.x, c.y), c.inside) << c.w << "x" << c.h << " at " << c.x << "," << c.y;
        }
}

TEST (KnobWidgets, FirstDragLightsTheLinkedHandleUnlessTheGraphIsHidden)
{
    RotarySlider rotary;
    RatioSlider ratio;

    for (MySlider* slider : { (MySlider*) &rotary, (MySlider*) &ratio })
        for (bool hidden : { false, true })
        {
            prepare (*slider, 0.0, 10.0, 0.0, 5.0);
            FakeHandle handle;
            handle.hidden = hidden;
            slider->linkedHandle = &handle;
            Hand hand (*slider);

            // A press alone does not light the handle.
            hand.press (35.0f, 35.0f);
            EXPECT_EQ (handle.repaints, 0);
            // Two drags give only one repaint, because the handle is lit on the first drag of a
            // press.
            hand.drag (35.0f, 30.0f);
            hand.drag (35.0f, 20.0f);
            EXPECT_EQ (handle.repaints, hidden ? 0 : 1);
            EXPECT_EQ (handle.labelVisible, ! hidden);

            // Only the ratio knob raises the handle's alpha.
            EXPECT_EQ (handle.alpha, (slider == &ratio && ! hidden) ? 1.0f : 0.4f);
            hand.release (35.0f, 20.0f);
            // The handle is a local of this iteration, so the pointer is cleared before the handle
            // is destroyed.
            slider->linkedHandle = nullptr;
        }
}

//==============================================================================
namespace
{
    // The ratio knob at the editor's size with its look drawn once, so that its ring exists.
    struct RatioKnob : public ::testing::Test
    {
        // look is declared before knob, which takes its address, so it is constructed first and
        // destroyed after the knob.
        RatioSlider_LAF look;
        RatioSlider knob { &look };
        // Built in SetUp after the knob is prepared, and held by pointer so that the Hand keeps
        // one address for its hook lambdas.
        std::unique_ptr<Hand> hand;

        void SetUp() override
        {
            // The range is 0 to 9.9 with a 0.0001 interval; the ring test reuses this start value
            // as resetValue.
            prepare (knob, 0.0, 9.9, 0.0001, 4.2144203);
            // Painting once makes the look build ringPath, which the ring tests query.
            snapshot (knob);
            hand = std::make_unique<Hand> (knob);
        }

        // A whole-pixel point on the ruler's radius (presses anchor at whole pixels).
        juce::Point<float> onRing (float angle) const
        {
            // R = (70 - 16) / 2 + 4 = 31 px from the centre at (35, 35).
            const float R = (70.0f - 16.0f) / 2.0f + 4.0f;
            // Angles run clockwise from straight up: sin moves x to the right and minus cos moves
            // y up. At 0.6 pi, x = 35 + 31 x 0.951 is about 64.5 and y = 35 + 9.6 is about 44.6,
            // which round to (64, 45).
            return { std::round (35.0f + R * std::sin (angle)), std::round (35.0f - R * std::cos (angle)) };
        }

        // Travel proportion of a pressed point: the travel is centred on straight up.
        static double pointedProportion (juce::Point<float> p)
        {
            // atan2(dx, -dy) is the clockwise angle from straight up, between -pi and pi. Adding
            // 0.8 pi and dividing by 1.6 pi maps -0.8 pi to 0 and 0.8 pi to 1. For (64, 45),
            // atan2(29, -10) is about 0.589 pi, which gives about 0.868.
            return (0.8 * pi + std::atan2 (p.x - 35.0, 35.0 - p.y)) / (1.6 * pi);
        }
    };
}

TEST_F (RatioKnob, DragStopsAtTheInfiniteRatioUnlessAltOrStartedBeyondIt)
{
    struct Case { const char* what; double start; float dy; int mods; double expected; };
    // On the 0 to 9.9 range, 25 px is 0.1 of the travel, 0.99.
    const Case cases[] {
        { "up from 6 stops at 8",        6.0,  500.0f, 0,   8.0 },
        { "up from 7.9 stops at 8",      7.9,   10.0f, 0,   8.0 },
        { "alt goes on to the end",      6.0,  500.0f, alt, 9.9 },
        { "from 8.5 moves up freely",    8.5,   25.0f, 0,   8.5 + 0.1 * 9.9 },
        { "from 8.5 moves down freely",  8.5,  -25.0f, 0,   8.5 - 0.1 * 9.9 },
        { "down from 8 is not limited",  8.0,  -25.0f, 0,   8.0 - 0.1 * 9.9 },
    };

    // Every case drives the same knob, and dragUp waits 1000 ms, so no press in this loop is a
    // double-click.
    for (const auto& c : cases)
    {
        knob.setValue (c.start, juce::dontSendNotification);
        hand->dragUp (35.0f, 35.0f, c.dy, c.mods);
        EXPECT_NEAR (knob.getValue(), c.expected, 1.0e-3) << c.what;
        // Presses at the centre leave the drag direction at 1, unlike presses on the ring.
        EXPECT_EQ (knob.dragDirection, 1.0f);
    }

    // Once at 8, a further drag upward stays there.
    hand->press (35.0f, 35.0f);
    // The last case left 8.0 - 0.99 = 7.01. 35 px up would add 1.386 and go past 8, so the drag
    // stops at 8, and 40 px more still leaves it there.
    hand->drag (35.0f, 0.0f);
    hand->drag (35.0f, -40.0f);
    EXPECT_EQ (knob.getValue(), 8.0);
    hand->release (35.0f, -40.0f);
}

TEST_F (RatioKnob, APressOnTheRingJumpsToThePointedAngleAndTurnsTheDrag)
{
    // The ring covers the travel from pointing right to the end (2.8 pi).
    struct Case { float angle; bool onRing; };
    // 0.55, 0.6 and 0.75 pi lie in the ring's span, from pointing right at 0.5 pi to the end at
    // 0.8 pi; 0.45 pi, straight up and 0.85 pi lie outside it.
    const Case cases[] { { 0.6f * pi, true }, { 0.75f * pi, true }, { 0.55f * pi, true },
                         { 0.45f * pi, false }, { 0.0f, false }, { 0.85f * pi, false } };

    for (const auto& c : cases)
        EXPECT_EQ (look.ringPath.contains (onRing (c.angle)), c.onRing) << c.angle / pi;

    // About 0.6 pi: (0.8 pi + 0.6 pi) / 1.6 pi = 0.875 of the travel.
    const auto point = onRing (0.6f * pi);
    // The rounded point (64, 45) gives about 0.868, within 0.01 of 0.875.
    const double p = pointedProportion (point);
    EXPECT_NEAR (p, 0.875, 0.01);
    // A press on the ring jumps straight to p x 9.9, about 8.6, and turns the drag direction to
    // -1.
    hand->press (point.x, point.y);
    EXPECT_NEAR (knob.getValue(), p * 9.9, 1.0e-3);
    EXPECT_EQ (knob.dragDirection, -1.0f);

    // Dragging down now increases the value; up decreases it, through 8 without a stop.
    hand->drag (point.x, point.y + 10.0f);
    // With the direction at -1, 10 px down adds 10 x 0.004 = 0.04 of the travel.
    EXPECT_NEAR (knob.getValue(), (p + 0.04) * 9.9, 1.0e-3);
    // 50 px up from the point is -0.2 of the travel: about 8.6 - 1.98, or 6.6, passing through 8
    // with no stop.
    hand->drag (point.x, point.y - 50.0f);
    EXPECT_NEAR (knob.getValue(), (p - 0.2) * 9.9, 1.0e-3);
    hand->drag (point.x, point.y + 20.0f);
    EXPECT_NEAR (knob.getValue(), (p + 0.08) * 9.9, 1.0e-3);
    hand->release (point.x, point.y + 20.0f);
    // The release turns the direction back to 1.
    EXPECT_EQ (knob.dragDirection, 1.0f);

    // A command press on the ring only resets.
    knob.resetValue = 4.2144203f;
    // A command press on the ring goes to resetValue and leaves the direction at 1.
    hand->press (point.x, point.y, command);
    EXPECT_NEAR (knob.getValue(), 4.2144203, 1.0e-4);
    EXPECT_EQ (knob.dragDirection, 1.0f);
    hand->release (point.x, point.y);

    // Leaving the knob turns the direction back as well.
    hand->press (point.x, point.y);
    // mouseExit restores direction 1 while the button is still down, before any release.
    knob.mouseExit (hand->mouse.at (200.0f, 200.0f));
    EXPECT_EQ (knob.dragDirection, 1.0f);
    hand->release (200.0f, 200.0f);
}

TEST_F (RatioKnob, InfinityLabelSetsTheInfiniteRatioAndFadesWithTheKnob)
{
    // The expected text is built through CharPointer_UTF8, so its bytes are read as UTF-8.
    EXPECT_EQ (knob.infinityLabel.getText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e")));
    EXPECT_EQ (knob.infinityLabel.findColour (juce::Label::textColourId), ZEPH_RED);
    EXPECT_EQ (knob.infinityLabel.getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (knob.infinityLabel.isEditable());

    // Pressing the label sets 8, the point where plain drags stop, inside one complete gesture.
    knob.infinityLabel.mouseDown (Mouse { knob.infinityLabel }.at (5.0f, 5.0f));
    EXPECT_EQ (knob.getValue(), 8.0);
    EXPECT_EQ (hand->begins, 1);
    EXPECT_EQ (hand->ends, 1);

    // setSliderAlpha dims the four labels, the infinity label included, while the knob's own alpha
    // stays at 1.
    knob.setSliderAlpha (0.5f);

    for (juce::Component* c : { (juce::Component*) &knob.infinityLabel, (juce::Component*) &knob.descLabel,
                                (juce::Component*) &knob.minValueLabel, (juce::Component*) &knob.maxValueLabel })
        EXPECT_NEAR (c->getAlpha(), 0.5f, 0.01f);

    EXPECT_EQ (knob.getAlpha(), 1.0f);
}

//==============================================================================
TEST (KnobWidgets, FaderMovesFortyEightOverItsHeight)
{
    struct Case { const char* what; int height; float dy; int mods; double expected; };
    // The range of -24 to 24 spans 48 over the fader's height. 150 of 300 px is half, giving 24;
    // shift at 0.075 gives 1.8; 100 of 317 px gives about 15.14; 400 px would give 64 and is
    // limited to 24.
    const Case cases[] {
        { "half the height up",        300,  150.0f, 0,      24.0 },
        { "half the height down",      300, -150.0f, 0,     -24.0 },
        { "a quarter down",            300,  -75.0f, 0,     -12.0 },
        { "shift: half at 0.075",      300,  150.0f, shift,  1.8 },
        { "odd height",                317,  100.0f, 0,      48.0 * 100.0 / 317.0 },
        { "limited to the range",      300,  400.0f, 0,      24.0 },
    };

    LinearSlider fader;
    // Set once and kept through every case, since prepare does not touch the shift factor.
    fader.setShiftFactor (0.075f);

    for (const auto& c : cases)
    {
        prepare (fader, -24.0, 24.0, 0.0, 0.0, 30, c.height);
        Hand hand (fader);
        // A press at y = 160 lies inside every height used here, and it sets dragArmed.
        hand.press (15.0f, 160.0f, c.mods);
        EXPECT_TRUE (fader.dragArmed);
        hand.drag (15.0f, 160.0f - c.dy, c.mods);
        EXPECT_NEAR (fader.getValue(), c.expected, 1.0e-4) << c.what;
        hand.release (15.0f, 160.0f - c.dy);
        EXPECT_FALSE (fader.dragArmed);
        EXPECT_FALSE (fader.pressed);
        // Each case makes a new Hand, which resets the counts, so each case expects exactly one
        // closed gesture.
        EXPECT_EQ (hand.ends, 1);
    }

    // Without a press the drag is not armed.
    fader.setValue (0.0, juce::dontSendNotification);
    Hand hand (fader);
    // No press came before this drag, so dragArmed is false and the value stays at 0.
    hand.drag (15.0f, 0.0f);
    EXPECT_EQ (fader.getValue(), 0.0);

    // A fader without height does not move.
    fader.setSize (30, 0);
    // With a height of 0, neither the press nor a 20 px drag moves the value.
    hand.press (15.0f, 0.0f);
    hand.drag (15.0f, -20.0f);
    EXPECT_EQ (fader.getValue(), 0.0);
    hand.release (15.0f, -20.0f);
}

//==============================================================================
TEST (KnobWidgets, LayoutPlacesTheSlidersAndScalesTheirFonts)
{
    struct Case { float s; float infinityWidth; };
    // infinityWidth is the unscaled label width at each scale; the label's width is infinityWidth
    // x s, truncated.
    const Case cases[] { { 0.5f, 28.0f }, { 0.6f, 25.0f }, { 0.7f, 22.0f }, { 0.78f, 21.0f },
                         { 0.85f, 20.0f }, { 0.9f, 19.0f }, { 1.0f, 19.0f }, { 2.0f, 19.0f } };

    RatioSlider ratio;
    RotarySlider rotary;
    MasterSlider master;
    LinearSlider fader;

    for (const auto& c : cases)
    {
        // The scale applies to this iteration only.
        ScopedGuiScale scale (c.s);
        const float s = c.s;

        const float x = 280.0f * s, y = 80.0f * s, w = 70.0f * s;
        ratio.setSliderBounds (x, y, w, w);
        EXPECT_EQ (ratio.getBounds(), juce::Rectangle<int> ((int) x, (int) y, (int) w, (int) w));
        // The label sits 11 s left of the knob's right edge and 9 s above its middle, and is 15 s
        // tall. At s = 0.5, x = 140 + 35 - 5.5 = 169.5, truncated to 169, and y = 40 + 17.5 - 4.5
        // = 53.
        EXPECT_EQ (ratio.infinityLabel.getBounds(),
                   juce::Rectangle<int> ((int) (x + w - 11.0f * s), (int) (y + w / 2.0f - 9.0f * s),
                                         (int) (c.infinityWidth * s), (int) (15.0f * s))) << s;

        // These spot checks show the truncation: 25 x 0.6 = 15, and 19 x 0.9 = 17.1 gives 17.
        if (s == 0.6f)
        {
            EXPECT_EQ (ratio.infinityLabel.getWidth(), 15);
        }

        if (s == 0.9f)
        {
            EXPECT_EQ (ratio.infinityLabel.getWidth(), 17);
        }

        EXPECT_FLOAT_EQ (ratio.infinityLabel.getFont().getHeight(), 15.0f * s);
        EXPECT_FLOAT_EQ (ratio.scale, s);

        // Fractional bounds are truncated: at s = 0.5, 170.5 x 0.5 = 85.25 gives an x of 85.
        rotary.setSliderBounds (170.5f * s, 80.9f * s, 70.0f * s, 70.0f * s);
        EXPECT_EQ (rotary.getX(), (int) (170.5f * s));

        // Cleared first, so the check below proves that setSliderBounds sets needsRebuild.
        master.masterLAF.needsRebuild = false;
        master.setSliderBounds (10.0f, 20.0f, 20.0f * s, 20.0f * s);
        EXPECT_TRUE (master.masterLAF.needsRebuild);
        EXPECT_FLOAT_EQ (master.masterLAF.scale, s);

        fader.setSliderBounds (25.0f * s, 78.0f * s, 30.0f * s, 317.0f * s);
        EXPECT_EQ (fader.getHeight(), (int) (317.0f * s));

        for (MySlider* slider : { (MySlider*) &ratio, (MySlider*) &rotary, (MySlider*) &master, (MySlider*) &fader })
        {
            EXPECT_FLOAT_EQ (slider->descLabel.getFont().getHeight(), 12.0f * s);
            EXPECT_FLOAT_EQ (slider->scale, s);
        }

        // The fader is left out here, because its range-end fonts keep the height they were built
        // with, as checked after the loop.
        for (MySlider* slider : { (MySlider*) &ratio, (MySlider*) &rotary, (MySlider*) &master })
            EXPECT_FLOAT_EQ (slider->maxValueLabel.getFont().getHeight(), 10.0f * s);
    }

    // The fader keeps the range-end fonts it was built with.
    EXPECT_FLOAT_EQ (fader.minValueLabel.getFont().getHeight(), 10.0f);
}

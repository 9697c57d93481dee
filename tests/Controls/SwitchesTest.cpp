/*
 * Tests the plug-in's switch controls by sending them constructed mouse events through Pointer on
 * a clock the test moves, then checking the bound parameter values, the host's gesture counts and
 * the look-and-feel state. The Follower fixture covers a two-segment click switch. FilterType
 * pairs a three-segment switch with the filter on/off button and a frequency knob. DragRig builds
 * the hold, zoom and channel drag switches. Most checks run only after pumpMessages() and
 * processor.settled(), so queued updates have reached the parameters and the state tree before
 * values and counts are read.
 */
#include "SwitchTestSupport.h"

using namespace SwitchTest;

namespace
{
    // Plain int flags, because Pointer's down, up, click and wheel take an int and build the
    // modifier keys from it.
    constexpr int shift = juce::ModifierKeys::shiftModifier;
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr int alt = juce::ModifierKeys::altModifier;
    constexpr int command = juce::ModifierKeys::commandModifier;

    // Segment points of a 60 x 16 two-segment switch at scale 1: segments of 29 pixels with a
    // one-pixel gap.
    const juce::Point<float> leftPoint { 10.0f, 8.0f }, rightPoint { 45.0f, 8.0f }, outsidePoint { 70.0f, 8.0f };

    // Members are built in declaration order: the scale is set before the switch exists, and
    // pointer comes last because it holds references to follower and clock.
    struct Follower : public ::testing::Test
    {
        ScopedGuiScale guiScale { 1.0f };
        FakeClock clock;
        PluginParams processor;
        SwitchFollower follower;
        Pointer pointer { follower, clock };

        Follower()
        {
            // Binds the switch to FOLLOWER_ID_11 in the processor's tree; the tests set its start
            // value through processor.hostSets.
            follower.setParamAttachment (&processor.apvts, FOLLOWER_ID_11);
            follower.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
            snapshot (follower);   // the first paint builds the hit rectangles
        }

        // As the hover test expects, 0 means no segment, 1 the left one and 2 the right one.
        int hover() const { return follower.switchLAF->hoverSegment; }
    };
}

//==============================================================================
TEST_F (Follower, AChangeNeedsPressAndReleaseInTheSameUnselectedSegment)
{
    // start is the value the host sets; gestures is the number of gestures, and of undo
    // transactions, that the click should add. Only an unmodified press and release inside the
    // same unselected segment changes the value. For example, with start 1 (right selected),
    // leftPoint to leftPoint gives 0 and one gesture, while releasing on rightPoint or outside, or
    // holding any modifier, leaves 1 and adds no gesture.
    struct Case { float start; juce::Point<float> press, release; int mods; float expected; int gestures; };
    const Case cases[] {
        { 1.0f, leftPoint, leftPoint, 0, 0.0f, 1 },
        { 1.0f, leftPoint, rightPoint, 0, 1.0f, 0 },
        { 1.0f, rightPoint, rightPoint, 0, 1.0f, 0 },     // the selected segment
        { 1.0f, leftPoint, outsidePoint, 0, 1.0f, 0 },
        { 1.0f, leftPoint, leftPoint, shift, 1.0f, 0 },
        { 1.0f, leftPoint, leftPoint, ctrl, 1.0f, 0 },
        { 1.0f, leftPoint, leftPoint, alt, 1.0f, 0 },
        { 1.0f, leftPoint, leftPoint, command, 1.0f, 0 },
        { 0.0f, rightPoint, rightPoint, 0, 1.0f, 1 },
        { 0.0f, rightPoint, leftPoint, 0, 0.0f, 0 },
    };

    for (const auto& c : cases)
    {
        processor.hostSets (FOLLOWER_ID_11, c.start);
        // Settles before taking the baselines, so the differences checked below come only from
        // this click.
        ASSERT_TRUE (processor.settled());
        const int begins = processor.gestureBegins, transactions = processor.transactions();

        // Moves the clock 1000 ms so this press is not taken as the second half of a double click
        // with the previous case's press.
        pointer.later();
        pointer.down (c.press, c.mods);
        pointer.up (c.release, c.mods);
        pumpMessages();
        // Settles again, so the transaction count includes any change the click made.
        ASSERT_TRUE (processor.settled());

        const auto where = juce::String (c.start) + " " + c.press.toString() + " -> " + c.release.toString() + " mods "
                           + juce::String (c.mods);
        EXPECT_EQ (processor.plainValue (FOLLOWER_ID_11), c.expected) << where;
        EXPECT_EQ (processor.gestureBegins - begins, c.gestures) << where;
        // Compares running totals: every gesture opened so far has also been closed.
        EXPECT_EQ (processor.gestureEnds, processor.gestureBegins) << where;
        EXPECT_EQ (processor.transactions() - transactions, c.gestures) << where;
        // Whatever the outcome, release must clear both the pressed segment and the pressed flag.
        EXPECT_EQ (follower.pressedSegment, 0) << where;
        EXPECT_FALSE (follower.pressed) << where;
    }
}

namespace
{
    // Hears one parameter as the host does: every value it gets, and whether a change gesture
    // was open when it came.
    struct HostEar : public juce::AudioProcessorParameter::Listener
    {
        // Registers in the constructor and unregisters in the destructor, so an ear declared
        // inside a loop body listens for that iteration only.
        explicit HostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
        ~HostEar() override { parameter.removeListener (this); }

        // Each value goes into inside when a gesture is open and into outside when none is; open
        // holds only the latest start or end, so nested gestures are not told apart.
        void parameterValueChanged (int, float) override { ++(open ? inside : outside); }
        void parameterGestureChanged (int, bool starting) override { open = starting; }

        juce::AudioProcessorParameter& parameter;
        bool open = false;
        int inside = 0, outside = 0;
    };
}

// A click that changes a segment brings the host its value inside the gesture the click
// opened, not after the gesture has closed (automation written in touch mode would miss it).
TEST_F (Follower, TheNewValueReachesTheHostInsideTheClicksGesture)
{
    // Covers both directions: from 1 the left segment is clicked, from 0 the right one, and each
    // is expected to flip the value to 1 - start.
    for (const float start : { 1.0f, 0.0f })
    {
        processor.hostSets (FOLLOWER_ID_11, start);
        ASSERT_TRUE (processor.settled());
        // Created after the host's value is set and settled, so that value is not counted.
        HostEar ear (processor.parameter (FOLLOWER_ID_11));

        pointer.click (start > 0.5f ? leftPoint : rightPoint);
        pumpMessages();

        EXPECT_EQ (processor.plainValue (FOLLOWER_ID_11), 1.0f - start);
        EXPECT_EQ (ear.inside, 1) << "from " << start;
        EXPECT_EQ (ear.outside, 0) << "from " << start;
        // open false means the click's gesture had ended by the time the messages were pumped.
        EXPECT_FALSE (ear.open);
    }
}

TEST_F (Follower, HoverFollowsThePointerAndADragLightsOnlyThePressedSegment)
{
    pointer.enter (leftPoint);
    EXPECT_TRUE (follower.hovering);
    EXPECT_EQ (hover(), 1);

    // mouseMove is called directly because the pointer has already entered.
    follower.mouseMove (pointer.at (rightPoint));
    EXPECT_EQ (hover(), 2);

    // Between the segments the last hover stays.
    follower.mouseMove (pointer.at ({ 29.0f, 8.0f }));
    // x = 29 is the one-pixel gap between the left segment (0..28) and the right one (30..58), so
    // hover stays at 2.
    EXPECT_EQ (hover(), 2);

    follower.mouseMove (pointer.at (leftPoint));
    pointer.later();
    pointer.down (leftPoint);
    EXPECT_EQ (follower.pressedSegment, 1);

    // While dragging from the left segment, hover is 1 only over that segment, and 0 over the
    // other segment or outside; hovering turns false only outside.
    const std::pair<juce::Point<float>, int> path[] { { rightPoint, 0 }, { leftPoint, 1 }, { outsidePoint, 0 }, { leftPoint, 1 } };

    for (auto [p, expected] : path)
    {
        pointer.drag (p);
        EXPECT_EQ (hover(), expected) << p.toString();
        EXPECT_EQ (follower.hovering, p != outsidePoint) << p.toString();
    }

    pointer.up (leftPoint);
    follower.mouseExit (pointer.at (outsidePoint));
    EXPECT_FALSE (follower.hovering);
    // Leaving clears both hovering and the hover segment.
    EXPECT_EQ (hover(), 0);
}

// setSwitchBounds already sizes the thumb to 29 pixels, but the segment hit rectangles stay empty
// until a paint. A click before snapshot therefore leaves the value at 1, and the same click after
// it gives 0.
TEST (ClickSwitch, BeforeTheFirstPaintNoPointLiesInASegment)
{
    ScopedGuiScale guiScale (1.0f);
    FakeClock clock;
    SwitchFollower follower;
    // A 0..1 range with an interval of 1 gives exactly two values; this switch has no processor
    // behind it.
    follower.setRange (0.0, 1.0, 1.0);
    follower.setValue (1.0, juce::dontSendNotification);
    follower.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
    EXPECT_TRUE (follower.switchLAF->leftRect.rect.isEmpty());
    EXPECT_EQ (follower.switchLAF->thumbRect.rect.getWidth(), 29);

    Pointer pointer { follower, clock };
    pointer.click (leftPoint);
    pumpMessages();
    EXPECT_EQ (follower.getValue(), 1.0);

    snapshot (follower);
    EXPECT_EQ (follower.switchLAF->leftRect.rect, juce::Rectangle<int> (0, 0, 29, 16));
    EXPECT_EQ (follower.switchLAF->rightRect.rect, juce::Rectangle<int> (30, 0, 29, 16));
    pointer.click (leftPoint);
    // The unbound switch changes at once, without pumping messages.
    EXPECT_EQ (follower.getValue(), 0.0);
}

//==============================================================================
namespace
{
    // Segments of the 90-wide filter-type switch at scale 1, in switch pixels.
    const juce::Point<float> highPass { 10.0f, 8.0f }, bandPass { 45.0f, 8.0f }, lowPass { 75.0f, 8.0f };

    // filterType and filterButton take references to each other, and the button also takes the
    // frequency knob; pointer drives only the switch.
    struct FilterType : public ::testing::Test
    {
        ScopedGuiScale guiScale { 1.0f };
        FakeClock clock;
        PluginParams processor;
        juce::Component panel;
        TestKnob frequency;
        SwitchFilterType filterType { filterButton };
        FILTER_Button filterButton { filterType, frequency };
        Pointer pointer { filterType, clock };

        FilterType()
        {
            // The panel is a shared parent, so the button's bounds are in panel coordinates: the
            // switch's x of 10 plus 29 pixels per segment index.
            panel.setSize (200, 100);
            panel.addAndMakeVisible (filterType);
            panel.addAndMakeVisible (filterButton);
            filterType.setParamAttachment (&processor.apvts, FILTER_TYPE_ID_14);
            // With typed entry off, a double click opens no editor, as
            // ModifiedPressesAndDoubleClicksDoNothing checks.
            filterType.textBox.textEntryEnabled = false;
            filterButton.setParamAttachment (&processor.apvts, FILTER_ON_OFF_ID_15);
            // Given 90 pixels, the switch takes 89 and uses 29-pixel segments, as the first
            // FilterType test asserts; three segments make 87 of those pixels.
            filterType.setSwitchBounds (10.0f, 20.0f, 90.0f, 16.0f);
            snapshot (filterType);
        }

        void set (bool on, float type)
        {
            // The on/off state is set before the type, then messages are pumped so the switch and
            // button see both values.
            processor.hostSets (FILTER_ON_OFF_ID_15, on ? 1.0f : 0.0f);
            processor.hostSets (FILTER_TYPE_ID_14, type);
            pumpMessages();
        }

        // Reads the on/off parameter's plain value and treats anything above 0.5 as on.
        bool filterOn() { return processor.plainValue (FILTER_ON_OFF_ID_15) > 0.5f; }
        float type()    { return processor.plainValue (FILTER_TYPE_ID_14); }
    };
}

TEST_F (FilterType, TheSwitchIsAlsoTheFilterButton)
{
    EXPECT_EQ (filterType.getWidth(), 89);
    EXPECT_FLOAT_EQ (filterType.segmentWidth, 29.0f);

    // hoverAfter numbers the segments as these cases expect: highPass 1, lowPass 2, bandPass 3.
    struct Case { bool on; float type; juce::Point<float> at; bool onAfter; float typeAfter; int hoverAfter; };
    const Case cases[] {
        { false, 0.0f, bandPass, true, 1.0f, 3 },     // off: a click turns it on and selects
        { true, 1.0f, bandPass, false, 1.0f, 3 },     // on: the selected segment turns it off
        { true, 2.0f, highPass, true, 0.0f, 1 },      // on: another segment selects it
        { false, 2.0f, lowPass, true, 2.0f, 2 },
        { true, 0.0f, lowPass, true, 2.0f, 2 },
        { false, 1.0f, highPass, true, 0.0f, 1 },
    };

    for (const auto& c : cases)
    {
        set (c.on, c.type);
        const auto where = juce::String (c.on ? "on " : "off ") + juce::String (c.type) + " at " + c.at.toString();

        // Enters first so the switch has a hover segment when the click comes.
        pointer.enter (c.at);
        pointer.click (c.at);
        pumpMessages();
        ASSERT_TRUE (processor.settled());

        EXPECT_EQ (filterOn(), c.onAfter) << where;
        EXPECT_EQ (type(), c.typeAfter) << where;
        EXPECT_EQ (filterType.switchLAF->hoverSegment, c.hoverAfter) << where;
        EXPECT_EQ (processor.gestureEnds, processor.gestureBegins) << where;
        // linkedButtonOn follows the filter's state, and the frequency knob is enabled only while
        // the filter is on.
        EXPECT_EQ ((bool) filterType.switchLAF->linkedButtonOn, c.onAfter) << where;
        EXPECT_EQ (frequency.isEnabled(), c.onAfter) << where;

        // The button rides on the selected segment (it moves after the value change).
        EXPECT_EQ (filterButton.getBounds(),
                   juce::Rectangle<int> (10 + (int) (29.0f * c.typeAfter), 20, 29, 16)) << where;

        // Leaves the switch so the next case starts without any hover.
        filterType.mouseExit (pointer.at ({ 120.0f, 8.0f }));
    }
}

TEST_F (FilterType, TheNewValueReachesTheHostInsideTheClicksGesture)
{
    struct Case { float type; juce::Point<float> at; float expected; };
    // With the filter on, each click selects the next segment: band-pass after high-pass, low-pass
    // after band-pass, high-pass after low-pass.
    const Case cases[] { { 0.0f, bandPass, 1.0f }, { 1.0f, lowPass, 2.0f }, { 2.0f, highPass, 0.0f } };

    for (const auto& c : cases)
    {
        set (true, c.type);
        // Attached after set(), so the host's own writes are not counted.
        HostEar ear (processor.parameter (FILTER_TYPE_ID_14));

        pointer.click (c.at);
        pumpMessages();

        EXPECT_EQ (type(), c.expected) << c.at.toString();
        EXPECT_EQ (ear.inside, 1) << c.at.toString();
        EXPECT_EQ (ear.outside, 0) << c.at.toString();
        EXPECT_FALSE (ear.open);
    }
}

TEST_F (FilterType, WhileOffTheButtonFollowsThePointer)
{
    set (false, 0.0f);
    // While off, the button's x is 10 + 29 × segment index of the hovered segment: band-pass 39,
    // low-pass 68, high-pass 10.
    const std::pair<juce::Point<float>, int> moves[] { { bandPass, 39 }, { lowPass, 68 }, { highPass, 10 } };

    for (auto [p, x] : moves)
    {
        filterType.mouseMove (pointer.at (p));
        EXPECT_EQ (filterButton.getX(), x) << p.toString();
    }

    // While on it stays on the selected segment.
    set (true, 2.0f);
    filterType.mouseMove (pointer.at (bandPass));
    // On with type 2, the button stays at 68 even though band-pass is hovered.
    EXPECT_EQ (filterButton.getX(), 68);
}

// Pressing band-pass while off opens the button's gesture. Dragging to low-pass and releasing
// there closes it, leaves the filter off and the type at 0, and leaves the hover on low-pass (2).
TEST_F (FilterType, APressOnTheButtonReleasedElsewhereClosesItsGesture)
{
    set (false, 0.0f);
    pointer.enter (bandPass);
    pointer.later();
    pointer.down (bandPass);
    EXPECT_TRUE (filterButton.gestureOpen);

    pointer.drag (lowPass);
    pointer.up (lowPass);
    pumpMessages();

    EXPECT_FALSE (filterButton.gestureOpen);
    EXPECT_EQ (processor.gestureBegins, processor.gestureEnds);
    EXPECT_FALSE (filterOn());
    EXPECT_EQ (type(), 0.0f);
    EXPECT_EQ (filterType.switchLAF->hoverSegment, 2);
}

TEST_F (FilterType, AClickAlwaysFindsTheButtonWhereTheFiltersStateWantsIt)
{
    // Whatever happened since the pointer came onto a segment (a press slid off to it, or the
    // host switching the filter), a click there turns an off filter on and selects the
    // segment; on an on filter it selects another segment and leaves the filter on, or turns
    // the filter off on the selected one.
    enum Before { slidOff, hostOff, hostOn };
    struct Case { Before before; bool on; float type; juce::Point<float> at; bool onAfter; float typeAfter; };
    const Case cases[] {
        { slidOff, false, 0.0f, lowPass, true, 2.0f },    // pressed on band-pass, released on low-pass
        { slidOff, false, 2.0f, highPass, true, 0.0f },
        { hostOff, true, 0.0f, bandPass, true, 1.0f },    // the host turned it off while the pointer rested
        { hostOff, true, 2.0f, lowPass, true, 2.0f },
        { hostOn, false, 0.0f, bandPass, true, 1.0f },    // the host turned it on while the pointer rested
        { hostOn, false, 1.0f, bandPass, false, 1.0f },
    };

    for (const auto& c : cases)
    {
        set (c.on, c.type);
        const auto where = juce::String ((int) c.before) + " from " + juce::String (c.type) + " at " + c.at.toString();

        // Repeats the press on band-pass that slides off and is released on the target, as in the
        // test above, before the click that is checked.
        if (c.before == slidOff)
        {
            pointer.enter (bandPass);
            pointer.later();
            pointer.down (bandPass);
            pointer.drag (c.at);
            pointer.up (c.at);
        }
        else
        {
            pointer.enter (c.at);
            // The host flips the on/off state while the pointer rests: hostOn writes 1 and hostOff
            // writes 0. In the last case the host turns the filter on with band-pass already
            // selected, so the click turns it off again.
            processor.hostSets (FILTER_ON_OFF_ID_15, c.before == hostOn ? 1.0f : 0.0f);
            pumpMessages();
        }

        // A move at the target before the click, as the pointer would make before clicking.
        filterType.mouseMove (pointer.at (c.at));
        pointer.click (c.at);
        pumpMessages();

        EXPECT_EQ (filterOn(), c.onAfter) << where;
        EXPECT_EQ (type(), c.typeAfter) << where;
        // Wherever it was before, the button ends on the selected segment, e.g. 10 + 29 × 2 = 68
        // for low-pass.
        EXPECT_EQ (filterButton.getX(), 10 + (int) (29.0f * c.typeAfter)) << where;
        EXPECT_EQ (processor.gestureEnds, processor.gestureBegins) << where;

        filterType.mouseExit (pointer.at ({ 120.0f, 8.0f }));
    }
}

TEST_F (FilterType, ModifiedPressesAndDoubleClicksDoNothing)
{
    set (false, 0.0f);

    // Each modifier is tried on its own; none of them may turn the filter on or change the type.
    for (int mods : { shift, ctrl, alt, command })
    {
        pointer.enter (bandPass);
        pointer.click (bandPass, mods);
        pumpMessages();
        EXPECT_FALSE (filterOn()) << mods;
        EXPECT_EQ (type(), 0.0f) << mods;
        filterType.mouseExit (pointer.at ({ 120.0f, 8.0f }));
    }

    // Because textEntryEnabled was set to false in the fixture, the double click must leave the
    // text box without an editor.
    filterType.mouseDoubleClick (pointer.at (bandPass));
    EXPECT_EQ (filterType.textBox.getCurrentTextEditor(), nullptr);
}

//==============================================================================
namespace
{
    // Chooses which of DragRig's three switches get() returns.
    enum class Kind { hold, zoom, channel };

    // A drag switch laid out at scale 1, bound where it has a parameter.
    struct DragRig
    {
        ScopedGuiScale guiScale { 1.0f };
        FakeClock clock;
        PluginParams processor;
        SwitchHold hold;
        SwitchZoom zoom;
        SwitchChannelSlider channel;

        DragRig()
        {
            hold.setParamAttachment (&processor.apvts, HOLD_ID_10);
            hold.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);

            // With sensitivity 1, a drag across the whole width covers the zoom's whole -90..-6
            // range.
            zoom.dragSensitivity = 1.0f;
            // Binds zoom to GRAPH_ZOOM_ID with a -90..-6 range and a 0.01 interval.
            zoom.setNA_ParamAttachment (&processor.apvts, GRAPH_ZOOM_ID, { -90.0, -6.0, (double) 0.01f }, -42.0, false, {}, {});
            zoom.setSwitchBounds (0.0f, 0.0f, 180.0f, 16.0f);

            channel.setParamAttachment (&processor.apvts, CH_BALLANCE_ID_17);
            // Channel drags with shift are scaled by 0.05, for example -60 pixels over 60 gives
            // -0.25 × 192 × 0.05 = -2.4; shift on the channel's wheel scales by 0.25.
            channel.setShiftFactor (0.05f);
            channel.shiftWheelFactor = 0.25f;
            channel.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
        }

        MySlider& get (Kind k)
        {
            // The static casts give the conditional operator a common type, MySlider&.
            return k == Kind::hold ? static_cast<MySlider&> (hold) : k == Kind::zoom ? static_cast<MySlider&> (zoom) : channel;
        }
    };
}

TEST (DragSwitch, ADragAcrossTheWidthCoversTheSensitivityTimesTheRange)
{
    // The move is dx divided by the switch width, times the sensitivity and the range. For hold,
    // 60 / 60 × 0.4 × 200 = 80, and shift makes it 20. From 100, a drag of -30 gives 100 - 40 =
    // 60, and from 190 the result is limited to 200.
    struct Case { Kind kind; double start; float dx; int mods; double expected; };
    const Case cases[] {
        { Kind::hold, 0.0, 60.0f, 0, 80.0 },          // 0.4 of 0..200
        { Kind::hold, 0.0, 60.0f, shift, 20.0 },      // times 0.25
        { Kind::hold, 100.0, -30.0f, 0, 60.0 },
        { Kind::hold, 190.0, 60.0f, 0, 200.0 },       // limited to the range
        { Kind::zoom, -90.0, 181.0f, 0, -6.0 },       // sensitivity 1: the whole range
        { Kind::zoom, -6.0, -181.0f, 0, -90.0 },
        { Kind::channel, 0.0, 60.0f, 0, 48.0 },       // fixed 0.25 of -96..96
        { Kind::channel, 0.0, -60.0f, shift, -2.4 },  // times 0.05
    };

    // One rig serves every case, so the gesture counts add up across cases and the channel's last
    // value, -2.4, is still there for the final check.
    DragRig rig;

    for (const auto& c : cases)
    {
        auto& sw = rig.get (c.kind);
        sw.setValue (c.start, juce::sendNotificationSync);
        Pointer pointer { sw, rig.clock };
        pointer.dragBy ({ 20.0f, 8.0f }, c.dx, c.mods);
        // The tolerance allows for the values being snapped to the parameters' steps.
        EXPECT_NEAR (sw.getValue(), c.expected, 0.006) << (int) c.kind << " from " << c.start << " by " << c.dx;
        EXPECT_FALSE (sw.pressed);
    }

    ASSERT_TRUE (rig.processor.settled());
    EXPECT_EQ (rig.processor.gestureBegins, rig.processor.gestureEnds);
    EXPECT_NEAR (rig.processor.plainValue (CH_BALLANCE_ID_17), -2.4f, 0.006f);
}

TEST (DragSwitch, CommandClickResetsAndIgnoresTheDragUntilRelease)
{
    DragRig rig;

    for (Kind k : { Kind::hold, Kind::channel })
    {
        auto& sw = rig.get (k);
        // A command-press sets the value to resetValue at once, the drag that follows under
        // command leaves it there, and release clears resetClicked.
        sw.resetValue = 0.0f;
        sw.setValue (50.0, juce::sendNotificationSync);
        Pointer pointer { sw, rig.clock };

        pointer.later();
        pointer.down ({ 20.0f, 8.0f }, command);
        EXPECT_EQ (sw.getValue(), 0.0);
        pointer.drag ({ 50.0f, 8.0f }, command);
        EXPECT_EQ (sw.getValue(), 0.0);
        pointer.up ({ 50.0f, 8.0f });
        EXPECT_FALSE (sw.resetClicked);
    }

    ASSERT_TRUE (rig.processor.settled());
    EXPECT_EQ (rig.processor.plainValue (HOLD_ID_10), 0.0f);
    // The rig is fresh, so each of the two command-presses opened exactly one gesture and closed
    // it.
    EXPECT_EQ (rig.processor.gestureBegins, 2);
    EXPECT_EQ (rig.processor.gestureEnds, 2);
}

TEST (DragSwitch, ADoubleClickPressOpensNoGesture)
{
    DragRig rig;
    Pointer pointer { rig.hold, rig.clock };

    pointer.later();
    pointer.down ({ 20.0f, 8.0f });
    pointer.up ({ 20.0f, 8.0f });
    // The first press opens a gesture even though it moves nothing, so the value stays at 0.
    EXPECT_EQ (rig.processor.gestureBegins, 1);

    // 400 ms later: a double click; the drag that follows does nothing.
    pointer.later (400);
    pointer.down ({ 20.0f, 8.0f });
    // Only 400 ms after the first press, so this press counts as a double click; its drag changes
    // nothing and opens no second gesture.
    EXPECT_TRUE (rig.hold.doubleClicked);
    pointer.drag ({ 50.0f, 8.0f });
    pointer.up ({ 50.0f, 8.0f });
    EXPECT_EQ (rig.hold.getValue(), 0.0);
    EXPECT_EQ (rig.processor.gestureBegins, 1);
    EXPECT_EQ (rig.processor.gestureEnds, 1);
}

TEST (DragSwitch, HoldingShiftMidDragContinuesWithoutAJump)
{
    DragRig rig;
    auto& sw = rig.hold;
    Pointer pointer { sw, rig.clock };

    pointer.later();
    pointer.down ({ 10.0f, 8.0f });
    pointer.drag ({ 25.0f, 8.0f });
    const double before = sw.getValue();
    // 15 pixels of 60, times 0.4 and 200, gives 20.
    EXPECT_NEAR (before, 20.0, 1.0e-3);

    sw.modifierKeysChanged (juce::ModifierKeys (shift));
    pointer.drag ({ 25.0f, 8.0f }, shift);
    // Pressing shift at the same pointer position must not move the value.
    EXPECT_NEAR (sw.getValue(), before, 1.0e-3);
    pointer.drag ({ 40.0f, 8.0f }, shift);
    // The next 15 pixels with shift add 15 / 60 × 0.4 × 0.25 × 200 = 5, giving 25.
    EXPECT_NEAR (sw.getValue(), before + 15.0 / 60.0 * 0.4 * 0.25 * 200.0, 0.006);
    pointer.up ({ 40.0f, 8.0f }, shift);
}

TEST (DragSwitch, TheWheelMovesAtLeastAHundredthAndLeavingEndsItsGesture)
{
    DragRig rig;

    // An unbound switch with no interval: a tiny step still moves by 0.01, not more.
    SwitchZoom fine;
    // An interval of 0 leaves no step to round to; the tiny wheel delta still moves exactly 0.01
    // each way.
    fine.setRange (0.0, 1.0, 0.0);
    fine.setValue (0.5, juce::dontSendNotification);
    fine.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
    Pointer finePointer { fine, rig.clock };
    finePointer.wheel ({ 10.0f, 8.0f }, 0.0001f);
    EXPECT_NEAR (fine.getValue(), 0.51, 1.0e-6);
    finePointer.wheel ({ 10.0f, 8.0f }, -0.0001f);
    EXPECT_NEAR (fine.getValue(), 0.50, 1.0e-6);

    // Bound: the wheel opens the host gesture and leaving the switch closes it.
    for (Kind k : { Kind::hold, Kind::channel })
    {
        auto& sw = rig.get (k);
        Pointer pointer { sw, rig.clock };
        const int begins = rig.processor.gestureBegins;
        // Two wheel moves open only one gesture, and it stays open until the pointer leaves.
        pointer.wheel ({ 10.0f, 8.0f }, 1.0f);
        pointer.wheel ({ 10.0f, 8.0f }, 1.0f);
        EXPECT_EQ (rig.processor.gestureBegins, begins + 1);
        EXPECT_EQ (rig.processor.gestureEnds, begins);
        EXPECT_GT (sw.getValue(), 0.0);

        sw.mouseExit (pointer.at ({ 70.0f, 8.0f }));
        EXPECT_EQ (rig.processor.gestureEnds, begins + 1);
    }

    // Shift scales the wheel step of the drag switches by 0.25.
    rig.hold.setValue (0.0, juce::sendNotificationSync);
    Pointer holdPointer { rig.hold, rig.clock };
    holdPointer.wheel ({ 10.0f, 8.0f }, 1.0f, shift);
    // From 0, one shift wheel step on hold is expected to reach 0.15 × 200 × 0.25 = 7.5.
    EXPECT_NEAR (rig.hold.getValue(), 0.15 * 200.0 * 0.25, 0.006);
}

TEST (DragSwitch, TheValueBoxFollowsThePointerOnlyWhenAsked)
{
    DragRig rig;
    Pointer pointer { rig.hold, rig.clock };
    // Hidden first, so the enter below can show whether hovering brings it up without
    // showShowTextBoxOnHover.
    rig.hold.textBox.setVisible (false);

    pointer.enter ({ 10.0f, 8.0f });
    EXPECT_FALSE (rig.hold.textBox.isVisible());

    rig.hold.showTextBoxOnHover = true;
    pointer.enter ({ 10.0f, 8.0f });
    EXPECT_TRUE (rig.hold.textBox.isVisible());
    rig.hold.setValue (12.5, juce::sendNotificationSync);
    // While shown, the box shows the slider's own text for the new value.
    EXPECT_EQ (rig.hold.textBox.getText(), rig.hold.getTextFromValue (12.5));
    rig.hold.mouseExit (pointer.at ({ 70.0f, 8.0f }));
    EXPECT_FALSE (rig.hold.textBox.isVisible());
}

TEST (DragSwitch, ADoubleClickOnTheHoldSwitchOpensItsValueEditor)
{
    if (rerunUnderVirtualDisplay())
        return;

    DragRig rig;
    TestWindow window;
    window.addAndMakeVisible (rig.hold);
    // The text box needs a parent in the window before it can open an editor.
    window.addChildComponent (rig.hold.textBox);
    rig.hold.textBox.setBounds (0, 20, 60, 20);

    rig.hold.mouseDoubleClick (Pointer { rig.hold, rig.clock }.at ({ 10.0f, 8.0f }));
    ASSERT_NE (rig.hold.textBox.getCurrentTextEditor(), nullptr);
    // The hold switch's editor opens with its text centred at the top.
    EXPECT_EQ (rig.hold.textBox.getCurrentTextEditor()->getJustificationType(), juce::Justification::centredTop);

    // The follower with typed entry off opens nothing.
    SwitchFollower follower;
    follower.textBox.textEntryEnabled = false;
    window.addAndMakeVisible (follower);
    window.addChildComponent (follower.textBox);
    follower.mouseDoubleClick (Pointer { follower, rig.clock }.at ({ 10.0f, 8.0f }));
    EXPECT_EQ (follower.textBox.getCurrentTextEditor(), nullptr);
    window.removeAllChildren();
}

TEST (ChannelSwitch, TheLabelOfTheLeaningSideStaysBright)
{
    DragRig rig;
    struct Case { double balance; float left, right; };
    // The leaning side stays at 1 and the other side dims by |balance| / 96. For example, 48 gives
    // 1 - 0.5 = 0.5 on the left, 24 gives 0.75, and ±96 gives 0.
    const Case cases[] { { 0.0, 1.0f, 1.0f }, { 48.0, 0.5f, 1.0f }, { -48.0, 1.0f, 0.5f },
                         { -96.0, 1.0f, 0.0f }, { 96.0, 0.0f, 1.0f }, { 24.0, 0.75f, 1.0f } };

    for (auto c : cases)
    {
        rig.processor.hostSets (CH_BALLANCE_ID_17, (float) c.balance);
        EXPECT_NEAR (rig.channel.leftLabel.channelLAF.brightness, c.left, 1.0e-6) << c.balance;
        EXPECT_NEAR (rig.channel.rightLabel.channelLAF.brightness, c.right, 1.0e-6) << c.balance;
    }

    // The labels, clickable with the switch as owner, jump to the ends.
    for (auto [label, end] : { std::pair { &rig.channel.leftLabel, -96.0 }, std::pair { &rig.channel.rightLabel, 96.0 } })
    {
        // A label acts on the switch only with an owner, isClickable set and a clickValue; its
        // mouseDown then writes that value to the parameter.
        label->owner = &rig.channel;
        label->isClickable = true;
        label->clickValue = end;
        label->mouseDown (Pointer { *label, rig.clock }.at ({ 2.0f, 2.0f }));
        EXPECT_EQ (rig.processor.plainValue (CH_BALLANCE_ID_17), (float) end);
    }
}

//==============================================================================
TEST (SwitchLayout, EachKindPlacesItselfAndItsLook)
{
    // given is passed to setSwitchBounds; look is the bounds the look-and-feel records; own is the
    // component's integer bounds.
    struct Case { const char* name; std::function<SwitchSlider*()> make; juce::Rectangle<float> given;
                  juce::Rectangle<float> look; juce::Rectangle<int> own; };

    // Some kinds adjust what they are given: the follower widens 59.3 to 60 and rounds 10.2, 20.7
    // down to 10, 20 for its own bounds; zoom widens 181 to 183 for its look but takes 182 for
    // itself; meter speed rounds 99.5 up to 100.
    const Case cases[] {
        { "follower", [] { return new SwitchFollower(); }, { 10.2f, 20.7f, 59.3f, 16.0f }, { 10.2f, 20.7f, 60.0f, 16.0f }, { 10, 20, 60, 16 } },
        { "hold", [] { return new SwitchHold(); }, { 1.5f, 2.5f, 60.0f, 16.0f }, { 1.5f, 2.5f, 60.0f, 16.0f }, { 1, 2, 60, 16 } },
        { "zoom", [] { return new SwitchZoom(); }, { 50.0f, 0.0f, 181.0f, 16.0f }, { 50.0f, 0.0f, 183.0f, 16.0f }, { 50, 0, 182, 16 } },
        { "channel", [] { return new SwitchChannelSlider(); }, { 285.0f, 362.0f, 60.0f, 16.0f }, { 285.0f, 362.0f, 60.0f, 16.0f }, { 285, 362, 60, 16 } },
        { "meter speed", [] { return new SwitchMonitorSpeed(); }, { 0.0f, 0.0f, 99.5f, 16.0f }, { 0.0f, 0.0f, 100.0f, 16.0f }, { 0, 0, 100, 16 } },
    };

    // The expected bounds are the same at scales 0.5 and 2.
    for (float s : { 0.5f, 2.0f })
    {
        ScopedGuiScale guiScale (s);

        for (const auto& c : cases)
        {
            std::unique_ptr<SwitchSlider> sw (c.make());
            sw->setSwitchBounds (c.given.getX(), c.given.getY(), c.given.getWidth(), c.given.getHeight());
            const auto& b = sw->switchLAF->lastBounds;
            EXPECT_EQ (juce::Rectangle<float> (b.x, b.y, b.w, b.h), c.look) << c.name;
            EXPECT_EQ (sw->getBounds(), c.own) << c.name;

            if (std::string (c.name) != "channel")
            {
                // The description label's height follows the GUI scale, e.g. 6 at 0.5 and 24 at 2;
                // the channel switch is not checked.
                EXPECT_FLOAT_EQ (sw->descLabel.getFont().getHeight(), 12.0f * s) << c.name;
            }
        }
    }

    // A scale change seen by the base layout applies the last bounds again and rebuilds.
    ScopedGuiScale guiScale (1.0f);
    SwitchFollower follower;
    follower.setSwitchBounds (0.0f, 0.0f, 60.0f, 16.0f);
    snapshot (follower);
    // The scale is changed directly, so the switch learns of it only through the setSliderBounds
    // call below.
    GlobalParams::getInstance().guiScale = 2.0f;
    follower.setSliderBounds (0.0f, 0.0f, 120.0f, 32.0f);
    EXPECT_TRUE (follower.switchLAF->needsRebuild);
    EXPECT_EQ (follower.switchLAF->lastScale, 2.0f);
    // The new bounds are applied, and the rebuild flag stays set until a rebuild runs.
    EXPECT_EQ (follower.getBounds(), juce::Rectangle<int> (0, 0, 120, 32));
}

TEST_F (FilterType, ANewSizeAtTheSameScaleKeepsTheHitRectanglesUntilARebuild)
{
    filterType.setSwitchBounds (10.0f, 20.0f, 120.0f, 16.0f);
    // At the same scale, 120 pixels give 39-pixel segments and a 39-pixel thumb without asking for
    // a rebuild.
    EXPECT_FLOAT_EQ (filterType.switchLAF->segmentWidth, 39.0f);
    EXPECT_EQ (filterType.switchLAF->thumbRect.rect.getWidth(), 39);
    EXPECT_FALSE (filterType.switchLAF->needsRebuild);
    // The hit rectangles still hold their earlier size, so clicks use the old segments.
    EXPECT_EQ (filterType.switchLAF->rightRect.rect, juce::Rectangle<int> (60, 0, 29, 16));

    // rescaleComponent and a paint rebuild the rectangles, after which the right one spans
    // 80..118.
    filterType.switchLAF->rescaleComponent();
    snapshot (filterType);
    EXPECT_EQ (filterType.switchLAF->rightRect.rect, juce::Rectangle<int> (80, 0, 39, 16));
}

TEST (DragSwitch, ASwitchWithoutWidthIgnoresDrags)
{
    DragRig rig;
    // With zero width there is nothing to divide a drag by, so a 30-pixel drag must leave 50 and
    // close any gesture it opens.
    rig.hold.setSwitchBounds (0.0f, 0.0f, 0.0f, 16.0f);
    rig.hold.setValue (50.0, juce::sendNotificationSync);

    Pointer pointer { rig.hold, rig.clock };
    pointer.dragBy ({ 0.0f, 8.0f }, 30.0f);
    EXPECT_EQ (rig.hold.getValue(), 50.0);
    EXPECT_EQ (rig.processor.gestureBegins, rig.processor.gestureEnds);
}

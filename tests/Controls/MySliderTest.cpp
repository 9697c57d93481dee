/*
 * Tests the shared slider behaviour on TestKnob, mostly bound to a parameter of a TestProcessor
 * through the BoundKnob fixture. The areas covered are host gestures, undo transactions, values
 * echoed between slider and parameter, wheel steps, typed entry, modifier changes mid-drag, reset
 * clicks, the double-click window, hover and binding. BoundKnob stamps its events with a clock the
 * test moves, 1000 ms before each press by default, so a press is a double-click only when a test
 * shortens the gap. Parameter and tree updates can arrive later, so several tests pump messages
 * until the tree catches up before they count transactions.
 */
#include "ControlsTestSupport.h"
#include "Controls/ZephNumberParser.h"

#include <thread>

using namespace ControlsTest;

namespace
{
    // A knob bound to a parameter of the test processor, driven with constructed events on a
    // clock the test moves.
    struct BoundKnob : public ::testing::Test
    {
        // Moved by later and used to stamp every event.
        FakeClock clock;
        // processor is declared before knob, so the knob is destroyed first, while the parameters
        // it may hold a gesture on still exist.
        TestProcessor processor;
        TestKnob knob;
        Mouse mouse { knob };

        // Attaches the knob to one of the processor's parameters by ID.
        void bind (const juce::String& id) { knob.setParamAttachment (&processor.apvts, id); }

        // Every gesture starts well outside the double-click window unless a test says otherwise.
        void later (juce::int64 ms = 1000)
        {
            clock.nowMs += ms;
            mouse.timeMs = clock.nowMs;
        }

        void press (float y, int mods = 0)  { later(); knob.mouseDown (mouse.at (50.0f, y, leftButton (mods))); }
        void move (float y, int mods = 0)   { knob.mouseDrag (mouse.at (50.0f, y, leftButton (mods))); }
        void release (float y, int mods = 0) { knob.mouseUp (mouse.at (50.0f, y, juce::ModifierKeys (mods))); }

        // Each wheel event comes 50 ms after the last, so it counts as a new event; the wheel test
        // shows that an event repeated with the same time is ignored.
        void wheelBy (float deltaY, int mods = 0, float deltaX = 0.0f, bool reversed = false)
        {
            later (50);
            knob.mouseWheelMove (mouse.at (50.0f, 50.0f, juce::ModifierKeys (mods)), wheel (deltaY, deltaX, reversed));
        }

        bool treeCaughtUp (const juce::String& id)
        {
            // Finds the tree child whose id matches and compares its stored value with the
            // parameter's plain value; the tree updates later than the parameter.
            const auto stored = (float) processor.apvts.state.getChildWithProperty ("id", id).getProperty ("value");
            return stored == processor.plainValue (id);
        }
    };
}

//==============================================================================
TEST_F (BoundKnob, EachDragIsOneUndoTransactionAndOneHostGesture)
{
    bind (gainID);
    ASSERT_EQ (processor.transactions(), 0);

    // Three moves after the press at 100 give three parameter changes; the last move is 40 px up.
    press (100.0f);
    move (90.0f);
    move (80.0f);
    move (60.0f);
    release (60.0f);

    EXPECT_EQ (processor.gestureBegins, 1);
    EXPECT_EQ (processor.gestureEnds, 1);
    EXPECT_EQ (processor.parameterChanges, 3);
    // 40 px x 0.004 of the travel x 48 dB of range = 7.68.
    EXPECT_NEAR (processor.plainValue (gainID), 40.0f * 0.004f * 48.0f, 1.0e-3f);

    // Transactions are counted only once the tree holds the new value.
    ASSERT_TRUE (pumpUntil ([&] { return treeCaughtUp (gainID); }));
    EXPECT_EQ (processor.transactions(), 1);
    const float afterFirst = processor.plainValue (gainID);

    // The second drag goes 20 px down and adds a second transaction and gesture.
    press (100.0f);
    move (120.0f);
    release (120.0f);
    ASSERT_TRUE (pumpUntil ([&] { return treeCaughtUp (gainID); }));
    EXPECT_EQ (processor.transactions(), 2);
    EXPECT_EQ (processor.gestureBegins, 2);
    EXPECT_EQ (processor.gestureEnds, 2);

    // Undo takes back only the second drag, and the knob follows the parameter.
    processor.undoManager.undo();
    EXPECT_FLOAT_EQ (processor.plainValue (gainID), afterFirst);
    EXPECT_FLOAT_EQ ((float) knob.getValue(), afterFirst);
}

TEST_F (BoundKnob, EchoGuardStopsChangesComingBackEitherWay)
{
    bind (gainID);

    // Slider to parameter: the parameter's value, rounded by its normalisation, does not come
    // back to move the slider.
    knob.setValue (1.23456789, juce::sendNotificationSync);
    // The knob keeps its own double, while the parameter holds a float rounded through
    // normalisation, so the two differ.
    const double own = knob.getValue();
    EXPECT_NEAR (own, 1.23456789, 1.0e-6);
    EXPECT_NE ((float) own, processor.plainValue (gainID));
    EXPECT_NEAR (processor.plainValue (gainID), 1.23456789, 1.0e-5);
    EXPECT_EQ (processor.parameterChanges, 1);

    // A value the parameter already has sends nothing to the host.
    knob.setValue (processor.plainValue (gainID), juce::sendNotificationSync);
    // Neither call changes the parameter, so the count stays at 1.
    knob.setValue (own, juce::sendNotificationSync);
    EXPECT_EQ (processor.parameterChanges, 1);

    // Parameter to slider, during a drag: the slider follows and sends nothing back.
    press (100.0f);
    move (90.0f);
    const int changes = processor.parameterChanges;
    // The host's change counts once, and the knob follows it during the drag without sending a
    // second change.
    processor.hostSets (gainID, -7.5f);
    EXPECT_EQ (knob.getValue(), -7.5);
    EXPECT_EQ (processor.parameterChanges, changes + 1);
    release (90.0f);

    // Automation from another thread arrives on the message thread later.
    std::thread automation ([this] { processor.hostSets (gainID, 12.0f); });
    // The host call runs on a worker thread; after join, the knob catches up only once messages
    // are pumped.
    automation.join();
    ASSERT_TRUE (pumpUntil ([&] { return knob.getValue() == 12.0; }));
    EXPECT_EQ (processor.parameterChanges, changes + 2);
}

TEST_F (BoundKnob, WheelStepsOpenAGestureThatEndsWhenThePointerLeaves)
{
    bind (thresholdID);
    // The threshold starts at -6.
    ASSERT_EQ (knob.getValue(), -6.0);

    wheelBy (0.1f);   // 0.015 of the travel: 0.9 dB
    EXPECT_NEAR (knob.getValue(), -5.1, 1.0e-5);
    EXPECT_EQ (processor.gestureBegins, 1);
    EXPECT_EQ (processor.gestureEnds, 0);
    ASSERT_TRUE (pumpUntil ([&] { return std::abs (processor.plainValue (thresholdID) + 5.1f) < 1.0e-4f; }));

    // The same event delivered twice, and events with a button held, are ignored.
    knob.mouseWheelMove (mouse.at (50.0f, 50.0f), wheel (0.1f));
    // The value held because the repeated event carried the same time as the last one.
    EXPECT_NEAR (knob.getValue(), -5.1, 1.0e-5);
    later (50);
    // A wheel event with the left button held is ignored, even with a new time.
    knob.mouseWheelMove (mouse.at (50.0f, 50.0f, leftButton()), wheel (0.1f));
    EXPECT_NEAR (knob.getValue(), -5.1, 1.0e-5);

    // Steps finer than the interval move by one interval; direction follows the wheel.
    wheelBy (0.0001f);
    // 0.0001 is less than one 0.01 interval, so the step is one interval up, to -5.09.
    EXPECT_NEAR (knob.getValue(), -5.09, 1.0e-5);
    // The reversed wheel turns 0.1 into a step down: -5.09 - 0.9 = -5.99.
    wheelBy (0.1f, 0, 0.0f, true);
    EXPECT_NEAR (knob.getValue(), -5.99, 1.0e-5);
    wheelBy (0.0f, 0, 0.1f);   // sideways: right is down
    EXPECT_NEAR (knob.getValue(), -6.89, 1.0e-5);

    knob.setShiftFactor (0.1f);
    // Shift at 0.1 makes the step 0.09: -6.89 + 0.09 = -6.80.
    wheelBy (0.1f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (knob.getValue(), -6.80, 1.0e-5);

    EXPECT_EQ (processor.gestureBegins, 1);   // one gesture for the whole hover
    // Leaving the knob closes the one gesture that the first step opened.
    knob.mouseExit (mouse.at (200.0f, 50.0f));
    EXPECT_EQ (processor.gestureEnds, 1);
    pumpMessages();

    // At the end of the range a step would not move: no gesture, no change.
    knob.setValue (0.0, juce::sendNotificationSync);
    // At the maximum of 0 dB a step up would not move the value, so no gesture opens.
    wheelBy (0.5f);
    EXPECT_EQ (knob.getValue(), 0.0);
    EXPECT_EQ (processor.gestureBegins, 1);
}

TEST_F (BoundKnob, TypedEntryThroughTheEditorsRuleRefusedLeavesValueAndText)
{
    bind (thresholdID);
    // The text shows two decimals and a dB unit.
    knob.textFromValueFunction = [] (double v) { return juce::String (v, 2) + " dB"; };
    // Accepts the text only when is_NumberZeph passes it with the dB unit; otherwise it returns
    // the current value.
    knob.valueFromTextFunction = [this] (const juce::String& typed)
    {
        auto text = typed;
        return is_NumberZeph (text, "dB") ? text.getDoubleValue() : knob.getValue();
    };
    // Writes the initial text into textBox.
    knob.valueChanged();
    ASSERT_EQ (knob.textBox.getText(), "-6.00 dB");

    // Each of these texts ends at -6, the current value, so nothing changes, no gesture opens and
    // the text is rewritten as -6.00 dB.
    for (auto refused : { "abc", "1.5-2.5", "-6", "-6 dB" })
    {
        knob.textBox.setText (refused, juce::sendNotificationSync);
        EXPECT_EQ (knob.getValue(), -6.0) << refused;
        EXPECT_EQ (knob.textBox.getText(), "-6.00 dB") << refused;
    }

    EXPECT_EQ (processor.gestureBegins, 0);

    // -12 dB passes the rule and moves the value inside one gesture, reaching the parameter at
    // once.
    knob.textBox.setText ("-12 dB", juce::sendNotificationSync);
    EXPECT_EQ (knob.getValue(), -12.0);
    EXPECT_EQ (knob.textBox.getText(), "-12.00 dB");
    EXPECT_FLOAT_EQ (processor.plainValue (thresholdID), -12.0f);
    EXPECT_EQ (processor.gestureBegins, 1);
    EXPECT_EQ (processor.gestureEnds, 1);

    // A rule that yields no number changes nothing.
    knob.valueFromTextFunction = [] (const juce::String&) { return std::nan (""); };
    // A NaN from the rule is dropped and the text is restored.
    knob.textBox.setText ("x", juce::sendNotificationSync);
    EXPECT_EQ (knob.getValue(), -12.0);
    EXPECT_EQ (knob.textBox.getText(), "-12.00 dB");
}

TEST (MySlider, TypedEntryWithoutARuleUsesTheParser)
{
    TestKnob knob;
    // The range is 0 to 100 in steps of 0.5, starting at 42.
    knob.setRange (0.0, 100.0, 0.5);
    knob.setValue (42.0, juce::dontSendNotification);
    knob.textFromValueFunction = [] (double v) { return juce::String (v, 1) + " u"; };
    int gestures = 0;
    knob.zephBeginGesture = [&] { ++gestures; };

    // Each tuple holds the typed text, the expected value and the gesture count so far. "42"
    // equals the current value and opens no gesture, and "10/4" gives 2.5. "1e40" and the huge
    // product leave 2.5 with no new gesture, and "7,5" reads the comma as a decimal point.
    const std::tuple<const char*, double, int> cases[] {
        { "abc", 42.0, 0 }, { "42", 42.0, 0 }, { "10/4", 2.5, 1 }, { "1e40", 2.5, 1 },
        { "99999999999999999999999999999999999999999*0", 2.5, 1 }, { "7,5", 7.5, 2 } };

    for (auto [typed, value, gestureCount] : cases)
    {
        knob.textBox.setText (typed, juce::sendNotificationSync);
        EXPECT_EQ (knob.getValue(), value) << typed;
        EXPECT_EQ (knob.textBox.getText(), juce::String (value, 1) + " u") << typed;
        EXPECT_EQ (gestures, gestureCount) << typed;
    }
}

TEST_F (BoundKnob, ShiftOrAltChangedMidDragDoesNotJump)
{
    bind (gainID);
    knob.setShiftFactor (0.1f);

    press (100.0f);
    move (50.0f);
    const double beforeShift = knob.getValue();
    // 50 px x 0.004 x 48 = 9.6.
    EXPECT_NEAR (beforeShift, 50 * 0.004 * 48, 1.0e-4);

    // The shift change re-anchors, so a drag at the same point keeps the value.
    knob.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::shiftModifier));
    move (50.0f, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (knob.getValue(), beforeShift);
    move (40.0f, juce::ModifierKeys::shiftModifier);
    // 10 px more at the 0.1 shift factor: 10 x 0.004 x 48 x 0.1 = 0.192.
    EXPECT_NEAR (knob.getValue(), beforeShift + 10 * 0.004 * 48 * 0.1, 1.0e-4);

    const double beforeRelease = knob.getValue();
    knob.modifierKeysChanged (juce::ModifierKeys());
    move (40.0f);
    EXPECT_EQ (knob.getValue(), beforeRelease);

    // Alt also re-anchors, without a jump.
    knob.modifierKeysChanged (juce::ModifierKeys (juce::ModifierKeys::altModifier));
    move (40.0f, juce::ModifierKeys::altModifier);
    EXPECT_EQ (knob.getValue(), beforeRelease);
    release (40.0f);
}

TEST_F (BoundKnob, CommandClickResetsAndIgnoresTheFollowingDrag)
{
    bind (thresholdID);
    knob.resetValue = -6.0f;
    // The synchronous set sends -30 to the parameter first, so only the reset is counted after it.
    knob.setValue (-30.0, juce::sendNotificationSync);
    const int changes = processor.parameterChanges;

    press (50.0f, juce::ModifierKeys::commandModifier);
    EXPECT_EQ (knob.getValue(), -6.0);
    EXPECT_TRUE (knob.resetClicked);
    // The parameter shows -6 only after messages are pumped.
    pumpMessages();
    EXPECT_FLOAT_EQ (processor.plainValue (thresholdID), -6.0f);

    move (10.0f, juce::ModifierKeys::commandModifier);
    EXPECT_EQ (knob.getValue(), -6.0);
    release (10.0f);

    EXPECT_FALSE (knob.resetClicked);
    // Only the reset changed the parameter; the drag with command held sent nothing.
    EXPECT_EQ (processor.parameterChanges, changes + 1);
    EXPECT_EQ (processor.gestureBegins, 1);
    EXPECT_EQ (processor.gestureEnds, 1);
}

TEST_F (BoundKnob, DoubleClickWindowIsFourHundredMilliseconds)
{
    bind (gainID);

    // Right after construction a first press is a press.
    later (1);
    // The first press comes only 1 ms after the fixture's clock start, and it is not a
    // double-click.
    knob.mouseDown (mouse.at (50.0f, 50.0f, leftButton()));
    EXPECT_FALSE (knob.doubleClicked);
    EXPECT_EQ (processor.gestureBegins, 1);
    release (50.0f);
    EXPECT_EQ (processor.gestureEnds, 1);

    // 400 ms after the previous press: a double click, which opens and closes nothing.
    later (400);
    knob.mouseDown (mouse.at (50.0f, 50.0f, leftButton()));
    EXPECT_TRUE (knob.doubleClicked);
    release (50.0f);
    EXPECT_EQ (processor.gestureBegins, 1);
    EXPECT_EQ (processor.gestureEnds, 1);

    // 401 ms: two presses.
    later (401);
    knob.mouseDown (mouse.at (50.0f, 50.0f, leftButton()));
    EXPECT_FALSE (knob.doubleClicked);
    EXPECT_EQ (processor.gestureBegins, 2);
    release (50.0f);

    // The window is measured from the clock at the previous press to this event's time.
    later (1000);
    knob.mouseDown (mouse.at (50.0f, 50.0f, leftButton()));
    release (50.0f);
    // The previous press was at nowMs, and this event is stamped nowMs + 400 while the clock stays
    // where it is.
    knob.mouseDown (mouse.event ({ 50.0f, 50.0f }, leftButton(), clock.nowMs + 400));
    EXPECT_TRUE (knob.doubleClicked);
}

TEST_F (BoundKnob, DoubleClickOpensTheValueEditorWhenTextEntryIsAllowed)
{
    // Needs a real window; when rerunUnderVirtualDisplay returns true, this run ends early.
    if (rerunUnderVirtualDisplay())
        return;

    TestWindow window;
    window.addAndMakeVisible (knob);
    // textBox is added as a hidden child of the window, so it can be shown there.
    window.addChildComponent (knob.textBox);
    knob.textBox.setBounds (10, 150, 80, 20);
    bind (gainID);

    knob.mouseDoubleClick (mouse.at (50.0f, 50.0f));
    ASSERT_NE (knob.textBox.getCurrentTextEditor(), nullptr);
    EXPECT_TRUE (knob.textBox.isVisible());
    EXPECT_EQ (knob.textBox.getCurrentTextEditor()->getJustificationType(), juce::Justification::centredTop);
    EXPECT_NE (dynamic_cast<SliderTextBoxEditor*> (knob.textBox.getCurrentTextEditor()), nullptr);

    // Typing and confirming sets the value inside one gesture.
    knob.textBox.getCurrentTextEditor()->setText ("-3", false);
    // hideEditor(false) commits the typed -3 instead of discarding it.
    knob.textBox.hideEditor (false);
    EXPECT_EQ (knob.getValue(), -3.0);
    EXPECT_EQ (processor.gestureBegins, 1);
    EXPECT_EQ (processor.gestureEnds, 1);

    // With text entry off, a double-click opens no editor and leaves the box hidden.
    knob.textBox.textEntryEnabled = false;
    knob.textBox.setVisible (false);
    knob.mouseDoubleClick (mouse.at (50.0f, 50.0f));
    EXPECT_EQ (knob.textBox.getCurrentTextEditor(), nullptr);
    EXPECT_FALSE (knob.textBox.isVisible());
}

namespace
{
    // Records what the knob asks of its handle: isGraphHidden answers from graphHidden, alpha and
    // label visibility are stored, and repaints are counted.
    struct FakeHandle : public SliderLinkedHandle
    {
        bool graphHidden = false;
        float alpha = 0.4f;
        bool labelVisible = false;
        int repaints = 0;

        bool isGraphHidden() const override { return graphHidden; }
        void setHandleAlpha (float a) override { alpha = a; }
        void setValueLabelVisible (bool v) override { labelVisible = v; }
        void repaintHandle() override { ++repaints; }
    };
}

TEST_F (BoundKnob, HoverShowsTheValueBoxAndLightsTheLinkedHandle)
{
    bind (thresholdID);
    FakeHandle handle;
    knob.linkedHandle = &handle;
    // Hidden first, so that entering has something to show.
    knob.textBox.setVisible (false);

    knob.mouseEnter (mouse.at (50.0f, 50.0f));
    EXPECT_TRUE (knob.textBox.isVisible());
    EXPECT_EQ (handle.alpha, 1.0f);
    EXPECT_TRUE (handle.labelVisible);

    knob.mouseExit (mouse.at (150.0f, 50.0f));
    EXPECT_FALSE (knob.textBox.isVisible());
    EXPECT_EQ (handle.alpha, 0.4f);
    EXPECT_FALSE (handle.labelVisible);

    // With the graph hidden the handle stays idle; with text entry off the box stays hidden.
    handle.graphHidden = true;
    knob.textBox.textEntryEnabled = false;
    knob.mouseEnter (mouse.at (50.0f, 50.0f));
    EXPECT_FALSE (knob.textBox.isVisible());
    EXPECT_EQ (handle.alpha, 0.4f);
    EXPECT_FALSE (handle.labelVisible);
    // The two repaints come from the first enter and exit; the enter with the graph hidden adds
    // none.
    EXPECT_EQ (handle.repaints, 2);
}

TEST (MySlider, BindingOutcomesForMissingStateOrParameter)
{
    TestProcessor processor;
    TestKnob knob;

    // With no state, or no ID below, the gesture hook does nothing and gestureOpen stays false.
    knob.setParamAttachment (nullptr, gainID);
    knob.zephBeginGesture();
    EXPECT_FALSE (knob.gestureOpen);

    knob.setParamAttachment (&processor.apvts, {});
    knob.zephBeginGesture();
    EXPECT_FALSE (knob.gestureOpen);

    // An unknown ID leaves the slider unbound, with hooks that work.
    knob.setParamAttachment (&processor.apvts, "NO_SUCH_ID");
    EXPECT_EQ (knob.paramAttachment, nullptr);
    knob.zephBeginGesture();
    EXPECT_TRUE (knob.gestureOpen);
    // Even unbound, a gesture sets dragNotification, and ending it clears it.
    EXPECT_NE (knob.dragNotification, nullptr);
    knob.zephEndGesture();
    EXPECT_FALSE (knob.gestureOpen);
    EXPECT_EQ (knob.dragNotification, nullptr);

    // A bound slider takes the parameter's plain value and its range.
    processor.hostSets (thresholdID, -20.0f);
    // The host sets -20 first, so the binding has to read it back.
    knob.setParamAttachment (&processor.apvts, thresholdID);
    EXPECT_EQ (knob.getValue(), -20.0);
    EXPECT_EQ (knob.getMinimum(), -60.0);
    EXPECT_EQ (knob.getMaximum(), 0.0);
    EXPECT_NEAR (knob.getInterval(), 0.01, 1.0e-7);
    // Binding alone opens no gesture.
    EXPECT_EQ (processor.gestureBegins, 0);
}

TEST (MySlider, RebindingOrDestroyingDuringAGestureClosesTheHostGesture)
{
    TestProcessor processor;
    {
        TestKnob knob;
        knob.setParamAttachment (&processor.apvts, gainID);
        knob.zephBeginGesture();
        EXPECT_EQ (processor.gestureBegins, 1);

        // Rebinding while a gesture is open closes it on the old parameter first.
        knob.setParamAttachment (&processor.apvts, thresholdID);
        EXPECT_EQ (processor.gestureEnds, 1);
        EXPECT_FALSE (knob.gestureOpen);

        knob.zephBeginGesture();
        EXPECT_EQ (processor.gestureBegins, 2);
    }

    // Leaving the scope destroys the knob, which closes the second gesture.
    EXPECT_EQ (processor.gestureEnds, 2);
}

TEST (MySlider, SliderAlphaDimsTheLabelsOnly)
{
    TestKnob knob;
    knob.setSliderAlpha (0.5f);
    EXPECT_NEAR (knob.descLabel.getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (knob.minValueLabel.getAlpha(), 0.5f, 0.01f);
    EXPECT_NEAR (knob.maxValueLabel.getAlpha(), 0.5f, 0.01f);
    // textBox and the knob itself keep full alpha.
    EXPECT_EQ (knob.textBox.getAlpha(), 1.0f);
    EXPECT_EQ (knob.getAlpha(), 1.0f);

    // While shiftWheelFollowsDrag is true, setShiftFactor sets the wheel factor too; once it is
    // false, only the drag factor changes.
    knob.setShiftFactor (0.2f);
    EXPECT_EQ (knob.shiftWheelFactor, 0.2f);
    knob.shiftWheelFollowsDrag = false;
    knob.setShiftFactor (0.1f);
    EXPECT_EQ (knob.shiftDragFactor, 0.1f);
    EXPECT_EQ (knob.shiftWheelFactor, 0.2f);
}

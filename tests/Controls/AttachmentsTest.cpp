/*
 * Checks the two-way bindings between controls and processor state: a knob bound to a plain state
 * property, with and without undo and with value converters, and toggle buttons bound to a
 * property or to a host parameter. Each test builds a fresh TestProcessor, whose time property
 * starts at 10 and flag at false. It binds a control, drives it with synchronous notifications,
 * and reads the tree, the parameter, the undo manager's transaction count and the processor's
 * listener counters. A change must travel one way only and must never come back as a second write
 * or click.
 */
#include "ControlsTestSupport.h"
#include "Controls/ZephButtonAttachment.h"
#include "Controls/ZephButtonAttachment_NA.h"

using namespace ControlsTest;

namespace
{
    juce::NormalisableRange<double> percentRange() { return { 0.0, 100.0, (double) 0.01f }; }

    // Reads the property straight from the tree, past any binding, so the tests see what was
    // actually stored.
    double property (TestProcessor& p, const juce::String& id) { return p.apvts.state.getProperty (id); }
}

TEST (StateAttachments, UndoableSliderBindingRecordsOneTransactionPerGesture)
{
    TestProcessor processor;
    TestKnob knob;
    knob.setNA_ParamAttachment (&processor.apvts, timeProperty, percentRange(), 50.0, true, {}, {});
    // The knob shows the stored 10 unchanged because no converters are given; passing true hands
    // the processor's undo manager to the binding.
    EXPECT_NEAR (knob.getValue(), 10.0, 1.0e-5);
    EXPECT_EQ (knob.naAttachment.undoManager, &processor.undoManager);

    // Both value changes fall between one begin and one end, so the undo manager records a single
    // transaction that holds the last value, 40.
    knob.zephBeginGesture();
    knob.setValue (30.0, juce::sendNotificationSync);
    knob.setValue (40.0, juce::sendNotificationSync);
    knob.zephEndGesture();
    EXPECT_EQ (property (processor, timeProperty), 40.0);
    EXPECT_EQ (processor.transactions(), 1);

    knob.zephBeginGesture();
    knob.setValue (70.0, juce::sendNotificationSync);
    knob.zephEndGesture();
    EXPECT_EQ (processor.transactions(), 2);

    // Undoing the second gesture restores 40 in the tree, and the knob follows without any message
    // pump.
    processor.undoManager.undo();
    EXPECT_EQ (property (processor, timeProperty), 40.0);
    EXPECT_NEAR (knob.getValue(), 40.0, 1.0e-5);   // the binding updates synchronously
}

TEST (StateAttachments, SliderBindingWithoutUndoLeavesTheHooksToTheOwner)
{
    TestProcessor processor;
    TestKnob knob;
    knob.setNA_ParamAttachment (&processor.apvts, timeProperty, percentRange(), 50.0, false, {}, {});
    EXPECT_EQ (knob.naAttachment.undoManager, nullptr);

    // With no undo manager, beginning a gesture opens nothing, and each value change goes straight
    // to the tree without an undo step.
    knob.zephBeginGesture();
    EXPECT_FALSE (knob.gestureOpen);
    knob.setValue (55.0, juce::sendNotificationSync);
    EXPECT_EQ (property (processor, timeProperty), 55.0);
    EXPECT_EQ (processor.transactions(), 0);
    EXPECT_FALSE (processor.undoManager.canUndo());

    // Binding to a parameter afterwards destroys this binding.
    knob.setParamAttachment (&processor.apvts, gainID);
    EXPECT_EQ (knob.naAttachment.attachment, nullptr);
    knob.setValue (5.0, juce::sendNotificationSync);
    EXPECT_EQ (property (processor, timeProperty), 55.0);

    // A null state yields no binding of either kind, and the parameter binding made just before is
    // dropped as well.
    knob.setNA_ParamAttachment (nullptr, timeProperty, percentRange(), 50.0, true, {}, {});
    EXPECT_EQ (knob.paramAttachment, nullptr);
    EXPECT_EQ (knob.naAttachment.attachment, nullptr);
}

TEST (StateAttachments, ConvertersMapBothWaysWithoutEcho)
{
    TestProcessor processor;
    TestKnob knob;
    // One decimal, so slider value 40 reads "40.0" below.
    knob.textFromValueFunction = [] (double v) { return juce::String (v, 1); };

    // Deliberately not inverse to each other: an echo would show.
    auto toSlider = [] (const float& v) { return v * 2.0f; };
    auto toValue = [] (const float& p) { return p * 0.5f + 1.0f; };
    // Property 10 maps to slider 10 * 2 = 20.
    knob.setNA_ParamAttachment (&processor.apvts, timeProperty, percentRange(), 50.0, true, toSlider, toValue);
    EXPECT_NEAR (knob.getValue(), 20.0, 1.0e-5);

    // Slider 30 is stored as 30 * 0.5 + 1 = 16; if that write came back, the slider would move to
    // 32.
    knob.setValue (30.0, juce::sendNotificationSync);
    EXPECT_EQ (property (processor, timeProperty), 16.0);
    EXPECT_NEAR (knob.getValue(), 30.0, 1.0e-5);

    // Tree value 20 becomes slider 40; a write back would turn the property into 40 * 0.5 + 1 =
    // 21.
    processor.apvts.state.setProperty (timeProperty, 20.0, nullptr);
    EXPECT_NEAR (knob.getValue(), 40.0, 1.0e-5);
    EXPECT_EQ (property (processor, timeProperty), 20.0);
    EXPECT_EQ (knob.textBox.getText(), "40.0");
}

TEST (StateAttachments, SkewCentreInsideTheRangeSitsAtMidTravel)
{
    TestProcessor processor;
    TestKnob knob;

    // A centre of 25 in 0 to 100 gives skew log 0.5 / log 0.25 = 0.5, which puts 25 at half
    // travel.
    knob.setNA_ParamAttachment (&processor.apvts, timeProperty, percentRange(), 25.0, false, {}, {});
    EXPECT_NEAR (knob.valueToProportionOfLength (25.0), 0.5, 1.0e-9);
    EXPECT_DOUBLE_EQ (knob.getSkewFactor(), 0.5);

    // Centre 50 is the midpoint, so the skew is 1 and travel is linear: 30 sits at 0.3.
    knob.setNA_ParamAttachment (&processor.apvts, timeProperty, percentRange(), 50.0, false, {}, {});
    EXPECT_NEAR (knob.valueToProportionOfLength (30.0), 0.3, 1.0e-9);

    // A centre on an end of the range keeps the range's own skew.
    juce::NormalisableRange<double> skewed (0.0, 100.0, 0.0, 0.3);

    // 150 lies outside the range and, like both ends, leaves the range's skew of 0.3 in place.
    for (double centre : { 0.0, 100.0, 150.0 })
    {
        knob.setNA_ParamAttachment (&processor.apvts, timeProperty, skewed, centre, false, {}, {});
        EXPECT_DOUBLE_EQ (knob.getSkewFactor(), 0.3) << centre;
    }
}

TEST (StateAttachments, ButtonBindingFollowsTheFlagAndRunsTheClickActionOnce)
{
    TestProcessor processor;
    processor.apvts.state.setProperty (flagProperty, true, nullptr);
    juce::ToggleButton button;
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    // The Value writes through the processor's undo manager, and the attachment is handed the same
    // manager.
    auto value = processor.apvts.state.getPropertyAsValue (flagProperty, &processor.undoManager, true);
    // Building the binding sets the button from the stored true and fires onClick once.
    NA_ZephButtonParameterAttachment attachment (button, value, &processor.undoManager);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);

    // Two clicks, two undo steps.
    button.setToggleState (false, juce::sendNotificationSync);
    button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (processor.transactions(), 2);
    // Undo reverts only the second click, leaving one transaction and the button off.
    processor.undoManager.undo();
    EXPECT_FALSE ((bool) processor.apvts.state.getProperty (flagProperty));
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (processor.transactions(), 1);

    // A change of the property reaches the button once and is not written back.
    const int before = clicks;
    // Written with no undo manager, so any write back from the button would raise the transaction
    // count.
    processor.apvts.state.setProperty (flagProperty, true, nullptr);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, before + 1);
    EXPECT_EQ (processor.transactions(), 1);
}

TEST (StateAttachments, ButtonBindingWithoutUndoRecordsNothing)
{
    TestProcessor processor;
    juce::ToggleButton button;
    auto value = processor.apvts.state.getPropertyAsValue (flagProperty, nullptr, true);
    NA_ZephButtonParameterAttachment attachment (button, value, nullptr);
    EXPECT_FALSE (button.getToggleState());

    button.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE ((bool) processor.apvts.state.getProperty (flagProperty));
    EXPECT_FALSE (processor.undoManager.canUndo());
}

TEST (ParameterAttachments, ButtonClickSetsTheParameterWithoutAGestureOfItsOwn)
{
    TestProcessor processor;
    // The switch is on before the attachment exists, and the attachment starts the button from the
    // parameter's current value.
    processor.hostSets (switchID, 1.0f);
    const int changes = processor.parameterChanges;
    juce::ToggleButton button;
    ZephButtonParameterAttachment attachment (processor.parameter (switchID), button, &processor.undoManager);
    EXPECT_TRUE (button.getToggleState());

    // The click changes the parameter exactly once and sends the host no gesture begin.
    button.setToggleState (false, juce::sendNotificationSync);
    EXPECT_EQ (processor.plainValue (switchID), 0.0f);
    EXPECT_EQ (processor.parameterChanges, changes + 1);
    EXPECT_EQ (processor.gestureBegins, 0);

    // The host's change reaches the button; its click is not sent back.
    processor.hostSets (switchID, 1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (processor.parameterChanges, changes + 2);
}

#include "SwitchTestSupport.h"
#include "Controls/ZephButtonAttachment.h"

using namespace SwitchTest;

namespace
{
    struct Toggle : public ::testing::Test
    {
        FakeClock clock;
        PluginParams processor;
        ZephToggle_Button button;
        // Declared after the button and the clock, so both already exist when the Pointer is built
        // from them.
        Pointer pointer { button, clock };

        // A point inside the button's 30 by 16 bounds.
        const juce::Point<float> inside { 10.0f, 8.0f };

        Toggle()
        {
            button.setBounds (0, 0, 30, 16);
            button.setVisible (true);
        }
    };

    // A switch that only notes what reaches it.
    struct RecordingSwitch : public SwitchSlider
    {
        RecordingSwitch() : SwitchSlider (std::make_unique<SwitchFollower_LAF>()) {}

        juce::StringArray calls;

        void mouseEnter (const juce::MouseEvent&) override       { calls.add ("enter"); }
        void mouseExit (const juce::MouseEvent&) override        { calls.add ("exit"); }
        void mouseDown (const juce::MouseEvent&) override        { calls.add ("down"); }
        void mouseDrag (const juce::MouseEvent&) override        { calls.add ("drag"); }
        void mouseUp (const juce::MouseEvent&) override          { calls.add ("up"); }
        void mouseDoubleClick (const juce::MouseEvent&) override { calls.add ("double"); }
        void modifierKeysChanged (const juce::ModifierKeys&) override { calls.add ("modifiers"); }
        void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { calls.add ("wheel"); }
        // Left empty so the switch keeps whatever bounds the test gives it.
        void setSwitchBounds (const float&, const float&, const float&, const float&) override {}

        // Returns the events since the last call, joined by spaces, and clears them. Returns an
        // empty string when nothing arrived.
        juce::String take()
        {
            const auto joined = calls.joinIntoString (" ");
            calls.clear();
            return joined;
        }
    };

    struct CountingLook : public ZephTooggleButton_LAF
    {
        int sizeCalls = 0;

        // Counts each call and then forwards to the base class, so the rebuild still happens.
        void setButtonSize (float w, float h, const float& s) override
        {
            ++sizeCalls;
            ZephTooggleButton_LAF::setButtonSize (w, h, s);
        }
    };
}

//==============================================================================
TEST_F (Toggle, EveryPressIsOneHostGestureAndOneUndoStepWhetherOrNotItClicks)
{
    // Binding to a parameter also gives the button a pointer to that parameter, which is checked
    // below.
    button.setParamAttachment (&processor.apvts, FBACK_ID_03);
    EXPECT_FALSE (button.getWantsKeyboardFocus());
    EXPECT_EQ (button.parameter, &processor.parameter (FBACK_ID_03));

    struct Case { bool releaseOutside; bool onAfter; int transactions; };
    // Off becomes on after the first press. A release outside leaves the state on and adds no
    // transaction. The third press switches off. Transaction counts are cumulative: 1, 1, then 2.
    const Case cases[] { { false, true, 1 }, { true, true, 1 }, { false, false, 2 } };
    int gestures = 0;

    for (auto c : cases)
    {
        pointer.later();
        pointer.down (inside);
        EXPECT_TRUE (button.gestureOpen);

        if (c.releaseOutside)
        {
            pointer.drag ({ 80.0f, 40.0f });
            pointer.up ({ 80.0f, 40.0f });
        }
        else
        {
            pointer.up (inside);
        }

        ++gestures;
        EXPECT_FALSE (button.gestureOpen);
        // Begins and ends each rise by one per press, including the press released outside.
        EXPECT_EQ (processor.gestureBegins, gestures);
        EXPECT_EQ (processor.gestureEnds, gestures);
        EXPECT_EQ (button.getToggleState(), c.onAfter);
        EXPECT_EQ (processor.plainValue (FBACK_ID_03), c.onAfter ? 1.0f : 0.0f);
        ASSERT_TRUE (processor.settled());
        EXPECT_EQ (processor.transactions(), c.transactions);
    }

    // The host's change reaches the button without a gesture.
    processor.hostSets (FBACK_ID_03, 1.0f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (processor.gestureBegins, gestures);
}

TEST_F (Toggle, UndoablePropertyClicksAreSeparateUndoSteps)
{
    // The final argument asks for undo, and the test checks that the attachment then uses the
    // processor's undo manager.
    button.setNA_ParamAttachment (&processor.apvts, SC_SOURCE_ID, true);
    EXPECT_EQ (button.naAttachment.undoManager, &processor.undoManager);

    // Two clicks, on and then off, leave two separate transactions.
    pointer.click (inside);
    pointer.click (inside);
    EXPECT_FALSE (processor.property (SC_SOURCE_ID));
    EXPECT_EQ (processor.transactions(), 2);

    // Undoing the second click restores the property, and the button follows it.
    processor.undoManager.undo();
    EXPECT_TRUE (processor.property (SC_SOURCE_ID));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (processor.transactions(), 1);
    // A property binding never begins a host gesture.
    EXPECT_EQ (processor.gestureBegins, 0);
}

TEST_F (Toggle, PropertyWithoutUndoLeavesTheHooksToTheOwner)
{
    // Without undo there is no undo manager, so nothing is recorded for undo.
    button.setNA_ParamAttachment (&processor.apvts, SHOW_GRAPH_ID, false);
    EXPECT_EQ (button.naAttachment.undoManager, nullptr);

    int saves = 0;
    // zephEndGesture still runs once per press, even though no gesture is opened.
    button.zephEndGesture = [&] { ++saves; };

    pointer.later();
    pointer.down (inside);
    EXPECT_FALSE (button.gestureOpen);
    pointer.up (inside);

    EXPECT_TRUE (processor.property (SHOW_GRAPH_ID));
    EXPECT_FALSE (processor.undoManager.canUndo());
    EXPECT_EQ (saves, 1);
}

TEST_F (Toggle, RebindingReplacesTheOldBinding)
{
    button.setNA_ParamAttachment (&processor.apvts, AUDITION_ID, true);
    // Binding to a parameter drops the earlier property attachment, so the click below changes
    // only the parameter.
    button.setParamAttachment (&processor.apvts, AUTO_REL_ID_09);
    EXPECT_EQ (button.naAttachment.attachment, nullptr);

    pointer.click (inside);
    EXPECT_EQ (processor.plainValue (AUTO_REL_ID_09), 1.0f);
    EXPECT_FALSE (processor.property (AUDITION_ID));

    // No state: unbound with hooks that do nothing.
    button.setParamAttachment (nullptr, AUTO_REL_ID_09);
    EXPECT_EQ (button.paramAttachment.attachment, nullptr);
    EXPECT_EQ (button.parameter, nullptr);
    pointer.later();
    pointer.down (inside);
    EXPECT_FALSE (button.gestureOpen);
    pointer.up (inside);
    EXPECT_EQ (processor.plainValue (AUTO_REL_ID_09), 1.0f);

    // An ID the state does not hold: no attachment, but the press still opens and closes.
    button.setParamAttachment (&processor.apvts, "NO_SUCH_ID");
    EXPECT_EQ (button.paramAttachment.attachment, nullptr);
    pointer.later();
    pointer.down (inside);
    EXPECT_TRUE (button.gestureOpen);
    pointer.up (inside);
    EXPECT_FALSE (button.gestureOpen);
    EXPECT_EQ (processor.gestureBegins, 1);
}

TEST_F (Toggle, AGestureLeftOpenIsClosedWhenTheBindingGoes)
{
    for (bool destroy : { false, true })
    {
        auto other = std::make_unique<ZephToggle_Button>();
        other->setBounds (0, 0, 30, 16);
        other->setVisible (true);
        other->setParamAttachment (&processor.apvts, CH_LINK_ID_18);

        Pointer p { *other, clock };
        p.later();
        // The press leaves a gesture open, so ends trail begins by one.
        p.down (inside);
        const int begins = processor.gestureBegins;
        EXPECT_EQ (processor.gestureEnds, begins - 1);

        // Both destroying the button and rebinding it must close the open gesture.
        if (destroy)
            other.reset();
        else
            other->setParamAttachment (&processor.apvts, CH_LINK_ID_18);

        EXPECT_EQ (processor.gestureEnds, begins) << destroy;
    }
}

TEST_F (Toggle, TheLookRebuildsOnlyForANewScaleOrWhenForced)
{
    ZephToggle_Button counted (std::make_unique<CountingLook>());
    auto& look = static_cast<CountingLook&> (*counted.buttonLAF);
    EXPECT_EQ (&counted.getLookAndFeel(), &look);

    struct Step { float scale; bool force; int calls; };
    // The counts are cumulative. A repeat of the same scale adds no call, forcing adds one, and a
    // new scale adds one.
    const Step steps[] { { 1.0f, false, 1 }, { 1.0f, false, 1 }, { 1.0f, true, 2 }, { 2.0f, false, 3 }, { 2.0f, false, 3 } };

    for (auto step : steps)
    {
        // Cleared before each step, so only the scale or the force flag can cause a rebuild.
        look.needsRebuild = false;
        counted.setButtonSize (10.7f, 5.2f, 30.9f * step.scale, 16.99f, step.scale, step.force);
        EXPECT_EQ (look.sizeCalls, step.calls);
        EXPECT_EQ (look.scale, step.scale);
        EXPECT_EQ (counted.scale, step.scale);
        // Bounds are truncated: (10.7, 5.2) becomes (10, 5), the height 16.99 becomes 16, and the
        // width is 30 at scale 1 and 61 at scale 2.
        EXPECT_EQ (counted.getBounds(), juce::Rectangle<int> (10, 5, (int) (30.9f * step.scale), 16));
    }

    // The invisible button takes only its bounds.
    RecordingSwitch below;
    Pretend_Button pretend (below);
    // Even when forced, the pretend button takes only its bounds and leaves lastScale at -1.
    pretend.setButtonSize (1.9f, 2.9f, 60.5f, 16.5f, 2.0f, true);
    EXPECT_EQ (pretend.getBounds(), juce::Rectangle<int> (1, 2, 60, 16));
    EXPECT_EQ (pretend.lastScale, -1.0f);
}

//==============================================================================
TEST (PretendButton, HandsTheMouseToTheSwitchAndTogglesOnAClickInThePressColumn)
{
    FakeClock clock;
    RecordingSwitch below;
    Pretend_Button button (below);
    button.setBounds (0, 0, 60, 16);
    Pointer pointer { button, clock };
    int clicks = 0;
    button.onClick = [&] { ++clicks; };

    pointer.enter ({ 5.0f, 5.0f });
    EXPECT_EQ (below.take(), "enter");

    // Press and release in one column: a toggle, and the switch hears both.
    pointer.click ({ 10.0f, 8.0f });
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (clicks, 1);
    EXPECT_EQ (below.take(), "down up");

    // A drag that only moves vertically is not passed on; a sideways one is.
    pointer.later();
    pointer.down ({ 10.0f, 8.0f });
    // The first drag moves 0.3 sideways and 6 down and is not passed on. The second moves 15
    // sideways and is. Releasing in another column does not toggle.
    pointer.drag ({ 10.3f, 14.0f });
    pointer.drag ({ 25.0f, 8.0f });
    pointer.up ({ 25.0f, 8.0f });
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (below.take(), "down drag up");

    // Double clicks reach only a switch that shows its value box on hover.
    button.mouseDoubleClick (pointer.at ({ 10.0f, 8.0f }));
    EXPECT_EQ (below.take(), "");
    below.showTextBoxOnHover = true;
    button.mouseDoubleClick (pointer.at ({ 10.0f, 8.0f }));
    pointer.wheel ({ 10.0f, 8.0f }, 0.5f);
    button.mouseExit (pointer.at ({ 70.0f, 8.0f }));
    EXPECT_EQ (below.take(), "double wheel exit");
}

//==============================================================================
TEST (FilterButton, OnOffColoursTheFrequencyKnobAndTheSegments)
{
    PluginParams processor;
    TestKnob frequency;
    RecordingSwitch filterType;
    FILTER_Button button (filterType, frequency);
    bool clicksIntercepted = true, childrenIntercept = false;
    // The filter button lets clicks through to whatever lies under it.
    button.getInterceptsMouseClicks (clicksIntercepted, childrenIntercept);
    EXPECT_FALSE (clicksIntercepted);

    // Checks the knob's caption colour, whether the knob is enabled, and the switch's linked flag,
    // all against one on/off value.
    auto expectShows = [&] (bool on, const char* when)
    {
        EXPECT_EQ (frequency.descLabel.findColour (juce::Label::textColourId), on ? ZEPH_BEIGE : INACTIVE_BUTTON) << when;
        EXPECT_EQ (frequency.isEnabled(), on) << when;
        EXPECT_EQ ((bool) filterType.switchLAF->linkedButtonOn, on) << when;
    };

    expectShows (false, "built");

    // Right after binding, the loaded state shows.
    processor.hostSets (FILTER_ON_OFF_ID_15, 1.0f);
    button.setParamAttachment (&processor.apvts, FILTER_ON_OFF_ID_15);
    expectShows (true, "bound while on");

    for (bool on : { false, true, false })
    {
        // Each host change is shown without any press.
        processor.hostSets (FILTER_ON_OFF_ID_15, on ? 1.0f : 0.0f);
        expectShows (on, on ? "host on" : "host off");
    }

    // Wheel movement goes to the parent, not to the switch.
    FakeClock clock;
    Pointer pointer { button, clock };
    // A wheel move over the button must not reach the switch.
    pointer.wheel ({ 5.0f, 5.0f }, 0.5f);
    EXPECT_EQ (filterType.take(), "");
}

TEST (LookAheadButton, TheOverlayDragsTheTimeAndTheCaptionTogglesLookAhead)
{
    FakeClock clock;
    PluginParams processor;
    // Set on before binding, so the binding below starts out on.
    processor.apvts.state.setProperty (LAHEAD_BUTTON_ID, true, nullptr);

    SwitchLookAH lookAhead;
    LOOKAHEAD_Button button (lookAhead);
    // Before binding, the caption is grey.
    EXPECT_EQ (lookAhead.descLabel.findColour (juce::Label::textColourId), INACTIVE_BUTTON);

    // Range 0 to 100 with a step of 0.01, a default of 50, and undo enabled.
    lookAhead.setNA_ParamAttachment (&processor.apvts, LAHEAD_SLIDER_ID, { 0.0, 100.0, (double) 0.01f }, 50.0, true, {}, {});
    button.setNA_ParamAttachment (&processor.apvts, LAHEAD_BUTTON_ID, true);
    EXPECT_EQ (lookAhead.descLabel.findColour (juce::Label::textColourId), ZEPH_BEIGE);
    EXPECT_TRUE (lookAhead.switchLAF->linkedButtonOn);

    lookAhead.setBounds (0, 0, 60, 16);
    button.setBounds (lookAhead.getBounds());
    button.setVisible (true);

    // Pressing and dragging on the overlay moves the time; look-ahead stays on.
    Pointer pointer { button, clock };
    // A drag on the overlay sets the time. pumpUntil waits for the property to change from zero
    // before the value is checked.
    pointer.dragBy ({ 10.0f, 8.0f }, 30.0f);
    ASSERT_TRUE (pumpUntil ([&] { return (double) processor.apvts.state.getProperty (LAHEAD_SLIDER_ID) > 0.0; }));
    EXPECT_NEAR ((double) processor.apvts.state.getProperty (LAHEAD_SLIDER_ID), 20.0, 0.011);
    EXPECT_TRUE (button.getToggleState());
    // The look-ahead switch is not left pressed after the drag.
    EXPECT_FALSE (lookAhead.pressed);

    // A plain click on the overlay leaves look-ahead on.
    pointer.click ({ 10.0f, 8.0f });
    EXPECT_TRUE (button.getToggleState());

    // The caption, linked to the button, toggles look-ahead as one undo step.
    lookAhead.descLabel.linkedButton = &button;
    lookAhead.descLabel.clickToToggle = true;
    lookAhead.descLabel.setBounds (0, 0, 90, 14);
    const int before = processor.transactions();
    Pointer caption { lookAhead.descLabel, clock };
    caption.click ({ 20.0f, 7.0f });
    EXPECT_FALSE (processor.property (LAHEAD_BUTTON_ID));
    EXPECT_EQ (lookAhead.descLabel.findColour (juce::Label::textColourId), INACTIVE_BUTTON);
    EXPECT_FALSE (lookAhead.switchLAF->linkedButtonOn);
    // The caption click adds exactly one transaction.
    EXPECT_EQ (processor.transactions(), before + 1);

    // Undoing it turns look-ahead back on and restores the beige caption.
    processor.undoManager.undo();
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (lookAhead.descLabel.findColour (juce::Label::textColourId), ZEPH_BEIGE);
}

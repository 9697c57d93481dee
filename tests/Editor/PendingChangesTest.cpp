// A control change that the parameter-state object has not yet written into the state tree (it
// does so on its timer, up to half a second later) and a step taken at once after it: every
// step sees the change, as it would a moment later.

#include "EditorTestSupport.h"

#include "State/ZephStateFunctions.h"

using namespace EditorTest;

namespace
{
    float thresholdIn (const juce::ValueTree& tree)
    {
        return (float) tree.getChildWithProperty ("id", THRESH_ID_04).getProperty ("value");
    }
}

TEST (PendingChanges, TheNextStepSeesAControlChangeTheStateTreeHasNotReceivedYet)
{
    // The threshold starts at -6 dB in the live state, the A/B slot and the built-in default,
    // and is moved to -20 dB just before the step. No message is delivered in between, so the
    // framework's timer never writes the change itself.
    const struct
    {
        const char* what;
        std::function<void (OpenEditor&)> step;
        float threshold;   // the parameter after the step
    } cases[] {
        { "A/B and back: the other slot comes in whole, the slot left keeps the change",
          [] (OpenEditor& o)
          {
              click (o.e().abButton);
              EXPECT_NEAR (o.plain (THRESH_ID_04), -6.0f, 1.0e-4f);
              click (o.e().abButton);
          },
          -20.0f },
        { "Copy, then A/B: the copied slot holds the change",
          [] (OpenEditor& o) { click (o.e().copyButton); click (o.e().abButton); EXPECT_EQ (thresholdIn (o.processor->abStateVT), -20.0f); },
          -20.0f },
        { "undo: the change itself is undone",
          [] (OpenEditor& o) { o.e().undoButton.onClick(); }, -6.0f },
        { "the next preset, then undo: back to the change",
          [] (OpenEditor& o) { click (o.e().presetComboBox.nextPresetButton); o.e().undoButton.onClick(); }, -20.0f },
        { "\"Default\" chosen, whose threshold the tree still holds",
          [] (OpenEditor& o) { o.e().presetComboBox.myComboBox.setSelectedId (1, juce::sendNotificationSync); }, -6.0f },
        { "the host restores a chunk saved before the change",
          [] (OpenEditor& o)
          {
              juce::MemoryBlock chunk;
              ZephTeskAudioProcessor before;
              before.getStateInformation (chunk);
              o.processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
          },
          -6.0f },
        { "a preset file opened that holds what the tree still holds",
          [] (OpenEditor& o)
          {
              const auto file = ZephTest::home().getChildFile ("elsewhere/Six.zpr");
              ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
              ASSERT_TRUE (file.replaceWithText ("<PARAMETERS><PARAM id=\"THRESHOLD_ID\" value=\"-6.0\"/></PARAMETERS>"));
              o.e().presetComboBox.myComboBox.openPreset (file);
          },
          -6.0f },
    };

    for (const auto& c : cases)
    {
        ZephTest::resetHome();
        OpenEditor open;
        ASSERT_EQ (open.plain (THRESH_ID_04), -6.0f) << c.what;
        ASSERT_EQ (thresholdIn (open.processor->abStateVT), -6.0f) << c.what;
        open.e().copyButton.setEnabled (true);

        // As a drag of the knob does: a new undo step, then the value.
        open.processor->undoManager.beginNewTransaction();
        open.g().thresholdSlider.setValue (-20.0, juce::sendNotificationSync);
        ASSERT_EQ (open.plain (THRESH_ID_04), -20.0f) << c.what;

        c.step (open);

        EXPECT_NEAR (open.plain (THRESH_ID_04), c.threshold, 1.0e-4f) << c.what;

        // Once the pending values are written (as the framework's timer or a save does), the
        // state tree holds what the parameter does.
        EXPECT_NEAR (thresholdIn (open.processor->apvts.copyState()), c.threshold, 1.0e-4f) << c.what;
    }
}

TEST (PendingChanges, TheHostsChangesStayOutOfTheUndoHistory)
{
    // A control change, then a host automating two parameters for a while (each write of the
    // pending values as the framework's timer or a step makes it): only the control change is
    // undoable, the undo history does not grow with the automation, and undo and redo leave
    // the automated parameters where the host put them.
    ZephTest::resetHome();
    OpenEditor open;
    auto& undo = open.processor->undoManager;
    ASSERT_EQ (open.plain (THRESH_ID_04), -6.0f);

    undo.beginNewTransaction();
    open.g().thresholdSlider.setValue (-20.0, juce::sendNotificationSync);
    open.processor->flushParameterChanges();
    const auto actions = undo.getNumActionsInCurrentTransaction();
    EXPECT_GE (actions, 1);

    const auto automate = [&open] (int rounds)
    {
        for (int i = 0; i < rounds; ++i)
        {
            open.hostSets (RATIO_ID_05, 2.0f + (float) (i % 50) * 0.1f);
            open.hostSets (ATTACK_ID_07, 5.0f + (float) (i % 40));
            open.processor->flushParameterChanges();
        }
    };

    automate (500);
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), actions);
    const auto ratio = open.plain (RATIO_ID_05), attack = open.plain (ATTACK_ID_07);
    const auto inTree = [&open] (const juce::String& id) { return (float) open.processor->apvts.state.getChildWithProperty ("id", id).getProperty ("value"); };
    EXPECT_EQ (inTree (RATIO_ID_05), ratio);
    EXPECT_EQ (inTree (ATTACK_ID_07), attack);

    // The framework's own timer writes the host's values the same way.
    open.hostSets (RATIO_ID_05, 3.5f);
    EXPECT_TRUE (ControlsTest::pumpUntil ([&] { return inTree (RATIO_ID_05) == open.plain (RATIO_ID_05); }));
    EXPECT_EQ (undo.getNumActionsInCurrentTransaction(), actions);

    open.e().undoButton.onClick();
    EXPECT_NEAR (open.plain (THRESH_ID_04), -6.0f, 1.0e-4f);
    EXPECT_EQ (open.plain (RATIO_ID_05), 3.5f);
    EXPECT_EQ (open.plain (ATTACK_ID_07), attack);

    // Automation after an undo leaves the redo in place.
    ASSERT_TRUE (undo.canRedo());
    automate (3);
    EXPECT_TRUE (undo.canRedo());
    open.e().redoButton.onClick();
    EXPECT_NEAR (open.plain (THRESH_ID_04), -20.0f, 1.0e-4f);
}

TEST (PendingChanges, EachControlGestureIsItsOwnUndoStepHoweverSoonTheNextFollows)
{
    // A typed threshold, then at once (before the framework's timer has written it into the
    // state tree) a gesture on another control: two undo steps, the later undone first.
    const struct
    {
        const char* what;
        std::function<void (OpenEditor&)> second;
        std::function<bool (OpenEditor&)> secondDone;   // the second change is in effect
    } cases[] {
        { "a typed ratio",
          [] (OpenEditor& o) { auto& s = o.g().ratioSlider; s.textBox.setText ("2", juce::dontSendNotification); s.labelTextChanged (&s.textBox); },
          [] (OpenEditor& o) { return std::abs (o.plain (RATIO_ID_05) - 7.0f * std::log10 (2.0f)) < 1.0e-3f; } },
        { "the feedback button",
          [] (OpenEditor& o) { click (o.g().feedbackButton); },
          [] (OpenEditor& o) { return o.plain (FBACK_ID_03) > 0.5f; } },
        { "the side-chain source button",
          [] (OpenEditor& o) { click (o.g().scSourceButton); },
          [] (OpenEditor& o) { return (bool) o.property (SC_SOURCE_ID); } },
        { "a range-end label of the knee",
          [] (OpenEditor& o) { auto& l = o.g().kneeSlider.maxValueLabel; click (l); },
          [] (OpenEditor& o) { return o.plain (KNEE_ID_06) > 1.0f; } },
    };

    for (const auto& c : cases)
    {
        ZephTest::resetHome();
        OpenEditor open;
        ASSERT_EQ (open.plain (THRESH_ID_04), -6.0f) << c.what;
        ASSERT_FALSE (c.secondDone (open)) << c.what;

        auto& threshold = open.g().thresholdSlider;
        threshold.textBox.setText ("-20", juce::dontSendNotification);
        threshold.labelTextChanged (&threshold.textBox);
        ASSERT_EQ (open.plain (THRESH_ID_04), -20.0f) << c.what;

        c.second (open);
        ASSERT_TRUE (c.secondDone (open)) << c.what;

        open.e().undoButton.onClick();
        EXPECT_FALSE (c.secondDone (open)) << c.what;
        EXPECT_NEAR (open.plain (THRESH_ID_04), -20.0f, 1.0e-4f) << c.what;

        open.e().undoButton.onClick();
        EXPECT_NEAR (open.plain (THRESH_ID_04), -6.0f, 1.0e-4f) << c.what;

        open.e().redoButton.onClick();
        open.e().redoButton.onClick();
        EXPECT_NEAR (open.plain (THRESH_ID_04), -20.0f, 1.0e-4f) << c.what;
        EXPECT_TRUE (c.secondDone (open)) << c.what;
    }
}

TEST (PendingChanges, AnotherInstancesControlChangeLeavesThisHostsChangesOutOfTheUndoHistory)
{
    // Two instances in one host: the host automates the second (its audio thread sets the
    // parameter) just while a control of the first hands its change to a parameter. The
    // automation is not the second's editor change: its undo history stays empty, and an undo
    // there would not take the automated value back.
    ZephTest::resetHome();
    OpenEditor a, b;
    auto& undoB = b.processor->undoManager;
    b.processor->flushParameterChanges();
    ASSERT_FALSE (undoB.canUndo());

    struct AutomateOther : juce::AudioProcessorParameter::Listener
    {
        explicit AutomateOther (OpenEditor& o) : other (o) {}
        void parameterValueChanged (int, float) override { other.hostSets (RATIO_ID_05, 8.0f); }
        void parameterGestureChanged (int, bool) override {}
        OpenEditor& other;
    } automateB { b };

    auto& thresholdA = a.parameter (THRESH_ID_04);
    thresholdA.addListener (&automateB);
    a.processor->undoManager.beginNewTransaction();
    a.g().thresholdSlider.setValue (-20.0, juce::sendNotificationSync);
    thresholdA.removeListener (&automateB);

    ASSERT_EQ (b.plain (RATIO_ID_05), 8.0f);
    b.processor->flushParameterChanges();
    EXPECT_EQ ((float) b.processor->apvts.state.getChildWithProperty ("id", RATIO_ID_05).getProperty ("value"), 8.0f);
    EXPECT_FALSE (undoB.canUndo());
    EXPECT_EQ (undoB.getNumActionsInCurrentTransaction(), 0);
}

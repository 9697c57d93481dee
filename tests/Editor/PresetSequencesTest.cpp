// Sequences of preset loads, edits, A/B switches, copies, undos and redos in the open editor,
// with the editor closed and opened again between steps: the preset bar, the A/B button and
// the Copy button must keep showing what is live.

#include "EditorTestSupport.h"

#include "FakePeer.h"
#include "../State/PresetBarTestSupport.h"
#include "State/ZephStateFunctions.h"

using namespace EditorTest;

namespace
{
    const juce::String thresholdID { THRESH_ID_04 };

    // Gives the text of a preset file that sets only the threshold parameter to the given value;
    // the PresetEditor below hands it to PresetBarTest::presetHome with the thresholds it is built
    // from.
    juce::String presetText (float threshold)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS>\n  <PARAM id=\"THRESHOLD_ID\" value=\""
             + juce::String (threshold) + "\"/>\n</PARAMETERS>\n";
    }

    // A tree with no child of that id gives an invalid child, whose missing property reads as 0
    // here rather than failing.
    float thresholdOf (const juce::ValueTree& tree)
    {
        return (float) tree.getChildWithProperty ("id", thresholdID).getProperty ("value");
    }

    // are_AP_VT_state_the_same is asked both ways round, so two trees count as the same only when
    // each passes the comparison against the other.
    bool same (juce::ValueTree a, juce::ValueTree b)
    {
        return are_AP_VT_state_the_same (a, b) && are_AP_VT_state_the_same (b, a);
    }

    // A processor whose preset folder holds files at menu ids 2 .. n + 1, with its editor open.
    struct PresetEditor
    {
        juce::File folder;
        std::unique_ptr<OpenEditor> open;

        // The preset folder is made in the initialiser list, so it already holds its files when
        // the editor, and the processor it opens, are created in the body.
        explicit PresetEditor (std::initializer_list<float> thresholds)
            : folder (PresetBarTest::presetHome (thresholds, presetText))
        {
            open = std::make_unique<OpenEditor>();
        }

        // The editor is closed before the undo history is cleared, and queued messages run last,
        // so nothing from this instance is left waiting when the next one is built.
        ~PresetEditor()
        {
            open->close();
            open->processor->undoManager.clearUndoHistory();
            pumpMessages();
        }

        juce::File fileAt (int id) const { return PresetBarTest::presetFileAt (folder, id); }

        ZephTeskAudioProcessor& p() { return *open->processor; }
        ZephTeskAudioProcessorEditor& e() { return open->e(); }
        PresetComboBox& bar() { return e().presetComboBox; }
        juce::ValueTree live() { return p().apvts.state; }
        juce::UndoManager& um() { return p().undoManager; }

        // Closes the editor and opens a new one on the same processor, so whatever the new editor
        // shows can only come from what the processor kept.
        void reopen()
        {
            open->close();
            open->open();
        }

        // With sendNotificationSync the preset is loaded before choose returns, so a check right
        // after sees its result.
        void choose (int id) { bar().myComboBox.setSelectedId (id, juce::sendNotificationSync); }

        // Writes the threshold straight into the live tree through the undo manager, after a new
        // transaction, so each edit is one undo step of its own and no parameter or timer is
        // involved.
        void edit (float threshold)
        {
            um().beginNewTransaction();
            live().getChildWithProperty ("id", thresholdID).setProperty ("value", (double) threshold, &um());
        }

        // The bar marks a preset changed since it was loaded by drawing its name at alpha 0xBF; an
        // unmarked name is drawn at 0xFF, as the factory-preset test checks.
        bool shownModified() { return bar().myComboBox.textColour.getAlpha() == 0xBF; }
    };

    // What the user sees and what is live after a step.
    struct Seen
    {
        juce::ValueTree live, slot;
        int shownId;
        bool abOn;
    };
}

TEST (PresetSequences, UndoAndRedoPassThroughWhatWasShownAfterEachStepAcrossReopenedEditors)
{
    for (int seed = 1; seed <= 40; ++seed)
    {
        PresetEditor s ({ -12.0f, -20.0f, -30.0f });
        juce::Random random (seed);
        juce::StringArray steps;

        // The trees are copied, so later steps cannot alter what was recorded for this one.
        const auto look = [&s]
        {
            return Seen { s.live().createCopy(), s.p().abStateVT.createCopy(), s.bar().myComboBox.getSelectedId(),
                          s.e().abButton.getToggleState() };
        };

        // seen[k] is what was live after the k-th recorded step; position is the entry now in
        // effect, and an undo or redo moves it one back or one forward.
        std::vector<Seen> seen { look() };
        size_t position = 0;

        const auto check = [&] (const juce::String& where)
        {
            auto& e = s.e();
            auto& menu = s.bar().myComboBox;

            // The bar shows the preset the live state records, by its name, with the marker the
            // state keeps for the next editor; the A/B button shows the live slot.
            EXPECT_EQ (menu.getSelectedId(), (int) s.live()[INDEX_OF_CHOOSEN_PRESET_ID]) << where;
            // The box's text must be the menu item of the selected id, not a stale or typed name.
            EXPECT_EQ (menu.getText(), menu.getItemText (menu.indexOfItemId (menu.getSelectedId()))) << where;
            EXPECT_EQ (s.shownModified(), ! (bool) s.live()[IS_ALL_PRESET_VALUES_ID]) << where;
            EXPECT_EQ (e.abButton.getToggleState(), s.p().abToggleState) << where;

            const auto& expected = seen[position];
            EXPECT_TRUE (same (s.live(), expected.live)) << where;
            EXPECT_TRUE (same (s.p().abStateVT, expected.slot)) << where;
            EXPECT_EQ (menu.getSelectedId(), expected.shownId) << where;
            EXPECT_EQ (e.abButton.getToggleState(), expected.abOn) << where;
        };

        for (int i = 0; i < 24; ++i)
        {
            // Kinds 0 to 5 are the named steps; 6, the default, reopens the editor.
            const int kind = random.nextInt (7);
            bool recorded = true, undoneOrRedone = false;

            switch (kind)
            {
                case 0:
                {
                    // Thresholds run from -1 to -50. If the drawn value equals the live one, say
                    // -12 against -12, it becomes -12.5, because setting an unchanged property
                    // adds no undo step and would leave position ahead of the history.
                    auto t = -1.0f - (float) random.nextInt (50);
                    if (t == thresholdOf (s.live()))
                        t -= 0.5f;
                    s.edit (t);
                    steps.add ("edit");
                    break;
                }
                // Id 1 is the built-in "Default" entry and ids 2 to 4 the three preset files.
                case 1:  { const int id = 1 + random.nextInt (4); s.choose (id); steps.add ("preset " + juce::String (id)); break; }
                case 2:  click (s.e().abButton); steps.add ("A/B"); break;
                // Copy is enabled first so the click goes through whatever state the button was
                // left in.
                case 3:  s.e().copyButton.setEnabled (true); click (s.e().copyButton); steps.add ("copy"); break;
                case 4:
                    recorded = false;
                    steps.add ("undo");
                    pumpMessages();
                    // Position moves only when an undo actually happened, keeping it in line with
                    // the undo manager.
                    if (s.um().canUndo()) { click (s.e().undoButton); --position; undoneOrRedone = true; }
                    break;
                case 5:
                    recorded = false;
                    steps.add ("redo");
                    pumpMessages();
                    if (s.um().canRedo()) { click (s.e().redoButton); ++position; undoneOrRedone = true; }
                    break;
                // A reopen must change nothing, so it is not recorded and the check compares
                // against the entry already in effect.
                default:
                    recorded = false;
                    steps.add ("reopen");
                    s.reopen();
                    break;
            }

            // Messages are delivered after a random half of the steps, so the checks run both with
            // and without queued updates delivered.
            if (random.nextBool())
                pumpMessages();

            if (recorded)
            {
                // A new step drops the entries past position, as it drops the redo steps: with 6
                // entries and position 3, the resize leaves 4, the push makes 5 and position
                // becomes 4.
                seen.resize (position + 1);
                seen.push_back (look());
                ++position;
            }

            const auto where = "seed " + juce::String (seed) + ": " + steps.joinIntoString (", ");
            check (where);

            // Undo and redo bring Copy and the marker in step with the live state.
            if (undoneOrRedone)
            {
                EXPECT_EQ (s.e().copyButton.isEnabled(), ! are_AP_VT_state_the_same (s.p().abStateVT, s.live())) << where;
                EXPECT_EQ (s.shownModified(), ! are_AP_VT_state_the_same (s.bar().loadedPresetVT, s.live())) << where;
            }

            // Stops at the first failing seed, so the reported step list belongs to one sequence
            // only.
            if (::testing::Test::HasFailure())
                return;
        }

        // Then all the way back and all the way forward again.
        const auto where = "seed " + juce::String (seed) + ": " + steps.joinIntoString (", ");

        // Undoes back to entry 0, checking each entry on the way, then redoes forward to the last
        // one.
        while (position > 0)
        {
            pumpMessages();
            click (s.e().undoButton);
            --position;
            check (where + "; undone to step " + juce::String ((int) position));
        }

        while (position + 1 < seen.size())
        {
            pumpMessages();
            click (s.e().redoButton);
            ++position;
            check (where + "; redone to step " + juce::String ((int) position));
        }

        if (::testing::Test::HasFailure())
            return;
    }
}

TEST (PresetSequences, AfterAnABSwitchTheMarkerJudgesTheLiveSlotByThePresetItShows)
{
    // Preset 01 (-12) goes into slot A and preset 02 (-20) into slot B; then switches, edits
    // and a copy. After each step: the preset shown and whether it is marked, the same again
    // once the editor has been closed and opened.
    PresetEditor s ({ -12.0f, -20.0f });

    // id is the menu id the bar must show after the step, and modified is whether its name must be
    // marked.
    const struct { const char* step; std::function<void()> run; int id; bool modified; } steps[] {
        { "preset 01 in A",        [&] { s.choose (2); },                       2, false },
        { "to B, as it opened",    [&] { click (s.e().abButton); },             1, false },
        { "preset 02 in B",        [&] { s.choose (3); },                       3, false },
        { "to A",                  [&] { click (s.e().abButton); },             2, false },
        { "A edited",              [&] { s.edit (-40.0f); },                    2, true },
        { "to B",                  [&] { click (s.e().abButton); },             3, false },
        { "to A",                  [&] { click (s.e().abButton); },             2, true },
        { "undo",                  [&] { pumpMessages(); click (s.e().undoButton); }, 3, false },
        { "redo",                  [&] { pumpMessages(); click (s.e().redoButton); }, 2, true },
        { "edited A copied to B",  [&] { click (s.e().copyButton); },           2, true },
        { "to B",                  [&] { click (s.e().abButton); },             2, true },
        { "B edited",              [&] { s.edit (-44.0f); },                    2, true },
        { "to A",                  [&] { click (s.e().abButton); },             2, true },
        { "undo",                  [&] { pumpMessages(); click (s.e().undoButton); }, 2, true },
        { "undo the edit in B",    [&] { pumpMessages(); click (s.e().undoButton); }, 2, true },
    };

    juce::String where;

    for (const auto& step : steps)
    {
        where << step.step << "; ";
        step.run();

        EXPECT_EQ (s.bar().myComboBox.getSelectedId(), step.id) << where;
        EXPECT_EQ (s.shownModified(), step.modified) << where;
        EXPECT_EQ (s.shownModified(), ! are_AP_VT_state_the_same (s.bar().loadedPresetVT, s.live())) << where;

        // The toggle is read before the reopen so the new editor can be held to it.
        const bool abOn = s.e().abButton.getToggleState();
        s.reopen();
        EXPECT_EQ (s.bar().myComboBox.getSelectedId(), step.id) << where << "reopened";
        EXPECT_EQ (s.shownModified(), step.modified) << where << "reopened";
        EXPECT_EQ (s.e().abButton.getToggleState(), abOn) << where << "reopened";
    }
}

TEST (PresetSequences, AStateRestoredWhileTheEditorIsOpenShowsItsPresetAsAReopenedEditorWould)
{
    // Whether the saved state was edited after its preset was loaded.
    for (bool edited : { false, true })
    {
        PresetEditor s ({ -12.0f, -20.0f, -30.0f });
        s.choose (3);
        if (edited)
            s.edit (-44.0f);

        juce::MemoryBlock chunk;
        s.p().getStateInformation (chunk);

        s.choose (2);
        s.edit (-2.0f);
        click (s.e().abButton);
        // The chunk is restored while preset 01 is loaded with an edit and the A/B button has been
        // switched, so every part of what is shown has to change.
        s.p().setStateInformation (chunk.getData(), (int) chunk.getSize());

        const auto where = edited ? "edited" : "as loaded";
        const auto look = [&s]
        {
            auto& e = s.e();
            return std::make_tuple (s.bar().myComboBox.getSelectedId(), s.bar().myComboBox.getText(), s.shownModified(),
                                    thresholdOf (s.bar().loadedPresetVT), e.copyButton.isEnabled(), e.abButton.getToggleState());
        };

        const auto shown = look();
        EXPECT_EQ (std::get<0> (shown), 3) << where;
        EXPECT_EQ (std::get<2> (shown), edited) << where;
        // The bar's loaded preset is the file at id 3, which holds -20, whether or not the live
        // state was edited after it.
        EXPECT_EQ (std::get<3> (shown), -20.0f) << where;
        EXPECT_EQ (thresholdOf (s.live()), edited ? -44.0f : -20.0f) << where;

        s.reopen();
        EXPECT_EQ (look(), shown) << where;
    }
}

TEST (PresetSequences, EveryFactoryPresetLoadsUnmarkedAndStaysSoOnceTheParametersSettle)
{
    // A first run: the factory presets installed, the menu built from them.
    ZephTest::resetHome();
    OpenEditor open;
    auto& e = open.e();
    auto& p = *open.processor;
    auto& menu = e.presetComboBox.myComboBox;
    // More than 20 factory presets are expected, so a menu that failed to build fails here rather
    // than passing an empty loop.
    ASSERT_GT (menu.lastItemId, 20);

    for (int id = 1; id <= menu.lastItemId; ++id)
    {
        menu.setSelectedId (id, juce::sendNotificationSync);
        // The step count taken right after the load; the write-back that follows must not add to
        // it.
        const auto steps = p.undoManager.getNumActionsInCurrentTransaction();

        // The parameter-state object writes its parameters back into the tree on its timer.
        ControlsTest::pumpUntil ([] { return false; }, 150);

        const auto where = menu.getText();
        EXPECT_EQ (menu.textColour.getAlpha(), 0xFF) << where;
        EXPECT_TRUE ((bool) p.apvts.state[IS_ALL_PRESET_VALUES_ID]) << where;
        EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), steps) << where;
        EXPECT_TRUE (are_AP_VT_state_the_same (e.presetComboBox.loadedPresetVT, p.apvts.state)) << where;
    }

    // The same teardown as PresetEditor's destructor: close, clear the history, deliver what is
    // left.
    open.close();
    p.undoManager.clearUndoHistory();
    pumpMessages();
}

TEST (PresetSequences, ABoxAnsweredAfterTheEditorClosedChangesNothing)
{
    // Delete asks first; OK with the editor still open, or after it closed.
    for (bool closeFirst : { false, true })
    {
        PresetEditor s ({ -12.0f, -20.0f });
        s.choose (2);

        // The box is modal; the loop waits until it has actually appeared before answering it.
        s.bar().myComboBox.askAndDeletePreset();
        ASSERT_TRUE (ControlsTest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

        if (closeFirst)
        {
            s.open->close();
            pumpMessages();
        }

        // 1 answers the box with OK.
        if (auto* box = juce::Component::getCurrentlyModalComponent())
            box->exitModalState (1);

        pumpMessages();
        // The file is gone only when OK came with the editor still open; after the close, the
        // answer deletes nothing.
        EXPECT_EQ (s.fileAt (2).existsAsFile(), closeFirst) << closeFirst;
        EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0) << closeFirst;

        // Opened again so the PresetEditor destructor has an editor to close.
        if (closeFirst)
            s.open->open();
    }
}

TEST (PresetSequences, AChooserOpenWhenTheEditorClosesGoesWithIt)
{
    PresetEditor s ({ -12.0f, -20.0f });
    const auto before = s.live().createCopy();

    // On screen, as a chooser needs its parent to be; the editor closes while the chooser is open.
    auto window = std::make_unique<ZephTest::FakeWindow> (s.e());
    s.bar().myComboBox.chooseAndOpenPreset();
    ASSERT_TRUE (ControlsTest::pumpUntil ([] { return juce::Component::getCurrentlyModalComponent() != nullptr; }));

    s.open->close();
    pumpMessages();
    window.reset();

    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
    // Closing with the chooser open must leave the live state exactly as it was before the chooser
    // was opened.
    EXPECT_TRUE (s.live().isEquivalentTo (before));
    s.open->open();
}

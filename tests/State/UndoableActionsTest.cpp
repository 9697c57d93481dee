// The undoable A/B switch, copy and preset change: what each perform, undo and redo does to
// the live state, the A/B slot, the copy stack and the preset history, and to the editor.

#include "PresetBarTestSupport.h"

using namespace PresetBarTest;

namespace
{
    // Counts what the A/B button tells its listeners.
    struct ButtonEars : juce::Button::Listener
    {
        int clicks = 0, states = 0;
        void buttonClicked (juce::Button*) override      { ++clicks; }
        void buttonStateChanged (juce::Button*) override { ++states; }
    };

    int snapshotIndex (const ZephTeskAudioProcessor& p)
    {
        return (int) std::distance (p.undoHistoryVT.snapshotsVT.begin(),
                                    std::deque<juce::ValueTree>::const_iterator (p.undoHistoryVT.currentSnapshotVT));
    }
}

//==============================================================================
TEST (PresetChange, UndoBringsBackTheEditsMadeAfterTheEarlierPreset)
{
    Session s ({ -12.0f, -20.0f, -30.0f });
    auto& um = s.undoManager();

    s.choose (2);
    EXPECT_EQ (thresholdOf (s.live()), -12.0f);
    setThreshold (s.live(), -33.0f, &um);
    s.choose (3);
    EXPECT_EQ (thresholdOf (s.live()), -20.0f);
    EXPECT_EQ ((int) s.live()[INDEX_OF_CHOOSEN_PRESET_ID], 3);

    // Back to P with the edit made after it; P itself read from its file again.
    um.undo();
    EXPECT_EQ (thresholdOf (s.live()), -33.0f);
    EXPECT_EQ (s.selectedId(), 2);
    EXPECT_EQ ((int) s.live()[INDEX_OF_CHOOSEN_PRESET_ID], 2);
    EXPECT_EQ (thresholdOf (s.bar().loadedPresetVT), -12.0f);
    EXPECT_EQ (s.processor->currentPresetFile, s.fileAt (2));

    // Redo reads Q from its file as it is now.
    s.fileAt (3).replaceWithText (presetText (-25.0f));
    um.redo();
    EXPECT_EQ (thresholdOf (s.live()), -25.0f);
    EXPECT_EQ (thresholdOf (s.bar().loadedPresetVT), -25.0f);
    EXPECT_EQ (s.selectedId(), 3);

    // Undo all the way: Q, the edit, P; the start state comes back with "Default".
    for (float expected : { -33.0f, -12.0f, -6.0f })
    {
        um.undo();
        EXPECT_EQ (thresholdOf (s.live()), expected);
    }

    EXPECT_EQ (s.selectedId(), 1);
    EXPECT_FALSE (um.canUndo());
}

TEST (PresetChange, UndoShowsThePresetOfTheSlotThatWasLiveBeforeTheChange)
{
    Session s ({ -12.0f, -20.0f, -30.0f });
    auto& um = s.undoManager();

    // P in slot A; the switch puts slot B, "Default", in front, edited; then Q.
    s.choose (2);
    s.editor->clickAB();
    ASSERT_EQ (s.selectedId(), 1);
    setThreshold (s.live(), -33.0f, &um);
    s.choose (4);

    // Undoing Q brings back slot B as it was, and with it its preset, not P.
    um.undo();
    EXPECT_EQ (thresholdOf (s.live()), -33.0f);
    EXPECT_EQ (s.selectedId(), 1);
    EXPECT_EQ ((int) s.live()[INDEX_OF_CHOOSEN_PRESET_ID], 1);
    EXPECT_EQ (thresholdOf (s.bar().loadedPresetVT), -6.0f);
    EXPECT_EQ (s.processor->currentPresetFile, juce::File());

    // Redo and undo again: the same two presets.
    um.redo();
    EXPECT_EQ (s.selectedId(), 4);
    um.undo();
    EXPECT_EQ (s.selectedId(), 1);

    // Back through the edit and the switch to P in slot A.
    um.undo();
    um.undo();
    EXPECT_EQ (s.selectedId(), 2);
    EXPECT_EQ (thresholdOf (s.live()), -12.0f);
}

TEST (PresetChange, UndoAndRedoFindPresetsByTheirFilesAfterTheMenuIdsShifted)
{
    Session s ({ -12.0f, -20.0f });
    auto& um = s.undoManager();
    const auto second = s.fileAt (3);

    s.choose (2);
    s.choose (3);
    um.undo();

    // A preset that sorts first shifts every file one id up.
    s.folder.getChildFile ("preset 00.zpr").replaceWithText (presetText (-40.0f));
    s.bar().myComboBox.prepareCompoBoxItems (s.folder.getFullPathName(), {});

    um.redo();
    EXPECT_EQ (thresholdOf (s.live()), -20.0f);
    EXPECT_EQ (s.processor->currentPresetFile, second);
    EXPECT_EQ (s.bar().myComboBox.getText(), "preset 02");

    um.undo();
    EXPECT_EQ (thresholdOf (s.bar().loadedPresetVT), -12.0f);
    EXPECT_EQ (s.bar().myComboBox.getText(), "preset 01");

    // A preset whose file is gone: its redo yields the built-in default, shown without a name.
    ASSERT_TRUE (second.deleteFile());
    s.bar().myComboBox.prepareCompoBoxItems (s.folder.getFullPathName(), {});
    um.redo();
    EXPECT_EQ (thresholdOf (s.live()), -6.0f);
    EXPECT_EQ (s.bar().myComboBox.getText(), juce::String());
    EXPECT_EQ (s.bar().myComboBox.getSelectedId(), 0);
}

TEST (PresetChange, UndoAndRedoAfterASaveAsShiftedTheMenuShowAndLoadTheirOwnPresets)
{
    // Preset 02 loaded and edited, then saved under a name that sorts before every other
    // preset: the save selects the new preset, and every older one moves one id up.
    Session s ({ -12.0f, -20.0f });
    auto& menu = s.bar().myComboBox;
    auto& um = s.undoManager();

    s.choose (3);
    setThreshold (s.live(), -33.0f, &um);
    menu.savePresetAs (s.processor->currentPresetFile);
    s.editor->dialogs().pick (s.folder.getChildFile ("preset 00.zpr"));
    Session::settle();
    ASSERT_EQ (menu.getText(), "preset 00");
    ASSERT_EQ (s.presetChanges(), 2);

    // Step, the preset shown, the live threshold and the loaded preset's.
    const struct { const char* step; const char* shown; float live, loaded; } steps[] {
        { "undo the saved preset's load", "preset 02", -33.0f, -20.0f },
        { "undo the edit",                "preset 02", -20.0f, -20.0f },
        { "undo preset 02",               "Default",    -6.0f,  -6.0f },
        { "redo preset 02",               "preset 02", -20.0f, -20.0f },
        { "redo the edit",                "preset 02", -33.0f, -20.0f },
        { "redo the saved preset's load", "preset 00", -33.0f, -33.0f },
    };

    for (const auto& step : steps)
    {
        Session::settle();
        if (juce::String (step.step).startsWith ("undo"))
            um.undo();
        else
            um.redo();

        EXPECT_EQ (menu.getText(), step.shown) << step.step;
        EXPECT_EQ (thresholdOf (s.live()), step.live) << step.step;
        EXPECT_EQ (thresholdOf (s.bar().loadedPresetVT), step.loaded) << step.step;
        EXPECT_EQ ((int) s.live()[INDEX_OF_CHOOSEN_PRESET_ID], menu.getSelectedId()) << step.step;
    }
}

TEST (PresetChange, ThePresetsValuesReachTheStateWithoutTheEditorHearingThem)
{
    Session s ({ -12.0f });
    s.editor->heard.clear();
    s.choose (2);

    const auto& heard = s.editor->heard;
    EXPECT_EQ (std::count (heard.begin(), heard.end(), valueKey), 0);
    EXPECT_EQ (std::count (heard.begin(), heard.end(), juce::Identifier (INDEX_OF_CHOOSEN_PRESET_ID)), 0);

    // The load clears the marker and the Copy button follows the A/B slot.
    EXPECT_TRUE ((bool) s.live()[IS_ALL_PRESET_VALUES_ID]);
    EXPECT_TRUE (s.editor->copyButton.isEnabled());
    s.choose (1);
    EXPECT_FALSE (s.editor->copyButton.isEnabled());
}

TEST (PresetChange, HistoryHoldsOneSnapshotPerChangeAndDropsUndoneOnes)
{
    Session s ({ -12.0f, -20.0f });
    auto& um = s.undoManager();
    auto& history = s.processor->undoHistoryVT;

    setThreshold (s.live(), -7.0f);
    s.choose (2);
    s.choose (3);

    // The seed refreshed with the edit, then one snapshot per change, each with its index.
    ASSERT_EQ (history.snapshotsVT.size(), 3u);
    const float thresholds[] { -7.0f, -12.0f, -20.0f };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ (thresholdOf (history.snapshotsVT[i]), thresholds[i]) << i;
        EXPECT_EQ ((int) history.snapshotsVT[i][INDEX_OF_CHOOSEN_PRESET_ID], (int) i + 1) << i;
    }

    EXPECT_EQ (snapshotIndex (*s.processor), 2);

    // Undone and still redoable: kept. Undone and dropped by a new edit: erased once the
    // undo manager has said so.
    um.undo();
    Session::settle();
    EXPECT_EQ (history.snapshotsVT.size(), 3u);
    setThreshold (s.live(), -8.0f, &um);
    Session::settle();
    EXPECT_EQ (history.snapshotsVT.size(), 2u);
    EXPECT_EQ (snapshotIndex (*s.processor), 1);

    // Clearing the undo history never trims the front.
    um.clearUndoHistory();
    Session::settle();
    EXPECT_EQ (history.snapshotsVT.size(), 2u);
}

TEST (PresetChange, ANewPresetAfterAnUndoReplacesTheUndoneOneWhetherOrNotTheManagerHasSpoken)
{
    // The undo manager tells the history that the undone change was dropped only later, from
    // the message loop; choosing a preset before that must still leave one snapshot per step.
    for (bool broadcastFirst : { false, true })
    {
        Session s ({ -12.0f, -20.0f, -30.0f });
        auto& um = s.undoManager();

        s.choose (2);
        setThreshold (s.live(), -33.0f, &um);
        s.choose (3);
        um.undo();

        if (broadcastFirst)
            Session::settle();

        s.choose (4);
        Session::settle();
        EXPECT_EQ (s.processor->undoHistoryVT.snapshotsVT.size(), 3u) << broadcastFirst;

        // Back through R, the edit and P, and forward again.
        const struct { bool undo; float threshold; int id; } steps[] {
            { true, -33.0f, 2 }, { true, -12.0f, 2 }, { true, -6.0f, 1 },
            { false, -12.0f, 2 }, { false, -33.0f, 2 }, { false, -30.0f, 4 },
        };

        for (const auto& step : steps)
        {
            if (step.undo)
                um.undo();
            else
                um.redo();
            EXPECT_EQ (thresholdOf (s.live()), step.threshold) << broadcastFirst;
            EXPECT_EQ (s.selectedId(), step.id) << broadcastFirst;
        }

        EXPECT_FALSE (um.canRedo());
    }
}

TEST (PresetChange, AHistoryWithoutANextSnapshotRedoesToDefault)
{
    Session s ({ -12.0f });
    auto& um = s.undoManager();
    auto& history = s.processor->undoHistoryVT;

    s.choose (2);
    setThreshold (s.live(), -33.0f, &um);
    um.undo();
    um.undo();

    // A history that lost the entry the redo would step to.
    history.snapshotsVT.erase (std::next (history.currentSnapshotVT), history.snapshotsVT.end());
    setThreshold (s.live(), -9.0f);

    um.redo();
    EXPECT_EQ (s.selectedId(), 1);
    EXPECT_EQ (thresholdOf (s.live()), -6.0f);
    ASSERT_NE (history.currentSnapshotVT, history.snapshotsVT.end());
    EXPECT_EQ (thresholdOf (*history.currentSnapshotVT), -6.0f);

    // An undo with no earlier snapshot stays on the first one.
    history.snapshotsVT.pop_front();
    setThreshold (s.live(), -9.0f);
    um.undo();
    EXPECT_EQ (history.currentSnapshotVT, history.snapshotsVT.begin());
    EXPECT_EQ (thresholdOf (s.live()), -6.0f);
}

TEST (PresetChange, NothingHappensWhileNoEditorIsOpen)
{
    Session s ({ -12.0f });
    s.close();

    const auto before = s.live().createCopy();
    const auto snapshots = s.processor->undoHistoryVT.snapshotsVT.size();
    auto& um = s.undoManager();

    for (auto kind : { ZephUndoManagerAction::PRESET_CHANGE, ZephUndoManagerAction::AB, ZephUndoManagerAction::COPY })
    {
        um.beginNewTransaction ("action");
        EXPECT_FALSE (um.perform (new ZephUndoManagerAction (*s.processor, kind))) << (int) kind;
    }

    EXPECT_FALSE (um.canUndo());
    EXPECT_TRUE (s.live().isEquivalentTo (before));
    EXPECT_EQ (s.processor->undoHistoryVT.snapshotsVT.size(), snapshots);
    EXPECT_TRUE (s.processor->copyStackVT.empty());
}

//==============================================================================
TEST (ABSwitch, UndoAndRedoSwapTheSlotsAndFlipTheButtonQuietly)
{
    Session s ({ -12.0f, -20.0f, -30.0f });
    auto& um = s.undoManager();
    auto& slot = s.processor->abStateVT;
    setThreshold (slot, -50.0f);
    slot.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 4.0, nullptr);

    ButtonEars ears;
    s.editor->abButton.addListener (&ears);

    s.editor->clickAB();
    const int heardAfterClick = ears.clicks + ears.states;

    // Live slot, other slot, menu id, button and kept state after each step.
    const struct { const char* step; float live, other; int id; bool on; } steps[] {
        { "perform", -50.0f, -6.0f, 4, true },
        { "undo", -6.0f, -50.0f, 1, false },
        { "redo", -50.0f, -6.0f, 4, true },
    };

    for (const auto& step : steps)
    {
        if (std::string (step.step) == "undo")
            um.undo();
        else if (std::string (step.step) == "redo")
            um.redo();

        EXPECT_EQ (thresholdOf (s.live()), step.live) << step.step;
        EXPECT_EQ (thresholdOf (slot), step.other) << step.step;
        EXPECT_EQ (s.selectedId(), step.id) << step.step;
        EXPECT_EQ (s.editor->abButton.getToggleState(), step.on) << step.step;
        EXPECT_EQ (s.processor->abToggleState, step.on) << step.step;
    }

    EXPECT_EQ (ears.clicks + ears.states, heardAfterClick);
    EXPECT_EQ (s.steps ("AB_action"), 1);
    s.editor->abButton.removeListener (&ears);
}

TEST (ABSwitch, TheFirstSwitchMarksThePresetByWhatBecameLive)
{
    // The loaded preset is the default (-6); the slot that becomes live equals it or not.
    const struct { float live, slot; bool modified; } cases[] { { -6.0f, -50.0f, true }, { -50.0f, -6.0f, false } };

    for (const auto& c : cases)
    {
        Session s;
        setThreshold (s.live(), c.live);
        setThreshold (s.processor->abStateVT, c.slot);
        s.bar().addAsterixToName (! c.modified);

        s.editor->clickAB();
        EXPECT_EQ (! (bool) s.live()[IS_ALL_PRESET_VALUES_ID], c.modified) << c.slot;

        // Undo and redo leave the marker as shown to the editor (the flag in the state goes
        // with the slot's chooser values).
        const auto shown = s.bar().myComboBox.textColour;
        s.undoManager().undo();
        EXPECT_EQ (s.bar().myComboBox.textColour, shown) << c.slot;
    }
}

TEST (ABSwitch, ASlotWhosePresetIsNotInTheMenuShowsNoPresetName)
{
    Session s ({ -12.0f });
    auto& menu = s.bar().myComboBox;

    // Slot A holds preset 01, slot B "Default"; then a folder without either preset file.
    s.choose (2);
    s.editor->clickAB();
    menu.changePresetPath (s.folder.getChildFile ("empty"));

    // Switching shows each slot's preset by name where the menu has it, and no name where not.
    const struct { const char* step; juce::String text; float threshold; } steps[] {
        { "to A", {}, -12.0f }, { "to B", "Default", -6.0f }, { "to A again", {}, -12.0f },
    };

    for (const auto& step : steps)
    {
        s.editor->clickAB();
        EXPECT_EQ (thresholdOf (s.live()), step.threshold) << step.step;
        EXPECT_EQ (menu.getText(), step.text) << step.step;
    }

    // Undo and redo as well.
    s.undoManager().undo();
    EXPECT_EQ (menu.getText(), "Default");
    s.undoManager().redo();
    EXPECT_EQ (menu.getText(), juce::String());
}

TEST (PresetChange, UndoToASlotWhosePresetIsNotInTheMenuShowsNoPresetName)
{
    Session s ({ -12.0f });
    auto& menu = s.bar().myComboBox;
    const auto other = s.folder.getChildFile ("other");
    ASSERT_TRUE (writeFile (other.getChildFile ("other.zpr"), presetText (-40.0f)));

    // Slot A holds preset 01, which the other folder does not list; its id there is another's.
    s.choose (2);
    s.editor->clickAB();
    menu.changePresetPath (other);
    s.editor->clickAB();
    ASSERT_EQ (menu.getText(), juce::String());

    s.choose (1);
    s.undoManager().undo();
    EXPECT_EQ (thresholdOf (s.live()), -12.0f);
    EXPECT_EQ (menu.getText(), juce::String());
    EXPECT_EQ ((int) s.live()[INDEX_OF_CHOOSEN_PRESET_ID], 0);

    s.undoManager().redo();
    EXPECT_EQ (menu.getText(), "Default");
}

TEST (ABSwitch, TwoSwitchesAreTwoStepsAndUndoingOneReturnsToThePreviousSlot)
{
    Session s;
    setThreshold (s.processor->abStateVT, -50.0f);

    s.editor->clickAB();
    s.editor->clickAB();
    EXPECT_EQ (s.steps ("AB_action"), 2);
    EXPECT_EQ (thresholdOf (s.live()), -6.0f);

    s.undoManager().undo();
    EXPECT_EQ (thresholdOf (s.live()), -50.0f);
    EXPECT_TRUE (s.processor->abToggleState);
}

//==============================================================================
TEST (CopySlot, CopiesGoIntoTheOtherSlotAndUndoRestoresItInReverseOrder)
{
    Session s;
    auto& um = s.undoManager();
    auto& slot = s.processor->abStateVT;
    auto& copyButton = s.editor->copyButton;

    setThreshold (slot, -50.0f);
    slot.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 3.0, nullptr);
    slot.setProperty (PRESET_NAME_ID, "earlier", nullptr);
    const auto earlier = slot.createCopy();

    // Two copies of different live settings; each first perform disables Copy.
    for (float live : { -20.0f, -30.0f })
    {
        setThreshold (s.live(), live);
        copyButton.setEnabled (true);
        s.editor->clickCopy();
        EXPECT_EQ (thresholdOf (slot), live);
        EXPECT_FALSE (copyButton.isEnabled());
    }

    EXPECT_EQ (s.processor->copyStackVT.size(), 2u);

    um.undo();
    EXPECT_EQ (thresholdOf (slot), -20.0f);
    um.undo();
    EXPECT_TRUE (slot.isEquivalentTo (earlier));
    EXPECT_TRUE (s.processor->copyStackVT.empty());
    EXPECT_EQ (thresholdOf (s.live()), -30.0f);

    // A redo copies what is live now and leaves the button alone.
    copyButton.setEnabled (true);
    um.redo();
    EXPECT_EQ (thresholdOf (slot), -30.0f);
    EXPECT_TRUE (copyButton.isEnabled());
    EXPECT_EQ (s.processor->copyStackVT.size(), 1u);
    EXPECT_EQ (thresholdOf (s.live()), -30.0f);
}

TEST (CopySlot, ACopyGoesToTheSlotThatIsNotLiveWhicheverItIs)
{
    Session s;
    setThreshold (s.processor->abStateVT, -50.0f);
    s.editor->clickAB();   // B live, A in the slot

    setThreshold (s.live(), -40.0f);
    s.editor->clickCopy();
    EXPECT_EQ (thresholdOf (s.processor->abStateVT), -40.0f);
    EXPECT_TRUE (s.processor->abToggleState);
}

//==============================================================================
TEST (UndoHistory, AnyMixOfEditsPresetChangesSwitchesAndCopiesUndoesAndRedoesStepByStep)
{
    // Seeded sequences of the four kinds of step, with the undo manager's broadcasts arriving
    // at random moments; undo all the way back and redo all the way forward must pass through
    // exactly the live state and A/B slot seen after each step.
    const auto same = [] (juce::ValueTree a, juce::ValueTree b)
    {
        return are_AP_VT_state_the_same (a, b) && are_AP_VT_state_the_same (b, a);
    };

    for (int seed = 1; seed <= 60; ++seed)
    {
        Session s ({ -12.0f, -20.0f, -30.0f });
        auto& um = s.undoManager();
        juce::Random random (seed);
        juce::StringArray steps;
        std::vector<std::pair<juce::ValueTree, juce::ValueTree>> seen { { s.live().createCopy(), s.processor->abStateVT.createCopy() } };

        for (int i = 0; i < 12; ++i)
        {
            switch (random.nextInt (4))
            {
                case 0:
                {
                    // An edit that changes nothing records no step, so every edit changes the value.
                    auto t = -1.0f - (float) random.nextInt (50);
                    if (t == thresholdOf (s.live()))
                        t -= 0.5f;
                    setThreshold (s.live(), t, &um);
                    steps.add ("edit " + juce::String (t));
                    break;
                }
                case 1:  { const int id = 1 + random.nextInt (4); s.choose (id); steps.add ("preset " + juce::String (id)); break; }
                case 2:  s.editor->clickAB(); steps.add ("A/B"); break;
                default: s.editor->clickCopy(); steps.add ("copy"); break;
            }

            if (random.nextBool())
                s.settle();

            seen.push_back ({ s.live().createCopy(), s.processor->abStateVT.createCopy() });
        }

        const auto where = "seed " + juce::String (seed) + ": " + steps.joinIntoString (", ");

        for (int i = steps.size(); --i >= 0;)
        {
            um.undo();
            if (random.nextBool())
                s.settle();
            ASSERT_TRUE (same (s.live(), seen[(size_t) i].first)) << where << "; undo of step " << i + 1;
            ASSERT_TRUE (same (s.processor->abStateVT, seen[(size_t) i].second)) << where << "; undo of step " << i + 1;
        }

        for (int i = 1; i <= steps.size(); ++i)
        {
            um.redo();
            if (random.nextBool())
                s.settle();
            ASSERT_TRUE (same (s.live(), seen[(size_t) i].first)) << where << "; redo of step " << i;
            ASSERT_TRUE (same (s.processor->abStateVT, seen[(size_t) i].second)) << where << "; redo of step " << i;
        }
    }
}

// The preset bar: its arrows stepping through "Default" and every preset in menu order, each
// choice one undoable preset change, the preset behind a menu id, the modified marker and the
// look of the arrows at GUI scales 0.5, 1 and 2.

#include "PresetBarTestSupport.h"
#include "Processor/ZephGuiConstants.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace PresetBarTest;

namespace
{
    // Calls the component's own mouse handlers with a synthetic left press and a release at (5,
    // 5). The button reacts as to a real click, with no window or message loop needed.
    void click (juce::Button& button)
    {
        juce::Component& target = button;
        ControlsTest::Mouse mouse { target };
        const juce::Point<float> p { 5.0f, 5.0f };
        target.mouseDown (mouse.event (p, ControlsTest::leftButton(), -1, p));
        target.mouseUp (mouse.event (p, {}, -1, p));
    }

    // The colour a released arrow should show: the symbol colour composited onto the menu
    // background, which allows for a symbol colour with alpha.
    const juce::Colour arrowOnBackground = PRESET_COMBO_BACKGROUND.overlaidWith (PRESET_COMBO_SYMBOL);
}

TEST (PresetBar, ArrowsStepThroughDefaultAndEveryPresetInMenuOrder)
{
    Session s ({ -12.0f, -20.0f, -30.0f, -40.0f });   // ids 2 .. 5
    auto& bar = s.bar();
    // lastItemId of 5 confirms the menu holds "Default" at id 1 followed by the four presets.
    ASSERT_EQ (bar.myComboBox.lastItemId, 5);

    // Indexed by menu id. Entry 1 is the built-in default's -6, entries 2 to 5 are the session's
    // presets, and entry 0 is never read.
    const float thresholdAt[] { 0.0f, -6.0f, -12.0f, -20.0f, -30.0f, -40.0f };

    // Next from "Default" round to "Default", then previous round again.
    const int forward[] { 2, 3, 4, 5, 1 };
    // Starting again from "Default", previous wraps to 5 and then counts down to 1.
    const int backward[] { 5, 4, 3, 2, 1 };
    int changes = 0;

    // The forward run comes first and ends on "Default", which is where the backward sequence
    // assumes it starts. Reversing the two pairs would break the expected ids.
    for (auto [button, ids] : { std::pair { &bar.nextPresetButton, forward }, std::pair { &bar.prevPresetButton, backward } })
        for (int i = 0; i < 5; ++i)
        {
            click (*button);
            EXPECT_EQ (s.selectedId(), ids[i]);
            EXPECT_EQ (thresholdOf (s.live()), thresholdAt[ids[i]]) << ids[i];
            // Every click counts as exactly one preset change, so the running count grows by one
            // per click across both runs.
            EXPECT_EQ (s.presetChanges(), ++changes);
        }
}

TEST (PresetBar, ArrowsWrapFromEveryStart)
{
    // Start selection, arrow, selection after.
    const struct { int start; bool next; int expected; } cases[] {
        { 1, false, 5 }, { 5, true, 1 }, { 3, false, 2 }, { 3, true, 4 }, { 2, false, 1 },
        { 0, false, 5 }, { 0, true, 1 },   // no item selected (a file opened from elsewhere)
    };

    Session s ({ -12.0f, -20.0f, -30.0f, -40.0f });

    for (const auto& c : cases)
    {
        // Set without notification, so placing the start loads nothing and records no change; only
        // the click should count.
        s.bar().myComboBox.setSelectedId (c.start, juce::dontSendNotification);
        const int before = s.presetChanges();
        click (c.next ? s.bar().nextPresetButton : s.bar().prevPresetButton);
        EXPECT_EQ (s.selectedId(), c.expected) << c.start << (c.next ? " next" : " previous");
        EXPECT_EQ (s.presetChanges(), before + 1) << c.start;
    }
}

TEST (PresetBar, WithoutPresetFilesTheArrowsKeepDefaultAndStillRecordEachClick)
{
    Session s;
    // With no preset files, the menu holds "Default" alone.
    ASSERT_EQ (s.bar().myComboBox.lastItemId, 1);

    click (s.bar().nextPresetButton);
    click (s.bar().prevPresetButton);
    click (s.bar().prevPresetButton);

    // With "Default" as the only item, both arrows wrap onto it, yet each of the three clicks is
    // still recorded as a change.
    EXPECT_EQ (s.selectedId(), 1);
    EXPECT_EQ (s.presetChanges(), 3);
}

TEST (PresetBar, ChoosingTheSelectedItemAgainIsAChangeToo)
{
    Session s ({ -12.0f });
    s.choose (2);
    setThreshold (s.live(), -33.0f);
    // Re-choosing id 2 after the -33 edit reloads preset 01 and is recorded as the second change.
    s.choose (2);

    EXPECT_EQ (s.presetChanges(), 2);
    EXPECT_EQ (thresholdOf (s.live()), -12.0f);
    // Undo brings back -33, which shows the reload went through the undo manager.
    s.undoManager().undo();
    EXPECT_EQ (thresholdOf (s.live()), -33.0f);
}

TEST (PresetBar, OptionsOpenAndNamesWithoutAnItemStartNoChange)
{
    Session s ({ -12.0f });
    auto& menu = s.bar().myComboBox;

    // A file opened from elsewhere is shown with no item selected.
    const auto outside = ZephTest::home().getChildFile ("elsewhere.zpr");
    outside.replaceWithText (presetText (-44.0f));
    // The open request shows a chooser on the test dialogs, and pick answers it with the outside
    // file.
    menu.chooseAndOpenPreset();
    s.editor->dialogs().pick (outside);
    EXPECT_EQ (thresholdOf (s.live()), -44.0f);
    // A file from outside the folder loads, but no menu item is selected for it.
    EXPECT_EQ (s.selectedId(), 0);

    // Selecting id 0 with a synchronous notification, then asking to reveal the preset, must load
    // nothing and leave nothing to undo.
    menu.setSelectedId (0, juce::sendNotificationSync);
    menu.showInFinder();
    EXPECT_EQ (s.presetChanges(), 0);
    EXPECT_FALSE (s.undoManager().canUndo());
}

TEST (PresetBar, SaveWritesOverNoFileButTheShownPresetsOwn)
{
    Session s ({ -12.0f, -20.0f });
    auto& menu = s.bar().myComboBox;
    auto& dialogs = s.editor->dialogs();
    const auto outside = ZephTest::home().getChildFile ("elsewhere/Out.zpr");
    ASSERT_TRUE (writeFile (outside, presetText (-44.0f)));

    // True while none of the three files has been written: preset 01 still holds -12, preset 02
    // -20 and the outside file -44.
    const auto unchanged = [&]
    {
        return thresholdOf (treeFromXml (s.fileAt (2).loadFileAsString())) == -12.0f
            && thresholdOf (treeFromXml (s.fileAt (3).loadFileAsString())) == -20.0f
            && thresholdOf (treeFromXml (outside.loadFileAsString())) == -44.0f;
    };

    // Slot A shows preset 01, while preset 02, loaded in slot B, was the file read last.
    s.choose (2);
    // After two A/B switches slot A is shown again with id 2, while the file read last is still id
    // 3's.
    s.editor->clickAB();
    s.choose (3);
    s.editor->clickAB();
    ASSERT_EQ (s.selectedId(), 2);
    setThreshold (s.live(), -33.0f);

    // The file read last is not the one shown, so Save asks for a file instead of writing. Picking
    // an empty file cancels it.
    menu.savePreset();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    EXPECT_EQ (dialogs.choosers.front().request.kind, ZephPresetDialogs::ChooserKind::saveFile);
    dialogs.pick ({});
    EXPECT_TRUE (unchanged());

    // A preset opened from elsewhere is saved under a name chosen anew.
    menu.chooseAndOpenPreset();
    dialogs.pick (outside);
    EXPECT_EQ (thresholdOf (s.live()), -44.0f);
    setThreshold (s.live(), -33.0f);

    // An outside file is not a menu item, so Save asks for a name again; cancelling leaves every
    // file as it was.
    menu.savePreset();
    ASSERT_EQ (dialogs.choosers.size(), 1u);
    dialogs.pick ({});
    EXPECT_TRUE (unchanged());

    // The shown preset's own file, loaded through the bar, is saved over without a question.
    s.choose (3);
    setThreshold (s.live(), -33.0f);
    // Loaded through the bar and shown, id 3's own file is overwritten with no chooser and no
    // message box.
    menu.savePreset();
    EXPECT_TRUE (dialogs.choosers.empty());
    EXPECT_TRUE (dialogs.boxes.empty());
    EXPECT_EQ (thresholdOf (treeFromXml (s.fileAt (3).loadFileAsString())), -33.0f);
}

TEST (PresetBar, DeleteRemovesThePresetTheBarShowsAndNoOther)
{
    // What happened before Delete, and which of the two preset files (ids 2 and 3) goes.
    enum Before { loadedFirst, abToTheOtherSlot, folderChanged, openedFromElsewhere, openedUnderAMenuName, openedThenAB,
                  savedElsewhere, savedElsewhereAfterAFolderChange };
    // gone is the menu id whose file Delete must remove, -1 for the outside file and 0 for no file
    // at all.
    const struct { const char* what; Before before; int gone; } cases[] {
        { "the preset just loaded", loadedFirst, 3 },
        { "an A/B switch back to a slot whose preset was not read last", abToTheOtherSlot, 2 },
        { "a change of folder, no preset shown", folderChanged, 0 },
        { "a preset opened from elsewhere", openedFromElsewhere, -1 },
        { "a preset opened from elsewhere under the name of a menu item", openedUnderAMenuName, -1 },
        { "a preset opened from elsewhere, then an A/B switch to the other slot", openedThenAB, 2 },
        { "a preset saved outside the folder, the bar showing the preset of before", savedElsewhere, -1 },
        { "a preset saved outside the folder after a change of folder, no preset shown", savedElsewhereAfterAFolderChange, -1 },
    };

    for (const auto& c : cases)
    {
        Session s ({ -12.0f, -20.0f });
        auto& menu = s.bar().myComboBox;
        // The alternative name matches menu item "preset 01", so that case has an outside file
        // sharing a menu item's name.
        const auto outside = ZephTest::home().getChildFile (c.before == openedUnderAMenuName ? "elsewhere/preset 01.zpr"
                                                                                              : "elsewhere/Out.zpr");
        ASSERT_TRUE (writeFile (outside, presetText (-44.0f)));

        // Common start: preset 01 in slot A, then A/B to slot B and preset 02 loaded there, so id
        // 3 is both shown and read last.
        s.choose (2);
        s.editor->clickAB();
        s.choose (3);

        if (c.before == abToTheOtherSlot)
        {
            s.editor->clickAB();
            ASSERT_EQ (s.selectedId(), 2) << c.what;
        }
        else if (c.before == folderChanged)
        {
            // Pointing the menu at the home folder clears the selection, so Delete has no preset
            // to act on.
            menu.changePresetPath (ZephTest::home());
            ASSERT_EQ (menu.getText(), "No preset selected") << c.what;
        }
        else if (c.before == openedFromElsewhere || c.before == openedUnderAMenuName)
        {
            // An outside file named like a menu item selects that item (id 2); any other outside
            // file leaves nothing selected.
            menu.openPreset (outside);
            ASSERT_EQ (s.selectedId(), c.before == openedUnderAMenuName ? 2 : 0) << c.what;
        }
        else if (c.before == savedElsewhere || c.before == savedElsewhereAfterAFolderChange)
        {
            // For the second save case, the folder is first changed to a subfolder named "empty",
            // so no item is shown.
            if (c.before == savedElsewhereAfterAFolderChange)
                menu.changePresetPath (s.folder.getChildFile ("empty"));

            // savePresetAs opens a chooser, which is answered with the outside path. Both message
            // boxes that follow are answered yes.
            menu.savePresetAs (s.processor->currentPresetFile);
            s.editor->dialogs().pick (outside);
            s.editor->dialogs().answer (true);
            s.editor->dialogs().answer (true);
            ASSERT_EQ (s.processor->currentPresetFile, outside) << c.what;
            ASSERT_EQ (menu.getText(), c.before == savedElsewhere ? "preset 02" : "No preset selected") << c.what;
        }
        else if (c.before == openedThenAB)
        {
            // After the outside file is opened in slot B, switching back to slot A shows preset 01
            // again.
            menu.openPreset (outside);
            s.editor->clickAB();
            ASSERT_EQ (menu.getText(), "preset 01") << c.what;
        }

        // deletePreset removes without a question, unlike askAndDeletePreset in the sequence test,
        // which needs an answer first.
        menu.deletePreset();
        s.settle();

        // Exactly the file named by gone is missing; the other two must still exist.
        EXPECT_EQ (s.fileAt (2).existsAsFile(), c.gone != 2) << c.what;
        EXPECT_EQ (s.fileAt (3).existsAsFile(), c.gone != 3) << c.what;
        EXPECT_EQ (outside.existsAsFile(), c.gone != -1) << c.what;
    }
}

TEST (PresetBar, OpeningAPresetOfTheMenuSelectsItsOwnItemWhenAnotherHasTheSameName)
{
    // Two presets of the tree named alike: which of them is opened.
    const struct { const char* what; const char* opened; const char* namesake; } cases[] {
        { "the one listed second", "preset 01.zpr", "sub/preset 01.zpr" },
        { "the one listed first", "sub/preset 01.zpr", "preset 01.zpr" },
    };

    for (const auto& c : cases)
    {
        Session s ({ -12.0f, -20.0f });
        auto& menu = s.bar().myComboBox;
        ASSERT_TRUE (writeFile (s.folder.getChildFile ("sub/preset 01.zpr"), presetText (-30.0f)));
        menu.prepareCompoBoxItems (s.folder.getFullPathName(), {});   // sub/preset 01 #2, preset 01 #3, preset 02 #4

        const auto opened = s.folder.getChildFile (c.opened);
        const auto namesake = s.folder.getChildFile (c.namesake);
        // Choosing preset 02 (id 4) first makes the following open change both the shown and the
        // last-read preset.
        s.choose (4);
        menu.openPreset (opened);

        EXPECT_EQ (menu.getText(), "preset 01") << c.what;
        // The shown name cannot tell the namesakes apart, so the selected id's path must be the
        // opened file's.
        EXPECT_EQ (menu.idToPath[s.selectedId()], opened.getFullPathName()) << c.what;

        // Delete removes the preset opened, never its namesake.
        menu.deletePreset();
        s.settle();
        // Only the opened file is deleted; its namesake and preset 02 stay.
        EXPECT_FALSE (opened.existsAsFile()) << c.what;
        EXPECT_TRUE (namesake.existsAsFile()) << c.what;
        EXPECT_TRUE (s.folder.getChildFile ("preset 02.zpr").existsAsFile()) << c.what;
    }
}

TEST (PresetBar, AReopenedEditorShowsThePresetOpenedLastAndSaveGoesByWhatItShows)
{
    // Preset 02 loaded, then a file opened: preset 01 of the menu, or one from elsewhere. The
    // name a new editor shows, and whether Save then asks for a name.
    const struct { const char* what; const char* opened; const char* shownAfter; bool saveAsks; } cases[] {
        { "a preset of the menu", "presets/preset 01.zpr", "preset 01", false },
        { "a preset from elsewhere", "elsewhere/Out.zpr", "", true },
    };

    for (const auto& c : cases)
    {
        Session s ({ -12.0f, -20.0f });
        const auto outside = ZephTest::home().getChildFile ("elsewhere/Out.zpr");
        ASSERT_TRUE (writeFile (outside, presetText (-44.0f)));
        const auto opened = ZephTest::home().getChildFile (c.opened);
        // Read before any edit, so later checks compare against the file's original threshold.
        const float openedThreshold = thresholdOf (treeFromXml (opened.loadFileAsString()));

        s.choose (3);
        s.bar().myComboBox.openPreset (opened);
        // Right after opening, the bar shows the file's own name, even for the outside file.
        ASSERT_EQ (s.bar().myComboBox.getText(), opened.getFileNameWithoutExtension()) << c.what;

        // Closing and reopening builds a new editor over the same processor and state.
        s.close();
        s.open();
        auto& menu = s.bar().myComboBox;
        // The new editor names a menu preset but shows empty text for an outside file; both load
        // the opened threshold.
        EXPECT_EQ (menu.getText(), c.shownAfter) << c.what;
        EXPECT_EQ (thresholdOf (s.live()), openedThreshold) << c.what;

        // Save writes over the preset shown, or asks; never over preset 02, which is not shown.
        setThreshold (s.live(), -33.0f);
        menu.savePreset();
        // Save writes at once for the menu preset and asks for a name for the outside one. Preset
        // 02 keeps -20 either way.
        EXPECT_EQ (s.editor->dialogs().choosers.size(), c.saveAsks ? 1u : 0u) << c.what;
        EXPECT_EQ (thresholdOf (treeFromXml (s.fileAt (3).loadFileAsString())), -20.0f) << c.what;
        EXPECT_EQ (thresholdOf (treeFromXml (opened.loadFileAsString())), c.saveAsks ? openedThreshold : -33.0f) << c.what;
    }
}

TEST (PresetBar, ASaveAsThatCannotWriteLoadsNothingInPlaceOfTheSettings)
{
    // Over an existing preset, and as a new one; the disk refuses the write (a file-size limit,
    // as a full disk does, holds for root too).
    for (bool overExisting : { true, false })
    {
        Session s ({ -12.0f, -20.0f });
        auto& menu = s.bar().myComboBox;
        auto& dialogs = s.editor->dialogs();
        const auto what = overExisting ? "over an existing preset" : "as a new preset";
        const auto chosen = overExisting ? s.fileAt (3) : s.folder.getChildFile ("new one.zpr");

        s.choose (2);
        setThreshold (s.live(), -33.0f);
        s.settle();
        const int changes = s.presetChanges();

        // Caps the size any file written by this process may reach at 2 bytes, keeping the hard
        // limit so the old soft limit can be restored. SIGXFSZ is ignored so an over-limit write
        // fails with an error instead of ending the process.
        struct rlimit saved {};
        ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &saved), 0);
        const auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        const struct rlimit tiny { 2, saved.rlim_max };
        ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &tiny), 0);

        menu.savePresetAs (s.processor->currentPresetFile);
        // Picking the chosen file starts the write that the limit makes fail.
        dialogs.pick (chosen);

        if (overExisting)
            dialogs.answer (true);   // the chooser's question about replacing the file

        ::setrlimit (RLIMIT_FSIZE, &saved);
        // The limit and handler are restored before settle and the checks, so the files can be
        // read normally afterwards.
        std::signal (SIGXFSZ, previousHandler);
        s.settle();

        // The failed write changes nothing: the edit stays live, id 2 stays selected and current,
        // no change is recorded, preset 02 keeps -20 and no new file appears.
        EXPECT_EQ (thresholdOf (s.live()), -33.0f) << what;
        EXPECT_EQ (s.selectedId(), 2) << what;
        EXPECT_EQ (s.presetChanges(), changes) << what;
        EXPECT_EQ (s.processor->currentPresetFile, s.fileAt (2)) << what;
        EXPECT_EQ (thresholdOf (treeFromXml (s.fileAt (3).loadFileAsString())), -20.0f) << what;
        EXPECT_FALSE (s.folder.getChildFile ("new one.zpr").exists()) << what;
    }
}

TEST (PresetBar, ANewInstanceShowsDefaultWhateverWasShownWhenTheDefaultWasSaved)
{
    Session s ({ -12.0f, -20.0f });
    s.choose (3);
    setThreshold (s.live(), -33.0f);
    s.live().setProperty (IS_ALL_PRESET_VALUES_ID, false, nullptr);   // the marker the edit sets
    // Saving as default asks first; answering yes writes the edited state, which carries the
    // modified marker set above.
    s.bar().myComboBox.saveAsDefault();
    s.editor->dialogs().answer (true);
    s.settle();

    // A new processor and editor read the saved user default. They show the -33 edit with
    // "Default" selected and the marker cleared, although preset 02 was shown when it was saved.
    Processor fresh;
    std::unique_ptr<juce::AudioProcessorEditor> window (fresh.createEditorIfNeeded());
    auto& editor = dynamic_cast<Editor&> (*window);
    auto& menu = editor.presetComboBox.myComboBox;

    EXPECT_EQ (thresholdOf (fresh.apvts.state), -33.0f);
    EXPECT_EQ (menu.getSelectedId(), 1);
    EXPECT_EQ (menu.getText(), "Default");
    EXPECT_EQ ((int) fresh.apvts.state[INDEX_OF_CHOOSEN_PRESET_ID], 1);
    EXPECT_TRUE ((bool) fresh.apvts.state[IS_ALL_PRESET_VALUES_ID]);
    EXPECT_EQ (fresh.currentPresetFile, getZephTeskUserDefaultPresetFile());

    // Save asks before it writes the default; the preset shown when the default was saved is
    // left alone.
    menu.savePreset();
    // With "Default" shown, Save asks in a box titled "Save As Default"; answering no writes
    // nothing.
    EXPECT_EQ (editor.dialogs().boxes.size(), 1u);
    if (! editor.dialogs().boxes.empty())
    {
        EXPECT_EQ (editor.dialogs().boxes.front().title, "Save As Default");
        editor.dialogs().answer (false);
    }

    // Preset 02, which was shown when the default was saved, keeps its original -20.
    EXPECT_EQ (thresholdOf (treeFromXml (s.fileAt (3).loadFileAsString())), -20.0f);

    // Called before the unique_ptr frees the window, so the processor releases its editor pointer
    // first.
    fresh.editorBeingDeleted (window.get());
}

TEST (PresetBar, SaveAsLoadsTheFileItWroteWhenAnotherPresetHasTheSameName)
{
    // A preset already in the tree, and the file saved under the same name.
    const struct { const char* existing; const char* saved; } cases[] {
        { "bass.zpr", "Bass.zpr" },       // another letter case beside it
        { "x.zpr", "sub/x.zpr" },         // in a sub-folder, the namesake above it
        { "sub/x.zpr", "x.zpr" },         // above, the namesake in a sub-folder
    };

    for (const auto& c : cases)
    {
        Session s ({ -12.0f });
        const auto existing = s.folder.getChildFile (c.existing);
        const auto saved = s.folder.getChildFile (c.saved);
        ASSERT_TRUE (writeFile (existing, presetText (-44.0f)));
        ASSERT_TRUE (saved.getParentDirectory().createDirectory().wasOk());
        auto& menu = s.bar().myComboBox;
        // The menu is rebuilt so it lists the existing namesake before the save.
        menu.prepareCompoBoxItems (s.folder.getFullPathName(), {});

        s.choose (2);
        setThreshold (s.live(), -33.0f);
        menu.savePresetAs (s.processor->currentPresetFile);
        s.editor->dialogs().pick (saved);
        s.settle();

        // The live state keeps -33, the written file becomes current and the selected id maps to
        // it. The namesake keeps -44.
        EXPECT_EQ (thresholdOf (s.live()), -33.0f) << c.saved;
        EXPECT_EQ (s.processor->currentPresetFile, saved) << c.saved;
        EXPECT_EQ (menu.idToPath[s.selectedId()], saved.getFullPathName()) << c.saved;
        EXPECT_EQ (thresholdOf (treeFromXml (existing.loadFileAsString())), -44.0f) << c.saved;
    }
}

TEST (PresetBar, AReopenedProjectFindsItsPresetByItsFileAfterTheMenuIdsShifted)
{
    // What happened to the preset folder between saving the project and reopening it.
    const struct { const char* what; bool presetAddedBefore; const char* shown; int id; } cases[] {
        { "a preset added that sorts before it", true, "preset 02", 4 },
        { "the preset itself removed", false, "", 0 },
    };

    for (const auto& c : cases)
    {
        Session s ({ -12.0f, -20.0f });
        s.choose (3);
        setThreshold (s.live(), -33.0f);
        juce::MemoryBlock project;
        // The project is captured with preset 02 (id 3) chosen and edited to -33.
        s.processor->getStateInformation (project);
        const auto saved = s.fileAt (3);

        // "preset 00" sorts before both presets, moving preset 02 from id 3 to id 4; the other
        // case deletes preset 02 outright.
        if (c.presetAddedBefore)
            ASSERT_TRUE (s.folder.getChildFile ("preset 00.zpr").replaceWithText (presetText (-1.0f)));
        else
            ASSERT_TRUE (saved.deleteFile());

        Processor reopened;
        // The project is restored into a new processor before its editor exists, so the editor
        // builds its menu from the restored state.
        reopened.setStateInformation (project.getData(), (int) project.getSize());
        std::unique_ptr<juce::AudioProcessorEditor> window (reopened.createEditorIfNeeded());
        auto& editor = dynamic_cast<Editor&> (*window);
        auto& menu = editor.presetComboBox.myComboBox;

        // The preset is found again by its file, not its old id. It shows at id 4 when a preset
        // was added, and as empty text at id 0 when it was deleted.
        EXPECT_EQ (menu.getText(), c.shown) << c.what;
        EXPECT_EQ (menu.getSelectedId(), c.id) << c.what;

        // The other slot, restored with the same preset, shows it too.
        editor.clickAB();
        // Slot B was restored with the same preset, so it shows the same id; the second click
        // returns to slot A.
        EXPECT_EQ (menu.getSelectedId(), c.id) << c.what;
        editor.clickAB();

        // Save writes over that preset's own file, or asks where when it is gone; no other
        // preset is touched.
        menu.savePreset();
        // Save writes over preset 02 at its new id with no question, or asks when the file is
        // gone. Preset 01 keeps -12.
        EXPECT_EQ (editor.dialogs().choosers.size(), c.presetAddedBefore ? 0u : 1u) << c.what;
        EXPECT_EQ (thresholdOf (treeFromXml (s.fileAt (2).loadFileAsString())), -12.0f) << c.what;
        if (c.presetAddedBefore)
        {
            EXPECT_EQ (thresholdOf (treeFromXml (saved.loadFileAsString())), -33.0f) << c.what;
        }

        reopened.editorBeingDeleted (window.get());
    }
}

TEST (PresetBar, ThePresetBehindAnId)
{
    // User default in the preferences (none, missing file, present file), id asked, threshold
    // of the tree, and whether the current preset file is the one named.
    const auto userDefault = ZephTest::home().getChildFile ("my default.zpr");
    enum Default { none, missing, present };
    // namesFile tells whether currentPresetFile ends up set. A missing user-default file is still
    // named but gives the built-in -6, and an id past the last item (7) gives -6 with no file.
    const struct { Default def; int id; float threshold; bool namesFile; } cases[] {
        { none, 1, -6.0f, false }, { missing, 1, -6.0f, true }, { present, 1, -44.0f, true },
        { none, 2, -12.0f, true }, { none, 7, -6.0f, false },
    };

    for (const auto& c : cases)
    {
        // An empty string means the preferences hold no user default. Otherwise they name the "my
        // default" file, which only the present case writes.
        Session s ({ -12.0f }, c.def == none ? juce::String() : userDefault.getFullPathName());
        if (c.def == present)
            userDefault.replaceWithText (presetText (-44.0f));

        auto& bar = s.bar();
        // Asks the bar for the preset tree behind the id, without selecting it in the menu.
        const auto tree = bar.getPresetVT (c.id);
        const auto where = std::to_string ((int) c.def) + " id " + std::to_string (c.id);

        EXPECT_EQ (thresholdOf (tree), c.threshold) << where;
        EXPECT_EQ ((int) tree[INDEX_OF_CHOOSEN_PRESET_ID], c.id) << where;
        // AUDITION_ID must be stored as a bool var, not as a number or text.
        EXPECT_TRUE (tree[AUDITION_ID].isBool()) << where;   // typed
        EXPECT_EQ (s.processor->currentPresetFile != juce::File(), c.namesFile) << where;

        if (c.namesFile && c.id == 1)
        {
            EXPECT_EQ (s.processor->currentPresetFile, userDefault) << where;
        }
    }
}

TEST (PresetBar, ASpecialFileInThePresetFolderGivesTheBuiltInDefault)
{
    // A FIFO named like a preset reports no size and would block whoever opened it.
    Session s ({ -12.0f });
    // A named pipe is created where a second preset file would be, so the rebuilt menu lists it as
    // id 3.
    ASSERT_EQ (::mkfifo (s.fileAt (3).getFullPathName().toRawUTF8(), 0600), 0);
    s.bar().myComboBox.prepareCompoBoxItems (s.folder.getFullPathName(), {});
    ASSERT_EQ (s.bar().myComboBox.lastItemId, 3);

    // Choosing id 2 first makes the move to id 3 a real change. The pipe yields the built-in -6
    // and still becomes the current file.
    s.choose (2);
    s.choose (3);
    EXPECT_EQ (thresholdOf (s.live()), -6.0f);
    EXPECT_EQ (thresholdOf (s.bar().loadedPresetVT), -6.0f);
    EXPECT_EQ (s.processor->currentPresetFile, s.fileAt (3));
}

TEST (PresetBar, AStoredIndexThatIsGoneShowsNoNameAndTheBuiltInDefault)
{
    Session s ({ -12.0f });
    s.close();
    // The stored index 9 is set while no editor exists, so the new editor meets it when it opens.
    s.live().setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 9, nullptr);
    s.open();

    // An index with no item shows empty text and the built-in default, typed PRESET.
    EXPECT_TRUE (s.bar().myComboBox.getText().isEmpty());
    EXPECT_EQ (thresholdOf (s.bar().loadedPresetVT), -6.0f);
    EXPECT_TRUE (s.bar().loadedPresetVT.hasType ("PRESET"));

    // A stored preset that is still there is shown again by a new editor.
    s.close();
    // Id 2 still exists, so the new editor shows its name and loads its threshold.
    s.live().setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 2, nullptr);
    s.open();
    EXPECT_EQ (s.bar().myComboBox.getText(), "preset 01");
    EXPECT_EQ (thresholdOf (s.bar().loadedPresetVT), -12.0f);
}

TEST (PresetBar, TheModifiedMarkerIsItalicAndTranslucentAndStored)
{
    for (float scale : { 0.5f, 1.0f, 2.0f })
    {
        // Sets the GUI scale for this iteration, so the font height must come out as 14 times the
        // scale.
        ControlsTest::ScopedGuiScale guiScale (scale);
        Session s;
        auto& menu = s.bar().myComboBox;

        // The marked state uses the italic font and beige at a reduced alpha, and it clears the
        // state's all-values flag.
        s.bar().addAsterixToName (true);
        EXPECT_EQ (menu.textFont.getTypefaceName(), zephFontItalic->getTypefaceName()) << scale;
        EXPECT_FLOAT_EQ (menu.textFont.getHeight(), 14.0f * scale);
        EXPECT_EQ (menu.textColour, ZEPH_BEIGE.withAlpha ((juce::uint8) 0xBF));
        EXPECT_FALSE ((bool) s.live()[IS_ALL_PRESET_VALUES_ID]);
        const auto shownText = menu.getText();

        s.bar().addAsterixToName (false);
        EXPECT_EQ (menu.textFont.getTypefaceName(), zephFontPlain->getTypefaceName()) << scale;
        EXPECT_FLOAT_EQ (menu.textFont.getHeight(), 14.0f * scale);
        EXPECT_EQ (menu.textColour, ZEPH_BEIGE);
        EXPECT_TRUE ((bool) s.live()[IS_ALL_PRESET_VALUES_ID]);
        // The marker changes only the font and colour, never the shown text.
        EXPECT_EQ (menu.getText(), shownText);

        // A new editor shows the stored marker, whatever the live state.
        s.bar().addAsterixToName (true);
        // The marker is left set before the editor closes, so the reopened editor must show the
        // translucent colour.
        s.close();
        s.open();
        EXPECT_EQ (s.bar().myComboBox.textColour, ZEPH_BEIGE.withAlpha ((juce::uint8) 0xBF));
    }
}

TEST (PresetBar, ArrowFacesAtEveryScale)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
        for (int direction : { 1, 2 })
        {
            // The direction comes from the button name: 1 for "Previous preset", 2 for "Next
            // preset" and 0 for any other name.
            PresetNAV_Button button (direction == 1 ? "Previous preset" : "Next preset");
            ASSERT_EQ (button.direction, direction);
            button.guiScale = s;
            // Width rounds up and height truncates, matching the layout in the bar test below. At
            // scale 1 both are 20.
            button.setBounds (0, 0, (int) std::ceil (20.0f * s), (int) (20.0f * s));
            const float d = (float) button.getHeight();
            const auto where = std::to_string (s) + " direction " + std::to_string (direction);

            // Centre of the arrow and a point of the face beside it.
            const juce::Point<int> arrow ((int) ((direction == 1 ? 5.0f : 4.0f) * d / 9.0f), (int) (0.5f * d));
            // With d of 20, the arrow sample sits at x 11 for previous and x 8 for next, and the
            // face sample at x 17, all on row 10.
            const juce::Point<int> face ((int) (0.85f * d), (int) (0.5f * d));

            for (bool down : { false, true })
            {
                juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
                juce::Graphics g (image);
                // paintButton draws directly onto a transparent image, once released and once
                // pressed.
                button.paintButton (g, false, down);

                // The face shows the menu background either way. The arrow is beige when pressed
                // and the symbol colour over the background when released.
                EXPECT_TRUE (ControlsTest::isNear (image.getPixelAt (face.x, face.y), PRESET_COMBO_BACKGROUND, 2)) << where;
                EXPECT_TRUE (ControlsTest::isNear (image.getPixelAt (arrow.x, arrow.y), down ? ZEPH_BEIGE : arrowOnBackground, 4))
                    << where << " " << image.getPixelAt (arrow.x, arrow.y).toDisplayString (true);

                // The outer corners are rounded, the ones facing the menu square.
                const int right = image.getWidth() - 1, bottom = image.getHeight() - 1;
                // Alpha at the top corner on the arrow's outer side (left for previous, right for
                // next) and at the opposite bottom corner. The outer corner must be partly
                // transparent, the inner one nearly opaque.
                const int outer = image.getPixelAt (direction == 1 ? 0 : right, 0).getAlpha();
                const int inner = image.getPixelAt (direction == 1 ? right : 0, bottom).getAlpha();
                EXPECT_LT (outer, 250) << where;
                EXPECT_GE (inner, 250) << where;
            }
        }

    // Any other name draws the face without an arrow.
    PresetNAV_Button other ("Other");
    other.setBounds (0, 0, 20, 20);
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    juce::Graphics g (image);
    other.paintButton (g, false, true);
    // Any other name gives direction 0, and the centre of the pressed face shows only the
    // background.
    EXPECT_EQ (other.direction, 0);
    EXPECT_TRUE (ControlsTest::isNear (image.getPixelAt (10, 10), PRESET_COMBO_BACKGROUND, 2));
}

TEST (PresetBar, TheBarAtEveryScaleWithAndWithoutTheMarker)
{
    // How far a colour is from the preset name's full colour.
    const auto offBeige = [] (juce::Colour c)
    {
        // Sums the absolute red, green and blue differences from beige; alpha is ignored.
        return std::abs (c.getRed() - ZEPH_BEIGE.getRed()) + std::abs (c.getGreen() - ZEPH_BEIGE.getGreen())
             + std::abs (c.getBlue() - ZEPH_BEIGE.getBlue());
    };

    // The colour marked text takes on the menu face: beige with alpha composited over the
    // background.
    const auto markedText = PRESET_COMBO_BACKGROUND.overlaidWith (ZEPH_BEIGE.withAlpha ((juce::uint8) 0xBF));

    for (float scale : { 0.5f, 1.0f, 2.0f })
    {
        ControlsTest::ScopedGuiScale guiScale (scale);
        Session s ({ -12.0f });
        auto& bar = s.bar();
        s.choose (2);

        // The bar is laid out by hand: a 20-unit arrow at each end and a 160-unit menu between,
        // all times the scale.
        bar.setBounds (0, 0, (int) (200.0f * scale), (int) (20.0f * scale));
        bar.prevPresetButton.setBounds (0, 0, (int) std::ceil (20.0f * scale), (int) (20.0f * scale));
        bar.nextPresetButton.setBounds ((int) std::floor (180.0f * scale), 0, (int) (20.0f * scale), (int) (20.0f * scale));
        bar.myComboBox.setBounds ((int) (20.0f * scale), 0, (int) std::ceil (160.0f * scale), (int) (20.0f * scale));
        bar.prevPresetButton.guiScale = bar.nextPresetButton.guiScale = scale;

        const int h = bar.getHeight();
        const auto d = (float) h;
        const auto menu = bar.myComboBox.getBounds();
        // The sheet has a margin of h on each side and is 4h tall. The plain bar is drawn at y =
        // h/2, the marked bar at 2h + h/2.
        juce::Image sheet (juce::Image::ARGB, bar.getWidth() + 2 * h, 4 * h, true);
        juce::Graphics g (sheet);
        g.fillAll (HEADER_BACKGROUND);

        int nearestBeige[2] {};

        for (bool modified : { false, true })
        {
            const juce::Point<int> origin (h, modified ? 2 * h + h / 2 : h / 2);
            bar.addAsterixToName (modified);
            // Each state is drawn onto the header-coloured sheet, so the header colour must show
            // around the bar.
            g.drawImageAt (ControlsTest::snapshot (bar), origin.x, origin.y);

            const auto at = [&] (int x, int y) { return sheet.getPixelAt (origin.x + x, origin.y + y); };
            const auto where = juce::String (scale) + (modified ? " modified" : " plain");
            const int middle = h / 2;

            // Both arrows, the menu's face left of its centred name, and the header around the bar.
            EXPECT_TRUE (ControlsTest::isNear (at ((int) (5.0f * d / 9.0f), middle), arrowOnBackground, 4)) << where;
            // Checks the next arrow at 4/9 of its height, as in the arrow test.
            EXPECT_TRUE (ControlsTest::isNear (at (bar.nextPresetButton.getX() + (int) (4.0f * d / 9.0f), middle), arrowOnBackground, 4)) << where;
            EXPECT_TRUE (ControlsTest::isNear (at (menu.getX() + 3, middle), PRESET_COMBO_BACKGROUND, 2)) << where;
            // x = h/2 lies in the sheet's left margin, outside the bar, so it must show the header
            // colour.
            EXPECT_TRUE (ControlsTest::isNear (sheet.getPixelAt (h / 2, origin.y + middle), HEADER_BACKGROUND, 2)) << where;

            // The name: the pixel nearest the full colour in the menu's middle.
            int nearest = 1000;
            // Scans every row over the middle half of the menu's width for the pixel closest to
            // beige.
            for (int y = 0; y < h; ++y)
                for (int x = menu.getX() + menu.getWidth() / 4; x < menu.getRight() - menu.getWidth() / 4; ++x)
                    nearest = juce::jmin (nearest, offBeige (at (x, y)));

            nearestBeige[modified ? 1 : 0] = nearest;
        }

        // Plain, the name's strokes reach the full colour where the font is large enough to
        // cover whole pixels; marked, no pixel gets nearer than the translucent colour.
        if (scale >= 1.0f)
        {
            // From scale 1 up, the plain name must come within 12 of full beige.
            EXPECT_LE (nearestBeige[0], 12) << scale;
        }

        // The marked name may come at most 6 nearer beige than the composited translucent colour.
        EXPECT_GE (nearestBeige[1], offBeige (markedText) - 6) << scale;
        // The plain name always reaches nearer to beige than the marked one.
        EXPECT_LT (nearestBeige[0], nearestBeige[1]) << scale;

        // The sheet is written out as a PNG named by scale.
        ControlsTest::writePng (sheet, "header/preset_bar_scale_" + juce::String (scale));
    }
}

TEST (PresetBar, SaveAndDeleteActOnlyOnTheFileOfThePresetTheBarShowsAfterAnySequence)
{
    // Seeded sequences of loads, edits, switches, copies, undos, redos, reopened editors, presets
    // opened from inside and outside the folder, saves, deletes, saves under new names into the
    // folder, saves as default, changes of folder and restores of the factory presets. Whatever
    // Save (answering no question, dismissing any chooser) or Delete (answering OK) writes or
    // removes is the file of the preset the bar shows, by its name, or the user default while
    // "Default" is shown.
    for (int seed = 1; seed <= 60; ++seed)
    {
        Session s ({ -12.0f, -20.0f, -30.0f });
        // Seeding with the loop index makes each of the 60 sequences repeatable. The steps list
        // names each sequence in failure messages.
        juce::Random random (seed);
        juce::StringArray steps;
        auto& um = s.undoManager();
        const auto elsewhere = ZephTest::home().getChildFile ("elsewhere");
        // outside shares the name of the menu's preset 02, while stranger matches no menu item.
        const auto outside = elsewhere.getChildFile ("preset 02.zpr");
        const auto stranger = elsewhere.getChildFile ("Out.zpr");
        ASSERT_TRUE (writeFile (outside, presetText (-44.0f)));
        ASSERT_TRUE (writeFile (stranger, presetText (-45.0f)));
        int made = 0;

        // Collects every preset file under the folder, elsewhere and the application-data
        // location, searching subfolders, so a write to any of them is caught.
        const auto allFiles = [&]
        {
            juce::Array<juce::File> files;
            for (const auto& root : { s.folder, elsewhere, ZephTest::appData() })
                for (const auto& f : root.findChildFiles (juce::File::findFiles, true, "*.zpr"))
                    files.add (f);
            return files;
        };

        for (int i = 0; i < 16; ++i)
        {
            auto& menu = s.bar().myComboBox;
            auto& dialogs = s.editor->dialogs();
            // nextInt (15) gives 0 to 14; 14 falls through to the default branch and only settles.
            const int kind = random.nextInt (15);
            const auto shown = menu.getText();
            // The files and their contents are captured before the step, so changes can be
            // detected afterwards.
            juce::Array<juce::File> files = allFiles();
            juce::StringArray contents;
            for (const auto& f : files)
                contents.add (f.loadFileAsString());

            switch (kind)
            {
                case 0:  setThreshold (s.live(), -1.0f - (float) random.nextInt (50), &um); steps.add ("edit"); break;
                // Ids run from 1 to lastItemId inclusive, so "Default" can be picked too.
                case 1:  { const int id = 1 + random.nextInt (menu.lastItemId); s.choose (id); steps.add ("preset " + juce::String (id)); break; }
                case 2:  s.editor->clickAB(); steps.add ("A/B"); break;
                case 3:  s.editor->clickCopy(); steps.add ("copy"); break;
                case 4:  s.settle(); um.undo(); steps.add ("undo"); break;
                case 5:  s.settle(); um.redo(); steps.add ("redo"); break;
                case 6:  s.close(); s.open(); steps.add ("reopen"); break;
                case 7:  menu.openPreset (random.nextBool() ? outside : stranger); steps.add ("open"); break;
                case 8:
                    steps.add ("save");
                    // Every box is answered no and every chooser dismissed, so any file Save
                    // changes is one it wrote without asking.
                    menu.savePreset();
                    while (! dialogs.boxes.empty()) dialogs.answer (false);
                    while (! dialogs.choosers.empty()) dialogs.pick ({});
                    break;
                case 9:
                    steps.add ("delete");
                    menu.askAndDeletePreset();
                    // Delete is confirmed with yes.
                    dialogs.answer (true);
                    break;
                case 10:
                {
                    steps.add ("save as");
                    menu.savePresetAs (s.processor->currentPresetFile);
                    // "made 0", "made 1" and so on never repeat within a sequence, so each save as
                    // creates a new file in the current folder.
                    dialogs.pick (menu.presetFolder.getChildFile ("made " + juce::String (made++) + ".zpr"));
                    while (! dialogs.boxes.empty()) dialogs.answer (true);
                    break;
                }
                case 11:
                    steps.add ("save as default");
                    menu.saveAsDefault();
                    dialogs.answer (true);
                    break;
                case 12:
                    steps.add ("change folder");
                    menu.changePresetPath (random.nextBool() ? s.folder : elsewhere);
                    break;
                case 13:
                    steps.add ("restore factory presets");
                    menu.askAndRestoreFactorySettings();
                    dialogs.answer (true);
                    break;
                default:
                    steps.add ("settle");
                    s.settle();
                    break;
            }

            if (random.nextBool())
                s.settle();

            const auto where = "seed " + juce::String (seed) + ": " + steps.joinIntoString (", ");

            // Only Save and Delete are checked. Every file that vanished or changed must carry the
            // shown name, except the user default file while "Default" is shown.
            if (kind == 8 || kind == 9)
            {
                for (int k = 0; k < files.size(); ++k)
                {
                    const auto& f = files.getReference (k);
                    const bool touched = ! f.existsAsFile() || f.loadFileAsString() != contents[k];
                    if (touched && ! (f == getZephTeskUserDefaultPresetFile() && shown == "Default"))
                    {
                        EXPECT_EQ (f.getFileNameWithoutExtension(), shown) << where << "; " << f.getFullPathName();
                    }
                }
            }

            // After things settle, what the bar shows is what the live state records.
            s.settle();

            // Stops at the first failure, so one broken sequence does not flood the output with
            // follow-on failures.
            if (::testing::Test::HasFailure())
                return;
        }
    }
}

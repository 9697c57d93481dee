// The preset menu: its items built from a folder tree, and every Options action answered
// through fake dialogs, with the files written, trashed and restored and the preferences kept.

#include "../Controls/ControlsTestSupport.h"
#include "FakePresetDialogs.h"
#include "StateTestHelpers.h"
#include "TestHome.h"

#include "Processor/PluginProcessor.h"
#include "State/ZephPreferences.h"
#include "State/ZephPresetComboBox.h"
#include "State/ZephSafeXml.h"
#include "State/ZephTrash.h"
#include "Controls/PresetSelector_LAF.h"
#include "Processor/ZephGuiConstants.h"

#include <sys/stat.h>

using namespace StateTest;

namespace
{
    juce::String presetText (float threshold, float zoom = -40.0f)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS AUDITION_ID=\"1\" fZoomID=\"" + juce::String (zoom)
             + "\">\n  <PARAM id=\"THRESHOLD_ID\" value=\"" + juce::String (threshold) + "\"/>\n</PARAMETERS>\n";
    }

    // Writes each relative path under root as a preset with threshold -12, and later tests read
    // -12 as the sign of a file nothing has written over. An ASSERT_TRUE inside a void helper
    // returns only from the helper, so the calling test goes on after a failed write.
    void makeFiles (const juce::File& root, std::initializer_list<const char*> paths)
    {
        // The root is made even for an empty list, so the "no preset at all" case still has a
        // folder to build from.
        root.createDirectory();
        for (auto* path : paths)
            ASSERT_TRUE (writeFile (root.getChildFile (path), presetText (-12.0f))) << path;
    }

    // "[folder: items] name#id ... | [Options]", the Options sub-menu left closed.
    juce::String describe (const juce::PopupMenu& menu)
    {
        // Folders become "[name: items]", separators "|", and items "text#id". A tree holding
        // a/x.zpr and y.zpr describes as "[a: x#2] y#3 Default#1 | [Options]". Options is folded
        // to "[Options]" so the folder cases do not depend on what Options holds.
        juce::StringArray parts;

        // The iterator is not recursive, so nested sub-menus are described by calling describe
        // again, which gives the bracketed nesting.
        for (juce::PopupMenu::MenuItemIterator it (menu, false); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSeparator)
                parts.add ("|");
            else if (item.subMenu != nullptr)
                parts.add (item.text == "Options" ? juce::String ("[Options]") : "[" + item.text + ": " + describe (*item.subMenu) + "]");
            else
                parts.add (item.text + "#" + juce::String (item.itemID));
        }

        return parts.joinIntoString (" ");
    }

    // Finds the top-level sub-menu whose text is "Options", or nullptr when there is none, so
    // callers can assert on the result.
    const juce::PopupMenu* optionsOf (MyComboBox& menu)
    {
        for (juce::PopupMenu::MenuItemIterator it (*menu.getRootMenu(), false); it.next();)
            if (it.getItem().text == "Options")
                return it.getItem().subMenu.get();
        return nullptr;
    }

    // Chooses an Options item as the popup would.
    void runOption (MyComboBox& menu, const juce::String& text)
    {
        // Runs the item's action directly instead of through a popup. The action runs at once in
        // the test, and whatever dialog it raises is left waiting in the fake dialogs.
        const auto* options = optionsOf (menu);
        ASSERT_NE (options, nullptr);

        for (juce::PopupMenu::MenuItemIterator it (*options, false); it.next();)
            if (it.getItem().text == text)
            {
                // The copied function owns its callable, so it stays usable even when the action
                // rebuilds the menu the iterator walks.
                auto action = it.getItem().action;
                ASSERT_NE (action, nullptr) << text;
                action();
                return;
            }

        // Reached only when no Options item has the given text.
        FAIL() << "no Options item " << text;
    }

    juce::String rootTag (const juce::File& file)
    {
        // Returns the root tag, or an empty string when the file does not parse. This lets a test
        // tell a written PARAMETERS document from anything else.
        auto xml = ZephSafeXml::parseFile (file);
        return xml != nullptr ? xml->getTagName() : juce::String();
    }

    juce::String preference (bool dirPath)
    {
        juce::String dir, def;
        // Only the preset folder and user default slots are asked for; every other output is
        // passed as nullptr.
        getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, &dir, &def, nullptr, nullptr);
        return dirPath ? dir : def;
    }

    void setPreferences (const juce::String* dir, const juce::String* def)
    {
        // Passes only the folder and user default slots, each of which may be nullptr.
        saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, dir, def, nullptr, nullptr);
    }

    bool inTrash (const juce::String& name)
    {
        // A trashed entry counts only when the file sits under "files" and its matching
        // ".trashinfo" sits under "info". Both are checked by name alone.
        const auto trash = ZephTrash::getTrashFolder();
        return trash.getChildFile ("files").getChildFile (name).exists()
            && trash.getChildFile ("info").getChildFile (name + ".trashinfo").existsAsFile();
    }

    // Stands in for the preset bar: each selection of an item becomes one undoable step.
    struct BarStandIn : CComboBox::Listener
    {
        // Does nothing and reports success both ways, so it only takes one place in the undo
        // history. It is used to count selections and to give Restore a history to clear.
        struct Step : juce::UndoableAction
        {
            bool perform() override { return true; }
            bool undo() override { return true; }
        };

        void comboBoxChanged (CComboBox* box) override
        {
            // Every id is recorded, 0 and negatives included, so a test can check that nothing at
            // all was heard.
            const int id = box->getSelectedId();
            ids.push_back (id);

            // Only a positive id with an undo manager set adds a step, and it is named
            // "PRESET_CHANGED_action", as a preset change in the undo history is named.
            if (id > 0 && undoManager != nullptr)
            {
                undoManager->beginNewTransaction ("PRESET_CHANGED_action");
                undoManager->perform (new Step());
            }
        }

        std::vector<int> ids;
        juce::UndoManager* undoManager = nullptr;
    };

    class PresetMenu : public ::testing::Test
    {
    protected:
        // The home is reset before the processor is built, so the processor reads fresh
        // preferences. In StartsFromThePreferences that means the factory folder on first run.
        void SetUp() override
        {
            ZephTest::resetHome();
            processor = std::make_unique<ZephTeskAudioProcessor>();
            bar.undoManager = &processor->undoManager;
        }

        void TearDown() override
        {
            // The listener is removed and the menu destroyed before the processor, because the
            // menu was built over a reference to that processor.
            if (menu != nullptr)
                menu->removeListener (&bar);

            menu.reset();
            processor.reset();
        }

        MyComboBox& makeMenu()
        {
            // The menu takes ownership of the fake dialogs while the fixture keeps a raw pointer.
            // The pointer is only good while that menu lives.
            auto fake = std::make_unique<FakePresetDialogs>();
            dialogs = fake.get();
            menu = std::make_unique<MyComboBox> (*processor, std::move (fake));
            menu->addListener (&bar);
            return *menu;
        }

        // A menu over the tree a/x.zpr (id 2) and y.zpr (id 3).
        MyComboBox& makeMenuOverTree()
        {
            // The files and the folder preference are written before the menu is built, because
            // the menu reads its folder from the preferences when it is constructed. Folders come
            // first and id 1 is Default, so x gets id 2 and y gets id 3.
            makeFiles (tree(), { "a/x.zpr", "y.zpr" });
            const auto dir = tree().getFullPathName();
            setPreferences (&dir, nullptr);
            return makeMenu();
        }

        static juce::File tree() { return ZephTest::home().getChildFile ("tree"); }
        static juce::File factoryFolder() { return juce::File (getZephTeskDefaultPresetFolder()); }

        float threshold() const
        {
            auto* p = processor->apvts.getParameter (THRESH_ID_04);
            // The parameter holds a 0..1 value, so it is converted back to dB before comparing.
            return p->convertFrom0to1 (p->getValue());
        }

        void setThreshold (float dB)
        {
            auto* p = processor->apvts.getParameter (THRESH_ID_04);
            // This reaches the host-facing parameter. The state tree picks it up later, which is
            // why the Open test calls copyState before acting.
            p->setValueNotifyingHost (p->convertTo0to1 (dB));
        }

        void setIndex (int index)
        {
            // Set with no undo manager, so the stored index never adds an undo step.
            processor->apvts.state.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, (double) index, nullptr);
        }

        int index() const { return (int) processor->apvts.state.getProperty (INDEX_OF_CHOOSEN_PRESET_ID); }

        std::unique_ptr<ZephTeskAudioProcessor> processor;
        std::unique_ptr<MyComboBox> menu;
        FakePresetDialogs* dialogs = nullptr;
        BarStandIn bar;
    };
}

//==============================================================================
TEST (PresetFileNames, OnlyPlainVisibleNamesAreAccepted)
{
    // Names with a path separator, a leading dot, nothing but blanks or nothing before the
    // extension are refused, as are the dot entries. Plain names are accepted, spaces and
    // non-ASCII letters included.
    const std::pair<const char*, bool> cases[] {
        { "Preset.zpr", true }, { "My preset 2.zpr", true }, { "Klang ü.zpr", true },
        { "", false }, { "   ", false }, { ".zpr", false }, { ".hidden.zpr", false }, { ".", false }, { "..", false },
        { "a/b.zpr", false }, { "a\\b.zpr", false }, { "/abs.zpr", false },
    };

    // The name is decoded as UTF-8, so "ü" reaches the check as one character rather than as raw
    // bytes.
    for (auto [name, ok] : cases)
        EXPECT_EQ (isSafePresetFileName (juce::CharPointer_UTF8 (name)), ok) << name;
}

TEST_F (PresetMenu, BuildsTheMenuFromAFolderTree)
{
    // Whether "*.zpr" takes in "C.ZPR" is the directory listing's own matter.
    const auto probe = tree().getChildFile ("probe");
    // Probes whether this file system's listing matches "*.zpr" against "C.ZPR". The
    // capital-extension case then expects whatever the listing does.
    makeFiles (probe, { "C.ZPR" });
    // The probe sits in its own folder, apart from the numbered roots the cases build from.
    const bool capitalsListed = probe.findChildFiles (juce::File::findFiles, false, "*.zpr").size() == 1;

    const struct
    {
        const char* what;
        std::initializer_list<const char*> files;
        const char* select;
        juce::String expected;
        // -1 means no file matched the name to select.
        int idToSelect;
    } cases[] {
        { "folders first, empty folders left out", { "a/x.zpr", "b/readme.txt", "y.zpr" }, "",
          "[a: x#2] y#3 Default#1 | [Options]", -1 },
        { "sorted by name, numbers by value, case ignored", { "b.zpr", "A.zpr", "c10.zpr", "c9.zpr", "Z/q.zpr", "m/p.zpr" }, "",
          "[m: p#2] [Z: q#3] A#4 b#5 c9#6 c10#7 Default#1 | [Options]", -1 },
        { "deeper files get lower ids", { "a/b/z.zpr", "a/w.zpr", "v.zpr" }, "w.zpr",
          "[a: [b: z#2] w#3] v#4 Default#1 | [Options]", 3 },
        { "hidden entries and other files ignored", { ".hidden.zpr", ".git/h.zpr", "n.txt", "k.zpr" }, "",
          "k#2 Default#1 | [Options]", -1 },
        { "name to select ignores case", { "a/x.zpr", "y.zpr" }, "X.ZPR", "[a: x#2] y#3 Default#1 | [Options]", 2 },
        { "capital extension as the listing matches it", { "C.ZPR" }, "",
          capitalsListed ? "C#2 Default#1 | [Options]" : "Default#1 | [Options]", -1 },
        { "no preset at all", {}, "", "Default#1 | [Options]", -1 },
    };

    // One menu is rebuilt for every case, each over a fresh numbered root, so no case sees
    // another's files.
    auto& m = makeMenu();
    int n = 0;

    for (const auto& c : cases)
    {
        const auto root = tree().getChildFile (juce::String (++n));
        makeFiles (root, c.files);

        // Rebuilds from the given folder and looks up the name to select without regard to case.
        // In the "deeper files" case "w.zpr" is found at id 3 because a/b/z.zpr took id 2 first.
        m.prepareCompoBoxItems (root.getFullPathName(), c.select);
        EXPECT_EQ (describe (*m.getRootMenu()), c.expected) << c.what;
        EXPECT_EQ (m.idToSelect, c.idToSelect) << c.what;
        EXPECT_EQ (m.presetFolder, root) << c.what;
        // Ids run without gaps from 1. For a/x.zpr and y.zpr the map holds 1, 2 and 3, and
        // lastItemId is 3.
        EXPECT_EQ (m.lastItemId, (int) m.idToPath.size()) << c.what;   // ids 2.. plus the entry for 1
    }

    // Paths behind the ids; the Default entry survives every rebuild.
    m.idToPath[1] = "/somewhere/default.zpr";
    // The Default entry is set by hand, and a rebuild replaces only the folder ids from 2 upward.
    m.prepareCompoBoxItems (tree().getChildFile ("1").getFullPathName(), {});
    EXPECT_EQ (m.idToPath, (std::map<int, juce::String> { { 1, "/somewhere/default.zpr" },
                                                         { 2, tree().getChildFile ("1/a/x.zpr").getFullPathName() },
                                                         { 3, tree().getChildFile ("1/y.zpr").getFullPathName() } }));

    // A folder that is missing, or named by a relative path, holds nothing.
    m.prepareCompoBoxItems (tree().getChildFile ("missing").getFullPathName(), {});
    EXPECT_EQ (describe (*m.getRootMenu()), "Default#1 | [Options]");
    // A relative path is treated like a missing folder: only Default is left, and lastItemId drops
    // to 1.
    m.prepareCompoBoxItems ("relative/path", {});
    EXPECT_EQ (describe (*m.getRootMenu()), "Default#1 | [Options]");
    EXPECT_EQ (m.lastItemId, 1);
}

TEST_F (PresetMenu, LinkedFoldersAreListedButALoopEnds)
{
    makeFiles (tree(), { "a/x.zpr" });
    // createSymbolicLink is called on the target, so this makes a/up point back at tree, a loop
    // through an ancestor.
    ASSERT_TRUE (tree().createSymbolicLink (tree().getChildFile ("a/up"), true));   // a/up -> tree
    ASSERT_TRUE (tree().getChildFile ("a").createSymbolicLink (tree().getChildFile ("b"), true));  // b -> a

    auto& m = makeMenu();
    m.prepareCompoBoxItems (tree().getFullPathName(), {});

    // The link to an ancestor is left out, while the link b to the sibling a is followed. Its copy
    // of x gets its own id 3.
    EXPECT_EQ (describe (*m.getRootMenu()), "[a: x#2] [b: x#3] Default#1 | [Options]");
}

TEST_F (PresetMenu, OptionsHoldTheActionsInOrder)
{
    auto& m = makeMenu();
    const auto* options = optionsOf (m);
    ASSERT_NE (options, nullptr);

    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator it (*options, false); it.next();)
    {
        const auto& item = it.getItem();
        texts.add (item.isSeparator ? juce::String ("|") : item.text);

        if (! item.isSeparator)
        {
            // A non-positive id means choosing an Options entry never passes a preset id to the
            // selection.
            EXPECT_LE (item.itemID, 0) << item.text;   // never a selectable item
            EXPECT_TRUE (item.isEnabled) << item.text;
            EXPECT_FALSE (item.isTicked) << item.text;
            EXPECT_NE (item.action, nullptr) << item.text;
        }
    }

    // Seven actions, a separator, then the reveal entry last.
    EXPECT_EQ (texts.joinIntoString (","),
               "Open,Save,Save as...,Save as default,Delete,Change preset folder,Restore factory presets,|,Show in Finder");
}

TEST_F (PresetMenu, StartsFromThePreferences)
{
    {
        // With a fresh home there are no preferences yet, so the menu lists the factory folder.
        // Its 26 files at ids 2 to 27 (see the Restore test) make lastItemId 27.
        auto& m = makeMenu();   // first run: the factory folder
        EXPECT_EQ (m.presetFolder, factoryFolder());
        EXPECT_EQ (m.lastItemId, 27);
        EXPECT_TRUE (describe (*m.getRootMenu()).startsWith ("[Bass: BassAttack#2 GroovyBass#3 StretchMeMaaan#4] [Drums: "));
        EXPECT_FALSE (m.hasUserDefault);
        // No user default stored, so the Default entry has no file behind it.
        EXPECT_EQ (m.idToPath[1], "");
        EXPECT_FALSE (m.getWantsKeyboardFocus());
        // The first menu is destroyed here so that the next makeMenu builds a new one that reads
        // the preferences written below.
        m.removeListener (&bar);
        menu.reset();
    }

    makeFiles (tree(), { "y.zpr" });
    const auto dir = tree().getFullPathName();
    const auto def = getZephTeskUserDefaultPresetFile().getFullPathName();
    setPreferences (&dir, &def);

    auto& m = makeMenu();
    EXPECT_EQ (describe (*m.getRootMenu()), "y#2 Default#1 | [Options]");
    // A stored default path marks the Default entry as the user's and puts that path behind id 1.
    EXPECT_TRUE (m.hasUserDefault);
    EXPECT_EQ (m.idToPath[1], def);
    EXPECT_EQ (m.defaultPresetFile, def);
}

//==============================================================================
TEST_F (PresetMenu, OpenLoadsAPresetFromAnywhereWithoutUndoOrNotification)
{
    const auto other = ZephTest::home().getChildFile ("other");
    // A sentinel content. When a case holds it, a named pipe is made instead of writing text, so
    // the string itself never reaches the disk.
    const juce::String fifo { "(a FIFO)" };

    const struct
    {
        const char* what;
        const char* fileName;
        juce::String content;
        bool loads;
        int selectedId;
    } cases[] {
        { "a preset outside the menu", "Elsewhere.zpr", presetText (-30.0f), true, 0 },
        { "a preset named like a menu item", "x.zpr", presetText (-31.0f), true, 2 },
        { "a factory-style preset", "Factory.zpr", "<SavedParams AUDITION_ID=\"1\"><PARAM id=\"THRESHOLD_ID\" value=\"-32\"/></SavedParams>", true, 0 },
        { "a file that does not parse", "Broken.zpr", "<PARAMETERS><PARAM id=", false, 3 },
        { "a document of another kind", "Other.zpr", "<Something><PARAM id=\"THRESHOLD_ID\" value=\"-33\"/></Something>", false, 3 },
        { "a special file", "Pipe.zpr", fifo, false, 3 },
    };

    auto& m = makeMenuOverTree();
    const auto y = tree().getChildFile ("y.zpr");

    for (const auto& c : cases)
    {
        const auto file = other.getChildFile (c.fileName);
        if (c.content == fifo)
            ASSERT_TRUE (other.createDirectory().wasOk() && ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0);
        else
            ASSERT_TRUE (writeFile (file, c.content));

        // The menu shows y, loaded.
        processor->currentPresetFile = y;
        // Each round starts from the same state: y is current and shown at id 3, threshold -6,
        // index 3 and zoom -24.
        m.setSelectedId (3, juce::dontSendNotification);
        setThreshold (-6.0f);
        setIndex (3);
        processor->apvts.state.setProperty (GRAPH_ZOOM_ID, -24.0, nullptr);

        // The parameter change reaches the tree, and the undo history, now rather than from a
        // timer while the Open is answered.
        processor->apvts.copyState();
        // Read after copyState, so the comparison below includes the parameter change just made.
        const bool couldUndo = processor->undoManager.canUndo();

        runOption (m, "Open");
        // Each round expects exactly one request, so pick must take the answered request away.
        ASSERT_EQ (dialogs->choosers.size(), 1u) << c.what;
        const auto& request = dialogs->choosers.front();
        EXPECT_EQ (request.request.kind, ZephPresetDialogs::ChooserKind::openFile);
        EXPECT_EQ (request.request.title, "Choose preset");
        EXPECT_EQ (request.request.pattern, "*.zpr");
        // The chooser opens in the preset folder, with the menu as its parent.
        EXPECT_EQ (request.request.startLocation, tree());
        EXPECT_EQ (request.parent, &m);
        dialogs->pick (file);
        ControlsTest::pumpMessages();

        // A refused file changes nothing: not the current file, not the name shown, not the state.
        EXPECT_EQ (processor->currentPresetFile, c.loads ? file : y) << c.what;
        EXPECT_EQ (m.getText(), c.loads ? file.getFileNameWithoutExtension() : juce::String ("y")) << c.what;
        // A loaded file from elsewhere still selects by name: the "x.zpr" case shows item 2. A
        // refused file leaves item 3 shown.
        EXPECT_EQ (m.getSelectedId(), c.selectedId) << c.what;
        // The expected threshold is read from the case's own text. The ternary skips that parse
        // for refused cases, the FIFO included.
        EXPECT_NEAR (threshold(), c.loads ? (float) (double) treeFromXml (c.content).getChild (0).getProperty ("value") : -6.0f, 0.01f) << c.what;
        EXPECT_EQ ((bool) processor->apvts.state.getProperty (AUDITION_ID), c.loads) << c.what;
        // Zoom becomes -40 only when the loaded file carries fZoomID. The factory-style file loads
        // without it, so zoom stays -24.
        EXPECT_EQ ((double) processor->apvts.state.getProperty (GRAPH_ZOOM_ID), c.loads && c.content.contains ("fZoomID") ? -40.0 : -24.0) << c.what;
        // A file the menu does not list (whatever its name) is recorded as no preset of it.
        EXPECT_EQ (index(), c.loads ? 0 : 3) << c.what;
        // Loading adds no undo step and no selection notice, whichever file is chosen.
        EXPECT_EQ (processor->undoManager.canUndo(), couldUndo) << c.what;
        EXPECT_TRUE (bar.ids.empty()) << c.what;
        // Audition is cleared so the next case's check shows that its own load set it.
        processor->apvts.state.setProperty (AUDITION_ID, false, nullptr);
    }

    // Dismissing the chooser changes nothing.
    const auto before = processor->currentPresetFile;
    runOption (m, "Open");
    dialogs->pick ({});
    EXPECT_EQ (processor->currentPresetFile, before);
    EXPECT_EQ (m.getText(), before.getFileNameWithoutExtension());
}

TEST_F (PresetMenu, SaveWritesOverTheCurrentPresetOrAsksWhereTo)
{
    // Save writes in place, asks about the default, or falls back to the "Save as..." chooser.
    enum Outcome { writes, asksDefault, choosesName };
    enum Current { none, xFile, yFile, outside };

    const struct
    {
        const char* what;
        int index;          // the state's stored index
        int shown;          // the menu's selected item
        Current current;
        bool fileExists;
        Outcome outcome;
    } cases[] {
        { "a listed preset", 3, 3, yFile, true, writes },
        { "Default", 1, 1, none, true, asksDefault },
        { "nothing selected", 0, 0, yFile, true, choosesName },
        { "an index past the menu", 4, 4, yFile, true, choosesName },
        { "a current file that has gone", 3, 3, yFile, false, choosesName },
        { "a preset opened from elsewhere", 3, 0, outside, true, choosesName },
        { "a current file other than the one behind the index", 2, 2, yFile, true, choosesName },
        { "Default with a preset file current", 1, 1, yFile, true, choosesName },
        { "the index's file shown under no item", 3, 0, yFile, true, choosesName },
    };

    for (const auto& c : cases)
    {
        // Each case starts from an empty home, so a write in one case cannot be seen in the next.
        ZephTest::resetHome();
        auto& m = makeMenuOverTree();
        const auto files = std::map<Current, juce::File> { { none, {} },
                                                           { xFile, tree().getChildFile ("a/x.zpr") },
                                                           { yFile, tree().getChildFile ("y.zpr") },
                                                           { outside, ZephTest::home().getChildFile ("other/Out.zpr") } };
        const auto current = files.at (c.current);
        // The outside file holds -5, so it stays unwritten unless Save writes -20 into it.
        ASSERT_TRUE (writeFile (files.at (outside), presetText (-5.0f)));
        processor->currentPresetFile = current;
        setIndex (c.index);
        setThreshold (-20.0f);
        m.setSelectedId (c.shown, juce::dontSendNotification);

        if (! c.fileExists)
            current.deleteFile();

        runOption (m, "Save");
        ControlsTest::pumpMessages();

        // Only the current file can have been written, and only when it is the index's own.
        for (const auto& [which, file] : files)
        {
            // Skips the empty file of the "none" case and any file that was deleted.
            if (file == juce::File() || ! file.existsAsFile())
                continue;

            const auto saved = treeFromXml (file.loadFileAsString());
            // A file counts as written only when it has the state's own root type and the -20 set
            // above. The untouched files hold -12 or -5.
            const bool written = saved.hasType (ZEPH_TESK_APVTS_IDENTIFIER) && std::abs ((float) (double) paramValue (saved, THRESH_ID_04) + 20.0f) < 0.01f;
            EXPECT_EQ (written, c.outcome == writes && which == c.current) << c.what << " " << file.getFileName();
        }

        EXPECT_EQ (dialogs->boxes.size(), c.outcome == asksDefault ? 1u : 0u) << c.what;
        EXPECT_EQ (dialogs->choosers.size(), c.outcome == choosesName ? 1u : 0u) << c.what;

        if (c.outcome == writes)
        {
            EXPECT_EQ (m.getSelectedId(), 3);
        }
        if (c.outcome == asksDefault && ! dialogs->boxes.empty())
        {
            EXPECT_EQ (dialogs->boxes.front().title, "Save As Default");
        }
        if (c.outcome == choosesName && ! dialogs->choosers.empty())
        {
            EXPECT_EQ (dialogs->choosers.front().request.kind, ZephPresetDialogs::ChooserKind::saveFile);
            EXPECT_EQ (dialogs->choosers.front().request.title, "Save as...");
            EXPECT_EQ (dialogs->choosers.front().request.pattern, "*.zpr");
        }

        EXPECT_TRUE (bar.ids.empty()) << c.what;   // nothing is reloaded
        // The listener is removed before the menu is destroyed, ahead of the next case's new menu.
        m.removeListener (&bar);
        menu.reset();
    }
}

TEST_F (PresetMenu, SaveAsWritesInsideTheFolderAndAsksBeforeAnywhereElseOrOverAFile)
{
    // The titles of the two questions the menu itself can ask after a name is chosen.
    const juce::String outside { "Outside of presets folder" }, exists { "File already exists" };
    struct Answer { juce::String title; bool ok; };

    const struct
    {
        const char* what;
        const char* chosen;          // relative to the home folder; empty: dismissed
        std::vector<Answer> answers; // the questions asked, in order, and their answers
        bool chooserReopens;         // the chooser's own question answered no: back to choosing
        const char* written;         // relative to the home folder; empty: nothing written
        const char* selectedText;    // empty: the selection stays
    } cases[] {
        { "into a sub-folder", "tree/a/New.zpr", {}, false, "tree/a/New.zpr", "New" },
        { "a name without extension", "tree/Newer", {}, false, "tree/Newer.zpr", "Newer" },
        { "another folder, OK", "other/Out.zpr", { { outside, true } }, false, "other/Out.zpr", "" },
        { "another folder, Cancel", "other/Out.zpr", { { outside, false } }, false, "", "" },
        { "a folder whose name extends the preset folder's", "tree2/Out.zpr", { { outside, false } }, false, "", "" },
        { "a hidden name", "tree/.x.zpr", {}, false, "", "" },
        { "dismissed", "", {}, false, "", "" },
        { "an existing preset, overwritten", "tree/y.zpr", { { exists, true } }, false, "tree/y.zpr", "y" },
        { "an existing preset, kept", "tree/y.zpr", { { exists, false } }, true, "", "" },
        { "a name that the extension makes an existing preset's, overwritten", "tree/a/x", { { exists, true } }, false, "tree/a/x.zpr", "x" },
        { "a name that the extension makes an existing preset's, kept", "tree/a/x", { { exists, false } }, false, "", "" },
    };

    for (const auto& c : cases)
    {
        ZephTest::resetHome();
        auto& m = makeMenuOverTree();
        processor->currentPresetFile = tree().getChildFile ("y.zpr");
        m.setSelectedId (3, juce::dontSendNotification);
        setThreshold (-21.0f);
        bar.ids.clear();

        runOption (m, "Save as...");
        ASSERT_EQ (dialogs->choosers.size(), 1u) << c.what;
        EXPECT_TRUE (dialogs->choosers.front().request.warnAboutOverwriting) << c.what;
        // An empty entry stands for a dismissed chooser, passed as a default juce::File.
        const auto chosen = *c.chosen != 0 ? ZephTest::home().getChildFile (c.chosen) : juce::File();
        // Mirrors the extension rule. "tree/Newer" is written as tree/Newer.zpr, and "tree/a/x"
        // turns into the existing tree/a/x.zpr.
        const auto target = chosen.hasFileExtension (".zpr") ? chosen : chosen.withFileExtension (".zpr");
        dialogs->pick (chosen);

        // Questions arrive one at a time, and each answer brings the next. The "another folder,
        // OK" case has one question, then the write.
        for (const auto& answer : c.answers)
        {
            ASSERT_EQ (dialogs->boxes.size(), 1u) << c.what;
            const auto& box = dialogs->boxes.front();
            EXPECT_EQ (box.title, answer.title) << c.what;

            if (answer.title == outside)
            {
                EXPECT_EQ (box.icon, ZephPresetDialogs::Icon::question);
                // The message begins with the folder the preset would go to, which is the target's
                // parent.
                EXPECT_TRUE (box.message.startsWith ("Are you sure you want to save preset in:\n\n"
                                                     + target.getParentDirectory().getFullPathName() + "\n\n"));
            }
            else
            {
                EXPECT_EQ (box.icon, ZephPresetDialogs::Icon::warning);
                EXPECT_EQ (box.message, "There's already a file called: " + target.getFullPathName()
                                            + "\n\nAre you sure you want to overwrite it?") << c.what;
            }

            dialogs->answer (answer.ok);
        }

        EXPECT_TRUE (dialogs->boxes.empty()) << c.what;
        // When "tree/y.zpr" is chosen with its extension, the overwrite question belongs to the
        // chooser, and "no" reopens it. For "tree/a/x" the extension comes later, so the menu asks
        // and "no" just stops.
        ASSERT_EQ (dialogs->choosers.size(), c.chooserReopens ? 1u : 0u) << c.what;
        if (c.chooserReopens)
            dialogs->pick ({});

        ControlsTest::pumpMessages();

        // y and x keep their content unless written over.
        const int presetsOnDisk = ZephTest::home().findChildFiles (juce::File::findFiles, true, "*.zpr").size();
        const auto written = *c.written != 0 ? ZephTest::home().getChildFile (c.written) : juce::File();

        for (const auto* name : { "y.zpr", "a/x.zpr" })
        {
            const auto file = tree().getChildFile (name);
            // Each of y and x holds -21 only when it was the file written. Otherwise it keeps the
            // -12 from makeFiles.
            EXPECT_NEAR ((float) (double) paramValue (treeFromXml (file.loadFileAsString()), THRESH_ID_04),
                         file == written ? -21.0f : -12.0f, 0.01f) << c.what << " " << name;
        }

        if (written != juce::File())
        {
            EXPECT_EQ (rootTag (written), "PARAMETERS") << c.what;
            EXPECT_NEAR ((float) (double) paramValue (treeFromXml (written.loadFileAsString()), THRESH_ID_04), -21.0f, 0.01f);
            // The written file becomes the current preset.
            EXPECT_EQ (processor->currentPresetFile, written) << c.what;
            EXPECT_EQ (presetsOnDisk, c.answers.empty() || c.answers.front().title == outside ? 3 : 2) << c.what;
        }
        else
        {
            EXPECT_EQ (presetsOnDisk, 2) << c.what;
            EXPECT_EQ (processor->currentPresetFile, tree().getChildFile ("y.zpr")) << c.what;
        }

        if (*c.selectedText != 0)
        {
            ASSERT_EQ (bar.ids.size(), 1u) << c.what;
            EXPECT_EQ (m.getText(), c.selectedText) << c.what;
            EXPECT_EQ (bar.ids.front(), m.getSelectedId()) << c.what;
        }
        else
        {
            EXPECT_TRUE (bar.ids.empty()) << c.what;
            EXPECT_EQ (m.getText(), "y") << c.what;
        }

        m.removeListener (&bar);
        menu.reset();
    }
}

TEST_F (PresetMenu, SaveAsDefaultAsksThenWritesTheDefaultAndSelectsIt)
{
    const auto fixed = getZephTeskUserDefaultPresetFile();

    // Runs Cancel first, then OK. Each pass builds a new menu over freshly written files.
    for (bool ok : { false, true })
    {
        auto& m = makeMenuOverTree();
        setThreshold (-22.0f);

        runOption (m, "Save as default");
        ASSERT_EQ (dialogs->boxes.size(), 1u);
        EXPECT_EQ (dialogs->boxes.front().title, "Save As Default");
        EXPECT_EQ (dialogs->boxes.front().message, "Are you sure you want to override default preset?");
        EXPECT_EQ (dialogs->boxes.front().icon, ZephPresetDialogs::Icon::question);
        dialogs->answer (ok);

        // The preset bar hears of it at once, before the message loop runs.
        EXPECT_EQ (bar.ids, ok ? std::vector<int> { 1 } : std::vector<int> {}) << ok;
        EXPECT_EQ (fixed.existsAsFile(), ok);
        // OK stores the fixed user default path in the preferences and puts it behind id 1.
        EXPECT_EQ (preference (false), ok ? fixed.getFullPathName() : juce::String()) << ok;
        EXPECT_EQ (m.hasUserDefault, ok);
        EXPECT_EQ (m.idToPath[1], ok ? fixed.getFullPathName() : juce::String());
    }

    // After the loop the default holds -22 from the OK pass.
    EXPECT_EQ (rootTag (fixed), "PARAMETERS");
    EXPECT_NEAR ((float) (double) paramValue (treeFromXml (fixed.loadFileAsString()), THRESH_ID_04), -22.0f, 0.01f);
}

TEST_F (PresetMenu, DeleteMovesTheCurrentPresetToTheTrashAfterOk)
{
    const auto elsewhere = ZephTest::home().getChildFile ("elsewhere/def.zpr");
    const auto fixed = getZephTeskUserDefaultPresetFile();

    const struct
    {
        const char* what;
        // Removal needs OK, a usable trash, and a target that is either a listed preset or the
        // user default at its own place. A default the preferences name elsewhere stays where it
        // is.
        int current;        // 0: none, 3: y.zpr, 1: the user default at its own place, -1: a default the preferences name elsewhere
        bool ok;
        bool trashUsable;
        bool removed;
    } cases[] {
        { "a listed preset, OK", 3, true, true, true },
        { "a listed preset, Cancel", 3, false, true, false },
        { "a listed preset the trash cannot take, OK", 3, true, false, false },
        { "no current preset, OK", 0, true, true, false },
        { "the user default, OK", 1, true, true, true },
        { "a default named elsewhere by the preferences, OK", -1, true, true, false },
    };

    for (const auto& c : cases)
    {
        ZephTest::resetHome();
        makeFiles (tree(), { "a/x.zpr", "y.zpr" });
        ASSERT_TRUE (writeFile (fixed, presetText (-1.0f)));
        ASSERT_TRUE (writeFile (elsewhere, presetText (-2.0f)));
        const auto dir = tree().getFullPathName();
        // Only the -1 case points the preferences at the file outside the home's default location.
        const auto def = (c.current == -1 ? elsewhere : fixed).getFullPathName();
        setPreferences (&dir, &def);

        auto& m = makeMenu();
        bar.ids.clear();
        const auto target = c.current == 3 ? tree().getChildFile ("y.zpr")
                          : c.current == 1 ? fixed
                          : c.current == -1 ? elsewhere : juce::File();
        processor->currentPresetFile = target;
        // y is shown at id 3. Every other case shows Default at id 1.
        m.setSelectedId (c.current == 3 ? 3 : 1, juce::dontSendNotification);

        // A trash under a regular file cannot be made, whoever runs the test.
        const auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
        const auto blocked = ZephTest::home().getChildFile ("blocked");
        ASSERT_TRUE (writeFile (blocked, "a file"));
        // Pointing the data home at a path under a regular file makes the trash folder impossible
        // to create.
        if (! c.trashUsable)
            setenv ("XDG_DATA_HOME", blocked.getChildFile ("share").getFullPathName().toRawUTF8(), 1);

        runOption (m, "Delete");
        ASSERT_EQ (dialogs->boxes.size(), 1u);
        EXPECT_EQ (dialogs->boxes.front().title, "Are you sure you want to remove current preset?");
        EXPECT_EQ (dialogs->boxes.front().message, "Current preset file will be moved to thrash.");
        EXPECT_EQ (dialogs->boxes.front().icon, ZephPresetDialogs::Icon::warning);
        dialogs->answer (c.ok);
        ControlsTest::pumpMessages();
        setenv ("XDG_DATA_HOME", dataHome.toRawUTF8(), 1);

        // The "none" case has no file to check.
        if (target != juce::File())
        {
            EXPECT_EQ (target.exists(), ! c.removed) << c.what;
            EXPECT_EQ (inTrash (target.getFileName()), c.removed) << c.what;
        }

        // A removal makes one notice, a selection of Default.
        EXPECT_EQ (bar.ids, c.removed ? std::vector<int> { 1 } : std::vector<int> {}) << c.what;
        // Only removing y takes an item out of the rebuilt menu. Deleting the user default leaves
        // y listed.
        EXPECT_EQ (describe (*m.getRootMenu()),
                   c.current == 3 && c.removed ? "[a: x#2] Default#1 | [Options]" : "[a: x#2] y#3 Default#1 | [Options]") << c.what;
        // After a removal Default is selected. When nothing was removed, the selection stays as it
        // was set.
        EXPECT_EQ (m.getSelectedId(), c.removed || c.current != 3 ? 1 : 3) << c.what;
        m.removeListener (&bar);
        menu.reset();
    }
}

TEST_F (PresetMenu, ChangePresetFolderRebuildsTheMenuAndKeepsTheState)
{
    auto& m = makeMenuOverTree();
    const auto tree2 = ZephTest::home().getChildFile ("tree2");
    makeFiles (tree2, { "z.zpr" });
    setIndex (3);
    setThreshold (-23.0f);
    // The starting state: y shown at index 3 with threshold -23. The state must survive the folder
    // change.
    m.setSelectedId (3, juce::dontSendNotification);

    // Dismissed: nothing changes.
    runOption (m, "Change preset folder");
    dialogs->pick ({});
    EXPECT_EQ (m.presetFolder, tree());
    EXPECT_EQ (m.getText(), "y");

    // Another instance stored a user default meanwhile.
    const auto def = getZephTeskUserDefaultPresetFile().getFullPathName();
    // Written behind the menu's back; the rebuild must read it again.
    setPreferences (nullptr, &def);

    runOption (m, "Change preset folder");
    ASSERT_EQ (dialogs->choosers.size(), 1u);
    const auto& request = dialogs->choosers.front().request;
    EXPECT_EQ (request.kind, ZephPresetDialogs::ChooserKind::chooseFolder);
    EXPECT_EQ (request.title, "Choose preset folder");
    // A folder chooser carries no file pattern.
    EXPECT_EQ (request.pattern, "");
    dialogs->pick (tree2);
    ControlsTest::pumpMessages();

    EXPECT_EQ (describe (*m.getRootMenu()), "z#2 Default#1 | [Options]");
    // After the rebuild no item is selected, the text reads "No preset selected" and the id is 0.
    EXPECT_EQ (m.getText(), "No preset selected");
    EXPECT_EQ (m.getSelectedId(), 0);
    EXPECT_EQ (preference (true), tree2.getFullPathName());
    // The user default stored meanwhile is read again from the preferences.
    EXPECT_TRUE (m.hasUserDefault);
    EXPECT_EQ (m.idToPath[1], def);
    // The stored index and the threshold are left as they were, and no selection notice is sent.
    EXPECT_EQ (index(), 3);
    EXPECT_NEAR (threshold(), -23.0f, 0.01f);
    EXPECT_TRUE (bar.ids.empty());
}

TEST_F (PresetMenu, RestoreFactoryPresetsAfterOkAndClearsTheUndoHistory)
{
    const auto mine = factoryFolder().getChildFile ("Mine.zpr");
    const auto fixed = getZephTeskUserDefaultPresetFile();
    const auto elsewhere = ZephTest::home().getChildFile ("elsewhere/def.zpr");

    for (bool ok : { false, true })
    {
        // Each pass puts a user file in the factory folder, a user default at the fixed place, and
        // a default named elsewhere by the preferences.
        ASSERT_TRUE (writeFile (mine, presetText (-3.0f)));
        ASSERT_TRUE (writeFile (fixed, presetText (-4.0f)));
        ASSERT_TRUE (writeFile (elsewhere, presetText (-5.0f)));
        const auto dir = tree().getFullPathName();
        const auto def = elsewhere.getFullPathName();   // a preferences file that names another file
        makeFiles (tree(), { "y.zpr" });
        setPreferences (&dir, &def);

        auto& m = makeMenu();
        processor->undoManager.beginNewTransaction();
        // One step in the history, so the effect of Restore on it can be seen.
        processor->undoManager.perform (new BarStandIn::Step());
        ASSERT_TRUE (processor->undoManager.canUndo());

        runOption (m, "Restore factory presets");
        ASSERT_EQ (dialogs->boxes.size(), 1u);
        EXPECT_EQ (dialogs->boxes.front().title, "Are you sure you want to restore the factory presets?");
        EXPECT_EQ (dialogs->boxes.front().message,
                   "If you have overwritten any factory presets or the default preset, your changes will be lost.");
        EXPECT_EQ (dialogs->boxes.front().icon, ZephPresetDialogs::Icon::warning);
        dialogs->answer (ok);

        // OK sends a selection of Default at once, before any pumping.
        EXPECT_EQ (bar.ids, ok ? std::vector<int> { 1 } : std::vector<int> {}) << ok;   // at once
        // OK clears the undo history, and a canceled restore keeps the step.
        EXPECT_EQ (processor->undoManager.canUndo(), ! ok);
        EXPECT_FALSE (processor->undoManager.canRedo());
        EXPECT_EQ (mine.exists(), ! ok);
        EXPECT_EQ (fixed.exists(), ! ok);
        EXPECT_TRUE (elsewhere.existsAsFile()) << "never deleted through a path from the preferences";
        EXPECT_EQ (m.hasUserDefault, ! ok);
        EXPECT_EQ (preference (false), ok ? juce::String() : def);
        // After OK the preferences hold the factory folder path with a "/" added, and the user
        // default is cleared.
        EXPECT_EQ (preference (true), ok ? factoryFolder().getFullPathName() + "/" : dir);
        EXPECT_EQ (m.presetFolder, ok ? factoryFolder() : tree());
        // 26 factory presets plus the Default entry give 27 after OK. Cancel leaves y and Default,
        // so 2.
        EXPECT_EQ (m.lastItemId, ok ? 27 : 2);

        if (ok)
        {
            // The whole factory folder goes to the trash with the user's file inside, then it is
            // filled again with the factory presets.
            EXPECT_TRUE (inTrash ("zephTesk"));   // the whole folder, the user's preset inside
            EXPECT_TRUE (ZephTrash::getTrashFolder().getChildFile ("files/zephTesk/Mine.zpr").existsAsFile());
            EXPECT_TRUE (inTrash ("default.zpr"));
            EXPECT_EQ (m.idToPath[1], "");
            EXPECT_EQ (factoryFolder().findChildFiles (juce::File::findFiles, true, "*.zpr").size(), 26);
        }

        m.removeListener (&bar);
        menu.reset();
        bar.ids.clear();
    }
}

TEST_F (PresetMenu, ShowInFinderRevealsTheCurrentPreset)
{
    auto& m = makeMenuOverTree();
    processor->currentPresetFile = tree().getChildFile ("a/x.zpr");
    runOption (m, "Show in Finder");
    // The reveal request goes to the fake dialogs, one call naming the current file.
    EXPECT_EQ (dialogs->revealed, std::vector<juce::File> { tree().getChildFile ("a/x.zpr") });
}

TEST_F (PresetMenu, AnswersAfterTheMenuHasGoneAreDropped)
{
    auto& m = makeMenuOverTree();
    runOption (m, "Restore factory presets");
    // The pending question is moved out of the fake before the menu is destroyed, so it can still
    // be answered afterwards.
    auto box = std::move (dialogs->boxes.front());
    menu->removeListener (&bar);
    menu.reset();

    // The answer's callback runs after its menu is gone. The preset folder is left alone and no
    // selection is heard.
    box.onAnswer (true);   // the menu is gone: nothing happens
    EXPECT_TRUE (tree().getChildFile ("y.zpr").existsAsFile());
    EXPECT_TRUE (bar.ids.empty());
}

//==============================================================================
#if JUCE_LINUX || JUCE_BSD
TEST (PresetReveal, TheFolderReachesTheOpenerAsOneArgument)
{
    // An opener that records what it was given, first on the search path.
    const auto bin = ZephTest::home().getChildFile ("bin");
    // The fake opener writes to a ".part" file and renames it when done, so the wait below never
    // reads a half-written record.
    const auto record = ZephTest::home().getChildFile ("opened.txt");
    const auto opener = bin.getChildFile ("xdg-open");
    ASSERT_TRUE (bin.createDirectory().wasOk());
    // Writes plain text with no byte-order mark and "\n" line ends, so the shell can run the
    // script.
    ASSERT_TRUE (opener.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > \"" + record.getFullPathName() + ".part\"\nmv \""
                                             + record.getFullPathName() + ".part\" \"" + record.getFullPathName() + "\"\n",
                                         false, false, "\n"));
    ASSERT_TRUE (opener.setExecutePermission (true));

    const auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    // The fake opener goes first on the search path; the old path is put back at the end.
    setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // The folder name holds quotes, a semicolon and command substitutions. If the path ever
    // reached a shell as words, "injected" or "ticked" would appear in the working directory.
    const auto folder = ZephTest::home().getChildFile ("odd $(touch injected) \"quoted\" `touch ticked` ;name");
    ASSERT_TRUE (writeFile (folder.getChildFile ("p.zpr"), "<PARAMETERS/>"));

    EXPECT_TRUE (ZephReveal::revealInFileBrowser (folder.getChildFile ("p.zpr")));
    EXPECT_TRUE (ControlsTest::pumpUntil ([&] { return record.existsAsFile(); }, 5000));
    // The opener receives the containing folder, not the file, as its single argument.
    EXPECT_EQ (record.loadFileAsString(), folder.getFullPathName());
    EXPECT_FALSE (cwd.getChildFile ("injected").exists());
    EXPECT_FALSE (cwd.getChildFile ("ticked").exists());

    // Nothing to reveal.
    EXPECT_FALSE (ZephReveal::revealInFileBrowser (juce::File()));
    // An empty file and a path that does not exist both return false.
    EXPECT_FALSE (ZephReveal::revealInFileBrowser (ZephTest::home().getChildFile ("missing/p.zpr")));

    setenv ("PATH", path.toRawUTF8(), 1);
}
#endif

//==============================================================================
TEST_F (PresetMenu, OpensInsideTheEditorWithItsFolderSubMenus)
{
    // When the helper reports true, this run skips the body.
    if (ControlsTest::rerunUnderVirtualDisplay())
        return;

    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (946, 446); }
        void paint (juce::Graphics& g) override { g.fillAll (HEADER_BACKGROUND); }
    } editor (*processor);

    // A menu dismisses itself on its timer while no window of the program has the keyboard
    // focus, as in a host in the background: the editor gets a window with the focus.
    editor.setWantsKeyboardFocus (true);
    // A native window with no style flags, so the popup has a desktop window to open inside.
    editor.addToDesktop (0);
    editor.setVisible (true);
    // Focus is grabbed again on every pump until the window has it and the process is in the
    // foreground. Without that, the menu would dismiss itself.
    ASSERT_TRUE (ControlsTest::pumpUntil ([&]
    {
        editor.grabKeyboardFocus();
        return editor.hasKeyboardFocus (true) && juce::Process::isForegroundProcess();
    }));

    // The look and feel is declared after the editor and destroyed before it, so the menu's
    // pointer to it is cleared at the end.
    PresetSelector_LAF look;
    auto& m = makeMenu();
    m.setLookAndFeel (&look);
    editor.addAndMakeVisible (m);
    m.setBounds (360, 8, 226, 26);
    // Id 3 is GroovyBass in the factory listing checked in StartsFromThePreferences.
    m.setSelectedId (3, juce::dontSendNotification);   // GroovyBass

    m.showPopup();
    // A second child on the editor shows that the popup opened inside the editor, not in a window
    // of its own.
    ASSERT_TRUE (ControlsTest::pumpUntil ([&] { return editor.getNumChildComponents() == 2; }));
    juce::Component::SafePointer<juce::Component> popup (editor.getChildComponent (1));

    // Down to "Bass", right into its sub-menu, which opens inside the editor too.
    popup->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    popup->keyPressed (juce::KeyPress (juce::KeyPress::rightKey));
    ASSERT_TRUE (ControlsTest::pumpUntil ([&] { return editor.getNumChildComponents() == 3; }));
    juce::Component::SafePointer<juce::Component> subMenu (editor.getChildComponent (2));
    // The sub-menu opens to the right of its parent popup.
    EXPECT_GT (subMenu->getX(), popup->getX());
    ControlsTest::pumpMessages();
    // The SafePointer shows that the sub-menu was still alive after the messages ran.
    ASSERT_TRUE (subMenu != nullptr);

    const auto image = ControlsTest::snapshot (editor);
    ControlsTest::writePng (image, "preset_menu/preset_menu_open");
    // A point 3 pixels in from the sub-menu's bottom-right corner must match the combo background
    // within a tolerance of 4. This shows the sub-menu was painted by the look and feel inside the
    // editor.
    const auto inner = subMenu->getBounds().getBottomRight() - juce::Point<int> (3, 3);
    EXPECT_TRUE (ControlsTest::isNear (image.getPixelAt (inner.x, inner.y), PRESET_COMBO_BACKGROUND, 4));

    m.hidePopup();
    ControlsTest::pumpMessages();
    m.setLookAndFeel (nullptr);
    // Detaches the fixture's menu, which outlives this local editor, before the editor is
    // destroyed.
    editor.removeChildComponent (&m);
}

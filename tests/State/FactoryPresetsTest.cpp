/*
 * Checks the built-in factory presets in two ways. First, the in-memory texts from
 * getZephFactoryPresets and ZEPH_DEFAULT_PRESET_XML must parse through ZephSafeXml with a fixed
 * order of folders, attributes and child ids. Second, the install path: createPresetFile renders
 * one text to disk, and restoreFactoryPresets writes the category folders, rewrites the
 * preferences and moves any existing folder to the trash. The FactoryInstall fixture resets the
 * test home before each test. The on-disk checks share expectExactlyTheFactorySet, which compares
 * the folder against expectedFolders.
 */
#include "StateTestHelpers.h"
#include "TestHome.h"

#include "State/ZephFactoryPresets.h"
#include "State/ZephPreferences.h"
#include "State/ZephTrash.h"

using namespace StateTest;

namespace
{
    // Category folders in alphabetical order with their preset counts, 3+5+5+3+7+3 = 26. The
    // on-disk check compares against a sorted listing, and the text check walks the preset table
    // in this same order, so the table is expected to list presets grouped by folder in this
    // order.
    const std::vector<std::pair<juce::String, int>> expectedFolders {
        { "Bass", 3 }, { "Drums", 5 }, { "Guitar", 5 }, { "Keyboard", 3 }, { "MixBus", 7 }, { "Vocal", 3 }
    };

    // Names in document order, so a comparison with a StringArray also checks the order of the
    // attributes.
    juce::StringArray attributeNames (const juce::XmlElement& e)
    {
        juce::StringArray names;
        for (int i = 0; i < e.getNumAttributes(); ++i)
            names.add (e.getAttributeName (i));
        return names;
    }

    // Takes the "id" of each child in order; a child without one adds an empty string, so it still
    // shows up as a mismatch.
    juce::StringArray childIds (const juce::XmlElement& e)
    {
        juce::StringArray ids;
        for (auto* child : e.getChildIterator())
            ids.add (child->getStringAttribute ("id"));
        return ids;
    }

    // Lists only one level, and sorts because the file system gives no fixed order; the
    // index-by-index comparison with expectedFolders depends on that sort.
    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToFind)
    {
        auto children = folder.findChildFiles (whatToFind, false, "*");
        children.sort();
        return children;
    }

    // The six category folders with their preset files, as found on disk.
    void expectExactlyTheFactorySet (const juce::File& folder)
    {
        // Counts files as well as folders at the top level, so a stray file beside the categories
        // makes the size differ and stops the test.
        const auto folders = sortedChildren (folder, juce::File::findFilesAndDirectories);
        ASSERT_EQ (folders.size(), (int) expectedFolders.size());

        for (size_t i = 0; i < expectedFolders.size(); ++i)
        {
            const auto& category = folders[(int) i];
            EXPECT_EQ (category.getFileName(), expectedFolders[i].first);

            // Folders are counted here too, so a leftover subfolder inside a category also breaks
            // the expected count.
            const auto files = category.findChildFiles (juce::File::findFilesAndDirectories, false, "*");
            EXPECT_EQ (files.size(), expectedFolders[i].second) << category.getFileName();

            for (const auto& f : files)
            {
                // Every entry must parse as XML and carry the zpr extension; the file path in the
                // message names the one that failed.
                auto xml = ZephSafeXml::parseFile (f);
                EXPECT_NE (xml, nullptr) << f.getFullPathName();
                EXPECT_TRUE (f.hasFileExtension ("zpr"));
            }
        }
    }

    class FactoryInstall : public ::testing::Test
    {
    protected:
        void SetUp() override { ZephTest::resetHome(); }

        // folderPath is declared before folder, so it is initialised first; folder is built from
        // it and would see an empty string if the two were swapped.
        const juce::String folderPath = getZephTeskDefaultPresetFolder();
        const juce::File folder { folderPath };
    };
}

//==============================================================================
TEST (FactoryPresetTexts, TwentySixPresetsInSixFoldersBuiltInTheStatedOrder)
{
    // Indices follow expectedFolders: Bass 0–2, Drums 3–7, Guitar 8–12, Keyboard 13–15, MixBus
    // 16–22 and Vocal 23–25.
    const auto& presets = getZephFactoryPresets();
    ASSERT_EQ (presets.size(), 26u);

    size_t index = 0;
    for (const auto& [name, count] : expectedFolders)
        for (int i = 0; i < count; ++i)
            EXPECT_EQ (presets[index++].folder, name);

    // Of the 26 texts, 19 carry zoomID; the other 7, such as CurbTheMids at index 16, use the
    // monitor-speed layout instead.
    int withZoomId = 0;
    for (const auto& preset : presets)
    {
        auto xml = ZephSafeXml::parseText (preset.text);
        ASSERT_NE (xml, nullptr) << preset.fileName;
        EXPECT_EQ (xml->getTagName(), "SavedParams");
        withZoomId += xml->hasAttribute ("zoomID") ? 1 : 0;
    }
    EXPECT_EQ (withZoomId, 19);

    // The attribute prefix that every sampled preset shares. The two layouts below extend it: the
    // zoom layout and the monitor-speed layout.
    const juce::StringArray presetRoot { "INP_SLIDER_ID", "AHE_ON_OFF_ID", "AHE_ID", "SIDECHAIN_SET_ID", "AUDITION_ID" };
    auto withZoom = presetRoot, withSpeed = presetRoot;
    withZoom.addArray ({ "zoomID", "fZoomID", "catchThresh", "inpMonitorForSC", "zoomOffset" });
    withSpeed.addArray ({ "fZoomID", "inpMonitorForSC", "MONITOR_SPEED_ID" });

    const juce::StringArray params { "INPUT_ID", "OUTPUT_ID", "THRESHOLD_ID", "RATIO_ID", "KNEE_ID", "ATTACK_ID",
                                     "RELEASE_ID", "AUTO_REL_ID", "HOLD_ID", "FOLLOWER_ID", "DIODE_ID", "FILTER_FREQ_ID",
                                     "FILTER_TYPE_ID", "FILTER_ON_OFF_ID", "CHAN_TYPE_ID", "CH_BALLANCE_ID", "CH_LINK_ID",
                                     "DRYWET_ID", "ON_OFF_ID" };
    // params lists ON_OFF_ID last at index 18; moving it to 17 places it before DRYWET_ID, the
    // order a few presets use.
    auto onOffFirst = params;
    onOffFirst.move (18, 17);
    // The SSL drum preset has the ON_OFF_ID-first order plus two more children, FEEDBACK_ID and
    // MASTER_ID, for 21 in all.
    auto sslDrums = onOffFirst;
    sslDrums.addArray ({ "FEEDBACK_ID", "MASTER_ID" });

    // Each case pins one preset by its table index to its file name, its root attribute names in
    // order and its child ids in order.
    struct Case { size_t index; const char* file; juce::StringArray root; juce::StringArray children; };
    const Case cases[] {
        { 0,  "BassAttack.zpr",           withZoom,  params },
        { 3,  "Grooveeee.zpr",            withZoom,  onOffFirst },
        { 4,  "GrooveeeeSSL.zpr",         withZoom,  sslDrums },
        { 15, "RollingRollingRhodes.zpr", withZoom,  params },
        { 16, "CurbTheMids.zpr",          withSpeed, params },
        { 25, "LeveLeveLove.zpr",         withZoom,  params },
    };

    for (const auto& c : cases)
    {
        const auto& preset = presets[c.index];
        EXPECT_EQ (preset.fileName, c.file);
        auto xml = ZephSafeXml::parseText (preset.text);
        EXPECT_EQ (attributeNames (*xml), c.root) << c.file;
        EXPECT_EQ (childIds (*xml), c.children) << c.file;
    }

    // The values stand as the texts of the table.
    auto ssl = ZephSafeXml::parseText (presets[4].text);
    // The value must come back exactly as written in the table, with ten decimals and no rounding
    // or reformatting by the parser.
    EXPECT_EQ (ssl->getChildByAttribute ("id", "KNEE_ID")->getStringAttribute ("value"), "1.9199999570");
    EXPECT_EQ (ssl->getChildByAttribute ("id", "FEEDBACK_ID")->getStringAttribute ("value"), "1.0");
    // In this preset MASTER_ID has no value attribute at all, which differs from having an empty
    // value.
    EXPECT_FALSE (ssl->getChildByAttribute ("id", "MASTER_ID")->hasAttribute ("value"));
    EXPECT_EQ (ssl->getStringAttribute ("zoomID"), "1");
    auto curb = ZephSafeXml::parseText (presets[16].text);
    EXPECT_EQ (curb->getStringAttribute ("AHE_ID"), "14.7");
    EXPECT_EQ (curb->getStringAttribute ("MONITOR_SPEED_ID"), "35.3");
    // Index 10 falls in the Guitar folder; its ON_OFF_ID keeps the "1.0" spelling rather than "1".
    auto evenStrum = ZephSafeXml::parseText (presets[10].text);
    EXPECT_EQ (evenStrum->getChildByAttribute ("id", "ON_OFF_ID")->getStringAttribute ("value"), "1.0");
}

TEST (FactoryPresetTexts, DefaultPresetHoldsThePresetValuesInOrder)
{
    auto xml = ZephSafeXml::parseText (ZEPH_DEFAULT_PRESET_XML);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "SavedParams");

    // Expected root attributes in document order. The loop compares name and value at each
    // position, so a reordered or extra attribute fails.
    const std::vector<std::pair<const char*, const char*>> root {
        { "INP_SLIDER_ID", "0" }, { "AHE_ON_OFF_ID", "0" }, { "AHE_ID", "0.0" }, { "SIDECHAIN_SET_ID", "0" },
        { "AUDITION_ID", "0" }, { "fZoomID", "-24.0" }, { "inpMonitorForSC", "0" }, { "MONITOR_SPEED_ID", "35.3" }
    };
    // Children are mostly alphabetical by id, with FEEDBACK_ID and MASTER_ID appended last; the
    // order is checked position by position.
    const std::vector<std::pair<const char*, const char*>> children {
        { "ATTACK_ID", "10.0" }, { "AUTO_REL_ID", "0" }, { "CHAN_TYPE_ID", "0" }, { "CH_BALLANCE_ID", "0.0" },
        { "CH_LINK_ID", "0" }, { "DIODE_ID", "-0.45" }, { "DRYWET_ID", "100.0" }, { "FILTER_FREQ_ID", "15.0" },
        { "FILTER_ON_OFF_ID", "0" }, { "FILTER_TYPE_ID", "0" }, { "FOLLOWER_ID", "1" }, { "HOLD_ID", "0.0" },
        { "INPUT_ID", "0.0" }, { "KNEE_ID", "0.0" }, { "ON_OFF_ID", "1" }, { "OUTPUT_ID", "0.0" },
        { "RATIO_ID", "4.214420318603516" }, { "RELEASE_ID", "100.0" }, { "THRESHOLD_ID", "-6.0" },
        { "FEEDBACK_ID", "0" }, { "MASTER_ID", "0.0" }
    };

    // ASSERT rather than EXPECT, because the indexed loop below would read past the end if the
    // counts differed.
    ASSERT_EQ (xml->getNumAttributes(), (int) root.size());
    for (size_t i = 0; i < root.size(); ++i)
    {
        EXPECT_EQ (xml->getAttributeName ((int) i), root[i].first);
        EXPECT_EQ (xml->getAttributeValue ((int) i), root[i].second);
    }

    ASSERT_EQ (xml->getNumChildElements(), (int) children.size());
    for (size_t i = 0; i < children.size(); ++i)
    {
        auto* child = xml->getChildElement ((int) i);
        EXPECT_EQ (child->getStringAttribute ("id"), children[i].first);
        EXPECT_EQ (child->getStringAttribute ("value"), children[i].second);
    }
}

//==============================================================================
TEST_F (FactoryInstall, PresetFileIsTheWritersRenderingOfTheText)
{
    // Index 15 is RollingRollingRhodes, the last Keyboard preset.
    const auto& preset = getZephFactoryPresets()[15];
    // The target sits three folders deep under the fresh home, so the write must create a/b/c on
    // its way.
    const auto target = ZephTest::home().getChildFile ("a/b/c/Rhodes.zpr");

    createPresetFile (preset.text.c_str(), target.getFullPathName());

    ASSERT_TRUE (target.existsAsFile());
    const auto written = target.loadFileAsString();
    // The file must match parsing the text and formatting it again with the XML writer, not the
    // raw table text.
    EXPECT_EQ (written, ZephSafeXml::parseText (preset.text)->toString());
    EXPECT_TRUE (written.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<SavedParams "));
    EXPECT_TRUE (written.contains ("<PARAM id=\"FILTER_ON_OFF_ID\" value=\"0\"/>\r\n"));
    // Removing every CR LF pair must leave no bare LF behind.
    EXPECT_FALSE (written.replace ("\r\n", "").containsChar ('\n'));   // CR LF line ends only

    // Writing again replaces the content; a text that does not parse writes nothing.
    createPresetFile ("<SavedParams AHE_ID=\"1.0\"/>", target.getFullPathName());
    // A shorter valid text replaces the whole earlier content.
    EXPECT_EQ (ZephSafeXml::parseFile (target)->getStringAttribute ("AHE_ID"), "1.0");
    createPresetFile ("not a preset", target.getFullPathName());
    // The unparsable text left the previous content in place, so AHE_ID still reads "1.0".
    EXPECT_EQ (ZephSafeXml::parseFile (target)->getStringAttribute ("AHE_ID"), "1.0");
    createPresetFile ("not a preset", ZephTest::home().getChildFile ("broken.zpr").getFullPathName());
    EXPECT_FALSE (ZephTest::home().getChildFile ("broken.zpr").exists());

    // Only the target is left in its folder.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (FactoryInstall, IntoAnEmptyRootWritesTheSixFoldersAndAllNinePreferences)
{
    // The fixture's reset home must not already hold the preset folder; the test depends on
    // starting from nothing.
    ASSERT_FALSE (folder.exists());

    restoreFactoryPresets (folderPath);

    expectExactlyTheFactorySet (folder);

    auto rhodes = ZephSafeXml::parseFile (folder.getChildFile ("Keyboard/RollingRollingRhodes.zpr"));
    ASSERT_NE (rhodes, nullptr);
    EXPECT_EQ (rhodes->getChildByAttribute ("id", "FILTER_ON_OFF_ID")->getStringAttribute ("value"), "0");

    auto prefs = ZephSafeXml::parseFile (getZephTeskPreferencesFile());
    ASSERT_NE (prefs, nullptr);
    // All nine preference keys are written, in exactly this order.
    EXPECT_EQ (attributeNames (*prefs), juce::StringArray ({ "plugin_height", "graph_opened", "graph_zoom", "monitor_speed",
                                                              "monitors_source", "preset_dir_path", "default_preset_file",
                                                              "presets_exist", "help_state" }));

    // Each start value differs from what the restore should give, for example source true and
    // defaultFile "unset", so every expectation proves the value was actually read from the file.
    float height = 0, zoom = 0, speed = 0;
    bool opened = false, source = true, exist = false, help = false;
    juce::String dir, defaultFile ("unset");
    getAttributeFromZephTeskPreferences (&height, &opened, &zoom, &speed, &source, &dir, &defaultFile, &exist, &help);
    // The value 40 differs from the 35.3 monitor speed in the default preset text, so the two are
    // set apart.
    EXPECT_EQ (height, 446.0f);
    EXPECT_TRUE (opened);
    EXPECT_EQ (zoom, -24.0f);
    EXPECT_EQ (speed, 40.0f);
    EXPECT_FALSE (source);
    EXPECT_EQ (dir, folderPath);
    EXPECT_EQ (defaultFile, "");
    EXPECT_TRUE (exist);
    EXPECT_TRUE (help);

    // Nothing was there to keep.
    EXPECT_FALSE (ZephTrash::getTrashFolder().getChildFile ("files").exists());
}

TEST_F (FactoryInstall, OverUserFilesMovesTheOldFolderToTheTrashFirst)
{
    // The old folder gets a user folder, an edited factory file and a loose file, so the trash
    // copy must keep all three kinds.
    ASSERT_TRUE (folder.getChildFile ("Mine/Favourite.zpr").create().wasOk());
    ASSERT_TRUE (writeFile (folder.getChildFile ("Bass/BassAttack.zpr"), "my own edit"));
    ASSERT_TRUE (writeFile (folder.getChildFile ("loose.zpr"), "x"));
    const juce::String userDefault ("/somewhere/default.zpr");
    // Only the default preset file argument is given, so there is a non-empty default that the
    // restore is expected to clear.
    saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &userDefault, nullptr, nullptr);

    restoreFactoryPresets (folderPath);

    // Nothing user-made survives in the preset folder: the Mine folder and loose.zpr are gone from
    // it.
    expectExactlyTheFactorySet (folder);

    const auto trash = ZephTrash::getTrashFolder();
    // The old folder keeps its own name inside the trash's files folder; here that name is
    // zephTesk.
    const auto kept = trash.getChildFile ("files/zephTesk");
    EXPECT_TRUE (kept.getChildFile ("Mine/Favourite.zpr").existsAsFile());
    EXPECT_EQ (kept.getChildFile ("Bass/BassAttack.zpr").loadFileAsString(), "my own edit");
    EXPECT_TRUE (kept.getChildFile ("loose.zpr").existsAsFile());

    const auto info = trash.getChildFile ("info/zephTesk.trashinfo").loadFileAsString();
    // The entry records the folder's full path on its own line before the deletion date.
    EXPECT_TRUE (info.startsWith ("[Trash Info]\nPath=" + folder.getFullPathName() + "\nDeletionDate=")) << info;

    juce::String defaultFile ("unset");
    getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &defaultFile, nullptr, nullptr);
    EXPECT_EQ (defaultFile, "");

    // A second restore keeps the first restore's folder too, under a free name.
    restoreFactoryPresets (folderPath);
    expectExactlyTheFactorySet (folder);
    // The second restore finds zephTesk taken in the trash and uses zephTesk.2, with a matching
    // zephTesk.2.trashinfo entry.
    EXPECT_TRUE (trash.getChildFile ("files/zephTesk.2/Bass/BassAttack.zpr").existsAsFile());
    EXPECT_TRUE (trash.getChildFile ("info/zephTesk.2.trashinfo").existsAsFile());
    // The first trashed copy is untouched by the second restore.
    EXPECT_EQ (trash.getChildFile ("files/zephTesk/Bass/BassAttack.zpr").loadFileAsString(), "my own edit");
}

TEST_F (FactoryInstall, FolderTextIsUsedAsAPrefixAsItStands)
{
    const auto base = ZephTest::home().getChildFile ("presets");

    // Category names are appended to the given text with no separator, so "presets" plus "Bass"
    // makes a sibling folder, presetsBass, not a subfolder.
    restoreFactoryPresets (base.getFullPathName());

    EXPECT_TRUE (ZephTest::home().getChildFile ("presetsBass/BassAttack.zpr").existsAsFile());
    EXPECT_TRUE (ZephTest::home().getChildFile ("presetsVocal/GodSays.zpr").existsAsFile());
}

/*
 * Checks how the preferences file is read and written. Reading fills each non-null output with a
 * value from the file's root attributes, or with a default when the value is missing, out of range
 * or unparseable. Saving merges the given values into whatever attributes an accepted file already
 * holds, then writes the result back. The fixture resets the home folder before each test, so the
 * preferences file is absent until a test writes one. The helpers write raw text, or a root with a
 * single attribute, to the preferences path, and parse the file back for inspection.
 */
#include "StateTestHelpers.h"
#include "TestHome.h"

#include "State/ZephPreferences.h"

namespace
{
    // Gathers the nine outputs of one read call. Several initial values differ from the reader's
    // defaults: monitorsSource starts true where the missing-file default is false, and the
    // strings start as "unset". An output the reader fails to write therefore shows up as a failed
    // expectation.
    struct Preferences
    {
        float pluginHeight = 0, graphZoom = 0, monitorSpeed = 0;
        bool graphOpened = false, monitorsSource = true, presetsExist = true, helpState = false;
        juce::String presetDirPath { "unset" }, defaultPresetFile { "unset" };

        static Preferences read()
        {
            Preferences p;
            // Every field's address is passed, in the reader's argument order, so each read
            // exercises all nine outputs together.
            getAttributeFromZephTeskPreferences (&p.pluginHeight, &p.graphOpened, &p.graphZoom, &p.monitorSpeed,
                                                 &p.monitorsSource, &p.presetDirPath, &p.defaultPresetFile,
                                                 &p.presetsExist, &p.helpState);
            return p;
        }
    };

    void writePreferencesText (const juce::String& text)
    {
        // The home is reset before every test and starts empty, so the parent folder is created
        // before the text is written.
        const auto file = getZephTeskPreferencesFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    void writeAttribute (const juce::String& tag, const juce::String& value)
    {
        // The root gets the accepted tag and exactly one attribute, so the read sees only that
        // value and falls back to defaults for everything else.
        juce::XmlElement root (zephTeskPreferencesTag);
        root.setAttribute (tag, value);
        writePreferencesText (root.toString());
    }

    std::unique_ptr<juce::XmlElement> readBack()
    {
        // Null when the file is missing or fails to parse; callers assert on this before
        // dereferencing.
        return juce::XmlDocument::parse (getZephTeskPreferencesFile());
    }

    class PreferencesFile : public ::testing::Test
    {
    protected:
        // Each test starts from an empty home, so no preferences file or redirect survives from an
        // earlier test.
        void SetUp() override { ZephTest::resetHome(); }
    };
}

TEST_F (PreferencesFile, MissingFileReadsAsDefaultsAndIsNotCreated)
{
    const auto p = Preferences::read();

    // With no file present, every output takes its built-in default, and the preset folder is
    // derived from the application-data location.
    EXPECT_EQ (p.pluginHeight, 446.0f);
    EXPECT_TRUE (p.graphOpened);
    EXPECT_EQ (p.graphZoom, -24.0f);
    EXPECT_EQ (p.monitorSpeed, 40.0f);
    EXPECT_FALSE (p.monitorsSource);
    EXPECT_EQ (p.presetDirPath, ZephTest::appData().getFullPathName() + "/Audio/Presets/Morvane/zephTesk/");
    EXPECT_EQ (p.defaultPresetFile, "");
    EXPECT_FALSE (p.presetsExist);
    EXPECT_TRUE (p.helpState);

    // Reading must not create the file. The expected path sits under the reset home's
    // application-data folder.
    EXPECT_FALSE (getZephTeskPreferencesFile().exists());
    EXPECT_EQ (getZephTeskPreferencesFile().getFullPathName(),
               ZephTest::appData().getFullPathName() + "/Application Support/Morvane/zephTesk/zephTesk.zpo");
}

TEST_F (PreferencesFile, NullPointersAreSkipped)
{
    bool presetsExist = true;
    // Only presetsExist is asked for. It reads as false because no file exists, and the eight null
    // outputs must be skipped rather than written.
    getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &presetsExist, nullptr);
    EXPECT_FALSE (presetsExist);

    // Saving with every input null still writes a file, but its root carries no attributes.
    saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);
}

TEST_F (PreferencesFile, NumbersOutsideTheirRangesReadAsDefaults)
{
    struct Case { const juce::String* tag; const char* text; float expected; };

    // Bounds are inclusive: height keeps 223 through 892, zoom -90 through -6 and speed 0 through
    // 100. Anything just outside a range, non-numeric text, nan or infinity gives the default. For
    // example, height 222.9 reads as 446 while 223 is kept.
    const Case cases[] {
        { &PLUGIN_HEIGHT_TAG, "223",    223.0f },
        { &PLUGIN_HEIGHT_TAG, "892",    892.0f },
        { &PLUGIN_HEIGHT_TAG, "222.9",  446.0f },
        { &PLUGIN_HEIGHT_TAG, "892.1",  446.0f },
        { &PLUGIN_HEIGHT_TAG, "tall",   446.0f },
        { &PLUGIN_HEIGHT_TAG, "nan",    446.0f },
        { &GRAPH_ZOOM_TAG,    "-6",     -6.0f },
        { &GRAPH_ZOOM_TAG,    "-90",    -90.0f },
        { &GRAPH_ZOOM_TAG,    "-5.9",   -24.0f },
        { &GRAPH_ZOOM_TAG,    "-90.1",  -24.0f },
        { &GRAPH_ZOOM_TAG,    "-31.7",  -31.7f },
        { &MONITOR_SPEED_TAG, "0",      0.0f },
        { &MONITOR_SPEED_TAG, "100",    100.0f },
        { &MONITOR_SPEED_TAG, "100.5",  40.0f },
        { &MONITOR_SPEED_TAG, "-inf",   40.0f },
    };

    for (const auto& c : cases)
    {
        writeAttribute (*c.tag, c.text);
        const auto p = Preferences::read();
        // Maps the written tag to its field; any tag other than height or zoom selects
        // monitorSpeed.
        const float actual = *c.tag == PLUGIN_HEIGHT_TAG ? p.pluginHeight : *c.tag == GRAPH_ZOOM_TAG ? p.graphZoom : p.monitorSpeed;
        EXPECT_EQ (actual, c.expected) << *c.tag << "=" << c.text;
    }
}

TEST_F (PreferencesFile, BooleanTextRules)
{
    struct Case { const char* text; bool expected; };

    // Together the cases show a value reads true when its first non-space character is 1, t or y
    // in either case. Empty text, "0", "no", "false" and "on" all read false.
    const Case cases[] { { "1", true }, { "true", true }, { "yes", true }, { " 1", true }, { "Y", true }, { "T", true },
                         { "0", false }, { "no", false }, { "false", false }, { "", false }, { "on", false } };

    for (const auto& c : cases)
    {
        writeAttribute (GRAPH_OPENED_TAG, c.text);
        EXPECT_EQ (Preferences::read().graphOpened, c.expected) << "'" << c.text << "'";
        // help_state is never written in this loop, so its default of true must hold whatever
        // graph_opened contains.
        EXPECT_TRUE (Preferences::read().helpState) << "a missing help_state reads as true";
    }
}

TEST_F (PreferencesFile, SavingWritesEveryValueInItsTextForm)
{
    // -31.7 has no exact float form. The writer stores it widened to double, and reading that text
    // back must give the identical float.
    const float height = 446.0f, zoom = -31.7f, speed = 35.3f;
    const bool opened = true, source = false, exist = true, help = false;
    const juce::String dir ("/some/folder/"), preset ("/some/default.zpr");

    saveZephTeskPreferences (&height, &opened, &zoom, &speed, &source, &dir, &preset, &exist, &help);

    auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), zephTeskPreferencesTag);
    // A whole number keeps one decimal place, and booleans are written as 1 or 0.
    EXPECT_EQ (xml->getStringAttribute (PLUGIN_HEIGHT_TAG), "446.0");
    EXPECT_EQ (xml->getStringAttribute (GRAPH_OPENED_TAG), "1");
    EXPECT_EQ (xml->getStringAttribute (GRAPH_ZOOM_TAG), "-31.70000076293945");
    EXPECT_EQ (xml->getStringAttribute (MONITOR_SOURCE_TAG), "0");
    EXPECT_EQ (xml->getStringAttribute (PRESET_DIR_PATH_TAG), dir);
    EXPECT_EQ (xml->getStringAttribute (DEAFULT_PRESET_FILE_TAG), preset);
    EXPECT_EQ (xml->getStringAttribute (HELP_STATE_TAG), "0");

    const auto p = Preferences::read();
    EXPECT_EQ (p.graphZoom, zoom);
    EXPECT_EQ (p.monitorSpeed, speed);
    EXPECT_FALSE (p.helpState);
    EXPECT_TRUE (p.presetsExist);

    // The writer's text format, and nothing left beside the file.
    const auto text = getZephTeskPreferencesFile().loadFileAsString();
    // The file starts with a UTF-8 XML declaration, then two CRLF pairs, then the root element.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<zephTeskPreferencesTag"));
    // The two counts, one ignoring hidden files and one not, each expect one entry. That checks
    // the write leaves no temporary or hidden file beside the preferences file.
    EXPECT_EQ (getZephTeskPreferencesFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories
                                                                                        | juce::File::ignoreHiddenFiles, "*"), 1);
    EXPECT_EQ (getZephTeskPreferencesFile().getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST_F (PreferencesFile, MergingKeepsOtherAttributesInTheirPlaces)
{
    // An accepted file with nine known attributes plus one unknown attribute. Saving only
    // help_state must change that value where it stands and leave everything else alone.
    writePreferencesText ("<zephTeskPreferencesTag plugin_height=\"500.0\" graph_opened=\"0\" graph_zoom=\"-30.0\""
                          " monitor_speed=\"20.0\" monitors_source=\"1\" preset_dir_path=\"/p/\" help_state=\"1\""
                          " default_preset_file=\"/d.zpr\" presets_exist=\"1\" someone_elses=\"kept\"/>");

    const bool help = false;
    saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &help);

    auto xml = readBack();
    ASSERT_NE (xml, nullptr);
    // Ten attributes means the save neither added nor dropped any. help_state stays at index 6,
    // where the text placed it.
    ASSERT_EQ (xml->getNumAttributes(), 10);
    EXPECT_EQ (xml->getAttributeName (6), HELP_STATE_TAG);
    EXPECT_EQ (xml->getAttributeValue (6), "0");
    EXPECT_EQ (xml->getStringAttribute ("someone_elses"), "kept");

    const auto p = Preferences::read();
    EXPECT_EQ (p.pluginHeight, 500.0f);
    EXPECT_FALSE (p.graphOpened);
    EXPECT_EQ (p.presetDirPath, "/p/");
    EXPECT_EQ (p.defaultPresetFile, "/d.zpr");
}

TEST_F (PreferencesFile, RootTagDecidesWhetherTheFileIsKept)
{
    struct Case { const char* text; bool kept; };

    // The root tag is matched without regard to letter case, so the all-capitals root keeps its
    // attributes. Another tag, non-XML text or a DOCTYPE makes the save start from an empty root.
    const Case cases[] {
        { "<ZEPHTESKPREFERENCESTAG plugin_height=\"500.0\"/>", true },
        { "<somethingElse plugin_height=\"500.0\"/>", false },
        { "not xml at all", false },
        { "<!DOCTYPE x [<!ENTITY a \"500.0\">]><zephTeskPreferencesTag plugin_height=\"&a;\"/>", false },
    };

    for (const auto& c : cases)
    {
        writePreferencesText (c.text);
        const bool help = true;
        saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &help);

        auto xml = readBack();
        ASSERT_NE (xml, nullptr) << c.text;
        EXPECT_EQ (xml->hasAttribute (PLUGIN_HEIGHT_TAG), c.kept) << c.text;
        // Every case ends with the saved value present, so a refused file is replaced rather than
        // left untouched.
        EXPECT_TRUE (xml->getBoolAttribute (HELP_STATE_TAG)) << c.text;
    }

    // Reading takes the attributes of any root, but nothing from a refused or broken file.
    writePreferencesText ("<somethingElse plugin_height=\"500.0\"/>");
    // Reading is looser than saving: a root with any tag still supplies its attributes, but a file
    // with a DOCTYPE reads entirely as defaults.
    EXPECT_EQ (Preferences::read().pluginHeight, 500.0f);
    writePreferencesText ("<!DOCTYPE x><zephTeskPreferencesTag plugin_height=\"500.0\"/>");
    EXPECT_EQ (Preferences::read().pluginHeight, 446.0f);
}

TEST (PreferencePaths, OneSeparatorBetweenLocationAndRelativePath)
{
    // The test below depends on the location having no trailing separator, so this is asserted
    // first.
    const auto root = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getFullPathName();
    ASSERT_FALSE (root.endsWith ("/"));
    // createZephTeskFilePath joins a special location and a relative path with exactly one
    // separator, and both fixed locations below are built the same way.
    EXPECT_EQ (createZephTeskFilePath (juce::File::userApplicationDataDirectory, "a/b/"), root + "/a/b/");
    EXPECT_EQ (getZephTeskDefaultPresetFolder(), root + "/Audio/Presets/Morvane/zephTesk/");
    EXPECT_EQ (getZephTeskUserDefaultPresetFile().getFullPathName(), root + "/Application Support/Morvane/zephTesk/default.zpr");

    // A location that already ends with the separator gets none added.
    // (The framework takes a redirected folder from user-dirs.dirs.)
    const auto userDirs = ZephTest::home().getChildFile (".config/user-dirs.dirs");
    ASSERT_TRUE (userDirs.getParentDirectory().createDirectory().wasOk());
    // XDG_CONFIG_HOME is pointed at the filesystem root, so the location itself ends in a
    // separator. The join must then give "/a/b/", not "//a/b/".
    ASSERT_TRUE (userDirs.replaceWithText ("XDG_CONFIG_HOME=\"/\"\n"));
    const auto fromRoot = createZephTeskFilePath (juce::File::userApplicationDataDirectory, "a/b/");
    // The joined path is captured first and the redirect removed straight away, so nothing that
    // runs later sees the altered location.
    userDirs.deleteFile();
    EXPECT_EQ (fromRoot, juce::String ("/a/b/"));
}

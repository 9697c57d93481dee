// The state core seen through a real processor: presets loaded into its parameters, the default
// preset it starts from, the first-run install and the state chunk.

#include "StateTestHelpers.h"
#include "TestHome.h"

#include "Processor/PluginProcessor.h"
#include "State/ZephFactoryPresets.h"
#include "State/ZephPreferences.h"
#include "State/ZephStateFunctions.h"

#include <sys/stat.h>

using namespace StateTest;

namespace
{
    // Returns the value in the parameter's own units rather than the 0 to 1 form the host uses, so
    // tests can compare against numbers as they appear in presets. Precondition: the id must name
    // a parameter, because the pointer is used without a check.
    float plainValue (ZephTeskAudioProcessor& p, const juce::String& id)
    {
        auto* param = p.apvts.getParameter (id);
        return param->convertFrom0to1 (param->getValue());
    }

    // A preset as the preset bar reads it: parsed, then retyped.
    juce::ValueTree loadPreset (const juce::String& text)
    {
        // Values parsed from XML are strings. The repair gives them the bool, int or double types
        // the live state holds, as the RepairTypes tests show, and adds any missing editor
        // settings.
        auto tree = treeFromXml (text);
        REPAIR_AP_VT_STATE_TYPES (tree);
        return tree;
    }

    juce::ValueTree builtInDefault() { return loadPreset (ZEPH_DEFAULT_PRESET_XML); }

    class ProcessorState : public ::testing::Test
    {
    protected:
        // Runs before each test, because a processor reads the user default preset and the
        // preferences while it is being constructed.
        void SetUp() override { ZephTest::resetHome(); }

        // An ASSERT inside a void helper only returns from the helper. The calling test carries
        // on, but gtest still records the failure.
        static void writeUserDefault (const juce::String& text)
        {
            ASSERT_TRUE (writeFile (getZephTeskUserDefaultPresetFile(), text));
        }
    };
}

//==============================================================================
TEST_F (ProcessorState, EveryFactoryPresetLoadedIntoAProcessorComparesEqual)
{
    // A single processor is reused for every preset, so each load starts from whatever the
    // previous preset left behind. That is what gives the later "left as they were" check its
    // meaning.
    ZephTeskAudioProcessor p;

    for (const auto& preset : getZephFactoryPresets())
    {
        // Read before the load, so the checks below can tell whether a preset without these
        // entries changed them.
        const float feedbackBefore = plainValue (p, FBACK_ID_03), masterBefore = plainValue (p, MAST_ID_20);
        auto loaded = loadPreset (preset.text);

        // Passing no excluded listener and no undo manager notifies every listener and records
        // nothing as undoable.
        copy_AP_VT_state (p.apvts.state, loaded, nullptr, nullptr);

        // The live state as the host would save it, after the parameters wrote their values back.
        auto live = p.apvts.copyState();
        // The comparison is one-sided: each child of the loaded preset must be found in the live
        // state. Parameters that the preset lacks play no part.
        EXPECT_TRUE (are_AP_VT_state_the_same (loaded, live)) << preset.fileName;

        for (const auto& child : loaded)
        {
            const auto id = child.getProperty (idKey).toString();
            auto* param = p.apvts.getParameter (id);
            ASSERT_NE (param, nullptr) << id;
            const auto& range = param->getNormalisableRange();
            // The expected value is the preset's number clamped to the parameter's range; for
            // example, a threshold of 5.0 is copied in as 0. The tolerance is one step of the
            // range, or 1e-4 for a continuous range whose interval is 0.
            const auto expected = juce::jlimit (range.start, range.end, (float) (double) child.getProperty (valueKey));
            EXPECT_NEAR (plainValue (p, id), expected, juce::jmax (range.interval, 1.0e-4f)) << preset.fileName << " " << id;
        }

        // Only file 5 carries feedback and master; the others leave them as they were.
        if (child (loaded, FBACK_ID_03).isValid())
        {
            // File 5 stores feedback as "1.0" and master with no value. The repair turns these
            // into true and the 0 default.
            EXPECT_EQ (plainValue (p, FBACK_ID_03), 1.0f) << preset.fileName;
            EXPECT_EQ (plainValue (p, MAST_ID_20), 0.0f) << preset.fileName;
        }
        else
        {
            EXPECT_EQ (plainValue (p, FBACK_ID_03), feedbackBefore) << preset.fileName;
            EXPECT_EQ (plainValue (p, MAST_ID_20), masterBefore) << preset.fileName;
        }
    }
}

//==============================================================================
TEST_F (ProcessorState, AFreshProcessorStartsFromTheBuiltInDefaultPreset)
{
    ZephTeskAudioProcessor p;
    // This is the preset text as the preset bar would load it, parsed and then retyped.
    auto preset = builtInDefault();

    EXPECT_TRUE (are_AP_VT_state_the_same (preset, p.apvts.copyState()));
    // The built-in preset's -0.45 differs from the parameter's own default of -0.7 (see the user
    // default test). Reading it here shows the preset was actually applied, rather than the
    // parameters merely starting at their defaults.
    EXPECT_NEAR (plainValue (p, DIODE_ID_12), -0.45f, 1.0e-6f);
    EXPECT_NEAR (plainValue (p, RATIO_ID_05), 4.2144f, 1.0e-6f);
    // The stored value went through a float, so the expected value is 35.3f widened to double, not
    // the double 35.3.
    EXPECT_EQ ((double) p.apvts.state.getProperty (MON_SPEED_ID), (double) 35.3f);
    EXPECT_EQ ((double) p.apvts.state.getProperty (GRAPH_ZOOM_ID), -24.0);

    // The A/B slot and the first snapshot start from the same values.
    EXPECT_TRUE (are_AP_VT_state_the_same (preset, p.abStateVT));
    // Construction leaves exactly one undo snapshot, and it matches the preset.
    ASSERT_EQ (p.undoHistoryVT.snapshotsVT.size(), 1u);
    EXPECT_TRUE (are_AP_VT_state_the_same (preset, p.undoHistoryVT.snapshotsVT.front()));
}

TEST_F (ProcessorState, AValidUserDefaultPresetIsUsed)
{
    // Written in the same XML form a preset file uses: editor and look-ahead settings as root
    // attributes, and parameters as PARAM children holding an id and a value.
    juce::XmlElement user ("PARAMETERS");
    user.setAttribute (LAHEAD_BUTTON_ID, 1);
    user.setAttribute (LAHEAD_SLIDER_ID, 20.5);
    user.setAttribute (MON_SPEED_ID, 70.0);
    user.setAttribute (PLUGIN_HEIGHT_ID, 0.0);        // held to the valid range
    user.setAttribute (GRAPH_ZOOM_ID, "nan");         // not a number: the default
    user.setAttribute (PRESET_NAME_ID, "mine");
    for (auto [id, value] : { std::pair { "THRESHOLD_ID", "-20.0" }, { "FILTER_TYPE_ID", "2" }, { "MASTER_ID", "-3.5" } })
    {
        auto* c = user.createNewChildElement ("PARAM");
        c->setAttribute ("id", id);
        c->setAttribute ("value", value);
    }
    writeUserDefault (user.toString());

    ZephTeskAudioProcessor p;

    // Parameters listed in the file take its values. Parameters it omits, such as the diode below,
    // fall back to the parameter default and not to the built-in preset's value.
    EXPECT_NEAR (plainValue (p, THRESH_ID_04), -20.0f, 1.0e-4f);
    EXPECT_EQ (plainValue (p, FILTER_TYPE_ID_14), 2.0f);
    EXPECT_NEAR (plainValue (p, MAST_ID_20), -3.5f, 1.0e-4f);
    EXPECT_NEAR (plainValue (p, DIODE_ID_12), -0.7f, 1.0e-6f);   // not in the file: the parameter's default
    // The look-ahead attribute of 1 reaches the processor's atomic flag, not only the tree.
    EXPECT_TRUE (p.lookAheadOn.load());
    EXPECT_EQ ((double) p.apvts.state.getProperty (LAHEAD_SLIDER_ID), 20.5);
    EXPECT_EQ ((double) p.apvts.state.getProperty (MON_SPEED_ID), 70.0);
    // A height of 0 lies below the floor of 223 and is raised to it.
    EXPECT_EQ ((double) p.apvts.state.getProperty (PLUGIN_HEIGHT_ID), 223.0);
    EXPECT_EQ ((double) p.apvts.state.getProperty (GRAPH_ZOOM_ID), -24.0);
    EXPECT_EQ (p.apvts.state.getProperty (PRESET_NAME_ID).toString(), "mine");
    // The A/B slot is filled from the same loaded values.
    EXPECT_NEAR ((double) p.abStateVT.getChildWithProperty (idKey, THRESH_ID_04).getProperty (valueKey), -20.0, 1.0e-4);
}

TEST_F (ProcessorState, ADamagedUserDefaultPresetFallsBackToTheBuiltInOne)
{
    // Three texts that must each leave the built-in default in place. The first is not XML. The
    // second declares a DOCTYPE entity and uses it as the threshold, which would give -20 if
    // expanded. The third holds one attribute of maxBytes characters, which pushes the whole text
    // past that limit.
    const juce::String damaged[] {
        "this is not a preset",
        "<!DOCTYPE p [<!ENTITY t \"-20.0\">]><SavedParams><PARAM id=\"THRESHOLD_ID\" value=\"&t;\"/></SavedParams>",
        "<SavedParams a=\"" + juce::String::repeatedString ("x", (int) ZephSafeXml::maxBytes) + "\"/>",
    };

    for (const auto& text : damaged)
    {
        writeUserDefault (text);
        ZephTeskAudioProcessor p;
        auto preset = builtInDefault();
        EXPECT_TRUE (are_AP_VT_state_the_same (preset, p.apvts.copyState())) << text.substring (0, 60);
        // The diode still reads the built-in preset's -0.45, so nothing from the damaged file was
        // partly applied.
        EXPECT_NEAR (plainValue (p, DIODE_ID_12), -0.45f, 1.0e-6f);
    }

    // Special files that report no size: never opened, so nothing blocks or reads without end.
    const auto file = getZephTeskUserDefaultPresetFile();

    for (const auto* special : { "fifo", "/dev/zero" })
    {
        // The file is deleted first so that neither mkfifo nor the link creation meets an existing
        // file. mkfifo comes from POSIX, so this part needs a POSIX system.
        file.deleteFile();
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        // The fifo is created in place at the preset path. /dev/zero is reached through a symbolic
        // link placed at that path.
        if (juce::String (special) == "fifo")
            ASSERT_EQ (::mkfifo (file.getFullPathName().toRawUTF8(), 0600), 0);
        else
            ASSERT_TRUE (juce::File (special).createSymbolicLink (file, true));

        // Construction must return, and it must return with the built-in default.
        ZephTeskAudioProcessor p;
        auto preset = builtInDefault();
        EXPECT_TRUE (are_AP_VT_state_the_same (preset, p.apvts.copyState())) << special;
    }
}

//==============================================================================
TEST_F (ProcessorState, FactoryPresetsAreInstalledOnlyOnAFirstRun)
{
    struct Case { bool presetsExist; bool folderExists; bool installed; };
    // Each case gives the presets-exist preference, whether the preset folder exists, and whether
    // an install is expected. Only the case with no preference and no folder installs.
    const Case cases[] { { false, false, true }, { false, true, false }, { true, false, false }, { true, true, false } };

    for (const auto& c : cases)
    {
        ZephTest::resetHome();
        const juce::File folder (getZephTeskDefaultPresetFolder());
        if (c.folderExists)
        {
            // The folder is made to exist by writing a user preset into it. That file must survive
            // every case.
            ASSERT_TRUE (writeFile (folder.getChildFile ("Mine.zpr"), "<SavedParams/>"));
        }
        if (c.presetsExist)
            saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &c.presetsExist, nullptr);

        ZephTeskAudioProcessor p;

        const auto what = juce::String ("presets_exist ") + (c.presetsExist ? "true" : "false")
                        + ", folder " + (c.folderExists ? "present" : "missing");
        // A single factory file stands as the sign that the install ran.
        EXPECT_EQ (folder.getChildFile ("MixBus/PumpingDay.zpr").existsAsFile(), c.installed) << what;
        EXPECT_EQ (folder.getChildFile ("Mine.zpr").existsAsFile(), c.folderExists) << what;

        bool presetsExist = false;
        getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &presetsExist, nullptr);
        // After construction the flag must be set if it was already set or if the install just
        // happened.
        EXPECT_EQ (presetsExist, c.presetsExist || c.installed) << what;
    }
}

//==============================================================================
TEST_F (ProcessorState, StateChunkRoundTripThroughTheCopyFunctions)
{
    ZephTeskAudioProcessor source;
    auto preset = loadPreset (getZephFactoryPresets()[21].text);   // look-ahead, mid/side, band filters
    copy_AP_VT_state (source.apvts.state, preset, nullptr, nullptr);
    auto& s = source.apvts.state;
    // These are editor and chooser values that the preset does not carry. Setting them checks that
    // the state chunk itself carries them.
    s.setProperty (GUI_SETTING_FOR_INSTANCE_ID, true, nullptr);
    s.setProperty (PLUGIN_HEIGHT_ID, 600.0, nullptr);
    s.setProperty (GRAPH_ZOOM_ID, -48.0, nullptr);
    s.setProperty (SHOW_GRAPH_ID, false, nullptr);
    s.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 23, nullptr);
    s.setProperty (PRESET_NAME_ID, "RestrainTheLows", nullptr);

    juce::MemoryBlock chunk;
    // This is the host's save and restore path, from one instance to another.
    source.getStateInformation (chunk);

    ZephTeskAudioProcessor target;
    target.setStateInformation (chunk.getData(), (int) chunk.getSize());

    auto saved = source.apvts.copyState();
    auto restored = target.apvts.copyState();
    // Checked in both directions because the comparison is one-sided.
    EXPECT_TRUE (are_AP_VT_state_the_same (saved, restored));
    EXPECT_TRUE (are_AP_VT_state_the_same (restored, saved));
    EXPECT_TRUE (are_AP_VT_state_the_same (preset, restored));
    // A restore also resets the A/B slot and the current undo snapshot to the restored state.
    EXPECT_TRUE (are_AP_VT_state_the_same (saved, target.abStateVT));
    EXPECT_TRUE (are_AP_VT_state_the_same (saved, *target.undoHistoryVT.currentSnapshotVT));

    // Root values are compared with exact var equality. This includes the monitor speed and
    // source, which are not set here, so their preset or default values must come through
    // unchanged.
    for (const auto* key : { &GUI_SETTING_FOR_INSTANCE_ID, &PLUGIN_HEIGHT_ID, &GRAPH_ZOOM_ID, &SHOW_GRAPH_ID,
                             &MON_SPEED_ID, &IN_MON_SRC_ID, &PRESET_NAME_ID, &INDEX_OF_CHOOSEN_PRESET_ID })
        EXPECT_TRUE (restored.getProperty (*key) == saved.getProperty (*key)) << *key << ": " << restored.getProperty (*key).toString();

    // The look-ahead values reach the processor's atomics. The 9.5 ms comes from preset 21.
    EXPECT_TRUE (target.lookAheadOn.load());
    EXPECT_NEAR (target.lookAheadTime.load(), 9.5f, 1.0e-5f);
}

// A restore must not skip a ratio just because it lies within a thousandth of the target's current
// value, since steps that small can change the mapped ratio a great deal.
TEST_F (ProcessorState, ARatioSavedCloseToTheRestoringInstancesOwnComesBackExactly)
{
    // The knob as the processor maps it to a ratio (10000 stands for infinity).
    const auto ratioOf = [] (double a)
    {
        // For example, a knob at 4.2144 gives 10^(4.2144 × 0.142857) = 10^0.60206 ≈ 4.0, a ratio
        // of 4:1. A knob at 7 gives 10.
        if (a <= 7.0)
            return std::pow (10.0, a * 0.14285715);
        // At 8: 10^(1.96 × 8 − 13.72) + 9 = 10^1.96 + 9 ≈ 100.2, which is over 99.99 and so
        // becomes 10000. At 8.0001: −10^(18 − 16.0002) = −10^1.9998 ≈ −99.95, which stays.
        const auto r = a <= 8.0 ? std::pow (10.0, 1.96 * a - 13.72) + 9.0 : -std::pow (10.0, 18.0 - 2.0 * a);
        return std::abs (r) > 99.99 ? 10000.0 : r;
    };

    struct Case { float live; float saved; };

    const Case cases[] {
        { 4.2144f, 4.2140f },   // a fresh instance's own ratio
        { 4.2144f, 4.2142f },
        { 4.2144f, 4.2147f },
        { 8.0001f, 8.0f },      // a negative ratio of about -100 and infinity
        { 8.0f,    8.0004f },
    };

    for (const auto& c : cases)
    {
        ZephTeskAudioProcessor source, target;
        auto* saved = source.apvts.getParameter (RATIO_ID_05);
        // setValueNotifyingHost takes a normalised value, so the plain ratio is converted first.
        saved->setValueNotifyingHost (saved->convertTo0to1 (c.saved));
        auto* live = target.apvts.getParameter (RATIO_ID_05);
        live->setValueNotifyingHost (live->convertTo0to1 (c.live));

        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        target.setStateInformation (chunk.getData(), (int) chunk.getSize());

        const auto what = juce::String (c.saved, 4) + " over " + juce::String (c.live, 4);
        EXPECT_EQ (plainValue (target, RATIO_ID_05), plainValue (source, RATIO_ID_05)) << what;
        // The processor's ratioValue atomic must follow the restored knob through the same
        // mapping.
        EXPECT_NEAR (target.ratioValue.load(), ratioOf (plainValue (source, RATIO_ID_05)), 1.0e-3) << what;
    }
}

TEST_F (ProcessorState, ChunkEditorSettingsAreHeldToTheirRanges)
{
    // Every editor value here is out of range. The height 0 is raised to 223, the zoom 0 is held
    // at its top of -6, and the speed 1e30 is held at 100.
    const juce::String text = "<PARAMETERS PLUGIN_HEIGHT_ID=\"0.0\" fZoomID=\"0.0\" MONITOR_SPEED_ID=\"1e30\" EDITOR_SCALE_ID=\"1\">"
                              "<PARAM id=\"THRESHOLD_ID\" value=\"-12.0\"/></PARAMETERS>";
    juce::MemoryOutputStream out;
    // The chunk follows the framework's binary XML layout by hand: a four-byte magic, the text
    // length, the UTF-8 text and a terminating zero.
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);

    ZephTeskAudioProcessor p;
    p.setStateInformation (out.getData(), (int) out.getDataSize());

    EXPECT_EQ ((double) p.apvts.state.getProperty (PLUGIN_HEIGHT_ID), 223.0);
    EXPECT_EQ ((double) p.apvts.state.getProperty (GRAPH_ZOOM_ID), -6.0);
    EXPECT_EQ ((double) p.apvts.state.getProperty (MON_SPEED_ID), 100.0);
    // The A/B slot receives the clamped values, not the raw ones.
    EXPECT_EQ ((double) p.abStateVT.getProperty (PLUGIN_HEIGHT_ID), 223.0);
    EXPECT_NEAR (plainValue (p, THRESH_ID_04), -12.0f, 1.0e-4f);
}

TEST_F (ProcessorState, EveryPrefixOfASavedChunkRestoresItWholeOrNotAtAll)
{
    // Two chunks whose every value differs from the other's.
    const auto chunkAt = [] (float normalised, bool lookAhead)
    {
        ZephTeskAudioProcessor source;
        // Every parameter is set to the same normalised value, 0.25 for one chunk and 0.75 for the
        // other, so no parameter matches between the two chunks.
        for (auto* param : source.getParameters())
            param->setValueNotifyingHost (normalised);
        source.apvts.state.setProperty (LAHEAD_BUTTON_ID, lookAhead, nullptr);
        source.apvts.state.setProperty (LAHEAD_SLIDER_ID, lookAhead ? 12.5 : 40.0, nullptr);
        source.apvts.state.setProperty (PLUGIN_HEIGHT_ID, lookAhead ? 600.0 : 300.0, nullptr);
        source.apvts.state.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, lookAhead ? 4.0 : 7.0, nullptr);
        juce::MemoryBlock chunk;
        source.getStateInformation (chunk);
        return chunk;
    };

    const auto a = chunkAt (0.25f, true), b = chunkAt (0.75f, false);
    ZephTeskAudioProcessor p;

    // Returns the live state, the A/B slot and the current snapshot serialised together, so a
    // change to any one of them shows up as a different string.
    const auto restore = [&p] (const juce::MemoryBlock& chunk, size_t size)
    {
        p.setStateInformation (chunk.getData(), (int) size);
        return p.apvts.copyState().createXml()->toString() + p.abStateVT.createXml()->toString()
             + p.undoHistoryVT.currentSnapshotVT->createXml()->toString();
    };

    // Restoring a first means wholeB is recorded as a full switch away from a, and wholeA as a
    // full switch back from b.
    restore (a, a.getSize());
    const auto wholeB = restore (b, b.getSize());
    const auto wholeA = restore (a, a.getSize());
    // If the two chunks gave the same state, the loop below could not tell a partial restore from
    // a complete one.
    ASSERT_NE (wholeA, wholeB);

    // A text cut inside the outer element's opening tag still gives the framework's parser an
    // element, with the attributes read so far.
    for (size_t size = 0; size < a.getSize(); ++size)
    {
        // The state is reset to b before each prefix, so a partly applied a would match neither
        // recorded string.
        ASSERT_EQ (restore (b, b.getSize()), wholeB);
        const auto after = restore (a, size);
        // Size 0 is included. Every prefix must either restore all of a or leave b exactly as it
        // was.
        EXPECT_TRUE (after == wholeA || after == wholeB) << "the first " << size << " of " << a.getSize() << " bytes";
    }
}

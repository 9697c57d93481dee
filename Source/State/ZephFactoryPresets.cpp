/*
 * Builds the factory presets from a constant table, caches their XML texts, writes them into the
 * preset folder on request and holds the built-in default preset text. Data flows from factoryRows
 * through buildText into the cached vector that getZephFactoryPresets returns.
 * restoreFactoryPresets then runs each cached text through createPresetFile, which parses it again
 * and writes it with ZephAtomicFile. Last, it resets the shared preferences. The only shared state
 * is that vector, built once on first use and never changed after.
 */
#include "ZephFactoryPresets.h"
#include "ZephAtomicFile.h"
#include "ZephPreferences.h"
#include "ZephSafeXml.h"
#include "ZephTrash.h"
#include "Processor/ZephConstants.h"

#include <array>

// A complete preset: the root carries the editor attributes and each PARAM child carries one
// parameter id and its value text. Its parameters are listed by id in alphabetical order, except
// FEEDBACK_ID and MASTER_ID, which come last.
const char* const ZEPH_DEFAULT_PRESET_XML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<SavedParams INP_SLIDER_ID=\"0\" AHE_ON_OFF_ID=\"0\" AHE_ID=\"0.0\" SIDECHAIN_SET_ID=\"0\" AUDITION_ID=\"0\""
    " fZoomID=\"-24.0\" inpMonitorForSC=\"0\" MONITOR_SPEED_ID=\"35.3\">\n"
    "  <PARAM id=\"ATTACK_ID\" value=\"10.0\"/>\n"
    "  <PARAM id=\"AUTO_REL_ID\" value=\"0\"/>\n"
    "  <PARAM id=\"CHAN_TYPE_ID\" value=\"0\"/>\n"
    "  <PARAM id=\"CH_BALLANCE_ID\" value=\"0.0\"/>\n"
    "  <PARAM id=\"CH_LINK_ID\" value=\"0\"/>\n"
    "  <PARAM id=\"DIODE_ID\" value=\"-0.45\"/>\n"
    "  <PARAM id=\"DRYWET_ID\" value=\"100.0\"/>\n"
    "  <PARAM id=\"FILTER_FREQ_ID\" value=\"15.0\"/>\n"
    "  <PARAM id=\"FILTER_ON_OFF_ID\" value=\"0\"/>\n"
    "  <PARAM id=\"FILTER_TYPE_ID\" value=\"0\"/>\n"
    "  <PARAM id=\"FOLLOWER_ID\" value=\"1\"/>\n"
    "  <PARAM id=\"HOLD_ID\" value=\"0.0\"/>\n"
    "  <PARAM id=\"INPUT_ID\" value=\"0.0\"/>\n"
    "  <PARAM id=\"KNEE_ID\" value=\"0.0\"/>\n"
    "  <PARAM id=\"ON_OFF_ID\" value=\"1\"/>\n"
    "  <PARAM id=\"OUTPUT_ID\" value=\"0.0\"/>\n"
    "  <PARAM id=\"RATIO_ID\" value=\"4.214420318603516\"/>\n"
    "  <PARAM id=\"RELEASE_ID\" value=\"100.0\"/>\n"
    "  <PARAM id=\"THRESHOLD_ID\" value=\"-6.0\"/>\n"
    "  <PARAM id=\"FEEDBACK_ID\" value=\"0\"/>\n"
    "  <PARAM id=\"MASTER_ID\" value=\"0.0\"/>\n"
    "</SavedParams>\n";

namespace
{
    // Which of the last two parameters, DRYWET_ID or ON_OFF_ID, is written first; only the rows
    // Grooveeee and GrooveeeeSSL use onOffFirst.
    enum ChildOrder { dryWetFirst, onOffFirst };

    // One factory preset as its table row: the root values as texts ("" where the preset has no
    // such attribute) and the parameter values as texts, in the order of paramOrder.
    struct FactoryRow
    {
        // Category folder name, placed between the preset folder prefix and the separator when the
        // file path is built.
        const char* folder;
        // File name inside the category folder, used as it stands.
        const char* file;
        // The root attribute texts from here to monitorSpeed are written unchanged, so a text such
        // as "1.0" stays distinct from "1" in the file.
        const char* inpSlider;
        const char* aheOnOff;
        const char* ahe;
        const char* sideChain;
        const char* audition;
        const char* fZoom;
        const char* inpMonitor;
        // Written only when zoomId is empty; in the table that holds for the MixBus rows, which
        // all carry "35.3" here.
        const char* monitorSpeed;
        // A non-empty text selects the attribute layout with zoomID, catchThresh and zoomOffset,
        // and monitorSpeed is then dropped.
        const char* zoomId;
        // Entry i is the value of paramOrder[i]; the two lists must stay aligned index by index.
        std::array<const char*, 19> values;
        ChildOrder order;
        // True only for GrooveeeeSSL.
        bool feedbackAndMaster;   // ends with "FEEDBACK_ID" 1.0 and a "MASTER_ID" without value
    };

    // buildText refers to DRYWET_ID and ON_OFF_ID by their indices 17 and 18, so these two must
    // stay at the end of the list and in this order.
    constexpr std::array<const char*, 19> paramOrder {
        "INPUT_ID", "OUTPUT_ID", "THRESHOLD_ID", "RATIO_ID", "KNEE_ID", "ATTACK_ID", "RELEASE_ID",
        "AUTO_REL_ID", "HOLD_ID", "FOLLOWER_ID", "DIODE_ID", "FILTER_FREQ_ID", "FILTER_TYPE_ID",
        "FILTER_ON_OFF_ID", "CHAN_TYPE_ID", "CH_BALLANCE_ID", "CH_LINK_ID", "DRYWET_ID", "ON_OFF_ID"
    };

    // One row per preset, grouped by folder. The table order is the order of getZephFactoryPresets
    // and of the writes, and the header promises twenty-six rows.
    constexpr FactoryRow factoryRows[] {
    { "Bass", "BassAttack.zpr", "0", "0", "0.0", "0", "0", "-60.0", "1", "", "4",
      { "0.0", "2.420000076293945", "-41.65999984741211", "5.319043636322021", "0.0", "6.492000102996826", "829.72998046875", "1", "26.67000007629395", "0", "-0.9100000262260437", "50.60000228881836", "0", "1", "0", "0.0", "1", "100.0", "1" }, dryWetFirst, false },
    { "Bass", "GroovyBass.zpr", "0", "0", "0.0", "0", "0", "-60.0", "1", "", "4",
      { "0.0", "0.0", "-35.29000091552734", "4.162136077880859", "0.4860000312328339", "0.593000054359436", "180.4700012207031", "0", "16.67000007629395", "0", "-0.5199999809265137", "28.90000152587891", "0", "1", "0", "0.0", "1", "73.30000305175781", "1" }, dryWetFirst, false },
    { "Bass", "StretchMeMaaan.zpr", "0", "0", "38.9", "0", "0", "-40.1", "1", "", "2",
      { "0.0", "2.5", "-11.70999908447266", "7.041401863098145", "0.2939999997615814", "1.958000063896179", "170.8199920654297", "0", "0.0", "0", "-1.0", "74.69999694824219", "0", "1", "0", "0.0", "0", "100.0", "1" }, dryWetFirst, false },
    { "Drums", "Grooveeee.zpr", "0", "0", "0.0", "0", "0", "-60.0", "0", "", "4",
      { "0.7600002288818359", "5.75", "-28.21000099182129", "3.293606042861938", "1.758000063896179", "0.9950000643730164", "789.010009765625", "1", "0.0", "1", "-0.4000000357627869", "46.0", "0", "1", "1", "-28.59999847412109", "1", "64.5", "1" }, onOffFirst, false },
    { "Drums", "GrooveeeeSSL.zpr", "0", "0", "0.0", "0", "0", "-58.0", "0", "", "1",
      { "0.7600002288818359", "5.75", "-28.21000099182129", "3.293606042861938", "1.9199999570", "0.9950000643730164", "779.010009765625", "1", "0.0", "1", "-0.4000000357627869", "46.0", "0", "1", "1", "-28.59999847412109", "1", "75.0", "1" }, onOffFirst, true },
    { "Drums", "KickTheBase.zpr", "0", "0", "0.0", "0", "0", "-60.0", "0", "", "4",
      { "0.0", "9.989997863769531", "-48.0", "4.690543651580811", "1.92", "10.0", "100.0", "0", "0.0", "1", "-0.4", "87.80000305175781", "2", "1", "0", "0.0", "0", "100.0", "1" }, dryWetFirst, false },
    { "Drums", "LetsMakeMess.zpr", "1", "0", "0.0", "0", "0", "-60.0", "0", "", "4",
      { "0.76", "9.54", "-48.0", "8.76645", "1.92", "1.372", "5.93", "1", "0.0", "1", "-0.4", "389.9", "1", "1", "0", "0.0", "0", "100.0", "1" }, dryWetFirst, false },
    { "Drums", "WhatTheKick.zpr", "0", "0", "0.0", "0", "0", "-60.0", "0", "", "4",
      { "0.0", "0.0", "-20.5", "1.92", "1.069", "1.1", "9.54", "0", "0.0", "1", "-0.67", "15.0", "0", "0", "0", "0.0", "1", "34.2", "1" }, dryWetFirst, false },
    { "Guitar", "AcousticCelebrities.zpr", "1", "0", "0.0", "0", "0", "-47.0", "0", "", "3",
      { "8.630001068115234", "5.44999885559082", "-15.90999984741211", "3.481974840164185", "0.8210000395774841", "6.583000183105469", "558.5899658203125", "0.0", "0.0", "0.0", "-0.6899999976158142", "101.4000015258789", "0", "1", "0", "0.0", "0", "100.0", "1" }, dryWetFirst, false },
    { "Guitar", "BoostMeeeeee.zpr", "0", "0", "0.0", "0", "0", "-60.0", "0", "", "3",
      { "0.0", "7.87", "-37.5", "7.308857917785645", "0.114", "0.03", "0.04", "0", "0.0", "1", "-0.8500000238418579", "15.0", "0", "0", "0", "0.0", "0", "50.0", "1" }, dryWetFirst, false },
    { "Guitar", "EvenStrum.zpr", "0", "0", "0.0", "0", "0", "-45.7", "0", "", "3",
      { "0.0", "2.269998550415039", "-17.90999984741211", "2.524768829345703", "0.5900000333786011", "0.1220000088214874", "306.239990234375", "0.0", "0.0", "1", "-0.6399999856948853", "15.0", "0", "0", "0", "0.0", "0", "72.0", "1.0" }, dryWetFirst, false },
    { "Guitar", "LongAsARiver.zpr", "0", "0", "0.0", "0", "0", "-60.0", "0", "", "3",
      { "0.0", "7.269998550415039", "-23.31000137329102", "7.338866710662842", "0.6600000262260437", "0.0", "180.3000030517578", "0", "30.0", "0", "-0.5400000214576721", "150.5", "0", "1", "0", "0.0", "0", "100.0", "1" }, dryWetFirst, false },
    { "Guitar", "PickMeUp.zpr", "0", "0", "0.0", "0", "0", "-60.0", "0", "", "3",
      { "0.0", "7.42", "-37.04", "4.21442032", "0.223", "4.483", "100.0", "0", "43.34000015258789", "1", "-0.4", "48.5", "0", "1", "0", "0.0", "0", "89.1", "1" }, dryWetFirst, false },
    { "Keyboard", "HouseThePiano.zpr", "0", "0", "0.0", "0", "0", "-60.0", "0", "", "4",
      { "0.0", "6.51", "-31.74", "2.781859397888184", "1.798", "1.49", "84.29", "0", "0.0", "0", "-0.58", "15.0", "0", "0", "0", "0.0", "0", "82.9", "1" }, dryWetFirst, false },
    { "Keyboard", "PowerChord.zpr", "0", "0", "0.0", "0", "0", "-58.2", "0", "", "4",
      { "0.0", "5.91", "-25.84000015258789", "5.76431941986084", "0.2190000116825104", "0.703000009059906", "199.5099945068359", "0", "0.0", "1", "-0.4", "15.0", "0", "0", "0", "0.0", "0", "88.2", "1" }, dryWetFirst, false },
    { "Keyboard", "RollingRollingRhodes.zpr", "1", "0", "0.0", "0", "0", "-58.0", "0", "", "4",
      { "8.93", "4.39", "-33.34", "2.269689083099365", "0.509", "20.094", "100.0", "0", "0.0", "1", "-0.4", "15", "0", "0", "0", "0.0", "1", "70.4", "1" }, dryWetFirst, false },
    { "MixBus", "CurbTheMids.zpr", "1", "1", "14.7", "0", "0", "-32.8", "0", "35.3", "",
      { "0.0", "2.5", "-12.7", "7.425628662109375", "1.02", "0.0", "181.0", "0", "0.0", "1", "-0.54", "200.0", "1", "1", "0", "0.0", "0", "100.0", "1" }, dryWetFirst, false },
    { "MixBus", "KillTheBox.zpr", "0", "0", "0.0", "0", "0", "-52.6", "0", "35.3", "",
      { "0.0", "0.0", "-21.0", "2.785580158233643", "0.1100000068545341", "15.70000076293945", "190.3999938964844", "0", "0.2000000029802322", "1", "-0.7000000476837158", "250.0", "1", "1", "0", "0.0", "0", "90.0", "1" }, dryWetFirst, false },
    { "MixBus", "LetsGlueBaby.zpr", "1", "0", "0.0", "0", "0", "-36.2", "0", "35.3", "",
      { "2.099998474121094", "2.0", "-14.29999923706055", "1.87020218372345", "0.8500000238418579", "0.3850000202655792", "80.19999694824219", "0", "0.199999988079071", "1", "-0.3999999761581421", "99.0", "0", "1", "1", "-6.0", "1", "100.0", "1" }, dryWetFirst, false },
    { "MixBus", "PetTheMeows.zpr", "0", "0", "4.1", "0", "0", "-56.9", "0", "35.3", "",
      { "0.0", "2.0", "-23.0", "1.02289617061615", "1.920000076293945", "1.009999990463257", "522.0", "0", "0.0", "0", "-0.9800000190734863", "1000.0", "0", "1", "0", "0.0", "0", "84.0", "1" }, dryWetFirst, false },
    { "MixBus", "PumpingDay.zpr", "0", "1", "50.7", "0", "0", "-49.0", "0", "35.3", "",
      { "0.0", "0.0", "-17.90000152587891", "9.899999618530273", "1.8", "0.25", "700.0", "0", "0.0", "1", "-0.3999999761581421", "93.40000152587891", "2", "1", "1", "-90.0", "1", "62.0", "1" }, dryWetFirst, false },
    { "MixBus", "RestrainTheLows.zpr", "1", "1", "9.5", "0", "0", "-51.3", "0", "35.3", "",
      { "3.399999618530273", "2.5", "-22.10000038146973", "7.694583415985107", "0.5900000333786011", "41.70000076293945", "111.3999938964844", "0", "0.0", "1", "-0.4600000381469727", "185.0", "2", "1", "1", "-46.2", "1", "100.0", "1" }, dryWetFirst, false },
    { "MixBus", "SmoothTheWorld.zpr", "0", "0", "4.1", "0", "0", "-49.8", "0", "35.3", "",
      { "0.0", "0.0", "-17.0", "2.255534887313843", "1.200000047683716", "0.7070000171661377", "2500.0", "1", "0.0", "1", "-0.4", "15.0", "0", "1", "1", "-24.0", "1", "50.0", "1" }, dryWetFirst, false },
    { "Vocal", "CaloricSosuage.zpr", "0", "0", "0.0", "0", "0", "-60.0", "0", "", "4",
      { "0.0", "2.88", "-40.31", "7.006441593170166", "1.255", "34.907", "15.55", "0", "0.0", "1", "-0.5", "59.7", "0", "1", "0", "0.0", "0", "60.4", "1" }, dryWetFirst, false },
    { "Vocal", "GodSays.zpr", "0", "0", "0.0", "0", "0", "-57.9", "0", "", "3",
      { "0.0", "0.0", "-22.48", "8.0", "0.419", "0.022", "1.03", "0", "0.0", "1", "-0.4", "58.5", "0", "1", "0", "0.0", "0", "78.8", "1" }, dryWetFirst, false },
    { "Vocal", "LeveLeveLove.zpr", "0", "0", "0.0", "0", "0", "-48.5", "0", "", "3",
      { "0.0", "2.88", "-17.68000030517578", "3.96088719367981", "0.63", "1.651", "38.8", "0", "0.0", "1", "-0.4", "108.5", "0", "1", "0", "0.0", "0", "100.0", "1" }, dryWetFirst, false },
    };

    // Builds the root element first and then appends the PARAM children, so attributes and
    // children keep the order of the calls below. For example, the GroovyBass row has zoomId "4",
    // so its root gets zoomID="4" and the -60.0 zoom, but no monitor speed. Seventeen PARAM
    // children in table order follow, then DRYWET_ID and ON_OFF_ID.
    std::string buildText (const FactoryRow& row)
    {
        juce::XmlElement root ("SavedParams");
        root.setAttribute (IN_SLID_TARGET_ID, row.inpSlider);
        root.setAttribute (LAHEAD_BUTTON_ID, row.aheOnOff);
        root.setAttribute (LAHEAD_SLIDER_ID, row.ahe);
        root.setAttribute (SC_SOURCE_ID, row.sideChain);
        root.setAttribute (AUDITION_ID, row.audition);

        // Tests only the first character, so any non-empty zoomId text chooses this branch.
        if (*row.zoomId != 0)
        {
            root.setAttribute ("zoomID", row.zoomId);
            root.setAttribute (GRAPH_ZOOM_ID, row.fZoom);
            root.setAttribute ("catchThresh", "1");
            root.setAttribute (IN_MON_SRC_ID, row.inpMonitor);
            root.setAttribute ("zoomOffset", "0.0");
        }
        else
        {
            root.setAttribute (GRAPH_ZOOM_ID, row.fZoom);
            root.setAttribute (IN_MON_SRC_ID, row.inpMonitor);
            root.setAttribute (MON_SPEED_ID, row.monitorSpeed);
        }

        // A null value gives a PARAM with an id and no value attribute; only MASTER_ID is written
        // that way.
        const auto addParam = [&root] (const char* id, const char* value)
        {
            auto* child = root.createNewChildElement ("PARAM");
            child->setAttribute ("id", id);
            if (value != nullptr)
                child->setAttribute ("value", value);
        };

        // Positions of DRYWET_ID and ON_OFF_ID in paramOrder.
        const size_t dryWet = 17, onOff = 18;

        // Indices 0 to 16 are always written in table order; only the last two vary.
        for (size_t i = 0; i < dryWet; ++i)
            addParam (paramOrder[i], row.values[i]);

        if (row.order == onOffFirst)
        {
            addParam (paramOrder[onOff], row.values[onOff]);
            addParam (paramOrder[dryWet], row.values[dryWet]);
        }
        else
        {
            addParam (paramOrder[dryWet], row.values[dryWet]);
            addParam (paramOrder[onOff], row.values[onOff]);
        }

        // Adds the two extra children after ON_OFF_ID, so they close the list.
        if (row.feedbackAndMaster)
        {
            addParam ("FEEDBACK_ID", "1.0");
            addParam ("MASTER_ID", nullptr);
        }

        // Serialises in memory; the text is parsed again by createPresetFile before anything
        // reaches disk.
        return root.toString().toStdString();
    }
}

// Returns a reference that stays valid for the life of the program.
const std::vector<ZephFactoryPreset>& getZephFactoryPresets()
{
    // A function-local static, so the texts are built at most once, on the first call. C++
    // guarantees that this initialisation also runs once when the first calls come from several
    // threads.
    static const std::vector<ZephFactoryPreset> presets = []
    {
        std::vector<ZephFactoryPreset> list;
        for (const auto& row : factoryRows)
            list.push_back ({ row.folder, row.file, buildText (row) });
        return list;
    }();

    return presets;
}

void createPresetFile (const char* text, juce::String path)
{
    // A null text or a relative path writes nothing. An empty or relative folder prefix therefore
    // yields no files.
    if (text == nullptr || ! juce::File::isAbsolutePath (path))
        return;

    // The file is written only when the text parses; a parse failure leaves any existing file
    // untouched.
    if (auto element = ZephSafeXml::parseText (juce::String (juce::CharPointer_UTF8 (text))))
        ZephAtomicFile::replaceWithXml (juce::File (path), *element);
}

// Trashes the whole folder, then writes each cached preset to folder + category + separator + file
// name. For example, a prefix ending in "Presets/" gives "Presets/Bass/BassAttack.zpr" for the
// first row. The preferences are saved last.
void restoreFactoryPresets (juce::String folder)
{
    // The user's own presets in the folder go to the trash, never straight to oblivion. When the
    // trash cannot take them they stay where they are and the factory files are written among them.
    if (juce::File::isAbsolutePath (folder))
        if (const juce::File existing (folder); existing.exists() || existing.isSymbolicLink())
            ZephTrash::moveToTrash (existing);

    // Files are written in table order, one per row, whatever became of the trash step.
    for (const auto& preset : getZephFactoryPresets())
        createPresetFile (preset.text.c_str(), folder + preset.folder + dirSeparator + preset.fileName);

    // These match the defaults that getAttributeFromZephTeskPreferences falls back to, except
    // presetsExist, which is set to true here.
    const float pluginHeight = 446.0f, graphZoom = -24.0f, monitorSpeed = 40.0f;
    const bool graphOpened = true, monitorsSource = false, presetsExist = true, helpState = true;
    // An empty default preset file name clears any user choice of default preset.
    const juce::String defaultPresetFile;

    // All nine pointers are non-null, so every listed attribute is rewritten. The restored folder
    // is recorded as the preset folder.
    saveZephTeskPreferences (&pluginHeight, &graphOpened, &graphZoom, &monitorSpeed, &monitorsSource,
                             &folder, &defaultPresetFile, &presetsExist, &helpState);
}

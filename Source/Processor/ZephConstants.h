/*
 * Groups the strings into two families whose text must stay stable: keys under which state and
 * preferences are stored, and the parameter IDs a host records. The parameters appear in three
 * parallel sets numbered 01 to 21: the ID string, the display name, and the juce::ParameterID
 * built from the ID. Adding or removing a parameter therefore means an entry with the same number
 * in each set. The juce::String and ParameterID values are built during static initialisation,
 * while the float constants are constexpr.
 */
#pragma once

// Shared constants of the plug-in: state-tree identifiers, the parameters' IDs, names and
// parameter-ID objects, symbols, folder and file names and preference tags. Colours and fonts
// are in ZephGuiConstants.h, so that the audio code needs no graphics header.
// Everything here is read-only once built; each value exists once per process.

#include <juce_core/juce_core.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <string>

//==============================================================================
// State tree
inline const juce::Identifier ZEPH_TESK_APVTS_IDENTIFIER { "PARAMETERS" };

// The quoted text, not the constant's name, is the key, and several differ
// (IS_PRESET_OUT_OF_CHOOSER_ID stores under "IsPresetOutOfChooser"). Renaming a constant is
// harmless, but changing its text means values saved under the old text are no longer found.
inline const juce::String IS_ALL_PRESET_VALUES_ID     { "IS_ALL_PRESET_VALUES_ID" };
inline const juce::String IS_PRESET_OUT_OF_CHOOSER_ID { "IsPresetOutOfChooser" };
inline const juce::String INDEX_OF_CHOOSEN_PRESET_ID  { "INDEX_OF_CHOOSEN_PRESET_ID" };
inline const juce::String PRESET_NAME_ID              { "PresetFile" };
// The default preset's name matches the stem of ZEPHTESK_DEF_PRESET_FILE ("default.zpr").
inline const juce::String PRESET_NAME_DEF             { "default" };
inline const juce::String GUI_SETTING_FOR_INSTANCE_ID { "GUI_SETTING_FOR_INSTANCE_ID" };
inline const juce::String IN_SLID_TARGET_ID           { "INP_SLIDER_ID" };
inline const juce::String SC_SOURCE_ID                { "SIDECHAIN_SET_ID" };
inline const juce::String AUDITION_ID                 { "AUDITION_ID" };
inline const juce::String LAHEAD_BUTTON_ID            { "AHE_ON_OFF_ID" };
inline const juce::String LAHEAD_SLIDER_ID            { "AHE_ID" };
inline const juce::String GRAPH_ZOOM_ID               { "fZoomID" };
inline const juce::String IN_MON_SRC_ID               { "inpMonitorForSC" };
inline const juce::String MON_SPEED_ID                { "MONITOR_SPEED_ID" };
inline const juce::String SHOW_GRAPH_ID               { "SHOW_GRAPH_ID" };
inline const juce::String EDITOR_SCALE_ID             { "EDITOR_SCALE_ID" };
inline const juce::String PLUGIN_HEIGHT_ID            { "PLUGIN_HEIGHT_ID" };

//==============================================================================
// Parameters, in the host's order
inline const juce::String INP_ID_01           { "INPUT_ID" };
// Hosts record automation and saved parameter values by these ID strings, so each must stay unique
// among the parameters and keep its text. The numeric suffix in each constant's name is not part
// of the ID.
inline const juce::String OUT_ID_02           { "OUTPUT_ID" };
inline const juce::String FBACK_ID_03         { "FEEDBACK_ID" };
inline const juce::String THRESH_ID_04        { "THRESHOLD_ID" };
inline const juce::String RATIO_ID_05         { "RATIO_ID" };
inline const juce::String KNEE_ID_06          { "KNEE_ID" };
inline const juce::String ATTACK_ID_07        { "ATTACK_ID" };
inline const juce::String RELEASE_ID_08       { "RELEASE_ID" };
inline const juce::String AUTO_REL_ID_09      { "AUTO_REL_ID" };
inline const juce::String HOLD_ID_10          { "HOLD_ID" };
inline const juce::String FOLLOWER_ID_11      { "FOLLOWER_ID" };
inline const juce::String DIODE_ID_12         { "DIODE_ID" };
inline const juce::String FILTER_FREQ_ID_13   { "FILTER_FREQ_ID" };
inline const juce::String FILTER_TYPE_ID_14   { "FILTER_TYPE_ID" };
inline const juce::String FILTER_ON_OFF_ID_15 { "FILTER_ON_OFF_ID" };
inline const juce::String CHAN_TYPE_ID_16     { "CHAN_TYPE_ID" };
inline const juce::String CH_BALLANCE_ID_17   { "CH_BALLANCE_ID" };
inline const juce::String CH_LINK_ID_18       { "CH_LINK_ID" };
inline const juce::String DRYWET_ID_19        { "DRYWET_ID" };
inline const juce::String MAST_ID_20          { "MASTER_ID" };
inline const juce::String ON_OFF_ID_21        { "ON_OFF_ID" };

// Each name starts with a zero-padded two-digit number, so a plain text sort keeps the host's
// order: "09. Auto Release" sorts before "10. Lock time", which an unpadded "9." would not.
inline const juce::String INP_NAME_01           { "01. Input" };
inline const juce::String OUT_NAME_02           { "02. Output" };
inline const juce::String FBACK_NAME_03         { "03. Feedback compression" };
inline const juce::String THRESHOLD_NAME_04     { "04. Threshold" };
inline const juce::String RATIO_NAME_05         { "05. Ratio" };
inline const juce::String KNEE_NAME_06          { "06. Knee" };
inline const juce::String ATTACK_NAME_07        { "07. Attack" };
inline const juce::String RELEASE_NAME_08       { "08. Release" };
inline const juce::String AUTO_REL_NAME_09      { "09. Auto Release" };
inline const juce::String HOLD_NAME_10          { "10. Lock time" };
inline const juce::String FOLLOWER_NAME_11      { "11. Env/GR follower" };
inline const juce::String DIODE_NAME_12         { "12. Diode" };
inline const juce::String FILTER_FREQ_NAME_13   { "13. SC filter freq." };
inline const juce::String FILTER_TYPE_NAME_14   { "14. SC Filter type" };
inline const juce::String FILTER_ON_OFF_NAME_15 { "15. SC Filter on/off" };
inline const juce::String CHAN_TYPE_NAME_16     { "16. Left/Right <-> MID/SIDE" };
inline const juce::String CH_BALLANCE_NAME_17   { "17. Channel ballance" };
inline const juce::String CH_LINK_NAME_18       { "18. Link channels" };
inline const juce::String DRYWET_NAME_19        { "19. Dry/Wet" };
inline const juce::String MAST_NAME_20          { "20. Master" };
inline const juce::String ON_OFF_NAME_21        { "21. On/Off" };

// Every ParameterID carries version hint 1. With juce::ParameterID, a parameter added later would
// take a higher hint, so hosts that track when parameters were introduced can tell the old ones
// from the new.
inline const juce::ParameterID INP_01_PARAM           { INP_ID_01, 1 };
inline const juce::ParameterID OUT_02_PARAM           { OUT_ID_02, 1 };
inline const juce::ParameterID FBACK_03_PARAM         { FBACK_ID_03, 1 };
inline const juce::ParameterID THRES_04_PARAM         { THRESH_ID_04, 1 };
inline const juce::ParameterID RATIO_05_PARAM         { RATIO_ID_05, 1 };
inline const juce::ParameterID KNEE_06_PARAM          { KNEE_ID_06, 1 };
inline const juce::ParameterID ATTACK_07_PARAM        { ATTACK_ID_07, 1 };
inline const juce::ParameterID RELEASE_08_PARAM       { RELEASE_ID_08, 1 };
inline const juce::ParameterID AUTO_REL_09_PARAM      { AUTO_REL_ID_09, 1 };
inline const juce::ParameterID HOLD_10_PARAM          { HOLD_ID_10, 1 };
inline const juce::ParameterID FOLLOWER_11_PARAM      { FOLLOWER_ID_11, 1 };
inline const juce::ParameterID DIODE_12_PARAM         { DIODE_ID_12, 1 };
inline const juce::ParameterID FILTER_FREQ_13_PARAM   { FILTER_FREQ_ID_13, 1 };
inline const juce::ParameterID FILTER_TYPE_14_PARAM   { FILTER_TYPE_ID_14, 1 };
inline const juce::ParameterID FILTER_ON_OFF_15_PARAM { FILTER_ON_OFF_ID_15, 1 };
inline const juce::ParameterID CHAN_TYPE_16_PARAM     { CHAN_TYPE_ID_16, 1 };
inline const juce::ParameterID CH_BALLANCE_17_PARAM   { CH_BALLANCE_ID_17, 1 };
inline const juce::ParameterID CH_LINK_18_PARAM       { CH_LINK_ID_18, 1 };
inline const juce::ParameterID DRYWET_19_PARAM        { DRYWET_ID_19, 1 };
inline const juce::ParameterID MASTER_20_PARAM        { MAST_ID_20, 1 };
inline const juce::ParameterID ON_OFF_21_PARAM        { ON_OFF_ID_21, 1 };

//==============================================================================
// Symbols and numbers
inline const std::string infSymbolMinus { "-\xe2\x88\x9e" };
// CharPointer_UTF8 makes juce::String read the escaped bytes as UTF-8. infSymbolMinus above holds
// the same trailing bytes unconverted in a std::string, after a leading minus.
inline const juce::String juce_infSymbol { juce::CharPointer_UTF8 ("\xe2\x88\x9e") };
inline const std::string percentSymbol { "%" };
// These are constexpr, unlike the strings above, so they can be used in constant expressions and
// do not depend on static-initialisation order.
inline constexpr float dPi = 3.1415927f;
inline constexpr float _LOWEST_DBA = 1.5848926e-05f;
inline constexpr float _BIT_DEPTH = 4.656613e-10f;

//==============================================================================
// Folders, files and preference tags (folders are relative to the user application-data folder)
inline const juce::String dirSeparator               { "/" };
// Each folder constant ends in a separator, so a file name appends directly: ZEPHTESK_APP_SUPPORT
// + ZEPHTESK_APP_SUPPORT_FILE gives that file's path relative to the application-data folder.
inline const juce::String ZEPHTESK_APP_SUPPORT       { "Application Support/Morvane/zephTesk/" };
inline const juce::String ZEPHTESK_DEF_PRESETS_PATH  { "Audio/Presets/Morvane/zephTesk/" };
inline const juce::String ZEPHTESK_APP_SUPPORT_FILE  { "zephTesk.zpo" };
inline const juce::String ZEPHTESK_DEF_PRESET_FILE   { "default.zpr" };
// The tags from here on name entries in the preferences. As with the state keys, renaming a
// constant is harmless, but changing its text leaves values stored earlier unread.
inline const juce::String zephTeskPreferencesTag     { "zephTeskPreferencesTag" };
inline const juce::String PLUGIN_HEIGHT_TAG          { "plugin_height" };
inline const juce::String GRAPH_OPENED_TAG           { "graph_opened" };
inline const juce::String GRAPH_ZOOM_TAG             { "graph_zoom" };
inline const juce::String MONITOR_SPEED_TAG          { "monitor_speed" };
inline const juce::String MONITOR_SOURCE_TAG         { "monitors_source" };
inline const juce::String PRESET_DIR_PATH_TAG        { "preset_dir_path" };
inline const juce::String DEAFULT_PRESET_FILE_TAG    { "default_preset_file" };
inline const juce::String PRESETS_EXIST_TAG          { "presets_exist" };
inline const juce::String HELP_STATE_TAG             { "help_state" };

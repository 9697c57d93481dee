#include "ZephFactoryPresets.h"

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

// Stand-ins until the preset files are built: nothing is written.
void createPresetFile (const char*, juce::String) {}
void restoreFactoryPresets (juce::String) {}

#pragma once

// The preferences file shared by every instance of the plug-in for the user.

#include <juce_core/juce_core.h>

juce::String createZephTeskFilePath (const juce::File::SpecialLocationType& location, juce::String relativePath);

// Each non-null pointer receives its value: the file's when present and valid, else the default.
// Reading never creates the file.
void getAttributeFromZephTeskPreferences (float* pluginHeight, bool* graphOpened, float* graphZoom,
                                          float* monitorSpeed, bool* monitorsSource,
                                          juce::String* presetDirPath, juce::String* defaultPresetFile,
                                          bool* presetsExist, bool* helpState);

// Merges every non-null value into the file; the file's other attributes are kept.
void saveZephTeskPreferences (const float* pluginHeight, const bool* graphOpened, const float* graphZoom,
                              const float* monitorSpeed, const bool* monitorsSource,
                              const juce::String* presetDirPath, const juce::String* defaultPresetFile,
                              const bool* presetsExist, const bool* helpState);

// Where things live under the user application-data folder.
juce::File getZephTeskPreferencesFile();
juce::String getZephTeskDefaultPresetFolder();   // ends with the separator
juce::File getZephTeskUserDefaultPresetFile();

// The valid ranges of the numeric preferences; editor settings read from elsewhere are held to them too.
namespace ZephPreferenceRanges
{
    constexpr float pluginHeightMin = 223.0f,  pluginHeightMax = 892.0f;
    constexpr float graphZoomMin    = -90.0f,  graphZoomMax    = -6.0f;
    constexpr float monitorSpeedMin = 0.0f,    monitorSpeedMax = 100.0f;
}

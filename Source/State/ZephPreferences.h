#pragma once

// The preferences file shared by every instance of the plug-in for the user.

#include <juce_core/juce_core.h>

juce::String createZephTeskFilePath (const juce::File::SpecialLocationType& location, juce::String relativePath);

void getAttributeFromZephTeskPreferences (float* pluginHeight, bool* graphOpened, float* graphZoom,
                                          float* monitorSpeed, bool* monitorsSource,
                                          juce::String* presetDirPath, juce::String* defaultPresetFile,
                                          bool* presetsExist, bool* helpState);

void saveZephTeskPreferences (const float* pluginHeight, const bool* graphOpened, const float* graphZoom,
                              const float* monitorSpeed, const bool* monitorsSource,
                              const juce::String* presetDirPath, const juce::String* defaultPresetFile,
                              const bool* presetsExist, const bool* helpState);

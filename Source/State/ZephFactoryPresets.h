#pragma once

// Preset files, the factory presets and the built-in default preset.

#include <juce_core/juce_core.h>

// The built-in default preset (root "SavedParams").
extern const char* const ZEPH_DEFAULT_PRESET_XML;

// Writes one preset's XML text into the file at path.
void createPresetFile (const char* text, juce::String path);

// Replaces the preset folder with the factory presets and resets the preferences.
void restoreFactoryPresets (juce::String folder);

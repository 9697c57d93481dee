#pragma once

// Preset files, the factory presets and the built-in default preset.

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// The built-in default preset (root "SavedParams").
extern const char* const ZEPH_DEFAULT_PRESET_XML;

// One factory preset: its category folder, its file name and its XML text.
struct ZephFactoryPreset
{
    juce::String folder;
    juce::String fileName;
    std::string text;
};

// The twenty-six factory presets, in the order they are written.
const std::vector<ZephFactoryPreset>& getZephFactoryPresets();

// Writes one preset's XML text into the file at path, through the framework's XML writer,
// replacing the file in one step. A text that does not parse writes nothing.
void createPresetFile (const char* text, juce::String path);

// Moves the preset folder to the trash, writes the factory presets into it and resets the
// preferences. The folder is used as a prefix as it stands (it ends with the separator).
void restoreFactoryPresets (juce::String folder);

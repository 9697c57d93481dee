/*
 * Locates the preferences file and preset paths under the user application-data folder, and reads
 * and writes the plug-in preferences kept as attributes of one XML root. Reading fills each
 * requested value from the file, range-checked, or from a fixed default. Saving merges the given
 * values into the existing root when that root carries the expected tag, and writes the result in
 * one step through ZephAtomicFile.
 */
#include "ZephPreferences.h"
#include "ZephAtomicFile.h"
#include "ZephSafeXml.h"
#include "Processor/ZephConstants.h"

// Adds a separator only when the location path does not already end with one. For example, "/a/b"
// with "X" gives "/a/b" + separator + "X", and "/a/b/" gives "/a/b/X". An empty location path
// yields a separator followed by the relative path.
juce::String createZephTeskFilePath (const juce::File::SpecialLocationType& location, juce::String relativePath)
{
    auto path = juce::File::getSpecialLocation (location).getFullPathName();
    if (path.isNotEmpty() && path.getLastCharacter() == dirSeparator[0])
        return path + relativePath;
    return path + dirSeparator + relativePath;
}

// The parts are joined as text, so the separators inside the constants decide where the file
// lands.
juce::File getZephTeskPreferencesFile()
{
    return juce::File (createZephTeskFilePath (juce::File::userApplicationDataDirectory, ZEPHTESK_APP_SUPPORT)
                       + ZEPHTESK_APP_SUPPORT_FILE);
}

juce::String getZephTeskDefaultPresetFolder()
{
    return createZephTeskFilePath (juce::File::userApplicationDataDirectory, ZEPHTESK_DEF_PRESETS_PATH);
}

juce::File getZephTeskUserDefaultPresetFile()
{
    return juce::File (createZephTeskFilePath (juce::File::userApplicationDataDirectory, ZEPHTESK_APP_SUPPORT)
                       + ZEPHTESK_DEF_PRESET_FILE);
}

namespace
{
    // A value outside [lowest, highest] is replaced by the fallback, not clamped. A stored height
    // of 1000, above the 892 maximum, reads as 446.
    float readNumber (const juce::XmlElement* root, const juce::String& tag, float fallback, float lowest, float highest)
    {
        if (root == nullptr || ! root->hasAttribute (tag))
            return fallback;

        const auto value = (float) root->getDoubleAttribute (tag);
        return (value >= lowest && value <= highest) ? value : fallback;   // NaN fails both tests
    }

    // Uses the framework's boolean reading of the attribute text, with the fallback used when the
    // attribute is absent.
    bool readBool (const juce::XmlElement* root, const juce::String& tag, bool fallback)
    {
        return root != nullptr ? root->getBoolAttribute (tag, fallback) : fallback;
    }

    // A present but empty attribute returns the empty text, not the fallback.
    juce::String readText (const juce::XmlElement* root, const juce::String& tag, const juce::String& fallback)
    {
        return root != nullptr && root->hasAttribute (tag) ? root->getStringAttribute (tag) : fallback;
    }
}

void getAttributeFromZephTeskPreferences (float* pluginHeight, bool* graphOpened, float* graphZoom,
                                          float* monitorSpeed, bool* monitorsSource,
                                          juce::String* presetDirPath, juce::String* defaultPresetFile,
                                          bool* presetsExist, bool* helpState)
{
    using namespace ZephPreferenceRanges;

    // A missing, oversized or broken file reads as defaults.
    const auto xml = ZephSafeXml::parseFile (getZephTeskPreferencesFile());
    // Null when the file is missing or fails to parse; each helper then returns its default.
    const auto* root = xml.get();

    if (pluginHeight != nullptr)      *pluginHeight = readNumber (root, PLUGIN_HEIGHT_TAG, 446.0f, pluginHeightMin, pluginHeightMax);
    if (graphOpened != nullptr)       *graphOpened = readBool (root, GRAPH_OPENED_TAG, true);
    if (graphZoom != nullptr)         *graphZoom = readNumber (root, GRAPH_ZOOM_TAG, -24.0f, graphZoomMin, graphZoomMax);
    if (monitorSpeed != nullptr)      *monitorSpeed = readNumber (root, MONITOR_SPEED_TAG, 40.0f, monitorSpeedMin, monitorSpeedMax);
    if (monitorsSource != nullptr)    *monitorsSource = readBool (root, MONITOR_SOURCE_TAG, false);
    // Falls back to the default preset folder, which ends with the separator.
    if (presetDirPath != nullptr)     *presetDirPath = readText (root, PRESET_DIR_PATH_TAG, getZephTeskDefaultPresetFolder());
    if (defaultPresetFile != nullptr) *defaultPresetFile = readText (root, DEAFULT_PRESET_FILE_TAG, {});
    if (presetsExist != nullptr)      *presetsExist = readBool (root, PRESETS_EXIST_TAG, false);
    if (helpState != nullptr)         *helpState = readBool (root, HELP_STATE_TAG, true);
}

void saveZephTeskPreferences (const float* pluginHeight, const bool* graphOpened, const float* graphZoom,
                              const float* monitorSpeed, const bool* monitorsSource,
                              const juce::String* presetDirPath, const juce::String* defaultPresetFile,
                              const bool* presetsExist, const bool* helpState)
{
    const auto file = getZephTeskPreferencesFile();

    // Keep the file's other attributes when it is ours (the tag test ignores case).
    std::unique_ptr<juce::XmlElement> root;

    // The full parse runs only after the first parse shows a root tag matching the preferences
    // tag, ignoring case.
    if (auto outer = ZephSafeXml::parseFile (file, true))
        if (outer->getTagName().equalsIgnoreCase (zephTeskPreferencesTag))
            root = ZephSafeXml::parseFile (file);

    // A missing, broken or foreign file is replaced by a fresh root, so its other attributes are
    // lost in that case.
    if (root == nullptr)
        root = std::make_unique<juce::XmlElement> (zephTeskPreferencesTag);

    // Numbers are stored as doubles and booleans as 1 or 0. A null pointer leaves that attribute
    // as it was.
    const auto setNumber = [&] (const juce::String& tag, const float* v) { if (v != nullptr) root->setAttribute (tag, (double) *v); };
    const auto setBool   = [&] (const juce::String& tag, const bool* v)  { if (v != nullptr) root->setAttribute (tag, *v ? 1 : 0); };
    const auto setText   = [&] (const juce::String& tag, const juce::String* v) { if (v != nullptr) root->setAttribute (tag, *v); };

    setNumber (PLUGIN_HEIGHT_TAG, pluginHeight);
    setBool   (GRAPH_OPENED_TAG, graphOpened);
    setNumber (GRAPH_ZOOM_TAG, graphZoom);
    setNumber (MONITOR_SPEED_TAG, monitorSpeed);
    setBool   (MONITOR_SOURCE_TAG, monitorsSource);
    setText   (PRESET_DIR_PATH_TAG, presetDirPath);
    setText   (DEAFULT_PRESET_FILE_TAG, defaultPresetFile);
    setBool   (PRESETS_EXIST_TAG, presetsExist);
    setBool   (HELP_STATE_TAG, helpState);

    // Replaces the whole file in one step with the merged root.
    ZephAtomicFile::replaceWithXml (file, *root);
}

#include "ZephPreferences.h"
#include "Processor/ZephConstants.h"

juce::String createZephTeskFilePath (const juce::File::SpecialLocationType& location, juce::String relativePath)
{
    auto path = juce::File::getSpecialLocation (location).getFullPathName();
    if (path.isNotEmpty() && path.getLastCharacter() == dirSeparator[0])
        return path + relativePath;
    return path + dirSeparator + relativePath;
}

// Stand-ins until the preferences file is built: every value is its default, nothing is saved.
void getAttributeFromZephTeskPreferences (float* pluginHeight, bool* graphOpened, float* graphZoom,
                                          float* monitorSpeed, bool* monitorsSource,
                                          juce::String* presetDirPath, juce::String* defaultPresetFile,
                                          bool* presetsExist, bool* helpState)
{
    if (pluginHeight != nullptr)      *pluginHeight = 446.0f;
    if (graphOpened != nullptr)       *graphOpened = true;
    if (graphZoom != nullptr)         *graphZoom = -24.0f;
    if (monitorSpeed != nullptr)      *monitorSpeed = 40.0f;
    if (monitorsSource != nullptr)    *monitorsSource = false;
    if (presetDirPath != nullptr)     *presetDirPath = createZephTeskFilePath (juce::File::userApplicationDataDirectory, ZEPHTESK_DEF_PRESETS_PATH);
    if (defaultPresetFile != nullptr) *defaultPresetFile = {};
    if (presetsExist != nullptr)      *presetsExist = true;
    if (helpState != nullptr)         *helpState = true;
}

void saveZephTeskPreferences (const float*, const bool*, const float*, const float*, const bool*,
                              const juce::String*, const juce::String*, const bool*, const bool*)
{
}

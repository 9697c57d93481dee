#pragma once

// Loads the built bundle the way a DAW does, through JUCE's VST3 hosting.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace HostBundle
{
    inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ZEPH_BUNDLE_PATH);
        if (found.isEmpty())
            return nullptr;

        juce::String error;
        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }
}

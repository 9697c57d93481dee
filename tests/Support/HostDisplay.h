#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a host hears through the processor's listeners: how many times it was told that the
// state it saves changed outside the parameters.
struct HostDisplay : juce::AudioProcessorListener
{
    int stateChanges = 0;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        stateChanges += details.nonParameterStateChanged ? 1 : 0;
    }
};

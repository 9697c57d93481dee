#include "PluginProcessor.h"

// Pass-through until the engine's block processing stands. The detector bus is read through
// at most its first two channels.
void ZephTeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    for (int ch = mainChannels.load (std::memory_order_relaxed); ch < getTotalNumOutputChannels(); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());
}

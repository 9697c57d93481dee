// The built bundle while its audio thread plays: the host saves and restores the state and
// sets parameters from its own thread, as a DAW does during playback.

#include "Processor/ZephConstants.h"
#include "HostBundle.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
    // The plain value the plug-in's saved chunk holds for a parameter, or a value no parameter
    // takes.
    double savedValue (juce::AudioPluginInstance& plugin, const juce::String& id)
    {
        // The save goes through the host's own path; HostBundle::componentState then takes the
        // plug-in's part out of it, and a part of 9 bytes or less is treated as holding no chunk.
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto component = HostBundle::componentState (hostState);
        if (component.getSize() <= 9)
            return -1.0e9;

        // The length stored after the first four bytes, plus the 9 bytes the test counts around
        // it, bounds what is parsed, and jmin keeps that bound within the block actually returned.
        const auto chunkSize = (int) juce::ByteOrder::littleEndianInt (static_cast<const char*> (component.getData()) + 4) + 9;
        auto xml = juce::AudioProcessor::getXmlFromBinary (component.getData(), juce::jmin (chunkSize, (int) component.getSize()));
        auto* child = xml != nullptr ? xml->getChildByAttribute ("id", id) : nullptr;
        // Both a missing chunk and a missing parameter give -1.0e9, so any expectation on a real
        // value fails instead of matching by accident.
        return child != nullptr ? child->getDoubleAttribute ("value") : -1.0e9;
    }
}

TEST (HostThreads, SavesRestoresAndParameterChangesDuringPlayback)
{
    auto plugin = HostBundle::load (48000.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 512);

    auto& params = plugin->getParameters();
    // At least 21 parameters must exist so that indices 3 and 18 used below are valid.
    ASSERT_GE (params.size(), 21);
    auto* threshold = params[3];
    auto* dryWet = params[18];

    // These atomics are the only state shared by the two threads: the flag stops the audio loop,
    // and the counters report progress and bad samples back to the test thread.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 }, notFinite { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), 512);
        juce::MidiBuffer midi;

        for (int n = 0; running.load(); ++n)
        {
            // The phase runs on across blocks through n * 512 + i, so the 0.7 sine stays
            // continuous while state is swapped underneath it.
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.7f * std::sin (0.05f * (float) (n * 512 + i)));

            plugin->processBlock (buffer, midi);

            // Only output channels are checked; input-only side-chain channels in the buffer are
            // not the plug-in's output.
            for (int ch = 0; ch < plugin->getTotalNumOutputChannels(); ++ch)
                for (int i = 0; i < 512; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        notFinite.fetch_add (1);

            blocks.fetch_add (1);
        }
    });

    juce::MemoryBlock first;
    plugin->getStateInformation (first);

    // Each round waits for two new blocks, so 40 rounds guarantee at least 80 processed blocks,
    // the bound checked at the end.
    for (int round = 0; round < 40; ++round)
    {
        threshold->setValueNotifyingHost ((float) (round % 10) / 10.0f);
        dryWet->setValueNotifyingHost (round % 3 == 0 ? 0.5f : 1.0f);

        juce::MemoryBlock saved;
        plugin->getStateInformation (saved);
        // Round 1, 5, 9 … restore the first state; rounds 3, 7, 11 … edit the chunk, with
        // look-ahead on at 3, 11, 19 … and off at 7, 15 …, so latency changes mid-playback.
        if (round % 4 == 1)
            plugin->setStateInformation (first.getData(), (int) first.getSize());
        else if (round % 4 == 3)
            HostBundle::editState (*plugin, [round] (juce::XmlElement& xml)
            {
                xml.setAttribute (LAHEAD_BUTTON_ID, round % 8 == 3 ? 1 : 0);
                xml.setAttribute (AUDITION_ID, 0);
            });

        // Waiting for two blocks makes sure the audio thread has run with each new state before
        // the next change.
        const auto start = blocks.load();
        while (blocks.load() < start + 2)
            std::this_thread::yield();
    }

    // The host's last change comes back from a save made while the audio thread still plays.
    threshold->setValueNotifyingHost (0.25f);
    EXPECT_EQ (savedValue (*plugin, THRESH_ID_04), -45.0);

    // The loop must stop and the thread be joined before releaseResources, since the thread uses
    // the plugin until it returns.
    running.store (false);
    audio.join();

    EXPECT_EQ (notFinite.load(), 0);
    EXPECT_GE (blocks.load(), 80);
    plugin->releaseResources();
}

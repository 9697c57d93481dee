// Through the host: the loaded bundle compresses a steady tone by the gain its curve gives.

#include "HostBundle.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

TEST (HostCompression, SteadyToneGetsTheCurvesGain)
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 480;

    auto plugin = HostBundle::load (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);

    // Threshold -20 dB, ratio 4:1, instant attack, the longest release: at every crest of a
    // 0 dB tone the gain is the curve's, -15 dB out for 0 dB in.
    auto& params = plugin->getParameters();
    params[3]->setValueNotifyingHost (40.0f / 60.0f);           // threshold -20 dB of -60..0
    params[4]->setValueNotifyingHost (4.2144203f / 9.9f);       // ratio knob for 4:1
    params[6]->setValueNotifyingHost (0.0f);                    // attack 0 ms
    params[7]->setValueNotifyingHost (1.0f);                    // release 2500 ms
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;
    float peak = 0.0f;
    long n = 0;

    for (int block = 0; block < 100; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * (double) n / sampleRate));

        plugin->processBlock (buffer, midi);

        if (block >= 90)
            for (int i = 0; i < blockSize; ++i)
            {
                ASSERT_TRUE (std::isfinite (buffer.getSample (0, i)));
                peak = std::max (peak, std::abs (buffer.getSample (0, i)));
            }
    }

    EXPECT_NEAR (20.0 * std::log10 (peak), -15.0, 0.1);
    plugin->releaseResources();
}

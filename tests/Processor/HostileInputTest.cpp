// The engine under what a broken source or an odd host may send: bursts of samples that are
// not numbers or infinite, and host calls in unusual orders and sizes.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;

    using Signal = std::function<float (int, long)>;

    // Stereo main buses and, when asked, a stereo side chain; prepared at 48 kHz.
    struct Engine
    {
        explicit Engine (bool sideChain)
        {
            auto layout = p->getBusesLayout();
            if (sideChain)
                layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            EXPECT_TRUE (p->setBusesLayout (layout));
            p->setRateAndBufferSizeDetails (rate, blockSize);
            p->prepareToPlay (rate, blockSize);
        }

        void set (const juce::String& id, float plain) { ProcessorTestSupport::set (*p, id, plain); }

        // Runs `samples` samples of f on every input channel; returns the last block.
        juce::AudioBuffer<float> run (long samples, const Signal& f)
        {
            juce::AudioBuffer<float> buffer (juce::jmax (p->getTotalNumInputChannels(), p->getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;
            for (long done = 0; done < samples; done += blockSize)
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, f (ch, position + i));
                p->processBlock (buffer, midi);
                position += blockSize;
            }
            return buffer;
        }

        std::unique_ptr<ZephTeskAudioProcessor> p = std::make_unique<ZephTeskAudioProcessor>();
        long position = 0;
    };

    // Two tones under a slow swell on channels 0 and 2, the same a little lower on 1 and 3.
    float music (int ch, long n)
    {
        const auto t = (double) n;
        return (float) ((ch % 2 == 0 ? 0.6 : 0.4) * std::sin (t * 0.029) * (0.6 + 0.4 * std::sin (t * 0.0007 + ch))
                        + 0.2 * std::sin (t * 0.31 + ch));
    }
}

// One bad sample, or half a second of them, in the detector's input (the main input or the
// side chain): once the input is clean again, every mode compresses as an engine that never
// heard them, not just with finite values. The level follower with automatic release is left
// out: the release it remembers from the last loud passage is meant to depend on the past.
TEST (HostileInput, NonFiniteBurstsLeaveTheEngineAsOneThatNeverHeardThem)
{
    using Params = std::vector<std::pair<juce::String, float>>;
    const Params gainFollower {}, autoRelease { { AUTO_REL_ID_09, 1.0f }, { RELEASE_ID_08, 300.0f } },
                 levelFollower { { FOLLOWER_ID_11, 0.0f }, { HOLD_ID_10, 30.0f }, { KNEE_ID_06, 0.8f } };

    struct Case { int mode; bool linked, sideChain; const Params* params; };
    const Case cases[] = {
        { 0, false, false, &gainFollower }, { 0, true, true, &autoRelease }, { 1, false, true, &levelFollower },
        { 1, true, false, &autoRelease }, { 2, false, true, &gainFollower }, { 3, false, true, &autoRelease },
        { 3, true, false, &levelFollower }, { 4, false, false, &autoRelease }, { 4, true, true, &gainFollower },
        { 5, true, true, &levelFollower }, { 6, false, true, &autoRelease }, { 7, true, true, &levelFollower },
        { 8, false, false, &autoRelease }, { 9, true, true, &autoRelease }, { 10, false, true, &levelFollower },
        { 11, false, true, &gainFollower },
    };

    for (const auto& k : cases)
        for (const int burst : { 1, 24000 })
            for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
            {
                SCOPED_TRACE (::testing::Message() << "mode " << k.mode << (k.linked ? " linked" : "") << (k.sideChain ? " side chain" : "")
                                                   << ", " << burst << " of " << bad);
                Engine hit (k.sideChain), clean (k.sideChain);
                for (auto* e : { &hit, &clean })
                {
                    e->set (THRESH_ID_04, -30.0f);
                    e->set (ATTACK_ID_07, 2.0f);
                    e->set (RELEASE_ID_08, 80.0f);
                    e->set (RATIO_ID_05, 4.0f);
                    for (const auto& [id, value] : *k.params)
                        e->set (id, value);
                    // The side chain's detector goes through the filter.
                    e->set (FILTER_ON_OFF_ID_15, k.sideChain ? 1.0f : 0.0f);
                    e->set (FILTER_TYPE_ID_14, 1.0f);
                    e->set (FILTER_FREQ_ID_13, 500.0f);
                    ProcessorTestSupport::setMode (*e->p, k.mode, k.linked);
                    e->p->apvts.state.setProperty (SC_SOURCE_ID, k.sideChain, nullptr);
                    e->p->apvts.state.setProperty (LAHEAD_SLIDER_ID, 5.0, nullptr);
                    e->run (24000, music);
                }

                const long at = hit.position + 300;
                const int first = k.sideChain ? 2 : 0;
                hit.run (burst + 4096, [&] (int ch, long n) { return ch >= first && ch < first + 2 && n >= at && n < at + burst ? (ch % 2 == 0 ? bad : -bad) : music (ch, n); });
                clean.run (burst + 4096, music);

                hit.run (48000, music);
                clean.run (48000, music);
                const auto a = hit.run (blockSize, music);
                const auto b = clean.run (blockSize, music);
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        ASSERT_NEAR (a.getSample (ch, i), b.getSample (ch, i), 1.0e-3f) << "ch " << ch << " sample " << i;
            }
}

// Blocks of 0, 1 and many times the prepared size; a lower rate that shrinks the rings while a
// long lead has ramps planned; the side chain and the second channel taken away and given back
// without a preparation; the host's bypass and the plug-in's switch among them. No call
// crashes or reads outside a ring, and the output stays finite throughout.
TEST (HostileInput, OddHostCallSequencesKeepTheOutputFinite)
{
    const auto mono = juce::AudioChannelSet::mono(), stereo = juce::AudioChannelSet::stereo();

    for (int mode = 0; mode < 12; ++mode)
    {
        const bool linked = mode % 2 == 0, sideChain = mode % 3 == 0;
        SCOPED_TRACE (::testing::Message() << "mode " << mode << (linked ? " linked" : "") << (sideChain ? " side chain" : ""));

        ZephTeskAudioProcessor p;
        auto layout = p.getBusesLayout();
        layout.inputBuses.getReference (1) = stereo;
        ASSERT_TRUE (p.setBusesLayout (layout));
        p.setRateAndBufferSizeDetails (96000.0, 64);
        p.prepareToPlay (96000.0, 64);
        ProcessorTestSupport::set (p, THRESH_ID_04, -30.0f);
        ProcessorTestSupport::set (p, FILTER_ON_OFF_ID_15, 1.0f);
        ProcessorTestSupport::setMode (p, mode, linked);
        p.apvts.state.setProperty (SC_SOURCE_ID, sideChain, nullptr);
        p.apvts.state.setProperty (LAHEAD_SLIDER_ID, 100.0, nullptr);

        long position = 0;
        bool finite = true;
        const auto block = [&] (int channels, int size, bool bypassed = false)
        {
            juce::AudioBuffer<float> buffer (channels, size);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, music (ch, position + i));
            juce::MidiBuffer midi;
            if (bypassed)
                p.processBlockBypassed (buffer, midi);
            else
                p.processBlock (buffer, midi);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < size; ++i)
                    finite = finite && std::isfinite (buffer.getSample (ch, i));
            position += size;
        };

        for (int size : { 64, 1, 0, 8192, 3, 64, 20000, 1, 1, 1, 64 })
            block (4, size);
        for (int b = 0; b < 200; ++b)
            block (4, 64);

        p.setRateAndBufferSizeDetails (44100.0, 512);
        p.prepareToPlay (44100.0, 512);
        for (int size : { 512, 1, 4096, 7 })
            block (4, size);
        for (int b = 0; b < 50; ++b)
            block (4, 512, b % 3 == 1);

        // The host changes the buses and goes on without a preparation: 20 blocks, every
        // fourth bypassed.
        const auto switchBuses = [&] (const juce::AudioChannelSet& main, const juce::AudioChannelSet& side)
        {
            layout.inputBuses.getReference (0) = main;
            layout.outputBuses.getReference (0) = main;
            layout.inputBuses.getReference (1) = side;
            EXPECT_TRUE (p.setBusesLayout (layout));
            for (int b = 0; b < 20; ++b)
                block (main.size() + side.size(), 512, b % 4 == 1);
        };

        switchBuses (stereo, juce::AudioChannelSet::disabled());
        switchBuses (mono, juce::AudioChannelSet::disabled());
        p.prepareToPlay (44100.0, 512);
        for (int b = 0; b < 20; ++b)
            block (1, 512, b % 4 == 1);
        switchBuses (stereo, stereo);

        p.setRateAndBufferSizeDetails (192000.0, 32);
        p.prepareToPlay (192000.0, 32);
        for (int b = 0; b < 100; ++b)
            block (4, b % 5 == 0 ? 1 : 32, b % 7 == 1);
        ProcessorTestSupport::set (p, ON_OFF_ID_21, 0.0f);
        for (int b = 0; b < 20; ++b)
            block (4, 33, b % 3 == 1);
        ProcessorTestSupport::set (p, ON_OFF_ID_21, 1.0f);
        for (int b = 0; b < 20; ++b)
            block (4, 33, b % 3 == 1);

        EXPECT_TRUE (finite);
    }
}

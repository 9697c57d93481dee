// Options switched while the music plays: what the gain does from the next sample on.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
    using ProcessorTestSupport::set;

    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr float thresholdDb = -30.0f, ratio = 4.0f;

    // Static gain of a detector amplitude at the threshold and ratio above, without knee.
    double staticGain (double level)
    {
        const auto db = 20.0 * std::log10 (std::max (level, 1.0e-9));
        return db < thresholdDb ? 1.0 : std::pow (10.0, -(db - thresholdDb) * (1.0 - 1.0 / ratio) / 20.0);
    }

    struct Engine
    {
        std::unique_ptr<ZephTeskAudioProcessor> p = std::make_unique<ZephTeskAudioProcessor>();

        Engine()
        {
            p->setRateAndBufferSizeDetails (rate, blockSize);
            p->prepareToPlay (rate, blockSize);
        }

        // Blocks of constant levels l and r; the gain of each sample, out / in, per channel
        // (of the mid and the side in mid/side).
        std::vector<std::array<double, 2>> run (int blocks, float l, float r, bool midSide)
        {
            std::vector<std::array<double, 2>> gains;
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int b = 0; b < blocks; ++b)
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    buffer.setSample (0, i, l);
                    buffer.setSample (1, i, r);
                }
                juce::MidiBuffer midi;
                p->processBlock (buffer, midi);

                for (int i = 0; i < blockSize; ++i)
                {
                    const double o0 = buffer.getSample (0, i), o1 = buffer.getSample (1, i);
                    if (midSide)
                        gains.push_back ({ (o0 + o1) / (double) (l + r), (o0 - o1) / (double) (l - r) });
                    else
                        gains.push_back ({ o0 / l, o1 / r });
                }
            }
            return gains;
        }
    };
}

// The automatic release taken up (switched on, or the release moved away from the attack)
// while the gain recovers from a loud passage goes on releasing from where the gain is: no
// faster than its fast 35 ms coefficient allows, in every routine and follower, whether other
// glides run alongside or not. It must not jump to the target at once.
TEST (ModeSwitch, AutomaticReleaseTakenUpWhileReleasingGoesOnFromTheGainOfThen)
{
    struct Routine { const char* name; bool midSide, linked, feedback; };
    const Routine routines[] = {
        { "left/right", false, false, false }, { "left/right linked", false, true, false },
        { "left/right feedback", false, false, true }, { "mid/side", true, false, false },
        { "mid/side linked feedback", true, true, true },
    };

    const float diode = -0.7f;
    const double fast = std::exp (diode / (0.035 * rate));

    for (const auto& routine : routines)
        for (bool levelFollower : { false, true })
            for (bool byReleaseTime : { false, true })
                for (bool glideAlongside : { false, true })
                {
                    SCOPED_TRACE (::testing::Message() << routine.name << (levelFollower ? ", level follower" : ", gain follower")
                                                       << (byReleaseTime ? ", release moved" : ", switched on")
                                                       << (glideAlongside ? ", with a glide" : ""));
                    Engine e;
                    auto& p = *e.p;
                    set (p, THRESH_ID_04, thresholdDb);
                    set (p, RATIO_ID_05, 4.2144203f);
                    set (p, KNEE_ID_06, 0.0f);
                    set (p, DIODE_ID_12, diode);
                    set (p, ATTACK_ID_07, 10.0f);
                    set (p, RELEASE_ID_08, byReleaseTime ? 10.0f : 300.0f);
                    set (p, AUTO_REL_ID_09, byReleaseTime ? 1.0f : 0.0f);
                    set (p, FOLLOWER_ID_11, levelFollower ? 0.0f : 1.0f);
                    set (p, CHAN_TYPE_ID_16, routine.midSide ? 1.0f : 0.0f);
                    set (p, CH_LINK_ID_18, routine.linked ? 1.0f : 0.0f);
                    set (p, FBACK_ID_03, routine.feedback ? 1.0f : 0.0f);
                    // The input knob on the detector only: its glide leaves out / in alone.
                    p.apvts.state.setProperty (IN_SLID_TARGET_ID, true, nullptr);

                    e.run (50, 0.9f, 0.6f, routine.midSide);
                    e.run (2, 0.06f, 0.02f, routine.midSide);

                    if (byReleaseTime)
                        set (p, RELEASE_ID_08, 300.0f);
                    else
                        set (p, AUTO_REL_ID_09, 1.0f);
                    if (glideAlongside)
                        set (p, INP_ID_01, 0.5f);

                    const int followers = routine.linked ? 1 : 2;
                    double state[2];
                    for (int f = 0; f < followers; ++f)
                        state[f] = levelFollower ? p.compressor.levelState[f] : p.compressor.gainState[f];

                    const auto gains = e.run (8, 0.06f, 0.02f, routine.midSide);
                    EXPECT_TRUE (p.compressor.autoReleaseEngaged);

                    // The first sample out of bounds ends the case, not the test.
                    [&]
                    {
                        for (size_t i = 0; i < gains.size(); ++i)
                            for (int ch = 0; ch < 2; ++ch)
                            {
                                const auto f = routine.linked ? 0 : ch;
                                const auto steps = std::pow (fast, (double) i + 1.0);
                                // The fastest release from the state of the switch: the gain
                                // towards unity, or the level towards silence.
                                const auto highest = levelFollower ? staticGain (state[f] * steps) : 1.0 - (1.0 - state[f]) * steps;

                                ASSERT_TRUE (std::isfinite (gains[i][(size_t) ch])) << "sample " << i << " channel " << ch;
                                ASSERT_LE (gains[i][(size_t) ch], highest + 1.0e-4) << "sample " << i << " channel " << ch << " state " << state[f];
                            }
                    }();
                }
}

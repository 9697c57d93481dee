// Whatever the host's block sizes and whether the editor's meters listen, the engine gives the
// floats its one-sample routines give: the same input through blocks of mixed sizes and
// through one-sample blocks taken sample by sample must agree bit for bit, in the output and
// in the frames the meters and the level history receive.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // The size prepareToPlay is given in every engine; no block in the size lists below is longer,
    // so no engine gets a block larger than it was prepared for.
    constexpr int largestBlock = 4096;

    // One configuration under comparison. Parameters go through the parameter objects, properties
    // go straight into the state tree, and the remaining fields pick the bus layout, the sample
    // rate and the kind of input.
    struct Setting
    {
        const char* name;
        // Plain values in each parameter's own units; they are converted to the 0..1 range before
        // they are set.
        std::vector<std::pair<juce::String, float>> parameters;
        std::vector<std::pair<juce::String, juce::var>> properties;
        int sideChainChannels = 0;   // 0: the side-chain bus stays disabled
        bool mono = false;
        double rate = 48000.0;
        bool oddInput = false;       // not a number, infinities, denormals, full scale, DC
    };

    // Wraps one processor set up from a Setting. process feeds it stretches of a shared input, set
    // applies a change between blocks, drain collects the frames the meters and the level history
    // received, and holdToSamples forces the one-sample routines.
    class Engine
    {
    public:
        // The order matters: the bus layout is fixed before prepareToPlay so that the engine is
        // prepared for the final channel counts, and the parameters are applied only once the
        // engine has been prepared.
        Engine (const Setting& setting, bool meters)
        {
            // Only the main buses and, when asked, the side-chain bus are replaced in the default
            // layout. With sideChainChannels at 0, input bus 1 keeps whatever the default gives
            // it.
            auto layout = p->getBusesLayout();
            const auto main = setting.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            layout.inputBuses.getReference (0) = main;
            layout.outputBuses.getReference (0) = main;
            if (setting.sideChainChannels > 0)
                layout.inputBuses.getReference (1) = juce::AudioChannelSet::canonicalChannelSet (setting.sideChainChannels);
            // A refused layout is reported, but construction goes on with the layout the processor
            // kept.
            EXPECT_TRUE (p->setBusesLayout (layout));
            p->setRateAndBufferSizeDetails (setting.rate, largestBlock);
            p->prepareToPlay (setting.rate, largestBlock);

            for (const auto& [id, value] : setting.parameters)
            {
                auto* parameter = p->apvts.getParameter (id);
                // setValueNotifyingHost takes a normalised value, so the plain value is mapped
                // through the parameter's own range first; for example, a threshold of -30 dB
                // becomes its position within the threshold's range.
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
            }
            for (const auto& [id, value] : setting.properties)
                p->apvts.state.setProperty (id, value, nullptr);

            // Both feeds follow the same flag, so with meters off neither the meters nor the level
            // history are fed.
            p->gainMonitorsActive = meters;
            p->audioVisualiserActive = meters;
        }

        // One block of `input` (channel-major, `channels` x n) from sample `from` on; with
        // `samplewise`, one-sample blocks that the ramps' flag sends down the one-sample
        // routines.
        void process (const std::vector<std::vector<float>>& input, long from, int n, bool samplewise, std::vector<std::vector<float>>& output)
        {
            // The buffer carries every input channel, side chain included, so in the mono settings
            // with a side chain it has more channels than the output.
            const auto channels = (int) input.size();
            // With samplewise the loop below runs n times on a one-sample buffer; otherwise it
            // runs once on a buffer of n samples.
            const auto length = samplewise ? 1 : n;
            // The buffer is allocated once and reused. Every pass overwrites all of its samples on
            // every channel, so nothing is left over from the previous pass.
            juce::AudioBuffer<float> buffer (channels, length);
            juce::MidiBuffer midi;

            for (int done = 0; done < n; done += length)
            {
                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < length; ++i)
                        buffer.setSample (ch, i, input[(size_t) ch][(size_t) (from + done + i)]);

                // The flag is raised before every one-sample block, not only once, so each of them
                // takes the one-sample routines whatever the block before left the flag at.
                if (samplewise)
                    p->anyRampActive = true;
                // set ("host bypass", …) toggles this, so the processor's bypassed path can be
                // switched in mid-stream exactly like a parameter change.
                if (hostBypass)
                    p->processBlockBypassed (buffer, midi);
                else
                    p->processBlock (buffer, midi);

                // Only output channels are copied, appended in order, so output[ch] becomes the
                // whole output stream of that channel no matter how the stream was split into
                // blocks.
                for (int ch = 0; ch < p->getTotalNumOutputChannels(); ++ch)
                    for (int i = 0; i < length; ++i)
                        output[(size_t) ch].push_back (buffer.getSample (ch, i));
            }
        }

        // From now on every sample takes the one-sample routines, whatever the block: a glide
        // of the master gain that never ends keeps the ramps' flag up and every other glide
        // from running alone, and leaves the gain as it is.
        void holdToSamples()
        {
            // A fade steps every sample alone, and the master gain fades with it.
            if (p->bypassFadeActive || ! p->processingActive)
                return;

            // The step is zero and the end is the current value, so the master gain stays where it
            // is. The end test never reports arrival, so the ramp stays active for good.
            auto& ramp = p->masterRamp;
            ramp.step = 0.0f;
            ramp.end = ramp.current;
            ramp.endTest = [] (const float&, const float&) { return false; };
            ramp.active = true;
            // With a master glide that never ends, every following block sees a ramp running and
            // takes the one-sample routines.
            p->anyRampActive = true;
        }

        // Applies one change. The pseudo-id "host bypass" switches between processBlock and
        // processBlockBypassed; a parameter id moves that parameter; any other id is written into
        // the state tree as a property.
        void set (const juce::String& id, const juce::var& value)
        {
            if (id == "host bypass")
            {
                hostBypass = (bool) value;
                return;
            }

            // Ids that are not parameters, such as AUDITION_ID or IN_SLID_TARGET_ID, return no
            // parameter here and fall through to the state tree.
            if (auto* parameter = p->apvts.getParameter (id))
                parameter->setValueNotifyingHost (parameter->convertTo0to1 ((float) value));
            else
                p->apvts.state.setProperty (id, value, nullptr);
        }

        // Every frame the meters of each channel ([0], [1]) and the level history ([2]) have
        // received, in order.
        using Frames = std::array<std::vector<float>, 3>;

        // Takes complete frames one at a time, in the order they were made. The pending check
        // keeps out the frame in progress, which take still writes into values when nothing is
        // waiting, while returning false.
        void drain (Frames& frames)
        {
            float values[3];
            // Both channels are always read. In mono the second feed is expected to stay empty,
            // which the comparison below allows for.
            for (int ch = 0; ch < 2; ++ch)
                while (p->gainMonitorsFeed.pending (ch) > 0 && p->gainMonitorsFeed.take (ch, 1, values))
                    frames[(size_t) ch].insert (frames[(size_t) ch].end(), values, values + 3);
            while (p->audioVisualiserFeed.pending() > 0 && p->audioVisualiserFeed.take (1, values))
                frames[2].insert (frames[2].end(), values, values + 3);
        }

        std::unique_ptr<ZephTeskAudioProcessor> p = std::make_unique<ZephTeskAudioProcessor>();
        // Read by process on every block, so a bypass switch takes effect from the next block on.
        bool hostBypass = false;
    };

    // Compares bit patterns, so the comparison is exact: +0 and -0 differ, and any two NaNs count
    // as equal even though NaN == NaN is false.
    bool sameFloat (float a, float b)
    {
        return std::memcmp (&a, &b, sizeof a) == 0 || (std::isnan (a) && std::isnan (b));
    }

    // The side-chain filter takes a stretch of both channels in segments, which rounds apart
    // from the samples one by one: with it, near enough.
    bool agree (float a, float b, bool exact)
    {
        // In exact mode only identical floats agree. Otherwise the allowance is 1% of the expected
        // value plus 1e-4: for b = 0.5, any a within 0.0051 of it agrees.
        return sameFloat (a, b) || (! exact && std::abs (a - b) <= 1.0e-2f * std::abs (b) + 1.0e-4f);
    }

    // Noise in bursts of changing loudness, different in every channel, silences included;
    // odd input adds values that are not numbers, infinities, denormals, full scale and DC.
    std::vector<std::vector<float>> makeInput (int channels, long length, unsigned seed, bool odd = false)
    {
        // The fixed seed gives the same input to every engine built from the same call, so the
        // engines being compared process the same samples.
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        // The 0.0 entry makes whole bursts of silence.
        const float levels[] { 0.9f, 0.02f, 0.0f, 0.3f, 1.0f, 0.005f };
        const float oddValues[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(), 1.0e-40f, -3.0e-39f, 1.0f, -1.0f, 3.4e38f };
        // Channel-major: input[ch][n] is sample n of channel ch.
        std::vector<std::vector<float>> input ((size_t) channels, std::vector<float> ((size_t) length));

        for (int ch = 0; ch < channels; ++ch)
        {
            // Never heard: at n = 0 the burst test below is always true, so a level is drawn
            // before the first sample.
            auto level = 0.5f;
            auto dc = false;
            for (long n = 0; n < length; ++n)
            {
                // Bursts last 337 samples on channel 0, 438 on channel 1 and 539 on channel 2, so
                // loudness changes fall at different places in each channel.
                if (n % (337 + 101 * ch) == 0)
                {
                    level = levels[random() % std::size (levels)];
                    // With odd input, about one burst in four is a constant level (DC) instead of
                    // noise.
                    dc = odd && random() % 4 == 0;
                }
                auto& x = input[(size_t) ch][(size_t) n];
                x = dc ? level : level * noise (random);
                // The extra draws happen only with odd input, so odd input shifts the whole random
                // sequence, not just the replaced samples; roughly one sample in 997 is swapped
                // for an odd value.
                if (odd && random() % 997 == 0)
                    x = oddValues[random() % std::size (oddValues)];
            }
        }
        return input;
    }

    // Every configuration starts from the same compressing base. The aggregate fields follow
    // Setting's order: name, parameters, properties, side-chain channels, mono, rate, odd input.
    std::vector<Setting> settings()
    {
        using P = std::vector<std::pair<juce::String, float>>;
        using Q = std::vector<std::pair<juce::String, juce::var>>;
        // A low threshold with fast attack and release, so the gain moves a lot on the bursty
        // input.
        const P compress { { THRESH_ID_04, -30.0f }, { ATTACK_ID_07, 1.0f }, { RELEASE_ID_08, 40.0f } };
        // Puts the base in front of the extra entries. They are applied in order, so an extra
        // entry with the same id as a base entry overrides it.
        const auto with = [&compress] (P more) { more.insert (more.begin(), compress.begin(), compress.end()); return more; };
        // Switches look-ahead on with a lead of 2.0 on the look-ahead slider.
        const auto ahead = [] (Q more) { more.push_back ({ LAHEAD_BUTTON_ID, true }); more.push_back ({ LAHEAD_SLIDER_ID, 2.0 }); return more; };

        return {
            { "unlinked left/right", with ({}), {} },
            { "linked left/right, balance", with ({ { CH_LINK_ID_18, 1.0f }, { CH_BALLANCE_ID_17, -7.0f } }), {} },
            { "unlinked feedback, filter, gains", with ({ { FBACK_ID_03, 1.0f }, { FILTER_ON_OFF_ID_15, 1.0f }, { FILTER_FREQ_ID_13, 900.0f },
                                                         { INP_ID_01, 3.0f }, { OUT_ID_02, -2.0f }, { MAST_ID_20, 1.5f } }), {} },
            { "linked feedback, balance, half dry", with ({ { FBACK_ID_03, 1.0f }, { CH_LINK_ID_18, 1.0f }, { CH_BALLANCE_ID_17, 11.0f },
                                                            { DRYWET_ID_19, 50.0f } }), {} },
            { "mid/side, hold, auto release", with ({ { CHAN_TYPE_ID_16, 1.0f }, { HOLD_ID_10, 3.0f }, { AUTO_REL_ID_09, 1.0f } }), {} },
            { "linked mid/side feedback, level follower", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f }, { FBACK_ID_03, 1.0f },
                                                                  { FOLLOWER_ID_11, 0.0f }, { CH_BALLANCE_ID_17, -20.0f } }), {} },
            { "audition, band-pass", with ({ { FILTER_ON_OFF_ID_15, 1.0f }, { FILTER_TYPE_ID_14, 1.0f }, { FILTER_FREQ_ID_13, 2000.0f } }),
              { { AUDITION_ID, true } } },
            { "mid/side audition, balance", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_BALLANCE_ID_17, 5.0f } }), { { AUDITION_ID, true } } },
            { "side chain, meters show the detector", with ({}), { { SC_SOURCE_ID, 1 }, { IN_MON_SRC_ID, true } }, 2 },
            { "mono", with ({ { FBACK_ID_03, 1.0f }, { FILTER_ON_OFF_ID_15, 1.0f } }), {}, 0, true },
            { "mono, stereo side chain", with ({}), { { SC_SOURCE_ID, 1 } }, 2, true },
            { "mono side chain, linked", with ({ { CH_LINK_ID_18, 1.0f } }), { { SC_SOURCE_ID, 1 } }, 1 },
            { "mono side chain, unlinked feedback", with ({ { FBACK_ID_03, 1.0f } }), { { SC_SOURCE_ID, 1 } }, 1 },
            { "odd input, unlinked feedback", with ({ { FBACK_ID_03, 1.0f } }), {}, 0, false, 48000.0, true },
            { "odd input, linked mid/side, balance", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f }, { CH_BALLANCE_ID_17, 3.0f } }), {}, 0, false, 48000.0, true },
            { "odd input, level follower, hold", with ({ { FOLLOWER_ID_11, 0.0f }, { HOLD_ID_10, 2.0f } }), {}, 0, false, 48000.0, true },
            { "odd input, audition", with ({}), { { AUDITION_ID, true } }, 0, false, 48000.0, true },
            { "knee, ratio below -1", with ({ { KNEE_ID_06, 1.5f }, { RATIO_ID_05, 9.5f } }), {} },
            { "knee, infinite ratio, linked feedback", with ({ { KNEE_ID_06, 0.7f }, { RATIO_ID_05, 7.95f }, { CH_LINK_ID_18, 1.0f }, { FBACK_ID_03, 1.0f } }), {} },
            { "knee, ratio -10, level follower, mid/side", with ({ { KNEE_ID_06, 1.0f }, { RATIO_ID_05, 8.5f }, { FOLLOWER_ID_11, 0.0f },
                                                                   { CHAN_TYPE_ID_16, 1.0f } }), {} },
            { "look-ahead unlinked left/right", with ({ { DRYWET_ID_19, 70.0f } }), ahead ({}) },
            { "look-ahead knee, ratio -0.2, linked mid/side", with ({ { KNEE_ID_06, 1.9f }, { RATIO_ID_05, 9.8f }, { CHAN_TYPE_ID_16, 1.0f },
                                                                       { CH_LINK_ID_18, 1.0f } }), ahead ({}) },
            { "look-ahead linked left/right feedback, balance", with ({ { CH_LINK_ID_18, 1.0f }, { FBACK_ID_03, 1.0f }, { CH_BALLANCE_ID_17, -9.0f } }),
              ahead ({}) },
            { "look-ahead unlinked mid/side, filter", with ({ { CHAN_TYPE_ID_16, 1.0f }, { FILTER_ON_OFF_ID_15, 1.0f }, { MAST_ID_20, -3.0f } }),
              ahead ({ { IN_MON_SRC_ID, true } }) },
            { "look-ahead linked mid/side, balance", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f }, { CH_BALLANCE_ID_17, -9.0f } }),
              ahead ({}) },
            { "look-ahead linked mid/side feedback, balance", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f }, { FBACK_ID_03, 1.0f },
                                                                      { CH_BALLANCE_ID_17, 30.0f } }), ahead ({}) },
            { "look-ahead audition, low-pass", with ({ { FILTER_ON_OFF_ID_15, 1.0f }, { FILTER_TYPE_ID_14, 2.0f }, { FILTER_FREQ_ID_13, 900.0f } }), ahead ({ { AUDITION_ID, true } }) },
            { "look-ahead mid/side audition", with ({ { CHAN_TYPE_ID_16, 1.0f } }), ahead ({ { AUDITION_ID, true } }) },
            { "look-ahead mono", with ({}), ahead ({}), 0, true },
            { "look-ahead mono side chain, linked", with ({ { CH_LINK_ID_18, 1.0f } }), ahead ({ { SC_SOURCE_ID, 1 } }), 1 },
            { "look-ahead at 22.05 kHz, linked mid/side, balance", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f }, { CH_BALLANCE_ID_17, -9.0f } }),
              ahead ({}), 0, false, 22050.0 },
            { "look-ahead at 22.05 kHz, unlinked left/right, half dry", with ({ { DRYWET_ID_19, 50.0f } }), ahead ({}), 0, false, 22050.0 },
            { "look-ahead at 11.025 kHz (a ring of odd length), unlinked mid/side feedback", with ({ { CHAN_TYPE_ID_16, 1.0f }, { FBACK_ID_03, 1.0f } }),
              ahead ({}), 0, false, 11025.0 },
            { "look-ahead at 11.025 kHz, linked left/right, balance", with ({ { CH_LINK_ID_18, 1.0f }, { CH_BALLANCE_ID_17, 6.0f } }), ahead ({}), 0, false, 11025.0 },
            { "look-ahead at 44.1 kHz, linked left/right feedback", with ({ { CH_LINK_ID_18, 1.0f }, { FBACK_ID_03, 1.0f }, { CH_BALLANCE_ID_17, 20.0f } }),
              ahead ({}), 0, false, 44100.0 },
            { "odd input, look-ahead linked left/right", with ({ { CH_LINK_ID_18, 1.0f } }), ahead ({}), 0, false, 48000.0, true },
            { "odd input, look-ahead unlinked mid/side feedback", with ({ { CHAN_TYPE_ID_16, 1.0f }, { FBACK_ID_03, 1.0f } }), ahead ({}), 0, false, 48000.0, true },
            { "odd input, look-ahead mid/side audition", with ({ { CHAN_TYPE_ID_16, 1.0f } }), ahead ({ { AUDITION_ID, true } }), 0, false, 48000.0, true },
        };
    }
}

//==============================================================================
TEST (PathAgreement, BlockSizesAndMetersLeaveTheOneSampleRoutinesFloats)
{
    // Each host block size alone (so that stretches meet the ring's end at every offset
    // the size brings), and a mix of them, with the meters listening and without.
    const int sizes[] { 1, 2, 3, 5, 7, 13, 64, 511, 512, 513, 4096 };
    // A sentinel block size meaning a random draw from sizes for every block.
    static constexpr int mixed = 0;
    static constexpr int warmUpBlocks = 40, warmUpSize = 64;   // the start-up fade, taken alike
    // 33121 samples: after the 2560 warm-up samples, 30561 remain to be split into blocks.
    constexpr long length = 3 * 9600 + 4321;

    // The schedule is always 40 blocks of 64 followed by blocks of the given size, with the last
    // one cut short. For 4096 that means 7 full blocks and one of 1889. The seed is fixed, so the
    // mixed schedule is the same in every setting.
    const auto blockSizes = [&sizes] (int size, long length)
    {
        std::vector<int> blocks (warmUpBlocks, warmUpSize);
        std::mt19937 random (3);
        for (long n = warmUpBlocks * warmUpSize; n < length;)
        {
            const auto next = (int) std::min<long> (size != mixed ? size : sizes[random() % std::size (sizes)], length - n);
            blocks.push_back (next);
            n += next;
        }
        return blocks;
    };

    for (const auto& setting : settings())
    {
        // The side-chain filter takes a stretch of both channels in segments, and the automatic
        // release folds its coefficient into a polynomial: both round apart from the samples.
        bool exact = true;
        // Exact comparison is dropped only when the filter or the automatic release is switched on
        // by a non-zero parameter.
        for (const auto& [id, value] : setting.parameters)
            exact = exact && ! ((id == FILTER_ON_OFF_ID_15 || id == AUTO_REL_ID_09) && value != 0.0f);

        // The reference engine, with its meters on, so that it also records the frames to compare
        // against.
        Engine samples (setting, true);
        const auto channels = samples.p->getTotalNumInputChannels();
        const auto outputs = samples.p->getTotalNumOutputChannels();
        // The input is sized for all input channels, so the side-chain channels get noise of their
        // own.
        const auto input = makeInput (channels, length, 11, setting.oddInput);
        std::vector<std::vector<float>> expected ((size_t) channels);
        Engine::Frames expectedFrames;
        {
            long n = 0;
            // Blocks of one after the warm-up; the flag is raised only from sample 2560 on, so the
            // reference goes through the start-up fade the same way as the engines it is compared
            // with.
            for (const auto size : blockSizes (1, length))
            {
                samples.process (input, n, size, n >= warmUpBlocks * warmUpSize, expected);
                // Draining every 64 samples keeps far fewer than four frames waiting, so the
                // reference drops none; at 48 kHz a frame is 800 samples.
                if ((n += size) % 64 == 0)
                    samples.drain (expectedFrames);
            }
            // Picks up the frames completed since the last drain. A frame still in progress stays
            // out on both sides.
            samples.drain (expectedFrames);
        }

        // Twelve schedules, each with the meters on and off: 24 fresh engines per setting.
        for (const auto size : { mixed, 1, 2, 3, 5, 7, 13, 64, 511, 512, 513, 4096 })
            for (const auto meters : { true, false })
            {
                SCOPED_TRACE (::testing::Message() << setting.name << ", blocks of " << (size == mixed ? "mixed sizes" : std::to_string (size))
                                                   << (meters ? "" : ", meters off"));
                Engine blocks (setting, meters);
                std::vector<std::vector<float>> out ((size_t) channels);
                Engine::Frames frames;
                long n = 0;
                const auto schedule = blockSizes (size, length);
                for (const auto next : schedule)
                {
                    // Host-sized blocks without the flag, so these engines take whichever routines
                    // their blocks choose.
                    blocks.process (input, n, next, false, out);
                    blocks.drain (frames);
                    n += next;
                }

                // Describes the first mismatching sample, or returns an empty string when every
                // sample of every output channel agrees.
                const auto firstDifference = [&]() -> std::string
                {
                    for (int ch = 0; ch < outputs; ++ch)
                        for (size_t i = 0; i < (size_t) length; ++i)
                            if (! agree (out[(size_t) ch][i], expected[(size_t) ch][i], exact))
                                return "ch " + std::to_string (ch) + " sample " + std::to_string (i) + ": " + std::to_string (out[(size_t) ch][i])
                                     + " instead of " + std::to_string (expected[(size_t) ch][i]);
                    return {};
                };
                EXPECT_EQ (firstDifference(), "");

                // The meters keep four frames: a longer block drops the oldest.
                if (! meters || *std::max_element (schedule.begin(), schedule.end()) > 4 * blocks.p->gainMonitorsFeed.getFrameLength())
                    continue;

                const char* const feeds[] { "channel 0's meters", "channel 1's meters", "the level history" };
                for (size_t f = 0; f < 3; ++f)
                {
                    // An assertion, so the element loop never reads past the end of the shorter
                    // list.
                    ASSERT_EQ (frames[f].size(), expectedFrames[f].size()) << feeds[f];
                    // More than 90 values is more than 30 frames of three values. Channel 1's
                    // meters are exempt in mono, where they receive nothing.
                    if (f != 1 || outputs > 1)
                        EXPECT_GT (frames[f].size(), 90u) << feeds[f];
                    // Reports only the first mismatch in each feed.
                    for (size_t i = 0; i < frames[f].size(); ++i)
                        if (! agree (frames[f][i], expectedFrames[f][i], exact))
                        {
                            // Every frame holds three values, so i / 3 is the frame and i % 3 the
                            // value within it.
                            ADD_FAILURE() << feeds[f] << ", frame " << i / 3 << " value " << i % 3 << ": " << frames[f][i] << " instead of " << expectedFrames[f][i];
                            break;
                        }
                }
            }
    }
}

// Both engines get the same changes before the same block. The reference is held on the one-sample
// routines after the warm-up, and the outputs must then match bit for bit.
TEST (PathAgreement, ChangesMidStreamLeaveTheOneSampleRoutinesFloats)
{
    // Glides of the threshold and of the lead that run alone go in stretches (the auditions
    // read neither); the other changes, and mode switches, between blocks of any size.
    struct Change { long at; juce::String id; juce::var value; };
    // A Setting plus changes listed by ascending sample position; the loop below consumes them in
    // that order.
    struct Scenario { Setting setting; std::vector<Change> changes; };
    using P = std::vector<std::pair<juce::String, float>>;
    using Q = std::vector<std::pair<juce::String, juce::var>>;
    const P compress { { THRESH_ID_04, -30.0f }, { ATTACK_ID_07, 1.0f }, { RELEASE_ID_08, 40.0f } };
    const auto with = [&compress] (P more) { more.insert (more.begin(), compress.begin(), compress.end()); return more; };
    const Q ahead { { LAHEAD_BUTTON_ID, true }, { LAHEAD_SLIDER_ID, 2.0 } };
    // Three threshold moves, the last two only 300 samples apart.
    const std::vector<Change> thresholds { { 6000, THRESH_ID_04, -12.0f }, { 9000, THRESH_ID_04, -45.0f }, { 9300, THRESH_ID_04, -20.0f } };
    // Appends b to a copy of a, so the shared lists stay unchanged.
    const auto plus = [] (auto a, const decltype (a)& b) { a.insert (a.end(), b.begin(), b.end()); return a; };

    std::vector<Scenario> scenarios {
        { { "left/right, threshold", with ({}), {} }, thresholds },
        { { "linked left/right feedback, threshold, balance", with ({ { CH_LINK_ID_18, 1.0f }, { FBACK_ID_03, 1.0f } }), {} },
          plus (thresholds, { { 15000, CH_BALLANCE_ID_17, -12.0f }, { 17000, CH_BALLANCE_ID_17, 40.0f } }) },
        { { "mid/side, threshold, mix, gains", with ({ { CHAN_TYPE_ID_16, 1.0f } }), {} },
          plus (thresholds, { { 15000, DRYWET_ID_19, 40.0f }, { 17000, INP_ID_01, 4.0f }, { 19000, OUT_ID_02, -3.0f } }) },
        { { "linked mid/side feedback, level follower, threshold", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f }, { FBACK_ID_03, 1.0f },
                                                                          { FOLLOWER_ID_11, 0.0f } }), {} }, thresholds },
        { { "mode switches", with ({}), {} },
          { { 5000, CH_LINK_ID_18, 1.0f }, { 8000, CHAN_TYPE_ID_16, 1.0f }, { 11000, FBACK_ID_03, 1.0f }, { 14000, CH_LINK_ID_18, 0.0f },
            { 17000, FOLLOWER_ID_11, 0.0f }, { 20000, HOLD_ID_10, 4.0f }, { 23000, CHAN_TYPE_ID_16, 0.0f } } },
        { { "look-ahead left/right, lead", with ({}), ahead },
          { { 6000, LAHEAD_SLIDER_ID, 10.0 }, { 12000, LAHEAD_SLIDER_ID, 0.5 }, { 12100, LAHEAD_SLIDER_ID, 30.0 }, { 20000, THRESH_ID_04, -15.0f } } },
        { { "look-ahead linked mid/side, lead, balance", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f } }), ahead },
          { { 6000, LAHEAD_SLIDER_ID, 10.0 }, { 12000, CH_BALLANCE_ID_17, -20.0f }, { 15000, LAHEAD_SLIDER_ID, 0.01 }, { 21000, THRESH_ID_04, -15.0f } } },
        { { "switched off and on, host bypass", with ({ { CH_LINK_ID_18, 1.0f } }), {} },
          { { 6000, ON_OFF_ID_21, 0.0f }, { 9000, ON_OFF_ID_21, 1.0f }, { 9300, ON_OFF_ID_21, 0.0f }, { 9400, ON_OFF_ID_21, 1.0f },
            { 15000, "host bypass", true }, { 17000, "host bypass", false } } },
        { { "look-ahead mid/side, switched off and on, host bypass", with ({ { CHAN_TYPE_ID_16, 1.0f } }), ahead },
          { { 6000, ON_OFF_ID_21, 0.0f }, { 9000, ON_OFF_ID_21, 1.0f }, { 9300, ON_OFF_ID_21, 0.0f }, { 9400, ON_OFF_ID_21, 1.0f },
            { 15000, "host bypass", true }, { 17000, "host bypass", false }, { 22000, AUDITION_ID, true }, { 25000, AUDITION_ID, false } } },
        { { "side chain switched, input gain to the detector only", with ({ { CH_LINK_ID_18, 1.0f } }), {}, 2 },
          { { 5000, SC_SOURCE_ID, true }, { 9000, INP_ID_01, 6.0f }, { 12000, IN_SLID_TARGET_ID, true }, { 14000, INP_ID_01, -5.0f },
            { 16000, SC_SOURCE_ID, false }, { 20000, IN_SLID_TARGET_ID, false } } },
        { { "look-ahead mid/side, side chain switched, input gain to the detector only", with ({ { CHAN_TYPE_ID_16, 1.0f } }), ahead, 2 },
          { { 5000, SC_SOURCE_ID, true }, { 9000, INP_ID_01, 6.0f }, { 12000, IN_SLID_TARGET_ID, true }, { 14000, INP_ID_01, -5.0f },
            { 16000, SC_SOURCE_ID, false }, { 20000, IN_SLID_TARGET_ID, false } } },
        { { "look-ahead left/right audition, lead and threshold, audition left", with ({}), plus (ahead, { { AUDITION_ID, true } }) },
          { { 6000, LAHEAD_SLIDER_ID, 30.0 }, { 9000, THRESH_ID_04, -12.0f }, { 12000, LAHEAD_SLIDER_ID, 0.5 }, { 12300, LAHEAD_SLIDER_ID, 8.0 },
            { 16000, AUDITION_ID, false }, { 19000, LAHEAD_SLIDER_ID, 1.0 } } },
        { { "look-ahead linked mid/side audition, lead, balance, audition left", with ({ { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f } }),
            plus (ahead, { { AUDITION_ID, true } }) },
          { { 6000, LAHEAD_SLIDER_ID, 30.0 }, { 9000, CH_BALLANCE_ID_17, -12.0f }, { 12000, LAHEAD_SLIDER_ID, 0.5 }, { 16000, AUDITION_ID, false },
            { 19000, LAHEAD_SLIDER_ID, 1.0 } } },
        { { "look-ahead switched", with ({ { FBACK_ID_03, 1.0f } }), {} },
          { { 6000, LAHEAD_BUTTON_ID, true }, { 16000, LAHEAD_SLIDER_ID, 5.0 }, { 22000, CHAN_TYPE_ID_16, 1.0f }, { 25000, LAHEAD_BUTTON_ID, false } } },
    };

    // The lead wandering over its whole range, from a sample to the ring less one.
    std::vector<Change> wandering;
    {
        // A fixed seed, so every wandering-lead scenario and schedule gets the same list of lead
        // moves.
        std::mt19937 random (17);
        const double leads[] { 0.0, 0.01, 0.3, 1.0, 7.0, 50.0, 120.0, 199.9, 250.0 };
        // A lead move every 700 to 2199 samples, from sample 3000 up to sample 28800.
        for (long at = 3000; at < 3 * 9600; at += 700 + (long) (random() % 1500))
            wandering.push_back ({ at, LAHEAD_SLIDER_ID, leads[random() % std::size (leads)] });
    }
    // Four more look-ahead scenarios share the wandering lead, each with its own routing.
    for (const auto& [name, parameters] : { std::pair { "look-ahead unlinked left/right feedback, wandering lead", P { { FBACK_ID_03, 1.0f } } },
                                            std::pair { "look-ahead linked left/right, wandering lead", P { { CH_LINK_ID_18, 1.0f }, { CH_BALLANCE_ID_17, -4.0f } } },
                                            std::pair { "look-ahead unlinked mid/side, wandering lead", P { { CHAN_TYPE_ID_16, 1.0f }, { DRYWET_ID_19, 80.0f } } },
                                            std::pair { "look-ahead linked mid/side feedback, wandering lead", P { { CHAN_TYPE_ID_16, 1.0f }, { CH_LINK_ID_18, 1.0f },
                                                                                                                  { FBACK_ID_03, 1.0f } } } })
        scenarios.push_back ({ { name, with (parameters), ahead }, wandering });

    // 30034 samples in all: 2560 of warm-up and 27474 that follow.
    constexpr long length = 3 * 9600 + 1234;
    constexpr int warmUp = 40 * 64;
    const int sizes[] { 1, 3, 7, 64, 255, 511, 513, 1024 };

    // Schedule 0 draws block sizes at random from the list, schedule 1 uses 513 throughout and
    // schedule 2 uses 3 throughout.
    for (const auto& scenario : scenarios)
        for (const auto schedule : { 0, 1, 2 })
        {
            SCOPED_TRACE (::testing::Message() << scenario.setting.name << ", schedule " << schedule);
            // Both engines have their meters on, so metering runs in both; only their output is
            // compared here.
            Engine blocks (scenario.setting, true), samples (scenario.setting, true);
            const auto channels = blocks.p->getTotalNumInputChannels();
            // Each schedule gets different input; no odd values are used here.
            const auto input = makeInput (channels, length, 5 + (unsigned) schedule);
            std::vector<std::vector<float>> out ((size_t) channels), expected ((size_t) channels);
            std::mt19937 random ((unsigned) schedule);
            // The index of the first change not yet applied.
            size_t next = 0;

            for (long n = 0; n < length;)
            {
                // Both engines use 64-sample blocks during the warm-up, so they go through the
                // start-up fade alike.
                const auto size = n < warmUp ? 64 : schedule == 0 ? sizes[random() % std::size (sizes)] : schedule == 1 ? 513 : 3;
                auto block = (int) std::min<long> (size, length - n);

                // Changes reach both engines before the same block.
                for (; next < scenario.changes.size() && scenario.changes[next].at <= n; ++next)
                    for (auto* e : { &blocks, &samples })
                        e->set (scenario.changes[next].id, scenario.changes[next].value);
                // A block is cut short to end where the next change falls. For example, at n =
                // 5888 with a size of 513 and a change at 6000, the block is 112 samples long, so
                // the change lands on sample 6000 in both engines.
                if (next < scenario.changes.size())
                    block = (int) std::min<long> (block, scenario.changes[next].at - n);

                // Renewed before every block, since holdToSamples does nothing while a fade runs
                // or processing is off. The hold therefore comes back as soon as it can once the
                // fade ends or processing resumes.
                if (n >= warmUp)
                    samples.holdToSamples();
                blocks.process (input, n, block, false, out);
                // The reference gets the same blocks; only the hold sends its samples through the
                // one-sample routines.
                samples.process (input, n, block, false, expected);
                n += block;
            }

            // Bitwise with no tolerance: none of these scenarios switches on the filter or the
            // automatic release.
            for (int ch = 0; ch < blocks.p->getTotalNumOutputChannels(); ++ch)
                for (size_t i = 0; i < (size_t) length; ++i)
                    if (! sameFloat (out[(size_t) ch][i], expected[(size_t) ch][i]))
                    {
                        // Reports only the first mismatch on each channel.
                        ADD_FAILURE() << "ch " << ch << " sample " << i << ": " << out[(size_t) ch][i] << " instead of " << expected[(size_t) ch][i];
                        break;
                    }
        }
}

// The processor as hosts call it: rates from 8 to 384 kHz, block sizes that change from call to
// call (none, one, odd, longer than prepared), the host's bypass between processed blocks,
// preparation again mid-stream, mono, stereo and side-chain layouts. Whatever the pattern, the
// output stays finite, the delay matches the latency the host was told, nothing allocates and
// the framework reports nothing.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"
#include "ProcessorTestSupport.h"
#include "AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{
    // Counts the framework's assertion reports while alive, so a test can say which call made one.
    class AssertionCounter : public juce::Logger
    {
    public:
        AssertionCounter() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
        ~AssertionCounter() override { juce::Logger::setCurrentLogger (previous); }

        void logMessage (const juce::String& message) override
        {
            // Counted, not printed: a test decides which reports it expects.
            if (message.startsWith ("JUCE Assertion failure"))
                ++count;
            else
                std::cerr << message << std::endl;
        }

        std::atomic<int> count { 0 };

    private:
        juce::Logger* previous;
    };

    struct Layout
    {
        const char* name;
        juce::AudioChannelSet main;
        int sideChainChannels;   // 0: the host keeps the side-chain bus disabled
    };

    class Host
    {
    public:
        Host (const Layout& l, double rate, int announced)
        {
            auto layout = p->getBusesLayout();
            layout.inputBuses.getReference (0) = l.main;
            layout.outputBuses.getReference (0) = l.main;
            layout.inputBuses.getReference (1) = l.sideChainChannels > 0 ? juce::AudioChannelSet::canonicalChannelSet (l.sideChainChannels)
                                                                         : juce::AudioChannelSet::disabled();
            EXPECT_TRUE (p->setBusesLayout (layout)) << l.name;
            prepare (rate, announced);
        }

        // As the VST3 wrapper does on activation: the rate first, then the preparation.
        void prepare (double rate, int announced)
        {
            p->setRateAndBufferSizeDetails (rate, announced);
            p->prepareToPlay (rate, announced);
        }

        void set (const juce::String& id, float plain) { ProcessorTestSupport::set (*p, id, plain); }

        void setProperty (const juce::String& id, const juce::var& value) { p->apvts.state.setProperty (id, value, nullptr); }

        void setMode (int mode, bool linked) { ProcessorTestSupport::setMode (*p, mode, linked); }

        // One block of `samples` samples of f (channel, absolute index) on every input channel,
        // processed or bypassed by the host; appends the main outputs to `out`. Allocations and
        // frees inside the call are added to `allocations`.
        void block (int samples, bool bypassed, const std::function<float (int, long)>& f)
        {
            const auto channels = juce::jmax (p->getTotalNumInputChannels(), p->getTotalNumOutputChannels());
            buffer.setSize (channels, samples, false, false, true);
            for (int ch = 0; ch < channels; ++ch)
                for (int i = 0; i < samples; ++i)
                    buffer.setSample (ch, i, f (ch, position + i));

            {
                ZephTest::AllocationGuard guard;
                if (bypassed)
                    p->processBlockBypassed (buffer, midi);
                else
                    p->processBlock (buffer, midi);
                allocations += guard.allocations() + guard.deallocations();
            }

            const auto mainOut = p->getMainBusNumOutputChannels();
            for (int i = 0; i < samples; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    out[(size_t) ch].push_back (buffer.getSample (ch < mainOut ? ch : 0, i));
            position += samples;
        }

        std::unique_ptr<ZephTeskAudioProcessor> p = std::make_unique<ZephTeskAudioProcessor>();
        juce::AudioBuffer<float> buffer { 4, 8192 };
        juce::MidiBuffer midi;
        std::vector<float> out[2];
        long position = 0;
        int allocations = 0;
    };

    // Block sizes a host may send after announcing 512: none, one, odd, and longer than
    // announced (at 8 kHz, longer than the whole delay).
    constexpr int pattern[] = { 1, 0, 7, 512, 4096, 3, 0, 1023, 2000, 129, 1, 511, 8191, 64 };

    // Quiet tones, far below any threshold the tests set: the gain stays at unity.
    float quiet (int ch, long n)
    {
        return 0.02f * (float) std::sin ((double) n * (ch % 2 == 0 ? 0.031 : 0.0077));
    }

    ::testing::AssertionResult delayedBy (const Host& h, long from, long delay)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (long n = from; n < (long) h.out[ch].size(); ++n)
            {
                const auto expected = n >= delay ? quiet (ch, n - delay) : 0.0f;
                if (std::abs (h.out[ch][(size_t) n] - expected) > 1.0e-6f)
                    return ::testing::AssertionFailure() << "channel " << ch << " sample " << n << ": " << h.out[ch][(size_t) n]
                                                         << " instead of " << expected << " (delay " << delay << ")";
            }
        return ::testing::AssertionSuccess();
    }
}

//==============================================================================
// With look-ahead on, what comes out is the input exactly as late as the latency the host was
// told, at every rate, through every block size and whether the host processes or bypasses
// each block; with it off, at once.
TEST (HostBoundary, OutputIsAsLateAsTheReportedLatencyWhateverTheBlocksAndTheBypass)
{
    const double rates[] = { 8000.0, 11025.0, 44100.0, 88200.0, 192000.0, 384000.0 };

    for (const auto rate : rates)
        for (const int mode : { 0, 6, 8, 9, 11 })
        {
            AssertionCounter assertions;
            const auto what = "rate " + std::to_string ((int) rate) + " mode " + std::to_string (mode);

            Host h ({ "stereo", juce::AudioChannelSet::stereo(), 0 }, rate, 512);
            h.set (THRESH_ID_04, 0.0f);
            h.setMode (mode, mode == 9);
            h.setProperty (LAHEAD_SLIDER_ID, 100.0);

            const auto n = (long) std::lround (0.2 * rate);
            const auto latency = (long) h.p->getLatencySamples();
            EXPECT_EQ (latency, mode >= 6 ? n : 0) << what;

            // Past the start-up fade and a full turn of the delay, then every pattern, once
            // processed and once with the host's bypass on every third block.
            long settled = 0;
            while (h.position < 2 * n + 4096)
                h.block (512, false, quiet);
            settled = h.position;

            int k = 0;
            while (h.position < settled + 2 * n + 20000)
                for (const auto samples : pattern)
                    h.block (samples, ++k % 3 == 0, quiet);

            EXPECT_TRUE (delayedBy (h, settled, latency)) << what;
            EXPECT_EQ (h.p->getLatencySamples(), latency) << what;
            EXPECT_EQ (h.allocations, 0) << what;
            EXPECT_EQ (assertions.count.load(), 0) << what;
        }
}

// A host prepares again (a new block size, a new layout, a new rate, with or without releasing
// first) and plays on: in a look-ahead mode, what comes out in the first turn of the delay is
// silence or the input of the new run, never audio the rings held from before.
TEST (HostBoundary, AfterANewPreparationTheDelayNeverReplaysOlderAudio)
{
    using Set = juce::AudioChannelSet;
    struct Step { int block; double rate; bool mono; bool release; const char* what; };
    const Step steps[] = {
        { 256, 48000.0, false, false, "new block size" },
        { 256, 48000.0, true, false, "to mono" },
        { 256, 48000.0, false, true, "back to stereo after a release" },
        { 1024, 48000.0, false, true, "new block size after a release" },
        { 1024, 96000.0, false, false, "new rate" },
        { 64, 96000.0, false, false, "new block size again" },
    };

    for (const int mode : { 6, 9, 8 })
    {
        AssertionCounter assertions;
        Host h ({ "stereo", Set::stereo(), 0 }, 48000.0, 512);
        h.set (THRESH_ID_04, 0.0f);
        h.setMode (mode, false);

        // Loud, then the quiet input of the new runs: an old sample is far from any new one.
        const auto old = [] (int ch, long n) { return (ch == 0 ? 0.7f : -0.6f) + 0.05f * (float) std::sin ((double) n * 0.01); };
        while (h.position < 30000)
            h.block (512, false, old);

        for (const auto& step : steps)
        {
            const auto what = std::string (step.what) + ", mode " + std::to_string (mode);
            if (step.release)
                h.p->releaseResources();

            auto layout = h.p->getBusesLayout();
            layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = step.mono ? Set::mono() : Set::stereo();
            ASSERT_TRUE (h.p->setBusesLayout (layout)) << what;
            h.prepare (step.rate, step.block);

            const auto n = (long) std::lround (0.2 * step.rate);
            ASSERT_EQ ((long) h.p->getLatencySamples(), n) << what;

            const auto first = h.position;
            for (auto& o : h.out)
                o.clear();
            const auto shifted = [first] (int ch, long i) { return quiet (ch, i - first); };
            while (h.position < first + 2 * n)
                h.block (step.block, false, shifted);

            // The first turn: silence or the new input exactly as late as the latency; then only
            // the latter.
            for (int ch = 0; ch < (step.mono ? 1 : 2); ++ch)
                for (long i = 0; i < 2 * n; ++i)
                {
                    const auto v = h.out[ch][(size_t) i];
                    const auto expected = i >= n ? quiet (ch, i - n) : 0.0f;
                    ASSERT_NEAR (v, expected, 1.0e-6f) << what << ", channel " << ch << ", sample " << i << " after the preparation";
                }

            // What the next step's preparation must not bring back.
            while (h.position < first + 2 * n + 30000)
                h.block (step.block, false, old);
        }

        EXPECT_EQ (h.allocations, 0) << mode;
        EXPECT_EQ (assertions.count.load(), 0) << mode;
    }
}

// A host that prepares again at another rate gets, once the follower has settled, what a new
// instance prepared at that rate gives: times, hold, filter and lead all follow the rate.
TEST (HostBoundary, AfterARateChangeTheEngineSoundsAsIfPreparedAtThatRate)
{
    struct Change { double from, to; int block; };
    const Change changes[] = { { 44100.0, 96000.0, 512 }, { 96000.0, 8000.0, 128 }, { 48000.0, 384000.0, 1024 }, { 192000.0, 22050.0, 333 } };

    for (const auto& c : changes)
        for (const int mode : { 0, 3, 6, 10 })
        {
            const auto what = std::to_string ((int) c.from) + " to " + std::to_string ((int) c.to) + ", mode " + std::to_string (mode);
            const auto setUp = [mode] (Host& h)
            {
                h.set (THRESH_ID_04, -30.0f);
                h.set (ATTACK_ID_07, 3.0f);
                h.set (RELEASE_ID_08, 40.0f);
                h.set (HOLD_ID_10, 60.0f);
                h.set (FILTER_ON_OFF_ID_15, 1.0f);
                h.set (FILTER_TYPE_ID_14, 1.0f);
                h.set (FILTER_FREQ_ID_13, 700.0f);
                h.setProperty (LAHEAD_SLIDER_ID, 20.0);
                h.setMode (mode, mode == 10);
            };

            // A beating pair of tones at the rate in use, from the preparation on.
            const auto tones = [] (double rate, long first)
            {
                return [rate, first] (int ch, long n)
                {
                    const auto t = (double) (n - first) / rate;
                    return (ch == 0 ? 0.5f : 0.3f) * (float) (std::sin (2.0 * 3.14159265 * 600.0 * t) * (1.0 + 0.8 * std::sin (2.0 * 3.14159265 * 3.0 * t)));
                };
            };

            Host moved ({ "stereo", juce::AudioChannelSet::stereo(), 0 }, c.from, c.block);
            setUp (moved);
            while (moved.position < (long) c.from)
                moved.block (c.block, false, tones (c.from, 0));

            moved.prepare (c.to, c.block);
            const auto first = moved.position;
            for (auto& o : moved.out)
                o.clear();

            Host fresh ({ "stereo", juce::AudioChannelSet::stereo(), 0 }, c.to, c.block);
            setUp (fresh);

            const auto length = (long) (2.0 * c.to);
            while (moved.position < first + length)
                moved.block (c.block, false, tones (c.to, first));
            while (fresh.position < length)
                fresh.block (c.block, false, tones (c.to, 0));

            EXPECT_EQ (moved.allocations, 0) << what;   // the new rate's coefficients and filters are made in place
            EXPECT_EQ (moved.p->getLatencySamples(), fresh.p->getLatencySamples()) << what;
            EXPECT_EQ (moved.p->lookAheadLead, fresh.p->lookAheadLead) << what;

            // The last quarter second.
            float worst = 0.0f;
            for (int ch = 0; ch < 2; ++ch)
                for (long i = length - (long) (0.25 * c.to); i < length; ++i)
                    worst = juce::jmax (worst, std::abs (moved.out[ch][(size_t) i] - fresh.out[ch][(size_t) i]));
            EXPECT_LT (worst, 1.0e-4f) << what;
        }
}

// Every layout a host may set up (mono or stereo main buses, the side chain disabled, mono,
// stereo or wider) in every mode, with the side chain chosen or not: the side chain drives the
// detector exactly when the host enabled it, a disabled one leaves the block as it came (late
// by the latency), and whatever the blocks, nothing allocates, asserts or leaves the range.
TEST (HostBoundary, EveryLayoutInEveryModeFollowsTheSideChainTheHostEnabled)
{
    using Set = juce::AudioChannelSet;
    const Layout layouts[] = {
        { "stereo", Set::stereo(), 0 }, { "stereo, mono side chain", Set::stereo(), 1 },
        { "stereo, stereo side chain", Set::stereo(), 2 }, { "stereo, 5.1 side chain", Set::stereo(), 6 },
        { "mono", Set::mono(), 0 }, { "mono, mono side chain", Set::mono(), 1 }, { "mono, stereo side chain", Set::mono(), 2 },
    };

    for (const auto& layout : layouts)
        for (const bool sideChain : { false, true })
            for (int mode = 0; mode < 12; ++mode)
                for (const bool linked : { false, true })
                {
                    AssertionCounter assertions;
                    const auto what = std::string (layout.name) + (sideChain ? ", side chain chosen" : "") + ", mode "
                                    + std::to_string (mode) + (linked ? " linked" : "");

                    Host h (layout, 48000.0, 512);
                    const auto mainChannels = layout.main.size();
                    h.set (THRESH_ID_04, -30.0f);
                    h.set (ATTACK_ID_07, 1.0f);
                    h.setMode (mode, linked);
                    h.setProperty (SC_SOURCE_ID, sideChain);

                    // A quiet main signal, the same on both sides (so mid/side has only a mid
                    // to turn down, whichever detector), and a loud side chain.
                    const auto input = [mainChannels] (int ch, long n)
                    {
                        if (ch < mainChannels)
                            return 0.05f * (float) std::sin ((double) n * 0.05);
                        return 0.9f * (float) std::sin ((double) n * (ch % 2 == 0 ? 0.05 : 0.021));
                    };

                    int k = 0;
                    while (h.position < 40000)
                        for (const auto samples : pattern)
                            h.block (samples, ++k % 3 == 0, input);
                    // The last stretch processed, in ordinary blocks.
                    const auto tail = h.position;
                    while (h.position < tail + 4096)
                        h.block (512, false, input);

                    bool inRange = true;
                    for (int ch = 0; ch < mainChannels; ++ch)
                        for (const auto v : h.out[ch])
                            inRange = inRange && std::isfinite (v) && std::abs (v) <= 1.8f;
                    EXPECT_TRUE (inRange) << what;
                    EXPECT_EQ (h.allocations, 0) << what;
                    EXPECT_EQ (assertions.count.load(), 0) << what;

                    const auto m = mode % 6;
                    if (m == 2 || m == 5)
                        continue;   // the audition plays the detector

                    // How much the main signal was turned down in the last stretch.
                    const auto delay = mode >= 6 ? 9600L : 0L;
                    float worst = 1.0f, best = 0.0f;
                    for (long n = tail + 1024; n < tail + 4096; ++n)
                    {
                        const auto x = input (0, n - delay);
                        if (std::abs (x) < 0.03f)
                            continue;
                        const auto g = h.out[0][(size_t) n] / x;
                        worst = juce::jmin (worst, g);
                        best = juce::jmax (best, g);
                    }

                    if (sideChain && layout.sideChainChannels > 0)
                        EXPECT_LT (best, 0.5f) << what;            // the loud side chain compresses
                    else if (sideChain)
                        EXPECT_TRUE (worst == 1.0f && best == 1.0f) << what << ": " << worst << " to " << best;   // untouched
                    else
                        EXPECT_GT (worst, 0.5f) << what;           // the quiet main signal barely
                }
}

// Automation as a careless host may send it: every parameter at values outside 0..1, not a
// number, and jumping every block, blocks of one sample among them. The output stays finite
// and within what the gains allow.
TEST (HostBoundary, AutomationOutOfRangeOrNotANumberKeepsTheOutputFinite)
{
    const float values[] = { -0.5f, 1.5f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.0f, 1.0f };

    for (const int mode : { 0, 3, 6, 9 })
        for (const auto value : values)
        {
            AssertionCounter assertions;
            Host h ({ "stereo", juce::AudioChannelSet::stereo(), 0 }, 48000.0, 512);
            h.setMode (mode, false);
            const auto loud = [] (int ch, long n) { return (ch == 0 ? 0.9f : 0.4f) * (float) std::sin ((double) n * 0.02); };
            while (h.position < 20000)
                h.block (512, false, loud);

            int k = 0;
            for (auto* parameter : h.p->getParameters())
            {
                // The host's bypass is not ours; the switch off would leave nothing to hear.
                if (parameter == h.p->getParameters()[20])
                    continue;
                parameter->setValue (value);
                parameter->sendValueChangedMessageToListeners (value);
                h.block (++k % 2 == 0 ? 1 : 300, false, loud);
            }
            while (h.position < 60000)
                h.block (512, false, loud);

            // +24 dB at most from each of input, output and master.
            bool finite = true;
            for (const auto& o : h.out)
                for (const auto v : o)
                    finite = finite && std::isfinite (v) && std::abs (v) <= 0.9f * 16.0f * 16.0f * 16.0f;
            EXPECT_TRUE (finite) << "mode " << mode << " value " << value;
            // The framework's range reports a value that is not a number itself.
            if (! std::isnan (value))
                EXPECT_EQ (assertions.count.load(), 0) << "mode " << mode << " value " << value;
        }
}

// A project opened with the plug-in bypassed by the host, or an instance inserted bypassed:
// when the host lets it process, a signal below the threshold goes on as it was, with no dip
// to silence for the start-up fade, nor for a switch of the plug-in's own on/off made while
// bypassed.
TEST (HostBoundary, LeavingTheHostsBypassBelowTheThresholdIsSeamless)
{
    for (const int mode : { 0, 3, 6, 9 })
        for (const bool switchedWhileBypassed : { false, true })
        {
            const auto what = "mode " + std::to_string (mode) + (switchedWhileBypassed ? ", switched off and on while bypassed" : "");
            Host h ({ "stereo", juce::AudioChannelSet::stereo(), 0 }, 48000.0, 512);
            h.set (THRESH_ID_04, 0.0f);
            h.setMode (mode, false);
            const auto latency = (long) h.p->getLatencySamples();

            for (int b = 0; b < 60; ++b)
            {
                if (switchedWhileBypassed && (b == 20 || b == 30))
                    h.set (ON_OFF_ID_21, b == 20 ? 0.0f : 1.0f);
                h.block (512, b < 40, quiet);
            }

            EXPECT_TRUE (delayedBy (h, latency + 512, latency)) << what;
        }
}

// At 352.8 and 384 kHz the side-chain filter at its lowest corners: the auditioned detector
// stays as loud as the input allows, and compression goes on as at other rates, instead of
// the detector running away.
TEST (HostBoundary, TheSideChainFilterStaysStableAtTheHighestRates)
{
    for (const auto rate : { 352800.0, 384000.0 })
        for (const int type : { 0, 1, 2 })
            for (const float hz : { 15.0f, 20.0f })
                for (const bool audition : { true, false })
                {
                    const auto what = std::to_string ((int) rate) + " type " + std::to_string (type) + " at " + std::to_string ((int) hz)
                                    + (audition ? " Hz, auditioned" : " Hz");
                    Host h ({ "stereo", juce::AudioChannelSet::stereo(), 0 }, rate, 512);
                    h.set (THRESH_ID_04, -20.0f);
                    h.set (FILTER_ON_OFF_ID_15, 1.0f);
                    h.set (FILTER_TYPE_ID_14, (float) type);
                    h.set (FILTER_FREQ_ID_13, hz);
                    h.setMode (audition ? 2 : 0, false);

                    // Noise with a slow swell, two seconds.
                    juce::Random random (7);
                    std::vector<float> noise ((size_t) (2.0 * rate / 512.0 + 1.0) * 512);
                    for (size_t i = 0; i < noise.size(); ++i)
                        noise[i] = 0.5f * (random.nextFloat() * 2.0f - 1.0f) + 0.3f * (float) std::sin ((double) i * 2.0 * 3.14159265 * 20.0 / rate);
                    while (h.position < (long) noise.size())
                        h.block (512, false, [&noise] (int, long n) { return noise[(size_t) n]; });

                    float peak = 0.0f;
                    bool finite = true;
                    for (const auto& o : h.out)
                        for (const auto v : o)
                        {
                            finite = finite && std::isfinite (v);
                            peak = juce::jmax (peak, std::abs (v));
                        }
                    EXPECT_TRUE (finite) << what;
                    EXPECT_LT (peak, 2.0f) << what;
                    if (! audition)
                        EXPECT_GT (peak, 0.1f) << what;   // compressed, never silenced
                }
}

// At the lowest rates a host block can be longer than the whole delay: compressing noise in
// every look-ahead mode, blocks longer than the ring give the floats that short blocks give.
TEST (HostBoundary, BlocksLongerThanTheDelayGiveWhatShortBlocksGive)
{
    for (const auto rate : { 8000.0, 11025.0 })
        for (int mode = 6; mode < 12; ++mode)
            for (const bool linked : { false, true })
            {
                const auto what = std::to_string ((int) rate) + " mode " + std::to_string (mode) + (linked ? " linked" : "");
                std::vector<float> outs[2][2];

                for (int run = 0; run < 2; ++run)
                {
                    Host h ({ "stereo", juce::AudioChannelSet::stereo(), 0 }, rate, 512);
                    h.set (THRESH_ID_04, -30.0f);
                    h.set (ATTACK_ID_07, 1.0f);
                    h.set (RELEASE_ID_08, 30.0f);
                    h.setMode (mode, linked);
                    h.setProperty (LAHEAD_SLIDER_ID, 60.0);

                    juce::Random random (11);
                    std::vector<float> noise[2];
                    for (auto& channel : noise)
                        for (int i = 0; i < 60000; ++i)
                            channel.push_back ((i / 700) % 3 == 0 ? 0.01f * random.nextFloat() : 0.8f * (random.nextFloat() * 2.0f - 1.0f));
                    const auto input = [&noise] (int ch, long n) { return noise[ch % 2][(size_t) n]; };

                    // The same start, then blocks of 64 or blocks longer than the ring.
                    while (h.position < 2048)
                        h.block (64, false, input);
                    const int sizes[] = { 8191, 1601, 4096, 1599, 6000 };
                    for (int k = 0; h.position + 8191 < 60000; ++k)
                        h.block (run == 0 ? 64 : sizes[k % 5], false, input);

                    outs[run][0] = h.out[0];
                    outs[run][1] = h.out[1];
                }

                const auto length = juce::jmin (outs[0][0].size(), outs[1][0].size());
                for (int ch = 0; ch < 2; ++ch)
                    for (size_t i = 0; i < length; ++i)
                        if (outs[0][ch][i] != outs[1][ch][i])
                        {
                            ADD_FAILURE() << what << ": channel " << ch << " sample " << i << ": " << outs[1][ch][i] << " instead of " << outs[0][ch][i];
                            break;
                        }
            }
}

// A host that processes before preparing (with or without having set the rate), look-ahead on
// or off, processed or bypassed: the block comes back finite, nothing allocates or asserts,
// and the preparation that follows starts the delay as in a new instance.
TEST (HostBoundary, BlocksBeforeAnyPreparationAreHarmless)
{
    for (const bool rateSet : { false, true })
        for (const bool lookAhead : { false, true })
        {
            const auto what = std::string (rateSet ? "rate set" : "nothing set") + (lookAhead ? ", look-ahead" : "");
            AssertionCounter assertions;
            ZephTeskAudioProcessor p;
            p.apvts.state.setProperty (LAHEAD_BUTTON_ID, lookAhead, nullptr);
            if (rateSet)
                p.setRateAndBufferSizeDetails (48000.0, 512);

            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            int allocations = 0;
            for (int b = 0; b < 8; ++b)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, quiet (ch, b * 512 + i));

                ZephTest::AllocationGuard guard;
                if (b % 3 == 2)
                    p.processBlockBypassed (buffer, midi);
                else
                    p.processBlock (buffer, midi);
                allocations += guard.allocations() + guard.deallocations();

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_TRUE (std::isfinite (buffer.getSample (ch, i))) << what;
            }
            EXPECT_EQ (allocations, 0) << what;
            EXPECT_EQ (p.getLatencySamples(), 0) << what;

            p.setRateAndBufferSizeDetails (48000.0, 512);
            p.prepareToPlay (48000.0, 512);
            EXPECT_EQ (p.getLatencySamples(), lookAhead ? 9600 : 0) << what;
            EXPECT_EQ (assertions.count.load(), 0) << what;
        }
}

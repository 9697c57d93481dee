// The look-ahead path through processBlock: the N-sample delay in every look-ahead mode, when
// switched off, bypassed by the host and without a detector; the lead's limits; what a new
// rate, a damaged look-ahead time and switching the delay on do to the rings.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"
#include "ProcessorTestSupport.h"
#include "Processor/ZephGainPlannerReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int ringLength = 9600;   // 0.2 s at 48 kHz

    class Engine
    {
    public:
        explicit Engine (bool sideChainEnabled = false, double sampleRate = rate)
        {
            if (sideChainEnabled)
            {
                auto layout = p->getBusesLayout();
                layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
                EXPECT_TRUE (p->setBusesLayout (layout));
            }
            prepare (sampleRate);
        }

        void prepare (double sampleRate)
        {
            p->setRateAndBufferSizeDetails (sampleRate, blockSize);
            p->prepareToPlay (sampleRate, blockSize);
        }

        void set (const juce::String& id, float plain) { ProcessorTestSupport::set (*p, id, plain); }

        void setProperty (const juce::String& id, const juce::var& value) { p->apvts.state.setProperty (id, value, nullptr); }

        void setMode (int mode, bool linked) { ProcessorTestSupport::setMode (*p, mode, linked); }

        // A low threshold and fast times, so that noise bursts make dips and rises.
        void compressNoise (int mode, bool linked)
        {
            set (THRESH_ID_04, -30.0f);
            set (ATTACK_ID_07, 1.0f);
            set (RELEASE_ID_08, 50.0f);
            setMode (mode, linked);
        }

        // Runs `samples` samples of f (channel, absolute index) in blocks and returns the output.
        std::vector<std::vector<float>> run (long samples, const std::function<float (int, long)>& f, bool bypassed = false)
        {
            std::vector<std::vector<float>> out (2);
            juce::AudioBuffer<float> buffer (juce::jmax (p->getTotalNumInputChannels(), p->getTotalNumOutputChannels()), blockSize);
            juce::MidiBuffer midi;

            for (long done = 0; done < samples; done += blockSize)
            {
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (ch, i, f (ch % 2, position + i));

                if (bypassed)
                    p->processBlockBypassed (buffer, midi);
                else
                    p->processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                        out[(size_t) ch].push_back (buffer.getSample (ch, i));
                position += blockSize;
            }
            return out;
        }

        std::unique_ptr<ZephTeskAudioProcessor> p = std::make_unique<ZephTeskAudioProcessor>();
        long position = 0;
    };

    // Two different quiet tones, far below the default threshold.
    float quiet (int ch, long n)
    {
        const auto hz = ch == 0 ? 440.0 : 1234.5;
        return 0.03f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) n / rate);
    }

    // out[n] = in[n - N] over a window that starts after the start-up fade has left the delay.
    void expectDelayed (const std::vector<std::vector<float>>& out, long firstSample, long from,
                        const std::function<float (int, long)>& f, int delay, const char* what, float tolerance = 1.0e-6f)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (long i = from; i < (long) out[(size_t) ch].size(); ++i)
            {
                const auto n = firstSample + i;
                const auto expected = n - delay >= 0 ? f (ch, n - delay) : 0.0f;
                ASSERT_NEAR (out[(size_t) ch][(size_t) i], expected, tolerance) << what << " ch " << ch << " sample " << n;
            }
    }
}

//==============================================================================
TEST (LookAhead, EveryLookAheadModeDelaysByExactlyTheRingLength)
{
    for (int mode = 6; mode < 12; ++mode)
        for (bool linked : { false, true })
        {
            Engine e;
            e.setMode (mode, linked);
            const auto out = e.run (3 * ringLength, quiet);
            EXPECT_EQ (e.p->getLatencySamples(), ringLength);

            // The delay starts from silence; from N on the input comes out N samples late (the
            // auditions carry the start-up fade of the detector gain with them: past it).
            for (int i = 0; i < ringLength; ++i)
                ASSERT_EQ (out[0][(size_t) i], 0.0f) << "mode " << mode << " sample " << i;
            expectDelayed (out, 0, ringLength + 2 * blockSize, quiet, ringLength, ("mode " + std::to_string (mode)).c_str());
        }
}

TEST (LookAhead, LeavingTheAuditionPlaysTheDelayedAudioAtOnce)
{
    // The auditions play the delayed detector signal and keep filling the audio ring: once the
    // audition is left, the audio of the last N samples comes out without a gap.
    for (int mode : { 8, 11 })
    {
        Engine e;
        e.setMode (mode, false);
        e.run (2 * ringLength + 100, quiet);
        e.setMode (mode - 2, false);
        const auto first = e.position;
        const auto out = e.run (ringLength, quiet);
        expectDelayed (out, first, 0, quiet, ringLength, ("mode " + std::to_string (mode)).c_str());
    }
}

TEST (LookAhead, DelayHoldsWhenSwitchedOffBypassedOrWithoutADetector)
{
    // Switched off by the plug-in's own switch.
    {
        Engine e;
        e.setMode (9, true);
        e.run (2 * ringLength, quiet);
        e.set (ON_OFF_ID_21, 0.0f);
        const auto first = e.position;
        const auto out = e.run (2 * ringLength, quiet);
        EXPECT_FALSE (e.p->processingActive.load());
        expectDelayed (out, first, 4 * blockSize, quiet, ringLength, "switched off", 0.0f);
    }

    // Bypassed by the host: only the delay runs, with the same latency.
    {
        Engine e;
        e.setMode (6, false);
        e.run (2 * ringLength, quiet);
        const auto first = e.position;
        const auto out = e.run (2 * ringLength, quiet, true);
        expectDelayed (out, first, 0, quiet, ringLength, "host bypass", 0.0f);
    }

    // Side chain chosen while the host keeps its bus disabled: no detector, still the delay.
    {
        Engine e;
        e.setMode (7, false);
        e.setProperty (SC_SOURCE_ID, true);
        const auto out = e.run (2 * ringLength, quiet);
        expectDelayed (out, 0, 0, quiet, ringLength, "no detector", 0.0f);
    }

    // Host bypass without look-ahead passes the block as it is.
    {
        Engine e;
        const auto out = e.run (4 * blockSize, quiet, true);
        expectDelayed (out, 0, 0, quiet, 0, "bypass without delay", 0.0f);
    }
}

TEST (LookAhead, SwitchingTheDelayOnStartsFromSilence)
{
    Engine e;
    const auto loud = [] (int, long n) { return 0.5f * (float) std::sin ((double) n * 0.01); };
    e.setMode (6, false);
    e.run (2 * ringLength, loud);

    e.setProperty (LAHEAD_BUTTON_ID, false);
    e.run (2 * ringLength, loud);
    e.setProperty (LAHEAD_BUTTON_ID, true);
    const auto out = e.run (ringLength, loud);

    // The rings held audio from before the delay was switched off; none of it comes back.
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < ringLength; ++i)
            ASSERT_EQ (out[(size_t) ch][(size_t) i], 0.0f) << i;
}

TEST (LookAhead, AfterTheHostsResetTheDelayStartsFromSilence)
{
    // A host that stops processing resets the plug-in (and may prepare it again with the same
    // settings, which changes nothing) and plays on from elsewhere: what the delay held before
    // must not come out in front of the new audio, whatever path the delay runs in.
    struct Case { const char* what; int mode; bool mono, switchedOff, bypassed, sideChainMissing; int block; };
    const Case cases[] = {
        { "left/right", 6, false, false, false, false, blockSize },
        { "mid/side linked", 9, false, false, false, false, blockSize },
        { "feedback, blocks of one", 7, false, false, false, false, 1 },
        { "audition", 11, false, false, false, false, blockSize },
        { "switched off", 6, false, true, false, false, blockSize },
        { "host bypass", 9, false, false, true, false, blockSize },
        { "side chain missing", 6, false, false, false, true, blockSize },
        { "mono", 9, true, false, false, false, 100 },
    };
    const auto old = [] (int ch, long n) { return (ch == 0 ? 0.7f : -0.6f) + 0.05f * (float) std::sin ((double) n * 0.01); };

    for (const auto& c : cases)
    {
        Engine e;
        if (c.mono)
        {
            auto layout = e.p->getBusesLayout();
            layout.inputBuses.getReference (0) = layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
            ASSERT_TRUE (e.p->setBusesLayout (layout)) << c.what;
            e.prepare (rate);
        }
        e.set (THRESH_ID_04, -20.0f);
        e.setMode (c.mode, c.mode == 9);
        e.setProperty (SC_SOURCE_ID, c.sideChainMissing);
        if (c.switchedOff)
            e.set (ON_OFF_ID_21, 0.0f);

        // Blocks of the case's size; from the reset on, silence until the new audio comes out.
        juce::AudioBuffer<float> buffer (2, c.block);
        juce::MidiBuffer midi;
        const auto play = [&] (long samples, bool afterReset)
        {
            for (long done = 0; done < samples; done += c.block)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < c.block; ++i)
                        buffer.setSample (ch, i, afterReset ? 0.0f : old (ch, done + i));

                if (c.bypassed)
                    e.p->processBlockBypassed (buffer, midi);
                else
                    e.p->processBlock (buffer, midi);

                for (int ch = 0; afterReset && ch < (c.mono ? 1 : 2); ++ch)
                    for (int i = 0; i < c.block; ++i)
                        ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << c.what << ", channel " << ch << ", sample " << done + i << " after the reset";
            }
        };

        play (3 * ringLength, false);
        e.p->reset();
        e.prepare (rate);   // the same settings: nothing to redo
        EXPECT_EQ (e.p->getLatencySamples(), ringLength) << c.what;
        play (ringLength, true);
    }
}

TEST (LookAhead, LeadLimits)
{
    struct Case { double ms; int lead; };
    // 0 ms gives one sample, never none; a time past the ring gives N - 1; damaged times are
    // refused and keep the lead they found.
    const Case cases[] = {
        { 0.0, 1 }, { 10.0, 480 }, { 100.0, 4800 }, { 1000.0, ringLength - 1 },
        { -50.0, 1 }, { std::numeric_limits<double>::quiet_NaN(), 480 }, { std::numeric_limits<double>::infinity(), 480 },
        { -std::numeric_limits<double>::infinity(), 480 },
    };

    for (const auto& k : cases)
    {
        Engine e;
        e.setMode (6, false);
        e.setProperty (LAHEAD_SLIDER_ID, 10.0);
        e.run (4 * blockSize, quiet);
        e.setProperty (LAHEAD_SLIDER_ID, k.ms);
        e.run (4 * blockSize, quiet);

        EXPECT_EQ (e.p->lookAheadLead, k.lead) << k.ms;
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (e.p->channelLead[ch], k.lead) << k.ms;
            EXPECT_EQ (e.p->leadIndex[(size_t) ch], (e.p->writeIndex[(size_t) ch] + k.lead) % ringLength) << k.ms;
        }
    }
}

TEST (LookAhead, NewRateResetsTheDelayConsistently)
{
    Engine e;
    e.set (THRESH_ID_04, -30.0f);
    e.setMode (6, true);
    e.setProperty (LAHEAD_SLIDER_ID, 100.0);
    const auto loud = [] (int ch, long n) { return (ch == 0 ? 0.9f : 0.5f) * (float) std::sin ((double) n * 0.05); };
    e.run (3 * ringLength, loud);
    EXPECT_EQ (e.p->lookAheadLead, 4800);

    // A lower rate: every position, the lead and the planners fit the new, shorter rings.
    constexpr double lowRate = 22050.0;
    constexpr int lowLength = 4410;
    e.prepare (lowRate);
    EXPECT_EQ (e.p->lookAheadLength, lowLength);
    EXPECT_EQ (e.p->getLatencySamples(), lowLength);
    EXPECT_EQ (e.p->gainPlanner[0].length(), lowLength);
    EXPECT_EQ (e.p->lookAheadLead, 0);   // starts again and glides to the new rate's lead
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (e.p->leadIndex[(size_t) ch], (e.p->writeIndex[(size_t) ch] + e.p->channelLead[ch]) % lowLength);

    e.position = 0;
    const auto out = e.run (3 * lowLength, quiet);
    EXPECT_EQ (e.p->lookAheadLead, 2205);   // 100 ms at the new rate
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LT (e.p->writeIndex[(size_t) ch], lowLength);
        EXPECT_LT (e.p->leadIndex[(size_t) ch], lowLength);
        // Nothing of the old rate's audio comes out of the new rings.
        for (int i = 0; i < lowLength; ++i)
            ASSERT_EQ (out[(size_t) ch][(size_t) i], 0.0f) << i;
    }

    // The release coefficient is made for the new rate.
    const auto releaseMs = e.p->compressor.releaseMs;
    EXPECT_NEAR (e.p->compressor.releaseCoef, std::exp (e.p->compressor.diode / (releaseMs * 0.001f * (float) lowRate)), 1e-6f);
}

TEST (LookAhead, ALoudStepIsMetByAStraightRampThatArrivesOnTheStep)
{
    for (int mode : { 6, 9 })
    {
        Engine e;
        e.set (THRESH_ID_04, -20.0f);
        e.set (ATTACK_ID_07, 0.0f);
        e.set (RELEASE_ID_08, 2500.0f);
        e.set (DIODE_ID_12, -1.0f);
        e.setMode (mode, true);
        e.setProperty (LAHEAD_SLIDER_ID, 10.0);

        // -40 dB, then 0 dB from n0 on: the step's gain is the curve's, -15 dB out for 0 dB in.
        constexpr long n0 = 3 * ringLength + 100;
        constexpr int lead = 480;
        const auto step = [] (int, long n) { return n >= n0 ? 1.0f : 0.01f; };
        const auto out = e.run (n0 + ringLength + 2 * lead, step);
        const auto target = std::pow (10.0f, -15.0f / 20.0f);

        const auto gainAt = [&] (long n) { return out[0][(size_t) n] / step (0, n - ringLength); };
        for (long j = -lead; j <= lead; ++j)
        {
            const auto n = n0 + ringLength + j;
            const auto expected = j < -lead ? 1.0f : (j >= 0 ? target : 1.0f + (float) (j + lead) * (target - 1.0f) / (float) lead);
            ASSERT_NEAR (gainAt (n), expected, 2e-4f) << "mode " << mode << " j " << j;
        }
        EXPECT_NEAR (gainAt (n0 + ringLength - lead - 1), 1.0f, 1e-6f);
    }
}

TEST (LookAhead, APeakDoesNotPassWhenThePlannersWake)
{
    // While the planners rest (audition, host bypass, switched off) the delay and the detector
    // ring keep filling. A quiet tone, then a loud one while they rest: when they wake, the
    // loud audio already in the delay must come out as compressed as from an engine that ran
    // all along. With an infinite ratio and no attack, feed-forward holds each channel, or the
    // mid and the side, at the threshold (-20 dB); in feedback the loop settles higher, at the
    // level the engine that ran all along gives. Switching on fades in from the dry signal
    // over two blocks, which the bound allows for.
    // From the start: bypassed or switched off from the first block on (a project reopened
    // so), the lead has not yet glided up from nothing when the planners first wake.
    enum class Wake { audition, bypass, switchOn };
    struct Case { const char* what; Wake wake; bool fromStart; };
    const Case wakes[] = { { "audition left", Wake::audition, false }, { "host bypass ended", Wake::bypass, false }, { "switched on", Wake::switchOn, false },
                           { "host bypass ended, bypassed from the start", Wake::bypass, true },
                           { "switched on, off from the start", Wake::switchOn, true } };
    constexpr long quietPart = 2 * ringLength, resting = 2 * ringLength, window = 2 * ringLength, fade = 2 * blockSize;
    const auto tone = [] (int ch, long n)
    {
        const auto hz = ch == 0 ? 440.0 : 1234.5;
        return (n < quietPart ? 0.03f : 0.8f) * (float) std::sin (2.0 * juce::MathConstants<double>::pi * hz * (double) n / rate);
    };
    constexpr float threshold = 0.1f;

    for (const auto& c : wakes)
        for (const auto mode : { 6, 7, 9, 10 })
            for (const auto linked : { false, true })
            {
                SCOPED_TRACE (::testing::Message() << c.what << ", mode " << mode << (linked ? " linked" : " unlinked"));
                const bool midSide = mode >= 9, feedback = mode == 7 || mode == 10;

                Engine woken, allAlong;
                for (auto* e : { &woken, &allAlong })
                {
                    e->set (THRESH_ID_04, -20.0f);
                    e->set (RATIO_ID_05, 8.0f);   // infinite
                    e->set (KNEE_ID_06, 0.0f);
                    e->set (ATTACK_ID_07, 0.0f);
                    e->set (RELEASE_ID_08, 20.0f);
                    e->setMode (mode, linked);
                    e->setProperty (LAHEAD_SLIDER_ID, 50.0);
                    const bool asleep = e == &woken && c.fromStart;
                    if (asleep && c.wake == Wake::switchOn)
                        e->set (ON_OFF_ID_21, 0.0f);
                    e->run (quietPart, tone, asleep && c.wake == Wake::bypass);
                }

                if (c.wake == Wake::audition)
                    woken.setProperty (AUDITION_ID, true);
                if (c.wake == Wake::switchOn)
                    woken.set (ON_OFF_ID_21, 0.0f);
                woken.run (resting, tone, c.wake == Wake::bypass);
                allAlong.run (resting, tone);

                if (c.wake == Wake::audition)
                    woken.setProperty (AUDITION_ID, false);
                if (c.wake == Wake::switchOn)
                    woken.set (ON_OFF_ID_21, 1.0f);
                const auto first = woken.position;
                const auto out = woken.run (window, tone);
                const auto reference = allAlong.run (window, tone);

                // Left and right, or mid and side.
                const auto part = [midSide] (float l, float r, int q) { return std::abs (midSide ? (q == 0 ? l + r : l - r) * 0.5f : (q == 0 ? l : r)); };
                const auto at = [part] (const std::vector<std::vector<float>>& o, int q, long i) { return part (o[0][(size_t) i], o[1][(size_t) i], q); };

                for (int q = 0; q < 2; ++q)
                {
                    float limit = 0.0f;
                    for (long i = 0; i < window; ++i)
                        limit = juce::jmax (limit, at (reference, q, i));
                    if (! feedback)
                    {
                        ASSERT_LE (limit, threshold * 1.0001f);
                    }
                    limit *= 1.01f;

                    // The worst sample over its bound.
                    long worst = 0;
                    float over = -1.0f, level = 0.0f, allowed = 0.0f;
                    for (long i = 0; i < window; ++i)
                    {
                        // While the switch fades in, the wet share at most a sample off the
                        // fade's line; the dry share is the delayed input's.
                        auto bound = limit;
                        const auto n = first + i - ringLength;
                        if (c.wake == Wake::switchOn && i < fade + 2)
                            for (const auto wet : { juce::jlimit (0.0f, 1.0f, (float) (i - 1) / fade), juce::jlimit (0.0f, 1.0f, (float) (i + 2) / fade) })
                                bound = juce::jmax (bound, limit * wet + part (tone (0, n), tone (1, n), q) * (1.0f - wet));

                        if (const auto v = at (out, q, i); v - bound > over)
                        {
                            over = v - bound;
                            worst = i;
                            level = v;
                            allowed = bound;
                        }
                    }

                    EXPECT_LE (over, 0.0f) << (midSide ? (q == 0 ? "mid " : "side ") : (q == 0 ? "left " : "right ")) << level << " against "
                                           << allowed << " at sample " << worst << " after the wake";
                }
            }
}

TEST (LookAhead, TheEngineOutputMatchesThePlainPlannerSampleBySample)
{
    // One-sample blocks show every input the engine's planners get; the plain planner is fed
    // the same and the output must be the delayed input times its gain. Noise bursts make dips
    // and rises; the lead changes now and then, each change gliding over two samples.
    Engine e;
    e.set (THRESH_ID_04, -30.0f);
    e.set (ATTACK_ID_07, 1.0f);
    e.set (RELEASE_ID_08, 50.0f);
    e.setMode (6, false);
    e.setProperty (LAHEAD_SLIDER_ID, 20.0);

    std::array<ZephGainPlannerReference, 2> reference;
    for (auto& r : reference)
        r.prepare (ringLength);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> input[2];
    const double leads[] = { 100.0, 1.0, 50.0, 0.3, 199.0, 10.0, 60.0 };

    juce::AudioBuffer<float> buffer (e.p->getTotalNumInputChannels(), 1);
    juce::MidiBuffer midi;
    long compared = 0;

    for (long n = 0; n < 200000; ++n)
    {
        if (n % 25000 == 24999)
            e.setProperty (LAHEAD_SLIDER_ID, leads[(n / 25000) % 7]);

        const auto burst = (n / 3000) % 3 == 0 ? 0.9f : 0.02f;
        for (int ch = 0; ch < 2; ++ch)
        {
            input[ch].push_back (burst * noise (random));
            buffer.setSample (ch, 0, input[ch].back());
        }

        int w[2], k[2], lead[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            w[ch] = e.p->writeIndex[(size_t) ch];
            k[ch] = e.p->leadIndex[(size_t) ch];
            lead[ch] = e.p->channelLead[ch];
        }

        e.p->processBlock (buffer, midi);

        for (int ch = 0; ch < 2; ++ch)
        {
            const auto planned = reference[(size_t) ch].process (e.p->channelGain[ch], w[ch], k[ch], lead[ch]);
            ASSERT_LE (std::abs (planned - e.p->plannedGain[ch]), 1.0e-6f * std::abs (planned)) << "ch " << ch << " sample " << n;

            // Past the start-up fade the gains around the planned one are all exactly 1.
            if (n >= ringLength)
            {
                const auto expected = input[ch][(size_t) (n - ringLength)] * planned;
                ASSERT_LE (std::abs (buffer.getSample (ch, 0) - expected), 1.0e-6f * std::abs (expected) + 1.0e-12f)
                    << "ch " << ch << " sample " << n;
                ++compared;
            }
        }
    }

    EXPECT_GT (compared, 300000);
}

TEST (LookAhead, LongBlocksGiveWhatSingleSamplesGive)
{
    // Blocks much longer than a short lead, and a lead that leaves less of the ring than a
    // block, against the same engine fed one sample at a time. Each change of the lead is
    // taken in a one-sample block by both, so that the lead glides alike.
    const double leads[] = { 1.0, 0.3, 0.01, 199.0, 100.0, 1.0 };
    constexpr long perLead = 6000;

    for (const auto mode : { 6, 7, 9, 10 })
        for (const auto linked : { false, true })
        {
            Engine blocks, single;
            for (auto* e : { &blocks, &single })
                e->compressNoise (mode, linked);

            std::mt19937 random (7);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            juce::AudioBuffer<float> a (blocks.p->getTotalNumInputChannels(), blockSize), b (a.getNumChannels(), 1);
            juce::MidiBuffer midi;

            for (long n = 0; n < perLead * (long) std::size (leads);)
            {
                const auto changes = n % perLead == 0;
                if (changes)
                    for (auto* e : { &blocks, &single })
                        e->setProperty (LAHEAD_SLIDER_ID, leads[n / perLead]);

                const auto length = changes ? 1 : (int) std::min<long> (blockSize, perLead - n % perLead);
                a.setSize (a.getNumChannels(), length, false, false, true);
                for (int i = 0; i < length; ++i)
                {
                    const auto burst = ((n + i) / 700) % 3 == 0 ? 0.9f : 0.02f;
                    for (int ch = 0; ch < a.getNumChannels(); ++ch)
                        a.setSample (ch, i, burst * noise (random) * (ch == 1 ? 0.7f : 1.0f));
                }

                const juce::AudioBuffer<float> input (a);
                blocks.p->processBlock (a, midi);

                for (int i = 0; i < length; ++i)
                {
                    for (int ch = 0; ch < b.getNumChannels(); ++ch)
                        b.setSample (ch, 0, input.getSample (ch, i));
                    single.p->processBlock (b, midi);

                    for (int ch = 0; ch < 2; ++ch)
                    {
                        const auto expected = b.getSample (ch, 0);
                        ASSERT_LE (std::abs (a.getSample (ch, i) - expected), 1.0e-6f * std::abs (expected) + 1.0e-12f)
                            << "mode " << mode << " linked " << linked << " ch " << ch << " sample " << n + i;
                    }
                }

                n += length;
            }
        }
}

TEST (LookAhead, ALeadGlidingInStretchesGivesWhatSamplesGive)
{
    // Blocks of 512 glide the lead over 1024 samples, taken in stretches while it glides
    // alone. The same engine with channel 1 one ring position further on gives the same
    // output, but the channels' positions differ, so it takes the glides sample by sample
    // (and mid/side everything). In feedback the two forms round the loop's gain apart by
    // about a float step, which the loop carries on. Mid/side feedback rounds its gains as
    // closely, but each channel is mid plus or minus side, which may all but cancel: its
    // difference is measured against the sample's size in both channels.
    struct Case { int mode; float tolerance; bool againstBothChannels = false; };
    const Case cases[] = { { 6, 1.0e-6f }, { 9, 1.0e-6f }, { 7, 1.0e-5f }, { 10, 1.0e-5f, true } };
    const double leads[] = { 100.0, 1.0, 100.0, 37.0, 0.01, 150.0 };
    constexpr long perLead = 12000;

    for (const auto& c : cases)
        for (const auto linked : { false, true })
        {
            Engine stretched, sampled;
            for (auto* e : { &stretched, &sampled })
                e->compressNoise (c.mode, linked);
            sampled.p->writeIndex[1] = sampled.p->leadIndex[1] = 1;

            std::mt19937 random (11);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            juce::AudioBuffer<float> a (stretched.p->getTotalNumInputChannels(), blockSize), b (a);
            juce::MidiBuffer midi;

            for (long n = 0; n < perLead * (long) std::size (leads); n += blockSize)
            {
                if (n % perLead < blockSize)
                    for (auto* e : { &stretched, &sampled })
                        e->setProperty (LAHEAD_SLIDER_ID, leads[n / perLead]);

                for (int i = 0; i < blockSize; ++i)
                {
                    const auto burst = ((n + i) / 700) % 3 == 0 ? 0.9f : 0.02f;
                    for (int ch = 0; ch < a.getNumChannels(); ++ch)
                        a.setSample (ch, i, burst * noise (random) * (ch == 1 ? 0.7f : 1.0f));
                }

                b.makeCopyOf (a);
                stretched.p->processBlock (a, midi);
                sampled.p->processBlock (b, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto expected = b.getSample (ch, i);
                        const auto size = c.againstBothChannels ? std::abs (b.getSample (0, i)) + std::abs (b.getSample (1, i)) : std::abs (expected);
                        ASSERT_LE (std::abs (a.getSample (ch, i) - expected), c.tolerance * size + 1.0e-12f)
                            << "mode " << c.mode << " linked " << linked << " ch " << ch << " sample " << n + i;
                    }
            }
        }
}

TEST (LookAhead, MidSideStretchesSplitByTheRingKeepTheSideLevelsWhole)
{
    // Unlinked mid/side with a one-sample lead: now and then a 256-sample stretch reads its
    // levels in two pieces of the ring, the second not a multiple of four long. A side signal
    // whose level rises every sample makes every level count; the same engine with channel 1
    // one ring position on takes every sample alone, and the two give the same output.
    Engine stretched, sampled;
    for (auto* e : { &stretched, &sampled })
    {
        e->compressNoise (9, false);
        e->setProperty (LAHEAD_SLIDER_ID, 0.01);
    }
    sampled.p->writeIndex[1] = sampled.p->leadIndex[1] = 1;

    const auto side = [] (int ch, long n) { return (ch == 0 ? 0.5f : -0.5f) * (float) ((n % 4000) + 1) / 4000.0f * (n % 2 == 0 ? 1.0f : -1.0f); };
    const auto a = stretched.run (4 * ringLength, side);
    const auto b = sampled.run (4 * ringLength, side);

    for (int ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < a[(size_t) ch].size(); ++i)
            ASSERT_LE (std::abs (a[(size_t) ch][i] - b[(size_t) ch][i]), 1.0e-6f * std::abs (b[(size_t) ch][i]) + 1.0e-12f)
                << "ch " << ch << " sample " << i;
}

TEST (LookAhead, MetersOfOneChannelKeepTheirLevelsWhereTheOtherChannelsRingWraps)
{
    // Unlinked left/right, channel 1 one ring position on: where a stretch meets the ring's
    // end, channel 1's second piece is not a multiple of four long. Its meter values must stay
    // its own: channel 0 is silent, so its input meter shows nothing, while half dry makes
    // every applied gain at least 0.5.
    Engine e;
    e.compressNoise (6, false);
    e.set (DRYWET_ID_19, 50.0f);
    e.p->writeIndex[1] = e.p->leadIndex[1] = 1;
    e.p->gainMonitorsActive = true;

    const auto signal = [] (int ch, long n) { return ch == 0 ? 0.0f : quiet (ch, n); };
    float meter[3];
    int frames = 0;

    for (int block = 0; block < 4 * ringLength / blockSize; ++block)
    {
        e.run (blockSize, signal);
        while (e.p->gainMonitorsFeed.pending (0) > 0 && e.p->gainMonitorsFeed.take (0, 1, meter))
        {
            ++frames;
            ASSERT_EQ (meter[0], 0.0f) << "block " << block;
        }
    }

    EXPECT_GT (frames, 20);
}

TEST (LookAhead, ANewBlockSizeKeepsTheLeadPositionConsistent)
{
    // Positions return to 0 with the lead: compressing on, nothing ramps around the ring and
    // no gain above 1 or out of range appears.
    Engine e;
    e.set (THRESH_ID_04, -30.0f);
    e.setMode (6, false);
    e.setProperty (LAHEAD_SLIDER_ID, 50.0);
    const auto loud = [] (int ch, long n) { return (ch == 0 ? 0.9f : 0.6f) * (float) std::sin ((double) n * 0.03); };
    e.run (2 * ringLength, loud);

    e.p->setRateAndBufferSizeDetails (rate, 256);
    e.p->prepareToPlay (rate, 256);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_EQ (e.p->leadIndex[(size_t) ch], (e.p->writeIndex[(size_t) ch] + e.p->channelLead[ch]) % ringLength);

    const auto out = e.run (2 * ringLength, loud);
    for (int ch = 0; ch < 2; ++ch)
        for (const auto v : out[(size_t) ch])
            ASSERT_TRUE (std::isfinite (v) && std::abs (v) <= 0.9f);
    for (int ch = 0; ch < 2; ++ch)
        EXPECT_LE (e.p->plannedGain[ch], 1.0f);
    EXPECT_EQ (e.p->lookAheadLead, 2400);
}

TEST (LookAhead, InputOutputAndMasterGainsScaleTheCompressedOutput)
{
    // Where the input, output and master gains rest at unity the stretches leave their
    // products out; a gain that rests elsewhere must still count at every sample. Unlinked,
    // the detector does not hear the output and master gains: the output is the one at unity,
    // scaled. The input gain (on the audio and the detector alike) gives what the input
    // scaled by it gives at unity.
    struct Case { const juce::String& id; float db; int mode; bool atInput; };
    const Case cases[] { { OUT_ID_02, 6.0f, 6, false }, { MAST_ID_20, -6.0f, 6, false }, { INP_ID_01, 6.0f, 6, true },
                         { OUT_ID_02, -6.0f, 9, false }, { MAST_ID_20, 6.0f, 9, false }, { INP_ID_01, -6.0f, 9, true } };

    // Noise bursts that compress, different on each channel. Mid/side sums cancel: the
    // tolerance has a floor.
    const auto bursts = [] (int ch, long n)
    {
        auto h = (std::uint32_t) (n * 2 + ch) * 2654435761u;
        h ^= h >> 15;
        h *= 2246822519u;
        h ^= h >> 13;
        const auto noise = (float) (h & 0xffffff) / (float) 0x800000 - 1.0f;
        return noise * ((n / 2000) % 3 == 0 ? 0.9f : 0.02f);
    };

    for (const auto& c : cases)
    {
        Engine unity, scaled;
        for (auto* e : { &unity, &scaled })
        {
            e->compressNoise (c.mode, false);
            e->setProperty (LAHEAD_SLIDER_ID, 20.0);
        }
        scaled.set (c.id, c.db);
        const auto gain = std::pow (10.0f, c.db / 20.0f);

        const auto a = unity.run (4 * ringLength, [&] (int ch, long n) { return (c.atInput ? gain : 1.0f) * bursts (ch, n); });
        const auto b = scaled.run (4 * ringLength, bursts);
        const auto factor = c.atInput ? 1.0f : gain;

        for (int ch = 0; ch < 2; ++ch)
            for (size_t i = 2 * ringLength; i < a[(size_t) ch].size(); ++i)
                ASSERT_NEAR (b[(size_t) ch][i], factor * a[(size_t) ch][i], 1.0e-5f * std::abs (a[(size_t) ch][i]) + 1.0e-7f)
                    << c.id << " mode " << c.mode << " ch " << ch << " sample " << i;
    }
}

TEST (LookAhead, AllDryGivesTheDelayedInputWhileCompressing)
{
    // Fully dry, the stretches must not take the shortcut of a wet signal at unity: what
    // comes out is the input, delayed, however much the detector compresses.
    const auto loud = [] (int ch, long n) { return (ch == 0 ? 0.9f : 0.5f) * (float) std::sin ((double) n * (ch == 0 ? 0.031 : 0.017)); };

    for (int mode : { 6, 9 })
    {
        Engine e;
        e.compressNoise (mode, false);
        e.setProperty (LAHEAD_SLIDER_ID, 20.0);
        e.set (DRYWET_ID_19, 0.0f);
        const auto out = e.run (3 * ringLength, loud);
        expectDelayed (out, 0, 2 * ringLength, loud, ringLength, mode == 6 ? "left/right" : "mid/side");
    }
}

TEST (LookAhead, NonFiniteInputLeavesTheDelayWhenItsTurnIsOver)
{
    // A sample that is not a number or infinite, in the audio or in the detector, comes out
    // of the delay and is gone: once the ring has turned over twice the output is finite and
    // compressed again as by an engine that never heard it.
    struct Case { int mode; bool linked, filter; };
    const Case cases[] = { { 6, false, false }, { 6, true, true }, { 7, false, true }, { 7, true, false },
                           { 9, false, true }, { 9, true, false }, { 10, false, false }, { 10, true, true },
                           { 8, false, true }, { 11, true, false } };
    const auto loud = [] (int ch, long n) { return (ch == 0 ? 0.8f : 0.5f) * (float) std::sin ((double) n * (ch == 0 ? 0.031 : 0.047)); };

    for (const auto& k : cases)
        for (const float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        {
            SCOPED_TRACE (::testing::Message() << "mode " << k.mode << (k.linked ? " linked" : "") << (k.filter ? " filter" : "") << ", bad " << bad);
            Engine hit, clean;
            for (auto* e : { &hit, &clean })
            {
                e->compressNoise (k.mode, k.linked);
                e->set (FILTER_ON_OFF_ID_15, k.filter ? 1.0f : 0.0f);
                e->set (FILTER_TYPE_ID_14, 1.0f);
                e->set (FILTER_FREQ_ID_13, 700.0f);
                e->setProperty (LAHEAD_SLIDER_ID, 5.0);
                e->run (ringLength, loud);
            }

            hit.run (blockSize, [&] (int ch, long n) { return n % 97 == (ch == 0 ? 3 : 50) ? bad : loud (ch, n); });
            clean.run (blockSize, loud);

            hit.run (2 * ringLength, loud);
            clean.run (2 * ringLength, loud);
            const auto a = hit.run (ringLength, loud);
            const auto b = clean.run (ringLength, loud);

            for (int ch = 0; ch < 2; ++ch)
                for (size_t i = 0; i < a[(size_t) ch].size(); ++i)
                    ASSERT_NEAR (a[(size_t) ch][i], b[(size_t) ch][i], 1.0e-4f) << "ch " << ch << " sample " << i;
        }
}

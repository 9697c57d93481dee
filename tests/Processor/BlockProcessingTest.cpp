// The engine through processBlock: glides, the on/off fade, start-up, detectors, link,
// balance, mid/side, dry/wet, audition, the side-chain bus, the meter feed, robustness
// against bad input and real-time safety.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"

#include "AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    // The engine is prepared at this rate, and the test generators compute their phase from it, so
    // the tones fed in have exactly the frequencies their names give.
    constexpr double rate = 48000.0;
    // This is the block size that prepareToPlay is told about and the default block that run()
    // processes. Tests that read "the last sample" index blockSize - 1 of the final block.
    constexpr int blockSize = 512;

    // Computed in double and narrowed to float. For example, -6 dB gives 10^(-0.3) ≈ 0.501.
    float dbToAmp (double db) { return (float) std::pow (10.0, db / 20.0); }

    // Pairs one processor with a running sample position, so every generator is evaluated at
    // absolute sample indices that carry on across blocks. Tests rebuild the input of the last
    // block as generator (position - blockSize + i).
    class Engine
    {
    public:
        // The side-chain input bus (bus 1) is made stereo only when asked; otherwise it keeps the
        // processor's own default. The main input and output always get the same set. The layout
        // is applied before prepare() runs, so the preparation sees the chosen channels.
        explicit Engine (bool sideChainEnabled = false, const juce::AudioChannelSet& main = juce::AudioChannelSet::stereo())
        {
            // Starts from the processor's current layout, so buses not touched here keep their
            // state.
            auto layout = p->getBusesLayout();
            if (sideChainEnabled)
                layout.inputBuses.getReference (1) = juce::AudioChannelSet::stereo();
            layout.inputBuses.getReference (0) = main;
            layout.outputBuses.getReference (0) = main;
            // EXPECT rather than ASSERT: a rejected layout is reported, and the engine is still
            // prepared with whatever layout the processor kept.
            EXPECT_TRUE (p->setBusesLayout (layout));
            prepare();
        }

        // As a host does: the rate first, then the preparation.
        void prepare()
        {
            // The rate and block size are set on the processor before prepareToPlay reads them.
            p->setRateAndBufferSizeDetails (rate, blockSize);
            p->prepareToPlay (rate, blockSize);
        }

        // The host switches the main buses, then prepares again.
        void switchMainBuses (const juce::AudioChannelSet& main)
        {
            auto layout = p->getBusesLayout();
            layout.inputBuses.getReference (0) = main;
            layout.outputBuses.getReference (0) = main;
            EXPECT_TRUE (p->setBusesLayout (layout));
            prepare();
        }

        // Converts the plain value (dB, ms, choice index) with the parameter's own mapping, then
        // notifies the host. Attached listeners therefore run as they would for host automation.
        void set (const juce::String& id, float plain)
        {
            auto* parameter = p->apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        }

        // No undo manager is passed. Audition, side-chain source and look-ahead are chosen through
        // these tree properties rather than through parameters.
        void setProperty (const juce::String& id, const juce::var& value) { p->apvts.state.setProperty (id, value, nullptr); }

        // Mode as the parameters and properties choose it.
        void setMode (bool midSide, bool feedback, bool audition, bool linked)
        {
            // Choice parameters take their plain index, so 0 and 1 select the first and second
            // entries.
            set (CHAN_TYPE_ID_16, midSide ? 1.0f : 0.0f);
            set (FBACK_ID_03, feedback ? 1.0f : 0.0f);
            set (CH_LINK_ID_18, linked ? 1.0f : 0.0f);
            setProperty (AUDITION_ID, audition);
        }

        // The buffer gets as many channels as the larger of the total input and total output
        // counts. Side-chain channels therefore follow the main ones: 2 without a side chain, 4
        // with a stereo one. Cleared so that channels a test does not fill hold zeros.
        juce::AudioBuffer<float> makeBuffer (int samples) const
        {
            juce::AudioBuffer<float> buffer (juce::jmax (p->getTotalNumInputChannels(), p->getTotalNumOutputChannels()), samples);
            buffer.clear();
            return buffer;
        }

        // Fills channel ch with f(absolute sample index).
        void fill (juce::AudioBuffer<float>& buffer, int ch, const std::function<float (long)>& f) const
        {
            // fill() does not advance position; only process() does. Every channel filled for one
            // block therefore sees the same sample indices.
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, f (position + i));
        }

        void process (juce::AudioBuffer<float>& buffer)
        {
            // A fresh, empty MIDI buffer for each call, since the processor ignores nothing it is
            // given and the tests send no MIDI.
            juce::MidiBuffer midi;
            p->processBlock (buffer, midi);
            // Advances by the block's length, so an empty block leaves the position unchanged.
            position += buffer.getNumSamples();
        }

        // Runs `blocks` blocks of f on the main channels (and on the side chain when present).
        juce::AudioBuffer<float> run (int blocks, const std::function<float (long)>& f, int samples = blockSize)
        {
            // One buffer is reused for every block and returned after the last. The result
            // therefore holds only the final block's output.
            auto buffer = makeBuffer (samples);
            for (int b = 0; b < blocks; ++b)
            {
                // Every channel, side chain included, gets the same generator, so a side chain
                // hears exactly the main signal.
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    fill (buffer, ch, f);
                process (buffer);
            }
            return buffer;
        }

        // Each Engine owns a fresh processor. Tests read its internals (compressor, ramps, feeds,
        // flags) directly through this pointer.
        std::unique_ptr<ZephTeskAudioProcessor> p = std::make_unique<ZephTeskAudioProcessor>();
        // Samples processed since construction. Tests overwrite it to make a second engine's
        // generators line up with the first engine's.
        long position = 0;
    };

    std::function<float (long)> constant (float level)
    {
        return [level] (long) { return level; };
    }

    std::function<float (long)> sine (double hz, float amplitude)
    {
        // Phase is zero at absolute index 0. For example, 440 Hz at 48000 Hz repeats every ≈109.09
        // samples, and 1000 Hz every 48.
        return [hz, amplitude] (long n) { return amplitude * (float) std::sin (2.0 * 3.141592653589793 * hz * (double) n / rate); };
    }

    // Static output level (dB) of a feed-forward compressor for an input level (dB).
    double curveDb (double inDb, double thresholdDb, double ratio)
    {
        // Unity below the threshold; above it the level rises with slope 1/ratio. For example,
        // inDb -6, threshold -20, ratio 4 gives -20 + 14/4 = -16.5 dB.
        return inDb <= thresholdDb ? inDb : thresholdDb + (inDb - thresholdDb) / ratio;
    }
}

//==============================================================================
TEST (BlockProcessing, NewInstanceStartsSilentFadesInAndStartsAtItsThreshold)
{
    // The very first block of a fresh instance, with 0.1 (-20 dB) on both channels.
    Engine e;
    auto buffer = e.makeBuffer (blockSize);
    e.fill (buffer, 0, constant (0.1f));
    e.fill (buffer, 1, constant (0.1f));
    e.process (buffer);

    // No glide of the threshold from the floor: the curve is at -6 dB from the first block on.
    EXPECT_FLOAT_EQ (e.p->compressor.treshold.load(), ZephTeskAudioProcessor::normalisedThreshold (-6.0f));

    // The first sample must be below 1% of the input: the fade starts from silence.
    EXPECT_LT (std::abs (buffer.getSample (0, 0)), 0.1f * 0.01f);
    // The fade-in never steps down within the first block.
    for (int i = 1; i < blockSize; ++i)
        ASSERT_GE (buffer.getSample (0, i), buffer.getSample (0, i - 1)) << i;

    // One more block completes the fade. In the third block the output must equal the input
    // exactly, since -20 dB lies below the -6 dB start-up threshold and the gain is unity.
    e.run (1, constant (0.1f));
    const auto settled = e.run (1, constant (0.1f));
    for (int i = 0; i < blockSize; ++i)
        ASSERT_FLOAT_EQ (settled.getSample (1, i), 0.1f) << i;
}

TEST (BlockProcessing, GlidesReachTheirTargetsInTwoBlocksOfTheFirstBlockSize)
{
    // Block sizes of the block in which the change is seen, then of the two that follow.
    struct Case { int first, second, third; };
    // The glide length is twice the block in which the change is seen, whatever follows.
    const Case cases[] = { { 512, 512, 512 }, { 100, 300, 64 }, { 300, 64, 600 }, { 1, 5, 5 } };

    for (const auto& k : cases)
    {
        Engine e;
        // Three blocks first, so the start-up fade is over and only the output-gain glide shapes
        // the result.
        e.run (3, constant (0.1f));
        // The change is made between blocks, so the first block of the loop, sized k.first, is the
        // one that sees it.
        e.set (OUT_ID_02, 6.0f);
        const auto target = ZephTeskAudioProcessor::dbToGain (6.0f);
        // For example, {100, 300, 64} gives a 200-sample glide that ends inside the second block.
        // {1, 5, 5} gives 2 samples: one mid-way, then target for the other 10.
        const auto length = 2 * k.first;

        int index = 0;
        for (int size : { k.first, k.second, k.third })
        {
            const auto out = e.run (1, constant (0.1f), size);
            for (int i = 0; i < size; ++i, ++index)
            {
                // A linear ramp from 1 that reaches the target at index length - 1. With length
                // 200, index 0 expects 1 + (t - 1)/200 and index 199 the target itself.
                const auto expected = index + 1 >= length ? target : 1.0f + (target - 1.0f) * (float) (index + 1) / (float) length;
                // Dividing by the 0.1 input gives the applied gain. At -20 dB the compressor stays
                // at unity, so only the output glide is measured.
                ASSERT_NEAR (out.getSample (0, i) / 0.1f, expected, 5e-4f) << "blocks " << k.first << "/" << k.second << " sample " << index;
            }
        }

        // Each case offers at least length samples in total (for example 1 + 5 + 5 ≥ 2), so the
        // ramp must have landed exactly on the target and stopped.
        EXPECT_EQ (e.p->outputRamp.current, target);
        EXPECT_FALSE (e.p->outputRamp.active);
    }
}

// A stretch's glide takes its steps four at a time where they stay inside one binade: the
// values, the count and where it ends must be those of adding the step sample by sample,
// across binades, on a step whose remainder is a tie, at the end and with a step too small to
// move the value.
TEST (BlockProcessing, GlideStepsFourAtATimeGiveTheSumsSampleBySample)
{
    // The spacing between floats in [0.5, 1) is 2^-24. The cases built on it are steps of whole
    // and half multiples of that spacing.
    const float ulpBelowOne = std::ldexp (1.0f, -24);
    // offered is the number of output slots. 255 and 203 are not multiples of four, and the 1e-9
    // step never moves 0.8, so that case fills all 64 slots with 0.8 and stays active.
    const struct { float start, step, end; int offered; } cases[] = {
        { ZephTeskAudioProcessor::normalisedThreshold (-20.0f), -0.010416667f / 1024.0f, 0.5f, 256 },
        { 0.5003f, -1.0e-5f, 0.49f, 256 },          // down into the next binade
        { 0.4999f, 7.0e-6f, 0.6f, 255 },            // up into the next one
        { 0.999f, 1.0e-5f, 1.0f, 256 },             // up to a power of two
        { 0.75f + ulpBelowOne, 1.5f * ulpBelowOne, 0.9f, 256 },   // a tie below the ulp, from an odd value
        { 0.75f + ulpBelowOne, -0.5f * ulpBelowOne, 0.1f, 256 },
        { 0.75f, 1.5f * ulpBelowOne, 0.9f, 256 },                 // and from an even one
        { 0.75f, -2.5f * ulpBelowOne, 0.1f, 256 },
        { 0.786448121f, 85.5f * ulpBelowOne, 0.79f, 256 },
        { 0.8f, -1.0e-4f, 0.79f, 256 },             // ends within the stretch
        { 0.8f, -1.0e-9f, 0.7f, 64 },               // below half an ulp
        { 0.001f, 3.0e-7f, 0.01f, 203 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "from " << c.start << " by " << c.step << " to " << c.end);
        // The end comparison is chosen by the sign of the step, and the same function drives both
        // the reference loop and glideSteps.
        const auto ends = c.step < 0.0f ? &isGainSmaller : &isGainGreater;

        // The reference state and the state under test start as identical copies. Only the
        // reference loop advances expected; only glideSteps advances glide.
        struct { float current, step, end; } expected { c.start, c.step, c.end }, glide = expected;
        std::vector<float> sums;
        bool expectedActive = true;
        // The reference adds one float step per sample and stops when the slots run out or the end
        // is passed. On passing, it clamps to the end and records that clamped value as the last
        // sum.
        while ((int) sums.size() < c.offered && expectedActive)
        {
            expected.current += expected.step;
            if (ends (expected.current, expected.end))
            {
                expected.current = expected.end;
                expectedActive = false;
            }
            sums.push_back (expected.current);
        }

        // Sized to every offered slot; only the first n are compared.
        std::vector<float> values ((size_t) c.offered);
        bool active = true;
        // Writes up to offered values, updates glide.current and active, and returns how many it
        // wrote.
        const auto n = glideSteps (glide, ends, true, values.data(), c.offered, active);

        // A glide that ends early must write exactly up to and including the clamped end sample,
        // no more.
        ASSERT_EQ (n, (int) sums.size());
        EXPECT_EQ (active, expectedActive);
        // Compared with EXPECT_EQ, not NEAR: the grouped stepping must reproduce the sequential
        // float sums bit for bit.
        EXPECT_EQ (glide.current, expected.current);
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (values[(size_t) i], sums[(size_t) i]) << "sample " << i;
    }
}

TEST (BlockProcessing, EmptyBlockKeepsGlidesFinite)
{
    Engine e;
    // Three blocks so that the start-up fade is out of the way.
    e.run (3, constant (0.1f));
    // The master change is seen first by the empty block that follows.
    e.set (MAST_ID_20, -6.0f);

    // Zero samples, which by the two-block rule would give the master glide a length of zero.
    auto empty = e.makeBuffer (0);
    e.process (empty);

    const auto out = e.run (3, constant (0.1f));
    // A zero length must not leave an infinite or NaN step behind for later blocks.
    EXPECT_TRUE (std::isfinite (e.p->masterRamp.step));
    // After three full blocks the master has landed at -6 dB: 0.1 × 0.501 ≈ 0.0501.
    EXPECT_NEAR (out.getSample (0, blockSize - 1), 0.1f * dbToAmp (-6.0), 1e-5f);
}

TEST (BlockProcessing, SwitchingOffFadesToTheUntouchedInput)
{
    // Mode 0 is stereo and mode 3 is mid/side, both fed forward.
    for (int mode : { 0, 3 })
    {
        Engine e;
        // The 0.9 sine (about -0.9 dB peak) lies far above the -30 dB threshold, so it is heavily
        // compressed before switching off.
        e.set (THRESH_ID_04, -30.0f);
        e.setMode (mode == 3, false, false, false);
        const auto loud = sine (440.0, 0.9f);
        e.run (10, loud);

        e.set (ON_OFF_ID_21, 0.0f);
        // Two 512-sample blocks cover the two-block fade out.
        e.run (2, loud);
        EXPECT_FALSE (e.p->processingActive.load());

        auto buffer = e.makeBuffer (blockSize);
        e.fill (buffer, 0, loud);
        // A different tone on the right makes mid and side both non-zero. The exact comparison
        // below then also rules out any rounding from a mid/side round trip.
        e.fill (buffer, 1, sine (100.0, 0.5f));
        // A copy of the input, taken before processing overwrites the buffer.
        const auto input = buffer;
        e.process (buffer);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (ch, i), input.getSample (ch, i)) << "mode " << mode;

        // And back on: compressed again after the fade.
        e.set (ON_OFF_ID_21, 1.0f);
        // The flag flips as soon as the parameter changes, before any block runs.
        EXPECT_TRUE (e.p->processingActive.load());
        // Four blocks: two for the fade back in, then compression. The last block's peak must be
        // well under the 0.9 input.
        const auto on = e.run (4, loud);
        float peak = 0.0f;
        for (int i = 0; i < blockSize; ++i)
            peak = std::max (peak, std::abs (on.getSample (0, i)));
        EXPECT_LT (peak, 0.5f) << "mode " << mode;
    }
}

TEST (BlockProcessing, SwitchingOffDoesNotLeaveTheThresholdMidGlide)
{
    Engine e;
    // Three settling blocks with the start-up threshold of -6 dB.
    e.run (3, constant (0.1f));
    e.set (THRESH_ID_04, -30.0f);
    e.run (1, constant (0.1f));

    const auto target = ZephTeskAudioProcessor::normalisedThreshold (-30.0f);
    // The one-block-old glide runs down from -6 dB and is only half-way, so the stored value is
    // still above the -30 dB target.
    EXPECT_GT (e.p->compressor.treshold.load(), target); // half-way

    e.set (ON_OFF_ID_21, 0.0f);
    // Switching off must finish the threshold glide at once: after one block, the threshold is
    // exactly on target.
    e.run (1, constant (0.1f));
    EXPECT_FLOAT_EQ (e.p->compressor.treshold.load(), target);
}

TEST (BlockProcessing, RatioAndKneeReachTheCurveOnlyThroughTheBlock)
{
    Engine e;
    e.run (1, constant (0.1f));
    e.set (RATIO_ID_05, 7.0f);   // 10:1
    e.set (KNEE_ID_06, 1.0f);

    // The listeners leave the curve alone: the audio thread is its only writer.
    EXPECT_NEAR (e.p->compressor.ratio.load(), 4.0f, 1e-4f);
    // The knee is still at its starting value too.
    EXPECT_EQ (e.p->compressor.knee.load(), 0.0f);

    // A single block applies both the new ratio and the new knee; they are taken in one step, not
    // glided over two blocks.
    e.run (1, constant (0.1f));
    EXPECT_NEAR (e.p->compressor.ratio.load(), 10.0f, 1e-4f);
    EXPECT_EQ (e.p->compressor.knee.load(), 1.0f);
    EXPECT_EQ (e.p->compressor.effectiveKnee.load(), 1.0f);
}

TEST (BlockProcessing, SteadyLevelGetsTheCurvesGain)
{
    // knob is the plain ratio parameter value; ratioFromKnob gives the ratio it maps to.
    struct Case { bool midSide, feedback, linked; float thresholdDb, knob, levelDb; };
    const Case cases[] = {
        { false, false, false, -20.0f, 4.2144203f, -6.0f },
        { false, false, true, -20.0f, 4.2144203f, -6.0f },
        { true, false, false, -30.0f, 7.0f, 0.0f },
        { true, false, true, -30.0f, 7.0f, -3.0f },
        { false, true, false, -20.0f, 4.2144203f, -6.0f },
        { true, true, true, -20.0f, 4.2144203f, -6.0f },
    };

    for (const auto& k : cases)
    {
        Engine e;
        e.set (THRESH_ID_04, k.thresholdDb);
        e.set (RATIO_ID_05, k.knob);
        e.setMode (k.midSide, k.feedback, false, k.linked);
        const auto x = dbToAmp (k.levelDb);
        // 200 blocks (102400 samples, about 2.1 s) let the detector and the gain settle fully on
        // the constant level.
        const auto out = e.run (200, constant (x));
        // The last left sample over the input is the settled gain.
        const auto gain = out.getSample (0, blockSize - 1) / x;
        const auto ratio = ZephTeskAudioProcessor::ratioFromKnob (k.knob);

        if (k.feedback)
        {
            // The detector hears the output: the gain is a fixed point of the curve.
            EXPECT_NEAR (gain, e.p->compressor.staticGain (x * gain), 1e-4f);
            EXPECT_LT (gain, 1.0f);
        }
        else
        {
            // Fed forward, the output level in dB must sit on the static curve for the input
            // level. For example, -6 dB in, -20 dB threshold, ratio r gives -20 + 14/r.
            EXPECT_NEAR (20.0 * std::log10 (gain) + k.levelDb, curveDb (k.levelDb, k.thresholdDb, ratio), 0.01)
                << "ms " << k.midSide << " linked " << k.linked;
        }

        // Both channels carry the same input. Stereo, linked or not, and mid/side of a mono signal
        // must all give equal outputs.
        EXPECT_EQ (out.getSample (0, blockSize - 1), out.getSample (1, blockSize - 1));
    }
}

TEST (BlockProcessing, FeedbackAppliesTheGainOfThePreviousSample)
{
    for (bool feedback : { false, true })
    {
        Engine e;
        // Zero attack and release let the gain follow the detector within one sample, so the step
        // shows at once.
        e.set (ATTACK_ID_07, 0.0f);
        e.set (RELEASE_ID_08, 0.0f);
        e.set (THRESH_ID_04, -20.0f);
        e.setMode (false, feedback, false, false);
        // Four silent blocks: the fade-in finishes, and the detector rests at silence.
        e.run (4, constant (0.0f));

        // A step from silence to 0 dB at the start of the block.
        const auto out = e.run (1, constant (1.0f));
        // At the ratio of 4 the processor starts with, 0 dB against a -20 dB threshold gives -20 +
        // 20/4 = -15 dB, about 0.178.
        const auto compressed = dbToAmp (curveDb (0.0, -20.0, 4.0));

        if (feedback)
        {
            EXPECT_FLOAT_EQ (out.getSample (0, 0), 1.0f);           // gain from the silent sample before
            EXPECT_NEAR (out.getSample (0, 1), compressed, 1e-4f);  // the step's own gain, one sample late
        }
        else
        {
            // Fed forward, the step's own first sample is already compressed.
            EXPECT_NEAR (out.getSample (0, 0), compressed, 1e-4f);
        }
    }
}

TEST (BlockProcessing, AutomaticReleaseIsJudgedAgainWhenOnlyTheAttackChanges)
{
    // The automatic release is in use only while attack and release differ.
    struct Case { float releaseMs, attackBefore, attackAfter; };
    // Each case changes only the attack, from equal to the release to different from it, or the
    // reverse, so the engaged state must flip.
    const Case cases[] = { { 100.0f, 100.0f, 5.0f }, { 100.0f, 5.0f, 100.0f }, { 20.0f, 20.0f, 1.0f }, { 20.0f, 1.0f, 20.0f } };

    for (const auto& k : cases)
    {
        Engine e;
        e.set (RELEASE_ID_08, k.releaseMs);
        e.set (ATTACK_ID_07, k.attackBefore);
        // Automatic release is switched on for every case.
        e.set (AUTO_REL_ID_09, 1.0f);
        e.run (2, sine (440.0, 0.5f));
        EXPECT_EQ (e.p->compressor.autoReleaseEngaged, k.attackBefore != k.releaseMs) << k.attackBefore << " -> " << k.attackAfter;

        // The release is left untouched, so only an attack change can trigger the new judgement.
        e.set (ATTACK_ID_07, k.attackAfter);
        e.run (1, sine (440.0, 0.5f));
        EXPECT_EQ (e.p->compressor.autoReleaseEngaged, k.attackAfter != k.releaseMs) << k.attackBefore << " -> " << k.attackAfter;
    }
}

TEST (BlockProcessing, LinkedChannelsShareOneGain)
{
    Engine e;
    e.set (THRESH_ID_04, -30.0f);
    e.setMode (false, false, false, true);
    auto buffer = e.makeBuffer (blockSize);
    // Fifty blocks let the linked gain settle.
    for (int b = 0; b < 50; ++b)
    {
        e.fill (buffer, 0, constant (0.9f));
        e.fill (buffer, 1, constant (0.01f));  // far below threshold on its own
        e.process (buffer);
    }

    // Both channels must hold the very same gain value, not merely close ones.
    EXPECT_EQ (e.p->channelGain[0], e.p->channelGain[1]);
    // The quiet right channel is scaled by the same factor as the loud left.
    EXPECT_NEAR (buffer.getSample (1, blockSize - 1) / 0.01f, buffer.getSample (0, blockSize - 1) / 0.9f, 1e-5f);
    // The quiet channel is cut by more than half, driven only by the loud left.
    EXPECT_LT (buffer.getSample (1, blockSize - 1), 0.01f * 0.5f);
}

// A linked detector takes the louder channel, keeping the louder so far where the next one
// is not a number, as one sample at a time does: a right channel whose detector reads NaN
// at a few samples must leave the left's gains as a right channel of 0 there would.
TEST (BlockProcessing, ALinkedDetectorPassesOverAChannelThatIsNotANumber)
{
    for (const bool feedback : { false, true })
    {
        SCOPED_TRACE (feedback ? "feedback" : "feed-forward");
        // Two engines with identical settings and signals, which differ only at the poisoned
        // right-channel samples: NaN in one and 0 in the other.
        Engine withNaN, withZero;
        for (auto* e : { &withNaN, &withZero })
        {
            e->set (THRESH_ID_04, -30.0f);
            e->setMode (false, feedback, false, true);
            // Eight blocks let both engines settle to the same state.
            e->run (8, sine (300.0, 0.5f));
        }

        // The blocks before, during (b == 1) and after the poisoning. The block after shows that
        // no NaN was left in the detector state.
        for (int b = 0; b < 3; ++b)
        {
            juce::AudioBuffer<float> out[2];
            for (int k = 0; k < 2; ++k)
            {
                auto& e = k == 0 ? withNaN : withZero;
                out[k] = e.makeBuffer (blockSize);
                e.fill (out[k], 0, sine (300.0, 0.5f));
                e.fill (out[k], 1, sine (700.0, 0.05f));
                // These indices include the block's first few samples, an adjacent pair and the
                // block's last sample.
                if (b == 1)
                    for (const int i : { 3, 64, 130, 131, 300, 511 })
                        out[k].setSample (1, i, k == 0 ? std::numeric_limits<float>::quiet_NaN() : 0.0f);
                e.process (out[k]);
            }

            // The left outputs must match bit for bit in all three blocks.
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (out[0].getSample (0, i), out[1].getSample (0, i)) << "block " << b << " sample " << i;
        }
    }
}

TEST (BlockProcessing, BalanceAtItsEndsFreesOneChannel)
{
    struct Case { bool linked; float balance; int freeChannel; };
    const Case cases[] = { { true, -96.0f, 1 }, { true, 96.0f, 0 }, { false, -96.0f, 1 }, { false, 96.0f, 0 } };

    for (const auto& k : cases)
    {
        Engine e;
        // Ratio -0.1 on a loud signal pushes the gain to 0: the free channel must still pass
        // with only the input gain (no 0^0).
        e.set (THRESH_ID_04, -60.0f);
        e.set (RATIO_ID_05, 9.9f);
        // A +24 dB input (dbToGain ≈ 15.85) pushes the detector far over the -60 dB threshold.
        e.set (INP_ID_01, 24.0f);
        // Instant attack and release drive the compressed channel's gain to 0 within the ten
        // blocks.
        e.set (ATTACK_ID_07, 0.0f);
        e.set (RELEASE_ID_08, 0.0f);
        e.set (CH_BALLANCE_ID_17, k.balance);
        e.setMode (false, false, false, k.linked);
        // A constant 1.0 input, so the free channel must carry exactly the input gain at every
        // sample.
        const auto out = e.run (10, constant (1.0f));
        if (k.linked)
        {
            // Linked, the shared gain itself has reached 0; the free channel's 0 exponent still
            // gives it unity.
            EXPECT_EQ (e.p->compressor.gainState[0], 0.0f);
        }

        // The other of the two channels.
        const auto compressedChannel = 1 - k.freeChannel;
        for (int i = 0; i < blockSize; ++i)
        {
            ASSERT_FLOAT_EQ (out.getSample (k.freeChannel, i), ZephTeskAudioProcessor::dbToGain (24.0f)) << "linked " << k.linked << " balance " << k.balance;
            // The compressed channel is driven to near silence.
            ASSERT_LT (std::abs (out.getSample (compressedChannel, i)), 1.0e-3f);
        }
    }
}

// Linked, each channel takes the shared gain g to its balance exponent (1 - |b| / 96 on the
// side the balance turns down, 1 on the other, 0 at the ends), fed forward and fed back.
TEST (BlockProcessing, LinkedChannelsTakeTheSharedGainToTheirBalanceExponents)
{
    struct Case { bool feedback; float balance; float exponent[2]; };
    // 1 - |b| / 96: a balance of 6 gives 0.9375 on the left, and -48 gives 0.5 on the right.
    const Case cases[] = {
        { false, 6.0f, { 0.9375f, 1.0f } }, { false, -48.0f, { 1.0f, 0.5f } }, { false, 96.0f, { 0.0f, 1.0f } }, { false, -96.0f, { 1.0f, 0.0f } },
        { true, 6.0f, { 0.9375f, 1.0f } },  { true, -48.0f, { 1.0f, 0.5f } },  { true, 96.0f, { 0.0f, 1.0f } },  { true, -96.0f, { 1.0f, 0.0f } },
    };
    const auto tone = sine (440.0, 0.7f);

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << (k.feedback ? "feedback" : "feed-forward") << " balance " << k.balance);
        Engine e;
        // Unity input, output and master gains and a fully wet mix, so each output sample is the
        // input times g to that channel's exponent.
        for (auto [id, value] : { std::pair { THRESH_ID_04, -30.0f }, { RATIO_ID_05, 4.2144203f }, { INP_ID_01, 0.0f }, { OUT_ID_02, 0.0f },
                                  { MAST_ID_20, 0.0f }, { DRYWET_ID_19, 100.0f }, { CH_BALLANCE_ID_17, k.balance } })
            e.set (id, value);
        e.setMode (false, k.feedback, false, true);
        // Eight blocks let the linked gain settle on the tone.
        const auto out = e.run (8, tone);

        // At unity input, output, master and wet gains each output sample is x times its gain;
        // the channel whose exponent is 1 shows g itself.
        const int shared = k.exponent[0] == 1.0f ? 0 : 1;
        int compressed = 0;
        for (int i = 0; i < blockSize; ++i)
        {
            const auto x = tone (e.position - blockSize + i);
            // Samples near a zero crossing are skipped, where dividing by x would blow up rounding
            // error.
            if (std::abs (x) < 1.0e-3f)
                continue;

            const auto g = out.getSample (shared, i) / x;
            // Counts samples where real compression took place, so the check cannot pass at unity
            // gain alone.
            compressed += g < 0.9f ? 1 : 0;
            for (int ch = 0; ch < 2; ++ch)
                ASSERT_NEAR (out.getSample (ch, i) / x, std::pow (g, k.exponent[ch]), 2.0e-4f) << "channel " << ch << " sample " << i;
        }
        // More than half the block must be compressed for the exponent check to mean something.
        EXPECT_GT (compressed, blockSize / 2);
    }
}

TEST (BlockProcessing, BalanceLeavesAMonoInstanceAloneAndComesBackInStereo)
{
    using Set = juce::AudioChannelSet;
    struct Case { float balance; bool audition; };
    // Positive values lower the left channel's detector, the only one of a mono instance.
    const Case cases[] = { { 20.0f, false }, { 96.0f, false }, { -40.0f, false }, { 20.0f, true }, { 96.0f, true } };

    const auto tone = sine (440.0, 1.0f);   // 0 dB peak
    // Applied the same way to every engine, before any block runs.
    const auto setUp = [] (Engine& e, const Case& k)
    {
        e.set (THRESH_ID_04, -30.0f);
        e.set (CH_BALLANCE_ID_17, k.balance);
        e.setProperty (AUDITION_ID, k.audition);
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (testing::Message() << "balance " << k.balance << " audition " << k.audition);

        // This instance runs stereo for 50 blocks, then the host switches it to mono and prepares
        // it again.
        Engine switched;
        setUp (switched, k);
        switched.run (50, tone);
        switched.switchMainBuses (Set::mono());
        // One hundred mono blocks, so any stereo state left behind has had time to decay.
        const auto mono = switched.run (100, tone);

        Engine fresh (false, Set::mono());
        setUp (fresh, k);
        // The switched engine stands at 150 blocks, and fresh starts 100 blocks earlier (block 50,
        // position 25600). Its output therefore lines up sample for sample.
        fresh.position = switched.position - 100 * blockSize;   // the same tone, sample for sample
        const auto freshMono = fresh.run (100, tone);

        ASSERT_EQ (mono.getNumChannels(), 1);
        for (int i = 0; i < blockSize; ++i)
            ASSERT_NEAR (mono.getSample (0, i), freshMono.getSample (0, i), 1e-4f) << i;

        // Stereo again: the balance comes back from the parameter (given time for the
        // follower to recover from the mono compression).
        switched.switchMainBuses (Set::stereo());
        // Three hundred stereo blocks to recover from the mono period.
        const auto stereo = switched.run (300, tone);

        Engine freshStereo;
        setUp (freshStereo, k);
        // 450 - 300 gives block 150 (position 76800), the point at which the switched engine
        // became stereo again.
        freshStereo.position = switched.position - 300 * blockSize;
        const auto expected = freshStereo.run (300, tone);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (stereo.getSample (ch, i), expected.getSample (ch, i), 1e-4f) << "channel " << ch << " sample " << i;
    }
}

TEST (BlockProcessing, MidSideOfAMonoSignalHasNoSide)
{
    for (bool linked : { false, true })
    {
        Engine e;
        e.set (THRESH_ID_04, -30.0f);
        e.setMode (true, false, false, linked);
        // run() puts the same sine on both channels: a mono signal.
        const auto out = e.run (20, sine (300.0, 0.8f));

        // A mono input leaves the side detector at exactly zero.
        EXPECT_EQ (e.p->detectorLevel[1], 0.0f);
        // The accumulated side sum stays at exactly zero.
        EXPECT_EQ (e.p->sideSum, 0.0f);
        float peak = 0.0f;
        for (int i = 0; i < blockSize; ++i)
        {
            // Left and right stay identical, sample for sample.
            ASSERT_EQ (out.getSample (0, i), out.getSample (1, i));
            peak = std::max (peak, std::abs (out.getSample (0, i)));
        }
        // The mid part is compressed: the 0.8 peak ends well below 0.5.
        EXPECT_LT (peak, 0.5f);
    }
}

TEST (BlockProcessing, DryOnlyGivesTheInputTimesMaster)
{
    // Modes 0, 1, 3 and 4 are stereo fed forward, stereo fed back, mid/side fed forward and
    // mid/side fed back.
    for (int mode : { 0, 1, 3, 4 })
        for (bool linked : { false, true })
        {
            Engine e;
            e.set (THRESH_ID_04, -40.0f);
            // A fully dry mix: the compressed path must not reach the output at all.
            e.set (DRYWET_ID_19, 0.0f);
            e.set (MAST_ID_20, 6.0f);
            // Non-unity input and output gains, which the dry path must ignore.
            e.set (INP_ID_01, 12.0f);
            e.set (OUT_ID_02, -12.0f);
            e.setMode (mode >= 3, mode == 1 || mode == 4, false, linked);
            const auto signal = sine (440.0, 0.7f);
            const auto out = e.run (6, signal);

            const auto master = ZephTeskAudioProcessor::dbToGain (6.0f);
            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (out.getSample (0, i), signal (e.position - blockSize + i) * master, 1e-5f) << "mode " << mode;
        }
}

// Below the knee every gain is unity, in every mode and with every option on: the output is
// the mix of the input with the input, output and master gains and dry/wet alone, whether
// the meters are fed or not, and the meters show the gain of the mix.
TEST (BlockProcessing, BelowTheKneeTheOutputIsTheMixAtUnityGain)
{
    // The same gains as the parameters set below, converted to linear.
    const auto input = ZephTeskAudioProcessor::dbToGain (6.0f), output = ZephTeskAudioProcessor::dbToGain (-3.0f);
    const auto master = ZephTeskAudioProcessor::dbToGain (2.0f), wet = 0.6f, dry = 1.0f - wet;
    // Each channel peaks near 0.03 (about -30.5 dB). Even after the +6 dB input gain that is about
    // -24.5 dB, below the -20 dB threshold with a hard knee.
    const std::function<float (long)> tones[] { [] (long n) { return sine (440.0, 0.02f) (n) + sine (1321.0, 0.01f) (n); },
                                                [] (long n) { return sine (554.0, 0.02f) (n) + sine (1663.0, 0.01f) (n); } };

    for (int mode : { 0, 1, 3, 4 })
        for (bool linked : { false, true })
            for (bool levelFollower : { false, true })
                for (bool meters : { false, true })
                {
                    SCOPED_TRACE (::testing::Message() << "mode " << mode << (linked ? " linked" : "") << (levelFollower ? " level follower" : "")
                                                       << (meters ? " meters" : ""));
                    Engine e;
                    // Filter, automatic release, hold, follower and balance are all set, to show
                    // that none of them moves a gain away from unity below the knee.
                    for (auto [id, value] : { std::pair { THRESH_ID_04, -20.0f }, { KNEE_ID_06, 0.0f }, { INP_ID_01, 6.0f }, { OUT_ID_02, -3.0f },
                                              { MAST_ID_20, 2.0f }, { DRYWET_ID_19, 60.0f }, { FILTER_ON_OFF_ID_15, 1.0f }, { AUTO_REL_ID_09, 1.0f },
                                              { HOLD_ID_10, 120.0f }, { FOLLOWER_ID_11, levelFollower ? 0.0f : 1.0f }, { CH_BALLANCE_ID_17, 6.0f } })
                        e.set (id, value);
                    e.setMode (mode >= 3, mode == 1 || mode == 4, false, linked);
                    // The meter flags are set directly on the processor, as a registered editor
                    // would set them.
                    e.p->gainMonitorsActive = meters;
                    e.p->audioVisualiserActive = meters;

                    auto buffer = e.makeBuffer (blockSize);
                    // Twelve blocks let every glide finish before the last block is compared.
                    for (int block = 0; block < 12; ++block)
                    {
                        for (int ch = 0; ch < 2; ++ch)
                            e.fill (buffer, ch, tones[ch]);
                        e.process (buffer);
                    }

                    for (int i = 0; i < blockSize; ++i)
                    {
                        const auto n = e.position - blockSize + i;
                        const float x[] { tones[0] (n), tones[1] (n) };
                        float expected[2];

                        if (mode >= 3)
                        {
                            // In mid/side, the wet path scales mid and side by the input and
                            // output gains; left is mid plus side, right is mid minus side.
                            const auto mid = (x[0] + x[1]) * 0.5f, side = (x[0] - x[1]) * 0.5f;
                            const auto wetMid = mid * input * output, wetSide = side * input * output;
                            expected[0] = ((wetSide + wetMid) * wet + (side + mid) * dry) * master;
                            expected[1] = ((wetMid - wetSide) * wet + (mid - side) * dry) * master;
                        }
                        else
                        {
                            for (int ch = 0; ch < 2; ++ch)
                                expected[ch] = (input * x[ch] * wet * output + x[ch] * dry) * master;
                        }

                        for (int ch = 0; ch < 2; ++ch)
                            ASSERT_NEAR (buffer.getSample (ch, i), expected[ch], 1.0e-6f) << "channel " << ch << " sample " << i;
                    }

                    if (meters)
                    {
                        float meter[3];
                        // One meter frame of three values.
                        ASSERT_TRUE (e.p->gainMonitorsFeed.take (1, 1, meter));
                        // The gain shown is that of the mix at unity: wet + dry = 0.6 + 0.4 = 1.
                        EXPECT_FLOAT_EQ (meter[2], wet + dry);
                    }
                }
}

TEST (BlockProcessing, AuditionPlaysTheFilteredDetector)
{
    // type is the filter's choice index; gainAtCorner is the amplitude factor that filter gives a
    // tone at its corner.
    struct Case { bool filterOn; int type; bool midSide; double gainAtCorner; };
    // High- and low-pass are -6 dB at the corner, the band-pass 0 dB; without the filter the
    // detector passes as it is.
    const Case cases[] = {
        { false, 0, false, 1.0 }, { true, 0, false, 0.5 }, { true, 1, false, 1.0 }, { true, 2, false, 0.5 },
        { false, 0, true, 1.0 }, { true, 1, true, 1.0 }, { true, 2, true, 0.5 },
    };

    for (const auto& k : cases)
    {
        Engine e;
        e.set (FILTER_ON_OFF_ID_15, k.filterOn ? 1.0f : 0.0f);
        e.set (FILTER_TYPE_ID_14, (float) k.type);
        e.set (FILTER_FREQ_ID_13, 1000.0f);
        e.set (INP_ID_01, 6.0f);                 // the detector input gain scales the audition
        // Audition on: the output carries what the detector hears.
        e.setMode (k.midSide, false, true, false);
        // One hundred blocks let the filter settle on the tone at its corner.
        e.run (100, sine (1000.0, 0.25f));
        const auto out = e.run (4, sine (1000.0, 0.25f));

        float peak = 0.0f;
        for (int i = 0; i < blockSize; ++i)
            peak = std::max (peak, std::abs (out.getSample (0, i)));

        // For example, 0.25 × 1.995 ≈ 0.499 unfiltered, or about 0.249 with a 0.5 factor.
        const auto expected = 0.25 * ZephTeskAudioProcessor::dbToGain (6.0f) * k.gainAtCorner;
        // A 2% tolerance on the measured peak.
        EXPECT_NEAR (peak, expected, expected * 0.02) << "filter " << k.filterOn << " type " << k.type << " ms " << k.midSide;
    }
}

// A filter that the detector stopped using (switched off, or another type chosen) and comes
// back to after a loud passage is long over: the detector hears the signal of now, not a
// ghost of the old passage that ducks a quiet signal far below the threshold.
TEST (BlockProcessing, ASideChainFilterTakenUpAgainHearsOnlyTheSignalOfNow)
{
    // leave*: the filter state used during the quiet passage. comeBack*: the state restored
    // afterwards. newFrequency 0 keeps the 60 Hz corner.
    struct Case { const char* what; float leaveOn, leaveType, comeBackOn, comeBackType; float newFrequency; };
    const Case cases[] = {
        { "switched off and on", 0.0f, 2.0f, 1.0f, 2.0f, 0.0f },
        { "another type and back", 1.0f, 0.0f, 1.0f, 2.0f, 0.0f },
        { "another type, a new corner and back", 1.0f, 0.0f, 1.0f, 2.0f, 20.0f },
        { "band-pass, switched off and on", 0.0f, 1.0f, 1.0f, 1.0f, 0.0f },
    };

    for (const auto& k : cases)
    {
        Engine e;
        e.set (THRESH_ID_04, -30.0f);
        // Instant attack, short release and no automatic release, so any ghost level in the
        // detector shows at once as gain reduction.
        e.set (ATTACK_ID_07, 0.0f);
        e.set (RELEASE_ID_08, 10.0f);
        e.set (AUTO_REL_ID_09, 0.0f);
        e.set (FILTER_TYPE_ID_14, k.comeBackType);
        e.set (FILTER_FREQ_ID_13, 60.0f);
        e.set (FILTER_ON_OFF_ID_15, 1.0f);
        // One hundred loud 40 Hz blocks (0.9 peak) pass through the filter that will later be
        // taken up again.
        e.run (100, sine (40.0, 0.9f));

        // The filter is left, or swapped for another type, while the quiet passage plays.
        e.set (FILTER_ON_OFF_ID_15, k.leaveOn);
        e.set (FILTER_TYPE_ID_14, k.leaveType);
        if (k.newFrequency > 0.0f)
            e.set (FILTER_FREQ_ID_13, k.newFrequency);

        // 46 dB below full scale, 16 below the threshold: far too quiet to be compressed.
        const auto quiet = sine (40.0, 0.005f);
        // Two hundred quiet blocks, about 2.1 s, long after the loud passage.
        e.run (200, quiet);

        e.set (FILTER_ON_OFF_ID_15, k.comeBackOn);
        e.set (FILTER_TYPE_ID_14, k.comeBackType);
        // From the first sample after the return, and for 40 blocks, the output must equal the
        // input to within 1e-6.
        for (int b = 0; b < 40; ++b)
        {
            auto buffer = e.makeBuffer (blockSize);
            for (int ch = 0; ch < 2; ++ch)
                e.fill (buffer, ch, quiet);
            const auto input = buffer;
            e.process (buffer);

            for (int i = 0; i < blockSize; ++i)
                ASSERT_NEAR (buffer.getSample (0, i), input.getSample (0, i), 1.0e-6f) << k.what << ", block " << b << " sample " << i;
        }
    }
}

TEST (BlockProcessing, SideChainBusDrivesTheDetectorOnlyWhenEnabled)
{
    // Chosen but disabled by the host: the block passes as it came.
    {
        Engine e;
        e.set (THRESH_ID_04, -40.0f);
        // The side-chain source is chosen, but this engine was built without a side-chain bus, so
        // the buffer has only the two main channels.
        e.setProperty (SC_SOURCE_ID, true);
        e.run (4, constant (0.5f));
        auto buffer = e.makeBuffer (blockSize);
        ASSERT_EQ (buffer.getNumChannels(), 2);
        e.fill (buffer, 0, constant (0.9f));
        e.fill (buffer, 1, constant (0.9f));
        e.process (buffer);
        // 0.9 is far above the -40 dB threshold, yet it must come out unchanged.
        EXPECT_EQ (buffer.getSample (0, 100), 0.9f);
        EXPECT_EQ (buffer.getSample (1, 511), 0.9f);
    }

    // Enabled: a loud side chain compresses a quiet main signal, a silent one leaves a loud
    // main signal alone.
    struct Case { float main, sideChain; bool compressed; };
    for (const auto& k : { Case { 0.05f, 0.9f, true }, Case { 0.9f, 0.0f, false } })
    {
        // With the side-chain bus enabled, the buffer holds main channels 0–1 and side-chain
        // channels 2–3.
        Engine e (true);
        e.set (THRESH_ID_04, -30.0f);
        e.setProperty (SC_SOURCE_ID, true);
        auto buffer = e.makeBuffer (blockSize);
        ASSERT_EQ (buffer.getNumChannels(), 4);

        for (int b = 0; b < 20; ++b)
        {
            for (int ch = 0; ch < 4; ++ch)
                e.fill (buffer, ch, constant (ch < 2 ? k.main : k.sideChain));
            e.process (buffer);
        }

        // Gain taken from the last left sample of the twentieth block.
        const auto gain = buffer.getSample (0, blockSize - 1) / k.main;
        if (k.compressed)
            EXPECT_LT (gain, 0.2f);
        else
            EXPECT_FLOAT_EQ (gain, 1.0f);
    }
}

TEST (BlockProcessing, NonFiniteInputDoesNotPoisonTheEngine)
{
    // follower is the plain value of the follower parameter, either 0 or 1.
    struct Case { bool midSide, feedback, linked, filter; int follower; };
    const Case cases[] = {
        { false, false, false, false, 1 }, { false, true, true, true, 1 }, { true, false, true, true, 0 },
        { true, true, false, true, 1 }, { false, false, true, true, 0 }, { true, false, false, false, 1 },
    };

    for (const auto& k : cases)
        for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        {
            Engine e;
            e.set (THRESH_ID_04, -30.0f);
            e.set (FILTER_ON_OFF_ID_15, k.filter ? 1.0f : 0.0f);
            e.set (FILTER_TYPE_ID_14, 1.0f);
            e.set (FILTER_FREQ_ID_13, 500.0f);
            e.set (FOLLOWER_ID_11, (float) k.follower);
            e.setMode (k.midSide, k.feedback, false, k.linked);
            // Four clean blocks so that the state is settled before the bad samples arrive.
            e.run (4, sine (500.0, 0.5f));

            auto buffer = e.makeBuffer (blockSize);
            e.fill (buffer, 0, sine (500.0, 0.5f));
            e.fill (buffer, 1, sine (500.0, 0.5f));
            // One bad value on the left and its negative on the right, at different samples, so
            // that each channel's path is hit.
            buffer.setSample (0, 100, bad);
            buffer.setSample (1, 200, -bad);
            e.process (buffer);

            // Two clean blocks afterwards must give only finite output on both channels, so no
            // state was poisoned.
            const auto out = e.run (2, sine (500.0, 0.5f));
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "ms " << k.midSide << " fb " << k.feedback << " linked " << k.linked;
        }
}

TEST (BlockProcessing, MetersGetFramesOnlyWhileRegistered)
{
    Engine e;
    e.set (THRESH_ID_04, -20.0f);
    e.run (20, constant (0.5f));
    // Without the flags set, 20 blocks leave nothing pending.
    EXPECT_EQ (e.p->gainMonitorsFeed.pending (0), 0);

    e.p->gainMonitorsActive = true;
    e.p->audioVisualiserActive = true;
    // Pending frames are cleared right after registering, so the counts below start from zero.
    e.p->gainMonitorsFeed.discardPending();
    e.p->audioVisualiserFeed.discardPending();
    e.run (4, constant (0.5f));  // 2048 samples: two 800-sample frames

    EXPECT_EQ (e.p->gainMonitorsFeed.pending (1), 2);
    EXPECT_EQ (e.p->audioVisualiserFeed.pending(), 2);

    // For example, 0.5 is -6.02 dB, which maps to -20 + 13.98/4 ≈ -16.5 dB, about 0.1495; dividing
    // by 0.5 gives a gain of about 0.299.
    const auto gain = dbToAmp (curveDb (20.0 * std::log10 (0.5), -20.0, 4.0)) / 0.5f;
    float meter[3], history[3];
    ASSERT_TRUE (e.p->gainMonitorsFeed.take (1, 1, meter));
    // meter[0] is the input level, meter[1] the output level and meter[2] the gain.
    EXPECT_FLOAT_EQ (meter[0], 0.5f);
    EXPECT_NEAR (meter[1], 0.5f * gain, 1e-4f);
    EXPECT_NEAR (meter[2], gain, 1e-4f);
    ASSERT_TRUE (e.p->audioVisualiserFeed.take (1, history));
    // history[0] is the input and history[2] the gain.
    EXPECT_FLOAT_EQ (history[0], 0.5f);
    EXPECT_NEAR (history[2], gain, 1e-4f);

    // The input meter can show the detector instead: with the input knob on the detector
    // only, the two differ.
    e.setProperty (IN_SLID_TARGET_ID, true);
    // The input knob is at -6 dB, and with the property above it acts on the detector only.
    e.set (INP_ID_01, -6.0f);
    // The input meter is switched to show the detector.
    e.p->inputMonitorForSC = true;
    // Eight blocks let the input-gain glide finish before frames are collected.
    e.run (8, constant (0.5f));
    // Frames from before the switch are dropped.
    e.p->gainMonitorsFeed.discardPending();
    e.run (4, constant (0.5f));
    ASSERT_TRUE (e.p->gainMonitorsFeed.take (0, 1, meter));
    // The meter shows the detector level, 0.5 × 0.501 ≈ 0.2506, while the audio input itself stays
    // at 0.5.
    EXPECT_NEAR (meter[0], 0.5f * ZephTeskAudioProcessor::dbToGain (-6.0f), 1e-5f);
}

TEST (BlockProcessing, NoAllocationInAnyModeWhileParametersChange)
{
    // 2 × 12 = 24 configurations, each with a fresh engine that has a side-chain bus.
    for (bool linked : { false, true })
        for (int mode = 0; mode < 12; ++mode)
        {
            Engine e (true);
            e.p->gainMonitorsActive = true;
            e.p->audioVisualiserActive = true;

            // mode % 6 picks stereo or mid/side, each fed forward, fed back or auditioned. mode ≥
            // 6 adds look-ahead, and odd modes take the side chain as source.
            const bool audition = mode % 6 == 2 || mode % 6 == 5;
            e.setMode (mode % 6 >= 3, mode % 6 == 1 || mode % 6 == 4, audition, linked);
            e.setProperty (LAHEAD_BUTTON_ID, mode >= 6);
            e.setProperty (SC_SOURCE_ID, mode % 2 == 1);

            auto buffer = e.makeBuffer (blockSize);
            int allocations = 0;
            const auto signal = sine (220.0, 0.8f);

            // Every change runs before the guard is made, so only what processBlock and
            // processBlockBypassed allocate on this thread is counted.
            const std::function<void (int)> changes[] = {
                [&] (int b) { e.set (FILTER_ON_OFF_ID_15, (float) (b % 2)); },
                [&] (int b) { e.set (FILTER_TYPE_ID_14, (float) (b % 3)); },
                [&] (int b) { e.set (FILTER_FREQ_ID_13, 100.0f + 500.0f * (float) b); },
                [&] (int b) { e.set (THRESH_ID_04, -10.0f - (float) b); },
                [&] (int b) { e.set (RATIO_ID_05, 1.0f + 0.5f * (float) b); },
                [&] (int b) { e.set (KNEE_ID_06, 0.1f * (float) b); },
                [&] (int b) { e.set (ATTACK_ID_07, 1.0f + (float) b); },
                [&] (int b) { e.set (RELEASE_ID_08, 10.0f + 20.0f * (float) b); },
                [&] (int b) { e.set (AUTO_REL_ID_09, (float) (b % 2)); },
                [&] (int b) { e.set (HOLD_ID_10, 20.0f * (float) b); },
                [&] (int b) { e.set (FOLLOWER_ID_11, (float) (b % 2)); },
                [&] (int b) { e.set (DIODE_ID_12, -0.5f - 0.05f * (float) b); },
                [&] (int b) { e.set (CH_BALLANCE_ID_17, -96.0f + 20.0f * (float) b); },
                [&] (int b) { e.set (DRYWET_ID_19, 10.0f * (float) b); },
                [&] (int b) { e.set (ON_OFF_ID_21, (float) ((b + 1) % 2)); },
                [&] (int b) { e.setProperty (LAHEAD_SLIDER_ID, 5.0 * b); },
                // The delay switched off and on again, which clears its rings.
                [&] (int b) { if (mode >= 6) e.setProperty (LAHEAD_BUTTON_ID, b % 4 != 2); },
            };

            for (int b = 0; b < 10; ++b)
            {
                for (auto& change : changes)
                    change (b);

                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    e.fill (buffer, ch, signal);

                // The guard lives until the end of this iteration and covers both calls below.
                ZephTest::AllocationGuard guard;
                e.process (buffer);
                // Blocks 2, 5 and 8 also go through the host's bypass, on the same buffer.
                if (b % 3 == 2)
                {
                    // The host's bypass, which keeps the delay running.
                    juce::MidiBuffer midi;
                    e.p->processBlockBypassed (buffer, midi);
                }
                // Frees count as well as allocations.
                allocations += guard.allocations() + guard.deallocations();
            }

            // Summed over all ten blocks of the configuration.
            EXPECT_EQ (allocations, 0) << "mode " << mode << " linked " << linked;
        }
}

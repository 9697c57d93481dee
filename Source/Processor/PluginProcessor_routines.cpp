// The per-mode sample routines, with and without look-ahead, their detector collect and
// per-channel routines, and the meter feed they share.

#include "PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>

namespace
{
    template <typename T>
    T load (const std::atomic<T>& value)
    {
        return value.load (std::memory_order_relaxed);
    }

    inline void storePair (float* to, ZephVec lanes) noexcept
    {
        to[0] = lanes.lane0();
        to[1] = lanes.lane1();
    }

    // Linked gains raised to balance exponents, 10^(scale * log10 g), lane by lane. The two
    // exponents the balance ends on are exact: 0 leaves the channel alone (also for g = 0,
    // where the logarithm form would give 0 * -inf), 1 passes g. A gain of 1 stays 1 in every
    // lane, as it does alone: the approximations' power of 1 is only near it.
    forcedinline ZephVec linkedGain (ZephVec g, ZephVec scale) noexcept
    {
        using namespace ZephSimd;
        const auto one = scale == 1.0f;
        const auto zero = scale == 0.0f;
        if ((one | zero).every())
            return select (one, g, 1.0f);
        const auto unity = g == 1.0f;
        if (unity.every())
            return 1.0f;

        const auto raised = select (g > 0.0f, exp2 (log2 (g) * scale), 0.0f);
        return select (one, g, select (zero | unity, 1.0f, raised));
    }

    inline float linkedGain (float g, float scale) noexcept
    {
        return linkedGain (ZephVec (g), ZephVec (scale)).lane0();
    }

    // One channel's gains from a linked stretch's gains g, into `to` (which may be g): its
    // exponent holds for the stretch, so only an exponent that is neither 1 nor 0 takes the
    // power, in a loop of its own.
    inline void raiseLinkedGains (const float* g, float* to, float scale, int n) noexcept
    {
        if (scale == 1.0f)
        {
            if (to != g)
                std::copy (g, g + n, to);
        }
        else if (scale == 0.0f)
        {
            std::fill (to, to + n, 1.0f);
        }
        else
        {
            const ZephVec s (scale);
            ZephSimd::inFours (n, [g, to, s] (int i, int) { linkedGain (ZephVec::load (g + i), s).store (to + i); });
        }
    }

    // jmax of the detector collect: the running value stays when the new one is not a number.
    // MAXPS gives its first operand where it is greater, else its second (also where either is
    // not a number): b where a < b, else a, in one instruction instead of a select.
    inline ZephVec peakOf (ZephVec a, ZephVec b) noexcept
    {
        return _mm_max_ps (b.v, a.v);
    }
}

//==============================================================================
forcedinline float ZephTeskAudioProcessor::filteredDetector (int ch, int s) noexcept
{
    const auto sc = detectorData[ch][s];
    return filterOnThisBlock ? sideChainFilter.processSample (ch, sc) : sc;
}

forcedinline float ZephTeskAudioProcessor::detectorValue (int ch, int s) noexcept
{
    return detectorInputRamp.current * filteredDetector (ch, s);
}

void ZephTeskAudioProcessor::feedMeters (int ch, float inputLevel, float outputLevel, float gain) noexcept
{
    auto* values = monitorValues[ch];
    values[0] = inputLevel;
    values[1] = outputLevel;
    values[2] = gain;
    gainMonitorsFeed.pushSample (ch, values);

    if (! visualiserThisBlock)
        return;

    visualiserValues[0] = juce::jmax (visualiserValues[0], inputLevel);
    visualiserValues[1] = juce::jmax (visualiserValues[1], outputLevel);
    visualiserValues[2] = juce::jmin (visualiserValues[2], gain);

    if (ch == blockChannels - 1)
    {
        audioVisualiserFeed.pushSample (visualiserValues);
        visualiserValues[0] = 0.0f;
        visualiserValues[1] = 0.0f;
        visualiserValues[2] = 1.0f;
    }
}

//==============================================================================
// The feedback forms detect the level the compressed output would have and hand their gain
// to the next sample (nextChannelGain); the others apply it at once (channelGain).

template <bool Feedback>
forcedinline void ZephTeskAudioProcessor::collectLinked_LR (const int& s) noexcept
{
    for (int i = 0; i < detectorChannels; ++i)
    {
        const auto d = std::abs (detectorValue (i, s));
        detectorLevel[i] = d;
        linkedPeak = juce::jmax (linkedPeak, d);
    }

    float g;
    if constexpr (Feedback)
        g = linkedGainMemory = compressor.calcAttenuator (linkedPeak * outputRamp.current * linkedGainMemory, 0, true);
    else
        g = compressor.calcAttenuator (linkedPeak, 0);

    auto* target = Feedback ? nextChannelGain : channelGain;
    target[0] = linkedGain (g, balanceScale[0]);
    target[1] = linkedGain (g, balanceScale[1]);
    detectorLevel[0] = detectorLevel[1] = linkedPeak;
    linkedPeak = 0.0f;
}

// Mid and side of the input sample (not yet halved) and half of each detector value.
void ZephTeskAudioProcessor::splitMidSide (int s) noexcept
{
    const auto x0 = channelData[0][s];
    const auto x1 = channelData[1][s];
    midSideHalf[0] = 0.5f * detectorValue (0, s);
    midSideHalf[1] = 0.5f * detectorValue (1, s);
    midSum = x0 + x1;
    sideSum = x0 - x1;
}

// Halves the mid/side sums and applies the current gains to them.
forcedinline void ZephTeskAudioProcessor::finishMidSide() noexcept
{
    midSum *= 0.5f;
    sideSum *= 0.5f;
    const auto m = audioInputRamp.current * outputRamp.current;
    wetMid = midSum * m * channelGain[0];
    wetSide = m * sideSum * channelGain[1];
}

// Both output channels of a mid/side sample, and their meters: the mid on channel 0, the
// side on channel 1, each shown with the gain applied to it.
forcedinline void ZephTeskAudioProcessor::writeMidSide (int s, const float* gain) noexcept
{
    const auto wet = wetRamp.current;
    const auto dry = dryCurrent;
    const auto master = masterRamp.current;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto sigma = ch == 0 ? 1.0f : -1.0f;
        const auto out = ((sigma * wetSide + wetMid) * wet + (sigma * sideSum + midSum) * dry) * master;
        channelData[ch][s] = out;

        if (metersThisBlock)
        {
            const auto X = ch == 0 ? midSum : sideSum;
            const auto W = ch == 0 ? wetMid : wetSide;
            feedMeters (ch, meterShowsDetector ? std::abs (detectorLevel[ch]) : std::abs (X * audioInputRamp.current),
                        std::abs ((W * wet + X * dry) * master), wet * gain[ch] + dry);
        }
    }
}

template <bool Feedback>
forcedinline void ZephTeskAudioProcessor::collectLinked_MS (const int& s) noexcept
{
    splitMidSide (s);
    const auto dM = std::abs (midSideHalf[0] + midSideHalf[1]);
    const auto dS = std::abs (midSideHalf[0] - midSideHalf[1]);
    detectorLevel[0] = dM;
    detectorLevel[1] = dS;

    float g;
    if constexpr (Feedback)
        g = linkedGainMemory = compressor.calcAttenuator (juce::jmax (dM, dS) * outputRamp.current * linkedGainMemory, 0, true);
    else
        g = compressor.calcAttenuator (juce::jmax (dM, dS), 0);

    auto* target = Feedback ? nextChannelGain : channelGain;
    target[0] = linkedGain (g, balanceScale[0]);
    target[1] = linkedGain (g, balanceScale[1]);
    finishMidSide();
}

//==============================================================================
template <bool Feedback>
forcedinline float ZephTeskAudioProcessor::unlinked_LR (const int& ch, const int& s) noexcept
{
    const auto d = std::abs (detectorValue (ch, s) * balanceGain[ch]);
    detectorLevel[ch] = d;

    if constexpr (Feedback)
        nextChannelGain[ch] = compressor.calcAttenuator (d * outputRamp.current * channelGain[ch], ch, true);
    else
        channelGain[ch] = compressor.calcAttenuator (d, ch);

    return channelData[ch][s];
}

// The mid feeds the follower of channel 0, the side that of channel 1; the work for both is
// done when called for channel 0.
template <bool Feedback>
forcedinline void ZephTeskAudioProcessor::unlinked_MS (const int& ch, const int& s) noexcept
{
    if (ch != 0)
        return;

    splitMidSide (s);
    const auto dM = std::abs ((midSideHalf[0] + midSideHalf[1]) * balanceGain[0]);
    const auto dS = std::abs ((midSideHalf[0] - midSideHalf[1]) * balanceGain[1]);

    const auto levels = ZephVec::pair (dM, dS);
    if constexpr (Feedback)
        storePair (nextChannelGain, compressor.calcAttenuators (levels * outputRamp.current * ZephVec::pair (channelGain[0], channelGain[1]), true));
    else
        storePair (channelGain, compressor.calcAttenuators (levels));

    detectorLevel[0] = dM;
    detectorLevel[1] = dS;
    finishMidSide();
}

// Both channels' unlinked left/right detectors and gains in one step of the gain computer.
template <bool Feedback>
forcedinline void ZephTeskAudioProcessor::unlinkedPair_LR (int s) noexcept
{
    const auto d0 = std::abs (detectorValue (0, s) * balanceGain[0]);
    const auto d1 = std::abs (detectorValue (1, s) * balanceGain[1]);
    detectorLevel[0] = d0;
    detectorLevel[1] = d1;

    const auto levels = ZephVec::pair (d0, d1);
    if constexpr (Feedback)
        storePair (nextChannelGain, compressor.calcAttenuators (levels * outputRamp.current * ZephVec::pair (channelGain[0], channelGain[1]), true));
    else
        storePair (channelGain, compressor.calcAttenuators (levels));
}

forcedinline float ZephTeskAudioProcessor::notUnlinked_LR (const int& ch, const int& s) noexcept
{
    return channelData[ch][s];
}

//==============================================================================
// Every routine takes the samples one by one while a ramp runs (they step the ramps), except
// where a stretch takes a glide that runs alone along, and the rest of the block in stretches,
// each stage of which covers the whole stretch: detector, gain computer, output, meters.
template <bool ThresholdGlides, bool LeadUnread, typename OneSample, typename Stretch>
forcedinline void ZephTeskAudioProcessor::runBlock (int numSamples, OneSample&& oneSample, Stretch&& stretch) noexcept
{
    for (int s = 0; s < numSamples;)
    {
        if (anyRampActive)
        {
            if constexpr (LeadUnread)
                if (glidesAlone (lookAheadRamp))
                {
                    // The lead steps after the samples the stretch took, as it would before each.
                    const auto n = stretch (s, juce::jmin (stretchLength, numSamples - s));
                    stepLeads (n, nullptr);
                    anyRampActive = lookAheadRamp.active;
                    s += n;
                    continue;
                }

            if constexpr (ThresholdGlides)
                if (const auto n = glideThreshold (juce::jmin (stretchLength, numSamples - s)); n > 0)
                {
                    s += stretch (s, n);
                    thresholdGlide = nullptr;
                    compressor.setTreshold (thresholdRamp.current);
                    continue;
                }

            applyRamp();
            oneSample (s++);
            continue;
        }

        // A stretch may take fewer samples than offered.
        s += stretch (s, juce::jmin (stretchLength, numSamples - s));
    }
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::peak_LR (juce::AudioBuffer<float>& buffer)
{
    runBlock<true> (buffer.getNumSamples(),
                    [this] (int s) { sample_LR<Linked, Feedback> (s); },
                    [this] (int s, int n) { stretch_LR<Linked, Feedback> (s, n); return n; });
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::peak_MS (juce::AudioBuffer<float>& buffer)
{
    runBlock<true> (buffer.getNumSamples(),
                    [this] (int s) { sample_MS<Linked, Feedback> (s); },
                    [this] (int s, int n) { stretch_MS<Linked, Feedback> (s, n); return n; });
}

void ZephTeskAudioProcessor::peak_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    runBlock<true> (buffer.getNumSamples(),
                    [this] (int s) { sample_LR_Audition (s); },
                    [this] (int s, int n) { stretch_LR_Audition (s, n); return n; });
}

void ZephTeskAudioProcessor::peak_MS_Audition (juce::AudioBuffer<float>& buffer)
{
    runBlock<true> (buffer.getNumSamples(),
                    [this] (int s) { sample_MS_Audition (s); },
                    [this] (int s, int n) { stretch_MS_Audition (s, n); return n; });
}

//==============================================================================
// One sample, while ramps run.

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::sample_LR (int s) noexcept
{
    const bool pair = ! Linked && blockChannels == 2;

    if constexpr (Linked)
        collectLinked_LR<Feedback> (s);
    else if (pair)
        unlinkedPair_LR<Feedback> (s);

    const auto r = rampValues();

    for (int ch = 0; ch < blockChannels; ++ch)
    {
        const auto x = Linked || pair ? notUnlinked_LR (ch, s) : unlinked_LR<Feedback> (ch, s);

        // The r.dry path takes the input before the input gain.
        const auto a = r.audio * x;
        const auto out = (a * (r.wet * r.output) * channelGain[ch] + x * r.dry) * r.master;
        channelData[ch][s] = out;

        if (metersThisBlock)
            feedMeters (ch, meterShowsDetector ? std::abs (detectorLevel[ch]) : std::abs (a),
                        std::abs (out), r.wet * channelGain[ch] + r.dry);

        if constexpr (Feedback)
            channelGain[ch] = nextChannelGain[ch];
    }
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::sample_MS (int s) noexcept
{
    if constexpr (Linked)
        collectLinked_MS<Feedback> (s);
    else
        unlinked_MS<Feedback> (0, s);

    writeMidSide (s, channelGain);

    if constexpr (Feedback)
    {
        channelGain[0] = nextChannelGain[0];
        channelGain[1] = nextChannelGain[1];
    }
}

void ZephTeskAudioProcessor::sample_LR_Audition (int s) noexcept
{
    for (int ch = 0; ch < blockChannels; ++ch)
    {
        const auto out = detectorValue (ch, s) * (linkedThisBlock ? 1.0f : balanceGain[ch]);
        detectorLevel[ch] = out;
        channelData[ch][s] = out;

        if (metersThisBlock)
            feedMeters (ch, 0.0f, std::abs (out), wetRamp.current + dryCurrent);
    }
}

void ZephTeskAudioProcessor::sample_MS_Audition (int s) noexcept
{
    const auto h = detectorInputRamp.current * 0.5f;
    const auto first = h * filteredDetector (0, s);
    const auto second = h * filteredDetector (1, s);
    detectorLevel[0] = first;
    detectorLevel[1] = second;
    midSum = first + second;
    sideSum = first - second;

    if (! linkedThisBlock)
    {
        sideSum *= balanceGain[1];
        midSum *= balanceGain[0];
    }

    channelData[0][s] = midSum + sideSum;
    channelData[1][s] = midSum - sideSum;

    if (metersThisBlock)
    {
        const auto gain = wetRamp.current + dryCurrent;
        feedMeters (0, 0.0f, std::abs (midSum), gain);
        feedMeters (1, 0.0f, std::abs (sideSum), gain);
    }
}

//==============================================================================
// Stretches, while no ramp runs.

// The detector signal y of the first `channels` channels for a stretch: the side-chain
// filter's output, or the detector bus as it is when the filter is off.
void ZephTeskAudioProcessor::detectorStretch (int start, int n, int channels, const float** y) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
        y[ch] = filterOnThisBlock ? filteredScratch[ch] : detectorData[ch] + start;

    if (! filterOnThisBlock)
        return;

    if (channels > 1)
        sideChainFilter.process (detectorData[0] + start, detectorData[1] + start, filteredScratch[0], filteredScratch[1], n);
    else
        sideChainFilter.process (0, detectorData[0] + start, filteredScratch[0], n);
}

// The gains of a stretch from the detector levels in levelScratch (one lane per channel, or
// the linked level in lane 0): feed-forward gains go straight to gainScratch; feedback gains
// apply one sample late, so gainScratch gets the gain of the sample before, and the detector
// hears each level times `hearing` (the output gain) times that gain. The feedback routines
// take each sample's level lanes from levelAt (i), which may make them as the loop goes.
template <bool Linked, bool Feedback, bool Balanced>
forcedinline void ZephTeskAudioProcessor::stretchGains (int n, float hearing) noexcept
{
    stretchGains<Linked, Feedback, Balanced> (n, hearing, NoAlongside());
}

template <bool Linked, bool Feedback, bool Balanced, typename Alongside>
forcedinline bool ZephTeskAudioProcessor::stretchGains (int n, float hearing, Alongside&& alongside) noexcept
{
    levelsReady = true;
    const bool two = blockChannels > 1;
    return stretchGains<Linked, Feedback, Balanced> (n, hearing, [this, two] (int i)
    {
        if constexpr (Linked)
            return ZephVec (levelScratch[0][i]);
        else
            return two ? ZephVec::pair (levelScratch[0][i], levelScratch[1][i]) : ZephVec (levelScratch[0][i]);
    }, alongside);
}

// Where every gain rests at unity, `alongside` (i, count) runs over the stretch's fours amid
// the gain computer's steps, and the stretch returns true; gainScratch then holds no gains.
// Without one, gainScratch gets the unity gains.
template <bool Linked, bool Feedback, bool Balanced, typename LevelAt, typename Alongside>
forcedinline bool ZephTeskAudioProcessor::stretchGains (int n, float hearing, LevelAt&& levelAt, Alongside&& alongside) noexcept
{
    constexpr bool fills = std::is_same_v<std::decay_t<Alongside>, NoAlongside>;
    using namespace ZephSimd;
    const int channels = juce::jmin (blockChannels, 2);
    const bool two = channels > 1;
    ZephCompressor::Lanes computer (compressor, Linked ? 1 : channels);
    if (thresholdGlide != nullptr)
        computer.glide (thresholdGlide, n);
    if (stretchLevelsKnown)
        computer.knowLevels (stretchHighest, stretchNotANumber);
    stretchLevelsKnown = false;
    const auto scales = ZephVec::pair (balanceScale[0], balanceScale[1]);
    const float* levels[] { levelScratch[0], levelScratch[1] };
    float* gains[] { gainScratch[0], gainScratch[1] };

    if constexpr (! Feedback)
    {
        if (fills)
        {
            computer.process (levels, gains, n);
        }
        else
        {
            if (computer.restsAtUnity (levels, 1.0f, n, alongside))
            {
                for (int ch = 0; ch < channels; ++ch)
                    channelGain[ch] = 1.0f;
                return true;
            }

            computer.processSteps (levels, gains, n);
        }

        if constexpr (Linked && Balanced)
        {
            raiseLinkedGains (gainScratch[0], gainScratch[1], balanceScale[1], n);
            raiseLinkedGains (gainScratch[0], gainScratch[0], balanceScale[0], n);
        }
        else if constexpr (Linked)
            std::copy (gainScratch[0], gainScratch[0] + n, gainScratch[1]);

        for (int ch = 0; ch < channels; ++ch)
            channelGain[ch] = gainScratch[ch][n - 1];
    }
    else if (levelsReady && channelGain[0] == 1.0f && (channels < 2 || channelGain[1] == 1.0f)
             && (! Linked || ! Balanced || linkedGainMemory == 1.0f) && computer.restsAtUnity (levels, hearing, n, alongside))
    {
        // At rest: every gain, and the linked one heard by the detector, stays 1.
        if (! fills)
            return true;

        for (int ch = 0; ch < 2; ++ch)
            std::fill (gainScratch[ch], gainScratch[ch] + n, 1.0f);
    }
    else if constexpr (Linked)
    {
        // The detector hears the linked gain of the sample before (gainScratch[1] keeps them);
        // each channel gets it raised to its balance exponent, one sample late, once the loop
        // is done. Without balance (look-ahead, where it applies at the output) the memory is
        // the gain itself.
        // The loop's values are copied in, so that its stores need not make it read them again.
        const auto first = ZephVec::pair (channelGain[0], channelGain[1]);
        const auto memory = computer.forEachSample (n, ZephVec (Balanced ? linkedGainMemory : channelGain[0]),
                                                    [levelAt, heardGains = gainScratch[1], hears = ZephVec (hearing)]
                                                    (int i, ZephVec heard, auto&& step) __attribute__ ((always_inline))
        {
            heardGains[i] = heard.lane0();
            return step (levelAt (i) * hears * heard);
        });

        const auto last = Balanced ? linkedGain (memory, scales) : memory;
        if constexpr (Balanced)
        {
            raiseLinkedGains (gainScratch[1], gainScratch[0], balanceScale[0], n);
            raiseLinkedGains (gainScratch[1], gainScratch[1], balanceScale[1], n);
        }
        else
        {
            std::copy (gainScratch[1], gainScratch[1] + n, gainScratch[0]);
        }

        // The first sample's gains are those applied before the stretch.
        gainScratch[0][0] = first.lane0();
        gainScratch[1][0] = first.lane1();

        if constexpr (Balanced)
            linkedGainMemory = memory.lane0();
        nextChannelGain[0] = channelGain[0] = last.lane0();
        nextChannelGain[1] = channelGain[1] = last.lane1();
    }
    else
    {
        const auto first = two ? ZephVec::pair (channelGain[0], channelGain[1]) : ZephVec (channelGain[0]);

        const auto last = computer.forEachSample (n, first, [levelAt, applied0 = gainScratch[0], applied1 = gainScratch[1], hears = ZephVec (hearing)]
                                                  (int i, ZephVec applied, auto&& step) __attribute__ ((always_inline))
        {
            applied0[i] = applied.lane0();
            applied1[i] = applied.lane1();
            return step (levelAt (i) * hears * applied);
        });

        for (int ch = 0; ch < channels; ++ch)
            nextChannelGain[ch] = channelGain[ch] = ch == 0 ? last.lane0() : last.lane1();
    }

    return false;
}

// Four samples of a left/right channel's output from the gains in gainScratch, or of unity
// gains, which need not be read (a product with 1 is exact).
template <bool Unity>
forcedinline void ZephTeskAudioProcessor::outputFour_LR (const OutputChannel_LR& c, bool meters, int i, int count, const OutputLanes& r) noexcept
{
    using namespace ZephSimd;
    auto* x = c.x;

    // The r.dry path takes the input before the input gain.
    const auto in = loadUpTo (x + i, count);
    const auto a = r.audio * in;
    const auto wet = Unity ? a * r.wetOutput : a * r.wetOutput * ZephVec::load (c.gains + i);
    storeUpTo ((wet + in * r.dry) * r.master, x + i, count);
    if (meters)
        abs (a).store (c.meter + i);
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::stretch_LR (int start, int n) noexcept
{
    using namespace ZephSimd;
    const auto detectorGain = detectorInputRamp.current;
    const auto output = outputRamp.current;

    // The feedback loop waits for each gain: the side-chain filter of both channels runs in
    // it, beside the loop's own chain, instead of in a pass of its own.
    if constexpr (Feedback)
        if (fuseFilter<Feedback>() && (! Linked || detectorChannels == 2))
        {
            auto filter = sideChainFilter.lanes();
            const auto* sc0 = detectorData[0] + start;
            const auto* sc1 = detectorData[1] + start;
            const auto balance = ZephVec::pair (balanceGain[0], balanceGain[1]);
            levelsReady = false;

            stretchGains<Linked, Feedback, true> (n, output, [&] (int i) __attribute__ ((always_inline))
            {
                const auto d = abs (detectorGain * ZephSideChainFilter::step (filter, ZephVec::pair (sc0[i], sc1[i])) * (Linked ? ZephVec (1.0f) : balance));
                if constexpr (Linked)
                {
                    const auto peak = peakOf (peakOf (0.0f, d.broadcast<0>()), d.broadcast<1>());
                    levelScratch[0][i] = peak.lane0();
                    return peak;
                }
                else
                {
                    levelScratch[0][i] = d.lane0();
                    levelScratch[1][i] = d.lane1();
                    return d;
                }
            }, NoAlongside());

            sideChainFilter.keep (filter);
            stretchOutput_LR<Linked> (start, n);
            return;
        }

    // Detector levels; a linked detector hears the loudest detector channel.
    const float* y[2] {};

    if constexpr (Linked)
    {
        detectorStretch (start, n, detectorChannels, y);

        // A local copy: the stores to the scratch would make the loop read the member again.
        const bool two = detectorChannels > 1;
        inFours (n, [&] (int i, int count)
        {
            auto peak = peakOf (0.0f, abs (detectorGain * loadUpTo (y[0] + i, count)));
            if (two)
                peak = peakOf (peak, abs (detectorGain * loadUpTo (y[1] + i, count)));
            peak.store (levelScratch[0] + i);
        });
    }
    else
    {
        detectorStretch (start, n, blockChannels, y);

        // Each level, also handed to `seen` two fours at a time (a lone four at the end with
        // zeros), so that a running maximum can run as two chains.
        const auto makeLevels = [&] (auto&& seen)
        {
            for (int ch = 0; ch < blockChannels; ++ch)
            {
                const auto balance = balanceGain[ch];
                const auto levelAt = [&, ch] (int i)
                {
                    const auto level = abs (detectorGain * loadUpTo (y[ch] + i, n - i) * balance);
                    level.store (levelScratch[ch] + i);
                    return level;
                };

                int i = 0;
                for (; n - i >= 8; i += 8)
                    seen (levelAt (i), levelAt (i + 4));
                for (; i < n; i += 4)
                    seen (levelAt (i), ZephVec (0.0f));
            }
        };

        // For the level follower, the highest level and whether one is not a number, for the
        // gain computer's rest test; the gain follower's needs neither.
        if (compressor.followerMode.load (std::memory_order_relaxed) != 0)
        {
            makeLevels ([] (ZephVec, ZephVec) {});
        }
        else
        {
            ZephVec highest[] { 0.0f, 0.0f };
            auto notANumber = ZephMask { _mm_setzero_ps() };
            makeLevels ([&] (ZephVec first, ZephVec second)
            {
                highest[0] = max (highest[0], first);
                highest[1] = max (highest[1], second);
                notANumber = notANumber | ZephMask { _mm_cmpunord_ps (first.v, first.v) } | ZephMask { _mm_cmpunord_ps (second.v, second.v) };
            });

            stretchHighest = max (highest[0], highest[1]);
            stretchNotANumber = notANumber.any();
            stretchLevelsKnown = true;
        }
    }

    // Gains that rest at unity leave the output free of the gain computer: it is made amid
    // the computer's steps. What it reads is taken out of the processor first: a store of
    // floats may write any member, which would then be read again at every four.
    const OutputLanes r (rampValues());
    const int channels = blockChannels;
    const bool meters = metersThisBlock;
    const OutputChannel_LR left { channels > 0 ? channelData[0] + start : nullptr, meterScratch[0], nullptr };
    const OutputChannel_LR right { channels > 1 ? channelData[1] + start : nullptr, meterScratch[1], nullptr };
    const auto written = stretchGains<Linked, Feedback> (n, output, [&r, left, right, channels, meters] (int i, int count) __attribute__ ((always_inline))
    {
        if (channels > 0)
            outputFour_LR<true> (left, meters, i, count, r);
        if (channels > 1)
            outputFour_LR<true> (right, meters, i, count, r);
    });

    stretchOutput_LR<Linked> (start, n, written);
}

// Whether a feedback stretch filters the detector in its loop: with the filter on and both
// channels, unless the gains rest at unity (then the detector pass lets the stretch find out
// whether it stays at rest).
template <bool Feedback>
bool ZephTeskAudioProcessor::fuseFilter() const noexcept
{
    return Feedback && filterOnThisBlock && blockChannels == 2 && ! (channelGain[0] == 1.0f && channelGain[1] == 1.0f);
}

// The output of a left/right stretch from the gains in gainScratch, unless already `written`
// with unity gains, and its meters.
template <bool Linked>
void ZephTeskAudioProcessor::stretchOutput_LR (int start, int n, bool written) noexcept
{
    using namespace ZephSimd;
    const auto r = rampValues();

    if (! written)
    {
        const OutputLanes lanes (r);
        const bool meters = metersThisBlock;
        for (int ch = 0; ch < blockChannels; ++ch)
        {
            const OutputChannel_LR c { channelData[ch] + start, meterScratch[ch], gainScratch[ch] };
            inFours (n, [&] (int i, int count) { outputFour_LR<false> (c, meters, i, count, lanes); });
        }
    }

    if (metersThisBlock)
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < blockChannels; ++ch)
                feedMeters (ch, meterShowsDetector ? std::abs (levelScratch[Linked ? 0 : ch][i]) : meterScratch[ch][i],
                            std::abs (channelData[ch][start + i]), r.wet * (written ? 1.0f : gainScratch[ch][i]) + r.dry);

    for (int ch = 0; ch < (Linked ? 2 : blockChannels); ++ch)
        detectorLevel[ch] = levelScratch[Linked ? 0 : ch][n - 1];
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::stretch_MS (int start, int n) noexcept
{
    using namespace ZephSimd;
    const auto detectorGain = detectorInputRamp.current;
    const auto r = rampValues();

    const float* detectorLevels[] { Linked ? meterScratch[0] : levelScratch[0], Linked ? meterScratch[1] : levelScratch[1] };
    auto* x0 = channelData[0] + start;
    auto* x1 = channelData[1] + start;
    const auto m = r.audio * r.output;

    // Four samples of the output from the gains in gainScratch, or of unity gains, which need
    // not be read (a product with 1 is exact).
    const auto outputFour = [&] (int i, int count, auto unity) __attribute__ ((always_inline))
    {
        constexpr bool Unity = decltype (unity)::value;
        const auto in0 = loadUpTo (x0 + i, count);
        const auto in1 = loadUpTo (x1 + i, count);
        const auto mid = (in0 + in1) * 0.5f;
        const auto side = (in0 - in1) * 0.5f;
        const auto wetMidNow = Unity ? mid * m : mid * m * ZephVec::load (gainScratch[0] + i);
        const auto wetSideNow = Unity ? m * side : m * side * ZephVec::load (gainScratch[1] + i);
        storeUpTo (((wetSideNow + wetMidNow) * r.wet + (side + mid) * r.dry) * r.master, x0 + i, count);
        storeUpTo (((wetMidNow - wetSideNow) * r.wet + (mid - side) * r.dry) * r.master, x1 + i, count);

        if (! metersThisBlock && count > 4)
            return;

        // The mid on channel 0 and the side on channel 1, each with the gain applied to it.
        float values[4][4];
        mid.store (values[0]);
        side.store (values[1]);
        wetMidNow.store (values[2]);
        wetSideNow.store (values[3]);
        const auto samples = juce::jmin (count, 4);

        if (metersThisBlock)
            for (int j = 0; j < samples; ++j)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto X = values[ch][j];
                    const auto W = values[2 + ch][j];
                    feedMeters (ch, meterShowsDetector ? std::abs (detectorLevels[ch][i + j]) : std::abs (X * r.audio),
                                std::abs ((W * r.wet + X * r.dry) * r.master), r.wet * (Unity ? 1.0f : gainScratch[ch][i + j]) + r.dry);
                }

        if (count <= 4)
        {
            midSum = values[0][samples - 1];
            sideSum = values[1][samples - 1];
            wetMid = values[2][samples - 1];
            wetSide = values[3][samples - 1];
        }
    };

    bool written = false;

    // The mid feeds the follower of channel 0, the side that of channel 1; linked, the louder
    // of the two feeds channel 0's, and the mid and side levels are kept for the meters. In
    // feedback the side-chain filter runs in the loop (see stretch_LR).
    if (fuseFilter<Feedback>())
    {
        auto filter = sideChainFilter.lanes();
        const auto* sc0 = detectorData[0] + start;
        const auto* sc1 = detectorData[1] + start;
        const auto balance = ZephVec::pair (balanceGain[0], balanceGain[1]);
        levelsReady = false;

        stretchGains<Linked, Feedback, true> (n, r.output, [&] (int i) __attribute__ ((always_inline))
        {
            const auto h = 0.5f * (detectorGain * ZephSideChainFilter::step (filter, ZephVec::pair (sc0[i], sc1[i])));
            const auto swapped = ZephVec (_mm_shuffle_ps (h.v, h.v, _MM_SHUFFLE (2, 3, 0, 1)));
            const ZephVec sumAndDifference = _mm_unpacklo_ps ((h + swapped).v, (h - swapped).v);   // mid, side

            if constexpr (Linked)
            {
                const auto d = abs (sumAndDifference);
                const auto peak = peakOf (d.broadcast<0>(), d.broadcast<1>());
                meterScratch[0][i] = d.lane0();
                meterScratch[1][i] = d.lane1();
                levelScratch[0][i] = peak.lane0();
                return peak;
            }
            else
            {
                const auto d = abs (sumAndDifference * balance);
                levelScratch[0][i] = d.lane0();
                levelScratch[1][i] = d.lane1();
                return d;
            }
        }, NoAlongside());

        sideChainFilter.keep (filter);
    }
    else
    {
        const float* y[2] {};
        detectorStretch (start, n, 2, y);
        const auto* y0 = y[0];
        const auto* y1 = y[1];

        inFours (n, [&] (int i, int count)
        {
            const auto h0 = 0.5f * (detectorGain * loadUpTo (y0 + i, count));
            const auto h1 = 0.5f * (detectorGain * loadUpTo (y1 + i, count));

            if constexpr (Linked)
            {
                const auto dM = abs (h0 + h1);
                const auto dS = abs (h0 - h1);
                peakOf (dM, dS).store (levelScratch[0] + i);
                dM.store (meterScratch[0] + i);
                dS.store (meterScratch[1] + i);
            }
            else
            {
                abs ((h0 + h1) * balanceGain[0]).store (levelScratch[0] + i);
                abs ((h0 - h1) * balanceGain[1]).store (levelScratch[1] + i);
            }
        });

        // Gains that rest at unity leave the output free of the gain computer: it is made amid
        // the computer's steps.
        written = stretchGains<Linked, Feedback> (n, r.output, [&] (int i, int count) __attribute__ ((always_inline))
        {
            outputFour (i, count, std::true_type());
        });
    }

    detectorLevel[0] = detectorLevels[0][n - 1];
    detectorLevel[1] = detectorLevels[1][n - 1];

    if (! written)
        inFours (n, [&] (int i, int count) { outputFour (i, count, std::false_type()); });
}

void ZephTeskAudioProcessor::stretch_LR_Audition (int start, int n) noexcept
{
    using namespace ZephSimd;
    const auto detectorGain = detectorInputRamp.current;
    const auto gain = wetRamp.current + dryCurrent;

    // Every detector channel first: the detector bus may be the one the output overwrites.
    const float* y[2] {};
    detectorStretch (start, n, blockChannels, y);

    for (int ch = 0; ch < blockChannels; ++ch)
    {
        const auto balance = linkedThisBlock ? 1.0f : balanceGain[ch];
        inFours (n, [&] (int i, int count) { (detectorGain * loadUpTo (y[ch] + i, count) * balance).store (levelScratch[ch] + i); });
    }

    for (int ch = 0; ch < blockChannels; ++ch)
    {
        std::copy (levelScratch[ch], levelScratch[ch] + n, channelData[ch] + start);
        detectorLevel[ch] = levelScratch[ch][n - 1];
    }

    if (metersThisBlock)
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < blockChannels; ++ch)
                feedMeters (ch, 0.0f, std::abs (levelScratch[ch][i]), gain);
}

void ZephTeskAudioProcessor::stretch_MS_Audition (int start, int n) noexcept
{
    using namespace ZephSimd;
    const auto h = detectorInputRamp.current * 0.5f;
    const auto gain = wetRamp.current + dryCurrent;
    const float* y[2] {};
    detectorStretch (start, n, 2, y);
    const auto* y0 = y[0];
    const auto* y1 = y[1];

    inFours (n, [&] (int i, int count)
    {
        const auto first = h * loadUpTo (y0 + i, count);
        const auto second = h * loadUpTo (y1 + i, count);
        auto mid = first + second;
        auto side = first - second;

        if (! linkedThisBlock)
        {
            side = side * balanceGain[1];
            mid = mid * balanceGain[0];
        }

        mid.store (levelScratch[0] + i);
        side.store (levelScratch[1] + i);
        first.store (meterScratch[0] + i);
        second.store (meterScratch[1] + i);
    });

    inFours (n, [&] (int i, int count)
    {
        const auto mid = ZephVec::load (levelScratch[0] + i);
        const auto side = ZephVec::load (levelScratch[1] + i);
        storeUpTo (mid + side, channelData[0] + start + i, count);
        storeUpTo (mid - side, channelData[1] + start + i, count);
    });

    if (metersThisBlock)
        for (int i = 0; i < n; ++i)
        {
            feedMeters (0, 0.0f, std::abs (levelScratch[0][i]), gain);
            feedMeters (1, 0.0f, std::abs (levelScratch[1][i]), gain);
        }

    detectorLevel[0] = meterScratch[0][n - 1];
    detectorLevel[1] = meterScratch[1][n - 1];
    midSum = levelScratch[0][n - 1];
    sideSum = levelScratch[1][n - 1];
}

//==============================================================================
// Look-ahead: the audio waits N samples in audioRing while the detector reads detectorRing
// `channelLead` samples ahead of the sample output now; the planners turn each new lower gain
// into a ramp that arrives on the sample that caused it.

// The positions of a channel n samples on (n at most the ring's length), as n calls of
// storeAndAdvance would leave them.
forcedinline void ZephTeskAudioProcessor::advanceRing (int ch, int n) noexcept
{
    auto w = writeIndex[ch] + n;
    if (w >= lookAheadLength)
        w -= lookAheadLength;
    writeIndex[ch] = w;

    auto k = w + channelLead[ch];
    if (k >= lookAheadLength)
        k -= lookAheadLength;
    leadIndex[ch] = k;
}

// The newest input and detector samples take the place of the ones just output; both
// positions move on.
forcedinline void ZephTeskAudioProcessor::storeAndAdvance (int ch, float x, float detector) noexcept
{
    const auto at = (size_t) writeIndex[ch];
    audioRing[(size_t) ch][at] = x;
    detectorRing[(size_t) ch][at] = detector;
    advanceRing (ch, 1);
}

forcedinline float ZephTeskAudioProcessor::planGain (int ch) noexcept
{
    const auto planned = gainPlanner[(size_t) ch].process (channelGain[ch], writeIndex[ch], leadIndex[ch], channelLead[ch]);
    plannedGain[ch] = planned;
    channelLead[ch] = lookAheadLead;
    return planned;
}

// While the planners rested the delay and the detector ring went on filling, but no gain was
// computed for the positions from the one output now up to the lead position: that audio
// would come out uncompressed. The gain computer hears their detector samples in order, as
// it would have while running, and the planners plan them without moving on, at most one
// lead's worth once per wake.
template <bool MidSide, bool Linked, bool Feedback>
void ZephTeskAudioProcessor::wakePlanners() noexcept
{
    const auto rest = std::exchange (plannerRest, PlannerRest::none);
    if (rest == PlannerRest::none)
        return;

    for (auto& planner : gainPlanner)
        planner.reset();

    // A lead still gliding when they wake over a delay full of audio (from its first value,
    // where the plug-in rested from the start, or to one set while it rested) would skip
    // positions of that audio: it lands at once, as it would have while running. Over the
    // silence a delay starts from, the glide runs as ever.
    if (rest == PlannerRest::overAudio && lookAheadRamp.active)
    {
        lookAheadRamp.current = lookAheadRamp.end;
        lookAheadLead = (int) lookAheadRamp.end;
        lookAheadRamp.active = false;
        anyRampActive = anyRampRuns();
    }

    // Running, they would have taken up the ramped lead, also one changed meanwhile.
    const auto channels = MidSide ? 2 : blockChannels;
    const auto pending = lookAheadLead;
    for (int ch = 0; ch < channels; ++ch)
    {
        channelLead[ch] = pending;
        advanceRing (ch, 0);
    }

    const auto at = [this] (int ch, int offset)
    {
        const auto p = writeIndex[ch] + offset;
        return detectorRing[(size_t) ch][(size_t) (p >= lookAheadLength ? p - lookAheadLength : p)];
    };

    for (int done = 0; done < pending; done += stretchLength)
    {
        const auto n = juce::jmin (stretchLength, pending - done);

        // The levels as the routines take them at the lead position.
        for (int i = 0; i < n; ++i)
        {
            if constexpr (MidSide)
            {
                const auto r0 = at (0, done + i), r1 = at (1, done + i);
                if constexpr (Linked)
                {
                    levelScratch[0][i] = juce::jmax (std::abs (r0 - r1) * 0.5f, std::abs (r0 + r1) * 0.5f);
                }
                else
                {
                    levelScratch[0][i] = balanceGain[0] * 0.5f * std::abs (r0 + r1);
                    levelScratch[1][i] = balanceGain[1] * 0.5f * std::abs (r0 - r1);
                }
            }
            else
            {
                auto peak = 0.0f;
                for (int ch = 0; ch < channels; ++ch)
                {
                    const auto d = std::abs (at (ch, done + i));
                    if constexpr (Linked)
                        peak = juce::jmax (peak, d);
                    else
                        levelScratch[ch][i] = d * balanceGain[ch];
                }
                if constexpr (Linked)
                    levelScratch[0][i] = peak;
            }
        }

        // The linked detector hears the output gain, the unlinked one does not.
        stretchGains<Linked, Feedback, false> (n, Linked ? outputRamp.current : 1.0f);

        // Fed back, a gain applies from the sample after the one it was made for, and the
        // gain made for the sample before the one output now is gone with that sample: the
        // loop's memory is from before the rest. The loop's gain for the sample itself
        // stands in.
        if constexpr (Feedback)
            if (done == 0)
                for (int ch = 0; ch < channels; ++ch)
                    gainScratch[ch][0] = n > 1 ? gainScratch[ch][1] : channelGain[ch];

        for (int ch = 0; ch < channels; ++ch)
            gainPlanner[(size_t) ch].prime (gainScratch[ch], n, writeIndex[ch], done);
    }
}

void ZephTeskAudioProcessor::enterLookAhead (bool on) noexcept
{
    if (on && ! lookAheadLive)
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            std::fill (audioRing[(size_t) ch].begin(), audioRing[(size_t) ch].end(), 0.0f);
            std::fill (detectorRing[(size_t) ch].begin(), detectorRing[(size_t) ch].end(), 0.0f);
        }
        plannerRest = PlannerRest::overSilence;
    }

    lookAheadLive = on;
}

void ZephTeskAudioProcessor::delayOnly (juce::AudioBuffer<float>& buffer, bool feedTheMeters, bool readDetector) noexcept
{
    plannerRest = PlannerRest::overAudio;
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
        for (int ch = 0; ch < blockChannels; ++ch)
        {
            // The detector bus may be the main input, which the output overwrites: read first.
            const auto w = writeIndex[ch];
            const auto x = channelData[ch][s];
            const auto sc = readDetector ? detectorValue (ch, s) : 0.0f;
            channelData[ch][s] = audioRing[(size_t) ch][(size_t) w];

            if (feedTheMeters && metersThisBlock)
                feedMeters (ch, 0.0f, 0.0f, wetRamp.current + dryCurrent);

            storeAndAdvance (ch, x, sc);
        }
}

template <bool Feedback>
forcedinline void ZephTeskAudioProcessor::collectLinked_LAH_LR() noexcept
{
    float peak = 0.0f;
    for (int ch = 0; ch < blockChannels; ++ch)
    {
        const auto d = std::abs (detectorRing[(size_t) ch][(size_t) leadIndex[ch]]);
        detectorLevel[ch] = d;
        peak = juce::jmax (peak, d);
    }

    if constexpr (Feedback)
        nextChannelGain[0] = nextChannelGain[1] = compressor.calcAttenuator (peak * outputRamp.current * channelGain[0], 0, true);
    else
        channelGain[0] = channelGain[1] = compressor.calcAttenuator (peak, 0);
}

// As runBlock, and while the lead's glide runs alone, in stretches that take it along.
template <typename OneSample, typename Stretch>
forcedinline void ZephTeskAudioProcessor::aheadRun (int numSamples, OneSample&& oneSample, Stretch&& stretch) noexcept
{
    for (int s = 0; s < numSamples;)
    {
        const auto offered = juce::jmin (stretchLength, numSamples - s);
        if (! anyRampActive)
        {
            s += stretch (s, offered);
        }
        else if (const auto n = glideLead (offered); n > 0)
        {
            s += stretch (s, n);
            leadGlides = false;
        }
        else
        {
            oneSample (s++);
        }
    }
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::ahead_LR (juce::AudioBuffer<float>& buffer)
{
    wakePlanners<false, Linked, Feedback>();
    aheadRun (buffer.getNumSamples(),
              [this] (int s) { applyRamp(); aheadSample_LR<Linked, Feedback> (s); },
              [this] (int s, int n) { return aheadStretch_LR<Linked, Feedback> (s, n); });
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::aheadSample_LR (int s) noexcept
{
    if constexpr (Linked)
        collectLinked_LAH_LR<Feedback>();

    const auto r = rampValues();
    const auto detectorGain = detectorInputRamp.current;

    for (int ch = 0; ch < blockChannels; ++ch)
    {
        auto* audio = audioRing[(size_t) ch].data();
        auto* detector = detectorRing[(size_t) ch].data();

        if constexpr (! Linked)
        {
            const auto d = std::abs (detector[leadIndex[ch]]) * balanceGain[ch];
            detectorLevel[ch] = d;
            if constexpr (Feedback)
                nextChannelGain[ch] = compressor.calcAttenuator (d * channelGain[ch], ch, true);
            else
                channelGain[ch] = compressor.calcAttenuator (d, ch);
        }

        const auto x = channelData[ch][s];
        const auto sc = filteredDetector (ch, s);
        const auto planned = planGain (ch);
        const auto c = Linked ? linkedGain (planned, balanceScale[ch]) : planned;

        const auto w = writeIndex[ch];
        const auto v = audio[w];
        const auto out = (r.audio * v * c * (r.wet * r.output) + v * r.dry) * r.master;
        channelData[ch][s] = out;

        if (metersThisBlock)
        {
            const auto level = std::abs (detector[w]) * (Linked ? 1.0f : balanceGain[ch]);
            feedMeters (ch, meterShowsDetector ? level : std::abs (r.audio * v), std::abs (out), c * r.wet + r.dry);
        }

        storeAndAdvance (ch, x, detectorGain * sc);

        if constexpr (Feedback)
            channelGain[ch] = nextChannelGain[ch];
    }
}

// Calls f (position, offset, count) for the pieces of the ring positions from `start` on,
// n of them (n at most the ring's length), split where the ring wraps.
template <typename F>
forcedinline void ZephTeskAudioProcessor::forRingPieces (int start, int n, F&& f) const noexcept
{
    const auto first = juce::jmin (n, lookAheadLength - start);
    f (start, 0, first);
    if (first < n)
        f (0, first, n - first);
}

// Calls f (position, offset, count) for a channel's lead positions of the stretch, as
// forRingPieces does: in the ring's pieces while the lead holds, one by one while it glides.
template <typename At>
forcedinline void ZephTeskAudioProcessor::aheadLevels (int ch, int n, At&& f) const noexcept
{
    if (! leadGlides)
        return forRingPieces (leadIndex[ch], n, f);

    forGlidingLeads (ch, n, [&f] (int i, int p) { f (p, i, 1); });
}

// Calls f (sample, position) for a channel's lead position of each sample of the stretch
// while the lead glides, each sample at its own lead.
template <typename F>
forcedinline void ZephTeskAudioProcessor::forGlidingLeads (int ch, int n, F&& f) const noexcept
{
    auto w = writeIndex[ch];
    for (int i = 0; i < n; ++i)
    {
        const auto k = w + leadScratch[i];
        f (i, k >= lookAheadLength ? k - lookAheadLength : k);
        w = w + 1 == lookAheadLength ? 0 : w + 1;
    }
}

// Stretches that read no detector position written within them: the levels at the lead
// positions are read before the new detector samples go into the ring, so a stretch may be
// as long as the ring less the lead (a short lead no longer means short stretches).
int ZephTeskAudioProcessor::aheadStretchLength (int n) const noexcept
{
    if (leadGlides)
        return n;

    const auto lead = lookAheadLead;
    for (int ch = 0; ch < blockChannels; ++ch)
        if (channelLead[ch] != lead)
            return 0;
    return lead >= 1 ? juce::jmin (n, lookAheadLength - lead) : 0;
}

// The delayed detector samples at the write positions, for the meters, and the new ones into
// the ring in their place.
void ZephTeskAudioProcessor::aheadStoreDetector (int start, int n) noexcept
{
    using namespace ZephSimd;
    const float* y[2] {};
    detectorStretch (start, n, blockChannels, y);
    const auto detectorGain = detectorInputRamp.current;

    for (int ch = 0; ch < blockChannels; ++ch)
    {
        auto* ring = detectorRing[(size_t) ch].data();
        forRingPieces (writeIndex[ch], n, [&] (int p, int o, int count)
        {
            if (metersThisBlock)
                std::copy (ring + p, ring + p + count, meterScratch[ch] + o);
            inFours (count, [&] (int i, int m) { storeUpTo (detectorGain * loadUpTo (y[ch] + o + i, m), ring + p + i, m); });
        });
    }
}

// The gains the planners hand out, in place of the gains in gainScratch. The stretch is no
// longer than the ring less the lead, so the planner takes it whole.
void ZephTeskAudioProcessor::aheadPlan (int n) noexcept
{
    for (int ch = 0; ch < blockChannels; ++ch)
    {
        // While the lead glides, one sample at a time, each with its own lead.
        if (leadGlides)
        {
            gainPlanner[(size_t) ch].processGliding (gainScratch[ch], leadScratch, n, writeIndex[ch]);
            channelLead[ch] = lookAheadLead;
            advanceRing (ch, n);
            plannedGain[ch] = gainScratch[ch][n - 1];
            continue;
        }

        gainPlanner[(size_t) ch].process (gainScratch[ch], n, writeIndex[ch], leadIndex[ch], channelLead[ch]);
        advanceRing (ch, n);
        plannedGain[ch] = gainScratch[ch][n - 1];
    }
}

template <bool Linked, bool Feedback>
int ZephTeskAudioProcessor::aheadStretch_LR (int start, int offered) noexcept
{
    using namespace ZephSimd;
    const auto n = aheadStretchLength (offered);
    if (n == 0)
    {
        aheadSample_LR<Linked, Feedback> (start);
        return 1;
    }

    const auto r = rampValues();

    // Detector levels at the lead positions, read before the stretch's new detector samples
    // go in; linked, the loudest channel's.
    for (int ch = 0; ch < blockChannels; ++ch)
    {
        const auto* ring = detectorRing[(size_t) ch].data();
        const auto balance = Linked ? 1.0f : balanceGain[ch];
        if (leadGlides)
        {
            // One position a sample: as a piece of one, each would cost a four.
            auto* levels = levelScratch[ch];
            forGlidingLeads (ch, n, [&] (int i, int p) { levels[i] = std::abs (ring[p]) * balance; });
        }
        else
        {
            aheadLevels (ch, n, [&] (int p, int o, int count)
            {
                inFoursUnrolled (count, [&] (int i, int m) { (abs (loadUpTo (ring + p + i, m)) * balance).store (levelScratch[ch] + o + i); });
            });
        }
        detectorLevel[ch] = levelScratch[ch][n - 1];
    }

    if constexpr (Linked)
        inFours (n, [&] (int i, int)
        {
            auto peak = peakOf (0.0f, ZephVec::load (levelScratch[0] + i));
            if (blockChannels > 1)
                peak = peakOf (peak, ZephVec::load (levelScratch[1] + i));
            peak.store (levelScratch[0] + i);
        });

    // The new detector samples go into the ring in the output's loop, which runs over the
    // same positions.
    const float* y[2] {};
    detectorStretch (start, n, blockChannels, y);

    // The linked detector hears the output gain, the unlinked one does not.
    stretchGains<Linked, Feedback, false> (n, Linked ? r.output : 1.0f);
    aheadPlan (n);

    // Where the second channel's detector is the first channel's input, which the first
    // channel's output overwrites, it is read before, into a scratch free once the gains
    // are made.
    if (blockChannels > 1 && y[1] == channelData[0] + start)
    {
        std::copy (y[1], y[1] + n, thresholdScratch);
        y[1] = thresholdScratch;
    }

    // The audio N samples old goes out, the new input takes its place. Mostly the input,
    // output and master gains rest at 1, and their products are left out (a product with 1
    // is exact). The meters' flag is read once: each store of floats would read it again.
    const auto wetOutput = r.wet * r.output;
    const bool meters = metersThisBlock;
    const ZephVec detectorGain (detectorInputRamp.current);
    const auto output = [&] (auto unity)
    {
        constexpr bool Unity = decltype (unity)::value;
        const OutputLanes lanes (r);
        for (int ch = 0; ch < blockChannels; ++ch)
        {
            auto* ring = audioRing[(size_t) ch].data();
            auto* detectors = detectorRing[(size_t) ch].data();
            auto* delayed = meterScratch[ch];
            const auto* input = y[ch];
            auto* x = channelData[ch] + start;
            const auto* gains = gainScratch[ch];
            auto* levels = levelScratch[ch];
            auto* applied = filteredScratch[ch];
            const auto scale = balanceScale[ch];
            forRingPieces (writeIndex[ch] - n < 0 ? writeIndex[ch] - n + lookAheadLength : writeIndex[ch] - n, n, [&] (int p, int o, int count) __attribute__ ((always_inline))
            {
                // The piece's own pointers, so that the loop keeps them in registers.
                auto* const audioAt = ring + p;
                auto* const detectorAt = detectors + p;
                const auto* const inputAt = input + o;
                auto* const out = x + o;
                const auto* const gainsAt = gains + o;
                inFoursUnrolled (count, [=, &lanes, &r] (int i, int m)
                {
                    // The detector's input first: it may be the main input, which the
                    // output overwrites.
                    const auto d = detectorGain * loadUpTo (inputAt + i, m);
                    if (meters)
                        storeUpTo (loadUpTo (detectorAt + i, m), delayed + o + i, m);
                    storeUpTo (d, detectorAt + i, m);

                    const auto v = loadUpTo (audioAt + i, m);
                    storeUpTo (loadUpTo (out + i, m), audioAt + i, m);
                    auto c = ZephVec::load (gainsAt + i);
                    if constexpr (Linked)
                        c = linkedGain (c, scale);
                    const auto a = Unity ? v : lanes.audio * v;
                    if constexpr (Unity)
                        storeUpTo (a * c + v * lanes.dry, out + i, m);
                    else
                        storeUpTo ((a * c * lanes.wetOutput + v * lanes.dry) * lanes.master, out + i, m);
                    if (meters)
                    {
                        // No further than the piece: past it, applied may still hold the
                        // filtered detector of the piece after it or of the other channel.
                        storeUpTo (abs (a), levels + o + i, m);
                        storeUpTo (c * r.wet + r.dry, applied + o + i, m);
                    }
                });
            });
        }
    };

    if (r.audio == 1.0f && wetOutput == 1.0f && r.master == 1.0f)
        output (std::true_type());
    else
        output (std::false_type());

    if (metersThisBlock)
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < blockChannels; ++ch)
            {
                const auto level = std::abs (meterScratch[ch][i]) * (Linked ? 1.0f : balanceGain[ch]);
                feedMeters (ch, meterShowsDetector ? level : levelScratch[ch][i], std::abs (channelData[ch][start + i]), filteredScratch[ch][i]);
            }

    return n;
}

template <bool Feedback>
forcedinline void ZephTeskAudioProcessor::collectLinked_LAH_MS() noexcept
{
    const auto a0 = audioRing[0][(size_t) writeIndex[0]];
    const auto a1 = audioRing[1][(size_t) writeIndex[1]];
    midSum = a0 + a1;
    sideSum = a0 - a1;

    const auto r0 = detectorRing[0][(size_t) leadIndex[0]];
    const auto r1 = detectorRing[1][(size_t) leadIndex[1]];
    const auto dS = std::abs (r0 - r1) * 0.5f;
    const auto dM = std::abs (r0 + r1) * 0.5f;

    if constexpr (Feedback)
        nextChannelGain[0] = nextChannelGain[1] = compressor.calcAttenuator (juce::jmax (dS, dM) * outputRamp.current * channelGain[0], 0, true);
    else
        channelGain[0] = channelGain[1] = compressor.calcAttenuator (juce::jmax (dS, dM), 0);

    midSum *= 0.5f;
    sideSum *= 0.5f;

    if (metersThisBlock)
    {
        const auto d0 = detectorRing[0][(size_t) writeIndex[0]];
        const auto d1 = detectorRing[1][(size_t) writeIndex[1]];
        detectorLevel[0] = std::abs (d0 + d1) * 0.5f;
        detectorLevel[1] = std::abs (d0 - d1) * 0.5f;
    }
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::ahead_MS (juce::AudioBuffer<float>& buffer)
{
    wakePlanners<true, Linked, Feedback>();

    // The collect of a sample comes before its ramp step.
    aheadRun (buffer.getNumSamples(),
              [this] (int s) { aheadSample_MS<Linked, Feedback> (s); },
              [this] (int s, int n) { return aheadStretch_MS<Linked, Feedback> (s, n); });
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::aheadSample_MS (int s) noexcept
{
    // The collect reads the lead positions before the ramps move the lead.
    if constexpr (Linked)
        collectLinked_LAH_MS<Feedback>();

    if (anyRampActive)
        applyRamp();

    const float x[2] { channelData[0][s], channelData[1][s] };
    const float sc[2] { filteredDetector (0, s), filteredDetector (1, s) };
    const auto inOut = audioInputRamp.current * outputRamp.current;
    float c[2];

    if constexpr (Linked)
    {
        c[0] = linkedGain (planGain (0), balanceScale[0]);
        c[1] = linkedGain (planGain (1), balanceScale[1]);
        wetMid = midSum * inOut * c[0];
        wetSide = sideSum * inOut * c[1];
    }
    else
    {
        const auto r0 = detectorRing[0][(size_t) leadIndex[0]];
        const auto r1 = detectorRing[1][(size_t) leadIndex[1]];
        const auto dM = balanceGain[0] * 0.5f * std::abs (r0 + r1);
        const auto dS = balanceGain[1] * 0.5f * std::abs (r0 - r1);
        detectorLevel[0] = dM;
        detectorLevel[1] = dS;

        if constexpr (Feedback)
        {
            nextChannelGain[0] = compressor.calcAttenuator (dM * channelGain[0], 0, true);
            nextChannelGain[1] = compressor.calcAttenuator (dS * channelGain[1], 1, true);
        }
        else
        {
            channelGain[0] = compressor.calcAttenuator (dM, 0);
            channelGain[1] = compressor.calcAttenuator (dS, 1);
        }

        const auto a0 = audioRing[0][(size_t) writeIndex[0]];
        const auto a1 = audioRing[1][(size_t) writeIndex[1]];
        midSum = (a0 + a1) * 0.5f;
        sideSum = (a0 - a1) * 0.5f;

        c[0] = planGain (0);
        c[1] = planGain (1);
        wetMid = midSum * inOut * c[0];
        wetSide = inOut * sideSum * c[1];

        if (metersThisBlock)
        {
            const auto d0 = detectorRing[0][(size_t) writeIndex[0]];
            const auto d1 = detectorRing[1][(size_t) writeIndex[1]];
            detectorLevel[0] = balanceGain[0] * 0.5f * std::abs (d0 + d1);
            detectorLevel[1] = balanceGain[1] * 0.5f * std::abs (d0 - d1);
        }
    }

    writeMidSide (s, c);

    const auto detectorGain = detectorInputRamp.current;

    for (int ch = 0; ch < 2; ++ch)
    {
        storeAndAdvance (ch, x[ch], detectorGain * sc[ch]);

        if constexpr (Feedback)
            channelGain[ch] = nextChannelGain[ch];
    }
}

template <bool Linked, bool Feedback>
int ZephTeskAudioProcessor::aheadStretch_MS (int start, int offered) noexcept
{
    using namespace ZephSimd;
    const auto n = writeIndex[0] == writeIndex[1] && leadIndex[0] == leadIndex[1] ? aheadStretchLength (offered) : 0;
    if (n == 0)
    {
        aheadSample_MS<Linked, Feedback> (start);
        return 1;
    }

    const auto r = rampValues();
    const auto inOut = r.audio * r.output;

    // The mid and side detector levels at the lead positions, read before the new detector
    // samples go in.
    // The balance factors in locals: the stores of levels would make them be read again.
    const auto* ring0 = detectorRing[0].data();
    const auto* ring1 = detectorRing[1].data();
    const auto midBalance = balanceGain[0] * 0.5f;
    const auto sideBalance = balanceGain[1] * 0.5f;
    if (leadGlides && ! Linked)
    {
        // One position a sample: as a piece of one, each would cost a four.
        forGlidingLeads (0, n, [&] (int i, int p)
        {
            const auto r0 = ring0[p], r1 = ring1[p];
            levelScratch[0][i] = midBalance * std::abs (r0 + r1);
            levelScratch[1][i] = sideBalance * std::abs (r0 - r1);
        });
    }
    else
    {
        aheadLevels (0, n, [&] (int p, int o, int count)
        {
            inFours (count, [&] (int i, int m)
            {
                const auto r0 = loadUpTo (ring0 + p + i, m);
                const auto r1 = loadUpTo (ring1 + p + i, m);

                if constexpr (Linked)
                {
                    peakOf (abs (r0 - r1) * 0.5f, abs (r0 + r1) * 0.5f).store (levelScratch[0] + o + i);
                }
                else
                {
                    storeUpTo (midBalance * abs (r0 + r1), levelScratch[0] + o + i, m);
                    storeUpTo (sideBalance * abs (r0 - r1), levelScratch[1] + o + i, m);
                }
            });
        });
    }

    if constexpr (! Linked)
    {
        detectorLevel[0] = levelScratch[0][n - 1];
        detectorLevel[1] = levelScratch[1][n - 1];
    }

    aheadStoreDetector (start, n);
    stretchGains<Linked, Feedback, false> (n, Linked ? r.output : 1.0f);
    aheadPlan (n);

    // The audio N samples old goes out as mid and side, the new input takes its place.
    auto* audio0 = audioRing[0].data();
    auto* audio1 = audioRing[1].data();
    auto* x0 = channelData[0] + start;
    auto* x1 = channelData[1] + start;
    const auto w0 = writeIndex[0] - n < 0 ? writeIndex[0] - n + lookAheadLength : writeIndex[0] - n;
    float last[4] {};
    const bool meters = metersThisBlock;

    // A loop of its own rather than inFours: the body is too large to be inlined as a lambda.
    // Mostly the input, output, wet and master gains rest at 1, and their products are left
    // out (a product with 1 is exact). The meters' flag is read once: each store of floats
    // would read it again. Inlined: called apart, the loop reads what it captured from memory.
    const auto output = [&] (auto unity)
    {
        constexpr bool Unity = decltype (unity)::value;
        forRingPieces (w0, n, [&] (int p, int o, int count) __attribute__ ((always_inline))
        {
            for (int i = 0; i < count; i += 4)
            {
                const auto m = count - i;
                const auto a0 = loadUpTo (audio0 + p + i, m);
                const auto a1 = loadUpTo (audio1 + p + i, m);
                storeUpTo (loadUpTo (x0 + o + i, m), audio0 + p + i, m);
                storeUpTo (loadUpTo (x1 + o + i, m), audio1 + p + i, m);

                auto c0 = ZephVec::load (gainScratch[0] + o + i);
                auto c1 = ZephVec::load (gainScratch[1] + o + i);
                if constexpr (Linked)
                {
                    c0 = linkedGain (c0, balanceScale[0]);
                    c1 = linkedGain (c1, balanceScale[1]);
                }

                const auto mid = (a0 + a1) * 0.5f;
                const auto side = (a0 - a1) * 0.5f;
                const auto wm = Unity ? mid * c0 : mid * inOut * c0;
                const auto ws = Unity ? side * c1 : Linked ? side * inOut * c1 : inOut * side * c1;
                if constexpr (Unity)
                {
                    storeUpTo ((ws + wm) + (side + mid) * r.dry, x0 + o + i, m);
                    storeUpTo ((wm - ws) + (mid - side) * r.dry, x1 + o + i, m);
                }
                else
                {
                    storeUpTo (((ws + wm) * r.wet + (side + mid) * r.dry) * r.master, x0 + o + i, m);
                    storeUpTo (((wm - ws) * r.wet + (mid - side) * r.dry) * r.master, x1 + o + i, m);
                }

                // No further than the piece: past it lie the next piece's gains, not yet
                // raised to their balance exponents, or the other channel's scratch.
                if (meters)
                {
                    storeUpTo (mid, levelScratch[0] + o + i, m);
                    storeUpTo (side, levelScratch[1] + o + i, m);
                    storeUpTo (wm, filteredScratch[0] + o + i, m);
                    storeUpTo (ws, filteredScratch[1] + o + i, m);
                    storeUpTo (c0, gainScratch[0] + o + i, m);
                    storeUpTo (c1, gainScratch[1] + o + i, m);
                }

                if (o + i + juce::jmin (m, 4) == n)
                {
                    const auto j = juce::jmin (m, 4) - 1;
                    float v[4][4];
                    mid.store (v[0]);
                    side.store (v[1]);
                    wm.store (v[2]);
                    ws.store (v[3]);
                    for (int q = 0; q < 4; ++q)
                        last[q] = v[q][j];
                }
            }
        });
    };

    if (inOut == 1.0f && r.wet == 1.0f && r.master == 1.0f)
        output (std::true_type());
    else
        output (std::false_type());

    midSum = last[0];
    sideSum = last[1];
    wetMid = last[2];
    wetSide = last[3];

    if (metersThisBlock)
        for (int i = 0; i < n; ++i)
        {
            // The detector levels of the delayed samples, as mid and side.
            const auto d0 = meterScratch[0][i];
            const auto d1 = meterScratch[1][i];
            const float levels[2] { Linked ? std::abs (d0 + d1) * 0.5f : balanceGain[0] * 0.5f * std::abs (d0 + d1),
                                    Linked ? std::abs (d0 - d1) * 0.5f : balanceGain[1] * 0.5f * std::abs (d0 - d1) };

            for (int ch = 0; ch < 2; ++ch)
            {
                const auto X = levelScratch[ch][i];
                const auto W = filteredScratch[ch][i];
                feedMeters (ch, meterShowsDetector ? std::abs (levels[ch]) : std::abs (X * r.audio),
                            std::abs ((W * r.wet + X * r.dry) * r.master), r.wet * gainScratch[ch][i] + r.dry);
            }

            if (i == n - 1)
            {
                detectorLevel[0] = levels[0];
                detectorLevel[1] = levels[1];
            }
        }

    return n;
}

// The auditions play the delayed detector signal; the audio ring keeps filling, so leaving
// the audition plays the right audio at once. Neither the lead nor the threshold is read, so
// their glides run in stretches.
void ZephTeskAudioProcessor::ahead_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    plannerRest = PlannerRest::overAudio;
    runBlock<true, true> (buffer.getNumSamples(),
              [this] (int s) { aheadSample_LR_Audition (s); },
              [this] (int s, int n) { aheadStretch_LR_Audition (s, n); return n; });
}

void ZephTeskAudioProcessor::aheadSample_LR_Audition (int s) noexcept
{
    for (int ch = 0; ch < blockChannels; ++ch)
    {
        const auto w = (size_t) writeIndex[ch];
        const auto x = channelData[ch][s];
        const auto sc = detectorValue (ch, s);
        const auto out = detectorRing[(size_t) ch][w] * (linkedThisBlock ? 1.0f : balanceGain[ch]);
        detectorLevel[ch] = out;
        channelData[ch][s] = out;

        if (metersThisBlock)
            feedMeters (ch, 0.0f, std::abs (out), wetRamp.current + dryCurrent);

        storeAndAdvance (ch, x, sc);
    }
}

// Each position gives its delayed detector sample and takes the new input and detector ones.
void ZephTeskAudioProcessor::aheadStretch_LR_Audition (int start, int n) noexcept
{
    using namespace ZephSimd;
    const auto detectorGain = detectorInputRamp.current;

    // Every detector channel first: the detector bus may be the one the output overwrites.
    const float* y[2] {};
    detectorStretch (start, n, blockChannels, y);

    for (int ch = 0; ch < blockChannels; ++ch)
    {
        auto* audio = audioRing[(size_t) ch].data();
        auto* detector = detectorRing[(size_t) ch].data();
        auto* x = channelData[ch] + start;
        const auto balance = linkedThisBlock ? 1.0f : balanceGain[ch];

        // The input goes into the audio ring as a plain copy (the library's copy uses the
        // widest stores the machine has), before the output takes its place.
        forRingPieces (writeIndex[ch], n, [&] (int p, int o, int count)
        {
            std::copy (x + o, x + o + count, audio + p);
            inFours (count, [&] (int i, int m)
            {
                const auto out = loadUpTo (detector + p + i, m) * balance;
                storeUpTo (detectorGain * loadUpTo (y[ch] + o + i, m), detector + p + i, m);
                storeUpTo (out, x + o + i, m);
            });
        });

        detectorLevel[ch] = x[n - 1];
        advanceRing (ch, n);
    }

    if (metersThisBlock)
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < blockChannels; ++ch)
                feedMeters (ch, 0.0f, std::abs (channelData[ch][start + i]), wetRamp.current + dryCurrent);
}

void ZephTeskAudioProcessor::ahead_MS_Audition (juce::AudioBuffer<float>& buffer)
{
    plannerRest = PlannerRest::overAudio;
    runBlock<true, true> (buffer.getNumSamples(),
              [this] (int s) { aheadSample_MS_Audition (s); },
              [this] (int s, int n) { return aheadStretch_MS_Audition (s, n); });
}

void ZephTeskAudioProcessor::aheadSample_MS_Audition (int s) noexcept
{
    const auto d0 = detectorRing[0][(size_t) writeIndex[0]];
    const auto d1 = detectorRing[1][(size_t) writeIndex[1]];
    const auto b0 = linkedThisBlock ? 1.0f : balanceGain[0];
    const auto b1 = linkedThisBlock ? 1.0f : balanceGain[1];
    midSum = b0 * 0.5f * (d0 + d1);
    sideSum = b1 * 0.5f * (d0 - d1);
    detectorLevel[0] = midSum;
    detectorLevel[1] = sideSum;

    const float sc[2] { detectorValue (0, s), detectorValue (1, s) };

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto x = channelData[ch][s];
        channelData[ch][s] = ch == 0 ? midSum + sideSum : midSum - sideSum;

        if (metersThisBlock)
            feedMeters (ch, 0.0f, std::abs (ch == 0 ? midSum : sideSum), wetRamp.current + dryCurrent);

        storeAndAdvance (ch, x, sc[ch]);
    }
}

int ZephTeskAudioProcessor::aheadStretch_MS_Audition (int start, int offered) noexcept
{
    using namespace ZephSimd;

    // The channels' positions move together; should they ever differ, sample by sample.
    if (writeIndex[0] != writeIndex[1])
    {
        aheadSample_MS_Audition (start);
        return 1;
    }

    const auto n = offered;
    const auto detectorGain = detectorInputRamp.current;
    const auto h0 = (linkedThisBlock ? 1.0f : balanceGain[0]) * 0.5f;
    const auto h1 = (linkedThisBlock ? 1.0f : balanceGain[1]) * 0.5f;
    const float* y[2] {};
    detectorStretch (start, n, 2, y);

    auto* audio0 = audioRing[0].data();
    auto* audio1 = audioRing[1].data();
    auto* detector0 = detectorRing[0].data();
    auto* detector1 = detectorRing[1].data();
    auto* x0 = channelData[0] + start;
    auto* x1 = channelData[1] + start;

    // The delayed mid and side, and the new detector samples in their place; then the input
    // into the audio ring and the output in its place.
    forRingPieces (writeIndex[0], n, [&] (int p, int o, int count)
    {
        inFours (count, [&] (int i, int m)
        {
            const auto d0 = loadUpTo (detector0 + p + i, m);
            const auto d1 = loadUpTo (detector1 + p + i, m);
            storeUpTo (h0 * (d0 + d1), levelScratch[0] + o + i, m);
            storeUpTo (h1 * (d0 - d1), levelScratch[1] + o + i, m);
            storeUpTo (detectorGain * loadUpTo (y[0] + o + i, m), detector0 + p + i, m);
            storeUpTo (detectorGain * loadUpTo (y[1] + o + i, m), detector1 + p + i, m);
        });
    });

    forRingPieces (writeIndex[0], n, [&] (int p, int o, int count)
    {
        std::copy (x0 + o, x0 + o + count, audio0 + p);
        std::copy (x1 + o, x1 + o + count, audio1 + p);
    });

    inFours (n, [&] (int i, int m)
    {
        const auto mid = loadUpTo (levelScratch[0] + i, m);
        const auto side = loadUpTo (levelScratch[1] + i, m);
        storeUpTo (mid + side, x0 + i, m);
        storeUpTo (mid - side, x1 + i, m);
    });

    midSum = detectorLevel[0] = levelScratch[0][n - 1];
    sideSum = detectorLevel[1] = levelScratch[1][n - 1];
    advanceRing (0, n);
    advanceRing (1, n);

    if (metersThisBlock)
        for (int i = 0; i < n; ++i)
        {
            feedMeters (0, 0.0f, std::abs (levelScratch[0][i]), wetRamp.current + dryCurrent);
            feedMeters (1, 0.0f, std::abs (levelScratch[1][i]), wetRamp.current + dryCurrent);
        }

    return n;
}

//==============================================================================
void ZephTeskAudioProcessor::installRoutines() noexcept
{
    // The balance factors belong to a channel count.
    if (installedChannels != blockChannels)
        setBalance (balanceRamp.current);

    installedChannels = blockChannels;

    auto mode = load (processingMode);
    if (mode < 0 || mode > 11)
        mode = 0;

    // Without rings (never prepared) there is no delay to run.
    const bool lookAhead = mode >= 6 && lookAheadLength > 0;
    mode %= 6;

    // Mid/side needs two channels.
    if (blockChannels < 2 && mode >= 3)
        mode -= 3;

    const bool linked = load (channelLink) && blockChannels >= 2;
    const bool feedback = mode == 1 || mode == 4;

    // The routines of one delay setting: the two auditions, then mid/side and left/right by
    // [linked][feedback].
    using P = ZephTeskAudioProcessor;
    struct RoutineSet
    {
        ProcessRoutine lrAudition, msAudition, ms[2][2], lr[2][2];
    };

    static constexpr RoutineSet plain { &P::peak_LR_Audition, &P::peak_MS_Audition,
                                    { { &P::peak_MS<false, false>, &P::peak_MS<false, true> },
                                      { &P::peak_MS<true, false>, &P::peak_MS<true, true> } },
                                    { { &P::peak_LR<false, false>, &P::peak_LR<false, true> },
                                      { &P::peak_LR<true, false>, &P::peak_LR<true, true> } } };
    static constexpr RoutineSet ahead { &P::ahead_LR_Audition, &P::ahead_MS_Audition,
                                    { { &P::ahead_MS<false, false>, &P::ahead_MS<false, true> },
                                      { &P::ahead_MS<true, false>, &P::ahead_MS<true, true> } },
                                    { { &P::ahead_LR<false, false>, &P::ahead_LR<false, true> },
                                      { &P::ahead_LR<true, false>, &P::ahead_LR<true, true> } } };

    const auto& set = lookAhead ? ahead : plain;
    switch (mode)
    {
        case 2:  processRoutine = set.lrAudition; break;
        case 5:  processRoutine = set.msAudition; break;
        case 3:
        case 4:  processRoutine = set.ms[linked][feedback]; break;
        default: processRoutine = set.lr[linked][feedback]; break;
    }

    enterLookAhead (lookAhead);

    linkedThisBlock = linked;
    detectorBusIndex = load (sideChainSource) != 0 ? 1 : 0;
}

template void ZephTeskAudioProcessor::peak_LR<false, false> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::peak_LR<false, true> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::peak_LR<true, false> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::peak_LR<true, true> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::peak_MS<false, false> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::peak_MS<false, true> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::peak_MS<true, false> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::peak_MS<true, true> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::ahead_LR<false, false> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::ahead_LR<false, true> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::ahead_LR<true, false> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::ahead_LR<true, true> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::ahead_MS<false, false> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::ahead_MS<false, true> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::ahead_MS<true, false> (juce::AudioBuffer<float>&);
template void ZephTeskAudioProcessor::ahead_MS<true, true> (juce::AudioBuffer<float>&);

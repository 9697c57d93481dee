// The per-mode sample routines, with and without look-ahead, their detector collect and
// per-channel routines, and the meter feed they share.

#include "PluginProcessor.h"

#include <cmath>

namespace
{
    template <typename T>
    T load (const std::atomic<T>& value)
    {
        return value.load (std::memory_order_relaxed);
    }

    // A linked gain raised to a channel's balance exponent, 10^(scale * log10 g). The two
    // exponents the balance ends on are exact: 0 leaves the channel alone (also for g = 0,
    // where the logarithm form would give 0 * -inf), 1 passes g.
    inline float linkedGain (float g, float scale) noexcept
    {
        if (scale == 1.0f)
            return g;
        if (scale == 0.0f)
            return 1.0f;
        return std::pow (g, scale);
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
        g = linkedGainMemory = compressor.calcAttenuator (linkedPeak * linkedGainMemory * outputRamp.current, 0);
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
        g = linkedGainMemory = compressor.calcAttenuator (juce::jmax (dM, dS) * linkedGainMemory * outputRamp.current, 0);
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
        nextChannelGain[ch] = compressor.calcAttenuator (d * channelGain[ch] * outputRamp.current, ch);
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

    if constexpr (Feedback)
    {
        nextChannelGain[0] = compressor.calcAttenuator (outputRamp.current * channelGain[0] * dM, 0);
        nextChannelGain[1] = compressor.calcAttenuator (outputRamp.current * channelGain[1] * dS, 1);
    }
    else
    {
        channelGain[0] = compressor.calcAttenuator (dM, 0);
        channelGain[1] = compressor.calcAttenuator (dS, 1);
    }

    detectorLevel[0] = dM;
    detectorLevel[1] = dS;
    finishMidSide();
}

forcedinline float ZephTeskAudioProcessor::notUnlinked_LR (const int& ch, const int& s) noexcept
{
    return channelData[ch][s];
}

//==============================================================================
template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::peak_LR (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
    {
        if (anyRampActive)
            applyRamp();

        if constexpr (Linked)
            collectLinked_LR<Feedback> (s);

        const auto audioGain = audioInputRamp.current;
        const auto wet = wetRamp.current;
        const auto dry = dryCurrent;
        const auto wetGain = wet * outputRamp.current;
        const auto master = masterRamp.current;

        for (int ch = 0; ch < blockChannels; ++ch)
        {
            const auto x = Linked ? notUnlinked_LR (ch, s) : unlinked_LR<Feedback> (ch, s);

            // The dry path takes the input before the input gain.
            const auto a = audioGain * x;
            const auto out = (a * wetGain * channelGain[ch] + x * dry) * master;
            channelData[ch][s] = out;

            if (metersThisBlock)
                feedMeters (ch, meterShowsDetector ? std::abs (detectorLevel[ch]) : std::abs (a),
                            std::abs (out), wet * channelGain[ch] + dry);

            if constexpr (Feedback)
                channelGain[ch] = nextChannelGain[ch];
        }
    }
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::peak_MS (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
    {
        if (anyRampActive)
            applyRamp();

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
}

void ZephTeskAudioProcessor::peak_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
    {
        if (anyRampActive)
            applyRamp();

        for (int ch = 0; ch < blockChannels; ++ch)
        {
            const auto out = detectorValue (ch, s) * (linkedThisBlock ? 1.0f : balanceGain[ch]);
            detectorLevel[ch] = out;
            channelData[ch][s] = out;

            if (metersThisBlock)
                feedMeters (ch, 0.0f, std::abs (out), wetRamp.current + dryCurrent);
        }
    }
}

void ZephTeskAudioProcessor::peak_MS_Audition (juce::AudioBuffer<float>& buffer)
{
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
    {
        if (anyRampActive)
            applyRamp();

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
}

//==============================================================================
// Look-ahead: the audio waits N samples in audioRing while the detector reads detectorRing
// `channelLead` samples ahead of the sample output now; the planners turn each new lower gain
// into a ramp that arrives on the sample that caused it.

// The newest input and detector samples take the place of the ones just output; both
// positions move on.
forcedinline void ZephTeskAudioProcessor::storeAndAdvance (int ch, float x, float detector) noexcept
{
    const auto at = (size_t) writeIndex[ch];
    audioRing[(size_t) ch][at] = x;
    detectorRing[(size_t) ch][at] = detector;

    auto w = writeIndex[ch] + 1;
    if (w >= lookAheadLength)
        w = 0;
    writeIndex[ch] = w;

    auto k = w + channelLead[ch];
    if (k >= lookAheadLength)
        k -= lookAheadLength;
    leadIndex[ch] = k;
}

forcedinline float ZephTeskAudioProcessor::planGain (int ch) noexcept
{
    const auto planned = gainPlanner[(size_t) ch].process (channelGain[ch], writeIndex[ch], leadIndex[ch], channelLead[ch]);
    plannedGain[ch] = planned;
    channelLead[ch] = lookAheadLead;
    return planned;
}

void ZephTeskAudioProcessor::wakePlanners() noexcept
{
    if (! plannerIdle)
        return;

    plannerIdle = false;
    for (auto& planner : gainPlanner)
        planner.reset();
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
        plannerIdle = true;
    }

    lookAheadLive = on;
}

void ZephTeskAudioProcessor::delayOnly (juce::AudioBuffer<float>& buffer, bool feedTheMeters, bool readDetector) noexcept
{
    plannerIdle = true;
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
        nextChannelGain[0] = nextChannelGain[1] = compressor.calcAttenuator (peak * channelGain[0] * outputRamp.current, 0);
    else
        channelGain[0] = channelGain[1] = compressor.calcAttenuator (peak, 0);
}

template <bool Linked, bool Feedback>
void ZephTeskAudioProcessor::ahead_LR (juce::AudioBuffer<float>& buffer)
{
    wakePlanners();
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
    {
        if (anyRampActive)
            applyRamp();

        if constexpr (Linked)
            collectLinked_LAH_LR<Feedback>();

        const auto audioGain = audioInputRamp.current;
        const auto detectorGain = detectorInputRamp.current;
        const auto wet = wetRamp.current;
        const auto dry = dryCurrent;
        const auto wetGain = wet * outputRamp.current;
        const auto master = masterRamp.current;

        for (int ch = 0; ch < blockChannels; ++ch)
        {
            auto* audio = audioRing[(size_t) ch].data();
            auto* detector = detectorRing[(size_t) ch].data();

            if constexpr (! Linked)
            {
                const auto d = std::abs (detector[leadIndex[ch]]) * balanceGain[ch];
                detectorLevel[ch] = d;
                if constexpr (Feedback)
                    nextChannelGain[ch] = compressor.calcAttenuator (d * channelGain[ch], ch);
                else
                    channelGain[ch] = compressor.calcAttenuator (d, ch);
            }

            const auto x = channelData[ch][s];
            const auto sc = filteredDetector (ch, s);
            const auto planned = planGain (ch);
            const auto c = Linked ? linkedGain (planned, balanceScale[ch]) : planned;

            const auto w = writeIndex[ch];
            const auto v = audio[w];
            const auto out = (audioGain * v * c * wetGain + v * dry) * master;
            channelData[ch][s] = out;

            if (metersThisBlock)
            {
                const auto level = std::abs (detector[w]) * (Linked ? 1.0f : balanceGain[ch]);
                feedMeters (ch, meterShowsDetector ? level : std::abs (audioGain * v), std::abs (out), c * wet + dry);
            }

            storeAndAdvance (ch, x, detectorGain * sc);

            if constexpr (Feedback)
                channelGain[ch] = nextChannelGain[ch];
        }
    }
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
        nextChannelGain[0] = nextChannelGain[1] = compressor.calcAttenuator (outputRamp.current * channelGain[0] * juce::jmax (dS, dM), 0);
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
    wakePlanners();
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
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
                nextChannelGain[0] = compressor.calcAttenuator (dM * channelGain[0], 0);
                nextChannelGain[1] = compressor.calcAttenuator (dS * channelGain[1], 1);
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
}

// The auditions play the delayed detector signal; the audio ring keeps filling, so leaving
// the audition plays the right audio at once.
void ZephTeskAudioProcessor::ahead_LR_Audition (juce::AudioBuffer<float>& buffer)
{
    plannerIdle = true;
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
    {
        if (anyRampActive)
            applyRamp();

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
}

void ZephTeskAudioProcessor::ahead_MS_Audition (juce::AudioBuffer<float>& buffer)
{
    plannerIdle = true;
    const auto numSamples = buffer.getNumSamples();

    for (int s = 0; s < numSamples; ++s)
    {
        if (anyRampActive)
            applyRamp();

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

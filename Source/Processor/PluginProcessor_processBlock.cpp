// The block: turns the flags the listeners raised into coefficients, glides and routines,
// then hands the samples to the routine of the processing mode.

#include "PluginProcessor.h"

#include <cmath>
#include <utility>
#include <xmmintrin.h>

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    template <typename T>
    T load (const std::atomic<T>& value)
    {
        return value.load (relaxed);
    }

    bool consume (std::atomic<bool>& flag)
    {
        return flag.exchange (false, std::memory_order_acq_rel);
    }

    // A ramp at its target at once; a target that is not a number is never taken.
    void land (ZephRamp& ramp)
    {
        const auto target = load (ramp.target);
        if (std::isfinite (target))
            ramp.current = target;
    }

    // Starts a glide of `ramp` from its current value to its target over `length` samples.
    // Returns true when the glide runs; a ramp already at its target does not start.
    bool startGlide (ZephRamp& ramp, float length)
    {
        const auto target = load (ramp.target);
        const auto step = (target - ramp.current) / length;

        ramp.end = target;
        ramp.step = step;

        if (step == 0.0f || ! std::isfinite (step))
        {
            // A target that is not a number never starts a glide; a finite one is taken at once.
            land (ramp);
            return false;
        }

        ramp.endTest = step < 0.0f ? isGainSmaller : isGainGreater;
        return true;
    }

    bool advance (ZephRamp& ramp)
    {
        return ::advance (ramp, ramp.endTest);
    }
}

//==============================================================================
void ZephTeskAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto fs = (float) getSampleRate();

    // An empty block has no length to glide over; the flags wait for the next block.
    if (numSamples <= 0 || ! (fs > 0.0f))
        return;

    restartDelayAfterReset();

    blockChannels = juce::jmin (load (mainChannels), buffer.getNumChannels(), 2);
    metersThisBlock = gainMonitorsActive.load (std::memory_order_acquire);
    visualiserThisBlock = metersThisBlock && audioVisualiserActive.load (std::memory_order_acquire);
    meterShowsDetector = load (inputMonitorForSC);

    // A switch-on that raced with the end of a fade-out (which stores "off" after reading the
    // switch) must not leave the plug-in off with the fade-in still waiting.
    if (! processingActive.load (std::memory_order_acquire)
        && pluginOn.load (std::memory_order_acquire) && bypassFadeRequested.load (std::memory_order_acquire))
        processingActive.store (true, std::memory_order_release);

    if (! processingActive.load (std::memory_order_acquire))
    {
        beginMeterBlock (blockChannels > 0, numSamples);
        processSwitchedOff (buffer);
        return;
    }

    if (! buffer.hasBeenCleared())
        for (int ch = load (mainChannels); ch < juce::jmin (outputChannels, buffer.getNumChannels()); ++ch)
            buffer.clear (ch, 0, numSamples);

    // Coefficients, hold and lead are made for a sample rate: a new rate remakes them all.
    if (fs != coefficientRate)
    {
        coefficientRate = fs;
        for (auto* flag : { &followerChanged, &attackChanged, &releaseChanged, &holdChanged, &diodeChanged,
                            &autoReleaseChanged, &coefficientsChanged, &filterChanged, &lookAheadTimeChanged,
                            &anyRampChanged })
            flag->store (true, std::memory_order_release);
    }

    updateCoefficients (fs);

    // A new instance starts at its threshold; gliding there from the floor would pump.
    if (! thresholdSettled)
    {
        thresholdSettled = true;
        thresholdRamp.changed.store (false, relaxed);
        thresholdRamp.current = load (thresholdRamp.target);
        thresholdRamp.active = false;
        compressor.setTreshold (thresholdRamp.current);
    }

    startRamps (numSamples, fs);

    if (consume (modeChanged) || blockChannels != installedChannels)
        installRoutines();

    if (blockChannels <= 0)
    {
        beginMeterBlock (false, numSamples);
        return;
    }

    setChannelPointers (buffer);

    // Without a detector the block passes unchanged, but never out of its delay, and no meter
    // hears it.
    const auto detector = setDetectorPointers (buffer);
    beginMeterBlock (detector, numSamples);

    if (! detector)
    {
        if (lookAheadLive)
            delayOnly (buffer, false, false);
        return;
    }

    (this->*processRoutine) (buffer);

    if (filterOnThisBlock)
        sideChainFilter.snapToZero (blockChannels);
}

// Once per block, when it is known whether the block feeds the registered displays.
void ZephTeskAudioProcessor::beginMeterBlock (bool feeds, int numSamples) noexcept
{
    gainMonitorsFeed.beginBlock (feeds && metersThisBlock, numSamples);
    audioVisualiserFeed.beginBlock (feeds && visualiserThisBlock, numSamples);
}

//==============================================================================
void ZephTeskAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    settleFades();

    // No meter hears this block: the next one that does starts its frames afresh.
    beginMeterBlock (false, buffer.getNumSamples());

    restartDelayAfterReset();

    const bool lookAhead = lookAheadOn.load (std::memory_order_acquire) && lookAheadLength > 0;
    enterLookAhead (lookAhead);

    blockChannels = juce::jmin (load (mainChannels), buffer.getNumChannels(), 2);
    if (! lookAhead)
    {
        AudioProcessor::processBlockBypassed (buffer, midi);
        return;
    }

    // The framework's bypass has no delay and asserts while latency is reported; a host's
    // empty block (a parameter flush) has nothing to delay anyway.
    if (blockChannels <= 0 || buffer.getNumSamples() <= 0)
        return;

    juce::ScopedNoDenormals noDenormals;

    for (int ch = blockChannels; ch < juce::jmin (outputChannels, buffer.getNumChannels()); ++ch)
        buffer.clear (ch, 0, buffer.getNumSamples());

    delayWithDetector (buffer, false);
}

// While the host bypasses, the host plays the dry signal: the plug-in's own fades (the start-up
// fade-in above all) land at once, so that the first processed block goes on from the dry
// signal instead of dipping to silence.
void ZephTeskAudioProcessor::settleFades() noexcept
{
    if (! bypassFadeRequested.load (std::memory_order_acquire) && ! bypassFadeActive)
        return;

    consume (bypassFadeRequested);
    for (auto* ramp : fadeRamps())
    {
        land (*ramp);
        ramp->active = ramp->fadeActive = false;
        ramp->changed.store (false, relaxed);
    }

    startDryCompanion (false);
    bypassFadeActive = false;
    processingActive.store (pluginOn.load (std::memory_order_acquire), std::memory_order_release);
}

// What the delay held when the host reset would come out in front of the audio the host plays
// next: the delay starts again from silence, as when it is switched on.
void ZephTeskAudioProcessor::restartDelayAfterReset() noexcept
{
    if (! delayStale.load (std::memory_order_relaxed) || ! consume (delayStale))
        return;

    if (lookAheadLive)
    {
        lookAheadLive = false;
        enterLookAhead (true);
    }
}

void ZephTeskAudioProcessor::delayWithDetector (juce::AudioBuffer<float>& buffer, bool feedTheMeters) noexcept
{
    setChannelPointers (buffer);
    detectorBusIndex = load (sideChainSource) != 0 ? 1 : 0;
    const bool detector = setDetectorPointers (buffer);
    delayOnly (buffer, feedTheMeters, detector);

    if (detector && filterOnThisBlock)
        sideChainFilter.snapToZero (blockChannels);
}

void ZephTeskAudioProcessor::processSwitchedOff (juce::AudioBuffer<float>& buffer) noexcept
{
    const bool lookAhead = load (processingMode) >= 6 && lookAheadLength > 0;
    enterLookAhead (lookAhead);

    if (lookAhead && blockChannels > 0)
    {
        // The delay holds while switched off, and the detector ring keeps listening, so that
        // switching on compresses what comes out of the delay from the first sample.
        delayWithDetector (buffer, metersThisBlock);
        return;
    }

    if (! metersThisBlock)
        return;

    const auto gain = wetRamp.current + dryCurrent;

    for (int s = 0; s < buffer.getNumSamples(); ++s)
        for (int ch = 0; ch < blockChannels; ++ch)
            feedMeters (ch, 0.0f, 0.0f, gain);
}

void ZephTeskAudioProcessor::updateCoefficients (float fs) noexcept
{
    // Ratio and knee are applied here, on the audio thread, so the curve has one writer.
    if (consume (curveChanged))
    {
        compressor.knee.exchange (load (kneeValue));
        compressor.setRatio (load (ratioValue));
    }

    if (! consume (coefficientsChanged))
        return;

    const bool autoReleaseWasEngaged = compressor.autoReleaseEngaged;

    if (consume (followerChanged))
        compressor.setFollowerMode (load (followerValue));
    if (consume (attackChanged))
        compressor.setAttackTime (load (attackTime), fs);
    if (consume (releaseChanged))
        compressor.setReleaseTime (load (releaseTime), fs);
    if (consume (holdChanged))
        compressor.setHoldTime (load (holdTime), fs);
    if (consume (diodeChanged))
        compressor.setDiode (load (diodeValue), fs);
    if (consume (autoReleaseChanged))
        compressor.setAutoRelease (load (autoReleaseValue), fs);

    if (compressor.autoReleaseEngaged && ! autoReleaseWasEngaged)
        compressor.takeUpAutoRelease();
}

void ZephTeskAudioProcessor::startRamps (int numSamples, float fs) noexcept
{
    if (! consume (anyRampChanged))
        return;

    sideChainFilter.select (load (filterType));

    const auto length = 2.0f * (float) numSamples;
    if (bypassFadeRequested.load (std::memory_order_acquire))
    {
        // The fade takes over from the current values: running glides stop, and the
        // threshold lands on its target instead of being left mid-glide.
        for (auto* ramp : fadeRamps())
        {
            ramp->active = false;
            ramp->changed.store (false, relaxed);
        }

        consume (bypassFadeRequested);

        thresholdRamp.changed.store (false, relaxed);
        thresholdRamp.active = false;
        if (thresholdRamp.current != load (thresholdRamp.target))
        {
            thresholdRamp.current = load (thresholdRamp.target);
            compressor.setTreshold (thresholdRamp.current);
        }

        bypassFadeActive = false;
        for (auto* ramp : fadeRamps())
        {
            ramp->fadeActive = startGlide (*ramp, length);
            bypassFadeActive = bypassFadeActive || ramp->fadeActive;
        }

        startDryCompanion (wetRamp.fadeActive);

        if (bypassFadeActive)
            anyRampActive = true;
        else
            processingActive.store (pluginOn.load (relaxed), std::memory_order_release);
    }

    for (auto* ramp : { &audioInputRamp, &detectorInputRamp, &outputRamp, &masterRamp, &balanceRamp, &wetRamp, &thresholdRamp })
    {
        if (! consume (ramp->changed))
            continue;

        ramp->active = startGlide (*ramp, length);
        anyRampActive = anyRampActive || ramp->active;

        if (ramp == &wetRamp)
        {
            startDryCompanion (wetRamp.active);
        }
        else if (ramp == &balanceRamp && ! balanceRamp.active)
        {
            setBalance (balanceRamp.current);
        }
        else if (ramp == &thresholdRamp && ! thresholdRamp.active)
        {
            compressor.setTreshold (thresholdRamp.current);
        }
    }

    if (consume (lookAheadTimeChanged))
    {
        auto ms = load (lookAheadTime);
        ms = std::isfinite (ms) ? juce::jmax (0.0f, ms) : 0.0f;

        // At least one sample, at most N - 1 (none without rings).
        const auto samples = (int) std::nearbyint (juce::jmin (fs * 0.001f * ms, 1.0e7f));
        const auto lead = juce::jmin (juce::jmax (1, samples), juce::jmax (0, lookAheadLength - 1));

        lookAheadRamp.target.store ((float) lead, relaxed);
        lookAheadRamp.end = (float) lead;
        lookAheadRamp.step = (float) (lead - lookAheadLead) / length;
        lookAheadRamp.active = lookAheadRamp.step != 0.0f;

        if (lookAheadRamp.active)
        {
            lookAheadRamp.endTest = lookAheadRamp.step < 0.0f ? isGainSmaller : isGainGreater;
            anyRampActive = true;
        }
    }

    if (consume (filterChanged))
        sideChainFilter.design (2, load (filterFrequency), fs);
}

// The dry factor follows the wet glide as 1 - wet and lands on its own target at the end.
void ZephTeskAudioProcessor::startDryCompanion (bool wetGliding) noexcept
{
    // As for the wet glide, a target that is not a number (a host's automation) is not taken.
    const auto target = load (dryTarget);
    if (! std::isfinite (target))
        return;

    dryEnd = target;
    if (! wetGliding)
        dryCurrent = dryEnd;
}

//==============================================================================
bool ZephTeskAudioProcessor::glidesAlone (const ZephRamp& ramp) const noexcept
{
    if (bypassFadeActive || ! ramp.active)
        return false;

    for (const auto* other : { &audioInputRamp, &detectorInputRamp, &outputRamp, &masterRamp, &balanceRamp, &thresholdRamp, &lookAheadRamp, &wetRamp })
        if (other != &ramp && other->active)
            return false;

    return true;
}

// While the threshold's glide is the only one running, a stretch takes it: its steps for up
// to `offered` samples, as applyRamp would make them, go to thresholdScratch (sample i's in
// [i]), up to the glide's last. The routine then makes each sample's curve from them and
// sets the last at the end. Returns the samples taken, 0 when other ramps run.
int ZephTeskAudioProcessor::glideThreshold (int offered) noexcept
{
    if (! glidesAlone (thresholdRamp))
        return 0;

    // The end test known, each step needs no call; the glide steps in locals, which the
    // stores to the scratch cannot touch.
    struct { float current, step, end; } glide { thresholdRamp.current, thresholdRamp.step, thresholdRamp.end };
    bool active = true;
    int n = 0;
    const auto run = [&] (auto ends, bool monotone) { n = glideSteps (glide, ends, monotone, thresholdScratch, offered, active); };

    if (thresholdRamp.endTest == &isGainSmaller)
        run ([] (const float& a, const float& b) { return isGainSmaller (a, b); }, true);
    else if (thresholdRamp.endTest == &isGainGreater)
        run ([] (const float& a, const float& b) { return isGainGreater (a, b); }, true);
    else
        run (thresholdRamp.endTest, false);

    thresholdRamp.current = glide.current;
    thresholdRamp.active = active;

    anyRampActive = thresholdRamp.active;
    thresholdGlide = thresholdScratch;
    return n;
}

// Up to n steps of the lead's glide, while it runs, each as applyRamp makes one; with `leads`,
// the lead after step i goes to leads[i] (for i < n). The end test is told apart once, and the
// glide kept in locals. The number of steps made.
int ZephTeskAudioProcessor::stepLeads (int n, int* leads) noexcept
{
    auto current = lookAheadRamp.current;
    const auto step = lookAheadRamp.step, end = lookAheadRamp.end;
    auto lead = lookAheadLead;
    int i = 0;

    const auto run = [&] (auto ends)
    {
        while (i < n)
        {
            current += step;
            lead = _mm_cvtss_si32 (_mm_set_ss (current));   // half to even, as nearbyint, without its call
            const auto ended = ends ((float) lead, end);
            if (ended)
            {
                current = end;
                lead = (int) end;
            }
            if (++i < n && leads != nullptr)
                leads[i] = lead;
            if (ended)
            {
                lookAheadRamp.active = false;
                break;
            }
        }
    };

    if (lookAheadRamp.endTest == &isGainSmaller)
        run ([] (const float& a, const float& b) { return isGainSmaller (a, b); });
    else if (lookAheadRamp.endTest == &isGainGreater)
        run ([] (const float& a, const float& b) { return isGainGreater (a, b); });
    else
        run (lookAheadRamp.endTest);

    lookAheadRamp.current = current;
    lookAheadLead = lead;
    return i;
}

// Steps the lead's glide over up to `offered` samples when it runs alone and the channels'
// positions agree, keeping the lead each sample's planner call sees; the number of samples.
// Those read no detector position written within them: the stretch stays below the ring
// less the longest lead it sees.
int ZephTeskAudioProcessor::glideLead (int offered) noexcept
{
    if (! glidesAlone (lookAheadRamp))
        return 0;

    if (channelLead[1] != channelLead[0] || writeIndex[1] != writeIndex[0])
        return 0;

    const auto longest = juce::jmax (channelLead[0], lookAheadLead, (int) lookAheadRamp.end);
    const auto n = juce::jmin (offered, lookAheadLength - longest);
    if (n <= 0)
        return 0;

    // Up to the sample whose step ends the glide: the ones after it hold the lead.
    leadScratch[0] = channelLead[0];
    const auto taken = stepLeads (n, leadScratch);

    anyRampActive = lookAheadRamp.active;
    leadGlides = true;
    return taken;
}

void ZephTeskAudioProcessor::applyRamp() noexcept
{
    if (bypassFadeActive)
    {
        bool fading = false;

        for (auto* ramp : fadeRamps())
            if (ramp->fadeActive)
            {
                ramp->fadeActive = advance (*ramp);
                fading = fading || ramp->fadeActive;
            }

        dryCurrent = wetRamp.fadeActive ? 1.0f - wetRamp.current : dryEnd;

        if (! fading)
        {
            processingActive.store (pluginOn.load (relaxed), std::memory_order_release);
            bypassFadeActive = false;
        }

        return;
    }

    for (auto* ramp : { &audioInputRamp, &detectorInputRamp, &outputRamp, &masterRamp })
        if (ramp->active)
            ramp->active = advance (*ramp);

    if (balanceRamp.active)
    {
        balanceRamp.active = advance (balanceRamp);
        setBalance (balanceRamp.current);
    }

    if (thresholdRamp.active)
    {
        thresholdRamp.active = advance (thresholdRamp);
        compressor.setTreshold (thresholdRamp.current);
    }

    if (lookAheadRamp.active)
        stepLeads (1, nullptr);

    if (wetRamp.active)
    {
        wetRamp.active = advance (wetRamp);
        dryCurrent = wetRamp.active ? 1.0f - wetRamp.current : dryEnd;
    }

    anyRampActive = anyRampRuns();
}

bool ZephTeskAudioProcessor::anyRampRuns() const noexcept
{
    return bypassFadeActive || audioInputRamp.active || detectorInputRamp.active || outputRamp.active || masterRamp.active
        || balanceRamp.active || thresholdRamp.active || lookAheadRamp.active || wetRamp.active;
}

// Balance in dB: negative values lower the right channel's share, positive the left's.
void ZephTeskAudioProcessor::setBalance (float b) noexcept
{
    // Balance exists only in stereo: a mono detector and audition stay unscaled, and the
    // parameter's value comes back with the second channel.
    if (blockChannels < 2)
    {
        balanceScale[0] = balanceScale[1] = 1.0f;
        balanceGain[0] = balanceGain[1] = 1.0f;
        return;
    }

    if (b <= -96.0f)
    {
        balanceScale[0] = 1.0f; balanceScale[1] = 0.0f;
        balanceGain[0] = 1.0f;  balanceGain[1] = 0.0f;
    }
    else if (b < 0.0f)
    {
        const auto share = b / 96.0f + 1.0f;
        balanceScale[0] = 1.0f; balanceScale[1] = share;
        balanceGain[0] = 1.0f;  balanceGain[1] = juce::jmin (std::pow (10.0f, b / 20.0f), share);
    }
    else if (b < 96.0f)
    {
        const auto share = 1.0f - b / 96.0f;
        balanceScale[0] = share; balanceScale[1] = 1.0f;
        balanceGain[0] = juce::jmin (std::pow (10.0f, -b / 20.0f), share); balanceGain[1] = 1.0f;
    }
    else
    {
        balanceScale[0] = 0.0f; balanceScale[1] = 1.0f;
        balanceGain[0] = 0.0f;  balanceGain[1] = 1.0f;
    }
}

//==============================================================================
void ZephTeskAudioProcessor::setChannelPointers (juce::AudioBuffer<float>& buffer) noexcept
{
    for (int ch = 0; ch < blockChannels; ++ch)
        channelData[ch] = buffer.getWritePointer (ch);
}

bool ZephTeskAudioProcessor::setDetectorPointers (juce::AudioBuffer<float>& buffer) noexcept
{
    // A side chain chosen while the host keeps the bus disabled has no channels: the bus is
    // never read.
    detectorChannels = juce::jmin (getChannelCountOfBus (true, detectorBusIndex), 2);
    if (detectorChannels <= 0 || blockChannels <= 0)
        return false;

    for (int ch = 0; ch < 2; ++ch)
    {
        const auto index = getChannelIndexInProcessBlockBuffer (true, detectorBusIndex, ch % detectorChannels);
        if (index < 0 || index >= buffer.getNumChannels())
            return false;

        detectorData[ch] = buffer.getReadPointer (index);
    }

    // A filter switched on again starts from silence, not from what it heard before.
    const bool filterWasOn = std::exchange (filterOnThisBlock, load (filterOn));
    if (filterOnThisBlock && ! filterWasOn)
        sideChainFilter.reset();

    return true;
}

// Cost of the audio path: stereo 48 kHz in 512-sample blocks through processBlock for each
// processing mode without look-ahead, linked and unlinked, with each option on its own and all
// of them together (side-chain filter, automatic release, hold, level follower, dry/wet below
// 100 %, balance), on a signal below the threshold and on one that compresses; the default
// preset at a -20 dB threshold on stereo noise, both through processBlock and through the
// built VST3 bundle loaded the way a DAW loads it (so the wrapper's cost counts); and the
// framework's own compressor at the same threshold, ratio, attack and release on each signal
// as the baseline. After the usual table a summary gives ns per stereo frame, the real-time
// factor and the ratio to the baseline on the same signal.
//
// Look-ahead: modes 6 (left/right), 8 (left/right audition), 9 (mid/side) and 11 (mid/side
// audition) at 48 and 192 kHz with leads of 1, 10 and 100 ms, on a steady compressing tone and
// on bursts of noise, each against the same mode without look-ahead at the same rate and signal; a second summary gives ns per stereo frame,
// the ratio to the mode without look-ahead and the worst single 512-sample block as a
// fraction of its real-time duration; the runs marked "100ms<->1ms" glide the lead to 1 ms and
// back once a second. The planners alone (the plain one the engine started with, one sample at
// a time, and the engine's own, in the stretches the engine hands it) are timed on the gains a
// follower makes of the same programs. The side-chain filter alone takes stretches of 64 and
// 256 samples of both channels, in 128- and 256-bit registers.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"
#include "Processor/ZephGainPlanner.h"
#include "Processor/ZephGainPlannerReference.h"
#include "Processor/ZephSideChainFilter.h"

#include "HostBundle.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int inputBlocks = 94;   // about one second, played in a loop

    constexpr float thresholdDb = -20.0f;
    constexpr float ratioKnob = 4.2144203f;   // 4:1
    constexpr float ratio = 4.0f;
    constexpr float attackMs = 10.0f;
    constexpr float releaseMs = 100.0f;

    enum class Signal { below, compressing, noise };

    const char* signalName (Signal s)
    {
        return s == Signal::below ? "below" : s == Signal::compressing ? "compressing" : "noise";
    }

    // Two tones per channel, below the threshold (peaks about -26 dB) or well above it with a
    // slow swell, so the follower keeps moving; or white noise with peaks at -6 dB, different
    // on each channel, which keeps the default preset compressing at -20 dB.
    const juce::AudioBuffer<float>& input (Signal s)
    {
        static std::map<Signal, juce::AudioBuffer<float>> cache;
        auto& buffer = cache[s];

        if (buffer.getNumSamples() == 0)
        {
            buffer.setSize (2, inputBlocks * blockSize);
            std::mt19937 random (11);
            std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto t = (double) i / rate;
                const auto swell = s == Signal::below ? 0.025 : 0.45 * (1.0 + 0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * t));
                for (int ch = 0; ch < 2; ++ch)
                {
                    if (s == Signal::noise)
                    {
                        buffer.setSample (ch, i, noise (random));
                        continue;
                    }

                    const auto f = ch == 0 ? 440.0 : 554.37;
                    const auto v = swell * (std::sin (2.0 * juce::MathConstants<double>::pi * f * t)
                                            + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.01 * f * t));
                    buffer.setSample (ch, i, (float) v);
                }
            }
        }

        return buffer;
    }

    void copyBlock (juce::AudioBuffer<float>& block, const juce::AudioBuffer<float>& source, int index)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, source, ch, index * blockSize, blockSize);
    }

    // The options, one at a time on top of a mode, or all of them together.
    // `glides` moves the threshold by 1 dB every block, so that its glide never ends.
    enum class Option { none, filter, autoRelease, longAutoRelease, hold, levelFollower, dryWet, balance, all, glides };

    const char* optionName (Option o)
    {
        switch (o)
        {
            case Option::filter:        return "filter";
            case Option::autoRelease:   return "autorel";
            case Option::longAutoRelease: return "autorel-long";
            case Option::hold:          return "hold";
            case Option::levelFollower: return "level";
            case Option::dryWet:        return "drywet";
            case Option::balance:       return "balance";
            case Option::all:           return "all";
            case Option::glides:        return "glides";
            case Option::none:          break;
        }
        return "plain";
    }

    struct Config
    {
        int mode;
        bool linked;
        Option option;
        Signal signal;
    };

    void set (ZephTeskAudioProcessor& p, const juce::String& id, float plain)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    // Runs a processor (ours or a hosted one) on a looped signal, past its start-up fade and
    // first glides; `everyBlock` runs before each block.
    void runBlocks (benchmark::State& state, juce::AudioProcessor& p, Signal s, const std::function<void (int)>& everyBlock = {})
    {
        const auto& source = input (s);
        juce::AudioBuffer<float> block (juce::jmax (2, p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
        block.clear();
        juce::MidiBuffer midi;
        int index = 0;

        for (int i = 0; i < 20; ++i, index = (index + 1) % inputBlocks)
        {
            copyBlock (block, source, index);
            p.processBlock (block, midi);
        }

        for (auto _ : state)
        {
            if (everyBlock)
                everyBlock (index);
            copyBlock (block, source, index);
            p.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
            index = (index + 1) % inputBlocks;
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    void engine (benchmark::State& state, Config c)
    {
        ZephTeskAudioProcessor p;
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);

        const auto on = [&c] (Option o) { return c.option == o || c.option == Option::all; };

        set (p, THRESH_ID_04, thresholdDb);
        set (p, RATIO_ID_05, ratioKnob);
        set (p, ATTACK_ID_07, attackMs);
        // A long release with the default preset's diode brings the release coefficient close
        // to 1, where the automatic release takes the division instead of its polynomial.
        const bool longRelease = c.option == Option::longAutoRelease;
        set (p, RELEASE_ID_08, longRelease ? 1000.0f : releaseMs);
        set (p, DIODE_ID_12, longRelease ? -0.45f : -1.0f);
        set (p, AUTO_REL_ID_09, on (Option::autoRelease) || longRelease ? 1.0f : 0.0f);
        set (p, FILTER_ON_OFF_ID_15, on (Option::filter) ? 1.0f : 0.0f);
        set (p, FILTER_TYPE_ID_14, 0.0f);
        set (p, FILTER_FREQ_ID_13, 100.0f);
        set (p, HOLD_ID_10, on (Option::hold) ? 120.0f : 0.0f);   // about 20 ms
        set (p, FOLLOWER_ID_11, on (Option::levelFollower) ? 0.0f : 1.0f);
        set (p, DRYWET_ID_19, on (Option::dryWet) ? 60.0f : 100.0f);
        set (p, CH_BALLANCE_ID_17, on (Option::balance) ? 6.0f : 0.0f);
        set (p, CHAN_TYPE_ID_16, c.mode >= 3 ? 1.0f : 0.0f);
        set (p, FBACK_ID_03, (c.mode == 1 || c.mode == 4) ? 1.0f : 0.0f);
        set (p, CH_LINK_ID_18, c.linked ? 1.0f : 0.0f);
        p.apvts.state.setProperty (AUDITION_ID, c.mode == 2 || c.mode == 5, nullptr);

        if (c.option == Option::glides)
            runBlocks (state, p, c.signal, [&p] (int index) { set (p, THRESH_ID_04, thresholdDb - (float) (index % 2)); });
        else
            runBlocks (state, p, c.signal);
    }

    // The default preset as a new instance loads it, at a -20 dB threshold.
    void defaultPreset (benchmark::State& state, Signal s)
    {
        ZephTeskAudioProcessor p;
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);
        set (p, THRESH_ID_04, thresholdDb);
        runBlocks (state, p, s);
    }

    void defaultPresetThroughTheBundle (benchmark::State& state, Signal s)
    {
        auto plugin = HostBundle::load (rate, blockSize);
        if (plugin == nullptr)
        {
            state.SkipWithError ("the bundle does not load");
            return;
        }

        auto* threshold = plugin->getParameters()[3];
        threshold->setValueNotifyingHost ((thresholdDb + 60.0f) / 60.0f);   // -60..0 dB
        plugin->prepareToPlay (rate, blockSize);
        runBlocks (state, *plugin, s);
        plugin->releaseResources();
    }

    void baseline (benchmark::State& state, Signal s)
    {
        juce::dsp::Compressor<float> compressor;
        compressor.setThreshold (thresholdDb);
        compressor.setRatio (ratio);
        compressor.setAttack (attackMs);
        compressor.setRelease (releaseMs);
        compressor.prepare ({ rate, (juce::uint32) blockSize, 2 });

        const auto& source = input (s);
        juce::AudioBuffer<float> block (2, blockSize);
        int index = 0;

        for (auto _ : state)
        {
            copyBlock (block, source, index);
            juce::dsp::AudioBlock<float> audio (block);
            compressor.process (juce::dsp::ProcessContextReplacing<float> (audio));
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
            index = (index + 1) % inputBlocks;
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    //==========================================================================
    enum class Program { tone, bursts };

    const char* programName (Program s) { return s == Program::tone ? "tone" : "bursts"; }

    // One second of a program at a rate: a steady 1 kHz tone at -6 dB (compressing), or
    // bursts of white noise (60 ms every 250 ms at random levels up to 0 dB, quiet noise in
    // between), different on each channel.
    const juce::AudioBuffer<float>& program (Program s, int sampleRate)
    {
        static std::map<std::pair<int, int>, juce::AudioBuffer<float>> cache;
        auto& buffer = cache[{ (int) s, sampleRate }];

        if (buffer.getNumSamples() == 0)
        {
            const int blocks = sampleRate / blockSize;
            buffer.setSize (2, blocks * blockSize);
            std::mt19937 random (7);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            std::uniform_real_distribution<float> level (0.1f, 1.0f);
            const int burstLength = sampleRate * 60 / 1000;
            const int period = sampleRate / 4;
            float burstLevel = 0.5f;

            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                if (i % period == 0)
                    burstLevel = level (random);

                for (int ch = 0; ch < 2; ++ch)
                {
                    float v;
                    if (s == Program::tone)
                        v = 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / sampleRate + ch);
                    else
                        v = noise (random) * (i % period < burstLength ? burstLevel : 0.01f);
                    buffer.setSample (ch, i, v);
                }
            }
        }

        return buffer;
    }

    struct LookAheadConfig
    {
        int sampleRate;
        int mode;       // 0..11; 6 and above run the delay
        int leadMs;
        Program signal;
        bool leadGlides = false;   // the lead glides to 1 ms and back once a second
    };

    // Worst single block of each look-ahead run, in ns.
    std::map<std::string, double> worstBlockNs;

    std::string lookAheadName (const LookAheadConfig& c)
    {
        auto name = std::string (c.mode >= 6 ? "lookahead" : "plain") + "/rate:" + std::to_string (c.sampleRate / 1000) + "k/mode:"
                  + std::to_string (c.mode);
        if (c.mode >= 6)
            name += "/lead:" + std::to_string (c.leadMs) + (c.leadGlides ? "ms<->1ms" : "ms");
        return name + "/" + programName (c.signal);
    }

    void lookAhead (benchmark::State& state, LookAheadConfig c)
    {
        ZephTeskAudioProcessor p;
        p.setRateAndBufferSizeDetails (c.sampleRate, blockSize);
        p.prepareToPlay (c.sampleRate, blockSize);

        set (p, THRESH_ID_04, thresholdDb);
        set (p, RATIO_ID_05, ratioKnob);
        set (p, ATTACK_ID_07, attackMs);
        set (p, RELEASE_ID_08, releaseMs);
        set (p, CHAN_TYPE_ID_16, c.mode % 6 >= 3 ? 1.0f : 0.0f);
        p.apvts.state.setProperty (LAHEAD_BUTTON_ID, c.mode >= 6, nullptr);
        p.apvts.state.setProperty (AUDITION_ID, c.mode % 3 == 2, nullptr);
        p.apvts.state.setProperty (LAHEAD_SLIDER_ID, (double) c.leadMs, nullptr);

        const auto& source = program (c.signal, c.sampleRate);
        const int blocks = source.getNumSamples() / blockSize;
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int index = 0;

        // Past the start-up fade, the lead glide and a full delay.
        for (int i = 0; i < 2 * blocks; ++i, index = (index + 1) % blocks)
        {
            copyBlock (block, source, index);
            p.processBlock (block, midi);
        }

        // The program loops, so every block of it comes back with the engine in about the
        // same state: each block's cost is its fastest pass (a pass that was interrupted by
        // the rest of the machine says nothing about the engine), and the worst block is the
        // dearest of those.
        std::vector<double> blockNs ((size_t) blocks, 1.0e300);
        for (auto _ : state)
        {
            if (c.leadGlides && (index == 0 || index == blocks / 2))
                p.apvts.state.setProperty (LAHEAD_SLIDER_ID, index == 0 ? 1.0 : (double) c.leadMs, nullptr);

            copyBlock (block, source, index);
            const auto start = std::chrono::steady_clock::now();
            p.processBlock (block, midi);
            const auto ns = (double) std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now() - start).count();
            blockNs[(size_t) index] = std::min (blockNs[(size_t) index], ns);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
            index = (index + 1) % blocks;
        }

        double worst = 0.0;
        for (auto ns : blockNs)
            if (ns < 1.0e300)
                worst = std::max (worst, ns);

        worstBlockNs[lookAheadName (c)] = worst;
        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // The gains the audio path's follower makes of a program (left channel, 4:1 at -20 dB).
    const std::vector<float>& followerGains (Program s, int sampleRate)
    {
        static std::map<std::pair<int, int>, std::vector<float>> cache;
        auto& gains = cache[{ (int) s, sampleRate }];

        if (gains.empty())
        {
            ZephCompressor c;
            c.setTreshold (ZephTeskAudioProcessor::normalisedThreshold (thresholdDb));
            c.setRatio (ratio);
            c.setDiode (-1.0f, (float) sampleRate);
            c.setAttackTime (attackMs, (float) sampleRate);
            c.setReleaseTime (releaseMs, (float) sampleRate);

            const auto& source = program (s, sampleRate);
            for (int i = 0; i < source.getNumSamples(); ++i)
                gains.push_back (c.calcAttenuator (std::abs (source.getSample (0, i)), 0));
        }

        return gains;
    }

    struct PlannerConfig
    {
        bool reference;
        int sampleRate, leadMs;
        Program signal;
    };

    // The side-chain filter alone on both channels of the compressing signal, in stretches of a
    // given length, in 128-bit or (where the processor has them) 256-bit registers.
    void sideChainFilter (benchmark::State& state, int length, bool wide)
    {
        const auto& source = input (Signal::compressing);
        ZephSideChainFilter filter;
        filter.wideLanes = wide && ZephSideChainFilter::hasWideLanes();
        filter.design (2, 100.0f, rate);
        filter.select (ZephSideChainFilter::highPass);
        std::vector<float> out[2] { std::vector<float> ((size_t) length), std::vector<float> ((size_t) length) };
        int start = 0;

        for (auto _ : state)
        {
            if (start + length > source.getNumSamples())
                start = 0;
            filter.process (source.getReadPointer (0, start), source.getReadPointer (1, start), out[0].data(), out[1].data(), length);
            benchmark::DoNotOptimize (out[0].data());
            benchmark::DoNotOptimize (out[1].data());
            start += length;
        }

        state.SetItemsProcessed (state.iterations() * length);
    }

    std::string plannerName (const PlannerConfig& c)
    {
        return std::string ("planner/") + (c.reference ? "plain" : "bounded") + "/rate:" + std::to_string (c.sampleRate / 1000)
             + "k/lead:" + std::to_string (c.leadMs) + "ms/" + programName (c.signal);
    }

    template <typename Planner>
    void planner (benchmark::State& state, PlannerConfig c)
    {
        const int n = (int) std::lround (0.2 * c.sampleRate);
        const int lead = std::max (1, (int) std::lround (c.sampleRate * 0.001 * c.leadMs));
        Planner p;
        p.prepare (n);
        const auto& gains = followerGains (c.signal, c.sampleRate);
        int w = 0;
        std::size_t t = 0;
        std::vector<float> stretch ((size_t) blockSize);

        for (auto _ : state)
        {
            float sum = 0.0f;

            // The audio path's planner takes stretches of at most the lead, as the engine
            // hands them over; the plain one takes one sample at a time.
            if constexpr (std::is_same_v<Planner, ZephGainPlanner>)
            {
                for (int i = 0; i < blockSize;)
                {
                    const auto length = std::min ({ lead, blockSize - i, (int) (gains.size() - t) });
                    std::copy (gains.begin() + (std::ptrdiff_t) t, gains.begin() + (std::ptrdiff_t) t + length, stretch.begin());
                    const auto k = w + lead >= n ? w + lead - n : w + lead;
                    p.process (stretch.data(), length, w, k, lead);
                    sum += stretch[(size_t) length - 1];
                    w = w + length >= n ? w + length - n : w + length;
                    t = t + (size_t) length == gains.size() ? 0 : t + (size_t) length;
                    i += length;
                }
            }
            else
            {
                for (int i = 0; i < blockSize; ++i)
                {
                    const auto k = w + lead >= n ? w + lead - n : w + lead;
                    sum += p.process (gains[t], w, k, lead);
                    w = w + 1 == n ? 0 : w + 1;
                    t = t + 1 == gains.size() ? 0 : t + 1;
                }
            }

            benchmark::DoNotOptimize (sum);
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
    }

    // Keeps each run's time per block for the summary.
    class SummaryReporter : public benchmark::ConsoleReporter
    {
    public:
        void ReportRuns (const std::vector<Run>& runs) override
        {
            // With repetitions the fastest one counts: on a shared machine the others measure
            // the neighbours too.
            for (const auto& run : runs)
                if (run.run_type == Run::RT_Iteration && ! run.error_occurred)
                {
                    const auto ns = run.GetAdjustedRealTime() * 1.0e9 / benchmark::GetTimeUnitMultiplier (run.time_unit) / blockSize;
                    const auto name = run.run_name.function_name;
                    const auto found = nsPerFrame.find (name);
                    if (found == nsPerFrame.end() || ns < found->second)
                        nsPerFrame[name] = ns;
                }

            ConsoleReporter::ReportRuns (runs);
        }

        std::map<std::string, double> nsPerFrame;
    };

    std::string engineName (const Config& c)
    {
        return std::string ("engine/mode:") + std::to_string (c.mode) + (c.linked ? "/linked/" : "/unlinked/")
             + optionName (c.option) + "/" + signalName (c.signal);
    }

    std::string defaultPresetName (bool bundle, Signal s)
    {
        return std::string (bundle ? "bundle" : "engine") + "/default-preset/" + signalName (s);
    }

    std::string baselineName (Signal s) { return std::string ("baseline/dsp_Compressor/") + signalName (s); }

    // The plug-in reads and writes its preferences and presets under the home folder: give
    // the benchmark a throw-away one.
    std::string isolateHome()
    {
        std::string pattern = "/tmp/zephTesk-bench-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        setenv ("HOME", pattern.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
        return pattern;
    }
}

int main (int argc, char** argv)
{
    const auto home = isolateHome();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;

        const Signal signals[] { Signal::below, Signal::compressing, Signal::noise };

        std::vector<Config> configs;
        for (auto s : { Signal::below, Signal::compressing })
            for (int mode = 0; mode < 6; ++mode)
                for (bool linked : { false, true })
                    for (auto option : { Option::none, Option::filter, Option::autoRelease, Option::longAutoRelease, Option::hold, Option::levelFollower,
                                         Option::dryWet, Option::balance, Option::all, Option::glides })
                        configs.push_back ({ mode, linked, option, s });

        for (auto s : signals)
            benchmark::RegisterBenchmark (baselineName (s).c_str(), baseline, s)->Unit (benchmark::kMicrosecond);

        for (auto s : { Signal::noise, Signal::below })
        {
            benchmark::RegisterBenchmark (defaultPresetName (false, s).c_str(), defaultPreset, s)->Unit (benchmark::kMicrosecond);
            benchmark::RegisterBenchmark (defaultPresetName (true, s).c_str(), defaultPresetThroughTheBundle, s)->Unit (benchmark::kMicrosecond);
        }

        for (const auto& c : configs)
            benchmark::RegisterBenchmark (engineName (c).c_str(), engine, c)->Unit (benchmark::kMicrosecond);

        std::vector<LookAheadConfig> lookAheadConfigs;
        for (int sampleRate : { 48000, 192000 })
            for (auto s : { Program::tone, Program::bursts })
                for (int mode : { 6, 8, 9, 11 })
                {
                    lookAheadConfigs.push_back ({ sampleRate, mode - 6, 0, s });
                    for (int lead : { 1, 10, 100 })
                        lookAheadConfigs.push_back ({ sampleRate, mode, lead, s });
                    lookAheadConfigs.push_back ({ sampleRate, mode, 100, s, true });
                }

        for (int length : { 64, 256 })
            for (bool wide : { false, true })
                benchmark::RegisterBenchmark ((std::string ("filter/stretch:") + std::to_string (length) + (wide ? "/wide" : "/narrow")).c_str(),
                                              sideChainFilter, length, wide);

        std::vector<PlannerConfig> plannerConfigs;
        for (int sampleRate : { 48000, 192000 })
            for (auto s : { Program::tone, Program::bursts })
                for (int lead : { 1, 10, 100 })
                    for (bool reference : { true, false })
                        plannerConfigs.push_back ({ reference, sampleRate, lead, s });

        for (const auto& c : plannerConfigs)
            benchmark::RegisterBenchmark (plannerName (c).c_str(), c.reference ? planner<ZephGainPlannerReference> : planner<ZephGainPlanner>, c)
                ->Unit (benchmark::kMicrosecond);

        // A fixed number of passes over the one-second program, for the worst block.
        for (const auto& c : lookAheadConfigs)
            benchmark::RegisterBenchmark (lookAheadName (c).c_str(), lookAhead, c)
                ->Unit (benchmark::kMicrosecond)
                ->Iterations ((c.sampleRate / blockSize) * (c.sampleRate > 96000 ? 3 : 6));

        benchmark::Initialize (&argc, argv);
        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();

        const auto framePeriodNs = 1.0e9 / rate;
        std::printf ("\n%-62s %12s %12s %12s\n", "stereo 48 kHz, 512-sample blocks", "ns/frame", "x real time", "x baseline");

        for (auto s : signals)
        {
            const auto base = reporter.nsPerFrame.find (baselineName (s));
            const auto baseNs = base != reporter.nsPerFrame.end() ? base->second : 0.0;
            const auto row = [&] (const std::string& name)
            {
                const auto found = reporter.nsPerFrame.find (name);
                if (found == reporter.nsPerFrame.end())
                    return;
                const auto ns = found->second;
                std::printf ("%-62s %12.2f %12.0f %12.2f\n", name.c_str(), ns, framePeriodNs / ns, baseNs > 0.0 ? ns / baseNs : 0.0);
            };

            row (baselineName (s));
            row (defaultPresetName (false, s));
            row (defaultPresetName (true, s));

            for (const auto& c : configs)
                if (c.signal == s)
                    row (engineName (c));
        }

        std::printf ("\n%-50s %12s %14s %18s\n", "stereo, 512-sample blocks", "ns/frame", "x no look-ahead", "worst block / RT");
        for (const auto& c : lookAheadConfigs)
        {
            const auto found = reporter.nsPerFrame.find (lookAheadName (c));
            if (found == reporter.nsPerFrame.end())
                continue;

            auto plain = c;
            plain.mode = c.mode % 6;
            plain.leadMs = 0;
            plain.leadGlides = false;
            const auto base = reporter.nsPerFrame.find (lookAheadName (plain));
            const auto ratioToPlain = base != reporter.nsPerFrame.end() && base->second > 0.0 ? found->second / base->second : 0.0;
            const auto blockNs = 1.0e9 * blockSize / c.sampleRate;
            std::printf ("%-50s %12.2f %14.2f %18.4f\n", lookAheadName (c).c_str(), found->second, ratioToPlain,
                         worstBlockNs[lookAheadName (c)] / blockNs);
        }

        std::printf ("\n%-50s %12s %14s\n", "one channel's planner, 512-sample blocks", "ns/sample", "x bounded");
        for (const auto& c : plannerConfigs)
        {
            const auto found = reporter.nsPerFrame.find (plannerName (c));
            if (found == reporter.nsPerFrame.end())
                continue;
            auto bounded = c;
            bounded.reference = false;
            const auto base = reporter.nsPerFrame.find (plannerName (bounded));
            std::printf ("%-50s %12.2f %14.2f\n", plannerName (c).c_str(), found->second,
                         base != reporter.nsPerFrame.end() && base->second > 0.0 ? found->second / base->second : 0.0);
        }
    }

    juce::File (home).deleteRecursively();
    return result;
}

// Cost of the audio path: stereo 48 kHz in 512-sample blocks through processBlock for each
// processing mode without look-ahead, linked and unlinked, side-chain filter and automatic
// release on and off, on a signal below the threshold and on one that compresses; and the
// framework's own compressor at the same threshold, ratio, attack and release as a baseline.
// After the usual table a summary gives ns per stereo frame, the real-time factor and the
// ratio to the baseline on the same signal.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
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

    enum class Signal { below, compressing };

    const char* signalName (Signal s) { return s == Signal::below ? "below" : "compressing"; }

    // Two tones per channel; below the threshold (peaks about -26 dB) or well above it with
    // a slow swell, so the follower keeps moving.
    const juce::AudioBuffer<float>& input (Signal s)
    {
        static std::map<Signal, juce::AudioBuffer<float>> cache;
        auto& buffer = cache[s];

        if (buffer.getNumSamples() == 0)
        {
            buffer.setSize (2, inputBlocks * blockSize);
            for (int i = 0; i < buffer.getNumSamples(); ++i)
            {
                const auto t = (double) i / rate;
                const auto swell = s == Signal::below ? 0.025 : 0.45 * (1.0 + 0.8 * std::sin (2.0 * juce::MathConstants<double>::pi * 3.0 * t));
                for (int ch = 0; ch < 2; ++ch)
                {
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

    struct Config
    {
        int mode;
        bool linked, filter, autoRelease;
        Signal signal;
    };

    void set (ZephTeskAudioProcessor& p, const juce::String& id, float plain)
    {
        auto* parameter = p.apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    void engine (benchmark::State& state, Config c)
    {
        ZephTeskAudioProcessor p;
        p.setRateAndBufferSizeDetails (rate, blockSize);
        p.prepareToPlay (rate, blockSize);

        set (p, THRESH_ID_04, thresholdDb);
        set (p, RATIO_ID_05, ratioKnob);
        set (p, ATTACK_ID_07, attackMs);
        set (p, RELEASE_ID_08, releaseMs);
        set (p, DIODE_ID_12, -1.0f);
        set (p, AUTO_REL_ID_09, c.autoRelease ? 1.0f : 0.0f);
        set (p, FILTER_ON_OFF_ID_15, c.filter ? 1.0f : 0.0f);
        set (p, FILTER_TYPE_ID_14, 0.0f);
        set (p, FILTER_FREQ_ID_13, 100.0f);
        set (p, CHAN_TYPE_ID_16, c.mode >= 3 ? 1.0f : 0.0f);
        set (p, FBACK_ID_03, (c.mode == 1 || c.mode == 4) ? 1.0f : 0.0f);
        set (p, CH_LINK_ID_18, c.linked ? 1.0f : 0.0f);
        p.apvts.state.setProperty (AUDITION_ID, c.mode == 2 || c.mode == 5, nullptr);

        const auto& source = input (c.signal);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        int index = 0;

        // Past the start-up fade and the first glides.
        for (int i = 0; i < 20; ++i, index = (index + 1) % inputBlocks)
        {
            copyBlock (block, source, index);
            p.processBlock (block, midi);
        }

        for (auto _ : state)
        {
            copyBlock (block, source, index);
            p.processBlock (block, midi);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
            index = (index + 1) % inputBlocks;
        }

        state.SetItemsProcessed (state.iterations() * blockSize);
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
        return std::string ("engine/mode:") + std::to_string (c.mode) + (c.linked ? "/linked" : "/unlinked")
             + (c.filter ? "/filter:on" : "/filter:off") + (c.autoRelease ? "/autorel:on" : "/autorel:off")
             + "/" + signalName (c.signal);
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

        std::vector<Config> configs;
        for (auto s : { Signal::below, Signal::compressing })
            for (int mode = 0; mode < 6; ++mode)
                for (bool linked : { false, true })
                    for (bool filter : { false, true })
                        for (bool autoRelease : { false, true })
                            configs.push_back ({ mode, linked, filter, autoRelease, s });

        for (auto s : { Signal::below, Signal::compressing })
            benchmark::RegisterBenchmark (baselineName (s).c_str(), baseline, s)->Unit (benchmark::kMicrosecond);

        for (const auto& c : configs)
            benchmark::RegisterBenchmark (engineName (c).c_str(), engine, c)->Unit (benchmark::kMicrosecond);

        benchmark::Initialize (&argc, argv);
        SummaryReporter reporter;
        benchmark::RunSpecifiedBenchmarks (&reporter);
        benchmark::Shutdown();

        const auto framePeriodNs = 1.0e9 / rate;
        std::printf ("\n%-62s %12s %12s %12s\n", "stereo 48 kHz, 512-sample blocks", "ns/frame", "x real time", "x baseline");

        for (auto s : { Signal::below, Signal::compressing })
        {
            const auto base = reporter.nsPerFrame.find (baselineName (s));
            const auto baseNs = base != reporter.nsPerFrame.end() ? base->second : 0.0;
            if (baseNs > 0.0)
                std::printf ("%-62s %12.2f %12.0f %12.2f\n", baselineName (s).c_str(), baseNs, framePeriodNs / baseNs, 1.0);

            for (const auto& c : configs)
            {
                if (c.signal != s)
                    continue;
                const auto found = reporter.nsPerFrame.find (engineName (c));
                if (found == reporter.nsPerFrame.end())
                    continue;
                const auto ns = found->second;
                std::printf ("%-62s %12.2f %12.0f %12.2f\n", engineName (c).c_str(), ns, framePeriodNs / ns,
                             baseNs > 0.0 ? ns / baseNs : 0.0);
            }
        }
    }

    juce::File (home).deleteRecursively();
    return result;
}

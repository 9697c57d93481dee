// Loads the built VST3 bundle the way a DAW does, through JUCE's VST3 hosting, and checks what
// the host sees: identity, parameters, buses, latency, state and audio.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"
#include "HostBundle.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <iostream>
#include <map>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    juce::PluginDescription findDescription()
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ZEPH_BUNDLE_PATH);
        if (found.isEmpty())
            return {};
        return *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPlugin()
    {
        juce::VST3PluginFormat format;
        juce::String error;
        auto instance = format.createInstanceFromDescription (findDescription(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioProcessor::BusesLayout layout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (juce::AudioChannelSet::disabled());
        l.outputBuses.add (out);
        return l;
    }

    // JUCE's Linux VST3 wrapper serves the plug-in's messages on a thread of its own until the
    // host attaches a run loop through an open editor, so its latency-change request reaches
    // this host off the host's message thread and JUCE's hosting code asserts. That one report
    // is expected here; every other line goes to the output as usual.
    class HostLogger : public juce::Logger
    {
    public:
        void logMessage (const juce::String& message) override
        {
            if (message.startsWith ("JUCE Assertion failure in juce_VST3PluginFormat.cpp:3635"))
                std::cerr << "(expected: restart request from the plug-in's own message thread)" << std::endl;
            else
                std::cerr << message << std::endl;
        }
    };

    class HostEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override    { juce::Logger::setCurrentLogger (&logger); }
        void TearDown() override { juce::Logger::setCurrentLogger (nullptr); }

    private:
        HostLogger logger;
    };

    [[maybe_unused]] auto* const hostEnvironment = ::testing::AddGlobalTestEnvironment (new HostEnvironment);

    float sine (int n, float amplitude)
    {
        return amplitude * std::sin (2.0f * juce::MathConstants<float>::pi * 1000.0f * (float) n / (float) sampleRate);
    }
}

namespace juce
{
    // The Linux message loop's own dispatcher: delivers what was posted to the host's message
    // thread without a running loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

//==============================================================================
TEST (HostTest, IdentityAsTheHostSeesIt)
{
    const auto d = findDescription();
    EXPECT_EQ (d.name, "zephTesk");
    EXPECT_EQ (d.manufacturerName, "Morvane");
    EXPECT_EQ (d.version, "4.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_EQ (d.category, "Fx|Distortion|Dynamics|Mastering");
    EXPECT_FALSE (d.isInstrument);

    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "zephTesk");
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getTailLengthSeconds(), 0.0);
}

TEST (HostTest, ParametersWithNamesAndDefaults)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    const auto& params = plugin->getParameters();
    ASSERT_EQ (params.size(), 22);

    // The processor itself is the reference for names and defaults.
    ZephTeskAudioProcessor reference;
    const auto& expected = reference.getParameters();
    for (int i = 0; i < 21; ++i)
    {
        EXPECT_EQ (params[i]->getName (100), expected[i]->getName (100)) << i;
        EXPECT_NEAR (params[i]->getDefaultValue(), expected[i]->getDefaultValue(), 1e-6) << i;
        EXPECT_TRUE (params[i]->isAutomatable()) << i;
    }

    EXPECT_EQ (params[21]->getName (100), "Bypass");
    EXPECT_EQ (params[21]->getDefaultValue(), 0.0f);

    // A fresh instance starts from the built-in default preset, whose diode value differs
    // from the parameter's own default.
    auto* diode = params[11];
    EXPECT_EQ (diode->getName (100), "12. Diode");
    EXPECT_NEAR (diode->getValue(), (-0.45f + 1.0f) / 0.6f, 1e-4f);
    EXPECT_NEAR (diode->getDefaultValue(), (-0.7f + 1.0f) / 0.6f, 1e-4f);
}

TEST (HostTest, BusesAndLayouts)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    ASSERT_EQ (plugin->getBusCount (true), 2);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_TRUE (plugin->getBus (true, 0)->isEnabled());
    EXPECT_FALSE (plugin->getBus (true, 1)->isEnabled());
    EXPECT_EQ (plugin->getBus (true, 0)->getLastEnabledLayout(), juce::AudioChannelSet::stereo());

    using Set = juce::AudioChannelSet;
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::mono())));
    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (Set::stereo(), Set::stereo())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (Set::mono(), Set::stereo())));
}

namespace
{
    // Switches look-ahead on the way a host can: through a state chunk with the switch set.
    void enableLookAheadThroughAChunk (juce::AudioPluginInstance& plugin)
    {
        ASSERT_TRUE (HostBundle::editState (plugin, [] (juce::XmlElement& xml) { xml.setAttribute (LAHEAD_BUTTON_ID, 1); }));
    }

    // Index of the first sample of channel 0 whose magnitude passes half the impulse's.
    long findImpulse (juce::AudioPluginInstance& plugin, long maxSamples)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;

        for (long start = 0; start < maxSamples; start += blockSize)
        {
            buffer.clear();
            if (start == 0)
                for (int ch = 0; ch < 2; ++ch)
                    buffer.setSample (ch, 0, 0.1f);

            plugin.processBlock (buffer, midi);

            for (int i = 0; i < blockSize; ++i)
                if (std::abs (buffer.getSample (0, i)) > 0.05f)
                    return start + i;
        }
        return -1;
    }
}

TEST (HostTest, LatencyFollowsTheLookAheadSwitchInAChunk)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    plugin->releaseResources();

    enableLookAheadThroughAChunk (*plugin);
    plugin->prepareToPlay (sampleRate, blockSize);
    EXPECT_EQ (plugin->getLatencySamples(), (int) std::lround (0.2 * sampleRate));
}

TEST (HostTest, AnImpulseComesOutAfterTheReportedLatency)
{
    const int n = (int) std::lround (0.2 * sampleRate);

    // Without look-ahead at once; with it exactly N samples later, also while the host
    // bypasses the plug-in.
    for (int pass = 0; pass < 3; ++pass)
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, blockSize);
        plugin->releaseResources();
        if (pass > 0)
            enableLookAheadThroughAChunk (*plugin);
        if (pass == 2)
            plugin->getParameters()[21]->setValueNotifyingHost (1.0f);   // the host's bypass

        plugin->prepareToPlay (sampleRate, blockSize);
        const int latency = plugin->getLatencySamples();
        EXPECT_EQ (latency, pass == 0 ? 0 : n) << pass;

        // Past the start-up fade first (an impulse at 0.1 stays below the threshold).
        juce::AudioBuffer<float> warmUp (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        for (int b = 0; b < 4; ++b)
        {
            warmUp.clear();
            plugin->processBlock (warmUp, midi);
        }

        EXPECT_EQ (findImpulse (*plugin, 3L * n), (long) latency) << pass;
        plugin->releaseResources();
    }
}

TEST (HostTest, StateRoundTripThroughTheHost)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    auto& params = source->getParameters();
    params[3]->setValueNotifyingHost (0.25f);   // threshold
    params[4]->setValueNotifyingHost (0.7f);    // ratio
    params[13]->setValueNotifyingHost (1.0f);   // filter type

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto target = loadPlugin();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), (int) state.getSize());

    for (int i : { 3, 4, 13 })
        EXPECT_NEAR (target->getParameters()[i]->getValue(), params[i]->getValue(), 1e-4) << i;
}

TEST (HostTest, EveryParameterAndTheBypassComeBackFromAChunkAsTheHostSeesThem)
{
    auto source = loadPlugin();
    ASSERT_NE (source, nullptr);
    auto& sourceParams = source->getParameters();
    ASSERT_EQ (sourceParams.size(), 22);

    for (int i = 0; i < sourceParams.size(); ++i)
        sourceParams[i]->setValueNotifyingHost (i % 2 == 0 ? 0.3f : 0.8f);

    juce::MemoryBlock state;
    source->getStateInformation (state);

    auto target = loadPlugin();
    ASSERT_NE (target, nullptr);
    auto& params = target->getParameters();
    target->setStateInformation (state.getData(), (int) state.getSize());

    // Then a chunk from elsewhere: values out of range, and no value at all for the master gain.
    params[19]->setValueNotifyingHost (0.9f);
    ASSERT_TRUE (HostBundle::editState (*target, [] (juce::XmlElement& xml)
    {
        for (auto* param : xml.getChildIterator())
        {
            const auto id = param->getStringAttribute ("id");
            if (id == THRESH_ID_04)       param->setAttribute ("value", "5.0");
            if (id == RATIO_ID_05)        param->setAttribute ("value", "20");
            if (id == FILTER_TYPE_ID_14)  param->setAttribute ("value", "7");
        }
        xml.removeChildElement (xml.getChildByAttribute ("id", MAST_ID_20), true);
    }));

    // Threshold held to 0 dB, ratio to its end, filter type to low-pass; the master keeps its
    // value; every other parameter, the bypass included, reads as the source's.
    const std::map<int, float> changed { { 3, 1.0f }, { 4, 1.0f }, { 13, 1.0f }, { 19, 0.9f } };

    for (int i = 0; i < params.size(); ++i)
    {
        if (const auto c = changed.find (i); c != changed.end())
            EXPECT_NEAR (params[i]->getValue(), c->second, 1.0e-4f) << params[i]->getName (40);
        else
            EXPECT_EQ (params[i]->getCurrentValueAsText(), sourceParams[i]->getCurrentValueAsText()) << params[i]->getName (40);
    }
}

TEST (HostTest, ProcessesABlockBelowThresholdUntouched)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
    juce::MidiBuffer midi;

    // A -20 dB tone stays under the default -6 dB threshold: once the start-up fade-in of
    // two blocks is over the output equals the input.
    int n = 0;
    for (int block = 0; block < 6; ++block)
    {
        for (int i = 0; i < blockSize; ++i, ++n)
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, sine (n, 0.1f));

        plugin->processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const float out = buffer.getSample (ch, i);
                ASSERT_TRUE (std::isfinite (out));
                if (block >= 2)
                {
                    ASSERT_NEAR (out, sine (n - blockSize + i, 0.1f), 1e-5f) << "block " << block << " sample " << i;
                }
            }
    }
    plugin->releaseResources();
}

// Through the wrapper, with look-ahead on: blocks of every size up to the announced one
// (empty ones too, as hosts send to flush parameters) and the host's bypass switched every few
// blocks; what comes out is the input exactly as late as the reported latency throughout.
TEST (HostTest, TheHostsBypassKeepsTheLatencyThroughBlocksOfEverySize)
{
    constexpr int announced = 4096;
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, announced);
    plugin->releaseResources();
    enableLookAheadThroughAChunk (*plugin);
    plugin->prepareToPlay (sampleRate, announced);

    const long latency = plugin->getLatencySamples();
    ASSERT_EQ (latency, (long) std::lround (0.2 * sampleRate));

    auto* bypass = plugin->getParameters()[21];
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), announced);
    juce::MidiBuffer midi;
    const auto input = [] (int ch, long n) { return sine ((int) n, ch == 0 ? 0.05f : -0.03f); };

    const int sizes[] = { 512, 0, 1, 7, 4096, 3, 0, 1023, 2000, 129, 511, 64 };
    long position = 0;
    int k = 0;
    while (position < 5 * latency)
        for (const auto size : sizes)
        {
            if (++k % 4 == 0)
                bypass->setValueNotifyingHost (bypass->getValue() < 0.5f ? 1.0f : 0.0f);

            buffer.setSize (buffer.getNumChannels(), size, false, false, true);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < size; ++i)
                    buffer.setSample (ch, i, input (ch % 2, position + i));

            plugin->processBlock (buffer, midi);

            // Past the start-up fade, which the delay brings out late too.
            for (int i = 0; i < size; ++i)
                for (int ch = 0; ch < 2 && position + i >= latency + 2 * announced; ++ch)
                    ASSERT_NEAR (buffer.getSample (ch, i), input (ch, position + i - latency), 1.0e-6f)
                        << "channel " << ch << " sample " << position + i << " bypassed " << (bypass->getValue() >= 0.5f);
            position += size;
        }

    plugin->releaseResources();
}

// Prepared again at another rate or block size, the latency the host reads is the new rate's
// delay, an impulse comes out exactly that late, and nothing of the run before comes out first.
TEST (HostTest, APreparationAtANewRateOrBlockSizeReportsItsLatencyAndStartsClean)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (sampleRate, blockSize);
    plugin->releaseResources();
    enableLookAheadThroughAChunk (*plugin);

    struct Run { double rate; int block; };
    const Run runs[] = { { 44100.0, 512 }, { 44100.0, 128 }, { 96000.0, 128 }, { 8000.0, 1024 }, { 192000.0, 256 } };

    for (const auto& run : runs)
    {
        plugin->prepareToPlay (run.rate, run.block);
        const long n = std::lround (0.2 * run.rate);

        // The plug-in's latency change reaches the host as a restart request, delivered on the
        // host's message thread a moment after the preparation.
        for (int waited = 0; waited < 2000 && (long) plugin->getLatencySamples() != n; ++waited)
        {
            while (juce::dispatchNextMessageOnSystemQueue (true))
            {
            }
            juce::Thread::sleep (1);
        }
        EXPECT_EQ ((long) plugin->getLatencySamples(), n) << run.rate;

        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), run.block);
        juce::MidiBuffer midi;

        // A loud run, one impulse in silence, and loud again while the impulse comes out, so
        // that the rings end full.
        long position = 0, found = -1;
        const long impulseAt = 3 * n;
        const auto input = [&] (long i) { return i < 2 * n || i > 4 * n ? 0.5f : (i == impulseAt ? 0.1f : 0.0f); };
        for (; position < 5 * n; position += run.block)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < run.block; ++i)
                    buffer.setSample (ch, i, input (position + i));

            plugin->processBlock (buffer, midi);

            for (int i = 0; i < run.block && found < 0; ++i)
                if (position + i >= impulseAt && std::abs (buffer.getSample (0, i)) > 0.05f)
                    found = position + i;
        }
        EXPECT_EQ (found, impulseAt + n) << run.rate << " " << run.block;
        plugin->releaseResources();

        // The next preparation must not bring the loud run back: its first turn is silence.
        plugin->prepareToPlay (run.rate, run.block * 2);
        buffer.setSize (buffer.getNumChannels(), run.block * 2);
        buffer.clear();
        float loudest = 0.0f;
        for (long p = 0; p < n; p += run.block * 2)
        {
            buffer.clear();
            plugin->processBlock (buffer, midi);
            loudest = juce::jmax (loudest, buffer.getMagnitude (0, 0, buffer.getNumSamples()));
        }
        EXPECT_EQ (loudest, 0.0f) << run.rate << " " << run.block;
        plugin->releaseResources();
    }
}

// The layouts a host sets up through the wrapper, with the side chain chosen: an enabled side
// chain of one or two channels drives the detector wherever the wrapper puts its channels, a
// disabled one leaves the main signal untouched, in mono as in stereo.
TEST (HostTest, TheSideChainTheHostEnablesDrivesTheDetectorInEveryLayout)
{
    using Set = juce::AudioChannelSet;
    struct Case { const char* name; Set main, sideChain; };
    const Case cases[] = {
        { "stereo, no side chain", Set::stereo(), Set::disabled() },
        { "stereo, stereo side chain", Set::stereo(), Set::stereo() },
        { "stereo, mono side chain", Set::stereo(), Set::mono() },
        { "mono, no side chain", Set::mono(), Set::disabled() },
        { "mono, stereo side chain", Set::mono(), Set::stereo() },
        { "mono, mono side chain", Set::mono(), Set::mono() },
    };

    for (const auto& c : cases)
    {
        auto plugin = loadPlugin();
        ASSERT_NE (plugin, nullptr);

        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (c.main);
        l.inputBuses.add (c.sideChain);
        l.outputBuses.add (c.main);
        if (! plugin->setBusesLayout (l))
        {
            ADD_FAILURE() << c.name << ": the host could not set the layout";
            continue;
        }

        ASSERT_TRUE (HostBundle::editState (*plugin, [] (juce::XmlElement& xml) { xml.setAttribute (SC_SOURCE_ID, 1); })) << c.name;
        plugin->getParameters()[3]->setValueNotifyingHost (30.0f / 60.0f);   // threshold -30 dB
        plugin->prepareToPlay (sampleRate, blockSize);

        const int mainChannels = c.main.size();
        ASSERT_EQ (plugin->getMainBusNumOutputChannels(), mainChannels) << c.name;
        ASSERT_EQ (plugin->getTotalNumInputChannels(), mainChannels + c.sideChain.size()) << c.name;

        juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(), plugin->getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        float lowest = 2.0f, highest = 0.0f;
        long n = 0;
        for (int block = 0; block < 60; ++block)
        {
            // A quiet main signal, a loud side chain behind it in the host's buffer.
            for (int i = 0; i < blockSize; ++i, ++n)
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    buffer.setSample (ch, i, sine ((int) n, ch < mainChannels ? 0.05f : 0.9f));

            plugin->processBlock (buffer, midi);

            if (block >= 40)
                for (int i = 0; i < blockSize; ++i)
                    for (int ch = 0; ch < mainChannels; ++ch)
                    {
                        const auto x = sine ((int) (n - blockSize + i), 0.05f);
                        if (std::abs (x) > 0.03f)
                        {
                            const auto g = buffer.getSample (ch, i) / x;
                            lowest = juce::jmin (lowest, g);
                            highest = juce::jmax (highest, g);
                        }
                    }
        }

        if (c.sideChain.isDisabled())
        {
            EXPECT_NEAR (lowest, 1.0f, 1.0e-5f) << c.name;
            EXPECT_NEAR (highest, 1.0f, 1.0e-5f) << c.name;
        }
        else
        {
            EXPECT_LT (highest, 0.5f) << c.name;
        }
        plugin->releaseResources();
    }
}

// What a host's generic editor and automation lanes show: every text a parameter gives can be
// typed back into the host and gives the same value again, the bypass included; and a switch or
// choice that the host sets anywhere between its steps works as the text the host shows says.
TEST (HostTest, ParameterTextsTypeBackAndSwitchesWorkAsTheirTextsSay)
{
    auto plugin = loadPlugin();
    ASSERT_NE (plugin, nullptr);

    for (auto* param : plugin->getParameters())
    {
        for (int i = 0; i <= 1000; ++i)
        {
            const auto shown = param->getText ((float) i / 1000.0f, 100);
            ASSERT_EQ (param->getText (param->getValueForText (shown), 100), shown) << param->getName (40) << " at " << i;
        }
    }

    // The wrapper hands the host's value to the parameter and its listeners as it comes.
    ZephTeskAudioProcessor processor;
    const auto hostSets = [&processor] (const juce::String& id, float value)
    {
        auto* param = processor.apvts.getParameter (id);
        param->setValue (value);
        param->sendValueChangedMessageToListeners (value);
        return param->getText (value, 100);
    };

    for (int i = 0; i <= 1000; ++i)
    {
        const float v = (float) i / 1000.0f;
        const auto follower = hostSets (FOLLOWER_ID_11, v);
        const auto filterType = hostSets (FILTER_TYPE_ID_14, v);
        const auto feedback = hostSets (FBACK_ID_03, v);
        const auto autoRelease = hostSets (AUTO_REL_ID_09, v);
        const auto filterOn = hostSets (FILTER_ON_OFF_ID_15, v);
        const auto onOff = hostSets (ON_OFF_ID_21, v);

        EXPECT_EQ (follower.getIntValue(), processor.followerValue.load()) << v;
        EXPECT_EQ (filterType.getIntValue(), processor.filterType.load()) << v;
        EXPECT_EQ (feedback == "On", processor.feedbackOn.load()) << v;
        EXPECT_EQ (autoRelease == "On", processor.autoReleaseValue.load()) << v;
        EXPECT_EQ (filterOn == "On", processor.filterOn.load()) << v;
        EXPECT_EQ (onOff == "On", processor.pluginOn.load()) << v;
    }
}

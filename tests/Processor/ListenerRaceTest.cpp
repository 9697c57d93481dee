// Settings that two threads change at once: the host's automation of a parameter, delivered on
// its own thread, and the editor's switches on the message thread. Both listeners derive the
// same values (input routing, processing mode) from all the settings; whichever finishes last
// must leave what the settings give, not what it saw before the other's change.

#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace ProcessorTestSupport;

namespace
{
    struct Collision
    {
        const char* name;
        juce::String hostParameter;   // the host's side, on its thread
        juce::String editorSetting;   // the editor's side, on the message thread: a parameter or a state property
        bool editorSetsAParameter;
    };

    const Collision collisions[] {
        { "input gain and input-to-detector", INP_ID_01, IN_SLID_TARGET_ID, false },
        { "input gain and side-chain source", INP_ID_01, SC_SOURCE_ID, false },
        { "feedback and audition", FBACK_ID_03, AUDITION_ID, false },
        { "mid/side and look-ahead", CHAN_TYPE_ID_16, LAHEAD_BUTTON_ID, false },
        { "link and side-chain source", CH_LINK_ID_18, SC_SOURCE_ID, false },
        { "output gain and on/off", OUT_ID_02, ON_OFF_ID_21, true },
        { "master and on/off", MAST_ID_20, ON_OFF_ID_21, true },
        { "dry/wet and on/off", DRYWET_ID_19, ON_OFF_ID_21, true },
        { "input gain and on/off", INP_ID_01, ON_OFF_ID_21, true },
    };

    // What the settings give, as the listeners compute it.
    void expectDerivedValues (ZephTeskAudioProcessor& p, const std::string& where)
    {
        const auto g = p.inputGain.load();
        const bool detectorOnly = p.inputSliderTarget.load(), sideChain = p.sideChainSource.load() != 0;
        const auto audio = detectorOnly ? 1.0f : g;
        const auto detector = detectorOnly ? g : sideChain ? 1.0f : g;
        const bool on = p.pluginOn.load();

        ASSERT_EQ (p.audioInputGain.load(), audio) << where;
        ASSERT_EQ (p.detectorInputGain.load(), detector) << where;
        ASSERT_EQ (p.processingMode.load(),
                   ZephTeskAudioProcessor::modeIndex (p.auditionOn.load(), p.lookAheadOn.load(), p.midSide.load() != 0,
                                                      p.feedbackOn.load()))
            << where;

        // Switched off, the fades go to the untouched signal.
        ASSERT_EQ (p.audioInputRamp.target.load(), on ? audio : 1.0f) << where;
        ASSERT_EQ (p.detectorInputRamp.target.load(), on ? detector : 1.0f) << where;
        ASSERT_EQ (p.outputRamp.target.load(), on ? p.outputGain.load() : 1.0f) << where;
        ASSERT_EQ (p.masterRamp.target.load(), on ? p.masterGain.load() : 1.0f) << where;
        ASSERT_EQ (p.wetRamp.target.load(), on ? p.wetValue.load() : 0.0f) << where;
        ASSERT_EQ (p.dryTarget.load(), on ? p.dryValue.load() : 1.0f) << where;
    }
}

TEST (ListenerRace, TheLastOfTwoThreadsLeavesWhatTheSettingsGive)
{
    for (const auto& c : collisions)
    {
        ZephTeskAudioProcessor p;
        p.setRateAndBufferSizeDetails (48000.0, 512);
        p.prepareToPlay (48000.0, 512);

        auto* hostParameter = p.apvts.getParameter (c.hostParameter);
        auto* editorParameter = p.apvts.getParameter (c.editorSetting);
        std::atomic<int> go { 0 }, done { 0 };
        constexpr int rounds = 10000;

        std::thread host ([&]
        {
            for (int round = 1; round <= rounds; ++round)
            {
                while (go.load() < round) {}
                hostParameter->setValueNotifyingHost (round % 2 == 0 ? 0.25f : 0.75f);
                done.store (round);
            }
        });

        for (int round = 1; round <= rounds; ++round)
        {
            const bool editorValue = (round / 2) % 2 == 0;
            go.store (round);

            if (c.editorSetsAParameter)
                editorParameter->setValueNotifyingHost (editorValue ? 1.0f : 0.0f);
            else
                p.apvts.state.setProperty (c.editorSetting, editorValue, nullptr);

            while (done.load() < round) {}

            expectDerivedValues (p, std::string (c.name) + ", round " + std::to_string (round));
            if (testing::Test::HasFatalFailure())
                break;
        }

        go.store (rounds + 1);
        host.join();
    }
}

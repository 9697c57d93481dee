// The threads of a host at once: the audio thread plays and automates while the message thread
// saves and restores the state, moves the controls, loads presets, undoes and redoes, switches
// A/B, and closes and opens the editor with its meters and level history refreshed; and the
// state saved from a thread of the host's own.

#include "EditorTestSupport.h"

#include "State/ZephStateFunctions.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace EditorTest;

namespace
{
    // The host's audio thread: a stereo tone in blocks of 512, with the host's automation of
    // the threshold and the feedback switch delivered inside the processing call.
    class AudioThread
    {
    public:
        explicit AudioThread (ZephTeskAudioProcessor& processor) : p (processor), thread ([this] { run(); }) {}
        ~AudioThread() { stop(); }

        void stop()
        {
            running.store (false);
            if (thread.joinable())
                thread.join();
        }

        // Waits on the message thread until `count` more blocks have been processed.
        bool waitBlocks (int count)
        {
            const auto start = blocks.load();
            return ControlsTest::pumpUntil ([&] { return blocks.load() >= start + count; });
        }

        std::atomic<int> blocks { 0 }, notFinite { 0 };

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            auto* threshold = p.apvts.getParameter (THRESH_ID_04);
            auto* feedback = p.apvts.getParameter (FBACK_ID_03);

            for (int n = 0; running.load(); ++n)
            {
                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        buffer.setSample (ch, i, 0.8f * std::sin (0.03f * (float) (n * 512 + i) + (float) ch));

                if (n % 7 == 0)
                    threshold->setValueNotifyingHost ((float) (n % 50) / 50.0f);
                if (n % 23 == 0)
                    feedback->setValueNotifyingHost ((n / 23) % 2 == 0 ? 1.0f : 0.0f);

                p.processBlock (buffer, midi);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < 512; ++i)
                        if (! std::isfinite (buffer.getSample (ch, i)))
                            notFinite.fetch_add (1);

                blocks.fetch_add (1);
            }
        }

        ZephTeskAudioProcessor& p;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    // A host's own thread that saves the project again and again, as autosaves do; counts the
    // saves that do not hold a whole state.
    class SavingThread
    {
    public:
        explicit SavingThread (ZephTeskAudioProcessor& processor) : p (processor), thread ([this] { run(); }) {}
        ~SavingThread() { stop(); }

        void stop()
        {
            running.store (false);
            if (thread.joinable())
                thread.join();
        }

        std::atomic<int> saves { 0 }, broken { 0 };

    private:
        void run()
        {
            while (running.load())
            {
                juce::MemoryBlock chunk;
                p.getStateInformation (chunk);
                auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
                if (xml == nullptr || ! xml->hasTagName ("PARAMETERS") || xml->getNumChildElements() != 21)
                    broken.fetch_add (1);
                saves.fetch_add (1);
            }
        }

        ZephTeskAudioProcessor& p;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    // A chunk of a processor whose parameters and look-ahead differ from the defaults.
    juce::MemoryBlock otherChunk()
    {
        ZephTeskAudioProcessor other;
        auto set = [&other] (const juce::String& id, float plain)
        {
            auto* parameter = other.apvts.getParameter (id);
            parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
        };

        set (THRESH_ID_04, -31.0f);
        set (RATIO_ID_05, 7.5f);
        set (ATTACK_ID_07, 55.0f);
        set (RELEASE_ID_08, 900.0f);
        set (CHAN_TYPE_ID_16, 1.0f);
        set (DRYWET_ID_19, 40.0f);
        set (INP_ID_01, 6.0f);
        other.apvts.state.setProperty (LAHEAD_BUTTON_ID, true, nullptr);
        other.apvts.state.setProperty (LAHEAD_SLIDER_ID, 12.0, nullptr);

        juce::MemoryBlock chunk;
        other.getStateInformation (chunk);
        return chunk;
    }

    // The parameter values of a chunk, by id.
    juce::NamedValueSet chunkValues (const juce::MemoryBlock& chunk)
    {
        juce::NamedValueSet values;
        if (auto xml = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize()))
            for (auto* child : xml->getChildIterator())
                values.set (child->getStringAttribute ("id"), child->getDoubleAttribute ("value"));
        return values;
    }

    // Whether a tree listener ran on a thread other than the message thread.
    struct ThreadWatch : public juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            if (! juce::MessageManager::existsAndIsCurrentThread())
                offThread.store (true);
        }

        std::atomic<bool> offThread { false };
    };
}

// Everything the message thread does while the audio thread plays and the host saves from a
// thread of its own, in turns, with the host's preparations in between stopped periods: the
// output stays finite, the meters keep being fed, every save holds a whole state, and once the
// threads are still the audio path agrees with the state.
TEST (Threads, TheMessageThreadsWorkWhileTheAudioThreadPlays)
{
    OpenEditor open;
    auto& p = *open.processor;
    const auto chunk = otherChunk();
    juce::MemoryBlock saved;
    p.getStateInformation (saved);

    for (int period = 0; period < 3; ++period)
    {
        // The host prepares only while processing is stopped.
        const double rate = period == 1 ? 44100.0 : 48000.0;
        p.setRateAndBufferSizeDetails (rate, 512);
        p.prepareToPlay (rate, 512);

        AudioThread audio (p);
        SavingThread saving (p);

        for (int round = 0; round < 12; ++round)
        {
            auto& g = open.g();
            auto& e = open.e();

            switch (round % 6)
            {
                case 0: p.setStateInformation (chunk.getData(), (int) chunk.getSize()); break;
                case 1: p.getStateInformation (saved); p.setStateInformation (saved.getData(), (int) saved.getSize()); break;
                case 2: g.thresholdSlider.setValue (-12.0 - round, juce::sendNotificationSync);
                        open.hostSets (DRYWET_ID_19, 60.0f + (float) round);
                        open.setProperty (AUDITION_ID, round % 4 == 2); break;
                case 3: click (e.presetComboBox.nextPresetButton); break;
                case 4: click (e.abButton); pumpMessages(); click (e.undoButton); pumpMessages(); click (e.redoButton); break;
                default: open.close(); open.open(); break;
            }

            ASSERT_TRUE (audio.waitBlocks (2));
            open.g().gainMonitors.refresh();
            open.g().audioVisualiser.refresh();
        }

        // The open editor's meters still receive frames.
        open.g().gainMonitors.refresh();
        ASSERT_TRUE (audio.waitBlocks (4));
        float levels[3] {};
        EXPECT_TRUE (p.gainMonitorsFeed.take (0, 1, levels)) << "period " << period;

        audio.stop();
        saving.stop();
        EXPECT_EQ (audio.notFinite.load(), 0) << "period " << period;
        EXPECT_GT (saving.saves.load(), 0) << "period " << period;
        EXPECT_EQ (saving.broken.load(), 0) << "period " << period;
        EXPECT_GE (audio.blocks.load(), 24) << "period " << period;
    }

    // The threads are still: the mode the block runs is the one the settings give.
    const auto expected = ZephTeskAudioProcessor::modeIndex ((bool) open.property (AUDITION_ID), (bool) open.property (LAHEAD_BUTTON_ID),
                                                             p.midSide.load() != 0, p.feedbackOn.load());
    EXPECT_EQ (p.processingMode.load(), expected);
}

// A host that saves its project on a thread of its own while the editor is open: the save
// writes nothing into the live state (no undo step, no listener called off the message thread)
// and holds the value set before it once the message thread has taken it in.
TEST (Threads, ASaveOnAnotherThreadLeavesTheLiveStateAlone)
{
    OpenEditor open;
    auto& p = *open.processor;
    ThreadWatch watch;
    p.apvts.state.addListener (&watch);

    open.hostSets (THRESH_ID_04, -27.0f);
    const auto undoSteps = p.undoManager.getNumActionsInCurrentTransaction();

    juce::MemoryBlock early;
    std::thread ([&] { p.getStateInformation (early); }).join();

    EXPECT_FALSE (watch.offThread.load());
    EXPECT_EQ (p.undoManager.getNumActionsInCurrentTransaction(), undoSteps);

    // Once the message thread has written the value into the state, a save elsewhere holds it.
    ASSERT_TRUE (ControlsTest::pumpUntil ([&]
    {
        juce::MemoryBlock late;
        std::thread ([&] { p.getStateInformation (late); }).join();
        return (double) chunkValues (late)[THRESH_ID_04] == -27.0;
    }));

    EXPECT_FALSE (watch.offThread.load());
    p.apvts.state.removeListener (&watch);
}

// A host that saves on a thread of its own just while the message thread restores another
// state: the save holds the state before or after, never a mixture of both.
TEST (Threads, ASaveOnAnotherThreadNeverHoldsAHalfRestoredState)
{
    OpenEditor open;
    auto& p = *open.processor;
    const auto chunk = otherChunk();
    const auto after = chunkValues (chunk);

    juce::MemoryBlock beforeChunk;
    p.getStateInformation (beforeChunk);
    const auto before = chunkValues (beforeChunk);

    // The save runs at the restore's first change of a parameter value.
    struct SaveInTheMiddle : public juce::ValueTree::Listener
    {
        explicit SaveInTheMiddle (ZephTeskAudioProcessor& processor) : p (processor) {}

        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override
        {
            if (saved || tree == p.apvts.state || ! juce::MessageManager::existsAndIsCurrentThread())
                return;

            saved = true;
            std::thread ([this] { p.getStateInformation (chunk); }).join();
        }

        ZephTeskAudioProcessor& p;
        bool saved = false;
        juce::MemoryBlock chunk;
    } middle { p };

    p.apvts.state.addListener (&middle);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    p.apvts.state.removeListener (&middle);
    ASSERT_TRUE (middle.saved);

    const auto values = chunkValues (middle.chunk);
    ASSERT_EQ (values.size(), before.size());

    int fromBefore = 0, fromAfter = 0;
    for (int i = 0; i < values.size(); ++i)
    {
        const auto id = values.getName (i);
        if (before[id] == after[id])
            continue;

        fromBefore += values[id] == before[id] ? 1 : 0;
        fromAfter += values[id] == after[id] ? 1 : 0;
    }

    EXPECT_TRUE (fromBefore == 0 || fromAfter == 0) << fromBefore << " values from before, " << fromAfter << " from after";
    EXPECT_GT (fromBefore + fromAfter, 0);
}

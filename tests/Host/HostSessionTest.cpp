// Whole sessions as a user and a host play them: controls set in the open editor while the host
// plays and automates, A/B and undo, the project saved and closed; then the chunk restored into
// the built bundle and into a new instance with its editor open. Every value, the editor
// settings and the sound must come back as they were.

#include "../Editor/EditorTestSupport.h"
#include "HostBundle.h"

#include "State/ZephStateFunctions.h"

#include <cmath>
#include <map>

using namespace EditorTest;

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    struct Variant
    {
        const char* name;
        bool lookAhead = false, mono = false, sideChain = false;
        bool restoreBeforePreparation = false;
    };

    juce::AudioProcessor::BusesLayout layoutOf (const Variant& v)
    {
        const auto main = v.mono ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (main);
        l.inputBuses.add (v.sideChain ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::disabled());
        l.outputBuses.add (main);
        return l;
    }

    // The host's input: a different tone on each main channel, a louder low one on the side chain.
    float input (int ch, int mainChannels, long n)
    {
        const auto w = 2.0f * juce::MathConstants<float>::pi * (float) n / (float) sampleRate;
        if (ch >= mainChannels)
            return 0.8f * std::sin (220.0f * w);
        return ch == 0 ? 0.6f * std::sin (440.0f * w) : 0.4f * std::sin (660.0f * w);
    }

    // Plays `blocks` blocks from position `n` on; returns the main outputs, channel after channel.
    std::vector<float> play (juce::AudioProcessor& p, long& n, int blocks)
    {
        const int mainChannels = p.getMainBusNumOutputChannels();
        juce::AudioBuffer<float> buffer (juce::jmax (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        std::vector<float> out;

        for (int b = 0; b < blocks; ++b, n += blockSize)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, input (ch, mainChannels, n + i));

            p.processBlock (buffer, midi);

            for (int ch = 0; ch < mainChannels; ++ch)
                out.insert (out.end(), buffer.getReadPointer (ch), buffer.getReadPointer (ch) + blockSize);
        }
        return out;
    }

    // The same input through two instances long enough for their envelopes to meet: the last
    // quarter must agree.
    void expectSameSound (const std::vector<float>& expected, const std::vector<float>& actual, const juce::String& where)
    {
        ASSERT_EQ (expected.size(), actual.size()) << where;
        const auto perChannel = expected.size();
        float worst = 0.0f;
        size_t at = 0;
        for (size_t i = 3 * perChannel / 4; i < perChannel; ++i)
            if (std::abs (expected[i] - actual[i]) > worst)
            {
                worst = std::abs (expected[i] - actual[i]);
                at = i;
            }
        EXPECT_LT (worst, 1.0e-4f) << where << ": differs by " << worst << " at " << at;
    }

    // Constructed mouse events on a clock well past every press so far.
    struct Hand
    {
        ControlsTest::FakeClock clock;

        Hand() { clock.nowMs = juce::Time::currentTimeMillis() + 100'000; }

        juce::MouseEvent at (juce::Component& c, juce::Point<float> p, bool down = true)
        {
            const juce::Time time (clock.nowMs);
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                     down ? leftButton() : juce::ModifierKeys(), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &c, &c, time, pressedAt, time, 1, false);
        }

        void dragBy (juce::Component& c, juce::Point<float> by)
        {
            const auto from = c.getLocalBounds().getCentre().toFloat();
            clock.nowMs += 1000;
            pressedAt = from;
            c.mouseDown (at (c, from));
            pumpMessages();
            c.mouseDrag (at (c, from + by * 0.5f));
            c.mouseDrag (at (c, from + by));
            pumpMessages();
            c.mouseUp (at (c, from + by, false));
            pumpMessages();
        }

        // A button pressed as the host's window delivers it, through the button's own click.
        void click (juce::Button& b)
        {
            b.triggerClick();
            pumpMessages();
        }

        juce::Point<float> pressedAt;
    };

    // What a session leaves in the state: plain parameter values, the processing values that are
    // no parameters and the editor settings.
    struct Saved
    {
        std::map<juce::String, float> parameters;
        std::map<juce::String, juce::var> properties;

        static Saved of (ZephTeskAudioProcessor& p)
        {
            Saved s;
            for (auto* param : p.apvts.rangedParameters())
                s.parameters[param->getParameterID()] = param->convertFrom0to1 (param->getValue());
            for (const auto* key : { &IN_SLID_TARGET_ID, &LAHEAD_BUTTON_ID, &LAHEAD_SLIDER_ID, &SC_SOURCE_ID, &AUDITION_ID,
                                     &SHOW_GRAPH_ID, &GRAPH_ZOOM_ID, &MON_SPEED_ID, &IN_MON_SRC_ID, &PLUGIN_HEIGHT_ID })
                s.properties[*key] = p.apvts.state.getProperty (*key);
            return s;
        }
    };

    void expectSame (const Saved& expected, const Saved& actual, const juce::String& where)
    {
        for (const auto& [id, value] : expected.parameters)
            EXPECT_NEAR (actual.parameters.at (id), value, 1.0e-3f) << where << ": " << id;
        for (const auto& [key, value] : expected.properties)
            EXPECT_NEAR ((double) actual.properties.at (key), (double) value, 1.0e-4) << where << ": " << key;
    }

    juce::RangedAudioParameter& parameter (ZephTeskAudioProcessor& p, const juce::String& id) { return *p.apvts.getParameter (id); }

    void hostSets (ZephTeskAudioProcessor& p, const juce::String& id, float plain)
    {
        auto& param = parameter (p, id);
        param.setValueNotifyingHost (param.convertTo0to1 (plain));
    }

    // The bundle's own component state with our chunk in place of its own, the wrapper's trailer
    // kept, as a host restoring a project hands it over.
    void restoreIntoBundle (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& chunk)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto component = HostBundle::componentState (hostState);
        const auto* bytes = static_cast<const char*> (component.getData());
        ASSERT_GT (component.getSize(), 9u);
        const auto own = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4) + 9;
        ASSERT_LE (own, component.getSize());

        juce::MemoryBlock replaced (chunk);
        replaced.append (bytes + own, component.getSize() - own);
        const auto state = HostBundle::withComponentState (hostState, replaced);
        plugin.setStateInformation (state.getData(), (int) state.getSize());
    }

    // The latency change reaches the host as a restart request, a moment later.
    int latencyAsTheHostReadsIt (juce::AudioPluginInstance& plugin, int expected)
    {
        for (int waited = 0; waited < 1000 && plugin.getLatencySamples() != expected; ++waited)
        {
            pumpMessages();
            juce::Thread::sleep (1);
        }
        return plugin.getLatencySamples();
    }

    std::unique_ptr<ZephTeskAudioProcessor> makeInstance (const Variant& v, bool prepare)
    {
        auto p = std::make_unique<ZephTeskAudioProcessor>();
        EXPECT_TRUE (p->setBusesLayout (layoutOf (v)));
        if (prepare)
        {
            p->setRateAndBufferSizeDetails (sampleRate, blockSize);
            p->prepareToPlay (sampleRate, blockSize);
        }
        return p;
    }

    struct Editor
    {
        explicit Editor (ZephTeskAudioProcessor& p)
            : processor (p), editor (dynamic_cast<ZephTeskAudioProcessorEditor*> (p.createEditorIfNeeded()))
        {
            window = std::make_unique<HostBundle::Window> (*editor);
            pumpMessages();
        }

        ~Editor()
        {
            window.reset();
            processor.editorBeingDeleted (editor.get());
            editor.reset();
            pumpMessages();
        }

        ZephTeskAudioProcessorEditor& operator*() { return *editor; }
        ZephTeskAudioProcessorEditor* operator->() { return editor.get(); }

        ZephTeskAudioProcessor& processor;
        std::unique_ptr<ZephTeskAudioProcessorEditor> editor;
        std::unique_ptr<HostBundle::Window> window;
    };

    // The open editor shows the state: every control at its parameter's or property's value and
    // the editor settings the state holds.
    void expectEditorShows (ZephTeskAudioProcessorEditor& e, const Saved& s, const juce::String& where)
    {
        auto& g = e.compGraph;
        const std::pair<juce::Slider*, juce::String> sliders[] = {
            { &g.thresholdSlider, THRESH_ID_04 }, { &g.ratioSlider, RATIO_ID_05 }, { &g.kneeSlider, KNEE_ID_06 },
            { &g.attackSlider, ATTACK_ID_07 },    { &g.releaseSlider, RELEASE_ID_08 }, { &g.mixSlider, DRYWET_ID_19 },
            { &g.diodeSlider, DIODE_ID_12 },      { &g.masterSlider, MAST_ID_20 }, { &g.inputGainSlider, INP_ID_01 },
            { &g.outputGainSlider, OUT_ID_02 },   { &g.scFilterFreqSlider, FILTER_FREQ_ID_13 },
        };
        for (const auto& [slider, id] : sliders)
            EXPECT_NEAR (slider->getValue(), s.parameters.at (id), 1.0e-3) << where << ": " << id;

        EXPECT_EQ (g.feedbackButton.getToggleState(), s.parameters.at (FBACK_ID_03) > 0.5f) << where;
        EXPECT_EQ (g.scSourceButton.getToggleState(), (bool) s.properties.at (SC_SOURCE_ID)) << where;
        EXPECT_EQ (g.lookAheadButton.getToggleState(), (bool) s.properties.at (LAHEAD_BUTTON_ID)) << where;
        EXPECT_NEAR (e.graphZoom, (double) s.properties.at (GRAPH_ZOOM_ID), 1.0e-4) << where;
        EXPECT_NEAR (e.monitorSpeed, (double) s.properties.at (MON_SPEED_ID), 1.0e-4) << where;
        EXPECT_EQ (e.showGraph, (bool) s.properties.at (SHOW_GRAPH_ID)) << where;
    }

    // The session on the instance that saves: returns its chunk, what it held and the sound it
    // then made.
    struct Session
    {
        juce::MemoryBlock chunk;
        Saved saved;
        std::vector<float> sound;
    };

    constexpr int soundBlocks = 200;

    Session playSession (const Variant& v)
    {
        Session result;
        auto p = makeInstance (v, true);
        long n = 0;
        Hand hand;

        {
            Editor e (*p);
            auto& g = e->compGraph;
            play (*p, n, 20);

            // A: threshold and style set by hand, feedback, the host automating the timings.
            hand.dragBy (g.thresholdSlider, { 0.0f, 60.0f });
            play (*p, n, 5);
            hand.dragBy (g.diodeSlider, { 0.0f, -30.0f });
            hand.click (g.feedbackButton);

            for (int i = 0; i < 10; ++i)
            {
                hostSets (*p, ATTACK_ID_07, 2.0f + (float) i);
                hostSets (*p, DRYWET_ID_19, 60.0f + 3.0f * (float) i);
                play (*p, n, 2);
            }

            // The editor's own settings.
            hand.dragBy (e->settingsPanel.monitorSpeedSwitch, { 30.0f, 0.0f });
            hand.dragBy (g.zoomSelector.zoomSwitch, { 0.0f, -40.0f });

            // B: its own threshold and knee, a ratio taken back with undo.
            hand.click (e->abButton);
            play (*p, n, 5);
            hand.dragBy (g.thresholdSlider, { 0.0f, 90.0f });
            hand.dragBy (g.kneeSlider, { 0.0f, -50.0f });
            if (v.lookAhead)
                g.lookAheadButton.setToggleState (true, juce::sendNotificationSync);
            if (v.sideChain)
                hand.click (g.scSourceButton);
            const auto ratioBefore = parameter (*p, RATIO_ID_05).getValue();
            hand.dragBy (g.ratioSlider, { 0.0f, -70.0f });
            EXPECT_NE (parameter (*p, RATIO_ID_05).getValue(), ratioBefore) << v.name;
            hand.click (e->undoButton);
            EXPECT_EQ (parameter (*p, RATIO_ID_05).getValue(), ratioBefore) << v.name;

            for (int i = 0; i < 10; ++i)
            {
                hostSets (*p, RELEASE_ID_08, 40.0f + 5.0f * (float) i);
                play (*p, n, 1);
            }

            p->getStateInformation (result.chunk);
            result.saved = Saved::of (*p);
        }

        // The same input from the start: the last stretch is the sound the project had.
        n = 0;
        result.sound = play (*p, n, soundBlocks);
        return result;
    }
}

TEST (HostSession, AProjectSavedAfterASessionComesBackWholeInTheBundleAndInAnOpenEditor)
{
    if (ControlsTest::rerunUnderVirtualDisplay())
        return;

    const Variant variants[] = {
        { "stereo" },
        { "stereo, look-ahead", true },
        { "mono", false, true },
        { "mono, look-ahead, restored before preparation", true, true, false, true },
        { "side chain", false, false, true },
        { "side chain, look-ahead, restored before preparation", true, false, true, true },
    };

    for (const auto& v : variants)
    {
        ZephTest::resetHome();
        writeHelpPreference (true);

        const auto session = playSession (v);
        const auto expectedLatency = v.lookAhead ? (int) std::lround (0.2 * sampleRate) : 0;
        EXPECT_EQ ((bool) session.saved.properties.at (LAHEAD_BUTTON_ID), v.lookAhead) << v.name;
        EXPECT_EQ ((bool) session.saved.properties.at (SC_SOURCE_ID), v.sideChain) << v.name;

        // The bundle, as the host reopens the project.
        {
            auto plugin = HostBundle::load (sampleRate, blockSize);
            ASSERT_NE (plugin, nullptr);
            ASSERT_TRUE (plugin->setBusesLayout (layoutOf (v))) << v.name;
            if (! v.restoreBeforePreparation)
                plugin->prepareToPlay (sampleRate, blockSize);

            {
                std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
                ASSERT_NE (editor, nullptr);
                HostBundle::Window window (*editor);
                pumpMessages();
                restoreIntoBundle (*plugin, session.chunk);
                pumpMessages();
                plugin->editorBeingDeleted (editor.get());
            }
            if (v.restoreBeforePreparation)
                plugin->prepareToPlay (sampleRate, blockSize);

            EXPECT_EQ (latencyAsTheHostReadsIt (*plugin, expectedLatency), expectedLatency) << v.name;

            // The host's parameters come in the processor's order.
            ZephTeskAudioProcessor reference;
            const auto& ours = reference.getParameters();
            for (int i = 0; i < ours.size(); ++i)
            {
                auto& ref = *dynamic_cast<juce::RangedAudioParameter*> (ours[i]);
                EXPECT_NEAR (plugin->getParameters()[i]->getValue(),
                             ref.convertTo0to1 (session.saved.parameters.at (ref.getParameterID())), 1.0e-4f)
                    << v.name << ": " << ref.getParameterID();
            }

            long n = 0;
            expectSameSound (session.sound, play (*plugin, n, soundBlocks), juce::String (v.name) + ", bundle");
            plugin->releaseResources();
        }

        // A new instance of our own with its editor open while the host restores.
        {
            auto p = makeInstance (v, ! v.restoreBeforePreparation);
            Editor e (*p);
            p->setStateInformation (session.chunk.getData(), (int) session.chunk.getSize());
            pumpMessages();
            if (v.restoreBeforePreparation)
            {
                p->setRateAndBufferSizeDetails (sampleRate, blockSize);
                p->prepareToPlay (sampleRate, blockSize);
            }
            pumpMessages();

            const auto restored = Saved::of (*p);
            expectSame (session.saved, restored, v.name);
            expectEditorShows (*e, session.saved, juce::String (v.name) + ", open editor");
            EXPECT_EQ (p->getLatencySamples(), expectedLatency) << v.name;

            // Both slots hold the restored values.
            EXPECT_TRUE (are_AP_VT_state_the_same (p->abStateVT, p->apvts.state)) << v.name;
            EXPECT_TRUE (are_AP_VT_state_the_same (p->apvts.state, p->abStateVT)) << v.name;

            long n = 0;
            expectSameSound (session.sound, play (*p, n, soundBlocks), juce::String (v.name) + ", restored instance");
        }
    }
}

namespace
{
    // A chunk of an instance of our own whose state `edit` changed as its user would have.
    juce::MemoryBlock chunkOf (const std::function<void (ZephTeskAudioProcessor&)>& edit, Saved& saved)
    {
        ZephTeskAudioProcessor p;
        edit (p);
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);
        saved = Saved::of (p);
        return chunk;
    }

    void settleAnimation (ZephTeskAudioProcessorEditor& e)
    {
        EXPECT_TRUE (ControlsTest::pumpUntil ([&e] { return ! e.compGraph.showTimer.isAnimating(); }, 10000));
        pumpMessages();
    }
}

// The host restores another instance's chunk while this editor is open, then the project's own
// chunk twice in a row: the editor shows each restored state, and saving gives it back.
TEST (HostSession, AnOpenEditorFollowsEachRestoreAndSavesWhatItShows)
{
    if (ControlsTest::rerunUnderVirtualDisplay())
        return;

    ZephTest::resetHome();
    writeHelpPreference (false);

    Saved other, own;
    const auto otherChunk = chunkOf ([] (ZephTeskAudioProcessor& p)
    {
        hostSets (p, THRESH_ID_04, -40.0f);
        hostSets (p, RATIO_ID_05, 8.0f);
        hostSets (p, FBACK_ID_03, 1.0f);
        hostSets (p, DRYWET_ID_19, 50.0f);
        storeEditorSettings (p, 600.0, false, -48.0, 80.0, true);
        p.apvts.state.setProperty (LAHEAD_BUTTON_ID, true, nullptr);
        p.apvts.state.setProperty (LAHEAD_SLIDER_ID, 30.0, nullptr);
        p.apvts.state.setProperty (SC_SOURCE_ID, true, nullptr);
    }, other);

    const auto ownChunk = chunkOf ([] (ZephTeskAudioProcessor& p)
    {
        hostSets (p, THRESH_ID_04, -18.0f);
        hostSets (p, KNEE_ID_06, 1.2f);
        hostSets (p, ATTACK_ID_07, 5.0f);
        storeEditorSettings (p, 446.0, true, -30.0, 20.0, false);
    }, own);

    auto p = makeInstance ({ "stereo" }, true);
    {
        Editor e (*p);

        p->setStateInformation (otherChunk.getData(), (int) otherChunk.getSize());
        settleAnimation (*e);
        expectSame (other, Saved::of (*p), "other instance's chunk");
        expectEditorShows (*e, other, "other instance's chunk");
        EXPECT_EQ (p->getLatencySamples(), (int) std::lround (0.2 * sampleRate));

        for (int round = 0; round < 2; ++round)
        {
            p->setStateInformation (ownChunk.getData(), (int) ownChunk.getSize());
            settleAnimation (*e);
            const auto where = "own chunk, restore " + juce::String (round + 1);
            expectSame (own, Saved::of (*p), where);
            expectEditorShows (*e, own, where);
            EXPECT_EQ (p->getLatencySamples(), 0) << where;
        }

        juce::MemoryBlock saved;
        p->getStateInformation (saved);
        Saved again;
        auto q = makeInstance ({ "stereo" }, true);
        q->setStateInformation (saved.getData(), (int) saved.getSize());
        expectSame (own, Saved::of (*q), "saved after the restores");
    }

    // Opened again, the editor has the restored size and settings.
    Editor e (*p);
    EXPECT_EQ (e->getHeight(), 446);
    EXPECT_EQ (e->getWidth(), 946);
    expectEditorShows (*e, own, "reopened");
}

namespace
{
    juce::String presetWithThreshold (float threshold)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS>\n  <PARAM id=\"THRESHOLD_ID\" value=\""
             + juce::String (threshold) + "\"/>\n</PARAMETERS>\n";
    }

    // An empty home whose preferences name a preset folder of three presets (menu ids 2 to 4).
    juce::File presetFolder()
    {
        ZephTest::resetHome();
        writeHelpPreference (false);
        const auto folder = ZephTest::home().getChildFile ("presets");
        folder.createDirectory();
        for (int i = 0; i < 3; ++i)
            folder.getChildFile ("preset 0" + juce::String (i + 1) + ".zpr").replaceWithText (presetWithThreshold (-12.0f - 8.0f * (float) i));

        const auto path = folder.getFullPathName();
        const bool installed = true;
        saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, &path, nullptr, &installed, nullptr);
        return folder;
    }

    bool shownModified (ZephTeskAudioProcessorEditor& e)
    {
        return e.presetComboBox.myComboBox.textColour.getAlpha() == 0xBF;
    }
}

// A preset chosen, edited and saved over its file, then the project saved; the project is
// reopened after the preset file was changed or deleted. The project's own values come back
// and stay through the next save; the preset bar tells whether they still match the file.
TEST (HostSession, AProjectComesBackWholeWhenItsPresetFileChangedOrWentMeanwhile)
{
    if (ControlsTest::rerunUnderVirtualDisplay())
        return;

    enum class Meanwhile { nothing, changed, deleted };

    for (const auto meanwhile : { Meanwhile::nothing, Meanwhile::changed, Meanwhile::deleted })
    {
        const auto where = juce::String (meanwhile == Meanwhile::nothing ? "unchanged" : meanwhile == Meanwhile::changed ? "changed" : "deleted");
        const auto folder = presetFolder();
        const auto file = folder.getChildFile ("preset 02.zpr");
        Hand hand;
        juce::MemoryBlock chunk;
        Saved saved;

        {
            auto p = makeInstance ({ "stereo" }, true);
            Editor e (*p);
            e->presetComboBox.myComboBox.setSelectedId (3, juce::sendNotificationSync);
            ASSERT_NEAR (parameter (*p, THRESH_ID_04).convertFrom0to1 (parameter (*p, THRESH_ID_04).getValue()), -20.0f, 1.0e-3f);

            hand.dragBy (e->compGraph.thresholdSlider, { 0.0f, 50.0f });
            hand.dragBy (e->compGraph.attackSlider, { 0.0f, -20.0f });
            EXPECT_TRUE (shownModified (*e)) << where;
            e->presetComboBox.myComboBox.savePreset();
            const auto written = juce::ValueTree::fromXml (file.loadFileAsString());
            EXPECT_NEAR ((double) written.getChildWithProperty ("id", THRESH_ID_04).getProperty ("value"),
                         parameter (*p, THRESH_ID_04).convertFrom0to1 (parameter (*p, THRESH_ID_04).getValue()), 1.0e-3)
                << where;

            long n = 0;
            play (*p, n, 5);
            p->getStateInformation (chunk);
            saved = Saved::of (*p);
        }

        if (meanwhile == Meanwhile::changed)
            file.replaceWithText (presetWithThreshold (-50.0f));
        else if (meanwhile == Meanwhile::deleted)
            file.deleteFile();

        for (bool openDuringRestore : { true, false })
        {
            const auto how = where + (openDuringRestore ? ", editor open during the restore" : ", editor opened after");
            auto p = makeInstance ({ "stereo" }, true);
            std::unique_ptr<Editor> e;
            if (openDuringRestore)
                e = std::make_unique<Editor> (*p);
            p->setStateInformation (chunk.getData(), (int) chunk.getSize());
            pumpMessages();
            if (! openDuringRestore)
                e = std::make_unique<Editor> (*p);

            expectSame (saved, Saved::of (*p), how);
            expectEditorShows (**e, saved, how);
            EXPECT_EQ (shownModified (**e), meanwhile != Meanwhile::nothing) << how;
            if (meanwhile != Meanwhile::deleted)
            {
                EXPECT_EQ ((*e)->presetComboBox.myComboBox.getSelectedId(), 3) << how;
            }

            // Played, saved again and closed: the project still holds its own values.
            long n = 0;
            play (*p, n, 5);
            juce::MemoryBlock again;
            p->getStateInformation (again);
            e.reset();
            auto q = makeInstance ({ "stereo" }, true);
            q->setStateInformation (again.getData(), (int) again.getSize());
            expectSame (saved, Saved::of (*q), how + ", saved again");
        }
    }
}

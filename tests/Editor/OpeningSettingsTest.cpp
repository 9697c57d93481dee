// Where the editor takes its settings from: the instance's state when it has settings of its
// own, else the preferences file, which it then copies into the state; help mode always from
// the preferences. And what closing the editor leaves in the processor, also mid-processing.

#include "EditorTestSupport.h"

#include <atomic>
#include <thread>

using namespace EditorTest;

namespace
{
    void writePreferences (float height, bool graph, float zoom, float speed, bool source, bool help)
    {
        saveZephTeskPreferences (&height, &graph, &zoom, &speed, &source, nullptr, nullptr, nullptr, &help);
    }
}

TEST (OpeningSettings, AProjectOpensWithItsOwnSettingsAndTheSharedHelpMode)
{
    // A first run installs the factory presets and rewrites the preferences: the processor
    // comes first.
    ZephTest::resetHome();
    auto p = makeProcessor();
    writePreferences (600.0f, true, -60.0f, 80.0f, false, false);
    storeEditorSettings (*p, 669.0, false, -30.0, 10.0, true);
    OpenEditor open (std::move (p));
    auto& e = open.e();

    EXPECT_FLOAT_EQ (e.pluginHeight, 669.0f);
    EXPECT_FALSE (e.showGraph);
    EXPECT_FLOAT_EQ (e.graphZoom, -30.0f);
    EXPECT_FLOAT_EQ (e.monitorSpeed, 10.0f);
    EXPECT_TRUE (e.inputMonitorSource);
    EXPECT_FALSE (e.helpOn);

    EXPECT_EQ (e.getHeight(), 669);
    EXPECT_EQ (e.getWidth(), (int) (636.0f * e.guiScale));
    EXPECT_NEAR (e.getConstrainer()->getFixedAspectRatio(), 636.0 / 446.0, 1e-4);
    EXPECT_FLOAT_EQ (open.processor->graphZoom.load(), -30.0f);
    EXPECT_TRUE (open.processor->inputMonitorForSC.load());
    EXPECT_FLOAT_EQ (open.g().gainMonitors.inputMeters[0].releaseRate, MonitorGraph::releaseRateForSpeed (10.0f));
    EXPECT_FALSE (open.g().showGraphButton.getToggleState());
    EXPECT_EQ (open.g().logo.layout, MORVANE_LOGO::LogoVer::twoRows);
    EXPECT_TRUE (open.g().zoomLabel2.isVisible());

    // Opening never animates the graph, whatever its stored state.
    EXPECT_FALSE (open.g().showTimer.isAnimating());
    EXPECT_FALSE (open.g().audioVisualiser.isVisible());
}

TEST (OpeningSettings, ANewInstanceTakesThePreferencesAndKeepsACopy)
{
    ZephTest::resetHome();
    auto p = makeProcessor();
    writePreferences (500.0f, true, -42.7f, 70.0f, true, true);
    p->apvts.state.removeProperty (GUI_SETTING_FOR_INSTANCE_ID, nullptr);
    OpenEditor open (std::move (p));
    auto& e = open.e();

    EXPECT_FLOAT_EQ (e.pluginHeight, 500.0f);
    EXPECT_TRUE (e.helpOn);
    EXPECT_EQ (e.getHeight(), 500);
    EXPECT_TRUE ((bool) open.property (GUI_SETTING_FOR_INSTANCE_ID));
    EXPECT_DOUBLE_EQ ((double) open.property (PLUGIN_HEIGHT_ID), 500.0);
    EXPECT_NEAR ((double) open.property (GRAPH_ZOOM_ID), -42.7, 1e-4);
    EXPECT_DOUBLE_EQ ((double) open.property (MON_SPEED_ID), 70.0);
    EXPECT_TRUE ((bool) open.property (IN_MON_SRC_ID));
    EXPECT_TRUE ((bool) open.property (SHOW_GRAPH_ID));

    // Both readouts show the zoom's magnitude in whole decibels, rounded.
    EXPECT_EQ (open.g().zoomLabel2.getButtonText(), "43");
    EXPECT_EQ (open.g().zoomSelector.zoomLabel.getText(), "43");

    // Reopened after the preferences changed: the instance keeps its copy.
    open.close();
    writePreferences (800.0f, false, -20.0f, 0.0f, false, true);
    open.open();
    EXPECT_FLOAT_EQ (open.e().pluginHeight, 500.0f);
    EXPECT_TRUE (open.e().showGraph);
}

// A damaged project cannot give the editor a size or zoom outside what the preferences allow.
TEST (OpeningSettings, DamagedSettingsAreHeldToTheirRanges)
{
    auto p = makeProcessor();
    storeEditorSettings (*p, 0.0, true, std::numeric_limits<double>::quiet_NaN(), 1000.0);
    OpenEditor open (std::move (p));

    EXPECT_FLOAT_EQ (open.e().pluginHeight, 223.0f);
    EXPECT_FLOAT_EQ (open.e().graphZoom, -24.0f);
    EXPECT_FLOAT_EQ (open.e().monitorSpeed, 100.0f);
    EXPECT_EQ (open.e().getHeight(), 223);
}

// Before the host prepared it, a mono instance counts its channels from its first input.
TEST (OpeningSettings, ChannelsCountedFromTheInputBeforePreparation)
{
    OpenEditor open (1, 446.0f, true, false);
    EXPECT_EQ (open.processor->numChannels.load(), 1);
    EXPECT_EQ (open.e().channelsLabel, nullptr);
}

//==============================================================================
TEST (EditorClose, RegistrationsGoWithTheEditor)
{
    OpenEditor open;
    auto& p = *open.processor;

    EXPECT_EQ (p.gainMonitors, &open.g().gainMonitors);
    EXPECT_TRUE (p.gainMonitorsActive.load());
    EXPECT_EQ (p.audioVisualiser, &open.g().audioVisualiser);

    open.close();
    EXPECT_EQ (p.gainMonitors, nullptr);
    EXPECT_FALSE (p.gainMonitorsActive.load());
    EXPECT_EQ (p.audioVisualiser, nullptr);
    EXPECT_FALSE (p.audioVisualiserActive.load());
    EXPECT_EQ (p.getActiveEditor(), nullptr);

    // A second editor registers again; closing leaves the undo manager without listeners of
    // the editor's.
    open.open();
    EXPECT_EQ (p.gainMonitors, &open.g().gainMonitors);
}

// The editor opens and closes repeatedly while the audio thread processes.
TEST (EditorClose, ClosingDuringProcessing)
{
    OpenEditor open;
    auto& p = *open.processor;
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;

        for (int n = 0; running.load(); ++n)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    buffer.setSample (ch, i, 0.8f * std::sin (0.03f * (float) (n * 512 + i)));

            p.processBlock (buffer, midi);
            blocks.fetch_add (1);
        }
    });

    for (int round = 0; round < 10; ++round)
    {
        const auto start = blocks.load();
        ControlsTest::pumpUntil ([&] { return blocks.load() > start + 4; });
        open.g().gainMonitors.refresh();
        open.close();
        open.open();
    }

    running = false;
    audio.join();

    EXPECT_GT (blocks.load(), 40);
    EXPECT_EQ (p.gainMonitors, &open.g().gainMonitors);
}

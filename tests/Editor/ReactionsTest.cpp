// What the editor does when its knobs, buttons and the state change: the display gain
// computer and the graph follow threshold, ratio and knee; the on/off switch dims the panel;
// the side-chain source turns the meter source on; link and mid/side relabel the channels;
// preset settings mark the preset as modified; the release text follows the automatic release.

#include "EditorTestSupport.h"

using namespace EditorTest;

TEST (EditorReactions, ThresholdRatioAndKneeMoveTheCurveAndHandles)
{
    OpenEditor open;
    auto& g = open.g();
    auto& compressor = *g.graphCompressor;
    auto& handle = g.graphHandles.thresholdHandle;

    const auto handleBefore = handle.handleCentre.load();
    g.thresholdSlider.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (compressor.treshold.load(), -30.0f * 0.010416667f + 1.0f);
    EXPECT_FLOAT_EQ (g.thresholdMonitorThumb.thresholdValue, -30.0f);
    EXPECT_NE (handle.handleCentre.load(), handleBefore);
    EXPECT_FLOAT_EQ (handle.handleCentre.load(), handle.centreForThreshold (-30.0f));

    // While the handle itself moves the knob, the knob does not move the handle again.
    handle.slidingSlider = true;
    const auto placed = handle.handleCentre.load();
    g.thresholdSlider.setValue (-20.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (compressor.treshold.load(), -20.0f * 0.010416667f + 1.0f);
    EXPECT_FLOAT_EQ (handle.handleCentre.load(), placed);
    EXPECT_FLOAT_EQ (g.thresholdMonitorThumb.thresholdValue, -30.0f);
    handle.slidingSlider = false;

    // Ratio positions and the ratios they mean (10000 standing for infinity).
    const std::pair<double, float> ratios[] { { 0.0, 1.0f }, { 7.0, 10.0f }, { 8.0, 10000.0f }, { 8.5, -10.0f }, { 9.0, -1.0f } };

    for (const auto& [position, ratio] : ratios)
    {
        g.ratioSlider.setValue (position, juce::sendNotificationSync);
        EXPECT_NEAR (compressor.ratio.load(), ratio, std::abs (ratio) * 1e-4f) << position;
    }

    g.kneeSlider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (compressor.knee.load(), 0.5f);
    EXPECT_FLOAT_EQ (compressor.effectiveKnee.load(), 0.5f * compressor.kneeFactor.load());
    EXPECT_EQ (g.graphHandles.kneeHandle.valueLabel.getText(), "25.0 dB");
    EXPECT_TRUE (g.graphRepresentation.needsRedraw.load());
}

TEST (EditorReactions, SwitchingOffDimsThePanelAndOnRestoresIt)
{
    OpenEditor open;
    auto& e = open.e();
    auto& g = open.g();

    struct Look
    {
        bool on;
        float alpha;
    };

    auto check = [&] (const Look& look)
    {
        const auto alpha = look.alpha;

        for (MySlider* s : { (MySlider*) &g.inputGainSlider, (MySlider*) &g.thresholdSlider, (MySlider*) &g.ratioSlider,
                             (MySlider*) &g.mixSlider, (MySlider*) &g.lookAheadSwitch })
        {
            EXPECT_NEAR (s->descLabel.getAlpha(), alpha, 0.01f) << s->getName();
            EXPECT_NEAR (s->minValueLabel.getAlpha(), alpha, 0.01f) << s->getName();
        }

        EXPECT_NEAR (g.ratioSlider.infinityLabel.getAlpha(), alpha, 0.01f);
        EXPECT_FLOAT_EQ (g.volumeRuler.opacity, alpha);
        EXPECT_FLOAT_EQ (g.rotarySliderLAF.opacity, alpha);
        EXPECT_FLOAT_EQ (g.volumeSliderLAF.opacity, alpha);
        EXPECT_EQ (g.holdSwitch.switchLAF->active.load(), look.on);
        EXPECT_EQ (g.zoomSelector.zoomSwitch.switchLAF->active.load(), look.on);
        EXPECT_EQ (g.auditionButton.buttonLAF->active, look.on);
        EXPECT_EQ (g.channelLinkButton.buttonLAF->active, look.on);
        EXPECT_EQ (g.gainMonitors.inputMonitorSourceButton.buttonLAF->active, look.on);
        EXPECT_EQ (g.channelBalanceSwitch.leftLabel.channelLAF.active, look.on);
        EXPECT_EQ (g.bypassButton.buttonLAF->active, look.on);
        EXPECT_EQ (g.gainMonitors.stopWhenIdle.load(), ! look.on);
        EXPECT_FLOAT_EQ (g.graphHandles.ratioHandle.hoverAlpha, look.on ? 1.0f : 0.55f);
        EXPECT_EQ (g.graphRepresentation.curveColour, look.on ? ZEPH_YELLOW : ZEPH_YELLOW.withAlpha ((juce::uint8) 0x66));
        EXPECT_EQ (g.graphTextRuller.textColour, look.on ? ZEPH_BEIGE : INACTIVE_BUTTON);
        EXPECT_EQ (e.channelsLabel->findColour (juce::Label::textColourId), look.on ? ZEPH_BEIGE : INACTIVE_BUTTON);
        EXPECT_EQ (g.masterSlider.minValueLabel.findColour (juce::Label::textColourId), look.on ? VALUE_LABEL : INACTIVE_BUTTON);
        EXPECT_EQ (g.versionLabel.findColour (juce::Label::textColourId), look.on ? ZEPH_BEIGE : juce::Colour (0xff7d7e6b));
        EXPECT_EQ (g.zoomLabel2.zoomLAF->textColour, look.on ? ZEPH_BEIGE : juce::Colour (0xff9a9c85));
        EXPECT_EQ (g.thresholdMonitorThumb.active, look.on);
    };

    check ({ true, 1.0f });

    // A clipped input peak stays red while off, at half opacity.
    g.gainMonitors.levelLabels[0].clipped = true;
    open.hostSets (ON_OFF_ID_21, 0.0f);
    EXPECT_FALSE (g.bypassButton.getToggleState());
    check ({ false, 0.5f });
    EXPECT_EQ (g.gainMonitors.levelLabels[0].findColour (juce::Label::textColourId), ZEPH_RED.withAlpha ((juce::uint8) 128));
    EXPECT_EQ (g.gainMonitors.levelLabels[1].findColour (juce::Label::textColourId), INACTIVE_BUTTON);

    auto offPicture = snapshot (e);
    writePng (offPicture, "Editor/editor-switched-off");

    open.hostSets (ON_OFF_ID_21, 1.0f);
    check ({ true, 1.0f });
}

// The side-chain source, whichever way it turns, turns the meters' source on; never off.
TEST (EditorReactions, SideChainSourceTurnsTheMeterSourceOn)
{
    OpenEditor open;
    auto& g = open.g();
    auto& meterSource = g.gainMonitors.inputMonitorSourceButton;

    ASSERT_FALSE (meterSource.getToggleState());
    open.setProperty (SC_SOURCE_ID, true);
    EXPECT_TRUE (meterSource.getToggleState());
    EXPECT_TRUE ((bool) open.property (IN_MON_SRC_ID));
    EXPECT_TRUE (open.processor->inputMonitorForSC.load());

    meterSource.setToggleState (false, juce::sendNotificationSync);
    EXPECT_FALSE (open.processor->inputMonitorForSC.load());
    g.scSourceButton.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (meterSource.getToggleState());

    g.scSourceButton.setToggleState (true, juce::sendNotificationSync);
    EXPECT_TRUE (meterSource.getToggleState());
}

TEST (EditorReactions, LinkAndMidSideRelabelTheChannels)
{
    OpenEditor open;
    auto& g = open.g();
    auto& balance = g.channelBalanceSwitch;

    open.hostSets (CH_BALLANCE_ID_17, 48.0f);
    EXPECT_EQ (balance.getTextFromValue (balance.getValue()), "-48.0dB / 0dB");

    open.hostSets (CH_LINK_ID_18, 1.0f);
    EXPECT_TRUE (open.processor->channelLinkForGUI.load());
    EXPECT_EQ (balance.getTextFromValue (balance.getValue()), "50% / 100%");

    EXPECT_EQ (balance.leftLabel.getText(), "LEFT");
    open.hostSets (CHAN_TYPE_ID_16, 1.0f);
    EXPECT_EQ (balance.leftLabel.getText(), "MID");
    EXPECT_EQ (balance.rightLabel.getText(), "SIDE");
    EXPECT_TRUE (balance.leftLabel.channelLAF.needsRebuild.load());
    open.hostSets (CHAN_TYPE_ID_16, 0.0f);
    EXPECT_EQ (balance.rightLabel.getText(), "RIGHT");
}

// Preset settings mark the preset as modified (outside undo and redo) and always enable Copy;
// the editor's own settings and the preset chooser's values do neither.
TEST (EditorReactions, PresetSettingsMarkThePresetModified)
{
    OpenEditor open;
    auto& e = open.e();
    int marks = 0;
    e.markPresetModified = [&marks] { ++marks; };

    struct Change
    {
        std::function<void()> make;
        bool marks;
    };

    const Change changes[] {
        { [&] { open.hostSets (THRESH_ID_04, -33.0f); }, true },
        { [&] { open.setProperty (SC_SOURCE_ID, true); }, true },
        { [&] { open.setProperty (LAHEAD_SLIDER_ID, 12.0); }, true },
        { [&] { open.setProperty (GRAPH_ZOOM_ID, -48.0); }, false },
        { [&] { open.setProperty (MON_SPEED_ID, 60.0); }, false },
        { [&] { open.setProperty (IN_MON_SRC_ID, true); }, false },
        { [&] { open.setProperty (PLUGIN_HEIGHT_ID, 500.0); }, false },
        { [&] { open.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 3); }, false },
        { [&] { open.setProperty (IS_ALL_PRESET_VALUES_ID, false); }, false },
    };

    for (const auto& c : changes)
    {
        const auto before = marks;
        e.copyButton.setEnabled (false);
        c.make();

        // A parameter reaches the state on the parameter state's own flush.
        if (c.marks)
            ControlsTest::pumpUntil ([&] { return marks > before; }, 500);
        else
            pumpMessages();

        EXPECT_EQ (marks - before, c.marks ? 1 : 0) << (&c - changes);
        EXPECT_EQ (e.copyButton.isEnabled(), c.marks) << (&c - changes);
    }

    // Undo changes a preset setting without marking it, and still enables Copy.
    auto& undo = open.processor->undoManager;
    undo.beginNewTransaction();
    open.processor->apvts.state.setProperty (AUDITION_ID, true, &undo);
    const auto before = marks;
    e.copyButton.setEnabled (false);
    undo.undo();
    EXPECT_FALSE ((bool) open.property (AUDITION_ID));
    EXPECT_EQ (marks, before);
    EXPECT_TRUE (e.copyButton.isEnabled());
}

// The automatic release may be switched on any thread; the release text follows on the
// message thread within a display refresh and a 10 ms timer.
TEST (EditorReactions, ReleaseTextFollowsTheAutomaticRelease)
{
    OpenEditor open;
    auto& release = open.g().releaseSlider;
    open.hostSets (RELEASE_ID_08, 100.0f);
    EXPECT_EQ (release.textBox.getText(), "100 ms");

    std::thread ([&open] { open.hostSets (AUTO_REL_ID_09, 1.0f); }).join();
    pumpMessages();

    open.e().pollReleaseTextRefresh();
    EXPECT_TRUE (open.e().isTimerRunning());
    EXPECT_TRUE (ControlsTest::pumpUntil ([&release] { return release.textBox.getText() == "34.9 %"; }));
    EXPECT_FALSE (open.e().isTimerRunning());
}

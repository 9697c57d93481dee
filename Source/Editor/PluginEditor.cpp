#include "Editor/PluginEditor.h"

#include "Controls/GlobalParams.h"
#include "Processor/ZephConstants.h"
#include "Processor/ZephGuiConstants.h"
#include "State/ZephPreferences.h"
#include "State/ZephStateFunctions.h"

#include <cmath>

namespace
{
    // A number read from the state: within the range the preferences hold it to, or the
    // default when it is not a number at all. A damaged value is put right in the state too,
    // so that the controls bound to it agree with the editor.
    float settingInRange (juce::ValueTree& state, const juce::String& id, float fallback, float low, float high)
    {
        if (! state.hasProperty (id))
            return fallback;

        const auto stored = (float) (double) state.getProperty (id);
        const auto v = std::isfinite (stored) ? juce::jlimit (low, high, stored) : fallback;

        if (v != stored)
            state.setProperty (id, (double) v, nullptr);

        return v;
    }

    constexpr float baseHeight = 446.0f;

    // The largest size inside (width, height) that the constrainer's limits and aspect ratio
    // allow: what the plug-in wrapper answers a host that asks before it resizes.
    juce::Point<int> largestAllowedWithin (const juce::ComponentBoundsConstrainer& c, int width, int height)
    {
        const auto minW = (double) c.getMinimumWidth(), maxW = (double) c.getMaximumWidth();
        const auto minH = (double) c.getMinimumHeight(), maxH = (double) c.getMaximumHeight();
        auto w = juce::jlimit (minW, maxW, (double) width);
        auto h = juce::jlimit (minH, maxH, (double) height);
        const auto ratio = c.getFixedAspectRatio();

        if (ratio > 0.0)
        {
            if (w / h > ratio)
            {
                w = h * ratio;

                if (w > maxW || w < minW)
                {
                    w = juce::jlimit (minW, maxW, w);
                    h = w / ratio;
                }
            }
            else
            {
                h = w / ratio;

                if (h > maxH || h < minH)
                {
                    h = juce::jlimit (minH, maxH, h);
                    w = h * ratio;
                }
            }
        }

        // Rounded, not truncated: the size must pass this test again when it is laid out.
        return { juce::roundToInt (w), juce::roundToInt (h) };
    }
}

//==============================================================================
ZephTeskAudioProcessorEditor::ZephTeskAudioProcessorEditor (ZephTeskAudioProcessor& p)
    : AudioProcessorEditor (&p),
      audioProcessor (p),
      undoManager (&p.undoManager),
      compGraph (*this),
      channelLinkForGUI (&p.channelLinkForGUI),
      releaseTextPoll (this, [this] { pollReleaseTextRefresh(); })
{
    // Change listeners may be added only from here, the message thread.
    audioProcessor.listenToUndoHistory();

    readGuiSettings();
    createStateListeners();

    applyOwnScale();

    // Before the host prepared the processor, the channels are counted from the first input.
    if (audioProcessor.numChannels.load() == 0)
    {
        const auto* input = audioProcessor.getBus (true, 0);
        audioProcessor.numChannels.store (input != nullptr ? juce::jmin (2, input->getNumberOfChannels()) : 0);
    }

    balanceRules = audioProcessor.numChannels.load() >= 2;
    addAllAndMakeVisible();
    setAllParamsAndListeners();

    setInitialGraphState();

    corner.saveSettings = [this] { saveGuiSettingsToGlobalFile(); };
    addAndMakeVisible (corner);

    // The window follows the layout's width and the height; the host may resize it within the
    // limits at the layout's aspect ratio.
    setResizable (false, false);
    const auto height = baseHeight * guiScale;
    setSize ((int) compGraph.showTimer.editorWidth, (int) height);
    setResizeLimits (318, 223, 1892, 892);
    getConstrainer()->setFixedAspectRatio (compGraph.showTimer.editorWidth / height);

    sliderValueChanged (&compGraph.thresholdSlider);
    sliderValueChanged (&compGraph.ratioSlider);
    sliderValueChanged (&compGraph.kneeSlider);

    audioProcessor.gainMonitorsActive.store (true);

    // Undo and redo follow the undo manager from here on.
    redoButton.undoRedoMode = 1;
    undoButton.setEnabled (undoManager->canUndo());
    redoButton.setEnabled (undoManager->canRedo());
    undoManager->addChangeListener (&undoButton);
    undoManager->addChangeListener (&redoButton);

    abButton.setToggleState (audioProcessor.abToggleState, juce::dontSendNotification);

    // Copy has nothing to do while both A/B slots hold the same preset.
    if (are_AP_VT_state_the_same (audioProcessor.abStateVT, audioProcessor.apvts.state))
        copyButton.setEnabled (false);

    audioProcessor.apvts.state.addListener (this);

    helpButton.setToggleState (helpOn, juce::dontSendNotification);
    installHeaderActions();
}

ZephTeskAudioProcessorEditor::~ZephTeskAudioProcessorEditor()
{
    audioProcessor.apvts.state.removeListener (this);
    audioProcessor.gainMonitorsActive.store (false);
    undoManager->removeChangeListener (&undoButton);
    undoManager->removeChangeListener (&redoButton);

    if (tooltipWindow != nullptr)
        tooltipWindow->setLookAndFeel (nullptr);

    releaseTextPoll = {};
    stopTimer();
}

//==============================================================================
void ZephTeskAudioProcessorEditor::readGuiSettings()
{
    using namespace ZephPreferenceRanges;
    auto state = audioProcessor.apvts.state;

    if (state.hasProperty (GUI_SETTING_FOR_INSTANCE_ID))
    {
        // The project's own settings; help mode is shared by all instances.
        pluginHeight = settingInRange (state, PLUGIN_HEIGHT_ID, baseHeight, pluginHeightMin, pluginHeightMax);
        showGraph = (bool) state.getProperty (SHOW_GRAPH_ID, 1);
        graphZoom = settingInRange (state, GRAPH_ZOOM_ID, -24.0f, graphZoomMin, graphZoomMax);
        monitorSpeed = settingInRange (state, MON_SPEED_ID, 40.0f, monitorSpeedMin, monitorSpeedMax);
        inputMonitorSource = (bool) state.getProperty (IN_MON_SRC_ID, 0);
        getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &helpOn);
        return;
    }

    getAttributeFromZephTeskPreferences (&pluginHeight, &showGraph, &graphZoom, &monitorSpeed, &inputMonitorSource,
                                         nullptr, nullptr, nullptr, &helpOn);

    // From now on this instance keeps its own copy.
    state.setProperty (SHOW_GRAPH_ID, showGraph, nullptr);
    state.setProperty (GRAPH_ZOOM_ID, (double) graphZoom, nullptr);
    state.setProperty (MON_SPEED_ID, (double) monitorSpeed, nullptr);
    state.setProperty (IN_MON_SRC_ID, inputMonitorSource, nullptr);
    state.setProperty (PLUGIN_HEIGHT_ID, (double) pluginHeight, nullptr);
    state.setProperty (GUI_SETTING_FOR_INSTANCE_ID, true, nullptr);
}

void ZephTeskAudioProcessorEditor::createStateListeners()
{
    auto value = [this] (const juce::String& id)
    {
        return audioProcessor.apvts.state.getPropertyAsValue (id, nullptr, true);
    };

    showGraphListener = std::make_unique<ZephNA_ParamListener<bool>> (value (SHOW_GRAPH_ID),
                                                                     [this] (const bool& v) { showGraphChanged (v); });
    graphZoomListener = std::make_unique<ZephNA_ParamListener<float>> (value (GRAPH_ZOOM_ID),
                                                                      [this] (const float& v) { graphZoomChanged (v); });
    monitorSpeedListener = std::make_unique<ZephNA_ParamListener<float>> (value (MON_SPEED_ID),
                                                                         [this] (const float& v) { monitorSpeedChanged (v); });
    inputMonitorSourceListener = std::make_unique<ZephNA_ParamListener<bool>> (value (IN_MON_SRC_ID), [this] (const bool& v)
    {
        audioProcessor.inputMonitorForSC.store (v);
        inputMonitorSource = v;
    });
}

void ZephTeskAudioProcessorEditor::setInitialGraphState()
{
    // The widgets as the show/hide animation leaves them at its end, without animating.
    auto& g = compGraph;
    g.showTimer.scale = guiScale;
    g.showTimer.showGraph (showGraph, false);
    g.showGraphButton.setToggleState (showGraph, juce::dontSendNotification);
}

//==============================================================================
void ZephTeskAudioProcessorEditor::showGraphChanged (bool shown)
{
    auto& timer = compGraph.showTimer;

    // The value the editor opens with is only recorded.
    if (timer.skipNextRequest)
    {
        timer.skipNextRequest = false;
        showGraph = shown;
        return;
    }

    applyOwnScale();
    timer.scale = guiScale;
    corner.setVisible (false);

    // A change made while an animation runs is only recorded.
    if (! timer.isAnimating())
    {
        fillBlackBackground = true;
        timer.showGraph (shown, true);
    }

    showGraph = shown;
}

float ZephTeskAudioProcessorEditor::gridStepForZoom (float zoom)
{
    if (zoom < -90.0f) return 12.0f;
    if (zoom < -40.0f) return 6.0f;
    if (zoom < -16.0f) return 3.0f;
    if (zoom < -10.0f) return 2.0f;
    return 1.0f;
}

void ZephTeskAudioProcessorEditor::graphZoomChanged (float zoom)
{
    auto& g = compGraph;
    auto& threshold = g.graphHandles.thresholdHandle;

    audioProcessor.graphZoom.store (zoom);
    audioProcessor.graphGridStep.store (gridStepForZoom (zoom));

    threshold.placeHandle();
    g.graphHandles.ratioHandle.updateHandle();
    g.graphHandles.repaint();
    g.graphRepresentation.needsRedraw = true;
    threshold.verifyVisibility();

    g.thresholdMonitorThumb.thresholdValue = (float) g.thresholdSlider.getValue();
    g.thresholdMonitorThumb.placeThumb();

    g.gainMonitors.updateBarGradient (zoom);

    const auto zoomText = zoomMagnitudeText (zoom);
    g.zoomSelector.zoomLabel.setText (zoomText, juce::dontSendNotification);

    if (g.zoomLabel2.getButtonText() != zoomText)
    {
        g.zoomLabel2.setButtonText (zoomText);
        g.zoomLabel2.repaint();
    }

    const auto rate = MonitorGraph::releaseRateForSpeed (g.audioVisualiser.monitorSpeed);

    for (auto* meters : { g.gainMonitors.inputMeters, g.gainMonitors.outputMeters })
        for (int ch = 0; ch < 2; ++ch)
            meters[ch].releaseRate = rate;

    g.audioVisualiser.resized();
    graphZoom = -std::abs (zoom);
}

void ZephTeskAudioProcessorEditor::monitorSpeedChanged (float speed)
{
    auto& g = compGraph;
    g.audioVisualiser.monitorSpeed = speed;

    const auto rate = MonitorGraph::releaseRateForSpeed (speed);

    for (auto* meters : { g.gainMonitors.inputMeters, g.gainMonitors.outputMeters })
        for (int ch = 0; ch < 2; ++ch)
            meters[ch].releaseRate = rate;

    monitorSpeed = speed;
}

//==============================================================================
void ZephTeskAudioProcessorEditor::sliderValueChanged (juce::Slider* slider)
{
    auto& g = compGraph;
    auto& compressor = *g.graphCompressor;
    auto& handles = g.graphHandles;
    const auto v = (float) slider->getValue();

    if (slider == &g.thresholdSlider)
    {
        compressor.setTreshold (ZephTeskAudioProcessor::normalisedThreshold (v));

        // The handle that moves the knob places itself.
        if (handles.thresholdHandle.slidingSlider)
            return;

        g.graphRepresentation.needsRedraw = true;
        handles.thresholdHandle.placeHandle();
        handles.ratioHandle.updateHandle();
        handles.repaint();
        g.thresholdMonitorThumb.thresholdValue = v;
        g.thresholdMonitorThumb.placeThumb();
    }
    else if (slider == &g.ratioSlider)
    {
        compressor.setRatio (ZephTeskAudioProcessor::ratioFromKnob (v));
        g.graphRepresentation.needsRedraw = true;
        handles.ratioHandle.updateHandle();
        handles.repaint();
    }
    else if (slider == &g.kneeSlider)
    {
        compressor.knee = v;
        compressor.effectiveKnee = v * compressor.kneeFactor.load();
        compressor.prepCoefficients();
        g.graphRepresentation.needsRedraw = true;
        handles.kneeHandle.setTextInTextBox();
        handles.repaint();
    }
}

void ZephTeskAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    auto& g = compGraph;

    if (button == &g.bypassButton)
    {
        bypassClicked();
    }
    else if (button == &g.scSourceButton)
    {
        // A restored project keeps the meter source it was saved with.
        if (audioProcessor.isRestoringState())
            return;

        // An external detector is best watched on the input meters.
        auto& source = g.gainMonitors.inputMonitorSourceButton;

        if (! source.getToggleState())
            source.setToggleState (true, juce::sendNotificationSync);
    }
    else if (button == &g.channelLinkButton)
    {
        channelLinkForGUI->store (g.channelLinkButton.getToggleState());
        g.channelBalanceSwitch.valueChanged();
        g.channelBalanceSwitch.repaint();
    }
    else if (button == &g.channelTypeButton)
    {
        channelTypeClicked();
    }
}

void ZephTeskAudioProcessorEditor::channelTypeClicked()
{
    auto& balance = compGraph.channelBalanceSwitch;
    const bool midSide = compGraph.channelTypeButton.getToggleState();

    balance.leftLabel.setText (midSide ? "MID" : "LEFT", juce::dontSendNotification);
    balance.rightLabel.setText (midSide ? "SIDE" : "RIGHT", juce::dontSendNotification);
    balance.leftLabel.channelLAF.needsRebuild = true;
    balance.rightLabel.channelLAF.needsRebuild = true;
    balance.valueChanged();
    balance.repaint();
}

void ZephTeskAudioProcessorEditor::bypassClicked()
{
    auto& g = compGraph;
    const bool on = g.bypassButton.getToggleState();
    const auto alpha = on ? 1.0f : 0.5f;

    g.gainMonitors.stopWhenIdle = ! on;

    g.inputGainSlider.setSliderAlpha (alpha);
    g.outputGainSlider.setSliderAlpha (alpha);
    g.volumeRuler.opacity = alpha;

    for (MySlider* slider : { (MySlider*) &g.thresholdSlider, (MySlider*) &g.ratioSlider, (MySlider*) &g.kneeSlider,
                              (MySlider*) &g.attackSlider, (MySlider*) &g.releaseSlider, (MySlider*) &g.diodeSlider,
                              (MySlider*) &g.mixSlider, (MySlider*) &g.scFilterFreqSlider, (MySlider*) &g.lookAheadSwitch })
        slider->setSliderAlpha (alpha);

    for (Rotary_LAF_interface* look : { (Rotary_LAF_interface*) &g.volumeSliderLAF, (Rotary_LAF_interface*) &g.rotarySliderLAF,
                                        (Rotary_LAF_interface*) &g.ratioSliderLAF, (Rotary_LAF_interface*) &g.diodeSliderLAF })
        look->opacity = alpha;

    for (SwitchSlider* s : { (SwitchSlider*) &g.holdSwitch, (SwitchSlider*) &g.lookAheadSwitch,
                             (SwitchSlider*) &g.scFilterTypeSwitch, (SwitchSlider*) &g.followerSwitch })
        s->switchLAF->active = on;

    // The channel section too, also in mono.
    for (ZephToggle_Button* b : { &g.scSourceButton, &g.autoReleaseButton, &g.auditionButton, &g.inputSliderTargetButton,
                                  &g.feedbackButton, &g.gainMonitors.inputMonitorSourceButton, &g.channelTypeButton,
                                  &g.channelLinkButton })
        b->buttonLAF->active = on;

    g.channelBalanceSwitch.switchLAF->active = on;
    g.channelBalanceSwitch.leftLabel.channelLAF.active = on;
    g.channelBalanceSwitch.rightLabel.channelLAF.active = on;
    g.bypassButton.buttonLAF->active = on;
    g.zoomSelector.zoomSwitch.switchLAF->active = on;
    g.zoomSelector.zoomLabel.zoomLAF->active = on;

    const auto text = on ? ZEPH_BEIGE : INACTIVE_BUTTON;

    if (channelsLabel != nullptr)
        channelsLabel->setColour (juce::Label::textColourId, text);

    auto& handles = g.graphHandles;
    for (ZephHandle* handle : { (ZephHandle*) &handles.thresholdHandle, (ZephHandle*) &handles.ratioHandle, (ZephHandle*) &handles.kneeHandle })
        handle->hoverAlpha = on ? 1.0f : 0.55f;

    g.graphRepresentation.curveColour = on ? ZEPH_YELLOW : ZEPH_YELLOW.withAlpha ((juce::uint8) 0x66);
    g.setRulersColour (text, on);
    g.thresholdMonitorThumb.active = on;

    const auto zoomTextColour = on ? ZEPH_BEIGE : juce::Colour (0xff9a9c85);
    g.zoomSelector.zoomLabel.zoomLAF->textColour = zoomTextColour;
    g.zoomLabel2.zoomLAF->textColour = zoomTextColour;

    g.masterSlider.descLabel.setColour (juce::Label::textColourId, text);
    for (auto* label : { &g.masterSlider.minValueLabel, &g.masterSlider.maxValueLabel })
        label->setColour (juce::Label::textColourId, on ? VALUE_LABEL : INACTIVE_BUTTON);

    g.versionLabel.setColour (juce::Label::textColourId, on ? ZEPH_BEIGE : juce::Colour (0xff7d7e6b));

    repaint();
}

void ZephTeskAudioProcessorEditor::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    // The editor's own settings and the preset chooser's values are not preset settings.
    static const juce::Identifier ignored[] { PLUGIN_HEIGHT_ID, SHOW_GRAPH_ID, GRAPH_ZOOM_ID, MON_SPEED_ID, IN_MON_SRC_ID,
                                              INDEX_OF_CHOOSEN_PRESET_ID, IS_ALL_PRESET_VALUES_ID };

    for (const auto& id : ignored)
        if (property == id)
            return;

    if (! undoManager->isPerformingUndoRedo())
        markPresetModified();

    copyButton.setEnabled (true);
}

void ZephTeskAudioProcessorEditor::timerCallback()
{
    stopTimer();
    compGraph.releaseSlider.valueChanged();
}

void ZephTeskAudioProcessorEditor::pollReleaseTextRefresh()
{
    if (audioProcessor.releaseTextRefreshPending.exchange (false))
        startTimer (10);
}

//==============================================================================
void ZephTeskAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The controls painted after this build their cached faces from the shared scale, which
    // another instance's editor may have set since this one was laid out.
    applyOwnScale();

    if (fillBlackBackground)
        g.fillAll (juce::Colours::black);

    g.fillAll (_ZEPH_BACKGROUND);
    g.setColour (HEADER_BACKGROUND);

    if (! g.getClipBounds().isEmpty() && ! headerPath.isEmpty())
        g.fillPath (headerPath);
}

// The host puts the editor into a window or moves it: the controls that rebuild then hear of it
// after the editor, so they take its scale, not one another instance's editor has set since.
void ZephTeskAudioProcessorEditor::parentHierarchyChanged()
{
    applyOwnScale();
}

void ZephTeskAudioProcessorEditor::resized()
{
    // The animation lays the window out itself.
    if (compGraph.showTimer.isAnimating())
        return;

    // Nothing can be laid out at no height.
    if (getHeight() < 1)
        return;

    // A host may set a size without asking first. The scale follows the height alone, so a
    // size off the layout's aspect ratio or beyond the limits would cut the layout off or leave
    // it short of the window: the editor takes the largest allowed size inside it instead. One
    // pixel either way is the rounding of a host that asked.
    if (auto* limits = getConstrainer())
    {
        const auto allowed = largestAllowedWithin (*limits, getWidth(), getHeight());

        if (std::abs (allowed.x - getWidth()) > 1 || std::abs (allowed.y - getHeight()) > 1)
        {
            setSize (allowed.x, allowed.y);
            return;
        }
    }

    const auto oldHeight = pluginHeight;
    pluginHeight = (float) getHeight();
    applyOwnScale();

    compGraph.showTimer.rescale (guiScale);
    setAllBounds ((float) getWidth(), (float) getHeight());

    if (pluginHeight != oldHeight)
    {
        for (Rotary_LAF_interface* look : { (Rotary_LAF_interface*) &compGraph.volumeSliderLAF, (Rotary_LAF_interface*) &compGraph.rotarySliderLAF,
                                            (Rotary_LAF_interface*) &compGraph.ratioSliderLAF, (Rotary_LAF_interface*) &compGraph.diodeSliderLAF })
            look->rescaleComponent (guiScale);
    }
}

void ZephTeskAudioProcessorEditor::applyOwnScale()
{
    auto& params = GlobalParams::getInstance();
    params.setFromEditorHeight (pluginHeight);
    guiScale = params.guiScale;
    unit = params.unit;
}

//==============================================================================
void ZephTeskAudioProcessorEditor::saveGuiSettingsToGlobalFile()
{
    saveZephTeskPreferences (&pluginHeight, &showGraph, &graphZoom, &monitorSpeed, &inputMonitorSource,
                             nullptr, nullptr, nullptr, nullptr);

    auto state = audioProcessor.apvts.state;
    state.setProperty (PLUGIN_HEIGHT_ID, (double) pluginHeight, nullptr);
    state.setProperty (SHOW_GRAPH_ID, showGraph, nullptr);
    state.setProperty (GUI_SETTING_FOR_INSTANCE_ID, true, nullptr);
}

//==============================================================================
void ZephTeskAudioProcessorEditor::rebuildForLayout (ZephTeskAudioProcessor& processor)
{
    jassert (juce::MessageManager::existsAndIsCurrentThread());

    if (auto* editor = dynamic_cast<ZephTeskAudioProcessorEditor*> (processor.getActiveEditor()))
    {
        editor->addAllAndMakeVisible();
        editor->setAllParamsAndListeners();
        editor->resized();
    }
}


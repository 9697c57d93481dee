/*
 * Builds the editor's displays and main-panel controls around the processor's compressor and its
 * zoom and grid-step atomics, which every graph part reads through the same pointers. It then
 * links the parts to each other: each handle to its knob and back, the balance captions to their
 * switch, and the zoom caption to the zoom switch. The initialiser list dereferences
 * graphCompressor, graphZoom and graphGridStep, so these must stay declared before the parts built
 * from them. setRulersColour recolours the graph's numbers and the meters' labels for the
 * plug-in's on/off state.
 */
#include "Editor/CompGraph.h"
#include "Editor/PluginEditor.h"

//==============================================================================
CompGraph::CompGraph (ZephTeskAudioProcessorEditor& owner)
    : editor (owner),
      audioProcessor (owner.audioProcessor),
      graphCompressor (&audioProcessor.graphCompressor),
      graphZoom (&audioProcessor.graphZoom),
      graphGridStep (&audioProcessor.graphGridStep),
      graphRepresentation (*graphCompressor, *graphZoom),
      graphWindow (*graphZoom, *graphGridStep),
      graphTextRuller (*graphZoom, *graphGridStep),
      graphHandles (*graphCompressor, *graphZoom, graphRepresentation, graphWindow, graphTextRuller),
      showTimer (owner, audioProcessor, *this),
      thresholdMonitorThumb (*graphZoom, &thresholdSlider),
      gainMonitors (audioProcessor, audioProcessor.numChannels, *graphZoom, *graphGridStep),
      audioVisualiser (audioProcessor, *graphZoom)
{
    logo.layout = MORVANE_LOGO::LogoVer::oneRow;
    logo.needsRebuild = true;

    graphRepresentation.curveColour = ZEPH_YELLOW;
    graphRepresentation.needsRedraw = true;

    zoomLabel2.zoomSlider = &zoomSelector.zoomSwitch;

    graphHandles.ratioHandle.linkedSlider = &ratioSlider;
    graphHandles.kneeHandle.linkedSlider = &kneeSlider;
    graphHandles.thresholdHandle.linkedSlider = &thresholdSlider;
    graphHandles.thresholdHandle.thresholdMonitorThumb = &thresholdMonitorThumb;
    graphHandles.thresholdHandle.graphVisible = true;

    volumeRuler.opacity = 1.0f;

    for (auto* label : { &channelBalanceSwitch.leftLabel, &channelBalanceSwitch.rightLabel })
    {
        label->isClickable = true;
        label->owner = &channelBalanceSwitch;
    }

    // A click on a caption sends the balance switch to that caption's value: -96 for the left, 96
    // for the right.
    channelBalanceSwitch.leftLabel.clickValue = -96.0;
    channelBalanceSwitch.rightLabel.clickValue = 96.0;
    channelBalanceSwitch.shiftDragFactor = 0.05f;
    channelBalanceSwitch.shiftWheelFactor = 0.25f;

    gainMonitors.setOpaque (true);
    // Matches the plug-in being on; bypassClicked sets it to the opposite of the on state.
    gainMonitors.stopWhenIdle = false;

    audioVisualiser.setOpaque (true);
    audioVisualiser.monitorSpeed = 0.3f;

    // Start values until the editor's zoom listener replaces them.
    audioProcessor.graphZoom.store (-48.0f);
    // -48 lies between -90 and -40, for which gridStepForZoom gives 6, so the two start values
    // agree with each other.
    audioProcessor.graphGridStep.store (6.0f);

    // The knee's wheel keeps its own fine factor whatever the drag's is.
    kneeSlider.shiftWheelFactor = 0.4f;
    kneeSlider.shiftWheelFollowsDrag = false;

    // Hovering a knob lights its handle.
    thresholdSlider.linkedHandle = &graphHandles.thresholdHandle;
    ratioSlider.linkedHandle = &graphHandles.ratioHandle;
    kneeSlider.linkedHandle = &graphHandles.kneeHandle;

    // Clicking the look-ahead caption toggles look-ahead.
    lookAheadSwitch.descLabel.linkedButton = &lookAheadButton;
    lookAheadSwitch.descLabel.clickToToggle = true;
}

CompGraph::~CompGraph() = default;

void CompGraph::setRulersColour (const juce::Colour& colour, const bool& on)
{
    graphTextRuller.textColour = colour;

    for (auto& caption : gainMonitors.captionLabels)
        caption.setColour (juce::Label::textColourId, colour);

    // The third level label takes the colour in every state; only the first two follow clipping
    // and the on flag.
    auto& grLabel = gainMonitors.levelLabels[2];
    grLabel.setColour (juce::Label::textColourId, colour);

    for (auto* label : { &gainMonitors.levelLabels[0], &gainMonitors.levelLabels[1] })
    {
        label->active = on;

        // A clipped label stays red instead of taking the ruler colour, at alpha 128 of 255 while
        // off.
        if (label->clipped.load())
            label->setColour (juce::Label::textColourId, on ? ZEPH_RED : ZEPH_RED.withAlpha ((juce::uint8) 128));
        else
            label->setColour (juce::Label::textColourId, colour);
    }
}

#include "Graph/GraphShower.h"

#include "Editor/PluginEditor.h"

#include <cmath>

ZephShowTimer::ZephShowTimer (ZephTeskAudioProcessorEditor& owner, ZephTeskAudioProcessor& audioProcessor,
                              CompGraph& widgets)
    : editor (owner),
      processor (audioProcessor),
      compGraph (widgets)
{
}

ZephShowTimer::~ZephShowTimer()
{
    refreshAttachment = {};
}

float ZephShowTimer::alphaForFade (float a) noexcept
{
    return (std::pow (10.0f, a) - 1.0f) / 9.0f;
}

void ZephShowTimer::setAtRest (bool shown, float s)
{
    mode = shown ? 0 : 1;
    fadeValue = shown ? 1.0f : 0.0f;
    baseOffset = shown ? shownOffset : shownOffset - travel;
    baseWidth = shown ? shownWidth : shownWidth - travel;
    graphShown.store (shown);
    rescale (s);
}

void ZephShowTimer::rescale (float s)
{
    scale = s;
    graphXOffset.store (baseOffset * s);
    editorWidth = baseWidth * s;
}

//==============================================================================
void ZephShowTimer::showGraph (bool show, bool animate)
{
    if (! animate)
    {
        setAtRest (show, scale);
        compGraph.logo.layout = show ? MORVANE_LOGO::LogoVer::oneRow : MORVANE_LOGO::LogoVer::twoRows;

        // From any earlier state: the handles follow the rest.
        compGraph.graphHandles.handlesShown = ! show;
        setGraphParts (show);

        applyAlpha (fadeValue);
        compGraph.zoomLabel2.setVisible (! show);
        return;
    }

    frameCount = stepCount = fadeCount = 0;

    if (show && ! graphShown.load())
    {
        compGraph.graphHandles.thresholdHandle.graphVisible = true;
        mode = 0;
        showCallbacks = 0;
    }
    else if (! show && graphShown.load())
    {
        compGraph.graphHandles.thresholdHandle.graphVisible = false;
        mode = 1;
        compGraph.logo.layout = MORVANE_LOGO::LogoVer::twoRows;
        editor.drawLOGOs();
    }
    else
    {
        // Nothing to animate: the corner the listener hid comes back at once.
        editor.fillBlackBackground = false;
        editor.corner.setVisible (true);
        return;
    }

    startAnimation();
}

void ZephShowTimer::startAnimation()
{
    compGraph.showGraphButton.setEnabled (false);

    if (refreshAttachment.isEmpty())
        refreshAttachment = juce::VBlankAttachment (&editor, [this] { vBlankCallback(); });
}

void ZephShowTimer::vBlankCallback()
{
    if (mode == 1)
        hideFrame();
    else if (mode == 0)
        showFrame();
}

//==============================================================================
void ZephShowTimer::hideFrame()
{
    const auto n = ++frameCount;

    if (n < fadeFrames)
    {
        // Fade out.
        const auto x = nextFadeStep() ? juce::jmax (0.0f, alphaForFade (fadeValue -= fadeStep)) : 0.0f;
        applyAlpha (x);
    }
    else if (n == fadeFrames)
    {
        fadeValue = 0.0f;

        if (compGraph.zoomSelector.isVisible())
        {
            applyAlpha (0.0f);
            setGraphParts (false);
        }
    }
    else if (n <= fadeFrames + pauseFrames)
    {
        // Pause.
    }
    else if (n < finalFrame)
    {
        // Slide out inside the window, which keeps its size until the end.
        if (editor.getConstrainer()->getFixedAspectRatio() != 0.0)
            setAspectRatio (0.0);

        slide (-1.0f);
    }
    else if (n == finalFrame)
    {
        setAtRest (false, scale);
        resizeWindow (editorWidth);
        layOut();
        setAspectRatio (editorWidth / (baseHeight * scale));
        finish();
        compGraph.zoomLabel2.setVisible (true);
        compGraph.showGraphButton.setEnabled (true);
        goOnToRecordedState();
    }
}

void ZephShowTimer::showFrame()
{
    const auto c = ++showCallbacks;

    if (c == 1)
    {
        // The window widens at once; the column slides in after a short wait.
        setAspectRatio (0.0);
        resizeWindow (shownWidth * scale);
        setAspectRatio (shownAspectRatio);
        return;
    }

    if (c < showWaitCallbacks)
        return;

    const auto n = ++frameCount;

    if (n < showFrames)
    {
        slide (1.0f);
    }
    else if (n <= showFrames + pauseFrames)
    {
        // Settle at the shown rest values, the parts visible again but still transparent.
        baseOffset = shownOffset;
        baseWidth = shownWidth;
        rescale (scale);

        // The zoom may have been changed from the meters' zoom button while the graph was hidden.
        auto& zoomSwitch = compGraph.zoomSelector.zoomSwitch;
        const auto zoom = (double) processor.graphZoom.load();

        if (zoomSwitch.getValue() != zoom)
            zoomSwitch.setValue (zoom, juce::dontSendNotification);

        setGraphParts (true);
        layOut();
        setAspectRatio (editorWidth / (baseHeight * scale));
        compGraph.graphRepresentation.needsRedraw = true;
    }
    else if (n < finalFrame)
    {
        // Fade in.
        const auto x = nextFadeStep() ? juce::jmin (1.0f, alphaForFade (fadeValue += fadeStep)) : 1.0f;
        applyAlpha (x);
    }
    else if (n == finalFrame)
    {
        compGraph.logo.layout = MORVANE_LOGO::LogoVer::oneRow;
        editor.drawLOGOs();
        fadeValue = 1.0f;
        applyAlpha (1.0f);
        editor.repaint();
        graphShown.store (true);
        finish();
        compGraph.zoomLabel2.setVisible (false);
        compGraph.showGraphButton.setEnabled (true);

        if (! compGraph.audioVisualiser.isVisible())
            compGraph.audioVisualiser.setVisible (true);

        // The editor left the layouts that a host's resize or a change of buses asked for
        // meanwhile to the animation, whose last layouts came before the fade-in: the window
        // is laid out for what it is now.
        editor.resized();
        goOnToRecordedState();
    }
}

void ZephShowTimer::goOnToRecordedState()
{
    // The setting changed again while this ran (a host restoring a project, a preset file
    // opened) and the editor only recorded it: the graph goes on to it, so that it agrees with
    // its button and with the settings saved from then on.
    if (editor.showGraph != graphShown.load())
        editor.showGraphChanged (editor.showGraph);
}

//==============================================================================
bool ZephShowTimer::nextFadeStep()
{
    const auto divisor = fadeScale * std::pow (fadeBase, (float) fadeCount++);
    fadeStep = 1.0f / divisor;
    return divisor <= fadeCap;
}

void ZephShowTimer::slide (float direction)
{
    step = travel / juce::jmin (growthScale * std::pow (growthBase, (float) stepCount++), growthCap);
    stepPixels = step * scale;
    editorWidth += direction * stepPixels;
    graphXOffset.store (graphXOffset.load() + direction * stepPixels);
    layOut();
}

void ZephShowTimer::applyAlpha (float alpha)
{
    auto& handles = compGraph.graphHandles;

    // setAlpha repaints only when the alpha changes at 8-bit resolution.
    for (auto* c : { (juce::Component*) &compGraph.zoomSelector, (juce::Component*) &compGraph.audioVisualiser,
                     (juce::Component*) &compGraph.graphRepresentation, (juce::Component*) &handles.ratioHandle,
                     (juce::Component*) &handles.kneeHandle, (juce::Component*) &handles.thresholdHandle })
        c->setAlpha (alpha);

    if (compGraph.graphWindow.opacity != alpha || compGraph.graphTextRuller.opacity != alpha)
    {
        compGraph.graphWindow.opacity = alpha;
        compGraph.graphTextRuller.opacity = alpha;
        compGraph.graphWindow.repaint();
        compGraph.graphTextRuller.repaint();
    }
}

void ZephShowTimer::setGraphParts (bool shown)
{
    for (auto* c : { (juce::Component*) &compGraph.zoomSelector, (juce::Component*) &compGraph.audioVisualiser,
                     (juce::Component*) &compGraph.graphRepresentation })
        c->setVisible (shown);

    // The handles only when they are not in that state yet: once shown, the threshold
    // placement decides whether the knee handle is visible.
    auto& handles = compGraph.graphHandles;

    if (handles.handlesShown == shown)
        return;

    handles.handlesShown = shown;

    for (auto* handle : { (ZephHandle*) &handles.ratioHandle, (ZephHandle*) &handles.kneeHandle,
                          (ZephHandle*) &handles.thresholdHandle })
    {
        handle->setVisible (shown);
        handle->graphHidden = ! shown;
    }

    compGraph.graphWindow.isOpen = shown;
    compGraph.graphTextRuller.isOpen = shown;
}

//==============================================================================
void ZephShowTimer::layOut()
{
    editor.applyOwnScale();
    editor.setAllBounds (editorWidth, baseHeight * scale);
    editor.repaint();
}

void ZephShowTimer::setAspectRatio (double ratio)
{
    editor.getConstrainer()->setFixedAspectRatio (ratio);
}

void ZephShowTimer::resizeWindow (float width)
{
    editor.setBounds (editor.getX(), editor.getY(), (int) width, (int) (baseHeight * scale));
}

void ZephShowTimer::finish()
{
    editor.fillBlackBackground = false;
    refreshAttachment = {};
    editor.corner.setVisible (true);

    if (compGraph.bypassButton.getToggleState())
        compGraph.gainMonitors.stopWhenIdle = false;
}

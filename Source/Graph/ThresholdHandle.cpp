/*
 * Moves the threshold dot along a diagonal of the plot and turns its position into a threshold in
 * dB, from the zoom's range up to 0. applyThreshold sends a new threshold to the knob and the
 * compressor. It then refreshes this dot, the ratio and knee handles, the curve and the monitor
 * thumb. verifyVisibility shows or hides the dot together with the knee handle and fades both near
 * the plot's bottom edge. Drags and wheel turns end in moveCentreTo, which limits the threshold to
 * -60 … 0 dB.
 */
#include "Graph/ThresholdHandle.h"
#include "Graph/GraphRepresentation.h"
#include "Graph/KneeHandle.h"
#include "Graph/RatioHandleLines.h"
#include "Graph/ThresholdMonitorThumb.h"
#include "Graph/ZephZoomLaw.h"
#include "Controls/MySlider.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

namespace
{
    constexpr float lowestThreshold = -60.0f;
    constexpr float resetThreshold = -6.0f;
}

ThresholdHandle::ThresholdHandle (std::atomic<float>& zoom, ZephCompressor& compressor)
    : ZephHandle (zoom), graphCompressor (&compressor)
{
}

float ThresholdHandle::thresholdForCentre (float c) const noexcept
{
    const auto L = graphZoom->load();
    // Linear in the dot's centre: plotOffset gives the zoom value L, plotOffset + plotSize gives 0
    // dB, and halfway between them gives L / 2.
    return L * (plotOffset - c) / plotSize + L;
}

float ThresholdHandle::centreForThreshold (float T) const noexcept
{
    const auto L = graphZoom->load();

    // At a zoom that cannot be drawn the dot waits at the 0 dB corner.
    if (! ZephZoom::isDrawable (L))
        return plotOffset + plotSize;

    // Inverse of thresholdForCentre: T = L gives plotOffset and T = 0 gives plotOffset + plotSize.
    return plotOffset + plotSize * (1.0f - T / L);
}

void ThresholdHandle::updateHandle()
{
    // The compressor holds the threshold as T / 96 + 1, so 1 is 0 dB and 0.375 is -60 dB.
    const auto T = 96.0f * (graphCompressor->treshold.load() - 1.0f);
    const auto c = centreForThreshold (T);
    const auto left = c - handleHalf;

    // The box's x + y stays at plotOffset + plotBottom - handleSize, so the dot slides along one
    // diagonal and rises as it moves right.
    handleBounds = { left, plotOffset + plotBottom - handleSize - left, handleSize, handleSize };
    handlePosition[0].exchange (handleBounds.getX());
    handlePosition[1].exchange (handleBounds.getY());
    handleCentre.exchange (c);
    setTextInTextBox();
}

void ThresholdHandle::placeHandle()
{
    updateHandle();
    verifyVisibility();
    setTextInTextBox();
    repaint();
}

void ThresholdHandle::verifyVisibility()
{
    const auto centre = handleBounds.getCentre();

    // While the graph is hidden the handles stay hidden whatever the threshold.
    if (! graphVisible.load() && ! graphHidden && centre.x >= plotOffset && centre.x <= plotBottom)
    {
        graphVisible = true;
        if (kneeHandle != nullptr)
            kneeHandle->setVisible (true);
    }

    // The dot is hidden once its centre drops below the plot or passes the plot's left edge.
    if (graphVisible.load() && (std::floor (centre.y) > plotBottom || std::ceil (centre.x) < plotOffset))
    {
        graphVisible = false;
        if (kneeHandle != nullptr)
            kneeHandle->setVisible (false);
    }

    if (! graphVisible.load())
        return;

    const auto fadeLength = 25.0f * scale;
    // Fades over the last fadeLength above plotBottom: a centre 12.5 scale above it gives 0.5, and
    // a centre at it gives 0.
    edgeFade = std::floor (centre.y) > plotBottom - fadeLength
                   ? juce::jmax (0.0f, (plotBottom - fadeLength - centre.y) / fadeLength + 1.0f)
                   : 1.0f;

    if (kneeHandle != nullptr)
    {
        kneeHandle->edgeFade = edgeFade;
        kneeHandle->repaint();
    }
}

void ThresholdHandle::applyThreshold (float T)
{
    if (linkedSlider != nullptr)
    {
        // The knob's parameter carries the threshold to the audio path; the editor's knob
        // callback leaves handle, curve and marker to this handle meanwhile.
        slidingSlider = true;
        linkedSlider->setValue (T, juce::sendNotificationSync);
        slidingSlider = false;
    }

    // updateHandle reads the threshold back from the compressor, so this store must come before
    // it.
    graphCompressor->setTreshold (T / 96.0f + 1.0f);
    updateHandle();

    if (ratioHandle != nullptr)
    {
        ratioHandle->updateHandle();
        ratioHandle->repaint();
    }

    if (kneeHandle != nullptr)
    {
        kneeHandle->updateHandle();
        kneeHandle->repaint();
    }

    if (graphRepresentation != nullptr)
    {
        graphRepresentation->drawCompressor();
        graphRepresentation->needsRedraw = true;
        graphRepresentation->repaint();
    }

    if (thresholdMonitorThumb != nullptr)
    {
        thresholdMonitorThumb->thresholdValue = T;
        thresholdMonitorThumb->placeThumb();
    }

    setTextInTextBox();
}

void ThresholdHandle::moveCentreTo (float c)
{
    // A centre past the 0 dB corner gives a positive threshold, which is held at 0.
    const auto T = juce::jlimit (lowestThreshold, 0.0f, thresholdForCentre (c));
    applyThreshold (T);
    verifyVisibility();
}

//==============================================================================
void ThresholdHandle::mouseDown (const juce::MouseEvent& e)
{
    if (registerHandlePress (e))
        return;

    if (e.mods.isCommandDown())
    {
        resetting = true;
        // The reset takes effect at once, and resetting then blocks dragging until mouseUp. The
        // anchors below are still set for this press.
        applyThreshold (resetThreshold);
        verifyVisibility();
        repaint();
    }

    dragStarted = false;
    wheelActive = false;
    pressPoint = lastPoint = e.position;

    // A shift change before the first drag re-anchors at the dot, not where a drag left it.
    origin = candidate = handleBounds.getPosition();
    shiftAtPress = e.mods.isShiftDown();
    commandHeld = e.mods.isCommandDown();
}

void ThresholdHandle::mouseDrag (const juce::MouseEvent& e)
{
    // A drag event that has not left the press point changes nothing.
    if (e.position == pressPoint || resetting.load() || linkedSlider == nullptr || linkedSlider->doubleClicked)
        return;

    if (! dragStarted)
    {
        dragStarted = true;
        raiseForEdit();
    }

    lastPoint = e.position;
    auto delta = e.position - pressPoint;

    if (e.mods.isShiftDown())
        delta *= dragFine;

    candidate = origin + delta;

    // The dot goes to the lower-left of the two points where the vertical and the horizontal
    // line through the candidate meet the diagonal.
    float x;
    if (candidate.x + candidate.y + handleSize >= diagonalSum)
        x = diagonalSum - candidate.y - handleSize;
    else
        x = candidate.x;

    // x is the box's left edge, so half the box is added to get the centre.
    moveCentreTo (x + handleHalf);
    repaint();
}

void ThresholdHandle::mouseUp (const juce::MouseEvent& e)
{
    if (! releaseHandlePress())
        return;

    dragStarted = false;
    resetting = false;
    shiftAtPress = ! e.mods.isShiftDown();
}

void ThresholdHandle::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! acceptWheel (e))
        return;

    auto m = wheelAmount (wheel);
    if (wheel.isReversed)
        m = -m;

    // Thirty pixels of centre movement per unit of wheel amount, times wheelFine with shift held.
    m *= 0.15f * 200.0f;
    if (e.mods.isShiftDown())
        m *= wheelFine;

    // A zero move returns before any gesture is opened on the knob.
    if (m == 0.0f)
        return;

    if (! wheelActive)
    {
        linkedSlider->zephBeginGesture();
        wheelActive = true;
        wheelPoint = e.getPosition();
        raiseForEdit();
    }

    const auto c = handleBounds.getCentreX() + m;
    const auto T = thresholdForCentre (c);

    // At an end the dot stays pinned there.
    if (T <= lowestThreshold && m < 0.0f)
        applyThreshold (lowestThreshold);
    else if (T >= 0.0f && m > 0.0f)
        applyThreshold (0.0f);
    else
        moveCentreTo (c);

    verifyVisibility();
    repaint();
}

void ThresholdHandle::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (commandHeld && ! mods.isCommandDown())
    {
        // Releasing command re-anchors the drag at the last pointer position and the dot's present
        // place.
        pressPoint = lastPoint;
        origin = handleBounds.getPosition();
    }

    commandHeld = mods.isCommandDown();

    if (mods.isShiftDown() != shiftAtPress)
    {
        // The drag goes on from the last candidate, so the fine factor applies from here without a
        // jump.
        pressPoint = lastPoint;
        origin = candidate;
        shiftAtPress = mods.isShiftDown();
    }
}

//==============================================================================
bool ThresholdHandle::hitTest (int x, int y)
{
    if (! graphVisible.load())
        return false;

    const juce::Point<float> p ((float) x, (float) y);
    // During a wheel run the hit area stays where the wheel began, not at the moving dot.
    const auto target = wheelActive ? wheelPoint.toFloat() : handleBounds.getCentre();
    return p.getDistanceFrom (target) <= 15.0f;
}

void ThresholdHandle::paint (juce::Graphics& g)
{
    g.setColour (ZEPH_RED);
    g.setOpacity (edgeFade * handleAlpha);

    if (graphVisible.load())
        g.fillEllipse (handleBounds);
}

void ThresholdHandle::resized()
{
    setLabelFont();
    // Only the size is set here; updateHandle places the box.
    handleBounds.setSize (handleSize, handleSize);
}

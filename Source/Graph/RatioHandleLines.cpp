/*
 * Keeps the ratio, the upper line's angle and the ratio knob in step. updateHandle rebuilds both
 * lines from the stored ratio and threshold. Drags and wheel turns go the other way, through
 * applyAngle, which stores the angle and the ratio and moves the knob. A drag adds the pointer's
 * turn about the knee to the angle held at the press, and modifier changes re-anchor that sum.
 */
#include "Graph/RatioHandleLines.h"
#include "Controls/MySlider.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float halfPi = juce::MathConstants<float>::halfPi;

    juce::Point<float> along (float angle, float length) noexcept
    {
        return { length * std::sin (angle), -length * std::cos (angle) };
    }
}

RatioHandleLines::RatioHandleLines (std::atomic<float>& zoom, std::atomic<float>& angle,
                                    std::atomic<float>& thresholdValue, std::atomic<float>& ratioValue)
    : ZephHandle (zoom), ratioAngle (&angle), treshold (&thresholdValue), ratio (&ratioValue)
{
}

float RatioHandleLines::ratioFromAngle (float angle) noexcept
{
    // At exactly π/2 the tangent below is 0, so the ratio used for infinity is returned instead.
    // Otherwise π/4 gives 1 and 3π/4 gives -1.
    if (angle == halfPi)
        return 10000.0f;

    return 1.0f / std::tan (halfPi - angle);
}

float RatioHandleLines::angleFromRatio (float r) noexcept
{
    // Inverse of ratioFromAngle: r = 1 gives π/4, r = -1 gives 3π/4, and r = 0 makes 1/r infinite
    // and the angle 0.
    return halfPi - std::atan (1.0f / r);
}

float RatioHandleLines::knobValueFromRatio (float r) noexcept
{
    // The pieces meet where they join: 7 at r = 10 on both sides, about 8 near ±99.99, and 9 at r
    // = -1; r = -0.1 gives 9.9. Ratios up to 1 give 0. Anything left over, such as NaN or -100,
    // gives 8.
    if (r >= 0.0f && r <= 1.0f)   return 0.0f;
    if (r > 1.0f && r <= 10.0f)   return 7.0f * std::log10 (r);
    if (r > 10.0f && r <= 99.99f) return 7.0f + 0.5102041f * std::log10 (r - 9.0f);
    if (r > 99.99f)               return 8.0f;
    if (r >= -1.0f && r < 0.0f)   return r + 10.0f;
    if (r > -99.99f && r < -1.0f) return 9.0f - 0.5f * std::log10 (std::abs (r));
    return 8.0f;
}

void RatioHandleLines::buildUpperLine (float angle)
{
    const auto k = kneePoint (treshold->load());
    const auto start = k + along (angle, lineGap);
    // The line starts lineGap past the knee and runs twelve plot sizes, so it leaves the plot at
    // any angle.
    upperLine = { start, start + along (angle, 12.0f * plotSize) };
}

void RatioHandleLines::updateHandle()
{
    const auto a = angleFromRatio (ratio->load());
    ratioAngle->store (a);

    const auto k = kneePoint (treshold->load());
    // From the plot's bottom-left corner to a point 5 scale short of the knee, down and to the
    // left of it.
    unityLine = { 0.0f, plotSize, k.x - 5.0f * scale, k.y + 5.0f * scale };
    buildUpperLine (a);
    setTextInTextBox();
}

float RatioHandleLines::pointerAngle (juce::Point<float> p) const noexcept
{
    const auto k = kneePoint (treshold->load());
    // Same convention as along(), with results in (0, 2π]: a point right of the knee gives π/2,
    // below it π, and straight above it 2π.
    return std::atan2 (k.x - p.x, p.y - k.y) + pi;
}

float RatioHandleLines::clampAngle (float angle, bool alt) const noexcept
{
    const auto upper = (alt || ratio->load() < 0.0f) ? maxAngle : infiniteAngle;
    return juce::jlimit (minAngle, upper, angle);
}

void RatioHandleLines::applyAngle (float angle)
{
    ratioAngle->store (angle);
    buildUpperLine (angle);

    // The display copy takes the ratio at once for the geometry; the knob's own callback
    // sets the curve.
    const auto r = ratioFromAngle (angle);
    ratio->store (r);

    if (linkedSlider != nullptr)
        linkedSlider->setValue (knobValueFromRatio (r), juce::sendNotificationAsync);
}

//==============================================================================
void RatioHandleLines::mouseDown (const juce::MouseEvent& e)
{
    if (registerHandlePress (e))
        return;

    if (e.mods.isCommandDown())
    {
        resetting = true;
        // resetting makes mouseDrag ignore the rest of this press until mouseUp.
        linkedSlider->setValue (linkedSlider->resetValue, juce::sendNotificationAsync);
    }
    else
    {
        // A shift change before the first drag re-anchors at the press, not where a drag left it.
        pressAngle = lastAngle = pointerAngle (e.position);
        angleAtPress = ratioAngle->load();
    }

    shiftHeld = e.mods.isShiftDown();
}

void RatioHandleLines::mouseDrag (const juce::MouseEvent& e)
{
    if (resetting || linkedSlider == nullptr || linkedSlider->doubleClicked)
        return;

    if (! dragStarted)
    {
        dragStarted = true;
        raiseForEdit();
    }

    lastAngle = pointerAngle (e.position);
    // Example: a press at pointer angle 1.0 and a drag to 1.2 with shift held add a turn of 0.02
    // to the angle at the press.
    auto turn = lastAngle - pressAngle;

    if (e.mods.isShiftDown())
        turn *= fineFactor;

    applyAngle (clampAngle (angleAtPress + turn, e.mods.isAltDown()));
    setTextInTextBox();
    repaint();
}

void RatioHandleLines::mouseUp (const juce::MouseEvent& e)
{
    if (! releaseHandlePress())
        return;

    resetting = false;
    dragStarted = false;
    shiftHeld = ! e.mods.isShiftDown();
}

void RatioHandleLines::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    commandHeld = mods.isCommandDown();
    altHeld = mods.isAltDown();

    // Re-anchoring lets the fine factor apply from this moment without a jump.
    if (mods.isShiftDown() != shiftHeld)
    {
        pressAngle = lastAngle;
        angleAtPress = ratioAngle->load();
        shiftHeld = mods.isShiftDown();
    }
}

void RatioHandleLines::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! acceptWheel (e))
        return;

    if (! wheelActive)
    {
        // The knob's gesture opens on the first wheel event. wheelPoint keeps the hit area there
        // while the line turns away.
        linkedSlider->zephBeginGesture();
        wheelActive = true;
        wheelPoint = e.getPosition();
        raiseForEdit();
    }

    auto w = wheelAmount (wheel);
    if (! wheel.isReversed)
        w = -w;

    if (w == 0.0f)
        return;

    // Radians per unit of wheel amount; with shift the step is 0.054, six hundredths of the normal
    // one.
    const auto step = e.mods.isShiftDown() ? 0.054f : 0.9f;
    applyAngle (clampAngle (ratioAngle->load() + w * step, e.mods.isAltDown()));
    // Rebuilds the angle from the ratio just stored, and rebuilds the 1:1 line as well.
    updateHandle();
    repaint();
}

bool RatioHandleLines::hitTest (int x, int y)
{
    const juce::Point<float> p ((float) x, (float) y);

    if (wheelActive)
        return p.getDistanceFrom (wheelPoint.toFloat()) <= 10.0f;

    // Only the upper line takes the mouse; the 1:1 part never does.
    juce::Point<float> nearest;
    return upperLine.getDistanceFromPoint (p, nearest) <= 10.0f;
}

void RatioHandleLines::paint (juce::Graphics& g)
{
    g.setColour (ZEPH_RED);
    g.setOpacity (handleAlpha);
    g.drawLine (unityLine, scale);
    g.drawLine (upperLine, scale);
}

void RatioHandleLines::resized()
{
    // The line geometry comes from updateHandle, not from the size.
    setLabelFont();
}

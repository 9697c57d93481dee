/*
 * Draws the knee handle as a stroked rounded triangle beside the knee point, turned by the ratio
 * angle, and keeps a separate hit path for mouse tests. Its metrics follow the GUI scale read in
 * resized(), which the constructor also calls. Mouse, wheel and modifier events go on to the
 * linked knob. The handle is raised for editing once at the start of each drag or wheel run.
 */
#include "Graph/KneeHandle.h"
#include "Controls/MySlider.h"
#include "Controls/GlobalParams.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

namespace
{
    // Offset of the given length in a direction measured clockwise from straight up, with y
    // growing downwards: angle 0 gives (0, -length) and π/2 gives (length, 0).
    juce::Point<float> along (float angle, float length) noexcept
    {
        return { length * std::sin (angle), -length * std::cos (angle) };
    }
}

KneeHandle::KneeHandle (std::atomic<float>& zoom, std::atomic<float>& angle, std::atomic<float>& thresholdValue)
    : ZephHandle (zoom), ratioAngle (&angle), treshold (&thresholdValue)
{
    resized();
}

float KneeHandle::direction() const noexcept
{
    const auto quarterPi = juce::MathConstants<float>::pi / 4.0f;
    // Bisector of the 1:1 line, which leaves the knee towards -3π/4, and the upper line at angle
    // a, giving a/2 - 3π/8. At 1:1 (a = π/4) that is -π/4, up and to the left; at a = π/2 it is
    // -π/8.
    return (ratioAngle->load() - quarterPi) / 2.0f - quarterPi;
}

juce::Point<float> KneeHandle::kneeInHandle() const noexcept
{
    // kneePoint gives plot coordinates, and this component's plot begins plotOffset in from its
    // corner.
    return kneePoint (treshold->load()) + juce::Point<float> (plotOffset, plotOffset);
}

void KneeHandle::buildHitPath()
{
    const auto K = kneeInHandle();
    const auto A = direction();
    const auto B = A - leadAngle;
    const auto s = scale;

    hitPath.clear();
    // A line starts 33 s out along A, pushed 6 s towards A - leadAngle, and runs into a short arc
    // about the knee. The arc is not a new subpath, so the two join.
    hitPath.startNewSubPath (K + along (A, 33.0f * s) + along (B, 6.0f * s));

    const auto radius = s + arcRadius;
    hitPath.addCentredArc (K.x, K.y, radius, radius, 0.0f, A - arcHalfSpan, A + arcHalfSpan, false);
}

void KneeHandle::paint (juce::Graphics& g)
{
    const auto K = kneeInHandle();
    const auto A = direction();
    const auto s = scale;

    // The triangle's local point (15 s, 35 s) sits on the knee point, its tip 34 s away in
    // direction A.
    const auto place = juce::AffineTransform::translation (-15.0f * s, -35.0f * s).rotated (A).translated (K);

    // The handle lies over the level history, whose scrolling repaints most of the plot; the
    // stroke is built only when it reaches what is repainted.
    const auto reach = triangle.getBoundsTransformed (place).expanded (5.0f * s + 1.0f);

    if (g.clipRegionIntersects (reach.getSmallestIntegerContainer()))
    {
        g.setColour (ZEPH_RED);
        g.setOpacity (edgeFade * handleAlpha);
        g.strokePath (triangle, juce::PathStrokeType (5.0f * s), place);
    }

    // Rebuilt after each paint so that hitTest follows the knee and the ratio as they move.
    buildHitPath();
}

bool KneeHandle::hitTest (int x, int y)
{
    if (hitPath.isEmpty())
        buildHitPath();

    juce::Point<float> nearest;
    hitPath.getNearestPoint ({ (float) x, (float) y }, nearest);
    return nearest.getDistanceFrom ({ (float) x, (float) y }) <= 10.0f;
}

void KneeHandle::resized()
{
    const auto s = GlobalParams::getInstance().guiScale;
    scale = s;
    plotSize = 300.0f * s;
    plotOffset = 45.0f * s;
    arcRadius = 30.0f * s;
    arcHalfSpan = 0.05f * juce::MathConstants<float>::pi * s;
    plotBottom = plotSize + plotOffset;
    setLabelFont();

    juce::Path outline;
    outline.startNewSubPath (1.5f * s, 9.0f * s);
    outline.lineTo (15.0f * s, s);
    outline.lineTo (28.5f * s, 9.0f * s);
    outline.closeSubPath();
    triangle = outline.createPathWithRoundedCorners (8.0f * s);

    repaint();
}

//==============================================================================
void KneeHandle::mouseDown (const juce::MouseEvent& e)
{
    // A press ends a wheel run, so the next wheel turn raises the handle again.
    wheelStarted = false;

    if (linkedSlider != nullptr)
        linkedSlider->mouseDown (e);
}

void KneeHandle::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragStarted)
    {
        dragStarted = true;
        raiseForEdit();
    }

    if (linkedSlider != nullptr)
        linkedSlider->mouseDrag (e);

    setTextInTextBox();
}

void KneeHandle::mouseUp (const juce::MouseEvent& e)
{
    dragStarted = false;

    if (linkedSlider != nullptr)
        linkedSlider->mouseUp (e);
}

void KneeHandle::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! wheelStarted)
    {
        wheelStarted = true;
        raiseForEdit();
    }

    if (linkedSlider != nullptr)
        linkedSlider->mouseWheelMove (e, wheel);

    setTextInTextBox();
}

void KneeHandle::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    if (linkedSlider != nullptr)
        linkedSlider->modifierKeysChanged (mods);
}

/*
 * Implements the main panel's knobs and faders. Each works from a press anchor and the distance
 * the pointer has moved vertically since the press. MySlider's press helpers decide first whether
 * the press opens a drag. The subclasses hook into the shared press, drag and release sequence
 * only at plainPress, dragStarting, draggedValue and released. Layout calls read the process-wide
 * GUI scale, rescale fonts and looks, and truncate float rectangles to whole pixels.
 */
#include "Controls/KnobSliders.h"
#include "Controls/GlobalParams.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

namespace
{
    float currentGuiScale()
    {
        return GlobalParams::getInstance().guiScale;
    }

    void setTruncatedBounds (juce::Component& c, float x, float y, float w, float h)
    {
        // Casting toward zero truncates fractions: 12.9 becomes 12.
        c.setBounds ((int) x, (int) y, (int) w, (int) h);
    }

    juce::Font plainFont (float height)
    {
        return zephFontPlain->withHeight (height);
    }
}

//==============================================================================
void KnobSliderBase::mouseDown (const juce::MouseEvent& e)
{
    // If registerPress reports the press as taken, nothing below runs.
    if (registerPress (e))
        return;

    pointerMoved = false;

    // Only when beginPress declines does the knob run its own plainPress and anchor the drag at
    // the press point.
    if (! beginPress (e))
    {
        plainPress (e);
        anchorDrag ((float) e.x, (float) e.y);
    }

    finishPress (e);
}

void KnobSliderBase::mouseDrag (const juce::MouseEvent& e)
{
    // A double-click press opened no gesture and anchored nothing: its drag moves nothing.
    if (resetClicked || doubleClicked)
        return;

    if (! dragStarted)
    {
        dragStarted = true;
        dragStarting();
    }

    currentY = e.position.y;

    // Events that stay on the anchor line are ignored until the pointer first leaves it.
    if (! pointerMoved && currentY == anchorY)
        return;

    pointerMoved = true;

    // Upward movement is positive because screen y grows downward. From anchor 100 to 80, dy = 20,
    // which moves the value 0.08 of the travel.
    float dy = anchorY - currentY;

    if (e.mods.isShiftDown())
        dy *= shiftDragFactor;

    setValue (snapValue (draggedValue (dy, e), juce::Slider::absoluteDrag), juce::sendNotificationSync);
}

void KnobSliderBase::mouseUp (const juce::MouseEvent&)
{
    // After a double click, released and endPress are skipped.
    if (doubleClicked)
        return;

    released();
    endPress();
}

bool KnobSliderBase::hitTest (int x, int y)
{
    const int halfWidth = getWidth() / 2;
    const int halfHeight = getHeight() / 2;
    // Only points inside the circle of radius half the width count. On a 100×100 knob, (5,5) lies
    // 63.6 px from the centre and misses.
    return std::hypot ((float) (x - halfWidth), (float) (y - halfHeight)) < (float) halfWidth;
}

void KnobSliderBase::dragStarting()
{
    if (linkedHandle != nullptr && ! linkedHandle->isGraphHidden())
    {
        linkedHandle->setValueLabelVisible (true);
        linkedHandle->repaintHandle();
    }
}

double KnobSliderBase::draggedValue (float dy, const juce::MouseEvent&)
{
    // The drag works in proportion of length, so skewed ranges move evenly. Anchor at 0.3 with dy
    // 50 gives 0.5, which is then limited to 0..1.
    const double p = juce::jlimit (0.0, 1.0, valueToProportionOfLength (anchorValue) + (double) dy * dragProportionPerPixel);
    return juce::jlimit (getMinimum(), getMaximum(), proportionOfLengthToValue (p));
}

bool KnobSliderBase::placeKnob (float x, float y, float w, float h)
{
    const float s = currentGuiScale();
    scale = s;
    // Compared exactly, so the fonts are rebuilt only when the stored scale changes.
    const bool newScale = s != lastFontScale;

    if (newScale)
    {
        lastFontScale = s;
        setLabelFonts (s);
    }

    setTruncatedBounds (*this, x, y, w, h);
    return newScale;
}

void KnobSliderBase::setLabelFonts (float s)
{
    zephScaleLabel (descLabel, 12.0f, s);
    zephScaleLabel (minValueLabel, 10.0f, s);
    zephScaleLabel (maxValueLabel, 10.0f, s);
}

//==============================================================================
RotarySlider::RotarySlider (RotarySlider_LAF* look)
{
    setKnobLAF (look);
}

RotarySlider::~RotarySlider()
{
    // Clears the look before destruction, so the slider no longer refers to the look.
    setLookAndFeel (nullptr);
}

void RotarySlider::setKnobLAF (RotarySlider_LAF* look)
{
    knobLAF = look;
    setLookAndFeel (look);
}

void RotarySlider::setSliderBounds (const float& x, const float& y, const float& w, const float& h)
{
    placeKnob (x, y, w, h);
}

//==============================================================================
RatioSlider::RatioSlider (RatioSlider_LAF* look)
{
    setRatioLAF (look);

    infinityLabel.setText (juce_infSymbol, juce::dontSendNotification);
    infinityLabel.setColour (juce::Label::textColourId, ZEPH_RED);
    infinityLabel.setJustificationType (juce::Justification::centred);
    infinityLabel.setEditable (false);

    // The sign fills its narrow box: no inset, or it would not fit.
    infinityLabel.setBorderSize ({});
    infinityLabel.isClickable = true;
    // A click on the infinity sign takes this slider to the infinite ratio.
    infinityLabel.clickValue = infiniteRatioValue;
    infinityLabel.owner = this;
}

RatioSlider::~RatioSlider()
{
    setLookAndFeel (nullptr);
}

void RatioSlider::setRatioLAF (RatioSlider_LAF* look)
{
    ratioLAF = look;
    setLookAndFeel (look);
}

float RatioSlider::infinityLabelWidth (float s)
{
    // Smaller scales get a wider box in base pixels. s = 0.6 gives 25, which is 15 px once
    // multiplied by s.
    if (s < 0.57f)  return 28.0f;
    if (s < 0.64f)  return 25.0f;
    if (s < 0.76f)  return 22.0f;
    if (s < 0.8f)   return 21.0f;
    if (s < 0.885f) return 20.0f;
    return 19.0f;
}

void RatioSlider::setSliderBounds (const float& x, const float& y, const float& w, const float& h)
{
    // The sign's font is rebuilt only when placeKnob reports a new scale.
    if (placeKnob (x, y, w, h))
        infinityLabel.setFont (plainFont (15.0f * scale));

    const float s = scale;

    // In the gap between the ruler's two arcs, right of the knob.
    setTruncatedBounds (infinityLabel, x + w - 11.0f * s, y + w / 2.0f - 9.0f * s, infinityLabelWidth (s) * s, 15.0f * s);
}

void RatioSlider::setSliderAlpha (const float& alpha)
{
    MySlider::setSliderAlpha (alpha);
    infinityLabel.setAlpha (alpha);
}

void RatioSlider::mouseExit (const juce::MouseEvent& e)
{
    MySlider::mouseExit (e);
    dragDirection = 1.0f;
}

void RatioSlider::plainPress (const juce::MouseEvent& e)
{
    // Only presses on the ring change the value here, and they also reverse the drag direction.
    if (ratioLAF == nullptr || ! ratioLAF->ringPath.contains (e.position))
        return;

    dragDirection = -1.0f;

    const auto rotary = getRotaryParameters();
    const float span = rotary.endAngleRadians - rotary.startAngleRadians;

    // A travel with no span would divide by zero.
    if (span <= 0.0f)
        return;

    // The travel is centred on straight up; W stands for both axes.
    const float half = (float) getWidth() / 2.0f;
    const float angle = std::atan2 (e.position.x - half, half - e.position.y);
    // With a 5 rad span and the press pointing right (π/2 ≈ 1.571): (2.5 + 1.571) / 5 = 0.814.
    const float p = juce::jlimit (0.0f, 1.0f, (0.5f * span + angle) / span);
    setValue (proportionOfLengthToValue (p), juce::sendNotificationAsync);
}

void RatioSlider::dragStarting()
{
    if (linkedHandle != nullptr && ! linkedHandle->isGraphHidden())
        linkedHandle->setHandleAlpha (1.0f);

    KnobSliderBase::dragStarting();
}

double RatioSlider::draggedValue (float dy, const juce::MouseEvent& e)
{
    // After a press on the ring, the direction is −1, so a downward drag increases the value.
    const double v = KnobSliderBase::draggedValue (dy * dragDirection, e);

    // The drag stops at the infinite ratio unless alt, a start beyond it or a ring press lets
    // it go on into the negative ratios.
    if (! e.mods.isAltDown() && getValue() <= infiniteRatioValue && dragDirection >= 0.0f)
        return juce::jmin (v, infiniteRatioValue);

    return v;
}

void RatioSlider::released()
{
    dragDirection = 1.0f;
}

//==============================================================================
MasterSlider::MasterSlider()
{
    setLookAndFeel (&masterLAF);
}

MasterSlider::~MasterSlider()
{
    setLookAndFeel (nullptr);
}

void MasterSlider::setSliderBounds (const float& x, const float& y, const float& w, const float& h)
{
    const float s = currentGuiScale();
    scale = s;
    // Unlike placeKnob, this marks the look for rebuilding and resets the label fonts on every
    // layout call.
    masterLAF.rescaleComponent (s);
    setLabelFonts (s);
    setTruncatedBounds (*this, x, y, w, h);
}

//==============================================================================
LinearSlider::LinearSlider (VolumeSlider_LAF* look)
{
    setLookAndFeel (look);
}

LinearSlider::~LinearSlider()
{
    setLookAndFeel (nullptr);
}

void LinearSlider::mouseDown (const juce::MouseEvent& e)
{
    // Only a press that pressAndAnchor accepts can drag the fader.
    if (pressAndAnchor (e))
        dragArmed = true;
}

void LinearSlider::mouseDrag (const juce::MouseEvent& e)
{
    // A zero height would divide by zero below.
    if (! dragArmed || resetClicked || getHeight() <= 0)
        return;

    currentY = (float) e.y;
    // On a 200 px fader, a drag 50 px up gives 48 × 50 / 200 = +12.
    double delta = -valueOverFullHeight * (double) (currentY - anchorY) / (double) getHeight();

    if (e.mods.isShiftDown())
        delta *= shiftDragFactor;

    // The slider limits the value to its range and interval.
    setValue ((double) anchorValue + delta, juce::sendNotificationAsync);
}

void LinearSlider::mouseUp (const juce::MouseEvent&)
{
    if (doubleClicked)
        return;

    // Disarmed before the press ends, so later drags do nothing until the next accepted press.
    dragArmed = false;
    endPress();
}

void LinearSlider::setSliderBounds (const float& x, const float& y, const float& w, const float& h)
{
    scale = currentGuiScale();
    zephScaleLabel (descLabel, 12.0f, scale);
    setTruncatedBounds (*this, x, y, w, h);
}

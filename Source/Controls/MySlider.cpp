/*
 * Gives every knob, fader and switch its shared behaviour: a binding to a parameter or to a
 * state-tree property, gesture hooks, press helpers, wheel stepping and typed entry. Each binding
 * call tears down the old binding and sets no-op hooks. It may then install hooks that wrap a
 * ScopedDragNotification, and gestureOpen keeps begins and ends paired. Subclass mouse handlers
 * call pressAndAnchor, or its separate steps, on a press and endPress on release. The wheel and
 * typed entry open the same gesture, which mouseExit or the entry itself closes. valueChanged
 * keeps the value box text in step with the value.
 */
#include "Controls/MySlider.h"
#include "Controls/ZephClock.h"
#include "Controls/ZephNumberParser.h"
#include "Controls/ZephSliderAttachment.h"
#include "Controls/ZephSliderAttachment_NA.h"
#include "State/ZephValueTreeState.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

MySlider::MySlider()
    : textBox (scale),
      lastMouseDownMs (ZephClock::nowMs() - doubleClickWindowMs - 1)
{
    // Heights here use the scale of 1 set in the header; setSliderBounds rebuilds the fonts once
    // the real scale is known.
    textBox.setFont (zephFontPlain->withHeight (12.0f * scale));
    textBox.setColour (juce::Label::backgroundColourId, ZEPH_BEIGE);
    textBox.setColour (juce::Label::outlineColourId, juce::Colours::black);
    textBox.setColour (juce::Label::outlineWhenEditingColourId, juce::Colours::black);
    textBox.setColour (juce::Label::textColourId, _ZEPH_BACKGROUND);
    textBox.setColour (juce::Label::textWhenEditingColourId, _ZEPH_BACKGROUND);
    textBox.setColour (juce::TextEditor::backgroundColourId, ZEPH_BEIGE);
    textBox.setColour (juce::TextEditor::highlightColourId, TEXT_EDITOR_HIGHLIGHT);
    textBox.setColour (juce::TextEditor::highlightedTextColourId, _ZEPH_BACKGROUND);
    textBox.setJustificationType (juce::Justification::centred);
    textBox.setAlwaysOnTop (true);
    textBox.setOpaque (true);
    textBox.addListener (this);

    descLabel.setFont (zephFontPlain->withHeight (12.0f * scale));
    descLabel.setColour (juce::Label::textColourId, ZEPH_BEIGE);
    descLabel.setJustificationType (juce::Justification::centred);

    for (auto* label : { &minValueLabel, &maxValueLabel })
    {
        label->setFont (zephFontPlain->withHeight (10.0f * scale));
        label->setColour (juce::Label::textColourId, VALUE_LABEL);
        label->setJustificationType (juce::Justification::centred);
        label->owner = this;
    }
}

MySlider::~MySlider()
{
    // Listeners hear the end of an open gesture before the bindings go, so the host never
    // keeps a change gesture that was not closed.
    removeBindings();
    textBox.removeListener (this);
}

//==============================================================================
void MySlider::removeBindings()
{
    // exchange clears the flag and reports whether a gesture was open, so the drag notification is
    // destroyed, and its end reported to listeners, only once.
    if (gestureOpen.exchange (false))
        dragNotification.reset();

    paramAttachment.reset();
    naAttachment = {};
}

// Unbound sliders still call the hooks from their mouse handlers, so the hooks must stay callable.
void MySlider::setNoOpHooks()
{
    zephBeginGesture = [] {};
    zephEndGesture = [] {};
}

void MySlider::installDragHooks()
{
    // Repeated begins while a gesture is open, as from successive wheel steps, keep the one drag
    // notification. The first end closes it and later ends do nothing.
    zephBeginGesture = [this]
    {
        if (! gestureOpen.exchange (true))
            dragNotification = std::make_unique<juce::Slider::ScopedDragNotification> (*this);
    };

    zephEndGesture = [this]
    {
        if (gestureOpen.exchange (false))
            dragNotification.reset();
    };
}

void MySlider::setParamAttachment (juce::AudioProcessorValueTreeState* state, juce::String parameterID)
{
    removeBindings();
    setNoOpHooks();

    if (state == nullptr || parameterID.isEmpty())
        return;

    if (auto* parameter = state->getParameter (parameterID))
    {
        paramAttachment = std::make_unique<ZephSliderParameterAttachment> (*parameter, *this, state->undoManager,
                                                                          dynamic_cast<ZephValueTreeState*> (state));
        // The parameter holds a normalised value; converting it shows the real value at once,
        // without telling listeners of this first sync.
        setValue (parameter->convertFrom0to1 (parameter->getValue()), juce::dontSendNotification);
    }

    installDragHooks();
}

void MySlider::setNA_ParamAttachment (juce::AudioProcessorValueTreeState* state, juce::String propertyID,
                                      juce::NormalisableRange<double> range, double skewCentre, bool undoable,
                                      std::function<float (const float&)> valueToSlider,
                                      std::function<float (const float&)> sliderToValue)
{
    removeBindings();
    setNoOpHooks();

    if (state == nullptr || propertyID.isEmpty())
        return;

    // A null undo manager keeps property writes out of the undo history.
    auto* undoManager = undoable ? state->undoManager : nullptr;
    auto value = state->state.getPropertyAsValue (propertyID, undoManager, true);

    naAttachment.attachment = std::make_unique<NA_ZephSliderParameterAttachment> (
        *this, value, undoManager, range, skewCentre, std::move (valueToSlider), std::move (sliderToValue));
    naAttachment.undoManager = undoManager;

    if (undoable)
        installDragHooks();
}

void MySlider::sendValueNow()
{
    if (naAttachment.attachment != nullptr)
        naAttachment.attachment->sendSliderValue();
}

void MySlider::setShiftFactor (float factor)
{
    shiftDragFactor = factor;

    if (shiftWheelFollowsDrag)
        shiftWheelFactor = factor;
}

//==============================================================================
bool MySlider::registerPress (const juce::MouseEvent& e)
{
    // Compares the event's time with the stored time of the previous press: presses at 1000 ms and
    // 1300 ms give dt 300, which is a double click. The time is stored on every press, so a third
    // press within 400 ms of the second is again a double click.
    const auto dt = e.eventTime.toMilliseconds() - lastMouseDownMs;
    lastMouseDownMs = ZephClock::nowMs();
    doubleClicked = dt <= doubleClickWindowMs;
    return doubleClicked;
}

bool MySlider::beginPress (const juce::MouseEvent& e)
{
    // The gesture opens before a reset so that the reset value lands inside it; resetClicked stays
    // set until endPress.
    zephBeginGesture();
    dragStarted = false;

    if (e.mods.isCommandDown())
    {
        resetClicked = true;
        setValue (resetValue, juce::sendNotificationAsync);
        return true;
    }

    return false;
}

void MySlider::anchorDrag (float x, float y)
{
    anchorX = currentX = x;
    anchorY = currentY = y;
    anchorValue = (float) getValue();
}

void MySlider::finishPress (const juce::MouseEvent& e)
{
    if (! textBox.isVisible())
        textBox.setVisible (true);

    pressed = true;
    shiftDown = e.mods.isShiftDown();
    altDown = e.mods.isAltDown();
}

bool MySlider::pressAndAnchor (const juce::MouseEvent& e)
{
    // A double click returns before beginPress, so it opens no gesture and anchors nothing.
    if (registerPress (e))
        return false;

    const bool anchored = ! beginPress (e);

    if (anchored)
        anchorDrag ((float) e.x, (float) e.y);

    finishPress (e);
    return anchored;
}

void MySlider::endPress()
{
    resetClicked = false;
    dragStarted = false;
    pressed = false;
    zephEndGesture();
}

void MySlider::hideHoverState()
{
    textBox.setVisible (false);

    if (linkedHandle != nullptr)
    {
        linkedHandle->setHandleAlpha (0.4f);
        linkedHandle->setValueLabelVisible (false);
        linkedHandle->repaintHandle();
    }
}

//==============================================================================
void MySlider::mouseDown (const juce::MouseEvent& e)
{
    // Default press for subclasses that have none of their own: it only times the press and opens
    // the gesture for a single press.
    if (! registerPress (e))
        zephBeginGesture();
}

void MySlider::mouseEnter (const juce::MouseEvent&)
{
    if (textBox.textEntryEnabled)
        textBox.setVisible (true);

    if (linkedHandle != nullptr && ! linkedHandle->isGraphHidden())
    {
        linkedHandle->setHandleAlpha (1.0f);
        linkedHandle->setValueLabelVisible (true);
        linkedHandle->repaintHandle();
    }
}

void MySlider::mouseExit (const juce::MouseEvent&)
{
    hideHoverState();

    // Closes a gesture that the wheel opened.
    zephEndGesture();
}

void MySlider::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! textBox.textEntryEnabled)
        return;

    if (! textBox.isVisible())
        textBox.setVisible (true);

    textBox.showEditor();

    if (auto* editor = textBox.getCurrentTextEditor())
        if (editor->getJustificationType() != juce::Justification::centredTop)
        {
            editor->setJustification (juce::Justification::centredTop);
            editor->repaint();
        }
}

void MySlider::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto time = e.eventTime.toMilliseconds();

    // The same wheel event delivered twice.
    if (time == lastWheelTime)
        return;

    lastWheelTime = time;

    // A wheel turn while any button is held is ignored, which leaves the value to the drag.
    if (e.mods.isLeftButtonDown() || e.mods.isRightButtonDown() || e.mods.isMiddleButtonDown())
        return;

    const float v = (float) getValue();
    // The larger axis wins; a horizontal delta is negated.
    float d = std::abs (wheel.deltaX) > std::abs (wheel.deltaY) ? -wheel.deltaX : wheel.deltaY;

    if (wheel.isReversed)
        d = -d;

    // Each unit of wheel delta moves 0.15 of the slider's length, clamped to the ends. With a
    // linear range of 0 to 1, a value of 0.5 and deltaY 0.2, p is 0.53 and diff is 0.03; with
    // shift held and a factor of 0.1, diff becomes 0.003.
    const double p = juce::jlimit (0.0, 1.0, valueToProportionOfLength (v) + (double) (d * 0.15f));
    double diff = proportionOfLengthToValue (p) - v;

    if (e.mods.isShiftDown())
        diff *= shiftWheelFactor;

    // Zero when the value already sits at the end the wheel pushes toward.
    if (diff == 0.0)
        return;

    // At least the minimum step, so that a fine step still moves the value.
    const double step = std::copysign (juce::jmax (std::abs (diff), minimumWheelStep()), diff);
    // With an interval of 0.01, the 0.003 above becomes a step of 0.01; the result then passes
    // through snapValue and is clamped to the range.
    const double target = juce::jlimit (getMinimum(), getMaximum(), snapValue (v + step, juce::Slider::notDragging));

    // At an end of the range the step comes back to where the knob stands, give or take the
    // rounding of a parameter's single-precision scale: nothing changes, so no gesture.
    const double interval = getInterval();
    // The tolerance is a thousandth of the interval, 1e-5 for an interval of 0.01; with no
    // interval, only an exact match counts.
    if (std::abs (target - getValue()) <= (interval > 0.0 ? interval * 1.0e-3 : 0.0))
        return;

    // The gesture opens only for a real change and stays open across wheel steps until mouseExit
    // closes it.
    zephBeginGesture();
    setValue (target, juce::sendNotificationAsync);
}

void MySlider::modifierKeysChanged (const juce::ModifierKeys& mods)
{
    // Re-anchoring lets a drag go on from where the pointer is with the new sensitivity.
    auto reanchor = [this]
    {
        anchorY = currentY;
        anchorX = currentX;
        anchorValue = (float) getValue();
    };

    // Each modifier is checked on its own, and only a real change in its state re-anchors.
    if (mods.isShiftDown() != shiftDown)
    {
        reanchor();
        shiftDown = mods.isShiftDown();
    }

    if (mods.isAltDown() != altDown)
    {
        reanchor();
        altDown = mods.isAltDown();
    }
}

//==============================================================================
void MySlider::valueChanged()
{
    // Tells labelTextChanged that a setValue has already refreshed the text.
    valueChangedCalled = true;
    textBox.setText (getTextFromValue (getValue()), juce::dontSendNotification);
}

void MySlider::labelTextChanged (juce::Label* label)
{
    valueChangedCalled = false;
    const float oldValue = (float) getValue();
    auto text = label->getText();
    float newValue = oldValue;

    // A custom text-to-value function takes precedence. Otherwise only text that is_NumberZeph
    // accepts is parsed, and any other text keeps the old value.
    if (valueFromTextFunction != nullptr)
        newValue = (float) valueFromTextFunction (text);
    else if (is_NumberZeph (text, {}))
        newValue = (float) text.getDoubleValue();

    // A rule that cannot make a number of the text changes nothing.
    if (! std::isfinite (newValue))
        newValue = oldValue;

    if (newValue != oldValue)
    {
        // Begin and end wrap a synchronous set, so the typed value reaches the binding inside one
        // complete gesture.
        zephBeginGesture();
        setValue (newValue, juce::sendNotificationSync);
        zephEndGesture();
    }

    // Show the formatted value again instead of what was typed.
    if (! valueChangedCalled)
        valueChanged();
}

void MySlider::editorHidden (juce::Label*, juce::TextEditor&)
{
    // While the pointer is still over the slider, the value box stays up.
    if (! isMouseOver())
        hideHoverState();
}

//==============================================================================
void MySlider::setLabel (const juce::String&) {}

void MySlider::setSliderAlpha (const float& alpha)
{
    descLabel.setAlpha (alpha);
    minValueLabel.setAlpha (alpha);
    maxValueLabel.setAlpha (alpha);
}

/*
 * Controls that bind on/off buttons to state. The two binding setters first drop the old binding,
 * then install begin and end hooks. mouseDown and mouseUp call these hooks, and gestureOpen pairs
 * each begin with one end. ZephToggle_Button passes the GUI scale to the look it owns.
 * Pretend_Button hands the mouse to the switch below and flips its own state only on a release in
 * the press column. FILTER_Button and LOOKAHEAD_Button show that state on their knob or switch
 * through onClick.
 */
#include "Controls/ZephToggleButton.h"
#include "Controls/MySlider.h"
#include "Controls/SwitchSlider.h"
#include "Controls/ZephButtonAttachment.h"
#include "Controls/ZephButtonAttachment_NA.h"
#include "State/ZephValueTreeState.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

MyToggle_Button::MyToggle_Button()
{
    // A click on the button leaves keyboard focus where it was.
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
}

MyToggle_Button::~MyToggle_Button()
{
    // The host never keeps a change gesture that a press opened.
    removeBindings();
}

void MyToggle_Button::setNoOpHooks()
{
    zephBeginGesture = [] {};
    zephEndGesture = [] {};
}

void MyToggle_Button::removeBindings()
{
    // A gesture still open belongs to the binding that goes: close it while its hooks still
    // reach the parameter.
    if (gestureOpen)
        zephEndGesture();

    // Cleared after the end hook has run, because that hook still reads parameter.
    gestureOpen = false;
    naAttachment = {};
    paramAttachment = {};
    parameter = nullptr;
}

void MyToggle_Button::setParamAttachment (juce::AudioProcessorValueTreeState* state, juce::String parameterID)
{
    removeBindings();
    setNoOpHooks();

    // A null state leaves the button unbound, with the no-op hooks just set.
    if (state == nullptr)
        return;

    // Presses open an undo transaction even when the parameter is missing.
    paramAttachment.undoManager = state->undoManager;
    // An unknown ID yields null, so no attachment is made, but presses still open undo
    // transactions.
    parameter = state->getParameter (parameterID);

    if (parameter != nullptr)
        paramAttachment.attachment = std::make_unique<ZephButtonParameterAttachment> (*parameter, *this, state->undoManager,
                                                                                       dynamic_cast<ZephValueTreeState*> (state));

    zephBeginGesture = [this]
    {
        // exchange returns the old flag, so a second begin before the matching end opens nothing.
        if (gestureOpen.exchange (true))
            return;

        if (paramAttachment.undoManager != nullptr)
            paramAttachment.undoManager->beginNewTransaction();

        if (parameter != nullptr)
            parameter->beginChangeGesture();
    };

    zephEndGesture = [this]
    {
        // An end without an open gesture does nothing.
        if (gestureOpen.exchange (false) && parameter != nullptr)
            parameter->endChangeGesture();
    };
}

void MyToggle_Button::setNA_ParamAttachment (juce::AudioProcessorValueTreeState* state, juce::String propertyID, bool undoable)
{
    removeBindings();
    setNoOpHooks();

    if (state == nullptr)
        return;

    // A non-undoable binding writes the property with no undo manager, so no change is recorded.
    auto* undoManager = undoable ? state->undoManager : nullptr;
    // The final true makes the value update synchronously, and the property is created if absent.
    auto value = state->state.getPropertyAsValue (propertyID, undoManager, true);

    naAttachment.attachment = std::make_unique<NA_ZephButtonParameterAttachment> (*this, value, undoManager);
    naAttachment.undoManager = undoManager;

    if (! undoable)
        return;

    zephBeginGesture = [this]
    {
        if (! gestureOpen.exchange (true) && naAttachment.undoManager != nullptr)
            naAttachment.undoManager->beginNewTransaction();
    };

    // A property has no host gesture, so ending only clears the flag.
    zephEndGesture = [this] { gestureOpen = false; };
}

void MyToggle_Button::mouseDown (const juce::MouseEvent& e)
{
    // The hook runs before the framework's press, so the click that completes on release falls
    // inside the transaction and gesture.
    zephBeginGesture();
    juce::ToggleButton::mouseDown (e);
}

void MyToggle_Button::mouseUp (const juce::MouseEvent& e)
{
    juce::ToggleButton::mouseUp (e);
    zephEndGesture();
}

//==============================================================================
ZephToggle_Button::ZephToggle_Button()
    : ZephToggle_Button (std::make_unique<ZephTooggleButton_LAF>())
{
}

ZephToggle_Button::ZephToggle_Button (std::unique_ptr<ZephTooggleButton_LAF> look)
    : buttonLAF (std::move (look))
{
    setLookAndFeel (buttonLAF.get());
}

ZephToggle_Button::~ZephToggle_Button()
{
    // Cleared in the body, before the owned look is destroyed with the members.
    setLookAndFeel (nullptr);
}

void ZephToggle_Button::setButtonSize (float x, float y, float w, float h, const float& newScale, const bool& forceLook)
{
    scale = newScale;
    setBounds ((int) x, (int) y, (int) w, (int) h);

    // lastScale starts at -1, so the first call always reaches the look.
    if (newScale != lastScale || forceLook)
    {
        lastScale = newScale;

        if (buttonLAF != nullptr)
            buttonLAF->setButtonSize (w, h, newScale);
    }
}

//==============================================================================
Pretend_Button::Pretend_Button (SwitchSlider& switchBelow)
    : pretendSwitch (switchBelow)
{
    setLookAndFeel (&invisibleLAF);
}

Pretend_Button::~Pretend_Button()
{
    setLookAndFeel (nullptr);
}

bool Pretend_Button::inPressColumn (const juce::MouseEvent& e)
{
    // Only x is compared. With a press at x = 12.4, a release at x = 12 counts as a click, and one
    // at x = 13 counts as a drag.
    return e.x == juce::roundToInt (e.mouseDownPosition.x);
}

void Pretend_Button::mouseEnter (const juce::MouseEvent& e)  { pretendSwitch.mouseEnter (e); }
void Pretend_Button::mouseExit (const juce::MouseEvent& e)   { pretendSwitch.mouseExit (e); }
void Pretend_Button::mouseDown (const juce::MouseEvent& e)   { pretendSwitch.mouseDown (e); }

void Pretend_Button::mouseDrag (const juce::MouseEvent& e)
{
    // Motion that stays in the press column is not a drag of the switch.
    if (! inPressColumn (e))
        pretendSwitch.mouseDrag (e);
}

void Pretend_Button::mouseUp (const juce::MouseEvent& e)
{
    if (inPressColumn (e))
        setToggleState (! getToggleState(), juce::sendNotification);

    pretendSwitch.mouseUp (e);
}

void Pretend_Button::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (pretendSwitch.showTextBoxOnHover)
        pretendSwitch.mouseDoubleClick (e);
}

void Pretend_Button::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    pretendSwitch.mouseWheelMove (e, wheel);
}

void Pretend_Button::setButtonSize (float x, float y, float w, float h, const float&, const bool&)
{
    setBounds ((int) x, (int) y, (int) w, (int) h);
}

//==============================================================================
FILTER_Button::FILTER_Button (SwitchSlider& filterTypeSwitch, MySlider& knob)
    : Pretend_Button (filterTypeSwitch),
      frequencySlider (&knob)
{
    // The switch hands over presses and releases; the button never takes them itself.
    setInterceptsMouseClicks (false, true);
    // Every state change, from a click or from the binding, refreshes the linked controls; the
    // direct call matches them to the start state.
    onClick = [this] { showState(); };
    showState();
}

FILTER_Button::~FILTER_Button() = default;

void FILTER_Button::showState()
{
    const bool on = getToggleState();
    frequencySlider->descLabel.setColour (juce::Label::textColourId, on ? ZEPH_BEIGE : INACTIVE_BUTTON);
    pretendSwitch.switchLAF->linkedButtonOn = on;
    frequencySlider->setEnabled (on);
    frequencySlider->repaint();

    // Only a filter-type switch repositions the button on its selected segment.
    if (auto* filterType = dynamic_cast<SwitchFilterType*> (&pretendSwitch))
        filterType->keepFilterButtonInPlace();

    pretendSwitch.repaint();
}

void FILTER_Button::mouseMove (const juce::MouseEvent&) {}
// These bypass Pretend_Button's forwarding. Hover and drag stay with the button, while press and
// release go through MyToggle_Button so the hooks wrap the click.
void FILTER_Button::mouseEnter (const juce::MouseEvent& e) { juce::Button::mouseEnter (e); }
void FILTER_Button::mouseExit (const juce::MouseEvent& e)  { juce::Button::mouseExit (e); }
void FILTER_Button::mouseDown (const juce::MouseEvent& e)  { MyToggle_Button::mouseDown (e); }
void FILTER_Button::mouseDrag (const juce::MouseEvent& e)  { juce::Button::mouseDrag (e); }
void FILTER_Button::mouseUp (const juce::MouseEvent& e)    { MyToggle_Button::mouseUp (e); }
void FILTER_Button::mouseDoubleClick (const juce::MouseEvent&) {}

void FILTER_Button::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    // The component default passes the wheel up to the parent instead of to the switch.
    juce::Component::mouseWheelMove (e, wheel);
}

//==============================================================================
LOOKAHEAD_Button::LOOKAHEAD_Button (SwitchSlider& lookAheadSwitch)
    : Pretend_Button (lookAheadSwitch)
{
    onClick = [this] { showState(); };
    showState();
}

LOOKAHEAD_Button::~LOOKAHEAD_Button() = default;

void LOOKAHEAD_Button::showState()
{
    const bool on = getToggleState();
    pretendSwitch.descLabel.setColour (juce::Label::textColourId, on ? ZEPH_BEIGE : INACTIVE_BUTTON);
    pretendSwitch.switchLAF->linkedButtonOn = on;
    pretendSwitch.repaint();
}

void LOOKAHEAD_Button::mouseExit (const juce::MouseEvent& e)        { pretendSwitch.mouseExit (e); }
void LOOKAHEAD_Button::mouseDown (const juce::MouseEvent& e)        { pretendSwitch.mouseDown (e); }
void LOOKAHEAD_Button::mouseDrag (const juce::MouseEvent& e)        { pretendSwitch.mouseDrag (e); }
// The switch takes the release, and the button's state is not flipped here.
void LOOKAHEAD_Button::mouseUp (const juce::MouseEvent& e)          { pretendSwitch.mouseUp (e); }
void LOOKAHEAD_Button::mouseDoubleClick (const juce::MouseEvent& e) { pretendSwitch.mouseDoubleClick (e); }
void LOOKAHEAD_Button::modifierKeysChanged (const juce::ModifierKeys& m) { pretendSwitch.modifierKeysChanged (m); }

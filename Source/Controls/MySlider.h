#pragma once

// Base of every knob, fader and switch: its own mouse handling, a hover value box that takes
// typed values, a caption and two range-end labels, host and undo gestures behind two
// replaceable hooks, a reset value and shift sensitivities, and the binding either to an
// automatable parameter or to a property of the state tree.

#include "Controls/SliderLabels.h"
#include "Controls/SliderLinkedHandle.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class ZephSliderParameterAttachment;
class NA_ZephSliderParameterAttachment;

class MySlider : public juce::Slider,
                 public juce::Label::Listener
{
public:
    MySlider();
    ~MySlider() override;

    //==============================================================================
    // Bindings. Each destroys the previous binding of either kind first.

    // Binds to an automatable parameter. A null state or an empty ID leaves the slider unbound
    // with no-op hooks; an ID the state does not hold leaves it unbound with working hooks.
    void setParamAttachment (juce::AudioProcessorValueTreeState* state, juce::String parameterID);

    // Binds to a property of the state tree's root. With `undoable`, changes go through the
    // state's undo manager and the gesture hooks open undo transactions; otherwise the hooks
    // stay no-ops for the owner to replace.
    void setNA_ParamAttachment (juce::AudioProcessorValueTreeState* state, juce::String propertyID,
                                juce::NormalisableRange<double> range, double skewCentre, bool undoable,
                                std::function<float (const float&)> valueToSlider,
                                std::function<float (const float&)> sliderToValue);

    // Hands the current value to a property binding at once. A drag sets the value with an
    // asynchronous notification, which may still be on its way when the gesture ends.
    void sendValueNow();

    //==============================================================================
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

    // Shows the text of the current value in the value box.
    void valueChanged() override;

    // Typed entry, from the value box or from a graph handle's own value label.
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;

    //==============================================================================
    virtual void setLabel (const juce::String&);

    // Opacity of the caption and the range-end labels.
    virtual void setSliderAlpha (const float& alpha);

    // Places the slider at the given scaled rectangle and rebuilds its fonts for the scale.
    virtual void setSliderBounds (const float& x, const float& y, const float& w, const float& h) = 0;

    // Sets the shift drag factor, and the wheel factor with it when shiftWheelFollowsDrag.
    void setShiftFactor (float factor);

    //==============================================================================
    // The slider's copy of the GUI scale, taken at its last layout; the value box and its
    // editor's menu read it through a reference, so it comes first.
    float scale = 1.0f;
    float lastFontScale = -1.0f;

    SliderLinkedHandle* linkedHandle = nullptr;

    SliderTextBox textBox;
    SliderDescLabel descLabel;
    SliderValueLabel minValueLabel;
    SliderValueLabel maxValueLabel;

    juce::int64 lastWheelTime = 0;

    std::unique_ptr<ZephSliderParameterAttachment> paramAttachment;

    struct NA_Binding
    {
        std::unique_ptr<NA_ZephSliderParameterAttachment> attachment;
        juce::UndoManager* undoManager = nullptr;
    };

    NA_Binding naAttachment;

    std::atomic<bool> gestureOpen { false };
    std::function<void()> zephBeginGesture = [] {};
    std::function<void()> zephEndGesture = [] {};

    float anchorValue = 0.0f;
    float anchorY = 0.0f;
    float currentY = 0.0f;
    float anchorX = 0.0f;
    float currentX = 0.0f;

    float resetValue = 0.0f;
    float shiftDragFactor = 1.0f;
    float shiftWheelFactor = 1.0f;
    bool shiftWheelFollowsDrag = true;

    bool shiftDown = false;
    bool altDown = false;
    bool resetClicked = false;
    bool dragStarted = false;

    // A press other than a double-click press is in progress. The look-ahead look dims by it:
    // the button over that switch takes the switch's presses.
    bool pressed = false;

    bool valueChangedCalled = false;

    std::unique_ptr<juce::Slider::ScopedDragNotification> dragNotification;

    // Time of the last press (wall clock, ms). It starts one double-click window before
    // construction, so the first press is never taken for a double click.
    juce::int64 lastMouseDownMs;
    bool doubleClicked = false;

    // Longest gap between two presses that still makes a double click.
    static constexpr juce::int64 doubleClickWindowMs = 400;

protected:
    //==============================================================================
    // Press steps shared by the knobs, faders and switches.

    // Press timing: stores the press time and returns whether this press is a double click.
    bool registerPress (const juce::MouseEvent&);

    // Opens the gesture and clears dragStarted. A command-press sets the reset value
    // (asynchronously) and returns true; otherwise the caller anchors its drag.
    bool beginPress (const juce::MouseEvent&);

    // Anchors a drag at the given pointer position and the current value.
    void anchorDrag (float x, float y);

    // Shows the value box, marks the control pressed and remembers the modifiers.
    void finishPress (const juce::MouseEvent&);

    // The whole press of a control dragged from an anchor: timing, gesture, reset or anchor,
    // value box. True when a drag was anchored (not a double click, not a reset).
    bool pressAndAnchor (const juce::MouseEvent&);

    // Clears the press flags and closes the gesture.
    void endPress();

    // Hides the value box and resets the linked handle to idle.
    void hideHoverState();

    // Smallest move of one wheel step: one interval here; the switches use a fixed amount.
    virtual double minimumWheelStep() const { return getInterval(); }

private:
    void removeBindings();
    void setNoOpHooks();
    void installDragHooks();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MySlider)
};

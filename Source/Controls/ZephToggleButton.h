#pragma once

// The on/off controls. MyToggle_Button wraps each press in a host and undo gesture and binds
// to an automatable parameter or to a boolean property of the state tree; ZephToggle_Button
// owns a replaceable look. Pretend_Button is an invisible button laid over a switch that lets
// the switch do the mouse work: FILTER_Button rides on the selected segment of the side-chain
// filter-type switch, LOOKAHEAD_Button lies over the look-ahead time switch.

#include "Controls/ZephToggleButton_LAF.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <functional>
#include <memory>

class MySlider;
class SwitchSlider;
class ZephButtonParameterAttachment;
class NA_ZephButtonParameterAttachment;

class MyToggle_Button : public juce::ToggleButton
{
public:
    MyToggle_Button();
    ~MyToggle_Button() override;

    //==============================================================================
    // Bindings. Each destroys the previous binding of either kind first; a null state leaves
    // the button unbound with no-op hooks.

    // Binds to an automatable parameter; each press becomes one undo transaction and one host
    // change gesture. An ID the state does not hold leaves the button without an attachment.
    void setParamAttachment (juce::AudioProcessorValueTreeState* state, juce::String parameterID);

    // Binds to a boolean property of the state tree's root. Only an undoable binding installs
    // hooks (one undo transaction per press); otherwise the owner may install its own.
    void setNA_ParamAttachment (juce::AudioProcessorValueTreeState* state, juce::String propertyID, bool undoable);

    //==============================================================================
    // Press: the begin hook, then the framework's press. Release: the framework's release
    // (which completes a click), then the end hook.
    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    // Places the button at the given scaled rectangle for the given GUI scale.
    virtual void setButtonSize (float x, float y, float w, float h, const float& scale, const bool& forceLook) = 0;

    //==============================================================================
    struct ParamBinding
    {
        juce::UndoManager* undoManager = nullptr;
        std::unique_ptr<ZephButtonParameterAttachment> attachment;
    };

    struct NA_Binding
    {
        juce::UndoManager* undoManager = nullptr;
        std::unique_ptr<NA_ZephButtonParameterAttachment> attachment;
    };

    ParamBinding paramAttachment;
    NA_Binding naAttachment;

    // The bound host parameter, which hears the change gestures.
    juce::RangedAudioParameter* parameter = nullptr;

    std::atomic<bool> gestureOpen { false };
    std::function<void()> zephBeginGesture = [] {};
    std::function<void()> zephEndGesture = [] {};

    // Caption above the button or its group; the editor owns its placement and text.
    juce::Label captionLabel;

    float scale = 1.0f;       // GUI scale of the last setButtonSize
    float lastScale = -1.0f;  // scale last handed to the look

protected:
    void setNoOpHooks();

private:
    void removeBindings();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyToggle_Button)
};

//==============================================================================
// The ordinary panel toggle, drawn by a look it owns.
class ZephToggle_Button : public MyToggle_Button
{
public:
    // With the text look.
    ZephToggle_Button();

    // With a look of any kind; the button owns it.
    explicit ZephToggle_Button (std::unique_ptr<ZephTooggleButton_LAF> look);

    ~ZephToggle_Button() override;

    // Sets the bounds (truncated) and, when the scale changed or forceLook is set, hands the
    // scale to the look, which then rebuilds its images.
    void setButtonSize (float x, float y, float w, float h, const float& scale, const bool& forceLook) override;

    std::unique_ptr<ZephTooggleButton_LAF> buttonLAF;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephToggle_Button)
};

//==============================================================================
// An invisible button over a switch: it keeps a toggle state and a binding, and hands the
// mouse to the switch below.
class Pretend_Button : public MyToggle_Button
{
public:
    explicit Pretend_Button (SwitchSlider& switchBelow);
    ~Pretend_Button() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;

    // A release in the press column flips the state; the switch hears every release.
    void mouseUp (const juce::MouseEvent&) override;

    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    // Only the bounds: the invisible look keeps no images.
    void setButtonSize (float x, float y, float w, float h, const float& scale, const bool& forceLook) override;

    SwitchSlider& pretendSwitch;
    FILTER_Button_LAF invisibleLAF;

protected:
    // True when the event is in the column where the press began.
    static bool inPressColumn (const juce::MouseEvent&);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Pretend_Button)
};

//==============================================================================
// The side-chain filter on/off button. It ignores the mouse: the filter-type switch moves it
// onto a segment and calls its press and release. On a state change it greys the frequency
// knob's caption, disables the knob and tells the switch's look to draw every segment off.
class FILTER_Button : public Pretend_Button
{
public:
    FILTER_Button (SwitchSlider& filterTypeSwitch, MySlider& frequencySlider);
    ~FILTER_Button() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;

    MySlider* frequencySlider;

private:
    void showState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FILTER_Button)
};

//==============================================================================
// The look-ahead on/off button over the look-ahead time switch. Every mouse event goes to the
// switch; the button is toggled through the switch's caption. On a state change it colours
// the caption and dims the switch while look-ahead is off.
class LOOKAHEAD_Button : public Pretend_Button
{
public:
    explicit LOOKAHEAD_Button (SwitchSlider& lookAheadSwitch);
    ~LOOKAHEAD_Button() override;

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void modifierKeysChanged (const juce::ModifierKeys&) override;

private:
    void showState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LOOKAHEAD_Button)
};

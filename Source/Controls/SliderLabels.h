#pragma once

// The labels every slider carries: the hover value box with its text editor, the caption, the
// two clickable range-end labels, and the channel tabs of the balance switch. They are not
// children of their slider: the editor adds them to itself and lays them out.

#include "Controls/ChannelSliderLabel_LAF.h"
#include "Controls/RightClickTextEditorPopup_LAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

class MySlider;

// Gives a label the plain font at baseHeight x s and the framework's label inset (1 pixel above
// and below, 5 at the sides) at the same scale, so that its text keeps its room at every size.
void zephScaleLabel (juce::Label& label, float baseHeight, float s);

//==============================================================================
// Text editor of a value box, with a right-click menu in the plug-in's look.
class SliderTextBoxEditor : public juce::TextEditor
{
public:
    SliderTextBoxEditor (const juce::String& name, float& scale);
    ~SliderTextBoxEditor() override;

    void addPopupMenuItems (juce::PopupMenu& menu, const juce::MouseEvent* mouseClickEvent) override;
    void performPopupMenuAction (int menuItemID) override;

private:
    bool isWritable() const { return ! isReadOnly() && isEnabled(); }
    void copySelection();
    void deleteSelection();

    float* scale;
    RightClickTextEditorPopup_LAF popupLAF;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderTextBoxEditor)
};

//==============================================================================
// The value box shown while the pointer hovers a slider; double-clicking the slider opens its
// editor for typed values.
class SliderTextBox : public juce::Label
{
public:
    explicit SliderTextBox (float& scale);
    ~SliderTextBox() override;

    // Typed entry allowed.
    bool textEntryEnabled = true;

protected:
    juce::TextEditor* createEditorComponent() override;

private:
    float* scale;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderTextBox)
};

//==============================================================================
// A slider's caption. With clickToToggle it toggles a linked button when clicked.
class SliderDescLabel : public juce::Label
{
public:
    SliderDescLabel() = default;
    ~SliderDescLabel() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    juce::Button* linkedButton = nullptr;
    bool clickToToggle = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderDescLabel)
};

//==============================================================================
// A label at an end of a slider's scale; when clickable, a press sets the slider to
// clickValue inside a gesture of its own.
class SliderValueLabel : public juce::Label
{
public:
    SliderValueLabel() = default;
    ~SliderValueLabel() override;

    void mouseDown (const juce::MouseEvent&) override;

    bool isClickable = false;
    double clickValue = 0.0;
    MySlider* owner = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderValueLabel)
};

//==============================================================================
// A channel tab of the balance switch, drawn by a look of its own.
class ChannelSliderLabel : public SliderValueLabel
{
public:
    ChannelSliderLabel();
    ~ChannelSliderLabel() override;

    // Marks the look for rebuilding and places the label. Side 0 rounds the left corners,
    // side 1 the right ones; any other side keeps the corners as they are. The look takes the
    // scale itself when it rebuilds.
    void setLabelBounds (int x, int y, int w, int h, int side, const float& scale);

    ChannelSliderLabel_LAF channelLAF;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChannelSliderLabel)
};

#pragma once

// The buttons of the editor header beside the preset bar. Undo, redo and copy are push buttons
// (MyButton): a click never toggles them and their look shows whether they are enabled. The
// settings cog and the help button toggle, and hand the pointer's entry and exit to hooks of
// their owner instead of the framework's hover handling.

#include "Controls/ZephToggleButton.h"

#include <functional>
#include <memory>

class MyButton : public ZephToggle_Button
{
public:
    explicit MyButton (std::unique_ptr<ZephTooggleButton_LAF> look);
    ~MyButton() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyButton)
};

//==============================================================================
// Copies the settings in use into the other A/B slot.
class CopyButton : public MyButton
{
public:
    using MyButton::MyButton;
};

//==============================================================================
// Undo (mode 0) or redo (mode 1): enabled exactly while the undo manager it listens to has a
// step to undo or to redo.
class UndoManagerButton : public MyButton,
                          public juce::ChangeListener
{
public:
    explicit UndoManagerButton (std::unique_ptr<ZephTooggleButton_LAF> look);
    ~UndoManagerButton() override;

    // From an undo manager only; any other mode or source changes nothing.
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    int undoRedoMode = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UndoManagerButton)
};

//==============================================================================
// A toggle whose pointer entry and exit run its owner's hooks and leave the button's own
// hover state alone; presses and releases still reach the button.
class HoverHookButton : public ZephToggle_Button
{
public:
    explicit HoverHookButton (std::unique_ptr<ZephTooggleButton_LAF> look);
    ~HoverHookButton() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    std::function<void (const juce::MouseEvent&)> zephMouseEnterGesture = [] (const juce::MouseEvent&) {};
    std::function<void (const juce::MouseEvent&)> zephMouseExitGesture = [] (const juce::MouseEvent&) {};

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HoverHookButton)
};

// Shows and hides the settings panel.
class SettingsCogWheelButton : public HoverHookButton
{
public:
    using HoverHookButton::HoverHookButton;
};

// Switches help mode.
class HelpButton : public HoverHookButton
{
public:
    using HoverHookButton::HoverHookButton;
};

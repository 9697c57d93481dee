/*
 * Construction and event handling of the header buttons. Push buttons turn toggling off when
 * built, and the undo/redo button follows an undo manager's change messages. The hover-hook
 * buttons pass pointer entry and exit to their callbacks.
 */
#include "Controls/ZephHeaderButtons.h"

MyButton::MyButton (std::unique_ptr<ZephTooggleButton_LAF> look)
    : ZephToggle_Button (std::move (look))
{
    // Together these keep a click from flipping the state, so the look can go by isEnabled alone.
    setClickingTogglesState (false);
    setToggleable (false);
}

MyButton::~MyButton() = default;

//==============================================================================
UndoManagerButton::UndoManagerButton (std::unique_ptr<ZephTooggleButton_LAF> look)
    : MyButton (std::move (look))
{
}

UndoManagerButton::~UndoManagerButton() = default;

void UndoManagerButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* manager = dynamic_cast<juce::UndoManager*> (source);

    if (manager == nullptr)
        return;

    if (undoRedoMode == 0)
        setEnabled (manager->canUndo());
    else if (undoRedoMode == 1)
        setEnabled (manager->canRedo());
}

//==============================================================================
HoverHookButton::HoverHookButton (std::unique_ptr<ZephTooggleButton_LAF> look)
    : ZephToggle_Button (std::move (look))
{
}

HoverHookButton::~HoverHookButton() = default;

void HoverHookButton::mouseEnter (const juce::MouseEvent& e)
{
    // The base's mouseEnter is not called, so only the hook reacts to the pointer entering.
    zephMouseEnterGesture (e);
}

void HoverHookButton::mouseExit (const juce::MouseEvent& e)
{
    zephMouseExitGesture (e);
}

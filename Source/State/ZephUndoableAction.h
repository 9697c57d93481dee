#pragma once

// The undoable A/B switch, copy into the other A/B slot and preset change. Each lives in the
// processor's undo manager next to the ordinary parameter changes; it changes the processor's
// state trees and brings the open editor's preset bar and buttons in step.

#include <juce_data_structures/juce_data_structures.h>

class ZephTeskAudioProcessor;
class ZephActionEditor;

class ZephUndoManagerAction : public juce::UndoableAction
{
public:
    enum ActionKind
    {
        AB = 0,
        COPY = 1,
        PRESET_CHANGE = 2
    };

    enum ActionType
    {
        PERFORM = 0,   // a first perform or a redo
        UNDO = 1
    };

    ZephUndoManagerAction (ZephTeskAudioProcessor& processor, ActionKind kind);
    ~ZephUndoManagerAction() override;

    // Both change nothing and return false while no editor is open.
    bool perform() override;
    bool undo() override;

    void perform_AB (const ActionType&);
    void perform_COPY (const ActionType&);
    void perform_PRESET_CHANGE (const ActionType&);

    ZephTeskAudioProcessor& audioProcessor;
    ZephActionEditor* editor = nullptr;
    const ActionKind actionKind;

    // A preset change: the index of the preset the live state held just before its first
    // perform, which its undo shows again; -1 until then.
    int indexBeforeChange = -1;
    juce::String presetFileBeforeChange;   // and the file it recorded with it

private:
    bool run (ActionType type);

    // True during the undo manager's redo; false for the first perform.
    bool isRedo() const;

    // The index of the chosen preset in a tree, 1 when it has none.
    static int presetIndexOf (const juce::ValueTree& tree);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephUndoManagerAction)
};

#include "State/ZephUndoableAction.h"
#include "State/ZephActionEditor.h"
#include "State/ZephPresetBar.h"
#include "State/ZephStateFunctions.h"
#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"

namespace
{
    // Preset values and chooser values: what an A/B slot holds.
    void copySlot (juce::ValueTree& dst, const juce::ValueTree& src, juce::ValueTree::Listener* listener)
    {
        copy_AP_VT_state (dst, src, listener, nullptr);
        copy_CB_VT_state (dst, src, listener, nullptr);
    }
}

ZephUndoManagerAction::ZephUndoManagerAction (ZephTeskAudioProcessor& processor, ActionKind kind)
    : audioProcessor (processor),
      actionKind (kind)
{
}

ZephUndoManagerAction::~ZephUndoManagerAction() = default;

bool ZephUndoManagerAction::perform() { return run (PERFORM); }
bool ZephUndoManagerAction::undo()    { return run (UNDO); }

bool ZephUndoManagerAction::run (ActionType type)
{
    // getActiveEditor holds the processor's editor lock while it looks.
    editor = dynamic_cast<ZephActionEditor*> (audioProcessor.getActiveEditor());

    if (editor == nullptr)
        return false;

    switch (actionKind)
    {
        case PRESET_CHANGE: perform_PRESET_CHANGE (type); return true;
        case COPY:          perform_COPY (type);          return true;
        case AB:            perform_AB (type);            return true;
        default:            return false;
    }
}

bool ZephUndoManagerAction::isRedo() const
{
    return audioProcessor.undoManager.isPerformingUndoRedo();
}

int ZephUndoManagerAction::presetIndexOf (const juce::ValueTree& tree)
{
    return (int) tree.getProperty (INDEX_OF_CHOOSEN_PRESET_ID, 1);
}

//==============================================================================
void ZephUndoManagerAction::perform_AB (const ActionType&)
{
    auto live = audioProcessor.apvts.state;
    auto& slot = audioProcessor.abStateVT;
    auto* listener = editor->getStateListener();
    auto& bar = editor->getPresetComboBox();

    juce::ValueTree scratch (ZEPH_TESK_APVTS_IDENTIFIER);
    copySlot (scratch, live, nullptr);
    copySlot (live, slot, listener);

    // The slot still holds the values that have just become live.
    const int idx = bar.myComboBox.idOfRecordedPreset (slot);
    copySlot (slot, scratch, nullptr);

    if (idx != presetIndexOf (live))
        bar.myComboBox.recordPreset (live, idx, listener);

    bar.myComboBox.showPreset (idx);

    // The marker judges the live slot by the preset the bar now shows, as a newly opened editor
    // does, not by the one the other slot loaded. Save and Delete keep going by the file read
    // last.
    bar.loadedPresetVT = bar.readPresetVT (idx);

    if (! isRedo())
    {
        // The click has toggled the button already and the editor has kept its state.
        bar.addAsterixToName (! are_AP_VT_state_the_same (bar.loadedPresetVT, live));
        return;
    }

    auto& button = editor->getABButton();
    const bool wasOn = button.getToggleState();
    button.setToggleState (! wasOn, juce::dontSendNotification);
    audioProcessor.abToggleState = ! wasOn;
}

void ZephUndoManagerAction::perform_COPY (const ActionType& type)
{
    auto& slot = audioProcessor.abStateVT;
    auto& stack = audioProcessor.copyStackVT;

    if (type == UNDO)
    {
        if (stack.empty())
            return;

        copySlot (slot, stack.back(), nullptr);
        stack.pop_back();
        return;
    }

    stack.push_back (slot.createCopy());
    copySlot (slot, audioProcessor.apvts.state, nullptr);

    if (! isRedo())
        editor->getCopyButton().setEnabled (false);
}

void ZephUndoManagerAction::perform_PRESET_CHANGE (const ActionType& type)
{
    auto live = audioProcessor.apvts.state;
    auto* listener = editor->getStateListener();
    auto& bar = editor->getPresetComboBox();
    auto& history = audioProcessor.undoHistoryVT;
    auto& snapshots = history.snapshotsVT;

    // The history is never empty and always has a current entry; should either ever fail,
    // the live state stands in rather than a step through a missing entry.
    if (snapshots.empty())
        history.push_backVT (live.createCopy());
    else if (history.currentSnapshotVT == snapshots.end())
        history.currentSnapshotVT = std::prev (snapshots.end());

    auto& current = history.currentSnapshotVT;

    if (type == UNDO)
    {
        if (current != snapshots.begin())
            --current;

        copy_AP_VT_state (live, *current, listener, nullptr);

        // The preset shown before this change, which an A/B switch since the previous change
        // may have made another than the one that change loaded.
        // Found by its file: the menu may have been rebuilt since (a preset saved under a new
        // name, or deleted), which gives the presets other ids.
        const int idx = indexBeforeChange >= 0 ? bar.myComboBox.idOfRecordedPreset (indexBeforeChange, presetFileBeforeChange)
                                               : bar.myComboBox.idOfRecordedPreset (*current);
        bar.myComboBox.recordPreset (live, idx, listener);
        bar.loadedPresetVT = bar.getPresetVT (idx);
        bar.myComboBox.showPreset (idx);
        return;
    }

    const bool redo = isRedo();
    bool appendAfterLoad = false;
    int idx = 1;

    if (! redo)
    {
        // Snapshots after the current one belong to preset changes that were undone; this
        // change drops them from the undo manager's redo list, so they go now, before the
        // manager's own broadcast gets round to it, and the new snapshot follows the current.
        snapshots.erase (std::next (current), snapshots.end());

        copy_AP_VT_state (*current, live, nullptr, nullptr);
        indexBeforeChange = presetIndexOf (live);
        presetFileBeforeChange = live.getProperty (PRESET_NAME_ID).toString();
        idx = bar.myComboBox.getSelectedId();
    }
    else if (std::next (current) == snapshots.end())
    {
        // Nothing to step forward to: load "Default" and record it, so that the history
        // keeps a current entry and the next undo steps back from here.
        appendAfterLoad = true;
    }
    else
    {
        ++current;
        idx = bar.myComboBox.idOfRecordedPreset (*current);
    }

    bar.loadedPresetVT = bar.getPresetVT (idx);
    copy_AP_VT_state (live, bar.loadedPresetVT, listener, nullptr);
    bar.myComboBox.recordPreset (live, idx, listener);

    if (redo)
    {
        if (appendAfterLoad)
            history.push_backVT (live.createCopy());

        bar.myComboBox.showPreset (idx);
        return;
    }

    history.push_backVT (live.createCopy());
    bar.addAsterixToName (false);
    editor->getCopyButton().setEnabled (! are_AP_VT_state_the_same (audioProcessor.abStateVT, live));
}

#pragma once

// What the preset bar and the undoable actions reach in the open editor. The editor window
// implements it; the actions find it as the processor's active editor, so they work on
// whichever editor is open and do nothing while none is.

#include <juce_gui_basics/juce_gui_basics.h>

class ZephTeskAudioProcessor;
class PresetComboBox;

class ZephActionEditor
{
public:
    virtual ~ZephActionEditor() = default;

    virtual ZephTeskAudioProcessor& getZephProcessor() = 0;
    virtual PresetComboBox& getPresetComboBox() = 0;
    virtual juce::Button& getABButton() = 0;
    virtual juce::Button& getCopyButton() = 0;

    // The editor as the listener of the live state that copies into that state leave out.
    virtual juce::ValueTree::Listener* getStateListener() = 0;

    // The host restored the state, leaving the editor out of its notifications: the preset
    // shown, its marker and Copy are to follow the restored state.
    virtual void stateRestored() {}
};

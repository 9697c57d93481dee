#pragma once

// Copying, retyping and comparing the value groups of two state trees.

#include <juce_data_structures/juce_data_structures.h>

// The five non-automatable preset values at the root and every parameter value.
void copy_AP_VT_state (juce::ValueTree& dst, const juce::ValueTree& src,
                       juce::ValueTree::Listener* listener, juce::UndoManager* undoManager);

// The editor settings of the instance.
void copy_GUI_VT_state (juce::ValueTree& dst, const juce::ValueTree& src,
                        juce::ValueTree::Listener* listener, juce::UndoManager* undoManager);

// The preset-chooser values.
void copy_CB_VT_state (juce::ValueTree& dst, const juce::ValueTree& src,
                       juce::ValueTree::Listener* listener, juce::UndoManager* undoManager);

// Gives every known value of a tree read from XML its proper type.
void REPAIR_AP_VT_STATE_TYPES (juce::ValueTree& tree);

// True when both trees hold the same preset values.
bool are_AP_VT_state_the_same (juce::ValueTree& a, const juce::ValueTree& b);

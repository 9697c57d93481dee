#pragma once

// Keeps a toggle button and a boolean property of the state tree in step, through a value that
// updates synchronously, optionally recording each click for undo.

#include <juce_gui_basics/juce_gui_basics.h>

class NA_ZephButtonParameterAttachment : private juce::Button::Listener,
                                         private juce::Value::Listener
{
public:
    // Brings the button to the property's state without notification, then runs the button's
    // click action once, so that the owner's reaction matches the loaded state.
    NA_ZephButtonParameterAttachment (juce::Button& button, juce::Value& propertyValue,
                                      juce::UndoManager* undoManager);
    ~NA_ZephButtonParameterAttachment() override;

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;
    void valueChanged (juce::Value&) override;

    juce::Button& button;
    juce::Value value;
    juce::UndoManager* undoManager;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NA_ZephButtonParameterAttachment)
};

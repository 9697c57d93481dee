/*
 * Keeps a toggle button and a parameter in step. Clicks go to the parameter as part of the current
 * gesture and, when a state is given, are written into its tree at once; parameter changes come
 * back through the attachment callback and set the toggle. ignoreCallbacks, passed to
 * runUnlessEcho, stops each direction from feeding back into the other.
 */
#include "Controls/ZephButtonAttachment.h"
#include "Controls/ZephEchoGuard.h"
#include "State/ZephValueTreeState.h"

ZephButtonParameterAttachment::ZephButtonParameterAttachment (juce::RangedAudioParameter& parameter,
                                                              juce::Button& b,
                                                              juce::UndoManager* undoManager,
                                                              ZephValueTreeState* stateToWrite)
    : button (b),
      attachment (parameter, [this] (float value) { parameterValueReceived (value); }, undoManager),
      state (stateToWrite)
{
    // The initial update happens before the button listener is added, so bringing the button to
    // the parameter's value sends no click back.
    attachment.sendInitialUpdate();
    button.addListener (this);
}

ZephButtonParameterAttachment::~ZephButtonParameterAttachment()
{
    button.removeListener (this);
}

void ZephButtonParameterAttachment::buttonClicked (juce::Button*)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        const ZephValueTreeState::EditorChange editing { state };
        // The toggle is sent as 1 or 0.
        attachment.setValueAsPartOfGesture (button.getToggleState() ? 1.0f : 0.0f);

        if (state != nullptr)
            state->writeEditorChanges();
    });
}

void ZephButtonParameterAttachment::buttonStateChanged (juce::Button*) {}

void ZephButtonParameterAttachment::parameterValueReceived (float newPlainValue)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        // Values from 0.5 up turn the button on: 0.49 is off, 0.5 is on.
        button.setToggleState (newPlainValue >= 0.5f, juce::sendNotificationSync);
    });
}

#include "Controls/ZephButtonAttachment.h"

ZephButtonParameterAttachment::ZephButtonParameterAttachment (juce::RangedAudioParameter& parameter,
                                                              juce::Button& b,
                                                              juce::UndoManager* undoManager)
    : button (b),
      attachment (parameter, [this] (float value) { parameterValueReceived (value); }, undoManager)
{
    attachment.sendInitialUpdate();
    button.addListener (this);
}

ZephButtonParameterAttachment::~ZephButtonParameterAttachment()
{
    button.removeListener (this);
}

void ZephButtonParameterAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    attachment.setValueAsPartOfGesture (button.getToggleState() ? 1.0f : 0.0f);
}

void ZephButtonParameterAttachment::buttonStateChanged (juce::Button*) {}

void ZephButtonParameterAttachment::parameterValueReceived (float newPlainValue)
{
    if (ignoreCallbacks)
        return;

    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    button.setToggleState (newPlainValue >= 0.5f, juce::sendNotificationSync);
}

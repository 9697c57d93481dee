#include "Controls/ZephButtonAttachment_NA.h"

NA_ZephButtonParameterAttachment::NA_ZephButtonParameterAttachment (juce::Button& b, juce::Value& propertyValue,
                                                                    juce::UndoManager* um)
    : button (b),
      undoManager (um)
{
    button.addListener (this);
    value.referTo (propertyValue);
    value.addListener (this);

    button.setToggleState ((bool) value.getValue(), juce::dontSendNotification);

    if (button.onClick != nullptr)
        button.onClick();
}

NA_ZephButtonParameterAttachment::~NA_ZephButtonParameterAttachment()
{
    value.removeListener (this);
    button.removeListener (this);
}

void NA_ZephButtonParameterAttachment::buttonClicked (juce::Button*)
{
    if (ignoreCallbacks)
        return;

    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);

    if (undoManager != nullptr)
        undoManager->beginNewTransaction();

    value.setValue (button.getToggleState());
}

void NA_ZephButtonParameterAttachment::buttonStateChanged (juce::Button*) {}

void NA_ZephButtonParameterAttachment::valueChanged (juce::Value&)
{
    if (ignoreCallbacks)
        return;

    const juce::ScopedValueSetter<bool> guard (ignoreCallbacks, true);
    button.setToggleState ((bool) value.getValue(), juce::sendNotificationSync);
}

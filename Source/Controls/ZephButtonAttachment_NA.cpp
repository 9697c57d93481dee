/*
 * Ties a toggle button to a property through a Value that refers to it. Clicks write the toggle
 * into the value, opening a new undo transaction first when an undo manager is given. Value
 * changes set the toggle with a synchronous notification. ignoreCallbacks, through runUnlessEcho,
 * keeps each direction from echoing back.
 */
#include "Controls/ZephButtonAttachment_NA.h"
#include "Controls/ZephEchoGuard.h"

NA_ZephButtonParameterAttachment::NA_ZephButtonParameterAttachment (juce::Button& b, juce::Value& propertyValue,
                                                                    juce::UndoManager* um)
    : button (b),
      undoManager (um)
{
    button.addListener (this);
    value.referTo (propertyValue);
    value.addListener (this);

    // No notification, so this first sync neither writes the value back nor records an undo step.
    button.setToggleState ((bool) value.getValue(), juce::dontSendNotification);

    // onClick is called directly, since the quiet toggle above triggers no click.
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
    runUnlessEcho (ignoreCallbacks, [&]
    {
        // Each click becomes a separate undo step.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();

        value.setValue (button.getToggleState());
    });
}

void NA_ZephButtonParameterAttachment::buttonStateChanged (juce::Button*) {}

void NA_ZephButtonParameterAttachment::valueChanged (juce::Value&)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        button.setToggleState ((bool) value.getValue(), juce::sendNotificationSync);
    });
}

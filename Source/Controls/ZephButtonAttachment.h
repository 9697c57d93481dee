#pragma once

// Keeps a toggle button and an automatable parameter in step, in both directions. It opens no
// change gesture of its own: the button's gesture hooks do.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ZephValueTreeState;

class ZephButtonParameterAttachment : private juce::Button::Listener
{
public:
    // `state`, when given, takes each change from the button into its tree at once.
    ZephButtonParameterAttachment (juce::RangedAudioParameter& parameter, juce::Button& button,
                                   juce::UndoManager* undoManager, ZephValueTreeState* state = nullptr);
    ~ZephButtonParameterAttachment() override;

private:
    void buttonClicked (juce::Button*) override;
    void buttonStateChanged (juce::Button*) override;
    void parameterValueReceived (float newPlainValue);

    juce::Button& button;
    juce::ParameterAttachment attachment;
    ZephValueTreeState* state;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephButtonParameterAttachment)
};

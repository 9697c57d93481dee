#pragma once

// Keeps a slider and an automatable parameter in step, in both directions, and feeds the undo
// manager and the host's change gestures. A change made in one direction never comes back
// through the other.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class ZephValueTreeState;

class ZephSliderParameterAttachment : private juce::Slider::Listener
{
public:
    // `state`, when given, takes each change from the slider into its tree at once.
    ZephSliderParameterAttachment (juce::RangedAudioParameter& parameter, juce::Slider& slider,
                                   juce::UndoManager* undoManager, ZephValueTreeState* state = nullptr);
    ~ZephSliderParameterAttachment() override;

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void parameterValueReceived (float newPlainValue);

    juce::Slider& slider;
    juce::ParameterAttachment attachment;
    ZephValueTreeState* state;
    bool ignoreCallbacks = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephSliderParameterAttachment)
};

#pragma once

// Adapters that turn a change of a parameter or of a state property into a typed call.
// Both call their function once while they are constructed, so the owner starts from the
// current value. Parameter callbacks may run on the audio thread (host automation): they must
// only store values and raise flags.

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <type_traits>

template <typename T>
class ZephParamListener : public juce::AudioProcessorParameter::Listener
{
public:
    static_assert (std::is_same_v<T, float> || std::is_same_v<T, bool> || std::is_same_v<T, int>);

    ZephParamListener (juce::AudioProcessorValueTreeState& apvts, const juce::String& parameterID,
                       std::function<void (const T&)> callbackToUse)
        : parameter (apvts.getParameter (parameterID)), callback (std::move (callbackToUse))
    {
        jassert (parameter != nullptr);
        parameter->addListener (this);
        parameterValueChanged (0, parameter->getValue());
    }

    ~ZephParamListener() override
    {
        parameter->removeListener (this);
    }

    void parameterValueChanged (int, float newValue) override
    {
        const float plain = parameter->convertFrom0to1 (newValue);

        if constexpr (std::is_same_v<T, float>)
            callback (plain);
        else if constexpr (std::is_same_v<T, int>)
            callback ((int) plain);
        else
            callback (plain != 0.0f);
    }

    void parameterGestureChanged (int, bool) override {}

private:
    juce::RangedAudioParameter* parameter;
    std::function<void (const T&)> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephParamListener)
};

template <typename T>
class ZephNA_ParamListener : public juce::Value::Listener
{
public:
    static_assert (std::is_same_v<T, float> || std::is_same_v<T, bool>);

    ZephNA_ParamListener (const juce::Value& valueToFollow, std::function<void (const T&)> callbackToUse)
        : value (valueToFollow), callback (std::move (callbackToUse))
    {
        value.addListener (this);
        valueChanged (value);
    }

    ~ZephNA_ParamListener() override
    {
        value.removeListener (this);
    }

    void valueChanged (juce::Value& changed) override
    {
        const auto& v = changed.getValue();

        if constexpr (std::is_same_v<T, float>)
            callback ((float) (double) v);
        else
            callback ((bool) v);
    }

private:
    juce::Value value;
    std::function<void (const T&)> callback;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephNA_ParamListener)
};

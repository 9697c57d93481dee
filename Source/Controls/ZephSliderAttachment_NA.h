#pragma once

// Keeps a slider and a non-automatable property of the state tree in step, through a value
// that updates synchronously, optionally recording the changes for undo. Converters map
// between the property's value and the slider's position.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class NA_ZephSliderParameterAttachment : private juce::Slider::Listener,
                                         private juce::Value::Listener
{
public:
    using Converter = std::function<float (const float&)>;

    // A skew centre strictly inside the range sets the range's skew so that the centre sits at
    // mid-travel; otherwise the range keeps its own skew.
    NA_ZephSliderParameterAttachment (juce::Slider& slider, juce::Value& propertyValue,
                                      juce::UndoManager* undoManager,
                                      juce::NormalisableRange<double> range, double skewCentre,
                                      Converter valueToSlider, Converter sliderToValue);
    ~NA_ZephSliderParameterAttachment() override;

    // Writes the slider's value into the property now.
    void sendSliderValue();

private:
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void valueChanged (juce::Value&) override;

    float toSlider (float propertyValue) const;

    juce::Slider& slider;
    juce::Value value;
    juce::UndoManager* undoManager;
    juce::NormalisableRange<double> range;
    bool ignoreCallbacks = false;
    Converter valueToSliderConverter;
    Converter sliderToValueConverter;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NA_ZephSliderParameterAttachment)
};

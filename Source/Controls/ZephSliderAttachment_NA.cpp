/*
 * Keeps a slider and a property value in step. A slider change goes through sendSliderValue and
 * the optional slider-to-value converter into the value. A value change goes through valueChanged
 * and toSlider back onto the slider. Both directions pass through runUnlessEcho with the one
 * ignoreCallbacks flag, which ties the two paths together. A drag start opens an undo transaction,
 * and a drag end does nothing.
 */
#include "Controls/ZephSliderAttachment_NA.h"
#include "Controls/ZephEchoGuard.h"

#include <cmath>

NA_ZephSliderParameterAttachment::NA_ZephSliderParameterAttachment (juce::Slider& s, juce::Value& propertyValue,
                                                                    juce::UndoManager* um,
                                                                    juce::NormalisableRange<double> r,
                                                                    double skewCentre,
                                                                    Converter valueToSlider,
                                                                    Converter sliderToValue)
    : slider (s),
      undoManager (um),
      range (std::move (r)),
      valueToSliderConverter (std::move (valueToSlider)),
      sliderToValueConverter (std::move (sliderToValue))
{
    if (skewCentre > range.start && skewCentre < range.end)
    {
        // Picks the skew that maps mid-travel onto the centre. For a range of 20 to 20000 with a
        // centre of 1000, the proportion is 980 / 19980 ≈ 0.049, so skew = ln 0.5 / ln 0.049 ≈
        // 0.23. The strict bounds keep the log's argument inside (0, 1), so the skew stays
        // positive and finite.
        range.skew = std::log (0.5) / std::log ((skewCentre - range.start) / (range.end - range.start));
        // An asymmetric skew applies over the whole travel instead of being mirrored about the
        // middle.
        range.symmetricSkew = false;
    }

    slider.setNormalisableRange (range);
    // Only the slider's own valueChanged override runs here, before the listener is added, so
    // nothing is written to the property yet.
    slider.valueChanged();
    slider.addListener (this);

    // Shares the property's value source, so setValue below writes the property itself.
    value.referTo (propertyValue);
    value.addListener (this);

    // Placed without notification, so the start-up position is not written back into the property.
    slider.setValue (toSlider ((float) value.getValue()), juce::dontSendNotification);
}

NA_ZephSliderParameterAttachment::~NA_ZephSliderParameterAttachment()
{
    value.removeListener (this);
    slider.removeListener (this);
}

float NA_ZephSliderParameterAttachment::toSlider (float propertyValue) const
{
    // Without a converter, the property value is used as the slider position unchanged.
    return valueToSliderConverter != nullptr ? valueToSliderConverter (propertyValue) : propertyValue;
}

void NA_ZephSliderParameterAttachment::sliderValueChanged (juce::Slider*)
{
    sendSliderValue();
}

void NA_ZephSliderParameterAttachment::sendSliderValue()
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        float v = (float) slider.getValue();

        if (sliderToValueConverter != nullptr)
            v = sliderToValueConverter (v);

        value.setValue ((double) v);
    });
}

void NA_ZephSliderParameterAttachment::sliderDragStarted (juce::Slider*)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        // Every change made during the drag falls into one undo step. With a null manager, no
        // transaction is opened.
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();
    });
}

// The transaction opened at drag start stays current until the next one begins.
void NA_ZephSliderParameterAttachment::sliderDragEnded (juce::Slider*) {}

void NA_ZephSliderParameterAttachment::valueChanged (juce::Value&)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        slider.setValue (toSlider ((float) value.getValue()), juce::sendNotificationSync);
        // Runs the slider's override even when setValue found the value unchanged and sent
        // nothing.
        slider.valueChanged();
    });
}

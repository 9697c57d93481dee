#include "Controls/ZephSliderAttachment.h"
#include "Controls/ZephEchoGuard.h"
#include "State/ZephValueTreeState.h"

namespace
{
    // The parameter reads a text from its start and takes one that does not begin with a
    // number (an empty text, a word) as 0.
    bool startsWithNumber (const juce::String& text)
    {
        const auto trimmed = text.trimStart();
        auto p = trimmed.getCharPointer();

        if (*p == '+' || *p == '-')
            ++p;

        if (*p == '.')
            ++p;

        return juce::CharacterFunctions::isDigit (*p);
    }
}

ZephSliderParameterAttachment::ZephSliderParameterAttachment (juce::RangedAudioParameter& parameter,
                                                              juce::Slider& s,
                                                              juce::UndoManager* undoManager,
                                                              ZephValueTreeState* stateToWrite)
    : slider (s),
      attachment (parameter, [this] (float value) { parameterValueReceived (value); }, undoManager),
      state (stateToWrite)
{
    // A text without a number changes nothing, as on the knobs with rules of their own; a
    // decimal comma reads as a point there too.
    slider.valueFromTextFunction = [&parameter, &s] (const juce::String& text)
    {
        const auto typed = text.replaceCharacter (',', '.');

        if (! startsWithNumber (typed))
            return s.getValue();

        return (double) parameter.convertFrom0to1 (parameter.getValueForText (typed));
    };

    slider.textFromValueFunction = [&parameter] (double value)
    {
        return parameter.getText (parameter.convertTo0to1 ((float) value), 0);
    };

    // The slider maps through the parameter's own float range, whatever start and end it is
    // given, so both sides snap and skew alike.
    const auto range = parameter.getNormalisableRange();

    auto withEnds = [range] (double start, double end)
    {
        auto r = range;
        r.start = (float) start;
        r.end = (float) end;
        return r;
    };

    juce::NormalisableRange<double> sliderRange {
        (double) range.start, (double) range.end,
        [withEnds] (double start, double end, double normalised)
            { return (double) withEnds (start, end).convertFrom0to1 ((float) normalised); },
        [withEnds] (double start, double end, double plain)
            { return (double) withEnds (start, end).convertTo0to1 ((float) plain); },
        [withEnds] (double start, double end, double plain)
            { return (double) withEnds (start, end).snapToLegalValue ((float) plain); } };

    sliderRange.interval = range.interval;
    sliderRange.skew = range.skew;
    sliderRange.symmetricSkew = range.symmetricSkew;
    slider.setNormalisableRange (sliderRange);

    attachment.sendInitialUpdate();
    slider.valueChanged();
    slider.addListener (this);
}

ZephSliderParameterAttachment::~ZephSliderParameterAttachment()
{
    slider.removeListener (this);
}

void ZephSliderParameterAttachment::sliderValueChanged (juce::Slider*)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        const ZephValueTreeState::EditorChange editing { state };
        attachment.setValueAsPartOfGesture ((float) slider.getValue());

        if (state != nullptr)
            state->writeEditorChanges();
    });
}

void ZephSliderParameterAttachment::sliderDragStarted (juce::Slider*)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        attachment.beginGesture();
    });
}

void ZephSliderParameterAttachment::sliderDragEnded (juce::Slider*)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        attachment.endGesture();
    });
}

void ZephSliderParameterAttachment::parameterValueReceived (float newPlainValue)
{
    runUnlessEcho (ignoreCallbacks, [&]
    {
        slider.setValue (newPlainValue, juce::sendNotificationSync);
    });
}

#include "State/ZephValueTreeState.h"

ZephValueTreeState::ZephValueTreeState (juce::AudioProcessor& processorToConnectTo, juce::UndoManager* undoManagerToUse,
                                        const juce::Identifier& valueTreeType, ParameterLayout layout)
    : juce::AudioProcessorValueTreeState (processorToConnectTo, undoManagerToUse, valueTreeType, std::move (layout))
{
    for (auto* p : processorToConnectTo.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            parameters.add (ranged);
            indices = juce::jmax (indices, ranged->getParameterIndex() + 1);
        }

    editorChanged = std::make_unique<std::atomic<bool>[]> ((size_t) indices);
    for (int i = 0; i < indices; ++i)
        editorChanged[(size_t) i] = false;

    for (auto* p : parameters)
        p->addListener (this);
}

ZephValueTreeState::~ZephValueTreeState()
{
    for (auto* p : parameters)
        p->removeListener (this);
}

void ZephValueTreeState::parameterValueChanged (int index, float)
{
    if (EditorChange::depth.load (std::memory_order_acquire) > 0 && index >= 0 && index < indices)
        editorChanged[(size_t) index].store (true, std::memory_order_release);
}

// A value the editor did not change since the last write goes into the tree without undo; the
// framework's write then finds it there and records nothing.
void ZephValueTreeState::writeHostChanges()
{
    static const juce::Identifier valueType ("PARAM"), idProperty ("id"), valueProperty ("value");

    for (auto* p : parameters)
    {
        if (editorChanged[(size_t) p->getParameterIndex()].exchange (false, std::memory_order_acq_rel))
            continue;

        auto child = state.getChildWithProperty (idProperty, p->paramID);
        const auto* value = getRawParameterValue (p->paramID);
        if (! child.hasType (valueType) || value == nullptr || ! child.hasProperty (valueProperty))
            continue;

        const auto now = value->load (std::memory_order_relaxed);
        if ((float) child.getProperty (valueProperty) != now)
            child.setProperty (valueProperty, now, nullptr);
    }
}

juce::ValueTree ZephValueTreeState::copyState()
{
    writeHostChanges();
    return juce::AudioProcessorValueTreeState::copyState();
}

void ZephValueTreeState::timerCallback()
{
    copyState();
}

/*
 * Keeps changes made through the editor's controls under undo and writes the host's changes
 * without it. The constructor listens to every ranged parameter and gives each parameter index an
 * atomic flag; parameterValueChanged sets a flag only while an EditorChange lives. copyState,
 * reached by the timer and by writeEditorChanges, first writes each unflagged parameter's value
 * without undo and clears every flag, so the framework's own write then finds only flagged changes
 * to record.
 */
#include "State/ZephValueTreeState.h"

ZephValueTreeState::ZephValueTreeState (juce::AudioProcessor& processorToConnectTo, juce::UndoManager* undoManagerToUse,
                                        const juce::Identifier& valueTreeType, ParameterLayout layout)
    : juce::AudioProcessorValueTreeState (processorToConnectTo, undoManagerToUse, valueTreeType, std::move (layout))
{
    for (auto* p : processorToConnectTo.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            parameters.add (ranged);
            // One past the highest index, so the flags cover gaps: parameter indices 0, 1 and 4
            // give 5 flags.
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
    // Changes made while no EditorChange lives leave the flags false.
    if (editorChangeDepth.load (std::memory_order_acquire) > 0 && index >= 0 && index < indices)
        editorChanged[(size_t) index].store (true, std::memory_order_release);
}

void ZephValueTreeState::writeValue (juce::ValueTree& tree, const juce::RangedAudioParameter& parameter, float value)
{
    static const juce::Identifier valueType ("PARAM"), idProperty ("id"), valueProperty ("value");

    auto child = tree.getChildWithProperty (idProperty, parameter.paramID);
    // A tree without a matching PARAM child, or holding this value already, is left untouched.
    if (child.hasType (valueType) && child.hasProperty (valueProperty) && (float) child.getProperty (valueProperty) != value)
        child.setProperty (valueProperty, value, nullptr);
}

// A value the editor did not change since the last write goes into the tree without undo; the
// framework's write then finds it there and records nothing.
void ZephValueTreeState::writeHostChanges()
{
    for (auto* p : parameters)
        if (! editorChanged[(size_t) p->getParameterIndex()].exchange (false, std::memory_order_acq_rel))
            if (const auto* value = getRawParameterValue (p->paramID))
                writeValue (state, *p, value->load (std::memory_order_relaxed));
}

juce::ValueTree ZephValueTreeState::copyState()
{
    writeHostChanges();
    return juce::AudioProcessorValueTreeState::copyState();
}

void ZephValueTreeState::writeEditorChanges()
{
    // Pending values stay for the timer's next write.
    if (undoManager != nullptr && undoManager->isPerformingUndoRedo())
        return;

    // copyState is the framework's one public way to write the pending values.
    copyState();
}

void ZephValueTreeState::timerCallback()
{
    copyState();
}

#pragma once

// The live state tree with the automatable parameters. The framework writes pending parameter
// values into the tree on a timer, through the undo manager it was given, whoever set them: a
// host's automation would pile up in whatever undo step is open for as long as it plays (and
// an undo would then also take the automated parameters back). Here only what the editor's
// controls change goes through the undo manager; the host's changes are written without undo.

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

class ZephValueTreeState : public juce::AudioProcessorValueTreeState,
                           private juce::AudioProcessorParameter::Listener
{
public:
    ZephValueTreeState (juce::AudioProcessor&, juce::UndoManager*, const juce::Identifier& valueTreeType, ParameterLayout);
    ~ZephValueTreeState() override;

    // As the framework's, with the host's pending values written without undo first. Hides the
    // framework's copyState, which every caller reaches through this type.
    juce::ValueTree copyState();

    // Writes the pending values into the tree at once, the editor's through the undo manager:
    // an editor change lands in the undo step its gesture opened, not in whichever step is
    // open when the timer comes round. Does nothing while the undo manager undoes or redoes.
    void writeEditorChanges();

    // The automatable parameters, in the processor's order.
    const juce::Array<juce::RangedAudioParameter*>& rangedParameters() const noexcept { return parameters; }

    // A parameter's plain value into a copy of the state or the state itself, as the framework
    // writes it: without undo, and only where it differs.
    static void writeValue (juce::ValueTree& state, const juce::RangedAudioParameter&, float value);

    // While one lives, this state's parameter changes count as the editor's: the controls'
    // attachments make one around each change they hand to a parameter. Another instance's
    // host automation, on its own audio thread meanwhile, stays out of this one's undo.
    struct EditorChange
    {
        explicit EditorChange (ZephValueTreeState* s) noexcept : state (s)
        {
            if (state != nullptr)
                state->editorChangeDepth.fetch_add (1, std::memory_order_acq_rel);
        }

        ~EditorChange()
        {
            if (state != nullptr)
                state->editorChangeDepth.fetch_sub (1, std::memory_order_acq_rel);
        }

        EditorChange (const EditorChange&) = delete;
        EditorChange& operator= (const EditorChange&) = delete;

    private:
        ZephValueTreeState* state;
    };

private:
    void timerCallback() override;   // the framework's timer, which writes the pending values
    void writeHostChanges();

    // Any thread, without locks: marks the editor's changes.
    void parameterValueChanged (int index, float) override;
    void parameterGestureChanged (int, bool) override {}

    juce::Array<juce::RangedAudioParameter*> parameters;
    std::atomic<int> editorChangeDepth { 0 };
    std::unique_ptr<std::atomic<bool>[]> editorChanged;   // by parameter index
    int indices = 0;
};

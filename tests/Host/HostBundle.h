#pragma once

// Loads the built bundle the way a DAW does, through JUCE's VST3 hosting; changes the
// plug-in's state the way a restored project does, and gives its editor a window.

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstring>
#include <functional>
#include <memory>

namespace HostBundle
{
    inline std::unique_ptr<juce::AudioPluginInstance> load (double sampleRate, int blockSize)
    {
        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> found;
        format.findAllTypesForFile (found, ZEPH_BUNDLE_PATH);
        if (found.isEmpty())
            return nullptr;

        juce::String error;
        return format.createInstanceFromDescription (*found[0], sampleRate, blockSize, error);
    }

    // The host wraps the component's state (our chunk followed by the wrapper's trailer) in
    // its own XML; these reach into it.
    inline juce::MemoryBlock componentState (const juce::MemoryBlock& hostState)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        juce::MemoryBlock block;
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;
        if (component != nullptr)
            block.fromBase64Encoding (component->getAllSubText());
        return block;
    }

    inline juce::MemoryBlock withComponentState (const juce::MemoryBlock& hostState, const juce::MemoryBlock& component)
    {
        auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
        auto* element = xml->getChildByName ("IComponent");
        element->deleteAllChildElements();
        element->addTextElement (component.toBase64Encoding());
        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    // Hands the plug-in's own state XML to `edit` and gives the result back to the plug-in
    // through a state chunk, as a host restoring a project does. False when the host's state
    // holds no chunk of ours.
    inline bool editState (juce::AudioPluginInstance& plugin, const std::function<void (juce::XmlElement&)>& edit)
    {
        juce::MemoryBlock hostState;
        plugin.getStateInformation (hostState);
        const auto component = componentState (hostState);
        if (component.getSize() <= 9)
            return false;

        // Our chunk, then the wrapper's trailer.
        const auto* bytes = static_cast<const char*> (component.getData());
        if (std::memcmp (bytes, "VC2!", 4) != 0)
            return false;

        const auto chunkSize = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4) + 9;
        if (chunkSize > component.getSize())
            return false;

        auto xml = juce::AudioProcessor::getXmlFromBinary (bytes, (int) chunkSize);
        if (xml == nullptr)
            return false;

        edit (*xml);

        juce::MemoryBlock edited;
        juce::AudioProcessor::copyXmlToBinary (*xml, edited);
        edited.append (bytes + chunkSize, component.getSize() - chunkSize);

        const auto editedHostState = withComponentState (hostState, edited);
        plugin.setStateInformation (editedHostState.getData(), (int) editedHostState.getSize());
        return true;
    }

    // The host's window around the plug-in's editor, on the desktop.
    struct Window : public juce::Component
    {
        explicit Window (juce::AudioProcessorEditor& editor)
        {
            setSize (editor.getWidth(), editor.getHeight());
            addAndMakeVisible (editor);
            addToDesktop (0);
            setVisible (true);
        }

        ~Window() override { removeAllChildren(); }
    };
}

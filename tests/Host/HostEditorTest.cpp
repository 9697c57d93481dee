// Through the host: the loaded bundle opens its own editor in a window, at its size, keeps
// processing while it is open and closes it cleanly, also in the middle of processing.

#include "../Controls/ControlsTestSupport.h"
#include "HostBundle.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    void processBlocks (juce::AudioPluginInstance& plugin, int blocks)
    {
        juce::AudioBuffer<float> buffer (juce::jmax (plugin.getTotalNumInputChannels(), plugin.getTotalNumOutputChannels()),
                                         blockSize);
        juce::MidiBuffer midi;

        for (int b = 0; b < blocks; ++b)
        {
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, 0.5f * std::sin (0.05f * (float) (b * blockSize + i)));

            plugin.processBlock (buffer, midi);
        }
    }
}

TEST (HostEditor, OpensInAWindowAtItsSizeAndClosesCleanly)
{
    if (ControlsTest::rerunUnderVirtualDisplay())
        return;

    auto plugin = HostBundle::load (sampleRate, blockSize);
    ASSERT_NE (plugin, nullptr);
    ASSERT_TRUE (plugin->hasEditor());
    plugin->prepareToPlay (sampleRate, blockSize);

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);

        // A new instance opens at the base size with the graph shown.
        EXPECT_EQ (editor->getWidth(), 946);
        EXPECT_EQ (editor->getHeight(), 446);

        {
            HostBundle::Window window (*editor);
            ControlsTest::pumpMessages();
            processBlocks (*plugin, 20);
            ControlsTest::pumpMessages();
            EXPECT_TRUE (editor->isShowing());
        }

        // Closing in the middle of processing: blocks before and after, nothing left behind.
        processBlocks (*plugin, 5);
        plugin->editorBeingDeleted (editor.get());
        editor.reset();
        processBlocks (*plugin, 5);
        ControlsTest::pumpMessages();
    }

    plugin->releaseResources();
}

#pragma once

// Helpers of the editor tests: a processor with its editor open, headless, at a chosen channel
// count and height, plus access to parameters and the state as the host would change them.

#include "../Controls/ControlsTestSupport.h"

#include "Controls/GlobalParams.h"
#include "Editor/PluginEditor.h"
#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"
#include "State/ZephPreferences.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <memory>

namespace EditorTest
{
    using ControlsTest::isNear;
    using ControlsTest::Mouse;
    using ControlsTest::leftButton;
    using ControlsTest::pumpMessages;
    using ControlsTest::snapshot;
    using ControlsTest::writePng;

    inline const float scales[] { 0.5f, 1.0f, 2.0f };

    // A left click on a component, at a point inside it.
    inline void click (juce::Component& c, juce::Point<float> at = { 4.0f, 4.0f })
    {
        Mouse mouse { c };
        c.mouseDown (mouse.event (at, leftButton(), -1, at));
        c.mouseUp (mouse.event (at, {}, -1, at));
    }

    // A processor prepared for the given main channel count (or not prepared at all).
    inline std::unique_ptr<ZephTeskAudioProcessor> makeProcessor (int channels = 2, bool prepare = true)
    {
        auto p = std::make_unique<ZephTeskAudioProcessor>();

        if (channels == 1)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (juce::AudioChannelSet::mono());
            layout.inputBuses.add (juce::AudioChannelSet::disabled());
            layout.outputBuses.add (juce::AudioChannelSet::mono());
            EXPECT_TRUE (p->setBusesLayout (layout));
        }

        if (prepare)
        {
            p->setRateAndBufferSizeDetails (48000.0, 512);
            p->prepareToPlay (48000.0, 512);
        }

        return p;
    }

    // A host's change of the main buses to `set` (side chain off) and its preparation after it.
    inline void changeLayout (ZephTeskAudioProcessor& p, const juce::AudioChannelSet& set)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
        layout.outputBuses.add (set);
        p.releaseResources();
        EXPECT_TRUE (p.setBusesLayout (layout));
        p.prepareToPlay (48000.0, 512);
    }

    // The editor settings an instance opens with, written into its state as a saved project
    // would hold them.
    inline void storeEditorSettings (ZephTeskAudioProcessor& p, double height, bool graph, double zoom = -24.0,
                                     double speed = 40.0, bool source = false)
    {
        auto state = p.apvts.state;
        state.setProperty (PLUGIN_HEIGHT_ID, height, nullptr);
        state.setProperty (SHOW_GRAPH_ID, graph, nullptr);
        state.setProperty (GRAPH_ZOOM_ID, zoom, nullptr);
        state.setProperty (MON_SPEED_ID, speed, nullptr);
        state.setProperty (IN_MON_SRC_ID, source, nullptr);
        state.setProperty (GUI_SETTING_FOR_INSTANCE_ID, true, nullptr);
    }

    // Help mode as the preferences file holds it for every instance; tests that rely on it write
    // it first, whatever an earlier test in the same program left there.
    inline void writeHelpPreference (bool on)
    {
        saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &on);
    }

    // A processor with its editor open as the host opens it (the processor's active editor).
    struct OpenEditor
    {
        explicit OpenEditor (int channels = 2, float height = 446.0f, bool graph = true, bool prepare = true)
            : processor (makeProcessor (channels, prepare))
        {
            storeEditorSettings (*processor, height, graph);
            open();
        }

        // Takes an already prepared processor and opens it as it stands.
        explicit OpenEditor (std::unique_ptr<ZephTeskAudioProcessor> p) : processor (std::move (p))
        {
            open();
        }

        ~OpenEditor() { close(); }

        void open()
        {
            editor.reset (dynamic_cast<ZephTeskAudioProcessorEditor*> (processor->createEditorIfNeeded()));
            EXPECT_NE (editor, nullptr);
        }

        // As the host's wrapper closes it.
        void close()
        {
            if (editor != nullptr)
                processor->editorBeingDeleted (editor.get());

            editor.reset();
        }

        ZephTeskAudioProcessorEditor& e() { return *editor; }
        CompGraph& g() { return editor->compGraph; }

        juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->apvts.getParameter (id); }
        float plain (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }

        // Sets a parameter as the host does, from outside the editor.
        void hostSets (const juce::String& id, float value)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (value));
        }

        juce::var property (const juce::String& id) { return processor->apvts.state.getProperty (id); }
        void setProperty (const juce::String& id, const juce::var& v) { processor->apvts.state.setProperty (id, v, nullptr); }

        std::unique_ptr<ZephTeskAudioProcessor> processor;
        std::unique_ptr<ZephTeskAudioProcessorEditor> editor;
    };

    // A rectangle as the layout tables give it at scale 1, at scale s, each side truncated.
    inline juce::Rectangle<int> scaled (float x, float y, float w, float h, float s)
    {
        return { (int) (x * s), (int) (y * s), (int) (w * s), (int) (h * s) };
    }

    // Largest channel difference between two pictures of one size, and where it lies.
    inline int largestDifference (const juce::Image& a, const juce::Image& b, juce::Point<int>& where)
    {
        int largest = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()));
                if (d > largest)
                {
                    largest = d;
                    where = { x, y };
                }
            }

        return largest;
    }

    // Bounds relative to the editor.
    inline juce::Rectangle<int> boundsInEditor (juce::Component& editor, juce::Component& c)
    {
        return editor.getLocalArea (c.getParentComponent(), c.getBounds());
    }
}

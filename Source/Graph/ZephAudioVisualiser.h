#pragma once

// The level history behind the transfer curve: the last 200 display frames of the input and
// output levels as translucent areas and of the gain as a red line dipping from the top. The
// audio thread fills the processor's history feed; the display refresh drains it here.

#include "Graph/ZephDisplayClock.h"
#include "Processor/ZephGuiConstants.h"

#include <boost/circular_buffer.hpp>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class ZephTeskAudioProcessor;

class ZephAudioVisualiser : public juce::Component
{
public:
    static constexpr int historyLength = 200;

    // Registers itself with the processor when no level history is registered yet.
    ZephAudioVisualiser (ZephTeskAudioProcessor& processor, std::atomic<float>& zoom);
    ~ZephAudioVisualiser() override;

    void paint (juce::Graphics&) override;

    // Maps the history onto the component for the current zoom (also run by the editor when
    // the zoom changes).
    void resized() override;

    // Hidden: stops the feed and the refresh. Shown: starts both from an empty history.
    void visibilityChanged() override;

    // One display refresh (the display-refresh callback).
    void refresh();

    // History units: 1 at 0 dB, 0 at -90 dB; silence is 0 and no reduction is 1.
    static float levelToHistory (float level) noexcept;
    static float gainToHistory (float gain) noexcept;

    juce::Colour inputFill = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x05);
    juce::Colour outputFill = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x0D);
    juce::Colour inputStroke = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x33);
    juce::Colour outputStroke = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x66);
    juce::Colour grStroke = ZEPH_RED_GR;
    ZephTeskAudioProcessor& processor;
    std::atomic<float>* graphZoom;
    float scale = 1.0f;
    boost::circular_buffer<float> inputHistory { historyLength }, outputHistory { historyLength }, gainHistory { historyLength };
    juce::Path inputPath, outputPath, gainPath;
    juce::AffineTransform historyTransform;
    ZephFramePacer pacer;
    int feedGeneration = 0;
    void restartHistory();
    juce::VBlankAttachment refreshAttachment;
    float monitorSpeed = 0.3f;

private:
    bool isRegistered() const noexcept;
    void clearHistory();
    void rebuildPaths();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephAudioVisualiser)
};

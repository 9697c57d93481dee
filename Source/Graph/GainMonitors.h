#pragma once

// The meter group: per channel an input, an output and a gain-reduction bar with faint tracks,
// grid rulers across the columns and a peak label above each column. The audio thread fills
// the processor's meter feed; the display refresh drains it here on the message thread.

#include "Controls/ZephToggleButton.h"
#include "Controls/ZephToggleButton_LAF.h"
#include "Graph/MonitorGraph.h"
#include "Graph/ZephCachedLayer.h"
#include "Graph/ZephDisplayClock.h"
#include "Processor/ZephGuiConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

class ZephTeskAudioProcessor;

//==============================================================================
class LevelLabelLookAndFeel : public juce::LookAndFeel_V4
{
public:
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;
    juce::BorderSize<int> getLabelBorderSize (juce::Label&) override;
};

// A peak readout; a click resets it.
class LevelLabel : public juce::Label
{
public:
    explicit LevelLabel (const float& resetValue);
    ~LevelLabel() override;

    void mouseDown (const juce::MouseEvent&) override;

    std::atomic<float> peak;
    std::atomic<bool> clipped { false };
    float resetValue;
    bool active = true;

private:
    LevelLabelLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelLabel)
};

//==============================================================================
// Grid lines at the zoom's grid step across one meter column, solid over the bars and fading
// between and beside them.
class GainMonitor_Ruler : public juce::Component,
                          public juce::SettableTooltipClient
{
public:
    GainMonitor_Ruler (std::atomic<float>& zoom, std::atomic<float>& gridStep, std::atomic<int>& numChannels);
    ~GainMonitor_Ruler() override = default;

    void setRulerBounds (const float& x, const float& y, const float& w, const float& h);
    void paint (juce::Graphics&) override;

    juce::ColourGradient lineGradient;
    float lineSpan = 0.0f;
    float lineThickness = 0.15f;
    float baseLine = 300.0f;
    std::atomic<float>* graphZoom;
    std::atomic<float>* graphGridStep;
    int channelCount;
    float scale = 1.0f;

private:
    void buildGradient();

    // The lines, painted again only when the zoom, the grid step or the metrics change.
    ZephCachedLayer lines;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMonitor_Ruler)
};

//==============================================================================
class GainMonitors : public juce::Component,
                     public juce::SettableTooltipClient
{
public:
    // Registers itself with the processor as its meters.
    GainMonitors (ZephTeskAudioProcessor& processor, std::atomic<int>& numChannels,
                  std::atomic<float>& zoom, std::atomic<float>& gridStep);
    ~GainMonitors() override;

    void paint (juce::Graphics&) override;

    // Visible: restarts from empty meters with nothing pending and attaches the refresh.
    // Hidden: detaches it. Also run after the processor was prepared again.
    void visibilityChanged() override;

    // One display refresh (the display-refresh callback).
    void refresh();

    // Writes a level label's peak as its text; a peak above 0 dB turns it red.
    void updateGainLabel (LevelLabel& label);

    // The level bars' fill for a zoom: red at the top, yellow, then green from
    // gradientLength x 684 / |zoom| down.
    void updateBarGradient (float zoom);

    // The layout's gradient length (6 x the GUI scale); the gradient follows it at once.
    void setGradientLength (float length);

    // Channels drawn and refreshed (0 to 2).
    int channelsShown() const noexcept;

    ZephTeskAudioProcessor& processor;

    // Declared before the bars, which keep pointers to their peaks.
    LevelLabel levelLabels[3] { LevelLabel (-100.0f), LevelLabel (-100.0f), LevelLabel (0.0f) };

    MonitorGraph inputMeters[2];
    MonitorGraph outputMeters[2];
    GR_MonitorGraph grMeters[2];

    // The input meters' source switch (detector signal or input); the editor places and
    // binds it.
    ZephToggle_Button inputMonitorSourceButton { std::make_unique<SideChainButton_LAF>() };

    std::atomic<int>* numChannels;
    GainMonitor_Ruler rulers[3];
    juce::Colour captionColour = ZEPH_BEIGE;
    juce::Label captionLabels[3];
    std::atomic<float>* graphZoom;
    float trackThickness = 0.0f;
    float barThickness = 0.0f;
    float restLine = 0.0f;
    juce::ColourGradient barGradient;
    float scale = 1.0f;
    float gradientLength = 6.0f;
    ZephFramePacer pacer;
    int feedGeneration = 0;
    void restartMonitors();
    juce::VBlankAttachment refreshAttachment;
    std::atomic<bool> stopWhenIdle { false };
    bool paused = false;

private:
    bool levelBarsAtRest() const noexcept;

    // Repaints what a bar's move changed on screen: the span between its old and new moving
    // ends, as far as it lies inside the component.
    void repaintMove (const GR_MonitorGraph& bar, juce::Point<float> oldEnd);

    // The background and the tracks, painted again only when the layout moves them.
    ZephCachedLayer background { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GainMonitors)
};

#pragma once

// The model of one meter bar. The inherited line is the bar as drawn, from its fixed end to
// its moving end; `track` is the full-length line behind it.

#include <juce_graphics/juce_graphics.h>

#include <atomic>

// Gain-reduction bar: grows down from the top by the frame's deepest reduction, no release.
class GR_MonitorGraph : public juce::Line<float>
{
public:
    GR_MonitorGraph (std::atomic<float>& zoom, std::atomic<float>& peak);
    virtual ~GR_MonitorGraph() = default;

    GR_MonitorGraph (const GR_MonitorGraph&) = delete;
    GR_MonitorGraph& operator= (const GR_MonitorGraph&) = delete;

    // Empties the bar.
    virtual void resetMonitor();

    // Shows one frame's value (a gain for this bar, a level for the level bar); `frames` is
    // the number of 60 Hz frames the refresh owes, which sets the level bar's release.
    virtual void updateMonitor (const float& value, const float& frames);

    // Places the bar in a column at x of width w and height h, t being the GUI scale; y is
    // not used (the bar spans the component's height).
    virtual void setMonitorBounds (const float& x, const float& y, const float& w, const float& h, const float& t);

    float fill;
    float held = 1.1f;
    float trackLength = 0.0f;
    juce::Point<float> barStart, barEnd;
    juce::Line<float> track;
    float trackBottom = 0.0f;
    std::atomic<float>* graphZoom;
    std::atomic<float>* peakTarget;
    bool peakChanged = false;

protected:
    // Moving end of the bar for the current fill.
    virtual juce::Point<float> movingEnd() const;

    void showBar();
    void emptyBar();

    float centreX = 0.0f;
    float halfThickness = 0.0f;
};

//==============================================================================
// Input or output level bar: grows up from the bottom, holds its level and falls by
// releaseRate of the displayed range per 60 Hz frame.
class MonitorGraph : public GR_MonitorGraph
{
public:
    MonitorGraph (std::atomic<float>& zoom, std::atomic<float>& peak);

    void resetMonitor() override;
    void updateMonitor (const float& value, const float& frames) override;
    void setMonitorBounds (const float& x, const float& y, const float& w, const float& h, const float& t) override;

    // Release per 60 Hz frame as a fraction of the displayed range, from the meter speed
    // (0 … 100).
    static float releaseRateForSpeed (float speed);

    float releaseRate = 0.025f;

protected:
    juce::Point<float> movingEnd() const override;
};

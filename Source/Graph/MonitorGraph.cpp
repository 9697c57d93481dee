#include "Graph/MonitorGraph.h"
#include "Graph/ZephZoomLaw.h"
#include "Processor/ZephConstants.h"

#include <cmath>

namespace
{
    // Below this a level counts as nothing (about -89.9 dB).
    constexpr float silentLevel = 3.2e-5f;

    // Stores a new peak in dB when `better` says it beats the stored one.
    template <typename Better>
    void offerPeak (std::atomic<float>& peak, float dB, bool& changed, Better better)
    {
        if (better (dB, peak.load()))
        {
            peak.store (dB);
            changed = true;
        }
    }
}

GR_MonitorGraph::GR_MonitorGraph (std::atomic<float>& zoom, std::atomic<float>& peak)
    : graphZoom (&zoom), peakTarget (&peak)
{
    fill = ZephZoom::fraction (1.1f, zoom.load());
}

void GR_MonitorGraph::resetMonitor()
{
    held = 1.1f;
    emptyBar();
}

void GR_MonitorGraph::updateMonitor (const float& g, const float&)
{
    // No reduction (a gain of 1.1 or more, or not a number): the bar is empty.
    if (! (g < held))
    {
        emptyBar();
        return;
    }

    held = g;
    const auto dB = ZephZoom::roundToHundredths (20.0f * std::log10 (juce::jmax (g, _BIT_DEPTH)));

    // The gain-reduction peak is the deepest value.
    offerPeak (*peakTarget, dB, peakChanged, [] (float v, float peak) { return ! (peak <= v); });

    fill = g <= silentLevel ? 0.0f : ZephZoom::fraction (g, graphZoom->load());
    showBar();
    held = 1.1f;
}

void GR_MonitorGraph::setMonitorBounds (const float& x, const float&, const float& w, const float& h, const float& t)
{
    centreX = x + w / 2.0f;
    halfThickness = t / 2.0f;
    trackLength = h - t;
    trackBottom = h - t / 2.0f;
    track = { centreX, t / 2.0f, centreX, h - t / 2.0f };
    barStart = { centreX, t / 2.0f };
    showBar();
}

juce::Point<float> GR_MonitorGraph::movingEnd() const
{
    return { centreX, halfThickness + trackLength * (1.0f - fill) };
}

void GR_MonitorGraph::showBar()
{
    barEnd = movingEnd();
    setStart (barStart);
    setEnd (barEnd);
}

void GR_MonitorGraph::emptyBar()
{
    barEnd = barStart;
    setStart (barStart);
    setEnd (barEnd);
}

//==============================================================================
MonitorGraph::MonitorGraph (std::atomic<float>& zoom, std::atomic<float>& peak)
    : GR_MonitorGraph (zoom, peak)
{
    fill = 0.0f;
    held = 0.0f;
}

void MonitorGraph::resetMonitor()
{
    held = 0.0f;
    fill = 0.0f;
    emptyBar();
}

void MonitorGraph::updateMonitor (const float& v, const float& frames)
{
    // A level that is not a finite number leaves the held level as it is.
    if (held < v && std::isfinite (v))
        held = v;

    if (held <= _BIT_DEPTH)
    {
        held = 0.0f;
        fill = 0.0f;
        emptyBar();
        return;
    }

    const auto dB = ZephZoom::roundToHundredths (20.0f * std::log10 (held));
    offerPeak (*peakTarget, dB, peakChanged, [] (float v2, float peak) { return peak < v2; });

    const auto L = graphZoom->load();
    fill = held <= silentLevel ? 0.0f : ZephZoom::fraction (held, L);
    showBar();

    // Release: the shown level lowered by frames x releaseRate of the range.
    held = std::pow (10.0f, 0.05f * L * ((1.0f - fill) + frames * releaseRate));
}

void MonitorGraph::setMonitorBounds (const float& x, const float& y, const float& w, const float& h, const float& t)
{
    GR_MonitorGraph::setMonitorBounds (x, y, w, h, t);
    barStart = { centreX, h - t / 2.0f };
    showBar();
}

juce::Point<float> MonitorGraph::movingEnd() const
{
    return { centreX, trackBottom - trackLength * fill };
}

float MonitorGraph::releaseRateForSpeed (float speed)
{
    return 0.204f * std::pow (10.0f, 0.022275f * speed - 2.2275f) + 0.0018313f;
}

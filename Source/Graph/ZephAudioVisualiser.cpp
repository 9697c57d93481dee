#include "Graph/ZephAudioVisualiser.h"
#include "Graph/ZephZoomLaw.h"
#include "Controls/GlobalParams.h"
#include "Processor/PluginProcessor.h"

#include <cmath>

namespace
{
    constexpr float silentLevel = 3.2e-5f;
    constexpr int pathCoordinates = 1216;
}

ZephAudioVisualiser::ZephAudioVisualiser (ZephTeskAudioProcessor& p, std::atomic<float>& zoom)
    : processor (p), graphZoom (&zoom)
{
    // The paths are rebuilt at every refresh; their storage is kept.
    for (auto* path : { &inputPath, &outputPath, &gainPath })
        path->preallocateSpace (pathCoordinates);

    clearHistory();

    if (processor.audioVisualiser == nullptr)
        processor.audioVisualiser = this;
}

ZephAudioVisualiser::~ZephAudioVisualiser()
{
    if (isRegistered())
    {
        processor.audioVisualiserActive.store (false);
        processor.audioVisualiser = nullptr;
    }

    refreshAttachment = {};
}

bool ZephAudioVisualiser::isRegistered() const noexcept
{
    return processor.audioVisualiser == this;
}

float ZephAudioVisualiser::levelToHistory (float level) noexcept
{
    if (! (level >= silentLevel) || ! std::isfinite (level))
        return 0.0f;

    return 1.0f + 0.22222222f * std::log10 (level);
}

float ZephAudioVisualiser::gainToHistory (float gain) noexcept
{
    if (! (gain < 1.0f))
        return 1.0f;

    if (gain < silentLevel)
        return 0.0f;

    return 1.0f + 0.22222222f * std::log10 (gain);
}

void ZephAudioVisualiser::clearHistory()
{
    for (auto* history : { &inputHistory, &outputHistory })
        history->assign (historyLength, 0.0f);

    gainHistory.assign (historyLength, 1.0f);

    inputPath.clear();
    outputPath.clear();
    gainPath.clear();
}

void ZephAudioVisualiser::visibilityChanged()
{
    // Only the registered history drains the processor's feed.
    if (! isRegistered())
        return;

    if (! isVisible())
    {
        if (! refreshAttachment.isEmpty())
            refreshAttachment = {};

        processor.audioVisualiserActive.store (false);
        return;
    }

    if (! refreshAttachment.isEmpty())
        return;

    restartHistory();
    refreshAttachment = juce::VBlankAttachment (this, [this] { refresh(); });
    processor.audioVisualiserActive.store (true);
}

void ZephAudioVisualiser::restartHistory()
{
    clearHistory();
    processor.audioVisualiserFeed.generation.changedSince (feedGeneration);
    processor.audioVisualiserFeed.discardPending();
    pacer.restart (ZephDisplayClock::nowMs());
}

void ZephAudioVisualiser::refresh()
{
    // The processor was prepared again (new rate or layout): start afresh.
    if (processor.audioVisualiserFeed.generation.changedSince (feedGeneration))
    {
        restartHistory();
        rebuildPaths();
        return;
    }

    const auto elapsed = pacer.accept (ZephDisplayClock::nowMs());
    if (elapsed <= 0.0)
        return;

    const auto owed = pacer.owe (elapsed);
    if (owed <= 0)
        return;

    // One frame per owed frame; when none is waiting, the frame in progress is shown.
    for (int i = 0; i < owed; ++i)
    {
        float values[3];
        processor.audioVisualiserFeed.take (1, values);

        inputHistory.push_back (levelToHistory (values[0]));
        outputHistory.push_back (levelToHistory (values[1]));
        gainHistory.push_back (gainToHistory (values[2]));
    }

    rebuildPaths();
}

void ZephAudioVisualiser::rebuildPaths()
{
    auto buildArea = [this] (juce::Path& path, const boost::circular_buffer<float>& h)
    {
        // Two columns beyond each side and a base at -0.2 (about -108 dB) keep the outline's
        // ends and base outside the view.
        path.clear();
        path.startNewSubPath (-2.0f, h[0]);
        path.lineTo (0.0f, h[0]);

        for (int i = 1; i < historyLength; ++i)
            path.lineTo ((float) i, h[(size_t) i]);

        path.lineTo (202.0f, h[historyLength - 1]);
        path.lineTo (202.0f, -0.2f);
        path.lineTo (-2.0f, -0.2f);
        path.closeSubPath();
        path.applyTransform (historyTransform);
    };

    buildArea (inputPath, inputHistory);
    buildArea (outputPath, outputHistory);

    gainPath.clear();
    gainPath.startNewSubPath (0.0f, gainHistory[0]);

    for (int i = 1; i < historyLength; ++i)
        gainPath.lineTo ((float) i, gainHistory[(size_t) i]);

    gainPath.applyTransform (historyTransform);
    repaint();
}

void ZephAudioVisualiser::resized()
{
    scale = GlobalParams::getInstance().guiScale;

    const auto L = graphZoom->load();

    // 0 dB on the top edge, the zoom on the bottom edge, column 200 at the right edge. A zoom
    // that cannot be drawn keeps the last mapping.
    if (! ZephZoom::isDrawable (L))
        return;

    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto k = 90.0f * H / L;
    historyTransform = juce::AffineTransform (W / 200.0f, 0.0f, 0.0f, 0.0f, k, -k);
}

void ZephAudioVisualiser::paint (juce::Graphics& g)
{
    const auto s = scale;
    auto stroke = [] (float thickness)
    {
        return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    };

    g.fillAll (_ZEPH_BACKGROUND);

    g.setColour (inputFill);
    g.fillPath (inputPath);
    g.setColour (inputStroke);
    g.strokePath (inputPath, stroke (0.375f * s));

    g.setColour (outputFill);
    g.fillPath (outputPath);
    g.setColour (outputStroke);
    g.strokePath (outputPath, stroke (0.75f * s));

    g.setColour (grStroke);
    g.strokePath (gainPath, stroke (1.5f * s));
}

#pragma once

// Helpers of the graph and meter tests: a display clock moved by hand, a prepared processor,
// frame feeding, pixel probes and PNG output.

#include "../Controls/ControlsTestSupport.h"
#include "FakePeer.h"

#include "Graph/ZephDisplayClock.h"
#include "Processor/PluginProcessor.h"
#include "Processor/ZephGuiConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace GraphTest
{
    using ControlsTest::isNear;
    using ControlsTest::Mouse;
    using ControlsTest::ScopedGuiScale;
    using ControlsTest::snapshot;
    using ControlsTest::writePng;

    inline float dbToAmp (double dB) { return (float) std::pow (10.0, dB / 20.0); }

    // A display clock the test moves by hand; restores the real counter when it goes.
    struct FakeDisplayClock
    {
        double nowMs = 100000.0;

        FakeDisplayClock()  { ZephDisplayClock::setSource ([this] { return nowMs; }); }
        ~FakeDisplayClock() { ZephDisplayClock::setSource ({}); }

        void advance (double ms) { nowMs += ms; }
    };

    // A display refresh of the test's window `ms` after the last one, by the test's clock.
    inline void vBlankAfter (FakeDisplayClock& clock, ZephTest::FakeWindow& window, double ms = 1000.0 / 60.0)
    {
        clock.advance (ms);
        window.vBlank();
    }

    // A stereo processor prepared at 48 kHz (800-sample frames).
    inline std::unique_ptr<ZephTeskAudioProcessor> makeProcessor (double rate = 48000.0)
    {
        auto p = std::make_unique<ZephTeskAudioProcessor>();
        p->setRateAndBufferSizeDetails (rate, 512);
        p->prepareToPlay (rate, 512);
        return p;
    }

    // Pushes `frames` whole meter frames of constant values on every channel given.
    inline void feedMeters (ZephTeskAudioProcessor& p, float input, float output, float gain, int frames = 1,
                            int channels = 2)
    {
        const float values[3] { input, output, gain };
        const auto samples = frames * p.gainMonitorsFeed.getFrameLength();

        for (int i = 0; i < samples; ++i)
            for (int ch = 0; ch < channels; ++ch)
                p.gainMonitorsFeed.pushSample (ch, values);
    }

    inline void feedHistory (ZephTeskAudioProcessor& p, float input, float output, float gain, int frames = 1)
    {
        const float values[3] { input, output, gain };

        for (int i = 0; i < frames * p.audioVisualiserFeed.getFrameLength(); ++i)
            p.audioVisualiserFeed.pushSample (values);
    }

    // Processes `samples` samples of a constant level on both channels in one block, as a
    // host does.
    inline void playBlock (ZephTeskAudioProcessor& p, float level, int samples)
    {
        juce::AudioBuffer<float> buffer (2, samples);
        juce::MidiBuffer midi;

        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, samples);

        p.processBlock (buffer, midi);
    }

    // Paints a component into an image at its own size.
    inline juce::Image paintOf (juce::Component& c) { return snapshot (c); }

    // Paints a component into an image at its own size through many small repaints, squares
    // `tile` pixels wide, one after the other.
    inline juce::Image paintInTiles (juce::Component& c, int tile)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);

        for (int y = 0; y < image.getHeight(); y += tile)
            for (int x = 0; x < image.getWidth(); x += tile)
            {
                juce::Graphics g (image);
                g.reduceClipRegion (x, y, tile, tile);
                c.paintEntireComponent (g, false);
            }

        return image;
    }

    // How far the alpha of two paintings strays from an expected picture's, and how many of
    // the expected picture's pixels are inked above `inked`.
    // The largest channel difference, and the share of pixels that differ by more than 2.
    inline std::pair<int, double> difference (const juce::Image& a, const juce::Image& b)
    {
        int largest = 0, differing = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                const auto d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                           std::abs (p.getBlue() - q.getBlue()));
                largest = juce::jmax (largest, d);
                differing += d > 2 ? 1 : 0;
            }

        return { largest, (double) differing / (double) (a.getWidth() * a.getHeight()) };
    }

    struct AlphaAgreement { int largest = 0, drawn = 0; };

    inline AlphaAgreement compareAlpha (const juce::Image& expected, const juce::Image& first, const juce::Image& second, int inked)
    {
        AlphaAgreement result;

        for (int y = 0; y < expected.getHeight(); ++y)
            for (int x = 0; x < expected.getWidth(); ++x)
            {
                const auto e = expected.getPixelAt (x, y).getAlpha();
                result.largest = juce::jmax (result.largest, std::abs (first.getPixelAt (x, y).getAlpha() - e),
                                             std::abs (second.getPixelAt (x, y).getAlpha() - e));
                result.drawn += e > inked ? 1 : 0;
            }

        return result;
    }

    // Highest alpha in the square of radius r around (x, y): something is drawn there.
    inline int alphaNear (const juce::Image& image, float x, float y, int r = 1)
    {
        int best = 0;

        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
            {
                const auto px = juce::roundToInt (x) + dx;
                const auto py = juce::roundToInt (y) + dy;

                if (px >= 0 && py >= 0 && px < image.getWidth() && py < image.getHeight())
                    best = juce::jmax (best, (int) image.getPixelAt (px, py).getAlpha());
            }

        return best;
    }

    // The pixel colour nearest to (x, y) among the square of radius r that best matches c.
    inline bool colourNear (const juce::Image& image, float x, float y, juce::Colour c, int tolerance, int r = 1)
    {
        for (int dy = -r; dy <= r; ++dy)
            for (int dx = -r; dx <= r; ++dx)
            {
                const auto px = juce::roundToInt (x) + dx;
                const auto py = juce::roundToInt (y) + dy;

                if (px >= 0 && py >= 0 && px < image.getWidth() && py < image.getHeight()
                    && isNear (image.getPixelAt (px, py), c, tolerance))
                    return true;
            }

        return false;
    }

    inline const float scales[] { 0.5f, 1.0f, 2.0f };
}

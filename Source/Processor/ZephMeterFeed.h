#pragma once

// What the audio thread hands to the meters and the level history: frames of 1/60 s merged
// from per-sample values. The processor owns both feeds; the meter component and the level
// history drain them on their display refresh.

#include "Processor/ZephFrameRing.h"

#include <atomic>
#include <utility>

// Counts the processor's preparations, so that a display notices a new rate or layout at its
// next refresh and starts afresh (preparation may run off the message thread, where the
// displays cannot be touched).
class ZephFeedGeneration
{
public:
    void advance() noexcept                 { count.fetch_add (1, std::memory_order_release); }
    int current() const noexcept            { return count.load (std::memory_order_acquire); }

    // Display thread: true once per new preparation.
    bool changedSince (int& seen) const noexcept
    {
        const int now = current();
        return std::exchange (seen, now) != now;
    }

private:
    std::atomic<int> count { 0 };
};

// Per channel {input level, output level, gain}; up to four frames wait per channel.
class GainMonitorsFeed
{
public:
    using Ring = ZephFrameRing<4>;

    void prepare (double sampleRate) noexcept
    {
        for (auto& ring : rings)
            ring.prepare (sampleRate);
        generation.advance();
    }

    ZephFeedGeneration generation;

    // Audio thread: see ZephFrameRing::beginBlock.
    void beginBlock (bool pushes, int samples) noexcept
    {
        for (auto& ring : rings)
            ring.beginBlock (pushes, samples);
    }

    // Audio thread: one sample of one channel, values = {input level, output level, gain}.
    void pushSample (const int& channel, const float* values) noexcept
    {
        rings[channel & 1].push (values[0], values[1], values[2]);
    }

    // Display thread: see ZephFrameRing::take.
    bool take (int channel, int owed, float* values) noexcept { return rings[channel & 1].take (owed, values); }
    int pending (int channel) const noexcept { return rings[channel & 1].pending(); }

    void discardPending() noexcept
    {
        for (auto& ring : rings)
            ring.discardPending();
    }

    int getFrameLength() const noexcept { return rings[0].getFrameLength(); }

private:
    Ring rings[2];
};

// Once per sample {highest input level, highest output level, lowest gain} over the
// channels; up to 127 frames wait.
class ZephAudioVisualiserFeed
{
public:
    using Ring = ZephFrameRing<127>;

    void prepare (double sampleRate) noexcept
    {
        ring.prepare (sampleRate);
        generation.advance();
    }

    ZephFeedGeneration generation;

    // Audio thread: see ZephFrameRing::beginBlock.
    void beginBlock (bool pushes, int samples) noexcept { ring.beginBlock (pushes, samples); }

    // Audio thread.
    void pushSample (const float* values) noexcept { ring.push (values[0], values[1], values[2]); }

    // Display thread: see ZephFrameRing::take.
    bool take (int owed, float* values) noexcept { return ring.take (owed, values); }
    int pending() const noexcept { return ring.pending(); }
    void discardPending() noexcept { ring.discardPending(); }

    int getFrameLength() const noexcept { return ring.getFrameLength(); }

private:
    Ring ring;
};

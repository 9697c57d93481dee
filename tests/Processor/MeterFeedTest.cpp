// The frame rings between the audio thread and the meters / level history.

#include "Processor/ZephMeterFeed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    // Pushes `frames` whole frames whose every sample holds {v, 2v, 1/(v+1)}, v = first + frame.
    template <typename Ring>
    void pushFrames (Ring& ring, int frames, float first)
    {
        for (int f = 0; f < frames; ++f)
        {
            const auto v = first + (float) f;
            for (int i = 0; i < ring.getFrameLength(); ++i)
                ring.push (v, 2.0f * v, 1.0f / (v + 1.0f));
        }
    }
}

TEST (MeterFeed, FrameLengthFollowsTheRate)
{
    struct Case { double rate; int length; };
    const Case cases[] = { { 48000.0, 800 }, { 44100.0, 735 }, { 96000.0, 1600 }, { 22050.0, 368 }, { 0.0, 1 } };

    for (const auto& k : cases)
    {
        ZephFrameRing<4> ring;
        ring.prepare (k.rate);
        EXPECT_EQ (ring.getFrameLength(), k.length) << k.rate;
    }
}

TEST (MeterFeed, MergesHighestLevelsAndLowestGainPerFrame)
{
    GainMonitorsFeed feed;
    feed.prepare (48000.0);

    for (int i = 0; i < 800; ++i)
    {
        const float left[3] { i == 100 ? 0.9f : 0.1f, i == 700 ? 0.8f : 0.2f, i == 400 ? 0.25f : 0.9f };
        const float right[3] { 0.05f, 0.06f, 1.0f };
        feed.pushSample (0, left);
        feed.pushSample (1, right);
        if (i < 799)
        {
            ASSERT_EQ (feed.pending (0), 0) << "a frame covers 800 samples";
        }
    }

    ASSERT_EQ (feed.pending (0), 1);
    float v[3];
    EXPECT_TRUE (feed.take (0, 1, v));
    EXPECT_EQ (v[0], 0.9f);
    EXPECT_EQ (v[1], 0.8f);
    EXPECT_EQ (v[2], 0.25f);
    EXPECT_TRUE (feed.take (1, 1, v));
    EXPECT_EQ (v[0], 0.05f);
    EXPECT_EQ (v[2], 1.0f);
    EXPECT_EQ (feed.pending (0), 0);
}

TEST (MeterFeed, OldestFramesAreDroppedWhenTheDisplayFallsBehind)
{
    ZephFrameRing<4> meter;
    meter.prepare (48000.0);
    pushFrames (meter, 7, 1.0f);
    EXPECT_EQ (meter.pending(), 4);

    float v[3];
    for (float expected : { 4.0f, 5.0f, 6.0f, 7.0f })
    {
        ASSERT_TRUE (meter.take (1, v));
        EXPECT_EQ (v[0], expected);
    }

    ZephAudioVisualiserFeed history;
    history.prepare (44100.0);
    for (int i = 0; i < 130 * history.getFrameLength(); ++i)
    {
        const auto frame = (float) (i / history.getFrameLength());
        const float values[3] { frame, frame, 1.0f };
        history.pushSample (values);
    }
    EXPECT_EQ (history.pending(), 127);
    ASSERT_TRUE (history.take (1, v));
    EXPECT_EQ (v[0], 3.0f);
}

TEST (MeterFeed, OwedFramesAreMergedAndCountedOff)
{
    ZephFrameRing<4> ring;
    ring.prepare (48000.0);
    pushFrames (ring, 3, 1.0f);

    // A display refreshing at 30 Hz owes two frames per refresh and takes them as one.
    float v[3];
    ASSERT_TRUE (ring.take (2, v));
    EXPECT_EQ (v[0], 2.0f);
    EXPECT_EQ (v[1], 4.0f);
    EXPECT_EQ (v[2], 1.0f / 3.0f);
    EXPECT_EQ (ring.pending(), 1);

    // Owing more than is waiting clamps the count to zero.
    ASSERT_TRUE (ring.take (5, v));
    EXPECT_EQ (v[0], 3.0f);
    EXPECT_EQ (ring.pending(), 0);
}

TEST (MeterFeed, WithNothingWaitingTheFrameInProgressIsShownButNotTaken)
{
    ZephFrameRing<127> ring;
    ring.prepare (48000.0);

    float v[3];
    EXPECT_FALSE (ring.take (1, v));
    EXPECT_EQ (v[0], 0.0f);
    EXPECT_EQ (v[2], 1.0f);

    for (int i = 0; i < 10; ++i)
        ring.push (0.5f, 0.25f, 0.75f);

    EXPECT_FALSE (ring.take (1, v));
    EXPECT_EQ (v[0], 0.5f);
    EXPECT_EQ (v[2], 0.75f);

    for (int i = 10; i < 800; ++i)
        ring.push (0.1f, 0.1f, 0.9f);

    ASSERT_TRUE (ring.take (1, v));
    EXPECT_EQ (v[0], 0.5f);

    pushFrames (ring, 2, 1.0f);
    ring.discardPending();
    EXPECT_EQ (ring.pending(), 0);
}

TEST (MeterFeed, ReaderThreadSeesWholeFramesInOrder)
{
    // The audio thread pushes frames of {v, 2v, 1/(v+1)} as fast as it can while a display
    // thread drains them with varying debts; every frame read must be one the writer made
    // (never a mix of two) and frames must come in order.
    ZephFrameRing<4> ring;
    ring.prepare (6000.0); // 100-sample frames: many wrap-arounds of the 8 slots

    constexpr int totalFrames = 40000;
    std::atomic<bool> done { false };
    int torn = 0, outOfOrder = 0, taken = 0;

    std::thread display ([&]
    {
        float last = 0.0f;
        float v[3];
        int owed = 1;

        while (! done.load())
        {
            if (ring.take (owed, v))
            {
                ++taken;
                if (v[1] != 2.0f * v[0] || v[2] != 1.0f / (v[0] + 1.0f))
                    ++torn;
                if (v[0] <= last)
                    ++outOfOrder;
                last = v[0];
            }
            owed = owed % 3 + 1;
        }
    });

    pushFrames (ring, totalFrames, 1.0f);
    done = true;
    display.join();

    EXPECT_EQ (torn, 0);
    EXPECT_EQ (outOfOrder, 0);
    EXPECT_GT (taken, 0);
}

// A frame in progress is shown while the audio thread goes on filling it. When blocks stop
// coming it is shown for two blocks' worth of frames and six more, then empty frames, and the
// next block starts a fresh frame; so does a block after blocks that pushed nothing, and the
// first block after a display restarted.
TEST (MeterFeed, AFrameInProgressIsShownOnlyWhileBlocksCome)
{
    struct Case { int blockSamples, shownFrames; };

    for (const auto& c : { Case { 256, 8 }, Case { 800, 10 }, Case { 4096, 18 } })
    {
        ZephFrameRing<4> ring;
        ring.prepare (48000.0);

        // One block, ending in the middle of a frame.
        ring.beginBlock (true, c.blockSamples);
        for (int i = 0; i < c.blockSamples + 400; ++i)
            ring.push (0.5f, 0.5f, 0.5f);

        float v[3];
        while (ring.pending() > 0)
            ring.take (1, v);

        int shown = 0;
        for (int i = 0; i < 100; ++i)
        {
            ring.take (1, v);
            shown += v[0] == 0.5f ? 1 : 0;
        }
        EXPECT_EQ (shown, c.shownFrames) << c.blockSamples;

        // The next block starts afresh.
        ring.beginBlock (true, c.blockSamples);
        ring.push (0.25f, 0.25f, 0.75f);
        EXPECT_FALSE (ring.take (1, v));
        EXPECT_EQ (v[0], 0.25f) << c.blockSamples;
        EXPECT_EQ (v[2], 0.75f) << c.blockSamples;
    }

    ZephFrameRing<127> ring;
    ring.prepare (48000.0);
    float v[3];

    // A block that pushes after one that did not.
    ring.beginBlock (true, 512);
    for (int i = 0; i < 400; ++i)
        ring.push (0.5f, 0.5f, 0.5f);
    ring.beginBlock (false, 512);
    ring.beginBlock (true, 512);
    ring.push (0.125f, 0.125f, 1.0f);
    ring.take (1, v);
    EXPECT_EQ (v[0], 0.125f);

    // A restarted display: nothing until the next block, which starts afresh.
    for (int i = 0; i < 400; ++i)
        ring.push (0.5f, 0.5f, 0.5f);
    ring.discardPending();
    EXPECT_FALSE (ring.take (1, v));
    EXPECT_EQ (v[0], 0.0f);
    ring.beginBlock (true, 512);
    ring.push (0.125f, 0.125f, 1.0f);
    ring.take (1, v);
    EXPECT_EQ (v[0], 0.125f);
}

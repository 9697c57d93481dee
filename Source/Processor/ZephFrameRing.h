#pragma once

// Hands level frames from the audio thread to a display without a lock.
//
// The audio thread merges every sample's {input level, output level, gain} into the frame it
// is filling (highest levels, lowest gain) and publishes the frame after `frameLength`
// samples by advancing one atomic counter. The display thread reads complete frames, oldest
// first, and keeps its own read position: the number of frames waiting is the difference of
// the two. At most `Capacity` frames wait; when the display falls behind, the oldest are
// skipped. Slots are atomics and there are more slots than frames that may wait, so the
// writer never touches a slot the reader may still be reading; a reader that was overtaken
// anyway (a stalled display) notices it from the counter and reads again.
//
// The ring lives as long as the processor; a display only reads it, so closing the editor
// during playback never leaves the audio thread writing into a destroyed object.
//
// The audio thread also marks the start of every block. A frame in progress is shown only
// while the audio thread goes on filling it: once blocks stop coming (a host that stops
// processing, a bypass) the display shows empty frames instead of the last one for ever,
// and the frame starts afresh with the next block. It also starts afresh after blocks that
// pushed nothing (no display was registered) and when a display restarts, so that a display
// never shows what was heard before it looked.

#include <atomic>
#include <cmath>
#include <cstdint>

template <int Capacity>
class ZephFrameRing
{
public:
    static constexpr int capacity = Capacity;

    // Values of an empty frame: no level, no gain reduction.
    static constexpr float emptyFrame[3] { 0.0f, 0.0f, 1.0f };

    ZephFrameRing() noexcept
    {
        for (auto& slot : slots)
            clearSlot (slot);
    }

    // Samples per frame: round(rate / 60), ties to even. Call while the audio thread is idle.
    void prepare (double sampleRate) noexcept
    {
        const auto length = sampleRate > 0.0 ? (int) std::nearbyint (sampleRate / 60.0) : 1;
        frameLength = length > 0 ? length : 1;
        blockSamples = 0;
        sampleCount = 1;
        restartFrame();
    }

    int getFrameLength() const noexcept { return frameLength; }

    //==============================================================================
    // Audio thread.

    // At the start of every block, with whether the block pushes and its length.
    void beginBlock (bool pushes, int samples) noexcept
    {
        const bool resumes = ! pushedLastBlock;
        pushedLastBlock = pushes;

        if (! pushes)
            return;

        const auto request = restartRequest.load (std::memory_order_acquire);
        if (resumes || request != restartsDone)
        {
            restartsDone = request;
            sampleCount = 1;
            restartFrame();
        }

        if (samples != blockSamples)
        {
            blockSamples = samples;
            blockFrames.store (samples / frameLength + 1, std::memory_order_relaxed);
        }

        // After the restart's stores: a display that sees the new count sees the fresh frame.
        blocks.store (blocks.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    void push (float input, float output, float gain) noexcept
    {
        if (input > frame[0]) frame[0] = input;
        if (output > frame[1]) frame[1] = output;
        if (gain < frame[2]) frame[2] = gain;

        const auto live = written.load (std::memory_order_relaxed);
        auto& slot = slots[live & mask];

        for (int i = 0; i < 3; ++i)
            slot.values[i].store (frame[i], std::memory_order_relaxed);

        const auto n = sampleCount++;
        if (n < frameLength)
            return;

        sampleCount = 1;
        written.fetch_add (1, std::memory_order_release);
        // Orders the counter before the stores into the next slot, so a reader that sees
        // any of them also sees that the counter has moved on.
        std::atomic_thread_fence (std::memory_order_release);
        restartFrame();
    }

    //==============================================================================
    // Display thread.

    // Frames complete and not yet taken (at most Capacity).
    int pending() const noexcept
    {
        const auto waiting = written.load (std::memory_order_acquire) - readCount;
        return waiting > (std::uint32_t) Capacity ? Capacity : (int) waiting;
    }

    // Takes up to `owed` of the oldest waiting frames, merged into one (highest levels, lowest
    // gain), and returns true. With no frame waiting it copies the frame being filled (or an
    // empty frame, see above), takes nothing and returns false.
    bool take (int owed, float* values) noexcept
    {
        owed = owed < 1 ? 1 : owed;

        // The audio thread moved on since the last look.
        const auto blocksNow = blocks.load (std::memory_order_acquire);
        const auto writtenNow = written.load (std::memory_order_acquire);
        if (blocksNow != seenBlocks || writtenNow != seenWritten)
        {
            seenBlocks = blocksNow;
            seenWritten = writtenNow;
            partialFrames = 0;
            partialAllowed = true;
        }

        int partial = -1;   // whether the frame in progress may be shown, once asked

        for (int attempt = 0; attempt < 4; ++attempt)
        {
            const auto end = written.load (std::memory_order_acquire);

            // Nothing waits: the frame in progress, unless the audio thread has stopped
            // filling it (for more than two of its blocks and a tenth of a second of frames)
            // or has not gone on since the display restarted.
            if (end == readCount)
            {
                if (partial < 0)
                    partial = showPartial (owed) ? 1 : 0;

                if (partial == 0)
                {
                    for (int i = 0; i < 3; ++i)
                        values[i] = emptyFrame[i];

                    return false;
                }
            }

            if (end - readCount > (std::uint32_t) Capacity)
                readCount = end - (std::uint32_t) Capacity;

            const auto waiting = (int) (end - readCount);
            const auto first = waiting > 0 ? readCount : end;
            const auto count = waiting > 0 ? (owed < waiting ? owed : waiting) : 1;

            float merged[3] { emptyFrame[0], emptyFrame[1], emptyFrame[2] };

            for (int f = 0; f < count; ++f)
            {
                const auto& slot = slots[(first + (std::uint32_t) f) & mask];
                merged[0] = std::fmax (merged[0], slot.values[0].load (std::memory_order_relaxed));
                merged[1] = std::fmax (merged[1], slot.values[1].load (std::memory_order_relaxed));
                merged[2] = std::fmin (merged[2], slot.values[2].load (std::memory_order_relaxed));
            }

            std::atomic_thread_fence (std::memory_order_acquire);

            // The slot of `first` is reused once the writer is a whole ring ahead of it.
            if (written.load (std::memory_order_relaxed) - first >= (std::uint32_t) slotCount - 1)
                continue;

            for (int i = 0; i < 3; ++i)
                values[i] = merged[i];

            if (waiting <= 0)
                return false;

            readCount += (std::uint32_t) count;
            return true;
        }

        for (int i = 0; i < 3; ++i)
            values[i] = emptyFrame[i];

        readCount = written.load (std::memory_order_acquire);
        return false;
    }

    // Drops every waiting frame and the frame in progress (a display that restarts from
    // empty): the audio thread starts a fresh frame at its next block.
    void discardPending() noexcept
    {
        readCount = written.load (std::memory_order_acquire);
        seenBlocks = blocks.load (std::memory_order_acquire);
        seenWritten = readCount;
        requestRestart();
    }

private:
    // Display thread: whether the frame in progress may be shown for `owed` more frames.
    bool showPartial (int owed) noexcept
    {
        if (! partialAllowed)
            return false;

        partialFrames += owed;
        const auto limit = 6 + 2 * blockFrames.load (std::memory_order_relaxed);

        if (partialFrames <= limit)
            return true;

        requestRestart();
        return false;
    }

    void requestRestart() noexcept
    {
        partialAllowed = false;
        restartRequest.store (restartRequest.load (std::memory_order_relaxed) + 1, std::memory_order_release);
    }

    static constexpr int nextPowerOfTwo (int v) noexcept
    {
        int p = 1;
        while (p < v)
            p *= 2;
        return p;
    }

    // Room for the frames that may wait, the frame being filled and one frame of slack.
    static constexpr int slotCount = nextPowerOfTwo (Capacity + 2);
    static constexpr std::uint32_t mask = (std::uint32_t) slotCount - 1;

    struct Slot
    {
        std::atomic<float> values[3];
    };

    static void clearSlot (Slot& slot) noexcept
    {
        for (int i = 0; i < 3; ++i)
            slot.values[i].store (emptyFrame[i], std::memory_order_relaxed);
    }

    void restartFrame() noexcept
    {
        for (int i = 0; i < 3; ++i)
            frame[i] = emptyFrame[i];

        clearSlot (slots[written.load (std::memory_order_relaxed) & mask]);
    }

    Slot slots[slotCount];
    std::atomic<std::uint32_t> written { 0 };
    std::atomic<std::uint32_t> blocks { 0 };            // pushing blocks begun
    std::atomic<int> blockFrames { 1 };                 // frames a block spans, rounded up
    std::atomic<std::uint32_t> restartRequest { 0 };    // written by the display

    // Audio thread only.
    float frame[3] { emptyFrame[0], emptyFrame[1], emptyFrame[2] };
    int sampleCount = 1;
    int frameLength = 800;
    bool pushedLastBlock = false;
    std::uint32_t restartsDone = 0;
    int blockSamples = 0;

    // Display thread only.
    std::uint32_t readCount = 0;
    std::uint32_t seenBlocks = 0, seenWritten = 0;
    int partialFrames = 0;          // frames shown from the frame in progress without progress
    bool partialAllowed = true;
};

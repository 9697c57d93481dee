#pragma once

// The clock of the displays' refresh pacing: the high-resolution millisecond counter, or a
// clock a test installs. Together with ZephFramePacer it decides which display refreshes are
// taken and how many 60 Hz frames each one owes.

#include <cmath>
#include <functional>

namespace ZephDisplayClock
{
    // Milliseconds: the high-resolution counter, or the installed clock.
    double nowMs();

    // Installs a clock; an empty function restores the counter. Message thread only.
    void setSource (std::function<double()> source);
}

// Display refreshes closer than 15 ms to the last accepted one are skipped; every accepted
// one owes 0.06 frames per elapsed millisecond, and whole frames are paid as they add up.
struct ZephFramePacer
{
    static constexpr double minimumGapMs = 15.0;
    static constexpr double framesPerMs = 0.06;

    ZephFramePacer() : lastFrameTime (ZephDisplayClock::nowMs()) {}

    // Takes the refresh at `now` and returns the elapsed time, or returns 0 to skip it.
    double accept (double now) noexcept
    {
        const auto elapsed = now - lastFrameTime;

        if (! (elapsed > minimumGapMs))
            return 0.0;

        lastFrameTime = now;
        return elapsed;
    }

    // Adds what `elapsed` ms owe and returns the whole frames now due (0 when none).
    int owe (double elapsed) noexcept
    {
        frameAccumulator += elapsed * framesPerMs;

        // A clock that jumped absurdly far caps the debt instead of overflowing the count.
        if (! (frameAccumulator < 1.0e6))
            frameAccumulator = 1.0e6;

        const auto m = (int) std::nearbyint (frameAccumulator);
        if (m <= 0)
            return 0;

        frameAccumulator -= m;
        return m;
    }

    void restart (double now) noexcept
    {
        lastFrameTime = now;
        frameAccumulator = 0.0;
    }

    double lastFrameTime;
    double frameAccumulator = 0.0;
};

#pragma once

// A quantity that glides linearly to a new target over two blocks instead of jumping.
// Listeners write the target and raise `changed` from any thread; the audio thread consumes
// the flag at the next block and steps the ramp once per sample.

#include <atomic>
#include <cmath>

// Ramp end tests; a comparison with a value that is not a number ends the glide.
inline bool isGainSmaller (const float& a, const float& b) { return ! (a > b); }
inline bool isGainGreater (const float& a, const float& b) { return a >= b; }

struct ZephRamp
{
    using EndTest = bool (*) (const float&, const float&);

    std::atomic<float> target { 0.0f };
    std::atomic<bool> changed { false };

    // Audio thread only. `end` is the target the running glide was started towards: a target
    // that changes mid-glide starts a new glide at the next block instead of ending this one
    // with a jump.
    float current = 0.0f;
    float end = 0.0f;
    float step = 0.0f;
    EndTest endTest = isGainSmaller;
    bool active = false;
    bool fadeActive = false;

    void setTarget (float newTarget)
    {
        target.exchange (newTarget, std::memory_order_relaxed);
        changed.exchange (true, std::memory_order_release);
    }
};

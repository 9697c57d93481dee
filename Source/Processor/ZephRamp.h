#pragma once

// A quantity that glides linearly to a new target over two blocks instead of jumping.
// Listeners write the target and raise `changed` from any thread; the audio thread consumes
// the flag at the next block and steps the ramp once per sample.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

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

namespace ZephGlide
{
    // The floats of 2^e <= x < 2^(e + 1), which are multiples of one ulp.
    struct Binade
    {
        float low = 0.0f, high = 0.0f, ulp = 0.0f;

        // Of a positive, normal, finite x; empty otherwise.
        static Binade of (float x) noexcept
        {
            if (! (x >= std::numeric_limits<float>::min() && x < 1.0e30f))
                return {};

            std::uint32_t bits;
            std::memcpy (&bits, &x, sizeof bits);
            bits &= 0x7f800000u;
            Binade b;
            std::memcpy (&b.low, &bits, sizeof bits);
            b.high = 2.0f * b.low;
            b.ulp = b.low * 0x1p-23f;
            return b;
        }

        // Whether the values from x to last, d apart, and the sums that round to them stay
        // inside, where each rounds to a multiple of the ulp.
        bool holds (float x, float last, float d) const noexcept
        {
            return std::min (x, last) >= low + 2.0f * ulp && std::max (x, last) <= high - 2.0f * ulp - std::abs (d);
        }
    };

    // The float (x + step) - x, which every x of the binade gives alike: the part of the step
    // below its ulp rounds the same way unless it is a tie. A tie rounds to an even multiple of
    // the ulp, so from an even x every step adds the same even d; from an odd one the first
    // differs. 0 where it does not hold.
    inline float evenStep (float x, float step, const Binade& b) noexcept
    {
        if (b.ulp == 0.0f || ! (std::abs (step) < 1.0e30f))
            return 0.0f;

        const auto d = (x + step) - x;
        const auto remainder = std::abs ((double) d - (double) step), half = 0.5 * (double) b.ulp;
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        return remainder < half || (remainder == half && (bits & 1) == 0) ? d : 0.0f;
    }
}

// One step; returns false once the glide has reached its end.
template <typename Ramp, typename EndTest>
inline bool advance (Ramp& ramp, EndTest&& ends) noexcept
{
    ramp.current += ramp.step;

    if (ends (ramp.current, ramp.end))
    {
        ramp.current = ramp.end;
        return false;
    }

    return true;
}

// Steps a glide as advance does, until `offered` values are in `values` or it has reached its
// end (active is then false); returns their count. While the glide stays inside one binade
// each rounded step adds the same float d, so the values are current + k d, exact, and need
// not wait for each other. With `monotone` the glide moves towards its end, so that the end
// test holds for none of four values if not for the last.
template <typename Ramp, typename EndTest>
int glideSteps (Ramp& glide, EndTest&& ends, bool monotone, float* values, int offered, bool& active) noexcept
{
    int n = 0;
    while (n < offered && active)
    {
        if (monotone && n + 4 <= offered)
        {
            const auto x = glide.current;
            const auto binade = ZephGlide::Binade::of (x);
            const auto d = ZephGlide::evenStep (x, glide.step, binade);
            for (float k = 1.0f; d != 0.0f && n + 4 <= offered; k += 4.0f)
            {
                const float next[] { x + k * d, x + (k + 1.0f) * d, x + (k + 2.0f) * d, x + (k + 3.0f) * d };
                if (! binade.holds (x, next[3], d) || ends (next[3], glide.end))
                    break;

                std::copy (next, next + 4, values + n);
                n += 4;
                glide.current = next[3];
            }
        }

        if (n >= offered)
            break;

        active = advance (glide, ends);
        values[n++] = glide.current;
    }

    return n;
}

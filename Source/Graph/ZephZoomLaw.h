#pragma once

// How the level views map levels onto their tracks at a zoom L (the lowest level shown, in dB,
// negative): a level fills (L - 20 log10 v) / L of a track, 1 at 0 dB and 0 at L, not clamped.

#include <atomic>
#include <cmath>

namespace ZephZoom
{
    // A zoom that can be drawn: negative and finite. Anything else draws no grid and leaves
    // the bars empty instead of dividing by zero.
    inline bool isDrawable (float zoom) noexcept
    {
        return zoom < 0.0f && std::isfinite (zoom);
    }

    // Fraction of the track that a level in dB fills.
    inline float fractionOfDb (float dB, float zoom) noexcept
    {
        return isDrawable (zoom) ? (zoom - dB) / zoom : 0.0f;
    }

    // Fraction of the track that a linear level fills.
    inline float fraction (float level, float zoom) noexcept
    {
        return fractionOfDb (20.0f * std::log10 (level), zoom);
    }

    // Calls fn (d) for d = 0, -step, -2 step ... while d >= zoom, re-reading the step for every
    // line. A step that is not positive stops after the 0 dB line.
    template <typename Fn>
    void forEachGridLevel (const std::atomic<float>& zoom, const std::atomic<float>& gridStep, Fn&& fn)
    {
        const auto L = zoom.load();

        if (! isDrawable (L))
            return;

        for (float d = 0.0f; d >= L;)
        {
            fn (d);

            const auto step = gridStep.load();
            if (! (step > 0.0f) || ! std::isfinite (step))
                return;

            d -= step;
        }
    }

    // A value in dB rounded to two decimals, halves away from zero.
    inline float roundToHundredths (float dB) noexcept
    {
        const auto scaled = 100.0f * dB;
        return std::trunc (scaled + (scaled < 0.0f ? -0.49999997f : 0.49999997f)) / 100.0f;
    }

    // Rounds to the nearest integer, ties to even (the rounding of every amount that becomes a
    // count).
    inline int roundHalfEven (double v) noexcept
    {
        return (int) std::nearbyint (v);
    }
}

#pragma once

// The side-chain filters: a high-pass, a band-pass and a low-pass biquad per channel, of which
// one pair is in use. Every filter owns its coefficient set from construction on; a redesign
// writes the new values into that set in place, so changing the filter on the audio thread
// never allocates.

#include <juce_dsp/juce_dsp.h>

#include <array>

class ZephSideChainFilter
{
public:
    using Filter = juce::dsp::IIR::Filter<float>;
    using FilterPair = std::array<Filter, 2>;

    enum Type { highPass = 0, bandPass = 1, lowPass = 2 };

    // Start coefficients for 48 kHz (15 Hz high-pass, 1 kHz band-pass, 20 kHz low-pass); they
    // serve until the first design.
    ZephSideChainFilter();

    // Designs all three types for centre/corner frequency fc at rate fs for the first
    // `channels` channels; the filters keep their state. The frequency is kept below Nyquist.
    void design (int channels, float fc, double fs) noexcept;

    // Makes the pair of the given type the active one; other values keep the current pair.
    void select (int type) noexcept;

    // One sample through the active filter of a channel. A filter whose output is no longer
    // finite is reset, so one bad input sample cannot silence the detector for good.
    float processSample (int channel, float x) noexcept
    {
        auto& filter = (*activeFilters)[(size_t) channel];
        const auto y = filter.processSample (x);

        if (std::isfinite (y))
            return y;

        filter.reset();
        return 0.0f;
    }

    // A stretch of one channel's samples through its active filter, as processSample would
    // take them one by one; `in` and `out` must not overlap.
    void process (int channel, const float* in, float* out, int n) noexcept;

    // Flushes tiny state values (and non-numbers) of the active pair to zero.
    void snapToZero (int channels) noexcept;

    // Every filter's state back to zero.
    void reset() noexcept;

    // Highest corner frequency used at a rate, as a fraction of it.
    static constexpr float maxFrequencyRatio = 0.45f;

    // Coefficients b0, b1, b2, a1, a2 (a0 = 1) of one type.
    static std::array<float, 5> makeCoefficients (int type, float fc, double fs) noexcept;

    FilterPair highPassFilters, bandPassFilters, lowPassFilters;
    FilterPair* activeFilters = &highPassFilters;

private:
    static void install (FilterPair& pair, int channels, const std::array<float, 5>& c) noexcept;
};

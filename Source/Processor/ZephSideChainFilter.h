#pragma once

// The side-chain filters: a high-pass, a band-pass and a low-pass biquad per channel, of which
// one pair is in use. Each filter computes like the framework's IIR filter (transposed direct
// form II, a0 = 1) but keeps its coefficients and state in plain arrays, the two channels
// side by side, so that a stretch of both channels runs in one SIMD register. A redesign
// writes new coefficients and keeps the state, and never allocates.

#include "Processor/ZephVector.h"

#include <array>
#include <cmath>

class ZephSideChainFilter
{
public:
    // The longest segment of a stretch that process() of both channels splits in four or eight.
    static constexpr int segmentLength = 128;

    // One biquad per channel: coefficients b0, b1, b2, a1, a2 and the state s1, s2; and what a
    // state of s1 = 1 (and of s2 = 1) alone makes of the output over the samples that follow,
    // free of input: fromS1[ch][k], fromS2[ch][k] at sample k.
    struct FilterPair
    {
        alignas (16) float b0[4] {}, b1[4] {}, b2[4] {}, a1[4] {}, a2[4] {};
        alignas (16) float s1[4] {}, s2[4] {};
        alignas (16) float fromS1[2][segmentLength + 4] {}, fromS2[2][segmentLength + 4] {};

        void reset (int channel) noexcept { s1[channel] = s2[channel] = 0.0f; }
    };

    enum Type { highPass = 0, bandPass = 1, lowPass = 2 };

    // Start coefficients for 48 kHz (15 Hz high-pass, 1 kHz band-pass, 20 kHz low-pass); they
    // serve until the first design.
    ZephSideChainFilter();

    // Designs all three types for centre/corner frequency fc at rate fs for the first
    // `channels` channels; the filters keep their state. The frequency is kept below Nyquist.
    void design (int channels, float fc, double fs) noexcept;

    // Makes the pair of the given type the active one, from silence when it was not; other
    // values keep the current pair.
    void select (int type) noexcept;

    // One step of a biquad on one value or on lanes. The first state's new value adds the
    // second state before the output's term, so that only that term waits for the output.
    template <typename T>
    static forcedinline T tick (T x, T b0, T b1, T b2, T a1, T a2, T& s1, T& s2) noexcept
    {
        const auto y = b0 * x + s1;
        s1 = (b1 * x + s2) - a1 * y;
        s2 = b2 * x - a2 * y;
        return y;
    }

    // One sample through the active filter of a channel. A filter whose output is no longer
    // finite is reset, so one bad input sample cannot silence the detector for good.
    float processSample (int channel, float x) noexcept
    {
        auto& f = *activeFilters;
        const auto c = channel & 1;
        const auto y = tick (x, f.b0[c], f.b1[c], f.b2[c], f.a1[c], f.a2[c], f.s1[c], f.s2[c]);

        if (std::isfinite (y))
            return y;

        f.reset (c);
        return 0.0f;
    }

    // Stretches of samples through the active filters, as processSample would take them one
    // by one (but for rounding): of one channel, or of both side by side. Inputs and outputs
    // must not overlap.
    void process (int channel, const float* in, float* out, int n) noexcept;
    void process (const float* in0, const float* in1, float* out0, float* out1, int n) noexcept;

    // Both channels' active filters as lanes, for a loop that keeps them in registers; `keep`
    // puts their state back.
    struct Lanes
    {
        ZephVec b0, b1, b2, a1, a2, s1, s2;
    };

    Lanes lanes() const noexcept
    {
        const auto& f = *activeFilters;
        return { ZephVec::load (f.b0), ZephVec::load (f.b1), ZephVec::load (f.b2), ZephVec::load (f.a1),
                 ZephVec::load (f.a2), ZephVec::load (f.s1), ZephVec::load (f.s2) };
    }

    void keep (const Lanes& lanes) noexcept
    {
        lanes.s1.store (activeFilters->s1);
        lanes.s2.store (activeFilters->s2);
    }

    // One sample of every lane, as processSample takes it.
    static forcedinline ZephVec step (Lanes& f, ZephVec x) noexcept
    {
        static constexpr auto largest = splat (3.4028235e38f), zero = splat (0.0f);
        auto s1 = f.s1, s2 = f.s2;
        const auto y = tick (x, f.b0, f.b1, f.b2, f.a1, f.a2, s1, s2);
        const auto finite = ZephSimd::abs (y) <= largest;
        f.s1 = ZephSimd::select (finite, s1, zero);
        f.s2 = ZephSimd::select (finite, s2, zero);
        return ZephSimd::select (finite, y, zero);
    }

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

    // Whether stretches of both channels run in the processor's 256-bit registers, where it
    // has them: the same operations on twice the lanes, so the same floats.
    bool wideLanes = hasWideLanes();
    static bool hasWideLanes() noexcept;

private:
    static void install (FilterPair& pair, int channels, const std::array<float, 5>& c) noexcept;
    void processOneByOne (int channel, const float* in, float* out, int n) noexcept;
    template <int Groups> void processInSegments (const float* in0, const float* in1, float* out0, float* out1, int n) noexcept;
    template <int Groups> __attribute__ ((target ("avx"))) void processInSegmentsWide (const float* in0, const float* in1, float* out0, float* out1, int n) noexcept;

    // The states at the ends of a stretch's segments, each segment's own state from silence
    // (`last`, from the filter's state for the first) joined in turn.
    struct SegmentStates { float s1[2][8], s2[2][8]; };
    SegmentStates joinSegments (int length, int segments, const SegmentStates& last) const noexcept;
    void finishSegments (const float* in0, const float* in1, float* out0, float* out1, int n, int length, int segments,
                         const SegmentStates& joined, bool finite) noexcept;
};

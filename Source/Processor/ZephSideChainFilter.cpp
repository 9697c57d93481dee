#include "Processor/ZephSideChainFilter.h"

#include "Processor/ZephConstants.h"
#include "Processor/ZephVector.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>
#include <iterator>
#include <tuple>

ZephSideChainFilter::ZephSideChainFilter()
{
    install (highPassFilters, 2, makeCoefficients (highPass, 15.0f, 48000.0));
    install (bandPassFilters, 2, makeCoefficients (bandPass, 1000.0f, 48000.0));
    install (lowPassFilters, 2, makeCoefficients (lowPass, 20000.0f, 48000.0));
}

namespace
{
    // The bilinear designs of the three types from K = tan (pi fc / fs), in float or double.
    template <typename T>
    std::array<T, 5> bilinear (int type, T K) noexcept
    {
        const T one = 1, two = 2;
        const auto k = one / K;

        switch (type)
        {
            case ZephSideChainFilter::lowPass:
            {
                const auto n = one / (one + two * k + k * k);
                return { n, two * n, n, two * (one - k * k) * n, (one - two * k + k * k) * n };
            }
            case ZephSideChainFilter::bandPass:
            {
                const auto n = one / (one + k + k * k);
                return { k * n, T (0), -k * n, (two - two * k * k) * n, (one - k + k * k) * n };
            }
            default:
            {
                const auto n = one / (one + two * K + K * K);
                return { n, -two * n, n, two * (K * K - one) * n, (one - two * K + K * K) * n };
            }
        }
    }

    // Poles inside the unit circle, judged on the float coefficients as the filter runs them.
    bool isStable (const std::array<float, 5>& c) noexcept
    {
        const auto a1 = (double) c[3], a2 = (double) c[4];
        return std::abs (a2) < 1.0 && 1.0 + a1 + a2 > 0.0 && 1.0 - a1 + a2 > 0.0;
    }

    // The same design in double, for corners so low against the rate (below about 25 Hz at
    // 352.8 and 384 kHz) that the float formula puts a pole on or past the unit circle.
    std::array<float, 5> makeCoefficientsExactly (int type, double fc, double fs) noexcept
    {
        const auto c = bilinear (type, std::tan ((double) dPi * fc / fs));
        std::array<float, 5> f { (float) c[0], (float) c[1], (float) c[2], (float) c[3], (float) c[4] };

        // Rounded to float the poles may still sit on the circle: a1 steps towards 0 (and a2
        // below 1) until they are inside, which moves the corner by a hair.
        if (! (std::abs (f[4]) < 1.0f))
            f[4] = std::copysign (std::nextafter (1.0f, 0.0f), f[4]);
        for (int i = 0; i < 64 && ! isStable (f); ++i)
            f[3] = std::nextafter (f[3], 0.0f);

        return f;
    }
}

std::array<float, 5> ZephSideChainFilter::makeCoefficients (int type, float fc, double fs) noexcept
{
    const auto rate = (float) fs;

    // The design is unstable at and past Nyquist; a non-number falls back to the lowest corner.
    if (! (fc >= 1.0f))
        fc = std::isnan (fc) ? 15.0f : 1.0f;
    fc = std::min (fc, maxFrequencyRatio * rate);

    const auto c = bilinear (type, std::tan (dPi * fc / rate));
    return isStable (c) ? c : makeCoefficientsExactly (type, fc, fs);
}

void ZephSideChainFilter::install (FilterPair& pair, int channels, const std::array<float, 5>& c) noexcept
{
    for (int ch = 0; ch < channels && ch < 2; ++ch)
    {
        pair.b0[ch] = c[0];
        pair.b1[ch] = c[1];
        pair.b2[ch] = c[2];
        pair.a1[ch] = c[3];
        pair.a2[ch] = c[4];
    }

    // Without input the output is s1, and the state moves as s1' = s2 - a1 y, s2' = -a2 y.
    // Every channel has the same coefficients, so the same responses.
    for (auto [response, v1, v2] : { std::tuple { pair.fromS1[0], 1.0f, 0.0f }, std::tuple { pair.fromS2[0], 0.0f, 1.0f } })
        for (int k = 0; k <= segmentLength; ++k)
            response[k] = tick (0.0f, c[0], c[1], c[2], c[3], c[4], v1, v2);

    if (channels > 1)
    {
        std::copy (std::begin (pair.fromS1[0]), std::end (pair.fromS1[0]), pair.fromS1[1]);
        std::copy (std::begin (pair.fromS2[0]), std::end (pair.fromS2[0]), pair.fromS2[1]);
    }
}

void ZephSideChainFilter::design (int channels, float fc, double fs) noexcept
{
    if (! (fs > 0.0))
        return;

    install (highPassFilters, channels, makeCoefficients (highPass, fc, fs));
    install (bandPassFilters, channels, makeCoefficients (bandPass, fc, fs));
    install (lowPassFilters, channels, makeCoefficients (lowPass, fc, fs));
}

void ZephSideChainFilter::select (int type) noexcept
{
    FilterPair* pair = nullptr;
    switch (type)
    {
        case highPass: pair = &highPassFilters; break;
        case bandPass: pair = &bandPassFilters; break;
        case lowPass:  pair = &lowPassFilters; break;
        default: return;
    }

    // An idle pair's state is of audio long gone: taken up again, it starts from silence.
    if (pair != activeFilters)
        reset();

    activeFilters = pair;
}

void ZephSideChainFilter::processOneByOne (int channel, const float* in, float* out, int n) noexcept
{
    for (int i = 0; i < n; ++i)
        out[i] = processSample (channel, in[i]);
}

void ZephSideChainFilter::process (int channel, const float* in, float* out, int n) noexcept
{
    auto& f = *activeFilters;
    const auto c = channel & 1;
    const auto b0 = f.b0[c], b1 = f.b1[c], b2 = f.b2[c], a1 = f.a1[c], a2 = f.a2[c];
    const auto s1 = f.s1[c], s2 = f.s2[c];
    auto v1 = s1, v2 = s2;

    for (int i = 0; i < n; ++i)
    {
        out[i] = tick (in[i], b0, b1, b2, a1, a2, v1, v2);
    }

    // A stretch that met a value that is not finite runs again sample by sample, which
    // starts the filter afresh where that happened.
    if (! ZephSimd::allFinite (out, n))
    {
        f.s1[c] = s1;
        f.s2[c] = s2;
        processOneByOne (channel, in, out, n);
        return;
    }

    f.s1[c] = v1;
    f.s2[c] = v2;
}

void ZephSideChainFilter::process (const float* in0, const float* in1, float* out0, float* out1, int n) noexcept
{
    // Eight segments where each is at least sixteen samples long, else four: shorter ones
    // gain less from the second chain than their joins cost.
    if (n >= 128 && n <= 4 * segmentLength)
        return wideLanes ? processInSegmentsWide<2> (in0, in1, out0, out1, n) : processInSegments<2> (in0, in1, out0, out1, n);
    if (n >= 16 && n <= 4 * segmentLength)
        return wideLanes ? processInSegmentsWide<1> (in0, in1, out0, out1, n) : processInSegments<1> (in0, in1, out0, out1, n);

    auto& f = *activeFilters;
    const auto b0 = ZephVec::load (f.b0), b1 = ZephVec::load (f.b1), b2 = ZephVec::load (f.b2);
    const auto a1 = ZephVec::load (f.a1), a2 = ZephVec::load (f.a2);
    const auto s1 = ZephVec::load (f.s1), s2 = ZephVec::load (f.s2);
    auto v1 = s1, v2 = s2;

    for (int i = 0; i < n; ++i)
    {
        const auto y = tick (ZephVec::pair (in0[i], in1[i]), b0, b1, b2, a1, a2, v1, v2);
        out0[i] = y.lane0();
        out1[i] = y.lane1();
    }

    if (! ZephSimd::allFinite (out0, n) || ! ZephSimd::allFinite (out1, n))
    {
        s1.store (f.s1);
        s2.store (f.s2);
        processOneByOne (0, in0, out0, n);
        processOneByOne (1, in1, out1, n);
        return;
    }

    v1.store (f.s1);
    v2.store (f.s2);
}

void ZephSideChainFilter::snapToZero (int channels) noexcept
{
    auto& f = *activeFilters;
    const auto snap = [] (float& v) { if (! (v < -1.0e-8f || v > 1.0e-8f)) v = 0.0f; };

    for (int ch = 0; ch < channels && ch < 2; ++ch)
    {
        snap (f.s1[ch]);
        snap (f.s2[ch]);
    }
}

void ZephSideChainFilter::reset() noexcept
{
    for (auto* pair : { &highPassFilters, &bandPassFilters, &lowPassFilters })
        for (int ch = 0; ch < 2; ++ch)
            pair->reset (ch);
}

// Segments of a stretch at once, so that the filter's chain of dependent steps is as many
// times shorter: each register holds four segments of a channel side by side, the first from
// the filter's state, the others from silence; with `Groups` registers per channel (four or
// eight segments), their chains run side by side. Each segment's last state S, joined in turn,
// then adds to the next segment what it makes of the output free of input,
// S1 fromS1 + S2 fromS2, and to its last state. Segments are a multiple of four samples long;
// the few samples past them follow one by one. Each output, once final, ors the bits of its
// product by 0 into a mark: ±0 where it is finite, else a NaN, whose bits stay (an or waits one
// cycle, where an add waited three); no pass of its own looks for them.
template <int Groups>
void ZephSideChainFilter::processInSegments (const float* in0, const float* in1, float* out0, float* out1, int n) noexcept
{
    using namespace ZephSimd;
    constexpr int segments = 4 * Groups;
    auto& f = *activeFilters;
    const int length = (n / (4 * segments)) * 4;
    const float* in[] { in0, in1 };
    float* out[] { out0, out1 };
    ZephVec b0[2], b1[2], b2[2], a1[2], a2[2], v1[2][Groups], v2[2][Groups];
    auto notFinite = ZephVec (0.0f);
    const auto meet = [&notFinite] (ZephVec y) { notFinite = ZephVec (_mm_or_ps (notFinite.v, (y * 0.0f).v)); };

    for (int ch = 0; ch < 2; ++ch)
    {
        b0[ch] = f.b0[ch], b1[ch] = f.b1[ch], b2[ch] = f.b2[ch], a1[ch] = f.a1[ch], a2[ch] = f.a2[ch];
        for (int g = 0; g < Groups; ++g)
        {
            v1[ch][g] = _mm_setr_ps (g == 0 ? f.s1[ch] : 0.0f, 0.0f, 0.0f, 0.0f);
            v2[ch][g] = _mm_setr_ps (g == 0 ? f.s2[ch] : 0.0f, 0.0f, 0.0f, 0.0f);
        }
    }

    for (int j = 0; j < length; j += 4)
        for (int ch = 0; ch < 2; ++ch)
            for (int g = 0; g < Groups; ++g)
            {
                // Four samples of each of four segments in, as each sample of the four segments.
                __m128 x[4];
                for (int k = 0; k < 4; ++k)
                    x[k] = ZephVec::load (in[ch] + (4 * g + k) * length + j).v;
                _MM_TRANSPOSE4_PS (x[0], x[1], x[2], x[3]);

                for (auto& v : x)
                    v = tick (ZephVec (v), b0[ch], b1[ch], b2[ch], a1[ch], a2[ch], v1[ch][g], v2[ch][g]).v;

                _MM_TRANSPOSE4_PS (x[0], x[1], x[2], x[3]);
                for (int k = 0; k < 4; ++k)
                    ZephVec (x[k]).store (out[ch] + (4 * g + k) * length + j);
                if (g == 0)
                    meet (x[0]);   // the first segment's are final
            }

    SegmentStates last;
    for (int ch = 0; ch < 2; ++ch)
        for (int g = 0; g < Groups; ++g)
        {
            v1[ch][g].store (last.s1[ch] + 4 * g);
            v2[ch][g].store (last.s2[ch] + 4 * g);
        }

    const auto joined = joinSegments (length, segments, last);

    for (int ch = 0; ch < 2; ++ch)
        for (int k = 1; k < segments; ++k)
        {
            auto* y = out[ch] + k * length;
            const auto S1 = ZephVec (joined.s1[ch][k - 1]), S2 = ZephVec (joined.s2[ch][k - 1]);
            for (int i = 0; i < length; i += 4)
            {
                const auto v = ZephVec::load (y + i) + ZephVec::load (f.fromS1[ch] + i) * S1 + ZephVec::load (f.fromS2[ch] + i) * S2;
                v.store (y + i);
                meet (v);
            }
        }

    finishSegments (in0, in1, out0, out1, n, length, segments, joined, (notFinite == notFinite).every());
}

// Helpers of the 256-bit path: a lambda would not take its function's target.
namespace wide
{
    __attribute__ ((target ("avx"))) inline __m256 both (const float* c) noexcept
    {
        return _mm256_setr_ps (c[0], c[0], c[0], c[0], c[1], c[1], c[1], c[1]);
    }

    __attribute__ ((target ("avx"))) inline void meet (__m256& notFinite, __m256 y) noexcept
    {
        notFinite = _mm256_or_ps (notFinite, _mm256_mul_ps (y, _mm256_setzero_ps()));
    }

    // Rows to columns in each half, as _MM_TRANSPOSE4_PS does.
    __attribute__ ((target ("avx"))) inline void transpose (__m256* r) noexcept
    {
        const auto t0 = _mm256_unpacklo_ps (r[0], r[1]), t1 = _mm256_unpackhi_ps (r[0], r[1]);
        const auto t2 = _mm256_unpacklo_ps (r[2], r[3]), t3 = _mm256_unpackhi_ps (r[2], r[3]);
        r[0] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (1, 0, 1, 0));
        r[1] = _mm256_shuffle_ps (t0, t2, _MM_SHUFFLE (3, 2, 3, 2));
        r[2] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (1, 0, 1, 0));
        r[3] = _mm256_shuffle_ps (t1, t3, _MM_SHUFFLE (3, 2, 3, 2));
    }
}

// As processInSegments, with both channels' four segments of a group in one 256-bit register
// (channel 0 in the low half), in the same operations lane by lane, so to the same floats.
template <int Groups>
__attribute__ ((target ("avx")))
void ZephSideChainFilter::processInSegmentsWide (const float* in0, const float* in1, float* out0, float* out1, int n) noexcept
{
    constexpr int segments = 4 * Groups;
    auto& f = *activeFilters;
    const int length = (n / (4 * segments)) * 4;
    float* out[] { out0, out1 };
    const auto b0 = wide::both (f.b0), b1 = wide::both (f.b1), b2 = wide::both (f.b2), a1 = wide::both (f.a1), a2 = wide::both (f.a2);
    __m256 v1[Groups], v2[Groups];
    for (int g = 0; g < Groups; ++g)
    {
        v1[g] = g == 0 ? _mm256_setr_ps (f.s1[0], 0.0f, 0.0f, 0.0f, f.s1[1], 0.0f, 0.0f, 0.0f) : _mm256_setzero_ps();
        v2[g] = g == 0 ? _mm256_setr_ps (f.s2[0], 0.0f, 0.0f, 0.0f, f.s2[1], 0.0f, 0.0f, 0.0f) : _mm256_setzero_ps();
    }
    auto notFinite = _mm256_setzero_ps();

    for (int j = 0; j < length; j += 4)
        for (int g = 0; g < Groups; ++g)
        {
            __m256 x[4];
            for (int k = 0; k < 4; ++k)
            {
                const auto at = (4 * g + k) * length + j;
                x[k] = _mm256_insertf128_ps (_mm256_castps128_ps256 (_mm_loadu_ps (in0 + at)), _mm_loadu_ps (in1 + at), 1);
            }
            wide::transpose (x);

            for (auto& v : x)
            {
                const auto y = _mm256_add_ps (_mm256_mul_ps (b0, v), v1[g]);
                v1[g] = _mm256_sub_ps (_mm256_add_ps (_mm256_mul_ps (b1, v), v2[g]), _mm256_mul_ps (a1, y));
                v2[g] = _mm256_sub_ps (_mm256_mul_ps (b2, v), _mm256_mul_ps (a2, y));
                v = y;
            }

            wide::transpose (x);
            for (int k = 0; k < 4; ++k)
            {
                const auto at = (4 * g + k) * length + j;
                _mm_storeu_ps (out0 + at, _mm256_castps256_ps128 (x[k]));
                _mm_storeu_ps (out1 + at, _mm256_extractf128_ps (x[k], 1));
            }
            if (g == 0)
                wide::meet (notFinite, x[0]);   // the first segment's are final
        }

    SegmentStates last;
    for (int g = 0; g < Groups; ++g)
    {
        _mm_storeu_ps (last.s1[0] + 4 * g, _mm256_castps256_ps128 (v1[g]));
        _mm_storeu_ps (last.s1[1] + 4 * g, _mm256_extractf128_ps (v1[g], 1));
        _mm_storeu_ps (last.s2[0] + 4 * g, _mm256_castps256_ps128 (v2[g]));
        _mm_storeu_ps (last.s2[1] + 4 * g, _mm256_extractf128_ps (v2[g], 1));
    }

    const auto joined = joinSegments (length, segments, last);
    auto notFiniteFour = _mm_setzero_ps();

    for (int ch = 0; ch < 2; ++ch)
        for (int k = 1; k < segments; ++k)
        {
            auto* y = out[ch] + k * length;
            const auto* r1 = f.fromS1[ch];
            const auto* r2 = f.fromS2[ch];
            const auto S1 = _mm256_set1_ps (joined.s1[ch][k - 1]), S2 = _mm256_set1_ps (joined.s2[ch][k - 1]);
            int i = 0;
            for (; i + 8 <= length; i += 8)
            {
                const auto v = _mm256_add_ps (_mm256_add_ps (_mm256_loadu_ps (y + i), _mm256_mul_ps (_mm256_loadu_ps (r1 + i), S1)),
                                              _mm256_mul_ps (_mm256_loadu_ps (r2 + i), S2));
                _mm256_storeu_ps (y + i, v);
                wide::meet (notFinite, v);
            }

            if (i < length)
            {
                const auto v = _mm_add_ps (_mm_add_ps (_mm_loadu_ps (y + i), _mm_mul_ps (_mm_loadu_ps (r1 + i), _mm256_castps256_ps128 (S1))),
                                           _mm_mul_ps (_mm_loadu_ps (r2 + i), _mm256_castps256_ps128 (S2)));
                _mm_storeu_ps (y + i, v);
                notFiniteFour = _mm_or_ps (notFiniteFour, _mm_mul_ps (v, _mm_setzero_ps()));
            }
        }

    const auto sum = _mm_or_ps (_mm_or_ps (_mm256_castps256_ps128 (notFinite), _mm256_extractf128_ps (notFinite, 1)), notFiniteFour);
    const bool finite = _mm_movemask_ps (_mm_cmpunord_ps (sum, sum)) == 0;

    // Code of 128-bit registers that follows would otherwise wait on their upper halves.
    _mm256_zeroupper();
    finishSegments (in0, in1, out0, out1, n, length, segments, joined, finite);
}

ZephSideChainFilter::SegmentStates ZephSideChainFilter::joinSegments (int length, int segments, const SegmentStates& last) const noexcept
{
    const auto& f = *activeFilters;
    SegmentStates joined;

    // In double precision: a state's rounding would otherwise pass on to every later segment.
    // The state moves over a segment free of input by a matrix, made first: each join then
    // waits for one product and two sums. The channels go side by side.
    double m11[2], m12[2], m21[2], m22[2], S1[2], S2[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        m11[ch] = f.fromS1[ch][length];
        m12[ch] = f.fromS2[ch][length];
        m21[ch] = -(double) f.a2[ch] * f.fromS1[ch][length - 1];
        m22[ch] = -(double) f.a2[ch] * f.fromS2[ch][length - 1];
        S1[ch] = joined.s1[ch][0] = last.s1[ch][0];
        S2[ch] = joined.s2[ch][0] = last.s2[ch][0];
    }

    for (int k = 1; k < segments; ++k)
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto next1 = last.s1[ch][k] + (m11[ch] * S1[ch] + m12[ch] * S2[ch]);
            const auto next2 = last.s2[ch][k] + (m21[ch] * S1[ch] + m22[ch] * S2[ch]);
            S1[ch] = next1;
            S2[ch] = next2;
            joined.s1[ch][k] = (float) next1;
            joined.s2[ch][k] = (float) next2;
        }

    return joined;
}

// The samples past the segments, one by one from the last segment's joined state; then the
// state, or, where any output was not finite, the stretch again sample by sample.
void ZephSideChainFilter::finishSegments (const float* in0, const float* in1, float* out0, float* out1, int n, int length, int segments,
                                          const SegmentStates& joined, bool finite) noexcept
{
    using namespace ZephSimd;
    auto& f = *activeFilters;
    auto notFinite = ZephVec (0.0f);
    const auto lastSegment = segments - 1;
    auto s1 = ZephVec::pair (joined.s1[0][lastSegment], joined.s1[1][lastSegment]);
    auto s2 = ZephVec::pair (joined.s2[0][lastSegment], joined.s2[1][lastSegment]);
    const auto pairOf = [] (const float* c) { return ZephVec::pair (c[0], c[1]); };

    for (int i = segments * length; i < n; ++i)
    {
        const auto y = tick (ZephVec::pair (in0[i], in1[i]), pairOf (f.b0), pairOf (f.b1), pairOf (f.b2), pairOf (f.a1), pairOf (f.a2), s1, s2);
        out0[i] = y.lane0();
        out1[i] = y.lane1();
        notFinite = notFinite + y * 0.0f;
    }

    if (! finite || ! (notFinite == notFinite).every())
    {
        processOneByOne (0, in0, out0, n);
        processOneByOne (1, in1, out1, n);
        return;
    }

    f.s1[0] = s1.lane0();
    f.s1[1] = s1.lane1();
    f.s2[0] = s2.lane0();
    f.s2[1] = s2.lane1();
}

bool ZephSideChainFilter::hasWideLanes() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports ("avx");
}

#pragma once

// Four floats in one SSE2 register (every x86-64 processor has SSE2), with the few operations
// the gain computer needs, so that its maths is written once and runs on one channel, on both
// channels of a sample, or on four samples of a channel at a time. Comparisons give lane masks;
// `select` picks per lane, so the follower needs no branches.

#include <juce_core/juce_core.h>

#include <emmintrin.h>

#include <cmath>
#include <cstdint>

struct ZephMask
{
    __m128 bits;

    static ZephMask all() noexcept { return { _mm_castsi128_ps (_mm_set1_epi32 (-1)) }; }

    friend ZephMask operator& (ZephMask a, ZephMask b) noexcept { return { _mm_and_ps (a.bits, b.bits) }; }
    friend ZephMask operator| (ZephMask a, ZephMask b) noexcept { return { _mm_or_ps (a.bits, b.bits) }; }
    friend ZephMask operator^ (ZephMask a, ZephMask b) noexcept { return { _mm_xor_ps (a.bits, b.bits) }; }

    // a and not b
    friend ZephMask andNot (ZephMask a, ZephMask b) noexcept { return { _mm_andnot_ps (b.bits, a.bits) }; }

    // The mask of the lanes set in the low four bits of `lanes`.
    static ZephMask ofLanes (int lanes) noexcept
    {
        return { _mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_and_si128 (_mm_set1_epi32 (lanes), _mm_setr_epi32 (1, 2, 4, 8)),
                                                    _mm_setr_epi32 (1, 2, 4, 8))) };
    }

    int lanes() const noexcept { return _mm_movemask_ps (bits); }
    bool any() const noexcept { return _mm_movemask_ps (bits) != 0; }
    bool every() const noexcept { return _mm_movemask_ps (bits) == 15; }
};

struct ZephVec
{
    __m128 v;

    ZephVec() noexcept = default;
    ZephVec (__m128 x) noexcept : v (x) {}
    ZephVec (float x) noexcept : v (_mm_set1_ps (x)) {}

    static ZephVec load (const float* p) noexcept { return _mm_loadu_ps (p); }
    void store (float* p) const noexcept { _mm_storeu_ps (p, v); }

    // Lanes {a, b, a, b}: two channels of one sample.
    static ZephVec pair (float a, float b) noexcept { return _mm_setr_ps (a, b, a, b); }

    float lane0() const noexcept { return _mm_cvtss_f32 (v); }
    float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    template <int lane>
    ZephVec broadcast() const noexcept { return _mm_shuffle_ps (v, v, _MM_SHUFFLE (lane, lane, lane, lane)); }

    friend ZephVec operator+ (ZephVec a, ZephVec b) noexcept { return _mm_add_ps (a.v, b.v); }
    friend ZephVec operator- (ZephVec a, ZephVec b) noexcept { return _mm_sub_ps (a.v, b.v); }
    friend ZephVec operator* (ZephVec a, ZephVec b) noexcept { return _mm_mul_ps (a.v, b.v); }
    friend ZephVec operator/ (ZephVec a, ZephVec b) noexcept { return _mm_div_ps (a.v, b.v); }
    ZephVec operator-() const noexcept { return _mm_xor_ps (v, _mm_set1_ps (-0.0f)); }

    friend ZephMask operator< (ZephVec a, ZephVec b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
    friend ZephMask operator<= (ZephVec a, ZephVec b) noexcept { return { _mm_cmple_ps (a.v, b.v) }; }
    friend ZephMask operator> (ZephVec a, ZephVec b) noexcept { return { _mm_cmpgt_ps (a.v, b.v) }; }
    friend ZephMask operator>= (ZephVec a, ZephVec b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }
    friend ZephMask operator== (ZephVec a, ZephVec b) noexcept { return { _mm_cmpeq_ps (a.v, b.v) }; }
};

// A constant in all four lanes, kept in memory: an instruction reads it as its operand, so
// it needs no register of its own (the compiler would otherwise rebuild it in the loops that
// use the most registers).
struct ZephConst
{
    alignas (16) float v[4];

    operator ZephVec() const noexcept { return _mm_load_ps (v); }
};

struct ZephIntConst
{
    alignas (16) int v[4];

    operator __m128i() const noexcept { return _mm_load_si128 (reinterpret_cast<const __m128i*> (v)); }
};

constexpr ZephConst splat (float x) noexcept { return { { x, x, x, x } }; }
constexpr ZephIntConst splat (int x) noexcept { return { { x, x, x, x } }; }

namespace ZephSimd
{
    inline ZephVec select (ZephMask m, ZephVec a, ZephVec b) noexcept
    {
        return _mm_or_ps (_mm_and_ps (m.bits, a.v), _mm_andnot_ps (m.bits, b.v));
    }

    // The lanes of a mask, 0 elsewhere.
    inline ZephVec onlyWhere (ZephMask m, ZephVec a) noexcept { return _mm_and_ps (m.bits, a.v); }

    // a < b ? a : b and a > b ? a : b, lane by lane (a lane that is not a number gives b).
    inline ZephVec min (ZephVec a, ZephVec b) noexcept { return _mm_min_ps (a.v, b.v); }
    inline ZephVec max (ZephVec a, ZephVec b) noexcept { return _mm_max_ps (a.v, b.v); }

    // The magnitude bits and-ed into the value's own register: andnot with the sign bit would
    // first copy the mask into a register of its own.
    inline ZephVec abs (ZephVec a) noexcept
    {
        static constexpr auto magnitudeBits = splat (0x7fffffff);
        return _mm_and_ps (a.v, _mm_castsi128_ps (magnitudeBits));
    }

    // A table of constants the optimiser cannot see into: GCC would rebuild each folded one from
    // a scalar at every use (a load and a shuffle) where registers run short; these are read
    // where they are used, through one pointer.
    template <typename Constant>
    forcedinline const Constant* opaque (const Constant* p) noexcept
    {
       #if defined (__GNUC__) && ! defined (__AVX__)
        asm ("" : "+r" (p));
       #endif
        return p;
    }

    // log2 x for x > 0, within 2.5e-5: the exponent, and a polynomial on the mantissa m in
    // [1, 2) written as log2 m = t q(t), t = m - 1, so that powers of two come out exact.
    // Zero and denormals give about -127, infinity 128.
    forcedinline ZephVec log2 (ZephVec x) noexcept
    {
        static constexpr auto mantissa = splat (0x007fffff), one = splat (0x3f800000), bias = splat (127);
        static constexpr ZephConst terms[] { splat (1.4420193f), splat (-0.70930493f), splat (0.41475961f),
                                             splat (-0.19140264f), splat (0.043928627f), splat (1.0f) };
        const auto* k = opaque (terms);
        const auto &c0 = k[0], &c1 = k[1], &c2 = k[2], &c3 = k[3], &c4 = k[4], &unity = k[5];

        const auto bits = _mm_castps_si128 (x.v);
        const ZephVec exponent = _mm_cvtepi32_ps (_mm_sub_epi32 (_mm_srli_epi32 (bits, 23), bias));
        const ZephVec m = _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, mantissa), one));
        const auto t = m - unity;
        const auto t2 = t * t;
        const auto q = (c0 + t * c1) + t2 * ((c2 + t * c3) + t2 * c4);
        return exponent + t * q;
    }

    // 2^x within 3e-6 (relative): rounded to an integer n and a fraction f in [-0.5, 0.5],
    // 2^f by a polynomial. Below -127 the result is 0, from 128 on infinity.
    forcedinline ZephVec exp2 (ZephVec x) noexcept
    {
        static constexpr auto bias = splat (127);
        static constexpr ZephConst terms[] { splat (0.99999928f), splat (0.69312179f), splat (0.24024744f),
                                             splat (0.055917859f), splat (0.0095701022f), splat (-127.0f), splat (128.0f) };
        const auto* k = opaque (terms);
        const auto &c0 = k[0], &c1 = k[1], &c2 = k[2], &c3 = k[3], &c4 = k[4], &lowest = k[5], &highest = k[6];

        const auto clamped = min (max (x, lowest), highest);
        const auto n = _mm_cvtps_epi32 (clamped.v);   // to the nearest integer
        const auto f = clamped - ZephVec (_mm_cvtepi32_ps (n));
        const auto f2 = f * f;
        const auto p = (c0 + f * c1) + f2 * ((c2 + f * c3) + f2 * c4);
        const ZephVec scale = _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, bias), 23));
        return p * scale;
    }

    inline ZephVec pow10 (ZephVec x) noexcept
    {
        static constexpr auto log2Of10 = splat (3.321928f);
        return exp2 (x * log2Of10);
    }

    inline float pow10 (float x) noexcept { return pow10 (ZephVec (x)).lane0(); }

    // Up to four values; the lanes past `count` are 0 when loading and left alone when storing.
    forcedinline ZephVec loadUpTo (const float* p, int count) noexcept
    {
        if (count >= 4)
            return ZephVec::load (p);

        float v[4] {};
        for (int i = 0; i < count; ++i)
            v[i] = p[i];
        return ZephVec::load (v);
    }

    forcedinline void storeUpTo (ZephVec x, float* p, int count) noexcept
    {
        if (count >= 4)
            return x.store (p);

        float v[4];
        x.store (v);
        for (int i = 0; i < count; ++i)
            p[i] = v[i];
    }

    // Calls f (i, n - i) for i = 0, 4, 8 ... < n. The last part, of fewer than four, apart:
    // in the loop the compiler knows n - i >= 4, and drops the partial loads and stores.
    template <typename F>
    forcedinline void inFours (int n, F&& f) noexcept
    {
        int i = 0;
        for (; n - i >= 4; i += 4)
            f (i, n - i);

        if (i < n)
            f (i, n - i);
    }

    // inFours with the loop unrolled twice, for short bodies whose loop counting weighs.
    template <typename F>
    forcedinline void inFoursUnrolled (int n, F&& f) noexcept
    {
        int i = 0;
        #pragma GCC unroll 2
        for (; n - i >= 4; i += 4)
            f (i, n - i);

        if (i < n)
            f (i, n - i);
    }

    // Whether no value is infinite or not a number. Values are mostly finite: the masks of
    // sixteen meet before one test.
    inline bool allFinite (const float* x, int n) noexcept
    {
        const auto finite = [x] (int i) { return abs (ZephVec::load (x + i)) <= 3.4028235e38f; };
        int i = 0;

        for (; i + 16 <= n; i += 16)
            if (! ((finite (i) & finite (i + 4)) & (finite (i + 8) & finite (i + 12))).every())
                return false;

        for (; i < n; ++i)
            if (! (std::abs (x[i]) <= 3.4028235e38f))
                return false;

        return true;
    }

    // Four samples of two channels a and b as the two channels of each sample, and back.
    struct Interleaved
    {
        ZephVec sample[4];

        static Interleaved of (ZephVec a, ZephVec b) noexcept
        {
            const auto lo = _mm_unpacklo_ps (a.v, b.v);   // a0 b0 a1 b1
            const auto hi = _mm_unpackhi_ps (a.v, b.v);   // a2 b2 a3 b3
            return { { _mm_movelh_ps (lo, lo), _mm_movehl_ps (lo, lo), _mm_movelh_ps (hi, hi), _mm_movehl_ps (hi, hi) } };
        }

        // One channel: each sample's value in every lane.
        static Interleaved of (ZephVec a) noexcept
        {
            return { { a.broadcast<0>(), a.broadcast<1>(), a.broadcast<2>(), a.broadcast<3>() } };
        }

        ZephVec first() const noexcept
        {
            const auto lo = _mm_movelh_ps (sample[0].v, sample[1].v);
            const auto hi = _mm_movelh_ps (sample[2].v, sample[3].v);
            return _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (2, 0, 2, 0));
        }

        ZephVec second() const noexcept
        {
            const auto lo = _mm_movelh_ps (sample[0].v, sample[1].v);
            const auto hi = _mm_movelh_ps (sample[2].v, sample[3].v);
            return _mm_shuffle_ps (lo, hi, _MM_SHUFFLE (3, 1, 3, 1));
        }
    };
}

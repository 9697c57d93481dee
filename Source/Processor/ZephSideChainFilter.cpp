#include "Processor/ZephSideChainFilter.h"

#include "Processor/ZephConstants.h"
#include "Processor/ZephVector.h"

#include <cmath>
#include <tuple>

ZephSideChainFilter::ZephSideChainFilter()
{
    install (highPassFilters, 2, makeCoefficients (highPass, 15.0f, 48000.0));
    install (bandPassFilters, 2, makeCoefficients (bandPass, 1000.0f, 48000.0));
    install (lowPassFilters, 2, makeCoefficients (lowPass, 20000.0f, 48000.0));
}

std::array<float, 5> ZephSideChainFilter::makeCoefficients (int type, float fc, double fs) noexcept
{
    const auto rate = (float) fs;

    // The design is unstable at and past Nyquist; a non-number falls back to the lowest corner.
    if (! (fc >= 1.0f))
        fc = std::isnan (fc) ? 15.0f : 1.0f;
    fc = std::min (fc, maxFrequencyRatio * rate);

    const auto K = std::tan (dPi * fc / rate);
    const auto k = 1.0f / K;

    switch (type)
    {
        case lowPass:
        {
            const auto n = 1.0f / (1.0f + 2.0f * k + k * k);
            return { n, 2.0f * n, n, 2.0f * (1.0f - k * k) * n, (1.0f - 2.0f * k + k * k) * n };
        }
        case bandPass:
        {
            const auto n = 1.0f / (1.0f + k + k * k);
            return { k * n, 0.0f, -k * n, (2.0f - 2.0f * k * k) * n, (1.0f - k + k * k) * n };
        }
        default:
        {
            const auto n = 1.0f / (1.0f + 2.0f * K + K * K);
            return { n, -2.0f * n, n, 2.0f * (K * K - 1.0f) * n, (1.0f - 2.0f * K + K * K) * n };
        }
    }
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

        // Without input the output is s1, and the state moves as s1' = s2 - a1 y, s2' = -a2 y.
        for (auto [response, v1, v2] : { std::tuple { pair.fromS1[ch], 1.0f, 0.0f }, std::tuple { pair.fromS2[ch], 0.0f, 1.0f } })
            for (int k = 0; k <= halfLength; ++k)
                response[k] = tick (0.0f, c[0], c[1], c[2], c[3], c[4], v1, v2);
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
    switch (type)
    {
        case highPass: activeFilters = &highPassFilters; break;
        case bandPass: activeFilters = &bandPassFilters; break;
        case lowPass:  activeFilters = &lowPassFilters; break;
        default: break;
    }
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
    if (ZephSimd::firstNonFinite (out, n) >= 0)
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
    if (n >= 16 && n <= 2 * halfLength)
        return processInHalves (in0, in1, out0, out1, n);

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

    if (ZephSimd::firstNonFinite (out0, n) >= 0 || ZephSimd::firstNonFinite (out1, n) >= 0)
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

// Both halves of a stretch at once, so that the filter's chain of dependent steps is half as
// long: lanes {0, 1} take the first half from the filters' state, lanes {2, 3} the second from
// silence. The first half's last state S then adds to the second half what it makes of the
// output free of input, S1 fromS1 + S2 fromS2, and to its last state.
void ZephSideChainFilter::processInHalves (const float* in0, const float* in1, float* out0, float* out1, int n) noexcept
{
    using namespace ZephSimd;
    auto& f = *activeFilters;
    const auto both = [] (const float* c) { return ZephVec (_mm_movelh_ps (ZephVec::load (c).v, ZephVec::load (c).v)); };
    const auto b0 = both (f.b0), b1 = both (f.b1), b2 = both (f.b2), a1 = both (f.a1), a2 = both (f.a2);
    const auto s1 = ZephVec::load (f.s1), s2 = ZephVec::load (f.s2);
    const int half = n / 2, second = n - half;
    const auto firstLanes = ZephMask::ofLanes (3);
    auto v1 = onlyWhere (firstLanes, s1), v2 = onlyWhere (firstLanes, s2);

    for (int i = 0; i < half; ++i)
    {
        const auto x = ZephVec (_mm_setr_ps (in0[i], in1[i], in0[half + i], in1[half + i]));
        const auto y = tick (x, b0, b1, b2, a1, a2, v1, v2);
        out0[i] = y.lane0();
        out1[i] = y.lane1();
        out0[half + i] = _mm_cvtss_f32 (_mm_movehl_ps (y.v, y.v));
        out1[half + i] = _mm_cvtss_f32 (_mm_shuffle_ps (y.v, y.v, _MM_SHUFFLE (3, 3, 3, 3)));
    }

    const auto S1 = v1, S2 = v2;

    // An odd stretch's second half is one longer.
    if (second > half)
    {
        const auto y = tick (ZephVec::pair (in0[n - 1], in1[n - 1]), b0, b1, b2, a1, a2, v1 = _mm_movehl_ps (v1.v, v1.v), v2 = _mm_movehl_ps (v2.v, v2.v));
        out0[n - 1] = y.lane0();
        out1[n - 1] = y.lane1();
    }
    else
    {
        v1 = _mm_movehl_ps (v1.v, v1.v);
        v2 = _mm_movehl_ps (v2.v, v2.v);
    }

    float* outs[] { out0 + half, out1 + half };
    const float first1[] { S1.lane0(), S1.lane1() }, first2[] { S2.lane0(), S2.lane1() };

    for (int ch = 0; ch < 2; ++ch)
        inFours (second, [&] (int i, int count)
        {
            const auto y = loadUpTo (outs[ch] + i, count) + ZephVec::load (f.fromS1[ch] + i) * first1[ch] + ZephVec::load (f.fromS2[ch] + i) * first2[ch];
            storeUpTo (y, outs[ch] + i, count);
        });

    const auto carried = [&] (int k, const float (*response)[halfLength + 4]) { return ZephVec::pair (response[0][k], response[1][k]); };
    const auto end1 = v1 + carried (second, f.fromS1) * S1 + carried (second, f.fromS2) * S2;
    const auto end2 = v2 - a2 * (carried (second - 1, f.fromS1) * S1 + carried (second - 1, f.fromS2) * S2);

    if (firstNonFinite (out0, n) >= 0 || firstNonFinite (out1, n) >= 0)
    {
        processOneByOne (0, in0, out0, n);
        processOneByOne (1, in1, out1, n);
        return;
    }

    end1.store (f.s1);
    end2.store (f.s2);
}

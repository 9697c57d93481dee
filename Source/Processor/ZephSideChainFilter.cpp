#include "Processor/ZephSideChainFilter.h"

#include "Processor/ZephConstants.h"
#include "Processor/ZephVector.h"

#include <cmath>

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

#include "Processor/ZephSideChainFilter.h"

#include "Processor/ZephConstants.h"
#include "Processor/ZephVector.h"

#include <cmath>

ZephSideChainFilter::ZephSideChainFilter()
{
    const auto makeOwn = [] (FilterPair& pair, const std::array<float, 5>& c)
    {
        for (auto& filter : pair)
        {
            filter.coefficients = new juce::dsp::IIR::Coefficients<float> (c[0], c[1], c[2], 1.0f, c[3], c[4]);
            filter.reset();
        }
    };

    makeOwn (highPassFilters, makeCoefficients (highPass, 15.0f, 48000.0));
    makeOwn (bandPassFilters, makeCoefficients (bandPass, 1000.0f, 48000.0));
    makeOwn (lowPassFilters, makeCoefficients (lowPass, 20000.0f, 48000.0));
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
    for (int ch = 0; ch < channels && ch < (int) pair.size(); ++ch)
    {
        auto* raw = pair[(size_t) ch].coefficients->getRawCoefficients();
        std::copy (c.begin(), c.end(), raw);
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

void ZephSideChainFilter::process (int channel, const float* in, float* out, int n) noexcept
{
    auto& filter = (*activeFilters)[(size_t) channel];

    for (int done = 0; done < n;)
    {
        const float* input[] { in + done };
        float* output[] { out + done };
        const juce::dsp::AudioBlock<const float> inputBlock (input, 1, (size_t) (n - done));
        juce::dsp::AudioBlock<float> outputBlock (output, 1, (size_t) (n - done));
        filter.process (juce::dsp::ProcessContextNonReplacing<float> (inputBlock, outputBlock));

        // From the first output that is not finite on, the filter starts again from rest.
        const auto bad = ZephSimd::firstNonFinite (out + done, n - done);
        if (bad < 0)
            break;

        out[done + bad] = 0.0f;
        filter.reset();
        done += bad + 1;
    }
}

void ZephSideChainFilter::snapToZero (int channels) noexcept
{
    for (int ch = 0; ch < channels && ch < 2; ++ch)
        (*activeFilters)[(size_t) ch].snapToZero();
}

void ZephSideChainFilter::reset() noexcept
{
    for (auto* pair : { &highPassFilters, &bandPassFilters, &lowPassFilters })
        for (auto& filter : *pair)
            filter.reset();
}

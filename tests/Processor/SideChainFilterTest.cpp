// The side-chain filters: magnitude at the corner for each type, stability near Nyquist,
// recovery from non-finite input, and redesign without allocation.

#include "Processor/ZephSideChainFilter.h"

#include "AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <limits>

namespace
{
    // Magnitude of the active filter of channel 0 at frequency f, measured on a sine after
    // the transient has died away.
    double measuredGain (ZephSideChainFilter& filter, double f, double fs)
    {
        filter.reset();
        const int settle = (int) fs;         // one second
        const int measure = (int) (fs / 2);
        double peakIn = 0.0, peakOut = 0.0;

        for (int i = 0; i < settle + measure; ++i)
        {
            const auto x = (float) std::sin (2.0 * 3.141592653589793 * f * i / fs);
            const auto y = filter.processSample (0, x);
            if (i >= settle)
            {
                peakIn = std::max (peakIn, (double) std::abs (x));
                peakOut = std::max (peakOut, (double) std::abs (y));
            }
        }

        return peakOut / peakIn;
    }

    double responseOf (const std::array<float, 5>& c, double f, double fs)
    {
        const auto z = std::polar (1.0, -2.0 * 3.141592653589793 * f / fs);
        const auto num = (double) c[0] + (double) c[1] * z + (double) c[2] * z * z;
        const auto den = 1.0 + (double) c[3] * z + (double) c[4] * z * z;
        return std::abs (num / den);
    }
}

TEST (SideChainFilter, MagnitudeAtTheCornerForEachType)
{
    struct Case { int type; float fc; double fs; double gainAtFc; };
    // High- and low-pass are second order with Q = 0.5 (-6.02 dB at fc); the band-pass has
    // its peak of 0 dB at fc.
    const Case cases[] = {
        { ZephSideChainFilter::highPass, 100.0f, 48000.0, 0.5 },
        { ZephSideChainFilter::highPass, 1000.0f, 44100.0, 0.5 },
        { ZephSideChainFilter::bandPass, 1000.0f, 48000.0, 1.0 },
        { ZephSideChainFilter::bandPass, 5000.0f, 96000.0, 1.0 },
        { ZephSideChainFilter::lowPass, 1000.0f, 48000.0, 0.5 },
        { ZephSideChainFilter::lowPass, 200.0f, 44100.0, 0.5 },
    };

    for (const auto& k : cases)
    {
        ZephSideChainFilter filter;
        filter.design (2, k.fc, k.fs);
        filter.select (k.type);
        EXPECT_NEAR (measuredGain (filter, k.fc, k.fs), k.gainAtFc, 0.01) << "type " << k.type << " fc " << k.fc;
        EXPECT_NEAR (responseOf (ZephSideChainFilter::makeCoefficients (k.type, k.fc, k.fs), k.fc, k.fs), k.gainAtFc, 1e-3);
    }

    // An octave away the band-pass has fallen, the high-pass passes the octave above.
    ZephSideChainFilter filter;
    filter.design (1, 1000.0f, 48000.0);
    filter.select (ZephSideChainFilter::bandPass);
    EXPECT_LT (measuredGain (filter, 4000.0, 48000.0), 0.3);
    filter.select (ZephSideChainFilter::highPass);
    EXPECT_GT (measuredGain (filter, 8000.0, 48000.0), 0.95);
}

TEST (SideChainFilter, OutOfRangeTypeKeepsThePair)
{
    ZephSideChainFilter filter;
    filter.select (ZephSideChainFilter::lowPass);
    filter.select (3);
    filter.select (-1);
    EXPECT_EQ (filter.activeFilters, &filter.lowPassFilters);
}

TEST (SideChainFilter, CornerStaysBelowNyquist)
{
    // 20 kHz at 32 kHz or 44.1 kHz would put the corner at or past Nyquist; it is limited to
    // 0.45 of the rate and every type stays stable (poles inside the unit circle).
    for (double fs : { 32000.0, 44100.0, 48000.0 })
        for (int type : { 0, 1, 2 })
        {
            const auto c = ZephSideChainFilter::makeCoefficients (type, 20000.0f, fs);
            const auto a1 = (double) c[3], a2 = (double) c[4];
            EXPECT_LT (std::abs (a2), 1.0) << fs << " type " << type;
            EXPECT_LT (std::abs (a1), 1.0 + a2) << fs << " type " << type;

            for (auto v : c)
                EXPECT_TRUE (std::isfinite (v));

            if (20000.0 > 0.45 * fs)
            {
                const auto limited = ZephSideChainFilter::makeCoefficients (type, (float) (0.45 * fs), fs);
                EXPECT_EQ (c, limited);
            }
        }
}

TEST (SideChainFilter, RecoversFromNonFiniteInput)
{
    for (int type : { 0, 1, 2 })
    {
        ZephSideChainFilter filter;
        filter.design (2, 1000.0f, 48000.0);
        filter.select (type);

        filter.processSample (1, std::numeric_limits<float>::infinity());
        filter.processSample (1, std::numeric_limits<float>::quiet_NaN());

        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (std::isfinite (filter.processSample (1, 0.5f))) << "type " << type << " sample " << i;
    }
}

TEST (SideChainFilter, RedesignDoesNotAllocate)
{
    ZephSideChainFilter filter;
    ZephTest::AllocationGuard guard;

    for (float fc : { 15.0f, 250.0f, 1000.0f, 19000.0f })
        for (int type : { 0, 1, 2 })
        {
            filter.design (2, fc, 44100.0);
            filter.select (type);
            filter.processSample (0, 0.25f);
            filter.snapToZero (2);
        }

    EXPECT_EQ (guard.allocations(), 0);
}

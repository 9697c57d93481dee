// The side-chain filters: magnitude at the corner for each type, stability near Nyquist,
// recovery from non-finite input, and redesign without allocation.

#include "Processor/ZephSideChainFilter.h"

#include "AllocationGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <limits>
#include <vector>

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

TEST (SideChainFilter, EveryCornerAtEveryRateKeepsItsPolesInsideTheUnitCircle)
{
    // Low corners at the highest rates put the poles within float rounding of the circle.
    for (double fs : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0, 352800.0, 384000.0 })
        for (int type : { 0, 1, 2 })
            for (float fc = 15.0f; fc <= 20000.0f; fc *= 1.01f)
            {
                const auto c = ZephSideChainFilter::makeCoefficients (type, fc, fs);
                const auto a1 = (double) c[3], a2 = (double) c[4];
                ASSERT_LT (std::abs (a2), 1.0) << fs << " type " << type << " fc " << fc;
                ASSERT_LT (std::abs (a1), 1.0 + a2) << fs << " type " << type << " fc " << fc;
                for (auto v : c)
                    ASSERT_TRUE (std::isfinite (v));
            }

    // Where the float formula alone fails, the corner stays where it was asked for.
    struct Case { int type; float fc; double gainAtFc; };
    for (const auto& k : { Case { ZephSideChainFilter::highPass, 15.0f, 0.5 }, Case { ZephSideChainFilter::bandPass, 15.0f, 1.0 },
                           Case { ZephSideChainFilter::lowPass, 20.0f, 0.5 } })
        EXPECT_NEAR (responseOf (ZephSideChainFilter::makeCoefficients (k.type, k.fc, 384000.0), k.fc, 384000.0), k.gainAtFc, 0.05) << k.type;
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

// Stretches of both channels run their four or eight segments at once and join them by the
// filter's response to each segment's last state: they must stay as near the filter made in double
// precision as the samples one by one do (whose own rounding grows with the poles' nearness
// to 1), for every type, odd and even lengths, and a stretch that meets a value that is not
// finite, and leave the state the samples leave. 200 samples and more take eight segments.
TEST (SideChainFilter, StretchesGiveWhatSamplesGive)
{
    struct Case { int type; float fc; int length; bool nonFinite; };
    const Case cases[] = {
        { 0, 100.0f, 256, false }, { 0, 15.0f, 255, false }, { 1, 1000.0f, 200, false },
        { 2, 19000.0f, 37, false }, { 2, 300.0f, 16, false }, { 0, 2000.0f, 256, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " at " << c.fc << ", " << c.length << " samples" << (c.nonFinite ? ", not finite" : ""));
        ZephSideChainFilter stretches, single;
        for (auto* f : { &stretches, &single })
        {
            f->design (2, c.fc, 48000.0);
            f->select (c.type);
        }

        std::vector<float> in[2], out[2];
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 8 * c.length; ++i)
                in[ch].push_back ((float) (0.8 * std::sin (0.013 * i * (ch + 1)) + 0.3 * std::sin (1.7 * i + ch)));
        if (c.nonFinite)
            in[1][(size_t) c.length + 5] = std::numeric_limits<float>::infinity();

        for (int ch = 0; ch < 2; ++ch)
            out[ch].resize (in[ch].size());

        for (size_t start = 0; start < in[0].size(); start += (size_t) c.length)
            stretches.process (in[0].data() + start, in[1].data() + start, out[0].data() + start, out[1].data() + start, c.length);

        // The filter in double precision, restarting where processSample does.
        const auto k = ZephSideChainFilter::makeCoefficients (c.type, c.fc, 48000.0);
        double s1[2] {}, s2[2] {}, singleError = 0.0, stretchError = 0.0;

        for (size_t i = 0; i < in[0].size(); ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const double x = in[ch][i];
                auto y = k[0] * x + s1[ch];
                s1[ch] = (k[1] * x + s2[ch]) - k[3] * y;
                s2[ch] = k[2] * x - k[4] * y;
                if (! std::isfinite (y))
                    y = s1[ch] = s2[ch] = 0.0;

                singleError = std::max (singleError, std::abs (single.processSample (ch, in[ch][i]) - y));
                stretchError = std::max (stretchError, std::abs (out[ch][i] - y));
            }

        EXPECT_LE (stretchError, 3.0 * singleError + 1.0e-6);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (stretches.activeFilters->s1[ch], single.activeFilters->s1[ch], 4.0 * singleError + 1.0e-6) << "channel " << ch;
            EXPECT_NEAR (stretches.activeFilters->s2[ch], single.activeFilters->s2[ch], 4.0 * singleError + 1.0e-6) << "channel " << ch;
        }
    }
}

// Where the processor has 256-bit registers, stretches of both channels run in them: the same
// operations lane by lane, so the same floats and states as in 128-bit registers, bit for bit,
// across stretches that carry the state on, stretches of every length the segments take (four of them below 128 samples, else eight), and
// one that meets a value that is not finite.
TEST (SideChainFilter, WideLanesGiveTheSameFloats)
{
    if (! ZephSideChainFilter::hasWideLanes())
        GTEST_SKIP() << "no 256-bit registers here";

    struct Case { int type; float fc; int length; bool nonFinite; };
    const Case cases[] = {
        { 0, 100.0f, 256, false }, { 0, 15.0f, 512, false }, { 1, 1000.0f, 200, false }, { 2, 19000.0f, 37, false },
        { 2, 300.0f, 16, false }, { 0, 40.0f, 24, false }, { 1, 5000.0f, 511, false }, { 0, 2000.0f, 256, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (::testing::Message() << "type " << c.type << " at " << c.fc << ", " << c.length << " samples" << (c.nonFinite ? ", not finite" : ""));
        ZephSideChainFilter narrow, wide;
        narrow.wideLanes = false;
        wide.wideLanes = true;
        std::vector<float> in[2], out[2][2];

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 6 * c.length; ++i)
                in[ch].push_back ((float) (0.8 * std::sin (0.011 * i * (ch + 1)) + 0.3 * std::sin (2.3 * i + ch)));
        if (c.nonFinite)
            in[0][(size_t) c.length * 2 + 9] = std::numeric_limits<float>::quiet_NaN();

        for (auto* f : { &narrow, &wide })
        {
            f->design (2, c.fc, 48000.0);
            f->select (c.type);
            auto& o = out[f == &wide ? 1 : 0];
            for (auto& channel : o)
                channel.resize (in[0].size());

            for (size_t start = 0; start < in[0].size(); start += (size_t) c.length)
                f->process (in[0].data() + start, in[1].data() + start, o[0].data() + start, o[1].data() + start, c.length);
        }

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (0, std::memcmp (out[0][ch].data(), out[1][ch].data(), out[0][ch].size() * sizeof (float))) << "channel " << ch;
            EXPECT_EQ (narrow.activeFilters->s1[ch], wide.activeFilters->s1[ch]) << "channel " << ch;
            EXPECT_EQ (narrow.activeFilters->s2[ch], wide.activeFilters->s2[ch]) << "channel " << ch;
        }
    }
}

// A stretch goes back sample by sample when any output is not finite: the check must find one
// such value wherever it lies (in the first values, between, among the last, or alone) and
// pass the largest finite ones.
TEST (SideChainFilter, TheFiniteCheckFindsEveryPosition)
{
    const float notFinite[] { std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::quiet_NaN() };

    for (int n : { 1, 3, 15, 16, 17, 37, 64, 512 })
    {
        SCOPED_TRACE (::testing::Message() << n << " values");
        std::vector<float> x ((size_t) n, std::numeric_limits<float>::max());
        x[0] = -std::numeric_limits<float>::max();
        EXPECT_TRUE (ZephSimd::allFinite (x.data(), n));

        for (auto value : notFinite)
            for (int at = 0; at < n; ++at)
            {
                auto y = x;
                y[(size_t) at] = value;
                EXPECT_FALSE (ZephSimd::allFinite (y.data(), n)) << "at " << at << ": " << value;
            }
    }
}

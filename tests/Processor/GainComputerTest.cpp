// The gain computer on its own: static curve, follower timing, hold, state clamps and the
// automatic release.

#include "Processor/ZephCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <tuple>

namespace
{
    float dbToAmp (double db) { return (float) std::pow (10.0, db / 20.0); }
    double ampToDb (double amp) { return 20.0 * std::log10 (amp); }
    float normalisedThreshold (float db) { return db * 0.010416667f + 1.0f; }

    // A compressor with instant follower times: it returns the static curve.
    void setCurve (ZephCompressor& c, float thresholdDb, float ratio, float knee)
    {
        c.knee.exchange (knee);
        c.setTreshold (normalisedThreshold (thresholdDb));
        c.setRatio (ratio);
    }

    double staticOutputDb (ZephCompressor& c, double inputDb)
    {
        const auto x = dbToAmp (inputDb);
        return ampToDb (x * c.calcAttenuator (x, 0));
    }
}

TEST (GainComputer, StaticCurveTable)
{
    struct Case { float thresholdDb, ratio, knee; double inputDb, outputDb; };

    // Knee 0.5 at -24 dB, ratio 4: the knee spans -33..-15 dB with the parabola
    // y = Q - (n - P)^2 / K, P = 0.90625, Q = 0.78125 (n = dB/96 + 1).
    const Case cases[] = {
        { -24.0f, 4.0f, 0.0f, -30.0, -30.0 },          // below threshold: untouched
        { -24.0f, 4.0f, 0.0f, -12.0, -21.0 },          // -24 + 12/4
        { -24.0f, 4.0f, 0.0f, 0.0, -18.0 },
        { 0.0f, 4.0f, 0.0f, 6.0, 1.5 },                // above 0 dB
        { -12.0f, 10000.0f, 0.0f, 0.0, -12.0 },        // infinite ratio: brick wall
        { -12.0f, -10000.0f, 0.0f, -3.0, -12.0 },      // past -999 is infinite too
        { -12.0f, 10000.0f, 0.0f, -20.0, -20.0 },
        { -24.0f, -1.0f, 0.0f, -12.0, -36.0 },         // negative ratio: louder in, softer out
        { -24.0f, -1.0f, 0.0f, 0.0, -48.0 },
        { -40.0f, 1.0f, 0.0f, -3.0, -3.0 },            // ratio 1: unity everywhere
        { -24.0f, 4.0f, 0.5f, -30.0, -30.1875 },       // inside the knee
        { -24.0f, 4.0f, 0.5f, -24.0, -25.6875 },
        { -24.0f, 4.0f, 0.5f, -15.0 + 1.0, -24.0 + 10.0 / 4.0 },  // past the knee: the line
        { -24.0f, 4.0f, 0.5f, -40.0, -40.0 },          // below the knee
        { -96.0f, 2.0f, 1.0f, -48.0, -72.0 },          // threshold at the floor: knee = line
        { -96.0f, 2.0f, 1.0f, -90.0, -93.0 },
    };

    for (const auto& c : cases)
    {
        ZephCompressor comp;
        setCurve (comp, c.thresholdDb, c.ratio, c.knee);
        EXPECT_NEAR (staticOutputDb (comp, c.inputDb), c.outputDb, 2.0e-3)
            << "threshold " << c.thresholdDb << " ratio " << c.ratio << " knee " << c.knee << " in " << c.inputDb;
    }
}

TEST (GainComputer, DerivedCurveValues)
{
    ZephCompressor c;
    setCurve (c, -24.0f, 10000.0f, 0.0f);
    EXPECT_EQ (c.slope.load(), 0.0f);
    EXPECT_EQ (c.oneMinusSlope.load(), 1.0f);
    EXPECT_EQ (c.kneeFactor.load(), 1.0f);

    // A negative ratio scales the knee: log10(|r| + 0.9) * 0.4940388 + 0.01.
    setCurve (c, -24.0f, -1.0f, 1.0f);
    const auto factor = std::log10 (1.9f) * 0.4940388f + 0.01f;
    EXPECT_NEAR (c.kneeFactor.load(), factor, 1e-6f);
    EXPECT_NEAR (c.effectiveKnee.load(), factor, 1e-6f);

}

// A glide sets the threshold at every sample: where it lands, the curve must be the one a
// compressor set there at once has, across the knee's cases (none, at the floor, regular).
TEST (GainComputer, GlideLandsOnTheCurveOfItsTarget)
{
    struct Case { float fromDb, toDb, ratio, knee; };
    const Case cases[] = {
        { -6.0f, -30.0f, 4.0f, 0.0f },
        { -30.0f, -3.0f, -2.0f, 0.0f },
        { -12.0f, -40.0f, 4.0f, 0.5f },
        { -48.0f, -96.0f, 2.0f, 1.0f },     // into the floor, where the knee is the line
        { -96.0f, -20.0f, 10000.0f, 1.0f },
    };

    for (const auto& c : cases)
    {
        ZephCompressor glided, direct;
        setCurve (glided, c.fromDb, c.ratio, c.knee);
        setCurve (direct, c.toDb, c.ratio, c.knee);

        constexpr int steps = 256;
        for (int i = 1; i <= steps; ++i)
            glided.setTreshold (normalisedThreshold (c.fromDb + (c.toDb - c.fromDb) * (float) i / steps));

        const auto what = ::testing::Message() << "from " << c.fromDb << " to " << c.toDb << " ratio " << c.ratio << " knee " << c.knee;
        using Field = std::atomic<float> Compressor_ALG::*;
        for (Field field : { &Compressor_ALG::kneeStartIn, &Compressor_ALG::kneeStartOut, &Compressor_ALG::kneeEndIn,
                             &Compressor_ALG::kneeEndOut, &Compressor_ALG::kneeA, &Compressor_ALG::kneeB, &Compressor_ALG::kneeC,
                             &Compressor_ALG::lineSlope, &Compressor_ALG::lineOffset, &Compressor_ALG::kneeStartAmp,
                             &Compressor_ALG::kneeEndAmp })
            EXPECT_EQ ((glided.*field).load(), (direct.*field).load()) << what;

        for (double db = -100.0; db <= 12.0; db += 4.0)
            EXPECT_EQ (glided.staticGain (dbToAmp (db)), direct.staticGain (dbToAmp (db))) << what << " in " << db;
    }
}

TEST (GainComputer, SilenceAndBadLevelsGiveUnityGain)
{
    for (int mode : { 0, 1 })
    {
        ZephCompressor c;
        c.setFollowerMode (mode);
        setCurve (c, -60.0f, 10000.0f, 1.92f);

        EXPECT_EQ (c.calcAttenuator (0.0f, 0), 1.0f) << "mode " << mode;
        EXPECT_EQ (c.staticGain (0.0f), 1.0f);
        EXPECT_EQ (c.staticGain (std::numeric_limits<float>::quiet_NaN()), 1.0f);

        // A non-finite level leaves a usable state behind.
        c.calcAttenuator (std::numeric_limits<float>::infinity(), 0);
        c.calcAttenuator (std::numeric_limits<float>::quiet_NaN(), 0);
        const auto g = c.calcAttenuator (dbToAmp (-6.0), 0);
        EXPECT_TRUE (std::isfinite (g));
        EXPECT_NEAR (ampToDb (dbToAmp (-6.0) * g), -60.0, 0.01) << "mode " << mode;
    }
}

TEST (GainComputer, StateClamps)
{
    struct Case { int mode; float state; float expected; };
    // The release step moves the state first; above 100 or not a number becomes 1, negative 0.
    const Case cases[] = {
        { 0, 500.0f, 1.0f },
        { 0, std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { 0, -5.0f, 0.0f },
        { 1, std::numeric_limits<float>::quiet_NaN(), 1.0f },
        { 1, -5.0f, 0.0f },
    };

    for (const auto& k : cases)
    {
        ZephCompressor c;
        c.setFollowerMode (k.mode);
        c.setDiode (-1.0f, 48000.0f);
        c.setAttackTime (10.0f, 48000.0f);
        c.setReleaseTime (100.0f, 48000.0f);

        auto& state = k.mode == 0 ? c.levelState[0] : c.gainState[0];
        state = k.state;
        c.calcAttenuator (0.0f, 0);
        EXPECT_EQ (state, k.expected) << "mode " << k.mode << " state " << k.state;
    }
}

TEST (GainComputer, AttackAndReleaseReachKnownValues)
{
    constexpr float fs = 48000.0f;
    const auto loud = dbToAmp (0.0);
    const auto target = dbToAmp (-18.0); // -24 dB threshold, ratio 4, 0 dB in

    struct Case { int mode; float diode, attackMs, releaseMs; int samples; bool release; };
    const Case cases[] = {
        { 1, -1.0f, 10.0f, 100.0f, 480, false },   // one time constant
        { 1, -0.5f, 10.0f, 100.0f, 960, false },   // diode -0.5 doubles the time
        { 1, -1.0f, 10.0f, 100.0f, 4800, true },
        { 1, -0.7f, 10.0f, 50.0f, 1000, true },
        { 0, -1.0f, 10.0f, 100.0f, 480, false },   // level follower: the level is smoothed
        { 0, -1.0f, 10.0f, 100.0f, 4800, true },
    };

    for (const auto& k : cases)
    {
        ZephCompressor c;
        c.setFollowerMode (k.mode);
        setCurve (c, -24.0f, 4.0f, 0.0f);
        c.setDiode (k.diode, fs);
        c.setAttackTime (k.attackMs, fs);
        c.setReleaseTime (k.releaseMs, fs);

        const auto a = std::exp ((double) k.diode / (k.attackMs * 0.001 * fs));
        const auto r = std::exp ((double) k.diode / (k.releaseMs * 0.001 * fs));
        double expectedGain;

        if (! k.release)
        {
            float g = 1.0f;
            for (int i = 0; i < k.samples; ++i)
                g = c.calcAttenuator (loud, 0);

            const auto decay = std::pow (a, k.samples);
            if (k.mode == 1)
                expectedGain = target + (1.0 - target) * decay;
            else
            {
                const auto level = loud * (1.0 - decay);
                const auto outDb = level > dbToAmp (-24.0) ? -24.0 + (ampToDb (level) + 24.0) / 4.0 : ampToDb (level);
                expectedGain = std::pow (10.0, outDb / 20.0) / level;
            }

            EXPECT_NEAR (g, expectedGain, 2e-4) << "attack, mode " << k.mode << " diode " << k.diode;
        }
        else
        {
            // Settle fully compressed, then release into silence.
            c.setAttackTime (0.0f, fs);
            c.calcAttenuator (loud, 0);
            float g = 1.0f;
            const auto quiet = k.mode == 1 ? 0.0f : dbToAmp (-60.0);
            for (int i = 0; i < k.samples; ++i)
                g = c.calcAttenuator (quiet, 0);

            const auto decay = std::pow (r, k.samples);
            if (k.mode == 1)
                expectedGain = 1.0 - (1.0 - target) * decay;
            else
            {
                const auto level = quiet + (loud - quiet) * decay;
                const auto outDb = level > dbToAmp (-24.0) ? -24.0 + (ampToDb (level) + 24.0) / 4.0 : ampToDb (level);
                expectedGain = std::pow (10.0, outDb / 20.0) / level;
            }

            EXPECT_NEAR (g, expectedGain, 2e-4) << "release, mode " << k.mode << " diode " << k.diode;
        }
    }
}

TEST (GainComputer, ZeroTimeReachesTargetInOneSample)
{
    for (int mode : { 0, 1 })
    {
        ZephCompressor c;
        c.setFollowerMode (mode);
        setCurve (c, -24.0f, 4.0f, 0.0f);
        c.setDiode (-1.0f, 48000.0f);
        c.setAttackTime (0.0f, 48000.0f);
        c.setReleaseTime (0.0005f, 48000.0f); // below 0.001 ms counts as 0

        EXPECT_EQ (c.attackCoef, 0.0f);
        EXPECT_EQ (c.releaseCoef, 0.0f);
        EXPECT_NEAR (c.calcAttenuator (1.0f, 0), dbToAmp (-18.0), 1e-5f) << "mode " << mode;
        EXPECT_NEAR (c.calcAttenuator (dbToAmp (-30.0), 0), 1.0f, 1e-6f) << "mode " << mode;
    }
}

TEST (GainComputer, HoldKeepsTheStateForExactlyHoldSamples)
{
    ZephCompressor c;
    setCurve (c, -24.0f, 4.0f, 0.0f);
    c.setDiode (-1.0f, 48000.0f);
    c.setAttackTime (0.0f, 48000.0f);
    c.setReleaseTime (10.0f, 48000.0f);
    c.setHoldTime (5.7f, 48000.0f); // truncated to 5 ms
    ASSERT_EQ (c.holdSamples, 240);

    const auto held = c.calcAttenuator (1.0f, 0);
    for (int i = 0; i < 240; ++i)
        ASSERT_EQ (c.calcAttenuator (0.0f, 0), held) << "sample " << i;

    EXPECT_GT (c.calcAttenuator (0.0f, 0), held);

    // Below 1 ms there is no hold.
    c.setHoldTime (0.9f, 48000.0f);
    EXPECT_EQ (c.holdSamples, 0);
}

TEST (GainComputer, AutomaticReleaseEngagement)
{
    constexpr float fs = 48000.0f;
    struct Case { float attackMs, releaseMs; bool engaged; bool longer; };
    const Case cases[] = {
        { 10.0f, 100.0f, true, true },    // slower than the 35 ms fast release
        { 10.0f, 20.0f, true, false },
        { 10.0f, 10.0005f, false, false }, // equal within 0.001 ms: plain release
    };

    for (const auto& k : cases)
    {
        ZephCompressor c;
        c.setDiode (-1.0f, fs);
        c.setAttackTime (k.attackMs, fs);
        c.setReleaseTime (k.releaseMs, fs);
        c.setAutoRelease (true, fs);

        EXPECT_EQ (c.autoReleaseEngaged, k.engaged) << k.releaseMs;
        EXPECT_FLOAT_EQ (c.fastCoef, std::exp (-1.0f / (0.035f * fs)));
        EXPECT_EQ (c.blendExponentSetting, 0.2f);
        if (k.engaged)
        {
            EXPECT_EQ (c.grAutoReleaseStep == &Follower_ALG::calcAutoReleaseGR_KNOB_MORE_THAN_10ms, k.longer);
        }

        c.setAutoRelease (false, fs);
        EXPECT_FALSE (c.autoReleaseEngaged);
    }

    // Release below 0.01 ms: the slow coefficient is that of 0.001 ms.
    ZephCompressor c;
    c.setDiode (-1.0f, fs);
    c.setAttackTime (10.0f, fs);
    c.setReleaseTime (0.005f, fs);
    c.setAutoRelease (true, fs);
    EXPECT_FLOAT_EQ (c.slowCoef, std::exp (-1.0f / (fs * 1.0e-6f)));
}

TEST (GainComputer, AutomaticReleaseStartsSlowAndSpeedsUp)
{
    constexpr float fs = 48000.0f;
    auto makeCompressor = [] (bool autoRelease)
    {
        auto c = std::make_unique<ZephCompressor>();
        setCurve (*c, -30.0f, 10.0f, 0.0f);
        c->setDiode (-1.0f, fs);
        c->setAttackTime (1.0f, fs);
        c->setReleaseTime (500.0f, fs);
        c->setAutoRelease (autoRelease, fs);
        return c;
    };

    auto plain = makeCompressor (false);
    auto automatic = makeCompressor (true);
    ASSERT_TRUE (automatic->autoReleaseEngaged);

    // Each automatic release starts at the set (slow) coefficient and blends towards the 35 ms
    // one as the state nears where the previous automatic release reached it, so it recovers
    // sooner than the plain follower.
    auto burstThenRecover = [] (ZephCompressor& c, int recoveryLimit)
    {
        for (int i = 0; i < 4800; ++i)
            c.calcAttenuator (1.0f, 0);
        const auto compressed = c.gainState[0];
        const auto first = c.calcAttenuator (0.0f, 0);
        int samples = 1;
        while (c.gainState[0] < 0.99f && samples < recoveryLimit)
        {
            c.calcAttenuator (0.0f, 0);
            ++samples;
        }
        return std::make_tuple (compressed, first, samples);
    };

    for (int burst = 0; burst < 3; ++burst)
    {
        const auto [compressedPlain, firstPlain, samplesPlain] = burstThenRecover (*plain, 1 << 20);
        const auto [compressedAuto, firstAuto, samplesAuto] = burstThenRecover (*automatic, 1 << 20);

        // The first release step uses the slow coefficient in both followers.
        EXPECT_NEAR (firstAuto, (compressedAuto - 1.0f) * automatic->slowCoef + 1.0f, 1e-5f);
        EXPECT_NEAR (firstPlain, (compressedPlain - 1.0f) * plain->releaseCoef + 1.0f, 1e-6f);
        EXPECT_LT (samplesAuto, samplesPlain) << "burst " << burst;
        EXPECT_GE (automatic->releaseCoefNow[0], automatic->fastCoef);
        EXPECT_LE (automatic->releaseCoefNow[0], automatic->slowCoef);
    }
}

TEST (GainComputer, FollowerModeChangeResetsOnlyCountedChannels)
{
    ZephCompressor c;
    c.channelCount = 1;
    c.gainState[0] = c.gainState[1] = 0.5f;
    c.levelState[0] = c.levelState[1] = 0.5f;

    c.setFollowerMode (0);
    EXPECT_EQ (c.levelState[0], 0.0f);
    EXPECT_EQ (c.levelState[1], 0.5f);
    EXPECT_EQ (c.releaseStartState[0], 0.0f);

    c.setFollowerMode (0); // unchanged: nothing reset
    c.levelState[0] = 0.3f;
    c.setFollowerMode (0);
    EXPECT_EQ (c.levelState[0], 0.3f);

    c.channelCount = 2;
    c.setFollowerMode (1);
    EXPECT_EQ (c.gainState[0], 1.0f);
    EXPECT_EQ (c.gainState[1], 1.0f);
    EXPECT_EQ (c.releaseStartState[1], 1.0f);
}

// The automatic release's guarded division, lane by lane: a divisor below 1.2e-37 or a
// quotient beyond 3.4e37 gives 3.4e37 with the quotient's sign, equal operands give 1, and
// every other lane its plain quotient, whatever the lanes beside it hold.
TEST (GainComputer, GuardedDivisionGuardsEachLaneWhateverItsNeighbours)
{
    constexpr float huge = 3.4028235e37f, inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    const struct { float a, b, expected; } cases[] = {
        { 3.0f, 7.0f, 3.0f / 7.0f },      // ordinary
        { -2.0f, 5.0f, -2.0f / 5.0f },
        { 0.25f, 0.25f, 1.0f },           // equal operands
        { 0.0f, 0.0f, 1.0f },
        { inf, inf, 1.0f },
        { -inf, -inf, 1.0f },
        { 1.0f, 0.0f, huge },             // divisor too small
        { -1.0f, 0.0f, -huge },
        { 1.0f, 1.0e-38f, huge },
        { 2.0f, -1.0e-38f, -huge },
        { 1.0e30f, 1.0e-8f, huge },       // quotient too large
        { -1.0e30f, 1.0e-8f, -huge },
        { inf, 2.0f, huge },
        { nan, 1.0f, nan },               // no guard for a quotient that is not a number
    };

    const float ordinaryA[4] { 0.5f, -3.0f, 7.0f, 1.0e-3f };
    const float ordinaryB[4] { 0.25f, 6.0f, -2.0f, 0.5f };

    for (const auto& k : cases)
        for (int lane = 0; lane < 4; ++lane)
        {
            SCOPED_TRACE (::testing::Message() << k.a << " / " << k.b << " in lane " << lane);
            float a[4], b[4], got[4];
            std::copy (ordinaryA, ordinaryA + 4, a);
            std::copy (ordinaryB, ordinaryB + 4, b);
            a[lane] = k.a;
            b[lane] = k.b;

            ZephFollowerMaths::guardedDivide (ZephVec::load (a), ZephVec::load (b)).store (got);

            for (int i = 0; i < 4; ++i)
            {
                const auto expected = i == lane ? k.expected : ordinaryA[i] / ordinaryB[i];
                if (std::isnan (expected))
                    EXPECT_TRUE (std::isnan (got[i])) << "lane " << i;
                else
                    EXPECT_EQ (got[i], expected) << "lane " << i;
            }
        }
}

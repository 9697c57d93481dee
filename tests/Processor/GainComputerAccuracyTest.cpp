// The gain computer against its formulas evaluated exactly (in double precision): the static
// curve over the whole range of threshold, ratio and knee through every way the engine
// evaluates it, and the follower's responses to steps and bursts in every kind of step, one
// channel at a time, both channels side by side, and in the feedback loop.

#include "Processor/PluginProcessor.h"
#include "Processor/ZephCompressor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <tuple>
#include <vector>

namespace
{
    constexpr double floorAmp = 1.5848926e-05;
    constexpr double huge = 3.4028235e37;

    double dbToAmp (double db) { return std::pow (10.0, db / 20.0); }

    // The static curve as its formulas say, in double precision, from the values the engine
    // holds (threshold, ratio and knee as floats).
    struct ExactCurve
    {
        double T, s, m, K, A = 0, B = 1, C = 0, startAmp, endAmp;

        ExactCurve (float treshold, float ratio, float kneeValue)
        {
            T = treshold;
            const double r = ratio;
            const bool infinite = std::abs (r) > 999.0;
            s = infinite ? 0.0 : 1.0 / r;
            m = infinite ? 1.0 : (r - 1.0) / r;
            const auto kneeFactor = r > 0.0 ? 1.0 : std::log10 (std::abs (r) + 0.9) * 0.4940388 + 0.01;
            K = (double) (float) ((float) kneeFactor * kneeValue);

            double startIn = T, endIn = T;
            if (K >= 0.001)
            {
                const auto h = K * 0.25 * m;
                startIn = T - h;
                endIn = T + h;
                if (T < 0.001)
                {
                    A = 0.0;
                    B = s;
                    C = m * T;
                }
                else
                {
                    const auto P = T + (2.0 - m) * K * 0.25;
                    const auto Q = T + (1.0 - m) * K * 0.25;
                    A = -1.0 / K;
                    B = 2.0 * P / K;
                    C = Q - P * P / K;
                }
            }

            startAmp = std::pow (10.0, 4.8 * startIn - 4.8);
            endAmp = std::pow (10.0, 4.8 * endIn - 4.8);
        }

        double gain (double x) const
        {
            const auto n = x >= floorAmp ? std::log10 (x) * 0.20833334 + 1.0 : 0.0;
            double y;
            if (x > startAmp && x < endAmp)
                y = (A * n + B) * n + C;
            else if (x >= endAmp && x > 0.0)
                y = n * s + m * T;
            else
                return 1.0;
            return std::pow (10.0, 4.8 * y - 4.8) / x;
        }
    };

    void setCurve (ZephCompressor& c, float thresholdDb, float ratio, float knee)
    {
        c.knee.exchange (knee);
        c.setTreshold (ZephTeskAudioProcessor::normalisedThreshold (thresholdDb));
        c.setRatio (ratio);
    }

    // Within 0.01 dB; gains below 1e-30 (more than 600 dB of reduction) only have to be tiny.
    ::testing::AssertionResult sameGain (double got, double exact)
    {
        if (exact < 1.0e-30)
            return got < 1.0e-29 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << got << " for " << exact;
        const auto dB = 20.0 * std::log10 (got / exact);
        if (std::abs (dB) <= 0.01)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << got << " for " << exact << ", " << dB << " dB";
    }
}

TEST (GainComputerAccuracy, StaticCurveWithinAHundredthOfADecibelEverywhere)
{
    const float thresholds[] = { -96.0f, -72.0f, -60.0f, -30.0f, -12.0f, -0.5f, 0.0f };
    const float ratios[] = { 1.0f, 1.2f, 2.0f, 4.0f, 10.0f, 50.0f, 10000.0f, -10000.0f, -100.0f, -10.0f, -1.0f, -0.5f, -0.1f };
    const float knees[] = { 0.0f, 0.001f, 0.1f, 0.5f, 1.0f, 1.92f };

    for (auto thresholdDb : thresholds)
        for (auto ratio : ratios)
            for (auto knee : knees)
            {
                ZephCompressor c;
                setCurve (c, thresholdDb, ratio, knee);
                const ExactCurve exact (c.treshold.load(), c.ratio.load(), knee);
                const auto& power = c.powerForm();

                for (double db = -120.0; db <= 24.0; db += 0.05)
                {
                    // Right at the knee's ends single and double precision may place an input
                    // on different sides; where the knee starts below the floor the curve jumps there.
                    const auto x = (float) dbToAmp (db);
                    if (std::abs (x / exact.startAmp - 1.0) < 1.0e-5 || std::abs (x / exact.endAmp - 1.0) < 1.0e-5)
                        continue;

                    const auto expected = exact.gain (x);
                    SCOPED_TRACE (::testing::Message() << "threshold " << thresholdDb << " ratio " << ratio << " knee " << knee << " input " << db << " dB");

                    // One value, four lanes at once, and the feedback routines' power form.
                    ASSERT_TRUE (sameGain (c.staticGain (x), expected));

                    float lanes[4];
                    const float four[4] { x, x * 1.01f, x * 0.99f, x * 1.02f };
                    c.curve.gain (ZephVec::load (four)).store (lanes);
                    for (int i = 0; i < 4; ++i)
                        ASSERT_TRUE (sameGain (lanes[i], exact.gain (four[i]))) << "lane " << i;

                    if (power.valid)
                    {
                        const auto pair = power.gain (c.curve, ZephVec::pair (x, four[1]));
                        ASSERT_TRUE (sameGain (pair.lane0(), expected));
                        ASSERT_TRUE (sameGain (pair.lane1(), exact.gain (four[1])));
                    }
                }
            }
}

// The power form takes one comparison for the lanes it applies to: a curve without knee starts
// its line where its knee would end. At one float below the knee's end a lane gets exactly 1,
// at the end itself the power, alone or beside a lane below; the power there is taken from
// the same form with the knee moved far down, where it surely applies.
TEST (GainComputerAccuracy, PowerFormAppliesFromTheKneesEndOn)
{
    const float thresholds[] = { -60.0f, -40.0f, -24.0f, -20.0f, -12.0f, -3.0f };
    const float ratios[] = { 1.5f, 2.0f, 4.0f, 10.0f, 50.0f };

    for (auto thresholdDb : thresholds)
        for (auto ratio : ratios)
        {
            SCOPED_TRACE (::testing::Message() << "threshold " << thresholdDb << " ratio " << ratio);
            ZephCompressor c;
            setCurve (c, thresholdDb, ratio, 0.0f);
            const auto& power = c.powerForm();
            ASSERT_TRUE (power.valid);
            ASSERT_TRUE ((c.curve.startAmp == c.curve.endAmp).every());

            auto lowered = c.curve;
            lowered.startAmp = lowered.endAmp = c.curve.endAmp * 0.5f;

            const auto end = c.curve.endAmp.lane0();
            const auto below = std::nextafter (end, 0.0f);
            const auto atEnd = power.gain (lowered, ZephVec (end)).lane0();
            ASSERT_NE (atEnd, 1.0f);

            EXPECT_EQ (power.gain (c.curve, ZephVec (below)).lane0(), 1.0f);
            EXPECT_EQ (power.gain (c.curve, ZephVec (end)).lane0(), atEnd);

            const auto mixed = power.gain (c.curve, ZephVec::pair (below, end));
            EXPECT_EQ (mixed.lane0(), 1.0f);
            EXPECT_EQ (mixed.lane1(), atEnd);
        }
}

//==============================================================================
namespace
{
    // The follower sample by sample as its formulas say, with the
    // coefficients the engine made, in single precision like the fields it keeps (so both settle
    // equally close to where a feedback loop comes to rest), but every power and logarithm
    // exact.
    struct ExactFollower
    {
        const ExactCurve& curve;
        bool gainFollower, engaged, longer;
        float attackCoef, releaseCoef, fast, slow, difference, setting;
        int holdSamples;

        float state, startState, coefNow, offset, scale, blend;
        int hold;

        // Starts from the state of one of the compressor's channels.
        ExactFollower (const ExactCurve& exactCurve, const ZephCompressor& c, int channel)
            : curve (exactCurve), gainFollower (c.followerMode.load() != 0), engaged (c.autoReleaseEngaged),
              longer (c.grAutoReleaseStep == &Follower_ALG::calcAutoReleaseGR_KNOB_MORE_THAN_10ms),
              attackCoef (c.attackCoef), releaseCoef (c.releaseCoef), fast (c.fastCoef), slow (c.slowCoef),
              difference (c.coefDifference), setting (c.blendExponentSetting), holdSamples (c.holdSamples),
              state (gainFollower ? c.gainState[channel] : c.levelState[channel]), startState (c.releaseStartState[channel]),
              coefNow (c.releaseCoefNow[channel]), offset (c.blendOffset[channel]), scale (c.blendScale[channel]),
              blend (c.blendExponent), hold (c.holdCounter[channel])
        {
        }

        // The automatic release's guarded division, of single-precision values like its fields.
        static float divide (float a, float b)
        {
            if (a == b)
                return 1.0f;
            const auto sign = (a < 0.0f) != (b < 0.0f) ? -1.0f : 1.0f;
            if (std::abs (b) < 1.1754944e-37f)
                return sign * (float) huge;
            const auto q = a / b;
            return std::abs (q) > (float) huge ? sign * (float) huge : q;
        }

        static float pow10 (float x) { return (float) std::pow (10.0, (double) x); }

        void attackBookkeeping (float X)
        {
            blend = setting;
            const auto A = pow10 (X * blend);
            const auto B = pow10 (startState * blend);
            offset = divide (A * fast - B * slow, difference);
            scale = divide (A - offset, slow);
            coefNow = divide (A - offset, scale);
        }

        void autoRelease (float x)
        {
            const auto c = coefNow;
            state = (state - x) * c + x;
            auto next = fast;
            const auto blended = [&] { return divide (pow10 (blend * state) - offset, scale); };

            if (longer)
            {
                if (c > fast)
                {
                    next = blended();
                    if (next > 1.0f || next < fast)
                        next = fast;
                }
                else
                {
                    startState = state;
                }
            }
            else if (c >= fast)
            {
                startState = state;
            }
            else
            {
                next = blended();
                if (next > 1.0f || next > fast)
                    next = fast;
            }

            coefNow = next;
        }

        double process (float level)
        {
            const auto target = gainFollower ? (float) curve.gain (level) : level;
            const bool attack = gainFollower ? target < state : target > state;

            if (attack)
            {
                state = (state - target) * attackCoef + target;
                if (engaged)
                    attackBookkeeping (state);
                hold = holdSamples;
            }
            else if (hold > 0)
            {
                --hold;
            }
            else if (gainFollower ? state < 1.0f : state > (float) floorAmp)
            {
                if (engaged)
                    autoRelease (target);
                else
                    state = (state - target) * releaseCoef + target;
            }

            if (! (state <= 100.0f))
                state = 1.0f;
            else if (state < 0.0f)
                state = 0.0f;

            return gainFollower ? state : curve.gain (state);
        }
    };

    // Steps down and up from silence and between levels, then noise bursts at random levels.
    std::vector<float> program (unsigned seed)
    {
        std::vector<float> x;
        std::mt19937 random (seed);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f), level (0.0f, 1.0f);

        for (auto [db, samples] : { std::pair { -80.0, 2400 }, { 0.0, 9600 }, { -60.0, 24000 }, { -6.0, 4800 }, { -30.0, 9600 } })
            x.insert (x.end(), (size_t) samples, (float) dbToAmp (db));

        for (int burst = 0; burst < 24; ++burst)
        {
            const auto amplitude = (float) dbToAmp (-50.0 + 50.0 * level (random));
            for (int i = 0; i < 2400; ++i)
                x.push_back (std::abs (noise (random)) * (i < 1200 ? amplitude : 0.001f));
        }
        return x;
    }

    struct FollowerCase
    {
        int followerMode;
        float attackMs, releaseMs, holdMs, diode;
        bool autoRelease;
    };

    // Both channels in use, as the processor sets them up, so that a change of follower mode
    // starts both afresh.
    void setFollower (ZephCompressor& c, const FollowerCase& k, float fs)
    {
        c.channelCount = 2;
        setCurve (c, -24.0f, 4.0f, 0.5f);
        c.setFollowerMode (k.followerMode);
        c.setDiode (k.diode, fs);
        c.setAttackTime (k.attackMs, fs);
        c.setReleaseTime (k.releaseMs, fs);
        c.setHoldTime (k.holdMs, fs);
        c.setAutoRelease (k.autoRelease, fs);
    }

    const FollowerCase followerCases[] = {
        { 1, 10.0f, 100.0f, 0.0f, -1.0f, false },
        { 1, 0.0f, 50.0f, 0.0f, -1.0f, false },     // instant attack
        { 1, 1.0f, 500.0f, 20.0f, -0.45f, false },  // hold
        { 1, 10.0f, 100.0f, 0.0f, -0.7f, true },    // automatic release, set release longer than 35 ms
        { 1, 2.0f, 20.0f, 0.0f, -1.0f, true },      // and shorter
        { 1, 5.0f, 300.0f, 5.0f, -0.45f, true },    // with hold
        { 0, 10.0f, 100.0f, 0.0f, -1.0f, false },   // level follower
        { 0, 1.0f, 500.0f, 20.0f, -0.7f, false },
        { 0, 10.0f, 100.0f, 0.0f, -0.7f, true },
        { 0, 2.0f, 20.0f, 5.0f, -1.0f, true },
    };

    ::testing::Message describe (const FollowerCase& k)
    {
        return ::testing::Message() << "follower " << k.followerMode << " attack " << k.attackMs << " release " << k.releaseMs
                                    << " hold " << k.holdMs << " diode " << k.diode << " auto " << k.autoRelease;
    }
}

namespace
{
    // Both channels' levels through the engine's stretches, of its own length and odd ones,
    // against expected (channel, sample): within the tolerance at every sample.
    template <typename Expected>
    void expectStretchesFollow (ZephCompressor& c, const std::vector<float>& left, const std::vector<float>& right, Expected&& expected,
                                const char* what, float tolerance = 1.0e-4f)
    {
        for (size_t start = 0, n = 256; start < left.size(); start += n, n = n == 256 ? 37 : 256)
        {
            n = std::min (n, left.size() - start);
            const float* levels[] { left.data() + start, right.data() + start };
            float out[2][256];
            float* outs[] { out[0], out[1] };
            ZephCompressor::Lanes (c, 2).process (levels, outs, (int) n);

            for (size_t i = 0; i < n; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_NEAR (out[ch][i], expected (ch, start + i), tolerance) << what << "channel " << ch << " sample " << start + i;
        }
    }

    // The feedback loop, each level heard times the gain of the sample before, against a loop
    // of heard (channel, level) gains: within the tolerance at every sample.
    template <typename Heard>
    void expectFeedbackFollows (ZephCompressor& c, const std::vector<float>& left, const std::vector<float>& right, Heard&& reference,
                                const char* what, float tolerance = 1.0e-4f)
    {
        float heard[2] { 1.0f, 1.0f };
        auto applied = ZephVec::pair (1.0f, 1.0f);
        const auto failedBefore = ::testing::Test::HasFailure();

        for (size_t start = 0; start < left.size() && (failedBefore || ! ::testing::Test::HasFailure()); start += 256)
        {
            const auto n = (int) std::min<size_t> (256, left.size() - start);
            applied = ZephCompressor::Lanes (c, 2).forEachSample (n, applied, [&] (int i, ZephVec gain, auto&& step)
            {
                const auto at = start + (size_t) i;
                const auto next = step (ZephVec::pair (left[at], right[at]) * gain);
                for (int ch = 0; ch < 2; ++ch)
                {
                    heard[ch] = reference (ch, (ch == 0 ? left : right)[at] * heard[ch]);
                    EXPECT_NEAR (ch == 0 ? next.lane0() : next.lane1(), heard[ch], tolerance) << what << "channel " << ch << " sample " << at;
                }
                return next;
            });
        }
    }

    // One follower setting at one rate against the exact follower, within 1e-4: one channel
    // sample by sample, both channels side by side in stretches, and the feedback loop.
    void expectFollowsExactly (const FollowerCase& k, float fs, const std::vector<float>& left, const std::vector<float>& right)
    {
        // One channel sample by sample.
        {
            ZephCompressor c;
            setFollower (c, k, fs);
            const ExactCurve curve (c.treshold.load(), c.ratio.load(), 0.5f);
            ExactFollower exact (curve, c, 0);

            for (size_t i = 0; i < left.size(); ++i)
                ASSERT_NEAR (c.calcAttenuator (left[i], 0), exact.process (left[i]), 1.0e-4) << "sample " << i;
        }

        // Both channels side by side, in stretches of the engine's length and odd ones.
        {
            ZephCompressor c;
            setFollower (c, k, fs);
            const ExactCurve curve (c.treshold.load(), c.ratio.load(), 0.5f);
            ExactFollower exact[] { { curve, c, 0 }, { curve, c, 1 } };

            expectStretchesFollow (c, left, right, [&] (int ch, size_t i) { return exact[ch].process ((ch == 0 ? left : right)[i]); }, "");
        }

        // The feedback loop: each level is heard times the gain of the sample before.
        {
            ZephCompressor c;
            setFollower (c, k, fs);
            const ExactCurve curve (c.treshold.load(), c.ratio.load(), 0.5f);
            ExactFollower exact[] { { curve, c, 0 }, { curve, c, 1 } };
            expectFeedbackFollows (c, left, right, [&] (int ch, float level) { return (float) exact[ch].process (level); }, "");
        }
    }
}

TEST (GainComputerAccuracy, StepResponsesWithinOneTenThousandthOfTheExactFollower)
{
    const auto left = program (1), right = program (2);

    for (const auto& k : followerCases)
    {
        SCOPED_TRACE (describe (k));
        expectFollowsExactly (k, 48000.0f, left, right);
    }
}

// The ends of the times' ranges and the longest hold, at the lowest and highest rates a host uses.
TEST (GainComputerAccuracy, FollowerAtTheEndsOfItsRangesFollowsTheExactFollower)
{
    const auto left = program (1), right = program (2);

    struct Case { float fs; FollowerCase follower; };
    std::vector<Case> cases;
    for (int mode : { 1, 0 })
        for (float fs : { 8000.0f, 768000.0f })
            for (auto [attack, release, hold] : { std::tuple { 0.0f, 0.0f, 0.0f }, { 250.0f, 2500.0f, 200.0f }, { 0.0f, 2500.0f, 0.0f } })
                cases.push_back ({ fs, { mode, attack, release, hold, -0.4f, false } });

    for (const auto& k : cases)
    {
        SCOPED_TRACE (describe (k.follower) << " at " << k.fs << " Hz");
        expectFollowsExactly (k.follower, k.fs, left, right);
        if (::testing::Test::HasFailure())
            return;
    }
}

// The automatic release at long settings: a coefficient within a few hundred thousandths of 1
// makes a release of very many tiny steps, in which every rounding of the coefficient adds up.
// The sample-by-sample path rounds as the formulas in floats do, and drifts from the exact
// follower by up to about 1e-2 here; the stretches and the feedback loop must give what it
// gives, not a rounding of their own: exactly where they keep the division, within 1e-4 where
// they fold it into the polynomial. Near a set release of 35 ms the set and the
// fast coefficients nearly agree and the bookkeeping itself is ill-conditioned: there too every
// path gives what the samples give. The program's steps keep their length in time at every
// rate, up to 400000 samples.
TEST (GainComputerAccuracy, LongAutomaticReleasesGiveInStretchesWhatSamplesGive)
{
    struct Row { float fs; FollowerCase follower; };
    const Row rows[] = {
        { 44100.0f, { 0, 250.0f, 2500.0f, 0.0f, -0.4f, true } },
        { 44100.0f, { 1, 250.0f, 2500.0f, 0.0f, -0.4f, true } },
        { 44100.0f, { 0, 250.0f, 800.0f, 0.0f, -1.0f, true } },
        { 44100.0f, { 0, 250.0f, 200.0f, 0.0f, -0.4f, true } },
        { 96000.0f, { 0, 250.0f, 1600.0f, 0.0f, -0.4f, true } },
        { 96000.0f, { 1, 250.0f, 2500.0f, 0.0f, -0.4f, true } },
        { 384000.0f, { 0, 250.0f, 2500.0f, 0.0f, -0.4f, true } },
        { 768000.0f, { 0, 250.0f, 2500.0f, 0.0f, -0.4f, true } },
        { 44100.0f, { 1, 250.0f, 2500.0f, 20.0f, -0.4f, true } },   // with hold
        { 48000.0f, { 0, 10.0f, 1000.0f, 5.0f, -0.45f, true } },
        { 44100.0f, { 0, 250.0f, 35.0f, 0.0f, -0.4f, true } },
        { 44100.0f, { 1, 250.0f, 35.0f, 0.0f, -0.4f, true } },
        { 96000.0f, { 0, 250.0f, 35.0f, 0.0f, -0.4f, true } },
        { 384000.0f, { 0, 250.0f, 35.0f, 0.0f, -0.4f, true } },
    };

    const auto atRate = [] (const std::vector<float>& x, float fs)
    {
        std::vector<float> y;
        const auto repeat = (size_t) std::max (1L, std::lround (fs / 48000.0f));
        for (size_t i = 0; i < 50400 && y.size() < 400000; ++i)
            y.insert (y.end(), repeat, x[i]);
        return y;
    };

    for (const auto& row : rows)
    {
        const auto& k = row.follower;
        SCOPED_TRACE (describe (k) << " at " << row.fs << " Hz");
        const auto left = atRate (program (1), row.fs), right = atRate (program (2), row.fs);
        const std::vector<float>* levels[] { &left, &right };

        ZephCompressor single;
        setFollower (single, k, row.fs);
        ASSERT_TRUE (single.autoReleaseEngaged);
        const ExactCurve curve (single.treshold.load(), single.ratio.load(), 0.5f);

        // Where stretches do not fold, they divide as the samples do: the same floats, so that
        // the output cannot depend on the host's block size at all.
        const auto tolerance = single.foldsBlend() ? 1.0e-4f : 0.0f;

        // Sample by sample, against the exact follower: the formulas in floats drift, but not
        // without bound.
        std::vector<float> expected[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            ExactFollower exact (curve, single, ch);
            for (size_t i = 0; i < left.size(); ++i)
            {
                const auto x = (*levels[ch])[i];
                expected[ch].push_back (single.calcAttenuator (x, ch));
                ASSERT_NEAR (expected[ch].back(), exact.process (x), 2.0e-2) << "channel " << ch << " sample " << i;
            }
        }

        // Stretches of the engine's length and odd ones.
        {
            ZephCompressor c;
            setFollower (c, k, row.fs);
            expectStretchesFollow (c, left, right, [&] (int ch, size_t i) { return expected[ch][i]; }, "stretch, ", tolerance);
        }

        // The feedback loop, each level heard times the gain of the sample before, against the
        // same loop sample by sample.
        {
            ZephCompressor samples, c;
            setFollower (samples, k, row.fs);
            setFollower (c, k, row.fs);
            expectFeedbackFollows (c, left, right, [&] (int ch, float level) { return samples.calcAttenuator (level, ch, true); }, "feedback, ", tolerance);
        }
    }
}

// A set release below 0.01 ms takes the slow coefficient of 0.001 ms, nearly 0: after an
// attack the automatic release starts about instantly and slows to the fast coefficient as the
// state nears where the last release was remembered. Evaluated in floats as written, the
// bookkeeping's offset rounds to A itself and the scale to 0, which freezes the state for a
// sample and then releases in 35 ms whatever the program. The release, one sample at a time
// and in a stretch, must follow the formulas in double precision.
TEST (GainComputerAccuracy, AutomaticReleaseFromTheShortestSetReleaseBlendsFromTheSlowCoefficient)
{
    constexpr int releaseSamples = 4000;

    for (int mode : { 1, 0 })
        for (float fs : { 44100.0f, 48000.0f, 96000.0f })
            for (float diode : { -1.0f, -0.7f, -0.4f })
                for (float releaseMs : { 0.0f, 0.005f })
                {
                    SCOPED_TRACE (::testing::Message() << "follower " << mode << " at " << fs << " Hz, diode " << diode << " release " << releaseMs);
                    const bool gainFollower = mode != 0;
                    const auto loud = 0.5f, quiet = 0.001f;
                    const auto start = gainFollower ? 1.0f : 0.0f, remembered = gainFollower ? 0.9f : 0.05f;

                    const auto setUp = [&] (ZephCompressor& c)
                    {
                        setFollower (c, { mode, 0.01f, releaseMs, 0.0f, diode, true }, fs);
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            (gainFollower ? c.gainState : c.levelState)[ch] = start;
                            c.releaseStartState[ch] = remembered;
                        }
                    };

                    ZephCompressor single, stretch;
                    setUp (single);
                    setUp (stretch);
                    ASSERT_TRUE (single.autoReleaseEngaged);
                    ASSERT_LT (single.slowCoef, 0.5f * single.fastCoef);

                    // The formulas in double precision, from the attack step on.
                    const double f = single.fastCoef, slow = single.slowCoef, k = single.blendExponentSetting;
                    const auto target = [&] (float x) { return gainFollower ? single.staticGain (x) : x; };
                    double X = (start - target (loud)) * single.attackCoef + target (loud);
                    const auto A = std::pow (10.0, k * X), B = std::pow (10.0, k * remembered);
                    const auto t = (A * f - B * slow) / (f - slow);
                    const auto v = (A - t) / slow;
                    double c = (A - t) / v;

                    std::vector<double> expected { X };
                    for (int i = 0; i < releaseSamples; ++i)
                    {
                        const double x = target (quiet);
                        X = (X - x) * c + x;
                        if (c >= f)
                            c = f;
                        else if (const auto next = (std::pow (10.0, k * X) - t) / v; next > 1.0 || next > f)
                            c = f;
                        else
                            c = next;
                        expected.push_back (X);
                    }

                    std::vector<float> levels (releaseSamples + 1, quiet);
                    levels[0] = loud;
                    std::vector<float> gains[2] { std::vector<float> (levels.size()), std::vector<float> (levels.size()) };
                    const float* in[] { levels.data(), levels.data() };
                    float* out[] { gains[0].data(), gains[1].data() };
                    ZephCompressor::Lanes (stretch, 2).process (in, out, (int) levels.size());

                    for (size_t i = 0; i < levels.size(); ++i)
                    {
                        const auto got = single.calcAttenuator (levels[i], 0);
                        const auto wanted = gainFollower ? expected[i] : (double) single.staticGain ((float) expected[i]);
                        ASSERT_NEAR (got, wanted, 1.0e-4) << "sample " << i;
                        ASSERT_NEAR (gains[0][i], wanted, 1.0e-4) << "stretch, sample " << i;
                    }
                }
}

// An attack that ends where the last automatic release reached the fast coefficient leaves a
// bookkeeping whose division degenerates (a scale of about 0): stretches must then release as
// the guarded division says, like the sample-by-sample path, not by a fold of 1 / 0.
TEST (GainComputerAccuracy, StretchesReleaseLikeSingleSamplesWhenTheBookkeepingDegenerates)
{
    constexpr float fs = 48000.0f;

    for (auto releaseMs : { 100.0f, 20.0f })
    {
        SCOPED_TRACE (::testing::Message() << "release " << releaseMs);
        ZephCompressor single, stretch;

        for (auto* c : { &single, &stretch })
        {
            setFollower (*c, { 1, 2.0f, releaseMs, 0.0f, -1.0f, true }, fs);
            const auto level = 0.5f;
            const auto target = c->staticGain (level);
            const auto attacked = (0.5f - target) * c->attackCoef + target;

            for (int ch = 0; ch < 2; ++ch)
            {
                c->gainState[ch] = 0.5f;
                c->releaseStartState[ch] = attacked;
            }
        }

        // The attack, the first release step (which makes the bookkeeping), then the rest.
        std::vector<float> levels (4096, 0.001f);
        levels[0] = 0.5f;
        std::vector<float> gains[2] { std::vector<float> (levels.size()), std::vector<float> (levels.size()) };

        for (auto [start, n] : { std::pair { 0, 2 }, { 2, (int) levels.size() - 2 } })
        {
            const float* in[] { levels.data() + start, levels.data() + start };
            float* out[] { gains[0].data() + start, gains[1].data() + start };
            ZephCompressor::Lanes (stretch, 2).process (in, out, n);

            if (start == 0)
            {
                ASSERT_LT (std::abs (stretch.blendScale[0]), 1.0f);
            }
        }

        for (size_t i = 0; i < levels.size(); ++i)
        {
            const auto expected = single.calcAttenuator (levels[i], 0);
            single.calcAttenuator (levels[i], 1);
            ASSERT_TRUE (std::isfinite (gains[0][i])) << "sample " << i;
            ASSERT_NEAR (gains[0][i], expected, 1.0e-6) << "sample " << i;
            ASSERT_EQ (gains[0][i], gains[1][i]) << "sample " << i;
        }
    }
}

// A stretch may start on a coefficient outside [0, 1], as a single sample's attack bookkeeping
// can leave it; its first release must then take the general step, which clamps the state,
// before the longer release's plain steps take the coefficient as known to lie in [0, 1].
// Fed forward and fed back, the stretch gives what single samples give.
TEST (GainComputerAccuracy, StretchesStartingOnAnUnusualCoefficientReleaseLikeSingleSamples)
{
    constexpr float fs = 48000.0f;
    struct Case { int followerMode; float state, coef; };
    const Case cases[] = {
        { 1, 0.5f, 3.0f }, { 1, 0.5f, 1.0e6f }, { 1, 0.5f, 0.5f },   // the gain follower overshoots below 0
        { 0, 0.5f, -1.0f }, { 0, 0.5f, -1.0e6f },                    // the level follower too
    };

    for (const auto& k : cases)
        for (bool feedback : { false, true })
        {
            SCOPED_TRACE (::testing::Message() << "follower " << k.followerMode << " coefficient " << k.coef << (feedback ? " feedback" : ""));
            ZephCompressor single, stretch;

            for (auto* c : { &single, &stretch })
            {
                setFollower (*c, { k.followerMode, 10.0f, 100.0f, 0.0f, -0.7f, true }, fs);
                ASSERT_EQ (c->stepKind(), ZephFollowerStep::autoLonger);
                c->blendExponent = c->blendExponentSetting;
                for (int ch = 0; ch < 2; ++ch)
                {
                    c->gainState[ch] = c->levelState[ch] = k.state;
                    c->releaseCoefNow[ch] = k.coef;
                    c->blendScale[ch] = 20.0f;   // folds
                    c->blendOffset[ch] = 0.0f;
                    c->releaseStartState[ch] = 1.0f;
                    c->lastAttackState[ch] = k.state;
                }
            }

            // Quiet, below the knee, so that both followers release from the first sample.
            std::vector<float> levels (256, 0.001f);
            std::vector<float> gains[2] { std::vector<float> (levels.size()), std::vector<float> (levels.size()) };
            const float* in[] { levels.data(), levels.data() };
            float* out[] { gains[0].data(), gains[1].data() };

            if (feedback)
            {
                ZephCompressor::Lanes (stretch, 2).forEachSample ((int) levels.size(), ZephVec (1.0f), [&] (int i, ZephVec gain, auto&& step)
                {
                    const auto next = step (ZephVec (levels[(size_t) i]) * gain);
                    gains[0][(size_t) i] = next.lane0();
                    gains[1][(size_t) i] = next.lane1();
                    return next;
                });
            }
            else
            {
                ZephCompressor::Lanes (stretch, 2).process (in, out, (int) levels.size());
            }

            float heard[2] { 1.0f, 1.0f };
            for (size_t i = 0; i < levels.size(); ++i)
                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto expected = single.calcAttenuator (levels[i] * heard[ch], ch, feedback);
                    heard[ch] = expected;
                    ASSERT_NEAR (gains[ch][i], expected, 1.0e-6) << "channel " << ch << " sample " << i;
                }

            // A level follower's gains stay at unity below the knee: its state shows the step.
            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_NEAR (stretch.gainState[ch], single.gainState[ch], 1.0e-6) << "channel " << ch;
                EXPECT_NEAR (stretch.levelState[ch], single.levelState[ch], 1.0e-6) << "channel " << ch;
            }
        }
}

// A follower that is releasing at the fast coefficient, with no attack yet behind it (as when
// the automatic release comes into use during a release), remembers its states as it goes.
// After a short attack, the next release blends until it passes the state the first one
// reached, and the coefficient is the fast one from there on. Stretches (both channels side
// by side, and the feedback loop) must clamp it as the exact follower does, in lanes that
// release together and beside lanes that attack (the right channel has short bursts).
TEST (GainComputerAccuracy, StretchesReachTheFastCoefficientLikeTheExactFollower)
{
    constexpr float fs = 48000.0f;
    const auto quiet = (float) dbToAmp (-60.0), loud = 1.0f;
    std::vector<float> left (2400, quiet);
    left.insert (left.end(), 48, loud);
    left.insert (left.end(), 14400, quiet);
    auto right = left;
    for (size_t i = 200; i + 16 < right.size(); i += 400)
        std::fill (right.begin() + (long) i, right.begin() + (long) i + 16, loud);

    const struct { FollowerCase follower; float state; } cases[] = {
        { { 1, 10.0f, 100.0f, 0.0f, -0.7f, true }, 0.25f },   // set release longer than the fast one
        { { 1, 2.0f, 20.0f, 0.0f, -1.0f, true }, 0.25f },     // and shorter
        { { 0, 10.0f, 100.0f, 0.0f, -0.7f, true }, 0.5f },    // level follower
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (describe (k.follower));

        for (bool feedback : { false, true })
        {
            SCOPED_TRACE (feedback ? "feedback" : "feed-forward");
            ZephCompressor c;
            setFollower (c, k.follower, fs);
            for (auto* state : { c.gainState, c.levelState })
                state[0] = state[1] = k.state;
            for (auto& coef : c.releaseCoefNow)
                coef = c.fastCoef;

            const ExactCurve curve (c.treshold.load(), c.ratio.load(), 0.5f);
            ExactFollower exact[] { { curve, c, 0 }, { curve, c, 1 } };
            float heard[2] { 1.0f, 1.0f };
            auto applied = ZephVec::pair (1.0f, 1.0f);
            bool blended = false, fastAfterBlend = false;

            for (size_t start = 0; start < left.size(); start += 64)
            {
                const auto n = (int) std::min<size_t> (64, left.size() - start);
                const float* levels[] { left.data() + start, right.data() + start };

                if (feedback)
                {
                    applied = ZephCompressor::Lanes (c, 2).forEachSample (n, applied, [&] (int i, ZephVec gain, auto&& step)
                    {
                        const auto next = step (ZephVec::pair (levels[0][i], levels[1][i]) * gain);
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            heard[ch] = (float) exact[ch].process (levels[ch][i] * heard[ch]);
                            EXPECT_NEAR (ch == 0 ? next.lane0() : next.lane1(), heard[ch], 1.0e-4) << "channel " << ch << " sample " << start + (size_t) i;
                        }
                        return next;
                    });
                }
                else
                {
                    float out[2][64];
                    float* outs[] { out[0], out[1] };
                    ZephCompressor::Lanes (c, 2).process (levels, outs, n);

                    for (int i = 0; i < n; ++i)
                        for (int ch = 0; ch < 2; ++ch)
                            ASSERT_NEAR (out[ch][i], exact[ch].process (levels[ch][i]), 1.0e-4) << "channel " << ch << " sample " << start + (size_t) i;
                }

                // The left channel's second release: blending, then at the fast coefficient.
                const auto coef = exact[0].coefNow;
                blended = blended || (start > 2448 && coef != c.fastCoef);
                fastAfterBlend = fastAfterBlend || (blended && coef == c.fastCoef && c.releaseCoefNow[0] == coef);
            }

            EXPECT_TRUE (fastAfterBlend);
        }
    }
}

// Below the knee the level follower's stretches give unity gains and carry only its state,
// several steps at once, or without the curve, skipping what a hold leaves alone: the state,
// the hold and the automatic release's values must come out as sample by sample, also where
// it falls to the floor (where it holds still), where a burst crosses the knee, where the
// attack is the slower one, with a hold and the automatic release (set longer and shorter
// than the fast one), and with the levels scaled as the feedback loop hears them.
TEST (GainComputerAccuracy, LevelFollowerStretchesBelowTheKneeCarryItsState)
{
    constexpr float fs = 48000.0f;
    constexpr double pi = 3.141592653589793;

    struct Signal { const char* name; float (*at) (int i, int ch); };
    const Signal signals[] = {
        { "tones", [] (int i, int ch) { return (float) std::abs (0.008 * std::sin (2.0 * pi * (ch == 0 ? 440.0 : 1010.0) * i / 48000.0)); } },
        { "to the floor", [] (int i, int ch) { return i < 3000 ? (ch == 0 ? 0.006f : 0.001f) : 0.0f; } },
        { "burst", [] (int i, int) { return (float) std::abs ((i / 4000 == 3 ? 0.5 : 0.005) * std::sin (2.0 * pi * 300.0 * i / 48000.0)); } },
    };

    struct Times { float attackMs, releaseMs, holdMs; bool autoRelease; float scale; };
    const Times times[] = { { 10.0f, 100.0f, 0.0f, false, 1.0f }, { 0.0f, 50.0f, 0.0f, false, 1.0f }, { 100.0f, 10.0f, 0.0f, false, 1.0f },
                            { 1.0f, 1000.0f, 0.0f, false, 0.5f }, { 10.0f, 100.0f, 20.0f, false, 1.0f }, { 10.0f, 100.0f, 20.0f, true, 0.5f },
                            { 2.0f, 20.0f, 5.0f, true, 1.0f }, { 10.0f, 100.0f, 0.0f, true, 1.0f } };

    for (const auto& s : signals)
        for (const auto& k : times)
        {
            SCOPED_TRACE (::testing::Message() << s.name << ", attack " << k.attackMs << " release " << k.releaseMs << " hold " << k.holdMs
                                               << " auto " << k.autoRelease << " scale " << k.scale);
            ZephCompressor single, stretch;
            for (auto* c : { &single, &stretch })
                setFollower (*c, { 0, k.attackMs, k.releaseMs, k.holdMs, -1.0f, k.autoRelease }, fs);

            constexpr int length = 48000 * 2;
            std::vector<float> levels[2];
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < length; ++i)
                    levels[ch].push_back (s.at (i, ch));

            for (int start = 0, n = 256; start < length; start += n, n = n == 256 ? 37 : 256)
            {
                n = std::min (n, length - start);
                const float* in[] { levels[0].data() + start, levels[1].data() + start };
                float scaled[2][256], out[2][256];
                float* outs[] { out[0], out[1] };
                ZephCompressor::Lanes lanes (stretch, 2);

                if (lanes.restsAtUnity (in, k.scale, n))
                {
                    std::fill (out[0], out[0] + n, 1.0f);
                    std::fill (out[1], out[1] + n, 1.0f);
                }
                else
                {
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                            scaled[ch][i] = in[ch][i] * k.scale;
                    const float* scaledIn[] { scaled[0], scaled[1] };
                    lanes.process (scaledIn, outs, n);
                }

                for (int i = 0; i < n; ++i)
                    for (int ch = 0; ch < 2; ++ch)
                        ASSERT_NEAR (out[ch][i], single.calcAttenuator (in[ch][i] * k.scale, ch), 1.0e-5) << "channel " << ch << " sample " << start + i;
            }

            // At the floor the two may stop a step apart.
            const auto floorStep = single.levelState[0] < 2.0f * _LOWEST_DBA ? (1.0f - single.releaseCoef) * _LOWEST_DBA : 0.0f;
            for (int ch = 0; ch < 2; ++ch)
            {
                EXPECT_NEAR (stretch.levelState[ch], single.levelState[ch], 2.0e-5 * single.levelState[ch] + floorStep) << "channel " << ch;
                EXPECT_EQ (stretch.holdCounter[ch], single.holdCounter[ch]) << "channel " << ch;

                if (k.autoRelease)
                {
                    EXPECT_NEAR (stretch.releaseCoefNow[ch], single.releaseCoefNow[ch], 1.0e-6) << "channel " << ch;
                    EXPECT_NEAR (stretch.releaseStartState[ch], single.releaseStartState[ch], 2.0e-5 * single.releaseStartState[ch] + floorStep) << "channel " << ch;
                }
            }
        }
}

namespace
{
    // A stretch's gains against the lone follower's, sample by sample, with the state it leaves
    // (the level to within a rounding, the hold exactly).
    void expectStepsAsSamples (ZephCompressor& single, const ZephCompressor& stretch, const float* const* in, float scale,
                               const float (&out)[2][64], int n)
    {
        for (int i = 0; i < n; ++i)
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto expected = single.calcAttenuator (in[ch][i] * scale, ch);
                if (std::isnan (expected))
                    EXPECT_TRUE (std::isnan (out[ch][i])) << "channel " << ch << " sample " << i;
                else
                    ASSERT_NEAR (out[ch][i], expected, 1.0e-5) << "channel " << ch << " sample " << i;
            }

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_NEAR (stretch.levelState[ch], single.levelState[ch], 2.0e-5 * single.levelState[ch]) << "channel " << ch;
            EXPECT_EQ (stretch.holdCounter[ch], single.holdCounter[ch]) << "channel " << ch;
        }
    }
}

// A stretch below the knee is only taken where every level is: one bad level (not a number,
// negative, infinite, past the knee) anywhere in it, in the first sixteen, on their edge or in
// the tail after the last sixteen, in either channel, must send it down the stepping path, so
// that it ends as sample by sample.
TEST (GainComputerAccuracy, OneBadLevelKeepsALevelFollowerStretchFromRestingBelowTheKnee)
{
    constexpr float fs = 48000.0f;
    const float bad[] = { std::numeric_limits<float>::quiet_NaN(), -1.0e-3f, -0.0f, std::numeric_limits<float>::infinity(), 0.5f };
    const int positions[] = { 0, 15, 16, 31, 32, 36 };

    for (const auto value : bad)
        for (const auto at : positions)
            for (int badChannel = 0; badChannel < 2; ++badChannel)
            {
                SCOPED_TRACE (::testing::Message() << "level " << value << " at " << at << " channel " << badChannel);
                ZephCompressor single, stretch;
                for (auto* c : { &single, &stretch })
                    setFollower (*c, { 0, 10.0f, 100.0f, 20.0f, -1.0f, true }, fs);

                // Quiet, 64 samples, the 37 with the bad level, 64 quiet again.
                for (const int n : { 64, 37, 64 })
                {
                    const bool withBad = n == 37;
                    std::vector<float> levels[2];
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                            levels[ch].push_back (withBad && ch == badChannel && i == at ? value : 0.004f + 0.002f * (float) ((i + ch) % 5));

                    const float* in[] { levels[0].data(), levels[1].data() };
                    float out[2][64];
                    float* outs[] { out[0], out[1] };
                    {
                        ZephCompressor::Lanes lanes (stretch, 2);
                        if (lanes.restsAtUnity (in, 1.0f, n))
                            for (auto* o : outs)
                                std::fill (o, o + n, 1.0f);
                        else
                            lanes.process (in, outs, n);
                    }

                    expectStepsAsSamples (single, stretch, in, 1.0f, out, n);
                }
            }
}

// The engine's detector pass hands a stretch the highest of its levels (magnitudes) and whether
// one is not a number, found while making them: the level follower's stretch must still rest
// below the knee only where every level, times the scale, does, and otherwise end as sample by
// sample. One bad level (not a number, infinite, past the knee) or none, in either channel, at
// the scales the feed-forward and the feedback routines hear.
TEST (GainComputerAccuracy, KnownLevelsRestALevelFollowerStretchOnlyWhereEveryLevelIsBelowTheKnee)
{
    constexpr float fs = 48000.0f;
    const float values[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 0.5f, 0.005f };

    for (const auto value : values)
        for (const float scale : { 1.0f, 0.5f, 3.0f })
            for (int badChannel = 0; badChannel < 2; ++badChannel)
            {
                SCOPED_TRACE (::testing::Message() << "level " << value << " scale " << scale << " channel " << badChannel);
                ZephCompressor single, stretch;
                for (auto* c : { &single, &stretch })
                    setFollower (*c, { 0, 10.0f, 100.0f, 20.0f, -1.0f, true }, fs);

                bool rested[3] {};
                for (int k = 0; k < 3; ++k)
                {
                    const int n = k == 1 ? 37 : 64;
                    std::vector<float> levels[2];
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; ++i)
                            levels[ch].push_back (n == 37 && ch == badChannel && i == 21 ? value : 0.004f + 0.002f * (float) ((i + ch) % 5));

                    // As the detector pass finds them, four by four.
                    auto highest = ZephVec (0.0f);
                    bool notANumber = false;
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < n; i += 4)
                        {
                            const auto level = ZephSimd::loadUpTo (levels[ch].data() + i, n - i);
                            highest = ZephSimd::max (highest, level);
                            notANumber = notANumber || ! (level == level).every();
                        }

                    const float* in[] { levels[0].data(), levels[1].data() };
                    float scaled[2][64], out[2][64];
                    float* outs[] { out[0], out[1] };
                    {
                        ZephCompressor::Lanes lanes (stretch, 2);
                        lanes.knowLevels (highest, notANumber);
                        if ((rested[k] = lanes.restsAtUnity (in, scale, n)))
                        {
                            for (auto* o : outs)
                                std::fill (o, o + n, 1.0f);
                        }
                        else
                        {
                            for (int ch = 0; ch < 2; ++ch)
                                for (int i = 0; i < n; ++i)
                                    scaled[ch][i] = in[ch][i] * scale;
                            const float* scaledIn[] { scaled[0], scaled[1] };
                            lanes.processSteps (scaledIn, outs, n);
                        }
                    }

                    expectStepsAsSamples (single, stretch, in, scale, out, n);
                }

                // The quiet first stretch rests where the scale keeps it below the knee, the
                // second only without a bad level.
                EXPECT_EQ (rested[0], scale < 2.0f);
                EXPECT_EQ (rested[1], scale < 2.0f && value < 0.1f);
            }
}

// Stretches step both channels side by side, so that one channel may hold while the other
// releases or attacks: each must still step as it would alone in a stretch of its own. Two
// tones per channel, of different periods, hold each follower now and then let it release, at
// other times in either channel; quiet ones keep the level follower below the knee, loud ones
// keep the gain follower compressing. The gains and the state each leaves (hold, automatic
// release) must match the lone channel's: the hold counts exactly, the rest to within a
// rounding of the automatic release's coefficient, whose division the pair may take where the
// lone channel folds it.
TEST (GainComputerAccuracy, ChannelsSideBySideStepAsEachAlone)
{
    constexpr float fs = 48000.0f;
    constexpr double pi = 3.141592653589793;

    const struct { FollowerCase follower; double amplitude; } cases[] = {
        { { 0, 10.0f, 100.0f, 20.0f, -1.0f, true }, 0.025 },   // level follower below the knee, set release longer than the fast one
        { { 0, 2.0f, 20.0f, 5.0f, -1.0f, true }, 0.025 },      // and shorter
        { { 0, 10.0f, 100.0f, 20.0f, -1.0f, true }, 0.4 },     // level follower above the knee
        { { 1, 5.0f, 300.0f, 5.0f, -0.45f, true }, 0.4 },      // gain follower
        { { 1, 2.0f, 20.0f, 2.0f, -1.0f, true }, 0.4 },
    };

    for (const auto& k : cases)
    {
        SCOPED_TRACE (describe (k.follower) << " amplitude " << k.amplitude);
        ZephCompressor pair, alone[2];
        for (auto* c : { &pair, &alone[0], &alone[1] })
            setFollower (*c, k.follower, fs);

        constexpr int length = 48000;
        std::vector<float> levels[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto f = ch == 0 ? 440.0 : 554.37;
            for (int i = 0; i < length; ++i)
                levels[ch].push_back ((float) std::abs (k.amplitude * (std::sin (2.0 * pi * f * i / fs) + 0.5 * std::sin (2.0 * pi * 3.01 * f * i / fs))));
        }

        for (int start = 0, n = 256; start < length; start += n, n = n == 256 ? 37 : 256)
        {
            n = std::min (n, length - start);
            float out[2][256], outAlone[2][256];
            const float* in[] { levels[0].data() + start, levels[1].data() + start };
            float* outs[] { out[0], out[1] };
            ZephCompressor::Lanes (pair, 2).process (in, outs, n);

            for (int ch = 0; ch < 2; ++ch)
            {
                const float* one[] { in[ch], in[ch] };
                float* oneOut[] { outAlone[ch], outAlone[ch] };
                ZephCompressor::Lanes (alone[ch], 1).process (one, oneOut, n);
            }

            for (int i = 0; i < n; ++i)
                for (int ch = 0; ch < 2; ++ch)
                    ASSERT_NEAR (out[ch][i], outAlone[ch][i], 1.0e-6) << "channel " << ch << " sample " << start + i;

            for (int ch = 0; ch < 2; ++ch)
            {
                SCOPED_TRACE (::testing::Message() << "channel " << ch << " after sample " << start + n);
                const auto* state = k.follower.followerMode == 0 ? pair.levelState : pair.gainState;
                const auto* lone = k.follower.followerMode == 0 ? alone[ch].levelState : alone[ch].gainState;
                ASSERT_EQ (pair.holdCounter[ch], alone[ch].holdCounter[0]);
                ASSERT_NEAR (state[ch], lone[0], 1.0e-6 * lone[0]);
                ASSERT_NEAR (pair.releaseCoefNow[ch], alone[ch].releaseCoefNow[0], 1.0e-6);
                ASSERT_NEAR (pair.releaseStartState[ch], alone[ch].releaseStartState[0], 1.0e-6 * alone[ch].releaseStartState[0]);
            }
        }
    }
}

//==============================================================================
namespace
{
    // Glides the threshold through `thresholds` over a program of two channels: in stretches
    // of the engine's length and odd ones through `stretch`, and sample by sample (setTreshold,
    // then a step) through `single`, fed forward or in the feedback loop. Each stretch gain must
    // pass same (got, expected) against the single sample's.
    template <typename Same>
    ::testing::AssertionResult glideBothWays (ZephCompressor& single, ZephCompressor& stretch, const std::vector<float>& thresholds,
                                              const std::vector<float>& left, const std::vector<float>& right, bool feedback, Same&& same)
    {
        const auto length = (int) thresholds.size();
        auto heard = ZephVec::pair (1.0f, 1.0f), applied = heard;

        for (int start = 0, n = 256; start < length; start += n, n = n == 256 ? 37 : 256)
        {
            n = std::min (n, length - start);
            const float* in[] { left.data() + start, right.data() + start };
            float out[2][256];
            float* outs[] { out[0], out[1] };
            {
                ZephCompressor::Lanes lanes (stretch, 2);
                lanes.glide (thresholds.data() + start, n);
                if (feedback)
                    applied = lanes.forEachSample (n, applied, [&] (int i, ZephVec gain, auto&& step)
                    {
                        out[0][i] = gain.lane0();
                        out[1][i] = gain.lane1();
                        return step (ZephVec::pair (in[0][i], in[1][i]) * gain);
                    });
                else
                    lanes.process (in, outs, n);
            }
            stretch.setTreshold (thresholds[(size_t) (start + n - 1)]);

            for (int i = 0; i < n; ++i)
            {
                single.setTreshold (thresholds[(size_t) (start + i)]);
                const auto level = ZephVec::pair (in[0][i], in[1][i]);
                const auto expected = feedback ? heard : single.calcAttenuators (level);
                if (feedback)
                    heard = single.calcAttenuators (level * heard, true);

                for (int ch = 0; ch < 2; ++ch)
                {
                    const auto wanted = ch == 0 ? expected.lane0() : expected.lane1();
                    if (! same (out[ch][i], wanted))
                        return ::testing::AssertionFailure() << out[ch][i] << " for " << wanted << ", channel " << ch << " sample " << start + i;
                }
            }
        }

        return ::testing::AssertionSuccess();
    }
}

// While the threshold glides, stretches make each sample's curve from that sample's threshold
// instead of remaking the compressor's own: they must give what setTreshold and a step give
// sample by sample, fed forward and in the feedback loop, across the knee, into the floor and
// in every kind of follower step.
TEST (GainComputerAccuracy, StretchesGlidingTheThresholdGiveWhatSamplesGive)
{
    constexpr float fs = 48000.0f;
    struct Curve { float fromDb, toDb, ratio, knee; };
    const Curve curves[] = {
        { -12.0f, -40.0f, 4.0f, 0.5f },
        { -30.0f, -3.0f, -2.0f, 0.0f },
        { -60.0f, -96.0f, 2.0f, 1.0f },   // into the floor, where the knee is the line
        { -40.0f, -10.0f, 10000.0f, 1.0f },
    };
    const FollowerCase followers[] = { followerCases[0], followerCases[2], followerCases[3], followerCases[6], followerCases[9] };
    const auto left = program (3), right = program (4);
    constexpr int length = 24000, glideLength = 19000;

    for (const auto& curve : curves)
        for (const auto& k : followers)
            for (const bool feedback : { false, true })
            {
                SCOPED_TRACE (describe (k) << ", from " << curve.fromDb << " to " << curve.toDb << " ratio " << curve.ratio
                                           << " knee " << curve.knee << (feedback ? ", feedback" : ""));
                ZephCompressor single, stretch;
                for (auto* c : { &single, &stretch })
                {
                    setFollower (*c, k, fs);
                    setCurve (*c, curve.fromDb, curve.ratio, curve.knee);
                    c->effectiveKnee.exchange (c->knee.load() * c->kneeFactor.load());
                    c->prepCoefficients();
                }

                std::vector<float> thresholds;
                const auto from = ZephTeskAudioProcessor::normalisedThreshold (curve.fromDb), to = ZephTeskAudioProcessor::normalisedThreshold (curve.toDb);
                for (int i = 0; i < length; ++i)
                    thresholds.push_back (i < glideLength ? from + (to - from) * (float) (i + 1) / glideLength : to);

                // The same floats, but where the automatic release folds its division.
                ASSERT_TRUE (glideBothWays (single, stretch, thresholds, left, right, feedback, [&] (float got, float expected)
                {
                    return std::abs ((double) got - (double) expected) <= (k.autoRelease ? 1.0e-5 : 0.0);
                }));
            }
}

// In the feedback loop a curve without knee takes the power form of its slope, scaled for its
// threshold, where its threshold lies above the floor, and the log-domain curve where it reaches
// the floor. A glide through the floor crosses from one to the other inside a stretch: each
// sample must take the form a single sample takes after setTreshold (fed forward, both take the
// log-domain curve).
TEST (GainComputerAccuracy, GlidesThroughTheFloorTakeEachSamplesFormOfTheCurve)
{
    constexpr float fs = 48000.0f;
    const auto left = program (5), right = program (6);
    constexpr int length = 4000;
    const auto from = ZephTeskAudioProcessor::normalisedThreshold (-90.0f), to = ZephTeskAudioProcessor::normalisedThreshold (-100.0f);

    std::vector<float> thresholds;
    for (int i = 0; i < length; ++i)
        thresholds.push_back (from + (to - from) * (float) (i + 1) / length);

    for (const bool feedback : { false, true })
    {
        SCOPED_TRACE (feedback ? "feedback" : "feed-forward");
        ZephCompressor single, stretch;
        for (auto* c : { &single, &stretch })
        {
            setFollower (*c, followerCases[0], fs);
            c->knee.exchange (0.0f);
            c->effectiveKnee.exchange (0.0f);
            c->setTreshold (from);
        }

        bool powered = false, logDomain = false;
        ASSERT_TRUE (glideBothWays (single, stretch, thresholds, left, right, feedback, [&] (float got, float expected)
        {
            (single.powerForm().valid ? powered : logDomain) = true;
            return got == expected;
        }));

        EXPECT_TRUE (! feedback || (powered && logDomain));
    }
}

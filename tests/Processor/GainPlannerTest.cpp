// The look-ahead gain planners on their own: ramps that arrive on the sample that caused
// them, the minimum of overlapping ramps, nothing planned for rising gains; and the planner of
// the audio path against the plain one over long random runs.

#include "Processor/ZephGainPlanner.h"
#include "Processor/ZephGainPlannerReference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
    // Drives a planner the way the processor does: the write position advances by one per
    // sample, the lead position is `lead` samples ahead of it.
    template <typename Planner>
    class Drive
    {
    public:
        Drive (int n, int leadSamples) : N (n), lead (leadSamples) { planner.prepare (n); }

        // Plans gain g for the detector sample `lead` ahead; returns the gain output now.
        float step (float g)
        {
            const auto k = (w + lead) % N;
            const auto out = planner.process (g, w, k, lead);
            w = (w + 1) % N;
            ++t;
            return out;
        }

        Planner planner;
        int N, lead, w = 0;
        long t = 0;
    };

    // The lead glides like the processor's: a float value stepped towards an integer target and
    // rounded, landing exactly on the target.
    struct LeadGlide
    {
        void towards (int target, double samples)
        {
            leadTarget = target;
            leadNow = (float) lead;
            leadStep = (float) ((target - lead) / samples);
        }

        bool gliding() const { return lead != leadTarget; }

        void step (int lowest, int highest)
        {
            if (! gliding())
                return;

            leadNow += leadStep;
            auto next = (int) std::nearbyint (leadNow);
            if ((leadStep > 0.0f && next >= leadTarget) || (leadStep < 0.0f && next <= leadTarget))
            {
                next = leadTarget;
                leadNow = (float) leadTarget;
            }
            lead = std::clamp (next, lowest, highest);
        }

        int lead = 0, leadTarget = 0;
        float leadNow = 0.0f, leadStep = 0.0f;
    };

    template <typename Planner>
    class GainPlanner : public ::testing::Test {};

    using Planners = ::testing::Types<ZephGainPlannerReference, ZephGainPlanner>;
    TYPED_TEST_SUITE (GainPlanner, Planners);
}

TYPED_TEST (GainPlanner, AStepDownRampsOverTheLeadAndArrivesOnItsOwnSample)
{
    for (int lead : { 1, 2, 7, 100 })
    {
        Drive<TypeParam> d (1000, lead);
        for (int i = 0; i < 50; ++i)
            ASSERT_EQ (d.step (1.0f), 1.0f);

        // Gain 0.25 from the detector sample seen at t0 on: the sample it belongs to comes out
        // `lead` samples later, and the gain falls to it in a straight line.
        const auto slope = (0.25f - 1.0f) / (float) lead;
        for (int j = 0; j <= 3 * lead; ++j)
        {
            const auto out = d.step (0.25f);
            const auto expected = j >= lead ? 0.25f : 1.0f + (float) j * slope;
            ASSERT_NEAR (out, expected, 1e-6f) << "lead " << lead << " j " << j;
        }
    }
}

TYPED_TEST (GainPlanner, ASteeperSecondDipTakesOverAndTheLowerRampWins)
{
    constexpr int lead = 100;
    Drive<TypeParam> d (1000, lead);

    // First dip to 0.8 at t = 0, held; a second dip to 0.2 at t = 30, steeper from where
    // the output is then, replaces the first ramp.
    std::vector<float> out;
    for (int t = 0; t < 300; ++t)
        out.push_back (d.step (t < 30 ? 0.8f : 0.2f));

    const auto first = [] (int n) { return n >= lead ? 0.8f : 1.0f + (float) n * (0.8f - 1.0f) / lead; };
    const auto at30 = first (30);
    const auto second = [at30] (int n) { return n >= 30 + lead ? 0.2f : at30 + (float) (n - 30) * (0.2f - at30) / lead; };

    for (int n = 0; n < 300; ++n)
    {
        const auto expected = n < 30 ? first (n) : std::min (first (n), second (n));
        ASSERT_NEAR (out[(size_t) n], expected, 1e-5f) << n;
    }
    EXPECT_EQ (out[30 + lead], 0.2f);
}

TYPED_TEST (GainPlanner, ALaterDipLessSteepIsAppendedAfterTheFirst)
{
    constexpr int lead = 100;
    Drive<TypeParam> d (1000, lead);

    // 0.5 at t = 0 (ramp 1 -> 0.5 over 0..100); 0.4 at t = 50: from the output position the
    // line to it is less steep than the running ramp, so it starts where that ramp ends.
    std::vector<float> out;
    for (int t = 0; t < 300; ++t)
        out.push_back (d.step (t < 50 ? 0.5f : 0.4f));

    for (int n = 0; n < 300; ++n)
    {
        float expected;
        if (n <= 100)
            expected = 1.0f + (float) n * (0.5f - 1.0f) / 100.0f;
        else if (n <= 150)
            expected = 0.5f + (float) (n - 100) * (0.4f - 0.5f) / 50.0f;
        else
            expected = 0.4f;
        ASSERT_NEAR (out[(size_t) n], expected, 1e-5f) << n;
    }
}

TYPED_TEST (GainPlanner, RisingGainsPlanNothingAndJumpWhenReached)
{
    constexpr int lead = 40;
    Drive<TypeParam> d (500, lead);
    for (int i = 0; i < 2 * lead; ++i)
        d.step (0.5f);
    for (int i = 0; i < 2 * lead; ++i)
        ASSERT_EQ (d.step (0.5f), 0.5f);

    // Up to 0.9 at t1: the output keeps 0.5 until the sample that caused the rise comes out.
    for (int j = 0; j < 2 * lead; ++j)
        ASSERT_EQ (d.step (0.9f), j < lead ? 0.5f : 0.9f) << j;
}

TEST (GainPlannerWake, PrimedGainsAreReachedFromTheGainOutputNow)
{
    // Waking with gains already made for the positions from the one output now up to the lead
    // position: each dip is met by a straight ramp from the gain output now (the first primed
    // gain) or from the end of the ramp before it, as new dips are. Priming in pieces gives the
    // same, also where the positions wrap around the ring; the output position stays.
    constexpr int N = 64, lead = 8;
    const float primed[lead] = { 0.9f, 0.9f, 0.6f, 0.6f, 0.6f, 0.3f, 0.3f, 0.8f };

    // 0.9 -> 0.6 over two samples; the 0.3 is no steeper from the output than that ramp, so
    // it follows from its end (0.6 -> 0.3 over three); the rise to 0.8 comes when reached.
    const float expected[lead] = { 0.9f, 0.75f, 0.6f, 0.5f, 0.4f, 0.3f, 0.3f, 0.8f };

    for (const int w : { 5, 60 })
        for (const int split : { lead, 1, 3 })
        {
            ZephGainPlanner planner;
            planner.prepare (N);
            planner.reset();
            planner.prime (primed, split, w, 0);
            planner.prime (primed + split, lead - split, w, split);

            for (int j = 0; j < 2 * lead; ++j)
            {
                const auto out = planner.process (1.0f, (w + j) % N, (w + j + lead) % N, lead);
                ASSERT_NEAR (out, j < lead ? expected[j] : 1.0f, 1e-6f) << "w " << w << " split " << split << " j " << j;
            }
        }
}

TEST (GainPlannerWake, NoPrimedGainIsExceededWhereItComesOut)
{
    // Random primed gains with dips and rises, then running on: every position comes out at
    // or below the gain primed for it.
    constexpr int N = 4800, lead = 2400;
    std::mt19937 random (5);
    std::uniform_real_distribution<float> uniform (0.0f, 1.0f);

    for (int run = 0; run < 20; ++run)
    {
        std::vector<float> primed ((size_t) lead);
        auto g = 1.0f;
        for (auto& p : primed)
            p = g = uniform (random) < 0.02f ? uniform (random) : g;

        ZephGainPlanner planner;
        planner.prepare (N);
        const int w = (run * 977) % N;
        planner.prime (primed.data(), lead, w, 0);

        for (int j = 0; j < lead; ++j)
            ASSERT_LE (planner.process (uniform (random), (w + j) % N, (w + j + lead) % N, lead), primed[(size_t) j]) << "run " << run << " j " << j;
    }
}

//==============================================================================
namespace
{
    // A gain like a follower's: glides towards targets that jump now and then (fast down,
    // slower up), with noise on top, steps and plateaus.
    class GainSource
    {
    public:
        explicit GainSource (unsigned seed) : random (seed) {}

        float next()
        {
            if (uniform (random) < 0.002)
                target = std::pow (10.0f, -2.0f * (float) uniform (random));    // 1 .. 0.01
            if (uniform (random) < 0.0005)
                g = target;                                                      // a step
            const auto coef = target < g ? 0.97f + 0.03f * (float) uniform (random) : 0.999f;
            g = target + (g - target) * coef;
            auto out = g;
            if (noisy)
                out *= 1.0f - 0.05f * (float) uniform (random);
            if (uniform (random) < 0.001)
                noisy = ! noisy;
            return std::clamp (out, 0.0f, 1.0f);
        }

        std::mt19937 random;
        std::uniform_real_distribution<double> uniform { 0.0, 1.0 };
        float g = 1.0f, target = 1.0f;
        bool noisy = false;
    };
}

TEST (GainPlannerOracle, RandomRunsGiveTheSameGainsAsThePlainPlanner)
{
    struct Case { int N; long samples; bool leadChanges; };
    const Case cases[] = {
        { 64, 400000, true }, { 500, 400000, true }, { 2000, 300000, false }, { 2000, 300000, true },
        { 9600, 150000, false }, { 9600, 150000, true },
    };

    unsigned seed = 1;
    for (const auto& c : cases)
    {
        ZephGainPlannerReference reference;
        ZephGainPlanner planner;
        reference.prepare (c.N);
        planner.prepare (c.N);
        GainSource source (seed++);
        std::mt19937 random (seed++);
        std::uniform_real_distribution<double> uniform (0.0, 1.0);

        // The lead glides sometimes in a single sample, sometimes slowly; it starts gliding
        // from 0 towards a quarter of the ring.
        LeadGlide glide;
        glide.leadTarget = std::max (1, c.N / 4);
        glide.leadNow = 1.0f;
        glide.leadStep = (float) glide.leadTarget / 500.0f;
        int w = 0, k = 0;
        long compared = 0;

        for (long t = 0; t < c.samples; ++t)
        {
            const auto lead = glide.lead;
            const auto g = source.next();
            const auto a = reference.process (g, w, k, lead);
            const auto b = planner.process (g, w, k, lead);
            ASSERT_LE (std::abs (a - b), 1.0e-6f * std::max (std::abs (a), std::abs (b)))
                << "N " << c.N << " t " << t << " lead " << lead << " reference " << a << " planner " << b;
            ++compared;

            if (c.leadChanges && uniform (random) < 0.0005)
            {
                const auto target = 1 + (int) (uniform (random) * (c.N - 2));
                const auto span = uniform (random) < 0.3 ? 2.0 : 20.0 + uniform (random) * 2000.0;
                glide.leadTarget = target;
                glide.leadStep = (float) ((target - lead) / span);
            }

            glide.step (0, c.N - 1);

            w = (w + 1) % c.N;
            k = (w + glide.lead) % c.N;
        }

        EXPECT_EQ (compared, c.samples);
    }
}

namespace
{
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t b;
        std::memcpy (&b, &x, sizeof b);
        return b;
    }

    // Plans a stretch of gains (replaced by the gains output) with the audio path's planner, and
    // the same gains one by one with the plain one: they must agree to 1e-6, or bit for bit.
    ::testing::AssertionResult stretchAgrees (ZephGainPlannerReference& reference, ZephGainPlanner& planner,
                                              std::vector<float>& gains, int w, int lead, long t, bool bitForBit = false)
    {
        const auto N = planner.length();
        const auto n = (int) gains.size();
        std::vector<float> expected ((size_t) n);
        for (int i = 0; i < n; ++i)
            expected[(size_t) i] = reference.process (gains[(size_t) i], (w + i) % N, (w + i + lead) % N, lead);

        planner.process (gains.data(), n, w, (w + lead) % N, lead);

        for (int i = 0; i < n; ++i)
        {
            const auto a = expected[(size_t) i], b = gains[(size_t) i];
            if (bitForBit ? bitsOf (a) != bitsOf (b) : ! (std::abs (a - b) <= 1.0e-6f * std::max (std::abs (a), std::abs (b))))
                return ::testing::AssertionFailure() << "N " << N << " t " << t + i << " stretch " << n << " lead " << lead
                                                     << " reference " << a << " planner " << b;
        }

        return ::testing::AssertionSuccess();
    }
}

namespace
{
    // Both planners on one ring, fed `count` gains at a time in stretches of at most the lead:
    // `before` up to position `dipAt` of the first stretch, `after` from there on.
    struct StretchRun
    {
        explicit StretchRun (int ringLength) : N (ringLength)
        {
            reference.prepare (N);
            planner.prepare (N);
        }

        ::testing::AssertionResult play (int count, int lead, float before, int dipAt, float after)
        {
            for (int done = 0; done < count;)
            {
                std::vector<float> gains ((size_t) std::min (lead, count - done), after);
                for (int i = 0; done == 0 && i < std::min (dipAt, (int) gains.size()); ++i)
                    gains[(size_t) i] = before;
                if (auto agrees = stretchAgrees (reference, planner, gains, w, lead, t); ! agrees)
                    return agrees;
                w = (w + (int) gains.size()) % N;
                t += (long) gains.size();
                done += (int) gains.size();
            }
            return ::testing::AssertionSuccess();
        }

        int N;
        ZephGainPlannerReference reference;
        ZephGainPlanner planner;
        int w = 0;
        long t = 0;
    };
}

namespace
{
    // A follower's gains, gainAt (t), in stretches of the lengths the engine hands over (at
    // most the lead, up to 512), each against the plain planner, on fresh planners of ring
    // length N.
    template <typename GainAt>
    ::testing::AssertionResult followedStretchesAgree (int N, int lead, long samples, std::mt19937& random, GainAt&& gainAt)
    {
        ZephGainPlannerReference reference;
        ZephGainPlanner planner;
        reference.prepare (N);
        planner.prepare (N);
        std::uniform_real_distribution<double> uniform (0.0, 1.0);
        std::vector<float> gains;
        int w = 0;

        for (long t = 0; t < samples;)
        {
            const auto n = (int) std::min<long> ({ lead, 1 + (long) (uniform (random) * 512), samples - t });
            gains.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
                gains[(size_t) i] = gainAt (t + i);

            if (auto agrees = stretchAgrees (reference, planner, gains, w, lead, t); ! agrees)
                return agrees;

            w = (w + n) % planner.length();
            t += n;
        }

        return ::testing::AssertionSuccess();
    }
}

TEST (GainPlannerOracle, StretchesGiveTheSameGainsAsThePlainPlanner)
{
    // The audio path plans a stretch of gains at once. Stretches of every length, some longer
    // than the lead, between lead changes that glide sample by sample or jump (shrinking,
    // growing), must give what the plain planner gives sample by sample.
    struct Case { int N; long samples; };
    const Case cases[] = { { 64, 200000 }, { 500, 300000 }, { 2000, 300000 }, { 9600, 200000 } };

    unsigned seed = 100;
    for (const auto& c : cases)
    {
        ZephGainPlannerReference reference;
        ZephGainPlanner planner;
        reference.prepare (c.N);
        planner.prepare (c.N);
        GainSource source (seed++);
        std::mt19937 random (seed++);
        std::uniform_real_distribution<double> uniform (0.0, 1.0);

        LeadGlide glide;
        glide.lead = glide.leadTarget = std::max (1, c.N / 4);
        int w = 0;
        std::vector<float> gains;
        long t = 0;

        while (t < c.samples)
        {
            if (uniform (random) < 0.002)
            {
                const auto target = 1 + (int) (uniform (random) * (c.N - 2));
                if (uniform (random) < 0.5)
                    glide.lead = glide.leadTarget = target;   // a jump
                else
                    glide.towards (target, 20.0 + uniform (random) * 500.0);
            }

            // While the lead glides, sample by sample as the processor does.
            const auto n = glide.gliding() ? 1 : 1 + (int) (uniform (random) * std::min (c.N, 600));
            glide.step (1, c.N - 1);

            gains.resize ((size_t) n);
            for (auto& g : gains)
                g = source.next();

            ASSERT_TRUE (stretchAgrees (reference, planner, gains, w, glide.lead, t));

            w = (w + n) % c.N;
            t += n;
        }
    }
}

TEST (GainPlannerOracle, AFollowedToneInStretchesGivesTheSameGainsAsThePlainPlanner)
{
    // A compressed tone: the follower's gain ripples at twice the tone's frequency, each
    // ripple a run of dips that mostly deepen the last ramp planned, over a long queue whose
    // front ramps are short. Stretches of the lengths the engine hands over, at several leads
    // and ripple periods.
    struct Case { int N, lead; double period; };
    const Case cases[] = { { 9600, 4800, 48.0 }, { 9600, 4800, 197.3 }, { 38400, 19200, 48.0 }, { 2000, 300, 23.7 },
                           { 500, 37, 48.0 } };

    unsigned seed = 300;
    for (const auto& c : cases)
    {
        std::mt19937 random (seed++);
        std::uniform_real_distribution<double> uniform (0.0, 1.0);

        // A peak follower (fast attack, slow release) on the rectified tone, its gain 4:1
        // above a threshold of 0.1; the tone's level drifts now and then.
        const auto pi = std::acos (-1.0);
        double envelope = 0.0, level = 0.5;
        const auto gainAt = [&] (long t)
        {
            if (t % 5000 == 0)
                level = 0.2 + 0.8 * uniform (random);
            const auto x = level * std::abs (std::sin (pi * (double) t / c.period));
            envelope += (x > envelope ? 0.1 : 0.0005) * (x - envelope);
            return (float) (envelope > 0.1 ? std::pow (envelope / 0.1, -0.75) : 1.0);
        };

        ASSERT_TRUE (followedStretchesAgree (c.N, c.lead, std::min (40L * c.N, 400000L), random, gainAt));
    }
}

TEST (GainPlannerOracle, FollowedNoiseBurstsInStretchesGiveTheSameGainsAsThePlainPlanner)
{
    // Noise bursts under a peak follower: while a burst lasts, about every eighth gain dips a
    // little below the last and its ramp replaces the only one queued, from the gain output
    // now. Old and new lines then lie within a rounding step of each other for a while past
    // the new start, where the old one may still win the plain planner's minimum; the longer
    // the lead, the longer that stretch. Under a lead of a millisecond several ramps queue,
    // and runs of dips that all deepen the last one are rare.
    struct Case { int N, lead, rate; };
    const Case cases[] = { { 9600, 4800, 48000 }, { 38400, 19200, 192000 }, { 2000, 300, 48000 }, { 9600, 48, 48000 }, { 38400, 192, 192000 } };

    unsigned seed = 400;
    for (const auto& c : cases)
    {
        std::mt19937 random (seed++);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f), level (0.1f, 1.0f);

        // 60 ms bursts every 250 ms; 10 ms attack, 100 ms release, 4:1 above 0.1.
        const auto attack = 1.0f - std::exp (-1.0f / (0.010f * (float) c.rate));
        const auto release = 1.0f - std::exp (-1.0f / (0.100f * (float) c.rate));
        const long period = c.rate / 4, burst = c.rate * 60 / 1000;
        float envelope = 0.0f, burstLevel = 0.5f;
        const auto gainAt = [&] (long t)
        {
            if (t % period == 0)
                burstLevel = level (random);
            const auto x = std::abs (noise (random) * (t % period < burst ? burstLevel : 0.01f));
            envelope += (x > envelope ? attack : release) * (x - envelope);
            return envelope > 0.1f ? std::pow (envelope / 0.1f, -0.75f) : 1.0f;
        };

        ASSERT_TRUE (followedStretchesAgree (c.N, c.lead, 2L * c.rate, random, gainAt));
    }
}

TEST (GainPlannerOracle, DipsAFewRoundingStepsDeepUnderShortLeadsGiveExactlyThePlainPlannersGains)
{
    // Gains that fall by a few rounding steps at a time, at about every third sample: each
    // dip's ramp replaces the only one queued with one barely steeper, and the old line may
    // win the plain planner's minimum by a rounding step over much of the short lead, up to
    // the old ramp's end and across the ring's end. Those wins must be written exactly where
    // the plain planner keeps them, so the floats are compared bit for bit.
    struct Case { int N, lead; };
    const Case cases[] = { { 61, 5 }, { 61, 8 }, { 61, 16 }, { 61, 24 }, { 32, 12 } };

    for (const auto& c : cases)
    {
        for (unsigned seed = 0; seed < 12; ++seed)
        {
            ZephGainPlannerReference reference;
            ZephGainPlanner planner;
            reference.prepare (c.N);
            planner.prepare (c.N);
            std::mt19937 random (600 + seed);
            std::uniform_real_distribution<float> uniform (0.0f, 1.0f);
            const auto deepest = seed % 2 == 0 ? 40 : 4;   // rounding steps per dip
            std::vector<float> gains;
            auto g = 1.0f;
            int w = 0;

            for (long t = 0; t < 20000;)
            {
                const auto n = 1 + (int) (uniform (random) * (float) (c.lead - 1));
                gains.resize ((size_t) n);
                for (auto& x : gains)
                {
                    if (uniform (random) < 0.3f)
                        for (auto steps = 1 + (int) (uniform (random) * (float) deepest); steps > 0; --steps)
                            g = std::nextafter (g, 0.0f);
                    if (g < 0.05f || uniform (random) < 0.001f)
                        g = 0.3f + 0.7f * uniform (random);
                    x = g;
                }

                ASSERT_TRUE (stretchAgrees (reference, planner, gains, w, c.lead, t, true)) << "seed " << seed;

                w = (w + n) % c.N;
                t += n;
            }
        }
    }
}

namespace
{
    // A gain follower on a rectified ripple of the given period: the gain 4:1 above 0.1,
    // smoothed, so that it falls for much of each ripple; the level drifts now and then.
    struct SmoothedRippleGain
    {
        double period;
        std::mt19937& random;
        double gain = 1.0, level = 0.5;

        float at (long t)
        {
            if (t % 3001 == 0)
                level = 0.2 + 0.8 * std::uniform_real_distribution<double> (0.0, 1.0) (random);
            const auto x = level * std::abs (std::sin (std::acos (-1.0) * (double) t / period));
            const auto target = x > 0.1 ? std::pow (x / 0.1, -0.75) : 1.0;
            gain += (target < gain ? 0.02 : 0.0005) * (target - gain);
            return (float) gain;
        }
    };
}

TEST (GainPlannerOracle, LongFallingRunsOfASlowRippleGiveTheSameGainsAsThePlainPlanner)
{
    // A slow ripple under a long lead (a tone at a high rate): each falling part is a run of
    // dozens of dips that deepen the last ramp four by four, across the ends of the ramp being
    // played and of the ring. Odd ring lengths, leads and periods move those ends around.
    struct Case { int N, lead; double period; };
    const Case cases[] = { { 38400, 19200, 96.0 }, { 4003, 1999, 390.1 }, { 1000, 333, 150.7 }, { 513, 257, 61.3 } };

    std::mt19937 random (500);
    for (const auto& c : cases)
    {
        SmoothedRippleGain ripple { c.period, random };
        ASSERT_TRUE (followedStretchesAgree (c.N, c.lead, std::min (20L * c.N, 300000L), random, [&] (long t) { return ripple.at (t); }))
            << "N " << c.N;
    }
}

TEST (GainPlannerOracle, ARampPlannedBeforeTheLeadShrankSparesTheGainsSetSince)
{
    // A ramp is planned towards a dip `longLead` ahead; the lead then shrinks, so that gains
    // are set again under that ramp, above it. Once the lead holds again and the ramp is still
    // being played, stretches play some of those positions before a dip: the ramp must not
    // lower the gains set after it was planned.
    struct Case { int N, longLead, shortLead; };
    const Case cases[] = { { 400, 100, 25 }, { 1000, 333, 80 }, { 64, 30, 7 } };

    for (const auto& c : cases)
    {
        StretchRun run (c.N);
        const auto play = [&run] (int count, int lead, float before, int dipAt, float after) { return run.play (count, lead, before, dipAt, after); };

        // Steady, then the dip: its ramp ends longLead ahead of the sample that planned it.
        const auto dipRun = c.shortLead / 3 + 1;
        ASSERT_TRUE (play (2 * c.longLead, c.longLead, 1.0f, 0, 1.0f));
        ASSERT_TRUE (play (dipRun, c.longLead, 1.0f, 0, 0.5f));

        // The shrunk lead sets gains of 1 under the ramp, until the ramp lies before the lead
        // position.
        ASSERT_TRUE (play (c.longLead - c.shortLead - dipRun + 2, c.shortLead, 1.0f, 0, 1.0f));

        // Five positions, then a dip, while the ramp is still played.
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE (play (c.shortLead, c.shortLead, 1.0f, 5, 0.9f - 0.1f * (float) i)) << "N " << c.N << " stretch " << i;
    }
}

TEST (GainPlannerOracle, ADeepDipUnderARampPlannedBeforeTheLeadShrankStartsFromTheGainSetSince)
{
    // As above, up to the gains set again under the old ramp; then, with the lead holding, a
    // dip steep enough to replace that ramp while the position output now is one of those
    // gains. The new ramp starts from that gain as set, which the old ramp must not lower.
    struct Case { int N, longLead, shortLead; float dip; };
    const Case cases[] = { { 400, 100, 25, 0.05f }, { 1000, 333, 80, 0.2f }, { 64, 30, 7, 0.01f } };

    for (const auto& c : cases)
    {
        StretchRun run (c.N);
        // `count` gains of `g`, the first one `first`.
        const auto play = [&run] (int count, int lead, float g, float first) { return run.play (count, lead, first, 1, g); };

        const auto dipRun = c.shortLead / 3 + 1;
        ASSERT_TRUE (play (2 * c.longLead, c.longLead, 1.0f, 1.0f));
        ASSERT_TRUE (play (dipRun, c.longLead, 0.5f, 0.5f));
        ASSERT_TRUE (play (c.longLead - c.shortLead - dipRun + 2, c.shortLead, 1.0f, 1.0f));
        ASSERT_TRUE (play (c.shortLead, c.shortLead, 1.0f, c.dip)) << "N " << c.N;
        ASSERT_TRUE (play (2 * c.shortLead, c.shortLead, 1.0f, 1.0f)) << "N " << c.N;
    }
}

// While the lead glides the engine hands a stretch and each sample's lead to processGliding:
// the gains out must be those of the one-sample form bit for bit, and the plain planner's to
// 1e-6, with the lead growing (every sample dips over the positions it skips), shrinking
// (gains set again under ramps already planned), and both in turn, in stretches of any length.
TEST (GainPlannerOracle, GlidingStretchesGiveTheGainsOfOneSampleAtATime)
{
    struct Case { int N, from, to; double span; long samples; };
    const Case cases[] = {
        { 9600, 48, 4800, 1024.0, 40000 },     // grows by about 4.6 a sample
        { 9600, 4800, 48, 1024.0, 40000 },     // shrinks as fast
        { 2000, 1, 1999, 3.0, 30000 },         // in a few samples
        { 500, 200, 230, 700.0, 30000 },       // by less than one a sample
        { 64, 3, 60, 40.0, 30000 },            // the ring wraps within stretches
    };

    unsigned seed = 101;
    for (const auto& c : cases)
    {
        ZephGainPlannerReference reference;
        ZephGainPlanner planner, oneByOne;
        reference.prepare (c.N);
        planner.prepare (c.N);
        oneByOne.prepare (c.N);
        GainSource source (seed++);
        std::mt19937 random (seed++);
        std::uniform_real_distribution<double> uniform (0.0, 1.0);

        LeadGlide glide;
        glide.lead = glide.leadTarget = c.from;
        int w = 0;
        std::vector<float> gains;
        std::vector<int> leads;

        for (long t = 0; t < c.samples;)
        {
            // Now and then the glide turns back, between the two leads.
            if (! glide.gliding() || uniform (random) < 0.01)
                glide.towards (glide.leadTarget == c.to ? c.from : c.to, c.span * (0.5 + uniform (random)));

            const auto n = (int) std::min<long> (1 + (long) (uniform (random) * 256), c.samples - t);
            gains.resize ((size_t) n);
            leads.resize ((size_t) n);
            for (int i = 0; i < n; ++i)
            {
                leads[(size_t) i] = glide.lead;
                gains[(size_t) i] = source.next();
                glide.step (1, c.N - 1);
            }

            auto stretch = gains;
            planner.processGliding (stretch.data(), leads.data(), n, w);

            for (int i = 0; i < n; ++i)
            {
                const auto at = (w + i) % c.N, k = (at + leads[(size_t) i]) % c.N;
                const auto a = reference.process (gains[(size_t) i], at, k, leads[(size_t) i]);
                const auto b = oneByOne.process (gains[(size_t) i], at, k, leads[(size_t) i]);
                const auto s = stretch[(size_t) i];
                ASSERT_EQ (bitsOf (s), bitsOf (b)) << "N " << c.N << " t " << t + i << " lead " << leads[(size_t) i] << " one by one " << b
                                                   << " gliding " << s;
                ASSERT_LE (std::abs (a - s), 1.0e-6f * std::max (std::abs (a), std::abs (s)))
                    << "N " << c.N << " t " << t + i << " lead " << leads[(size_t) i] << " reference " << a << " gliding " << s;
            }

            w = (w + n) % c.N;
            t += n;
        }
    }
}

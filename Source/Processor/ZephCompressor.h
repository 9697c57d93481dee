#pragma once

// The gain computer: a static transfer curve on the normalised level scale n = dB/96 + 1
// (Compressor_ALG) followed by an attack/release/hold follower with an optional
// program-dependent release (Follower_ALG). The processor keeps one for the audio path and a
// display copy for the graph whose follower coefficients stay 0, so sampling it gives the
// static curve.
//
// The maths runs on lanes (ZephVec): one channel per call for calcAttenuator, both channels of
// a sample side by side for the engine's stretches, four samples of a channel at once for the
// curve. One set of functions serves all of them, so every path gives the same numbers.

#include "Processor/ZephConstants.h"
#include "Processor/ZephVector.h"

#include <atomic>
#include <cmath>

namespace ZephLevel
{
    inline float pow10 (float z) noexcept { return ZephSimd::pow10 (z); }

    inline float fromNormalised (float n) noexcept { return pow10 (4.8f * n - 4.8f); }
}

//==============================================================================
// The static curve as it is evaluated, in the log domain: with l = log2 x, the gain is 2^(E - l),
// E a parabola of l in the knee and a line above it (E = (4.8 y - 4.8) log2 10 for the output
// level y of the normalised curve). Inside E the level floor holds l at floorLog (n = 0),
// while the division by x stays exact. Plain values: the owner of the curve is its only reader.
// Every value is held in all four lanes, ready for the lanes it meets.
struct ZephCurve
{
    ZephVec startAmp = 1.0f, endAmp = 1.0f;   // the knee's amplitudes
    ZephVec floorLog = -15.945297f;
    ZephVec kneeCentre = 0.0f, kneeSquare = 0.0f, kneeLinear = 0.0f, kneeConstant = 0.0f;   // E = (sq d + lin) d + c, d = l - centre
    ZephVec lineSlope = 1.0f, lineConstant = 0.0f;                                          // E = slope l + c
    ZephVec powerScale = 1.0f;                                                              // 2^lineConstant, for the power form
    bool hasKnee = false;

    // Gain factor of each lane's amplitude; 1 below the knee, where no power is computed.
    forcedinline ZephVec gain (ZephVec x) const noexcept
    {
        using namespace ZephSimd;
        const auto above = x >= endAmp;
        const auto applies = (x > startAmp) | above;
        if (! applies.any())
            return 1.0f;

        static constexpr auto unity = splat (1.0f);
        const auto l = log2 (x);
        const auto lc = max (l, floorLog);
        auto e = lineSlope * lc + lineConstant;

        if (hasKnee)
        {
            const auto d = lc - kneeCentre;
            e = select (above, e, (kneeSquare * d + kneeLinear) * d + kneeConstant);
        }

        return select (applies, exp2 (e - l), unity);
    }
};

//==============================================================================
// Four curves, one in each lane of a ZephCurve, to take one at a time as a curve of its own.
struct ZephCurveLanes
{
    ZephCurve lanes;
    alignas (16) float moving[7][4];   // the fields of the log domain that move with the threshold

    static constexpr ZephVec ZephCurve::* movingFields[7] { &ZephCurve::startAmp, &ZephCurve::endAmp, &ZephCurve::kneeCentre, &ZephCurve::kneeSquare,
                                                           &ZephCurve::kneeLinear, &ZephCurve::kneeConstant, &ZephCurve::lineConstant };

    void set (const ZephCurve& c) noexcept
    {
        lanes = c;
        for (int k = 0; k < 7; ++k)
            (c.*movingFields[k]).store (moving[k]);
    }

    forcedinline ZephCurve operator[] (int lane) const noexcept
    {
        auto c = lanes;
        for (int k = 0; k < 7; ++k)
            c.*movingFields[k] = _mm_load1_ps (&moving[k][lane]);
        return c;
    }
};

//==============================================================================
// What the curve takes besides the threshold: the knee width K, the slope s = 1 / r and
// m = 1 - s; the knee points of a threshold T, for one threshold or for one in each lane.
struct ZephCurveShape
{
    float K, s, m;

    bool hasKnee() const noexcept { return K >= 0.001f; }
    float halfWidth() const noexcept { return K * 0.25f * m; }

    template <typename Value>
    struct Points
    {
        Value startIn, endIn, P, Q;   // the knee's ends, and the vertex of its parabola
    };

    template <typename Value>
    Points<Value> points (Value T) const noexcept
    {
        if (! hasKnee())
            return { T, T, T, T };

        const auto h = halfWidth();
        return { T - h, T + h, T + (2.0f - m) * K * 0.25f, T + (1.0f - m) * K * 0.25f };
    }

    ZephCurve curve (ZephVec treshold) const noexcept;

    // The amplitude of a normalised level, and the constant of the curve's line for a
    // threshold: what a line's curve moves with its threshold, besides the constant's power.
    static forcedinline ZephVec amplitude (ZephVec n) noexcept { return ZephSimd::pow10 (n * 4.8f - 4.8f); }
    forcedinline ZephVec lineConstant (ZephVec T) const noexcept { return logGain * (((ZephVec (m) * T) + s) - 1.0f); }

    static constexpr float logLevel = 0.20833334f * 0.30103000f;   // n = logLevel log2 x + 1
    static constexpr float logGain = 4.8f * 3.3219281f;            // log2 of the gain = logGain (y - 1)
};

//==============================================================================
// The line of the curve as a power of the amplitude, for the paths where the next sample's
// level waits for this gain: with x = m 2^(e - 127) (m in [1, 2)), the gain
// 2^((s - 1) log2 x + C) is a table of the biased exponent e times m^(s - 1), a polynomial in
// t = m - 1 fitted when the form is made, times 2^C (the curve's powerScale). The polynomial
// keeps its low terms a + b t in pairs, as (a - b) + b m, and its three highest, which t^4
// scales, as a quadratic in m, which does not wait for t. The table depends on the slope alone, so
// that a threshold that moves changes only 2^C. It holds for curves without knee whose line has
// s - 1 in [-2, 0] (ratios from 1 up and from -1 down) and whose knee starts above the floor.
struct ZephPowerForm
{
    bool valid = false;       // holds for the curve it was last fetched for
    bool fitsSlope = false;   // the slope it was made for is within its range
    float madeFor = 0.0f;     // the curve's lineSlope it was made for
    bool made = false;
    ZephVec mantissaPower[7];
    float byExponent[256] {};

    void make (float lineSlope) noexcept;

    // Where its knee starts above this, the curve's level floor, which the power does not know,
    // never applies.
    static constexpr float lowestStart = _LOWEST_DBA * 1.001f;

    static ZephMask startsAboveFloor (const ZephCurve& curve) noexcept
    {
        static constexpr auto margin = splat (lowestStart);
        return curve.startAmp > margin;
    }

    // Made for this curve's line, whatever its threshold.
    bool fitsLine (const ZephCurve& curve) const noexcept
    {
        return fitsSlope && ! curve.hasKnee && curve.lineSlope.lane0() == madeFor;
    }

    bool holdsFor (const ZephCurve& curve) const noexcept
    {
        return fitsLine (curve) && startsAboveFloor (curve).every();
    }

    // The gain of lanes 0 and 1 (lanes 2 and 3 repeat them).
    forcedinline ZephVec gain (const ZephCurve& curve, ZephVec x) const noexcept
    {
        using namespace ZephSimd;
        // Read where they are used: GCC would otherwise rebuild the masks from a scalar at
        // every sample of a feedback loop.
        static constexpr auto mantissaBits = splat (0x007fffff);
        static constexpr auto one = splat (1.0f);
        const auto mantissa = _mm_castsi128_ps (*opaque (&mantissaBits));
        const auto& unity = *opaque (&one);

        // A curve without knee, the only one the form holds for, starts its line where its
        // knee would end (startAmp == endAmp): the gain applies from there on.
        const auto applies = x >= curve.endAmp;
        if (! applies.any())
            return unity;

        const auto bits = (std::uint64_t) _mm_cvtsi128_si64 (_mm_castps_si128 (x.v));
        const auto byExp = ZephVec::pair (byExponent[(bits >> 23) & 255], byExponent[(bits >> 55) & 255]);
        // In the float domain, which spares the move between domains on the chain.
        const auto m = ZephVec (_mm_or_ps (_mm_and_ps (x.v, mantissa), ZephVec (unity).v));
        const auto t = m - unity;

        // The pairs of terms are lines in m, which need not wait for t.
        const auto* c = mantissaPower;
        const auto t2 = t * t;
        const auto t4 = t2 * t2;
        const auto low = (c[0] + m * c[1]) + t2 * (c[2] + m * c[3]);
        const auto high = (c[4] + m * c[5]) + (m * m) * c[6];
        const auto power = (byExp * curve.powerScale) * (low + t4 * high);

        // Mostly every lane is above the knee: the branch, decided long before the power is
        // ready, keeps the select off a feedback loop's chain.
        if (applies.every())
            return power;
        return select (applies, power, unity);
    }
};

//==============================================================================
struct Compressor_ALG
{
    Compressor_ALG() noexcept { prepCoefficients(); }

    // 1 = gain follower (curve first, then smoothing), 0 = level follower.
    std::atomic<int> followerMode { 1 };

    std::atomic<float> treshold { 1.0f };
    std::atomic<float> ratio { 1.0f };
    std::atomic<float> effectiveKnee { 0.0f };
    std::atomic<float> knee { 0.0f };
    std::atomic<float> kneeFactor { 1.0f };
    std::atomic<float> slope { 1.0f };
    std::atomic<float> oneMinusSlope { 0.0f };
    std::atomic<float> kneeStartIn { 1.0f }, kneeStartOut { 1.0f };
    std::atomic<float> kneeEndIn { 1.0f }, kneeEndOut { 1.0f };
    std::atomic<float> kneeVertexIn { 1.0f }, kneeVertexOut { 1.0f };
    std::atomic<float> kneeA { 0.0f }, kneeB { 1.0f }, kneeC { 0.0f };
    std::atomic<float> lineSlope { 1.0f }, lineOffset { 0.0f };
    std::atomic<float> kneeStartAmp { 1.0f }, kneeEndAmp { 1.0f };

    // The curve in the form it is evaluated, made with the fields above by prepCoefficients on
    // the thread that owns this instance (the audio thread for the audio copy), so that the
    // samples read plain values; its power form is made when a sample or a stretch first asks
    // for it, and again only when the slope changes.
    ZephCurve curve;

    const ZephPowerForm& powerForm() noexcept
    {
        if (powerFormMade != curveMade)
        {
            const auto curveSlope = curve.lineSlope.lane0();
            if (! power.made || power.madeFor != curveSlope)
                power.make (curveSlope);
            power.valid = power.holdsFor (curve);
            powerFormMade = curveMade;
        }
        return power;
    }

    void setTreshold (const float& t) noexcept;
    void setRatio (const float& r) noexcept;
    void prepCoefficients() noexcept;

    // Gain factor of the static curve for one amplitude; 1 below the knee.
    float staticGain (float x) const noexcept { return curve.gain (x).lane0(); }

    ZephCurveShape shape() const noexcept
    {
        return { effectiveKnee.load (std::memory_order_relaxed), slope.load (std::memory_order_relaxed),
                 oneMinusSlope.load (std::memory_order_relaxed) };
    }

private:
    ZephPowerForm power;
    unsigned curveMade = 0, powerFormMade = ~0u;
    float derivedRatio = 0.0f;   // the ratio slope, oneMinusSlope and kneeFactor were made for
    bool derived = false;

    void deriveFromRatio() noexcept;
};

//==============================================================================
// The follower's per-channel state for up to four lanes, taken out of Follower_ALG for a
// stretch of samples and put back after it; the hold count is a float, exact at any length.
struct ZephFollowerLanes
{
    ZephVec state, hold;
    ZephVec coefNow, startState, lastAttack, scale, offset;   // automatic release
    int attacked = 0;                                          // lanes that made an attack step with it, as bits

    // The automatic release's new coefficient (10^(k X) - offset) / scale as one polynomial of
    // k log2 10 X plus a constant, the division folded into them (see Follower_ALG::fold): for
    // a stretch, where a release runs for many samples on one bookkeeping.
    ZephVec blendTerms[6], blendBase;

    // Apart from `attacked`: side by side, the compiler keeps the two in one vector register
    // in the sample loops, and moves every mask in and out of it.
    int pending = 0;       // lanes whose attack bookkeeping waits, as bits
    int folded = 0;        // lanes whose fold holds, as bits
    bool folds = false;    // the bookkeeping refolds

    // Every lane's coefficient is known to lie in [0, 1]: the longer release's plain steps
    // keep it there (see Follower_ALG::step), so that stepsPlainly need not check it again.
    bool coefWithin = false;
};

// The follower's settings for a stretch, as lanes; the automatic release's exponents times
// log2 10, ready for exp2.
struct ZephFollowerSettings
{
    ZephVec attackCoef, releaseCoef, holdSamples;
    ZephVec fastCoef, slowCoef, coefDifference;
    ZephVec blendLog, blendSettingLog;
    ZephVec blendTop;   // the highest state whose blend the polynomial covers, at most 100

    // attackCoef <= releaseCoef: a plain step is then the lower (gain follower) or the higher
    // (level follower) of an attack and a release step from the same state, the same floats
    // (a product rounds monotonically), and neither has to wait for the comparison.
    bool bracketed = false;

    // The fast coefficient lies in [0, 1], where the longer release's clamp keeps the
    // coefficient once it is there.
    bool fastWithin = false;

    // The slow coefficient is below half the fast one, and neither it nor the difference is
    // below the guarded division's least divisor: the bookkeeping's scale is then taken from
    // the difference (see autoReleaseAttacked).
    bool scaleByDifference = false;

    void setBlendLog (float value) noexcept
    {
        blendLog = value;
        blendTop = value > 0.01f ? 1.0f / value : 0.0f;
    }
};

// How a follower step is made: `plain` has no hold, no automatic release and no clamp, which
// changes nothing while every target and state lies in [0, 1] (gain) or [0, 99] (level), since
// each step then lands between the two; `plainHold` is the same with hold; `general` has all
// of the plain release's rules; the other two add the automatic release with a set release
// longer or shorter than the fast one.
enum class ZephFollowerStep { plain, plainHold, general, autoLonger, autoShorter };

constexpr bool isPlain (ZephFollowerStep kind) { return kind == ZephFollowerStep::plain || kind == ZephFollowerStep::plainHold; }

struct Follower_ALG
{
    using ReleaseStep = void (Follower_ALG::*) (const float&, const int&);

    ReleaseStep envAutoReleaseStep = &Follower_ALG::calcAutoReleaseENV_KNOB_MORE_THAN_10ms;
    ReleaseStep grAutoReleaseStep = &Follower_ALG::calcAutoReleaseGR_KNOB_MORE_THAN_10ms;

    float levelState[2] { 0.0f, 0.0f };
    float gainState[2] { 1.0f, 1.0f };
    int channelCount = 1;

    float attackCoef = 0.0f, releaseCoef = 0.0f;
    float diode = 0.0f;
    float attackMs = 0.0f, releaseMs = 0.0f;

    int holdCounter[2] { 0, 0 };
    int holdSamples = 0;

    bool autoReleaseOn = false;
    bool autoReleaseEngaged = false;

    float fastCoef = 0.0f, slowCoef = 0.0f;
    float blendExponent = 1.0f, blendExponentSetting = 1.0f;
    float releaseCoefNow[2] { 0.0f, 0.0f };
    float releaseStartState[2] { 1.0f, 1.0f };
    float lastAttackState[2] { 0.0f, 0.0f };
    float coefDifference = 0.0f;
    float blendScale[2] { 0.0f, 0.0f };
    float blendOffset[2] { 0.0f, 0.0f };

    void calcAutoReleaseENV_KNOB_MORE_THAN_10ms (const float& target, const int& channel) noexcept;
    void calcAutoReleaseGR_KNOB_MORE_THAN_10ms (const float& target, const int& channel) noexcept;
    void calcAutoReleaseENV_KNOB_LESS_THAN_10ms (const float& target, const int& channel) noexcept;
    void calcAutoReleaseGR_KNOB_LESS_THAN_10ms (const float& target, const int& channel) noexcept;

    // The attack bookkeeping of the automatic release for one channel's state after an
    // attack step.
    void autoReleaseAttack (float state, int channel) noexcept;

    // Coefficients from times (ms) at sample rate fs; the block calls these when a parameter
    // group changed.
    void setAttackTime (float ms, float fs) noexcept;
    void setReleaseTime (float ms, float fs) noexcept;
    void setHoldTime (float ms, float fs) noexcept;
    void setDiode (float value, float fs) noexcept;
    void setAutoRelease (bool on, float fs) noexcept;

    //==========================================================================
    // Lanes: lanes 0 and 2 hold channel `first`, lanes 1 and 3 channel `second`; storeLane
    // puts one lane back into one channel (and, after an attack step of the automatic
    // release, takes the blend exponent from its setting). The automatic release's fields
    // come and go only when it is in use.
    ZephFollowerLanes loadLanes (bool gainFollower, int first, int second, bool automatic) const noexcept;
    void storeLane (const ZephFollowerLanes&, bool gainFollower, int lane, int channel, bool automatic) noexcept;
    ZephFollowerSettings settings() const noexcept;
    ZephFollowerStep stepKind() const noexcept;

    // The settings for a stretch of several samples: once a stretch has made an attack step,
    // the blend exponent is its setting; before that the release coefficient is the fast one
    // whatever the exponent (no attack has set the blend yet), so the setting serves throughout.
    ZephFollowerSettings stretchSettings() const noexcept
    {
        auto k = settings();
        k.setBlendLog (k.blendSettingLog.lane0());
        return k;
    }

    // One follower step of every lane towards its target (the static gain for the gain
    // follower, the level for the level follower). Without Holds no lane holds, nor will:
    // the automatic release then skips the hold's count. Bounded as for stepsPlainly.
    template <bool GainFollower, ZephFollowerStep kind, bool Holds = true, bool Bounded = false>
    static ZephVec step (ZephFollowerLanes&, const ZephFollowerSettings&, ZephVec target) noexcept;

    // The two halves of the automatic release, in the lanes of a mask: a release step, which
    // returns the new states, and the bookkeeping after an attack step to `state`.
    template <ZephFollowerStep kind, bool EveryLane = false, bool Folded = EveryLane>
    static ZephVec autoReleased (ZephFollowerLanes&, const ZephFollowerSettings&, ZephVec target, ZephMask releasing) noexcept;

    // True when every lane attacks, holds or releases by the folded polynomial (or, in a
    // stretch that does not fold, by the division), and the step leaves no range the general
    // step guards: no bookkeeping waiting for a releasing lane, a coefficient in [0, 1], states
    // and targets within the polynomial's reach and the clamp's. The step then needs no clamp.
    // Bounded: every state and target of the stretch is known to lie in [0, blendTop] (a level
    // follower's below a knee that lies there).
    template <bool GainFollower, bool Holds = true, bool Bounded = false>
    static bool stepsPlainly (const ZephFollowerLanes&, const ZephFollowerSettings&, ZephVec target, ZephMask attack) noexcept;

    static void autoReleaseAttacked (ZephFollowerLanes&, const ZephFollowerSettings&, ZephVec state, ZephMask attack) noexcept;

    template <ZephFollowerStep kind, bool EveryLane>
    static void takeQuotient (ZephFollowerLanes&, ZephVec q, ZephVec released, ZephVec fast, ZephMask blending, ZephMask releasing) noexcept;

    // Notes the attack steps of the lanes in a mask for their bookkeeping.
    static forcedinline void noteAttack (ZephFollowerLanes& s, ZephVec attacked, ZephMask attack) noexcept
    {
        s.lastAttack = ZephSimd::select (attack, attacked, s.lastAttack);
        s.pending |= attack.lanes();
        s.attacked |= attack.lanes();
    }

    // The automatic release's new coefficient by the guarded division, where it is not folded.
    template <ZephFollowerStep kind>
    static ZephVec dividedCoefficient (ZephVec offset, ZephVec scale, ZephVec fast, ZephVec y, ZephMask blending, ZephVec otherwise) noexcept;

    // Folds the division by scale of the lanes in a mask into the blend's polynomial, where
    // offset and scale are ordinary numbers; the lanes that fold follow it from then on.
    static void fold (ZephFollowerLanes&, ZephMask which) noexcept;

    // Whether a stretch may fold at all. The fold rounds the coefficient apart from the
    // division, by about as much but otherwise, and a release's steps add those roundings up in
    // proportion to 1 / (1 - coefficient): with a coefficient within 2^-15 of 1 (a long release,
    // more so at a high rate or a diode near 0) they would part from the samples by more than
    // 1e-4 of gain, so stretches keep the division there, as the samples do.
    bool foldsBlend() const noexcept
    {
        constexpr float highest = 1.0f - 0x1p-15f;
        return fastCoef <= highest && slowCoef <= highest;
    }

    // Makes the waiting attack bookkeeping of the lanes in a mask (from their last attack).
    static forcedinline void settle (ZephFollowerLanes& lanes, const ZephFollowerSettings& k, ZephMask which) noexcept
    {
        const auto due = lanes.pending & which.lanes();
        if (due == 0)
            return;

        // A copy goes out, so that the loop's own lanes never leave their registers.
        auto settled = lanes;
        settleLanes (settled, k, due);
        lanes = settled;
    }

    // True when, without hold, a plain step gives what a general one would: every target and
    // state lies within the range that a step cannot leave.
    template <bool GainFollower>
    static bool plainStepHolds (const ZephFollowerLanes& lanes, ZephVec target) noexcept
    {
        const float top = GainFollower ? 1.0f : 99.0f;
        const auto inside = [top] (ZephVec v) { return (v >= 0.0f) & (v <= top); };
        return (inside (target) & inside (lanes.state)).every();
    }

private:
    void deriveAutoRelease (float fs) noexcept;

    // Once per run of attack steps: out of the sample loops, which keep their state in registers.
    static void settleLanes (ZephFollowerLanes&, const ZephFollowerSettings&, int due) noexcept;

    template <ZephFollowerStep kind>
    void autoReleaseStep (bool gainFollower, float target, int channel) noexcept;
};

//==============================================================================
struct ZephCompressor : Compressor_ALG, Follower_ALG
{
    // Gain factor for one detector amplitude on one channel; advances that channel's
    // follower by one sample. A level fed back from the output takes the curve's power form
    // where it holds, as the feedback stretches do; a level fed forward takes the log-domain
    // curve, as the feed-forward stretches do.
    float calcAttenuator (const float& level, const int& channel, bool fedBack = false) noexcept;

    // calcAttenuator for channels 0 and 1 at once (lanes 0 and 1), for the samples of the
    // routines that glide.
    ZephVec calcAttenuators (ZephVec levels, bool fedBack = false) noexcept;

    // Stores a new follower mode and, when it differs, resets the first channelCount states.
    void setFollowerMode (int mode) noexcept;

    // For an automatic release taken up between attacks: each channel goes on as after an
    // attack to its present state.
    void takeUpAutoRelease() noexcept;

    class Lanes;

private:
    // One step of channels first and second in lanes 0 and 1.
    ZephVec attenuate (ZephVec level, int first, int second, const ZephFollowerSettings&, bool fedBack) noexcept;
};

//==============================================================================
// The gain computer over a stretch of samples in which only the signal changes: the curve,
// the follower's mode, settings and kind of step are taken once, and the channels run side
// by side as lanes (lane 0 channel 0, lane 1 channel 1). The states go back at the end.
class ZephCompressor::Lanes
{
public:
    Lanes (ZephCompressor& c, int numChannels) noexcept
        : compressor (c),
          channels (numChannels),
          gainFollower (c.followerMode.load (std::memory_order_relaxed) != 0),
          kind (c.stepKind()),
          curve (c.curve),
          settings (c.stretchSettings()),
          lanes (c.loadLanes (gainFollower, 0, numChannels > 1 ? 1 : 0, ! isPlain (kind))),
          holdless (c.holdSamples == 0 && (lanes.hold == 0.0f).every()),
          restStart (curve.startAmp),
          restEnd (curve.endAmp)
    {
        if (! isPlain (kind) && c.foldsBlend())
        {
            lanes.folds = true;
            fold (lanes, ZephMask::all());
        }
    }

    ~Lanes()
    {
        settle (lanes, settings, ZephMask::all());
        for (int ch = 0; ch < channels && ch < 2; ++ch)
            compressor.storeLane (lanes, gainFollower, ch, ch, ! isPlain (kind));
    }

    // Feed-forward: gains[ch][i] for levels[ch][i], i < n, for every channel, as calcAttenuator
    // would give them sample by sample.
    void process (const float* const* levels, float* const* gains, int n) noexcept;

    // process for a stretch that restsAtUnity has already found not to rest.
    void processSteps (const float* const* levels, float* const* gains, int n) noexcept;

    // While the threshold glides: sample i takes the curve of thresholds[i] (i < n), as if
    // setTreshold had made it, instead of the compressor's own.
    void glide (const float* thresholds, int n) noexcept;

    // Whether every gain of the stretch (levels times `scale`) is unity, and if so, the state
    // it leaves: with every lane's state at unity and no level reaching the knee, the gain
    // follower stays at unity and only the hold counts down; the level follower's state, while
    // it and every level stay below the knee, moves but gives no gain but unity. Only if so,
    // alongside (i, count) runs for i = 0, 4, 8 ... < n (count = min (4, n - i)) amid the
    // follower's steps: work that needs no gain fills the time the steps wait for each other.
    template <typename Alongside>
    bool restsAtUnity (const float* const* levels, float scale, int n, Alongside&& alongside) noexcept;

    bool restsAtUnity (const float* const* levels, float scale, int n) noexcept
    {
        return restsAtUnity (levels, scale, n, [] (int, int) {});
    }

    // For levels that are magnitudes (never negative), made by the caller: the highest of them
    // (in any lanes, at least 0) and whether one is not a number, found while making them, so
    // that the level follower's rest below the knee need not read the levels once more for it.
    void knowLevels (ZephVec highest, bool notANumber) noexcept
    {
        knownHighest = highest;
        knownNotANumber = notANumber;
        levelsKnown = true;
    }

    // carried = body (i, carried, step) for i < n, where step (levels) advances every lane by
    // one sample and returns their gains: for the feedback routines, whose levels depend on
    // the last gain. Returns the last carried value (passed by value, it stays in registers).
    template <typename Carried, typename Body>
    Carried forEachSample (int n, Carried carried, Body&& body) noexcept
    {
        power = &compressor.powerForm();

        if (gainFollower)
            return run<true> (n, carried, body);
        return run<false> (n, carried, body);
    }

private:
    bool levelRestsBelowKnee (const float* const* levels, float scale, int n) noexcept;

    template <typename Alongside>
    bool levelStaysBelowKnee (const float* const* levels, float scale, int n, Alongside& alongside) noexcept;

    // Whether every level of `lines` lines times `scale` is non-negative with its product by
    // 1.0001 below `bound`; a scale that is negative, infinite or not a number fails. Out of
    // line: it runs once per stretch, and inlined it would crowd the stretch loops.
    static bool levelsBelow (const float* const* levels, int lines, float scale, int n, ZephVec bound) noexcept;

    template <ZephFollowerStep kind, bool Holds, bool Bounded = false, typename Alongside>
    void stepBelowKnee (const float* const* levels, float scale, int n, Alongside& alongside) noexcept;

    ZephCompressor& compressor;
    const int channels;
    const bool gainFollower;
    const ZephFollowerStep kind;
    const ZephCurve& curve;
    const ZephFollowerSettings settings;
    const ZephPowerForm* power = nullptr;   // fetched by the feedback routines and glides only
    ZephFollowerLanes lanes;
    const bool holdless;   // no lane holds, nor will in this stretch
    ZephVec knownHighest;
    bool levelsKnown = false, knownNotANumber = false;

    // Below restStart, and below restEnd, every gain of the stretch is unity.
    ZephVec restStart, restEnd;
    const float* thresholds = nullptr;   // each sample's, while the threshold glides
    ZephCurveShape shape {};
    bool glidePower = false;   // the power form fits a glide's curves but for their floor

    // The values of a glide's curves without knee that move with the threshold, for four
    // samples, as the curve of each threshold would have them.
    struct
    {
        ZephCurve curve;   // the values that stay
        alignas (16) float startAmp[4], constant[4], scale[4];
    } lineValues;

    forcedinline void makeLineValues (int i, int n) noexcept
    {
        const auto T = ZephSimd::loadUpTo (thresholds + i, n - i);
        const auto constant = shape.lineConstant (T);
        ZephCurveShape::amplitude (T).store (lineValues.startAmp);
        constant.store (lineValues.constant);
        ZephSimd::exp2 (constant).store (lineValues.scale);
    }

    // The curves of samples i to i + 3 of a glide, one in each lane, or of sample i alone.
    ZephCurve glidingCurve (int i) const noexcept { return shape.curve (ZephVec::load (thresholds + i)); }
    ZephCurve glidingCurveOf (int i) const noexcept { return shape.curve (thresholds[i]); }

    // The power form, where it holds, gives the curve sooner.
    template <bool Power>
    forcedinline ZephVec gainOf (const ZephCurve& c, ZephVec x) const noexcept
    {
        if constexpr (Power)
            return power->gain (c, x);
        else
            return c.gain (x);
    }

    // One sample for every lane.
    template <bool GainFollower, ZephFollowerStep kind, bool Power = false, bool Holds = true>
    forcedinline ZephVec sample (ZephFollowerLanes& state, ZephVec level, const ZephCurve& c) const noexcept
    {
        if constexpr (GainFollower)
            return step<true, kind, Holds> (state, gainOf<Power> (c, level));
        else
            return gainOf<Power> (c, step<false, kind, Holds> (state, level));
    }

    // A plain step where it gives what a general one would, else a general one.
    template <bool GainFollower, ZephFollowerStep kind, bool Holds, bool Bounded = false>
    forcedinline ZephVec step (ZephFollowerLanes& state, ZephVec target) const noexcept
    {
        if constexpr (isPlain (kind))
            if (! plainStepHolds<GainFollower> (state, target))
                return Follower_ALG::step<GainFollower, ZephFollowerStep::general> (state, settings, target);

        return Follower_ALG::step<GainFollower, kind, Holds, Bounded> (state, settings, target);
    }

    template <bool GainFollower, typename Carried, typename Body>
    Carried run (int n, Carried carried, Body& body) noexcept
    {
        if (thresholds != nullptr)
            return run<GainFollower, false, true> (n, carried, body);
        if (power->valid)
            return run<GainFollower, true, false> (n, carried, body);
        return run<GainFollower, false, false> (n, carried, body);
    }

    template <bool GainFollower, bool Power, bool Glides, typename Carried, typename Body>
    Carried run (int n, Carried carried, Body& body) noexcept
    {
        using Step = ZephFollowerStep;
        switch (kind)
        {
            case Step::general:     return loop<GainFollower, Step::general, Power, Glides> (n, carried, body);
            case Step::autoLonger:  return holdless ? loop<GainFollower, Step::autoLonger, Power, Glides, false> (n, carried, body)
                                                : loop<GainFollower, Step::autoLonger, Power, Glides> (n, carried, body);
            case Step::autoShorter: return holdless ? loop<GainFollower, Step::autoShorter, Power, Glides, false> (n, carried, body)
                                                : loop<GainFollower, Step::autoShorter, Power, Glides> (n, carried, body);
            case Step::plainHold:   return loop<GainFollower, Step::plainHold, Power, Glides> (n, carried, body);
            case Step::plain:       break;
        }
        return loop<GainFollower, Step::plain, Power, Glides> (n, carried, body);
    }

    template <bool GainFollower, ZephFollowerStep kind, bool Power, bool Glides, bool Holds = true, typename Carried, typename Body>
    Carried loop (int n, Carried carried, Body& body) noexcept
    {
        // A local copy stays in registers. A glide's curves are made four at a time.
        auto state = lanes;

        if constexpr (Glides)
        {
            if (! shape.hasKnee())
            {
                // A line whose threshold moves: its few moving values, four samples at a time,
                // beside the loop's chain, which only reads them. Each sample takes the power
                // form where a single sample would: the branch follows the thresholds.
                for (int i = 0; i < n; ++i)
                {
                    if ((i & 3) == 0)
                        makeLineValues (i, n);

                    carried = body (i, carried, [this, &state, j = i & 3] (ZephVec level) __attribute__ ((always_inline))
                    {
                        auto c = lineValues.curve;
                        c.startAmp = c.endAmp = _mm_load1_ps (lineValues.startAmp + j);
                        c.lineConstant = _mm_load1_ps (lineValues.constant + j);
                        c.powerScale = _mm_load1_ps (lineValues.scale + j);
                        if (glidePower && lineValues.startAmp[j] > ZephPowerForm::lowestStart)
                            return sample<GainFollower, kind, true, Holds> (state, level, c);
                        return sample<GainFollower, kind, false, Holds> (state, level, c);
                    });
                }

                lanes = state;
                return carried;
            }

            // With a knee the power form never holds.
            ZephCurveLanes glided;
            for (int i = 0; i < n; ++i)
            {
                if ((i & 3) == 0)
                    glided.set (shape.curve (ZephSimd::loadUpTo (thresholds + i, n - i)));

                carried = body (i, carried, [this, &state, &glided, i] (ZephVec level) __attribute__ ((always_inline))
                {
                    return sample<GainFollower, kind, false, Holds> (state, level, glided[i & 3]);
                });
            }
        }
        else if constexpr (GainFollower || isPlain (kind))
        {
            for (int i = 0; i < n; ++i)
                carried = body (i, carried, [this, &state] (ZephVec level) __attribute__ ((always_inline)) { return sample<GainFollower, kind, Power, Holds> (state, level, curve); });
        }
        else
        {
            // While a level follower holds, its state stays, and so does its gain.
            auto held = ZephVec (-1.0f), gain = ZephVec (1.0f);
            for (int i = 0; i < n; ++i)
                carried = body (i, carried, [this, &state, &held, &gain] (ZephVec level) __attribute__ ((always_inline))
                {
                    const auto next = step<false, kind, Holds> (state, level);
                    if (! (next == held).every())
                    {
                        held = next;
                        gain = gainOf<Power> (curve, next);
                    }
                    return gain;
                });
        }

        lanes = state;
        return carried;
    }

    template <bool GainFollower, ZephFollowerStep kind, bool Glides, bool Holds = true>
    void processBlock (const float* const* levels, float* const* gains, int n) noexcept;

    // The curve of every channel's values, `from` into `to` (which may be the same).
    template <bool Glides>
    void curvePass (const float* const* from, float* const* to, int n) const noexcept;
};

//==============================================================================
namespace ZephFollowerMaths
{
    // Division a / b of the automatic release that never yields infinity or NaN (the release
    // clamps the huge results to the fast coefficient). A true division: a product with the
    // reciprocal would round the release coefficient the same way at every step of a release,
    // and slow or speed the whole release.
    forcedinline ZephVec guardedDivide (ZephVec a, ZephVec b) noexcept
    {
        using namespace ZephSimd;
        static constexpr auto huge = splat (3.4028235e37f), tiny = splat (1.1754944e-37f), zero = splat (0.0f), unity = splat (1.0f);
        const auto q = a / b;
        const auto extreme = (abs (b) < tiny) | (abs (q) > huge);

        // Mostly no lane needs a guard: a predicted branch then hands the quotient on without
        // waiting for the masks made from it. The attack bookkeeping chains three of these
        // before the first release step can use its coefficient.
        if (! (extreme | (a == b)).any())
            return q;

        const auto signedHuge = select ((a < zero) ^ (b < zero), -ZephVec (huge), huge);
        return select (a == b, unity, select (extreme, signedHuge, q));
    }

    // 2^y on [0, 1], which covers the gain follower's states, as a polynomial.
    inline constexpr ZephConst blendCoefficients[6] { splat (0.99999994f), splat (0.69315308f), splat (0.24015361f),
                                                      splat (0.055826318f), splat (0.0089893397f), splat (0.0018775767f) };

    forcedinline ZephMask inBlendRange (ZephVec y) noexcept
    {
        static constexpr auto zero = splat (0.0f), unity = splat (1.0f);
        return (y >= zero) & (y <= unity);
    }

    // c[0] + c[1] y + ... + c[5] y^5, in few dependent steps.
    template <typename Coefficient>
    forcedinline ZephVec blendPolynomial (ZephVec y, const Coefficient* c) noexcept
    {
        const auto y2 = y * y;
        const auto y4 = y2 * y2;
        return ((ZephVec (c[0]) + y * c[1]) + y2 * (ZephVec (c[2]) + y * c[3])) + y4 * (ZephVec (c[4]) + y * c[5]);
    }

    // The folded quotient c[0] + ... + c[5] y^5 + base. The base joins the low terms, which are
    // ready first, so that the last add waits only for the two upper products.
    forcedinline ZephVec blendQuotient (ZephVec y, const ZephVec* c, ZephVec base) noexcept
    {
        const auto y2 = y * y;
        const auto y4 = y2 * y2;
        return ((c[0] + y * c[1]) + base) + (y2 * (c[2] + y * c[3]) + y4 * (c[4] + y * c[5]));
    }

    // 10^(k x) for y = x k log2 10: by the polynomial where every y lies in [0, 1], else by exp2.
    forcedinline ZephVec blendPower (ZephVec y) noexcept
    {
        if (! inBlendRange (y).every())
            return ZephSimd::exp2 (y);

        return blendPolynomial (y, ZephSimd::opaque (blendCoefficients));
    }
}

// The folded quotient q as the releasing lanes' new coefficient, where it blends and lies
// within its clamp (between the fast coefficient and 1 for the longer release, at most the
// fast one for the shorter), else the fast one; the other lanes keep c. A releasing lane
// that does not blend remembers its released state. Mostly every releasing lane keeps its
// quotient: a predicted branch then keeps the masks made from q off the chain from one
// coefficient to the next, and nothing is remembered.
template <ZephFollowerStep kind, bool EveryLane>
forcedinline void Follower_ALG::takeQuotient (ZephFollowerLanes& s, ZephVec q, ZephVec released, ZephVec f, ZephMask blending, ZephMask releasing) noexcept
{
    using namespace ZephSimd;
    static constexpr auto unity = splat (1.0f);

    const auto c = s.coefNow;
    const auto kept = blending & (kind == ZephFollowerStep::autoLonger ? (q <= unity) & (q >= f) : q <= f);

    if (EveryLane ? kept.every() : kept.lanes() == releasing.lanes())
    {
        s.coefNow = EveryLane ? q : select (releasing, q, c);
        return;
    }

    s.startState = select (andNot (releasing, blending), released, s.startState);
    s.coefNow = select (kept, q, select (releasing, f, c));
}

// Release with the automatic release: the coefficient follows the state from the set one
// towards the fast one, and where it reaches the fast one the state is remembered. The new
// coefficient is the guarded quotient (10^(k X) - offset) / scale, clamped: every extreme of
// the guarded division (a divisor below 1.2e-37, a quotient beyond 3.4e37) ends at the fast
// coefficient, but for a negative one of the shorter release, which stays at -3.4e37.
template <ZephFollowerStep kind, bool EveryLane, bool Folded>
forcedinline ZephVec Follower_ALG::autoReleased (ZephFollowerLanes& s, const ZephFollowerSettings& k, ZephVec target, ZephMask releasing) noexcept
{
    using namespace ZephSimd;
    using namespace ZephFollowerMaths;

    const auto f = k.fastCoef;
    const auto c = s.coefNow;
    const auto fromTarget = s.state - target;
    const auto released = fromTarget * c + target;

    // k log2 10 times the released state, with the products that do not wait for c first.
    const auto y = (k.blendLog * fromTarget) * c + k.blendLog * target;

    const auto blending = kind == ZephFollowerStep::autoLonger ? releasing & (c > f) : andNot (releasing, c >= f);

    // Every lane releasing, folded and within the polynomial's reach (stepsPlainly), or
    // folded and within it here: the quotient needs no division. A stretch that does not fold
    // divides in every step.
    if (s.folded == 15 && (EveryLane || Folded || inBlendRange (y).every()))
    {
        takeQuotient<kind, EveryLane> (s, blendQuotient (y, s.blendTerms, s.blendBase), released, f, blending, releasing);
        return released;
    }

    s.startState = select (andNot (releasing, blending), released, s.startState);
    s.coefNow = dividedCoefficient<kind> (s.offset, s.scale, f, y, blending, select (releasing, f, c));
    return released;
}

template <ZephFollowerStep kind>
forcedinline ZephVec Follower_ALG::dividedCoefficient (ZephVec offset, ZephVec scale, ZephVec f, ZephVec y, ZephMask blending, ZephVec otherwise) noexcept
{
    using namespace ZephSimd;
    using namespace ZephFollowerMaths;
    static constexpr auto zero = splat (0.0f), unity = splat (1.0f), huge = splat (3.4028235e37f), tiny = splat (1.1754944e-37f);

    const auto a = blendPower (y) - offset;
    const auto q = a / scale;
    const auto tinyScale = abs (scale) < tiny;

    // Mostly every blending lane keeps its quotient: a predicted branch then keeps the masks
    // made from q off the chain from one coefficient to the next.
    const auto kept = andNot (blending, tinyScale) & (kind == ZephFollowerStep::autoLonger ? andNot ((q >= f) & (q <= unity), a == scale)
                                                                                           : (q <= f) & (q >= -ZephVec (huge)));
    if (kept.lanes() == blending.lanes())
        return select (blending, q, otherwise);

    if constexpr (kind == ZephFollowerStep::autoLonger)
    {
        const auto one = blending & (a == scale);
        const auto within = andNot (andNot (blending, one | tinyScale), (q < f) | (q > unity));
        return select (within, q, select (one, unity, otherwise));
    }
    else
    {
        const auto negativeHuge = (a < zero) ^ (scale < zero);
        const auto guarded = select (tinyScale, select (negativeHuge, -ZephVec (huge), huge), max (q, -ZephVec (huge)));
        return select (andNot (blending, guarded > f), guarded, otherwise);
    }
}

// After an attack step: the release coefficient becomes a linear function of u = 10^(k X),
// the set coefficient at this state and the fast one at the state the last release reached.
forcedinline void Follower_ALG::autoReleaseAttacked (ZephFollowerLanes& s, const ZephFollowerSettings& k, ZephVec state, ZephMask attack) noexcept
{
    using namespace ZephSimd;
    using namespace ZephFollowerMaths;

    const auto A = blendPower (state * k.blendSettingLog);
    const auto B = blendPower (s.startState * k.blendSettingLog);
    const auto offset = guardedDivide (A * k.fastCoef - B * k.slowCoef, k.coefDifference);

    // (A - offset) / slow is (B - A) / (fast - slow). Where the slow coefficient is far below
    // the fast one (a set release of a sample or less) the offset's rounding swamps A - offset
    // (down to 0 for the 0.001 ms of a set release below 0.01 ms), so the scale is taken in the
    // second form; where a divisor is too small even for that, the guarded division decides.
    const auto scale = k.scaleByDifference ? guardedDivide (B - A, k.coefDifference) : guardedDivide (A - offset, k.slowCoef);

    s.offset = select (attack, offset, s.offset);
    s.scale = select (attack, scale, s.scale);
    s.coefNow = select (attack, guardedDivide (A - offset, scale), s.coefNow);
    s.coefWithin = false;

    if (s.folds)
        fold (s, attack);
}

// With alpha = 1 / scale and beta = -offset / scale, the quotient is alpha 10^(k X) + beta:
// alpha goes into the polynomial's terms. beta, near the coefficient itself, is split into a
// float and the float of its remainder, made in double precision; the remainder goes into the
// constant term. A rounded beta would shift the coefficient alike at every step of a release.
// The polynomial's own rounding grows with alpha: from a scale of 16 down (an attack that ends
// near the state the last release remembered) it would pass a rounding of the coefficient, so
// such lanes keep the division, as do those from the guarded division's extremes.
inline void Follower_ALG::fold (ZephFollowerLanes& s, ZephMask which) noexcept
{
    using namespace ZephSimd;
    using namespace ZephFollowerMaths;

    const auto toFloats = [] (__m128d x) { const auto f = _mm_cvtpd_ps (x); return ZephVec (_mm_movelh_ps (f, f)); };
    const auto offset = _mm_cvtps_pd (s.offset.v);
    const auto scale = _mm_cvtps_pd (s.scale.v);
    const auto alpha = toFloats (_mm_div_pd (_mm_set1_pd (1.0), scale));
    const auto beta = _mm_div_pd (_mm_sub_pd (_mm_setzero_pd(), offset), scale);
    const auto betaHigh = toFloats (beta);
    const auto betaLow = toFloats (_mm_sub_pd (beta, _mm_cvtps_pd (betaHigh.v)));

    const auto ordinary = (abs (s.scale) >= 16.0f) & (abs (s.scale) <= 1.0e30f) & (abs (s.offset) <= 1.0e30f);

    for (int i = 0; i < 6; ++i)
        s.blendTerms[i] = select (which, alpha * blendCoefficients[i], s.blendTerms[i]);

    s.blendTerms[0] = select (which, alpha * blendCoefficients[0] + betaLow, s.blendTerms[0]);
    s.blendBase = select (which, betaHigh, s.blendBase);
    s.folded = (s.folded & ~which.lanes()) | (ordinary & which).lanes();
}

template <bool GainFollower, bool Holds, bool Bounded>
forcedinline bool Follower_ALG::stepsPlainly (const ZephFollowerLanes& s, const ZephFollowerSettings& k, ZephVec target, ZephMask attack) noexcept
{
    using namespace ZephSimd;
    static constexpr auto zero = splat (0.0f), unity = splat (1.0f), floor = splat (_LOWEST_DBA);

    // A holding lane's bookkeeping may wait: only a release makes it.
    const auto waits = Holds ? (attack | (s.hold > zero)).lanes() : attack.lanes();
    if ((s.folds && s.folded != 15) || (s.pending & ~waits) != 0)
        return false;

    // A coefficient in [0, 1] puts every step between its state and its target. A holding lane
    // keeps its state, which the same bounds keep within the clamp's range, and every lane's
    // bounds keep the polynomial's reach, as the general step asks of every lane.
    if (! s.coefWithin && ! ((s.coefNow >= zero) & (s.coefNow <= unity)).every())
        return false;

    const auto X = s.state;

    if constexpr (Bounded && ! GainFollower)
        return (attack | (X > floor)).every();

    const auto within = X <= k.blendTop;

    if constexpr (GainFollower)
        return (within & (attack | ((X < unity) & (target <= k.blendTop)))).every();
    else
        return (within & (target >= zero) & (target <= k.blendTop) & (attack | (X > floor))).every();
}

template <bool GainFollower, ZephFollowerStep kind, bool Holds, bool Bounded>
forcedinline ZephVec Follower_ALG::step (ZephFollowerLanes& s, const ZephFollowerSettings& k, ZephVec target) noexcept
{
    using namespace ZephSimd;
    using Step = ZephFollowerStep;

    static constexpr auto zero = splat (0.0f), unity = splat (1.0f), floor = splat (_LOWEST_DBA), top = splat (100.0f);

    if constexpr (kind == Step::autoLonger || kind == Step::autoShorter)
    {
        // Every lane attacking or holding: no release to make, the bookkeeping waits for the
        // next one. A gain follower's attack lands between its target and its state, which the
        // clamp leaves alone; a level follower's target may lie beyond it.
        const auto attack = GainFollower ? target < s.state : target > s.state;
        const auto attacked = (s.state - target) * k.attackCoef + target;

        if (Holds ? (attack | (s.hold > zero)).every() : attack.every())
        {
            // Every lane holding: the states stay as they are (already clamped), which, when
            // the branch is predicted, a feedback loop need not wait for.
            if (Holds && ! attack.any())
            {
                s.hold = s.hold - unity;
                return s.state;
            }

            // Without hold every lane attacks here, and the select would only lengthen the chain.
            const auto next = Holds ? select (attack, attacked, s.state) : attacked;
            if constexpr (Holds)
                s.hold = select (attack, k.holdSamples, s.hold - unity);
            noteAttack (s, attacked, attack);
            // A level follower's attack hardly ever leaves (0, 100], where the clamp changes
            // nothing: it waits behind a predicted branch, off a feedback loop's chain.
            if (GainFollower || ((next > zero) & (next <= top)).every())
                s.state = next;
            else
                s.state = select (next <= top, max (next, zero), unity);
            return s.state;
        }

        // Without hold, a lane that does not attack makes the bookkeeping of its last attack
        // now, as the general step would, so that the step after an attack can be a plain one.
        // Made earlier or later, it gives the same values: until the lane's next attack,
        // nothing it reads changes.
        if constexpr (! Holds)
            if ((s.pending & ~attack.lanes()) != 0)
                settle (s, k, andNot (ZephMask::all(), attack));

        if (stepsPlainly<GainFollower, Holds, Bounded> (s, k, target, attack))
        {
            // The longer release clamps each new coefficient to [fast, 1] or the fast one;
            // attacking and holding lanes keep theirs.
            s.coefWithin = kind == Step::autoLonger && k.fastWithin;

            // Lanes that neither attack nor release hold: they keep their state and count down.
            const auto still = Holds ? attack | (s.hold > zero) : attack;

            if (! still.any())
                return s.state = autoReleased<kind, true> (s, k, target, ZephMask::all());

            // Lanes of several kinds: the release's masks, but no clamp. A lane that does not
            // attack counts its hold down, to 0 where it releases (whose hold is 0 already).
            // Without hold the lanes that stay are those that attack, which the last select
            // takes from the attack: this one would only lengthen the chain.
            const auto releasing = autoReleased<kind, false, true> (s, k, target, andNot (ZephMask::all(), still));
            const auto released = Holds ? select (still, s.state, releasing) : releasing;
            const auto counted = max (s.hold - unity, zero);

            // Mostly a lane holds beside one that releases, with no attack to note.
            if (Holds && ! attack.any())
            {
                s.hold = counted;
                return s.state = released;
            }

            if constexpr (Holds)
                s.hold = select (attack, k.holdSamples, counted);
            noteAttack (s, attacked, attack);
            return s.state = select (attack, attacked, released);
        }
    }

    const auto X = s.state;
    const auto attack = GainFollower ? target < X : target > X;
    // The gain follower releases only below unity, the level follower only above the floor.
    const auto mayRelease = GainFollower ? X < unity : X > floor;
    const auto fromTarget = X - target;

    if constexpr (isPlain (kind))
    {
        ZephVec next;

        if (k.bracketed)
        {
            const auto attacked = fromTarget * k.attackCoef + target;
            const auto released = fromTarget * k.releaseCoef + target;

            // The level follower holds still at the floor: its release becomes the state.
            next = GainFollower ? min (attacked, released) : max (attacked, select (mayRelease, released, X));
        }
        else
        {
            next = fromTarget * select (attack, k.attackCoef, k.releaseCoef) + target;
        }

        if constexpr (kind == Step::plainHold)
        {
            const auto holding = andNot (s.hold > zero, attack);
            s.hold = select (attack, k.holdSamples, select (holding, s.hold - unity, s.hold));
            next = select (holding, X, next);
        }

        s.state = GainFollower || k.bracketed ? next : select (attack | mayRelease, next, X);
        return s.state;
    }
    else
    {
        const auto holding = andNot (s.hold > zero, attack);
        const auto releasing = andNot (andNot (mayRelease, attack), holding);
        s.hold = select (attack, k.holdSamples, select (holding, s.hold - unity, s.hold));

        const auto attacked = fromTarget * k.attackCoef + target;
        ZephVec released;

        if constexpr (kind == Step::general)
        {
            released = fromTarget * k.releaseCoef + target;
        }
        else
        {
            // The attack bookkeeping of a run of attack steps is made once, from the last of
            // them, when it is first needed: what the earlier ones would make, the later ones
            // replace before anything reads it.
            s.coefWithin = false;
            settle (s, k, releasing);
            released = autoReleased<kind> (s, k, target, releasing);

            if (attack.any())
                noteAttack (s, attacked, attack);
        }

        const auto next = select (attack, attacked, select (releasing, released, X));

        // A state above 100 or not a number restarts at 1, a negative one at 0.
        s.state = select (next <= top, max (next, zero), unity);
        return s.state;
    }
}

// Per sample on the one-sample path: inline, so that the fields a step does not use are
// neither loaded nor stored.
forcedinline ZephFollowerLanes Follower_ALG::loadLanes (bool gainFollower, int a, int b, bool automatic) const noexcept
{
    const auto* state = gainFollower ? gainState : levelState;
    ZephFollowerLanes lanes;
    lanes.state = ZephVec::pair (state[a], state[b]);
    lanes.hold = ZephVec::pair ((float) holdCounter[a], (float) holdCounter[b]);

    if (automatic)
    {
        lanes.coefNow = ZephVec::pair (releaseCoefNow[a], releaseCoefNow[b]);
        lanes.startState = ZephVec::pair (releaseStartState[a], releaseStartState[b]);
        lanes.lastAttack = ZephVec::pair (lastAttackState[a], lastAttackState[b]);
        lanes.scale = ZephVec::pair (blendScale[a], blendScale[b]);
        lanes.offset = ZephVec::pair (blendOffset[a], blendOffset[b]);
    }

    return lanes;
}

forcedinline void Follower_ALG::storeLane (const ZephFollowerLanes& lanes, bool gainFollower, int lane, int ch, bool automatic) noexcept
{
    const auto get = [lane] (ZephVec v) { return lane == 0 ? v.lane0() : v.lane1(); };

    (gainFollower ? gainState : levelState)[ch] = get (lanes.state);
    holdCounter[ch] = (int) get (lanes.hold);

    if (! automatic)
        return;

    releaseCoefNow[ch] = get (lanes.coefNow);
    releaseStartState[ch] = get (lanes.startState);
    lastAttackState[ch] = get (lanes.lastAttack);
    blendScale[ch] = get (lanes.scale);
    blendOffset[ch] = get (lanes.offset);

    if ((lanes.attacked >> lane) & 1)
        blendExponent = blendExponentSetting;
}

forcedinline ZephFollowerSettings Follower_ALG::settings() const noexcept
{
    constexpr float log2Of10 = 3.321928f;
    constexpr float leastDivisor = 1.1754944e-37f;
    ZephFollowerSettings k { attackCoef, releaseCoef, (float) holdSamples, fastCoef, slowCoef, coefDifference,
                             0.0f, blendExponentSetting * log2Of10, 0.0f, attackCoef <= releaseCoef, fastCoef >= 0.0f && fastCoef <= 1.0f,
                             slowCoef < 0.5f * fastCoef && slowCoef >= leastDivisor && std::abs (coefDifference) >= leastDivisor };
    k.setBlendLog (blendExponent * log2Of10);
    return k;
}

forcedinline ZephFollowerStep Follower_ALG::stepKind() const noexcept
{
    if (autoReleaseEngaged)
    {
        const bool longer = grAutoReleaseStep == &Follower_ALG::calcAutoReleaseGR_KNOB_MORE_THAN_10ms;
        return longer ? ZephFollowerStep::autoLonger : ZephFollowerStep::autoShorter;
    }

    return holdSamples > 0 || holdCounter[0] > 0 || holdCounter[1] > 0 ? ZephFollowerStep::plainHold : ZephFollowerStep::plain;
}

forcedinline float ZephCompressor::calcAttenuator (const float& level, const int& channel, bool fedBack) noexcept
{
    return attenuate (level, channel, channel, settings(), fedBack).lane0();
}

forcedinline ZephVec ZephCompressor::calcAttenuators (ZephVec levels, bool fedBack) noexcept
{
    // Both channels step in the same sample: as in a stretch, the blend exponent is the
    // setting (see stretchSettings).
    return attenuate (levels, 0, 1, stretchSettings(), fedBack);
}

forcedinline ZephVec ZephCompressor::attenuate (ZephVec level, int first, int second, const ZephFollowerSettings& k, bool fedBack) noexcept
{
    const auto* form = fedBack ? &powerForm() : nullptr;
    const auto gainOf = [this, form] (ZephVec x) { return form != nullptr && form->valid ? form->gain (curve, x) : curve.gain (x); };

    const bool gainFollower = followerMode.load (std::memory_order_relaxed) != 0;
    const auto target = gainFollower ? gainOf (level) : level;
    const bool automatic = autoReleaseEngaged;
    auto lanes = loadLanes (gainFollower, first, second, automatic);

    const auto run = [&] (auto kind)
    {
        constexpr auto stepKind = decltype (kind)::value;
        if (gainFollower)
            return step<true, stepKind> (lanes, k, target);
        return gainOf (step<false, stepKind> (lanes, k, target));
    };

    using Step = ZephFollowerStep;
    ZephVec gain;
    switch (stepKind())
    {
        case Step::autoLonger:  gain = run (std::integral_constant<Step, Step::autoLonger>()); break;
        case Step::autoShorter: gain = run (std::integral_constant<Step, Step::autoShorter>()); break;
        default:                gain = run (std::integral_constant<Step, Step::general>()); break;
    }

    if (automatic)
        settle (lanes, k, ZephMask::all());

    storeLane (lanes, gainFollower, 0, first, automatic);
    if (second != first)
        storeLane (lanes, gainFollower, 1, second, automatic);
    return gain;
}

//==============================================================================
template <typename Alongside>
forcedinline bool ZephCompressor::Lanes::restsAtUnity (const float* const* levels, float scale, int n, Alongside&& alongside) noexcept
{
    using namespace ZephSimd;

    if (! gainFollower)
    {
        if (! levelRestsBelowKnee (levels, scale, n))
            return levelStaysBelowKnee (levels, scale, n, alongside);

        inFours (n, alongside);
        return true;
    }

    if (! (lanes.state == 1.0f).every())
        return false;

    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; i += 4)
        {
            const auto x = loadUpTo (levels[ch] + i, n - i) * scale;
            if (((x > restStart) | (x >= restEnd)).any())
                return false;
        }

    lanes.hold = max (lanes.hold - (float) n, 0.0f);
    inFours (n, alongside);
    return true;
}

// While the state and every level stay below the knee, every gain is unity whatever the steps
// do: only the state, the hold and the automatic release's values are wanted. The steps are
// the engine's own, in the same floats, but without the curve; fours in which every lane
// holds and no level passes the state leave the state alone and only count the hold down,
// which one test shows. The state changes only if every level is below the knee.
template <typename Alongside>
forcedinline bool ZephCompressor::Lanes::levelStaysBelowKnee (const float* const* levels, float scale, int n, Alongside& alongside) noexcept
{
    using namespace ZephSimd;

    if (n <= 0)
        return false;

    // Within [0, 99] no step reaches the clamp; a step lands between its state and its
    // target, or, releasing, below its state. A non-negative v with v * 1.0001 < min (knee, 99)
    // lies below 99 too (the product rounds no lower than v).
    const auto bound = min (restStart, ZephVec (99.0f));
    const float* l[] { levels[0], levels[channels > 1 ? 1 : 0] };

    if (! ((lanes.state >= 0.0f) & (lanes.state * 1.0001f < bound)).every())
        return false;

    // Known magnitudes are all below where their highest is (a product with a finite scale >= 0
    // rounds monotonically), and none is negative.
    if (levelsKnown ? knownNotANumber || ! (scale >= 0.0f && scale <= 3.4028235e38f) || ! ((knownHighest * scale) * 1.0001f < bound).every()
                    : ! levelsBelow (l, channels > 1 ? 2 : 1, scale, n, bound))
        return false;

    // Every state stays within [0, the highest of the first state and the levels], below the
    // knee: where the knee lies within the polynomial's reach, so do they all.
    const bool bounded = (restStart <= settings.blendTop).every();

    using Step = ZephFollowerStep;
    switch (kind)
    {
        case Step::plain:       stepBelowKnee<Step::plain, false> (l, scale, n, alongside); break;
        case Step::plainHold:   stepBelowKnee<Step::plainHold, true> (l, scale, n, alongside); break;
        case Step::general:     stepBelowKnee<Step::general, true> (l, scale, n, alongside); break;
        case Step::autoLonger:
            if (holdless)
                stepBelowKnee<Step::autoLonger, false> (l, scale, n, alongside);
            else if (bounded)
                stepBelowKnee<Step::autoLonger, true, true> (l, scale, n, alongside);
            else
                stepBelowKnee<Step::autoLonger, true> (l, scale, n, alongside);
            break;
        case Step::autoShorter:
            if (holdless)
                stepBelowKnee<Step::autoShorter, false> (l, scale, n, alongside);
            else if (bounded)
                stepBelowKnee<Step::autoShorter, true, true> (l, scale, n, alongside);
            else
                stepBelowKnee<Step::autoShorter, true> (l, scale, n, alongside);
            break;
    }

    return true;
}

template <ZephFollowerStep kind, bool Holds, bool Bounded, typename Alongside>
forcedinline void ZephCompressor::Lanes::stepBelowKnee (const float* const* l, float scale, int n, Alongside& alongside) noexcept
{
    using namespace ZephSimd;
    static constexpr auto four = splat (4.0f);
    auto state = lanes;   // a local copy stays in registers

    for (int i = 0; i < n; i += 4)
    {
        const auto count = juce::jmin (4, n - i);
        const auto first = loadUpTo (l[0] + i, count) * scale, second = loadUpTo (l[1] + i, count) * scale;

        if constexpr (Holds)
        {
            // A four in which every lane holds and no level passes its channel's state: only the
            // holds count down. Tested four by four in this loop, whose values stay in registers.
            if (count == 4 && (state.hold >= four).every()
                && ((first <= state.state.broadcast<0>()) & (second <= state.state.broadcast<1>())).every())
            {
                state.hold = state.hold - four;
                alongside (i, n - i);
                continue;
            }
        }

        const auto samples = Interleaved::of (first, second);

        for (int j = 0; j < count; ++j)
            step<false, kind, Holds, Bounded> (state, samples.sample[j]);

        alongside (i, n - i);
    }

    lanes = state;
}

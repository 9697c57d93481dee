#include "Processor/ZephCompressor.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    // The curve's fields have one writer, the thread that owns the instance, and a threshold
    // glide rewrites them for every sample: a plain atomic store serves.
    void set (std::atomic<float>& field, float value) noexcept
    {
        field.store (value, relaxed);
    }

    float timeCoefficient (float diode, float ms, float fs) noexcept
    {
        return ms >= 0.001f ? std::exp (diode / (ms * 0.001f * fs)) : 0.0f;
    }
}

//==============================================================================
void Compressor_ALG::deriveFromRatio() noexcept
{
    // A threshold glide asks for this at every sample, with the ratio unchanged.
    const auto r = ratio.load (relaxed);
    if (derived && r == derivedRatio)
        return;

    derived = true;
    derivedRatio = r;
    const bool infinite = std::abs (r) > 999.0f;

    set (slope, infinite ? 0.0f : 1.0f / r);
    set (oneMinusSlope, infinite ? 1.0f : (r - 1.0f) / r);
    set (kneeFactor, r > 0.0f ? 1.0f : std::log10 (std::abs (r) + 0.9f) * 0.4940388f + 0.01f);
}

void Compressor_ALG::setTreshold (const float& t) noexcept
{
    set (treshold, t);
    deriveFromRatio();
    prepCoefficients();
}

void Compressor_ALG::setRatio (const float& r) noexcept
{
    set (ratio, r);
    deriveFromRatio();
    set (effectiveKnee, kneeFactor.load (relaxed) * knee.load (relaxed));
    prepCoefficients();
}

void Compressor_ALG::prepCoefficients() noexcept
{
    // The values are made in locals and the curve from them, so that no field is read back
    // just after it was stored.
    const auto T = treshold.load (relaxed);
    const auto K = effectiveKnee.load (relaxed);
    const auto s = slope.load (relaxed);
    const auto m = oneMinusSlope.load (relaxed);
    const auto o = m * T;
    const ZephCurveShape shape { K, s, m };

    set (lineSlope, s);
    set (lineOffset, o);

    if (! shape.hasKnee())
    {
        set (kneeStartIn, T);
        set (kneeStartOut, T);
        set (kneeEndIn, T);
        set (kneeEndOut, T);
    }
    else
    {
        const auto at = shape.points (T);
        set (kneeStartIn, at.startIn);
        set (kneeStartOut, at.startIn);
        set (kneeEndIn, at.endIn);
        set (kneeEndOut, T + s * shape.halfWidth());

        if (T < 0.001f)
        {
            set (kneeA, 0.0f);
            set (kneeB, s);
            set (kneeC, o);
        }
        else
        {
            set (kneeVertexIn, at.P);
            set (kneeVertexOut, at.Q);
            set (kneeA, -1.0f / K);
            set (kneeB, 2.0f * at.P / K);
            set (kneeC, at.Q - at.P * at.P / K);
        }
    }

    curve = shape.curve (T);
    set (kneeStartAmp, curve.startAmp.lane0());
    set (kneeEndAmp, curve.endAmp.lane0());
    ++curveMade;
}

// The curve in the log domain. With n = c l + 1 (l = log2 x, c = 0.20833334 log10 2) and
// E = (4.8 y - 4.8) log2 10 = g (y - 1): the line y = s n + o gives E = g c s l + g (s + o - 1);
// the knee y = Q - (n - P)^2 / K gives E = -g c^2 / K (l - lP)^2 + g (Q - 1) with
// lP = (P - 1) / c, which stays accurate in float however narrow the knee. Each lane is the
// curve of its own threshold, in the same floats as one made alone.
ZephCurve ZephCurveShape::curve (ZephVec T) const noexcept
{
    using namespace ZephSimd;
    constexpr float c = logLevel, g = logGain;

    const auto knee = points (T);

    ZephCurve next;
    next.startAmp = amplitude (knee.startIn);
    next.endAmp = amplitude (knee.endIn);
    next.floorLog = -1.0f / c;
    next.lineSlope = g * c * s;
    next.lineConstant = lineConstant (T);
    next.powerScale = exp2 (next.lineConstant);
    next.hasKnee = hasKnee();

    if (next.hasKnee)
    {
        // At a threshold at the floor the knee is the line itself.
        const auto atFloor = T < 0.001f;
        next.kneeCentre = select (atFloor, 0.0f, (knee.P - 1.0f) / c);
        next.kneeSquare = select (atFloor, 0.0f, -g * c * c / K);
        next.kneeLinear = select (atFloor, g * c * s, 0.0f);
        next.kneeConstant = select (atFloor, next.lineConstant, g * (knee.Q - 1.0f));
    }

    return next;
}

// m^p on [1, 2) by interpolation at the Chebyshev nodes of degree 6 (within 1e-4 for p in
// [-2, 0], 1e-5 for p in [-1, 0]), and the exponent's part 2^(p (e - 127)) for every e.
void ZephPowerForm::make (float lineSlope) noexcept
{
    made = true;
    madeFor = lineSlope;
    const auto p = (double) lineSlope - 1.0;
    fitsSlope = p >= -2.0 && p <= 0.0;
    if (! fitsSlope)
        return;

    constexpr int n = 7;
    double a[n][n + 1];
    for (int k = 0; k < n; ++k)
    {
        const auto t = 0.5 * (1.0 + std::cos (juce::MathConstants<double>::pi * (2 * k + 1) / (2 * n)));
        for (int j = 0; j < n; ++j)
            a[k][j] = std::pow (t, j);
        a[k][n] = std::pow (1.0 + t, p);
    }

    // Gaussian elimination with partial pivoting.
    for (int i = 0; i < n; ++i)
    {
        int pivot = i;
        for (int r = i + 1; r < n; ++r)
            if (std::abs (a[r][i]) > std::abs (a[pivot][i]))
                pivot = r;
        for (int c = 0; c <= n; ++c)
            std::swap (a[i][c], a[pivot][c]);

        for (int r = 0; r < n; ++r)
            if (r != i)
            {
                const auto f = a[r][i] / a[i][i];
                for (int c = i; c <= n; ++c)
                    a[r][c] -= f * a[i][c];
            }
    }

    // Each low pair a + b t as (a - b) + b m, the difference taken before it is rounded. The
    // three highest terms, which t^4 scales, as a quadratic in m: m^2 is ready before t^2.
    double coefficient[n + 1] {};
    for (int j = 0; j < n; ++j)
        coefficient[j] = a[j][n] / a[j][j];
    for (int j = 0; j < 4; ++j)
        mantissaPower[j] = (float) (j % 2 == 0 ? coefficient[j] - coefficient[j + 1] : coefficient[j]);
    mantissaPower[4] = (float) (coefficient[4] - coefficient[5] + coefficient[6]);
    mantissaPower[5] = (float) (coefficient[5] - 2.0 * coefficient[6]);
    mantissaPower[6] = (float) coefficient[6];

    for (int e = 0; e < 256; ++e)
        byExponent[e] = (float) std::exp2 (p * (e - 127));
}

//==============================================================================
void Follower_ALG::autoReleaseAttack (float state, int ch) noexcept
{
    blendExponent = blendExponentSetting;
    auto lanes = loadLanes (true, ch, ch, true);
    lanes.lastAttack = state;
    autoReleaseAttacked (lanes, settings(), state, ZephMask::all());
    storeLane (lanes, true, 0, ch, true);
}

void Follower_ALG::settleLanes (ZephFollowerLanes& lanes, const ZephFollowerSettings& k, int due) noexcept
{
    autoReleaseAttacked (lanes, k, lanes.lastAttack, ZephMask::ofLanes (due));
    lanes.pending &= ~due;
}

template <ZephFollowerStep kind>
void Follower_ALG::autoReleaseStep (bool gainFollower, float target, int ch) noexcept
{
    auto lanes = loadLanes (gainFollower, ch, ch, true);
    lanes.state = autoReleased<kind> (lanes, settings(), target, ZephMask::all());
    storeLane (lanes, gainFollower, 0, ch, true);
}

void Follower_ALG::calcAutoReleaseENV_KNOB_MORE_THAN_10ms (const float& target, const int& ch) noexcept
{
    autoReleaseStep<ZephFollowerStep::autoLonger> (false, target, ch);
}

void Follower_ALG::calcAutoReleaseGR_KNOB_MORE_THAN_10ms (const float& target, const int& ch) noexcept
{
    autoReleaseStep<ZephFollowerStep::autoLonger> (true, target, ch);
}

void Follower_ALG::calcAutoReleaseENV_KNOB_LESS_THAN_10ms (const float& target, const int& ch) noexcept
{
    autoReleaseStep<ZephFollowerStep::autoShorter> (false, target, ch);
}

void Follower_ALG::calcAutoReleaseGR_KNOB_LESS_THAN_10ms (const float& target, const int& ch) noexcept
{
    autoReleaseStep<ZephFollowerStep::autoShorter> (true, target, ch);
}

//==============================================================================
void Follower_ALG::setAttackTime (float ms, float fs) noexcept
{
    attackCoef = timeCoefficient (diode, ms, fs);
    attackMs = ms;

    // Whether the automatic release is in use depends on the attack too.
    if (autoReleaseOn)
        deriveAutoRelease (fs);
}

void Follower_ALG::setReleaseTime (float ms, float fs) noexcept
{
    releaseCoef = timeCoefficient (diode, ms, fs);
    releaseMs = ms;

    if (autoReleaseOn)
        deriveAutoRelease (fs);
}

void Follower_ALG::setHoldTime (float ms, float fs) noexcept
{
    holdSamples = (int) std::round (fs * 0.001f * std::trunc (ms));
}

void Follower_ALG::setDiode (float value, float fs) noexcept
{
    diode = value;
    attackCoef = timeCoefficient (diode, attackMs, fs);
    releaseCoef = timeCoefficient (diode, releaseMs, fs);

    if (autoReleaseOn)
        deriveAutoRelease (fs);
}

void Follower_ALG::setAutoRelease (bool on, float fs) noexcept
{
    autoReleaseOn = on;

    if (on)
        deriveAutoRelease (fs);
    else
        autoReleaseEngaged = false;
}

void Follower_ALG::deriveAutoRelease (float fs) noexcept
{
    fastCoef = std::exp (diode / (0.035f * fs));
    slowCoef = releaseMs >= 0.01f ? releaseCoef : std::exp (diode / (fs * 1.0e-6f));

    if (std::abs (releaseMs - attackMs) > 0.001f)
    {
        coefDifference = fastCoef - slowCoef;

        if (slowCoef > fastCoef)
        {
            envAutoReleaseStep = &Follower_ALG::calcAutoReleaseENV_KNOB_MORE_THAN_10ms;
            grAutoReleaseStep = &Follower_ALG::calcAutoReleaseGR_KNOB_MORE_THAN_10ms;
        }
        else
        {
            envAutoReleaseStep = &Follower_ALG::calcAutoReleaseENV_KNOB_LESS_THAN_10ms;
            grAutoReleaseStep = &Follower_ALG::calcAutoReleaseGR_KNOB_LESS_THAN_10ms;
        }

        autoReleaseEngaged = true;
    }
    else
    {
        autoReleaseEngaged = false;
    }

    blendExponentSetting = 0.2f;
}

//==============================================================================
void ZephCompressor::setFollowerMode (int mode) noexcept
{
    if (followerMode.load (relaxed) == mode)
        return;

    followerMode.exchange (mode);

    for (int ch = 0; ch < channelCount && ch < 2; ++ch)
    {
        if (mode != 0)
        {
            gainState[ch] = 1.0f;
            releaseStartState[ch] = 1.0f;
        }
        else
        {
            levelState[ch] = 0.0f;
            releaseStartState[ch] = 0.0f;
        }
    }
}

// Until its channel's next attack, the automatic release steps with the coefficient and blend
// of the last one: made while the plain release ran, or never (a coefficient of 0, which
// jumps to the target), they would not belong to the state the release goes on from.
void ZephCompressor::takeUpAutoRelease() noexcept
{
    const auto* state = followerMode.load (relaxed) != 0 ? gainState : levelState;

    for (int ch = 0; ch < 2; ++ch)
        autoReleaseAttack (state[ch], ch);
}

// The highest and lowest level of each lane, and a sum that turns NaN for good once a level
// is not a number, scaled only at the end: a product with a finite scale >= 0 rounds
// monotonically, so the extremes' products bound every level's, with the same outcome as
// testing each (a sum turned NaN by both infinities only fails where the lowest does).
bool ZephCompressor::Lanes::levelsBelow (const float* const* l, int lines, float scale, int n, ZephVec bound) noexcept
{
    using namespace ZephSimd;

    if (! (scale >= 0.0f && scale <= 3.4028235e38f))
        return false;

    // Each line its own values, and each of four fours in a row (of two, for two lines) its
    // own, so that no chain of maxima or sums waits for the last; one line (a linked or mono
    // detector) is read once.
    const float* line[] { l[0], l[lines > 1 ? 1 : 0] };
    ZephVec highest[4] { 0.0f, 0.0f, 0.0f, 0.0f }, lowest[4] { 0.0f, 0.0f, 0.0f, 0.0f }, sum[4] { 0.0f, 0.0f, 0.0f, 0.0f };
    const auto meet = [&] (int k, ZephVec level) __attribute__ ((always_inline))
    {
        highest[k] = max (highest[k], level);
        lowest[k] = min (lowest[k], level);
        sum[k] = sum[k] + level;
    };
    const auto read = [&] (auto lineCount) __attribute__ ((always_inline))
    {
        constexpr int count = decltype (lineCount)::value, rows = 4 / count;
        int i = 0;
        for (; n - i >= 4 * rows; i += 4 * rows)
            for (int r = 0; r < rows; ++r)
                for (int k = 0; k < count; ++k)
                    meet (r * count + k, ZephVec::load (line[k] + i + 4 * r));

        for (; i < n; i += 4)
            for (int k = 0; k < count; ++k)
                meet (k, loadUpTo (line[k] + i, n - i));
    };

    if (lines > 1)
        read (std::integral_constant<int, 2>());
    else
        read (std::integral_constant<int, 1>());

    // The sum only finds values that are not numbers: the levels are never negative, so it
    // meets no infinities of both signs, whatever its order.
    const auto top = max (max (highest[0], highest[1]), max (highest[2], highest[3]));
    const auto bottom = min (min (lowest[0], lowest[1]), min (lowest[2], lowest[3]));
    const auto total = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    return ((top * scale) * 1.0001f < bound).every() && (bottom * scale >= 0.0f).every() && (total == total).every();
}

//==============================================================================
// The plain level follower's step, X' = max (a X + (1 - a) t, r X + (1 - r) t) with a <= r
// (attack when t > X, else release), is a maximum of lines of X with positive slopes, and so
// is any run of such steps: four of them are the maximum of five lines, of slopes a^4, a^3 r,
// a^2 r^2, a r^3 and r^4. While every gain is unity only the state is wanted, and its chain of
// dependent steps is a quarter as long by fours. This holds while the state stays above the
// floor (where the follower would hold still): a release lowers it by at most r a sample, an
// attack raises it. The state never rises above the highest of itself and the levels, so that
// these below the knee keep every gain at unity. The state changes only if they all are.
bool ZephCompressor::Lanes::levelRestsBelowKnee (const float* const* levels, float scale, int n) noexcept
{
    using namespace ZephSimd;

    if (kind != ZephFollowerStep::plain || ! settings.bracketed || n <= 0)
        return false;

    const auto a = settings.attackCoef.lane0();
    const auto r = settings.releaseCoef.lane0();
    const auto start = lanes.state;
    const auto lowest = min (start, start.broadcast<1>()).lane0();
    const auto below = [knee = restStart] (ZephVec v) { return (v >= 0.0f) & (v * 1.0001f < knee); };

    if (! below (start).every() || ! (a >= 0.0f) || ! (lowest * std::pow (r, (float) n) * 0.999f > _LOWEST_DBA))
        return false;

    // Lines in lane pairs: {0, 1} channels 0 and 1 of one line, {2, 3} of another.
    const auto halves = [] (float first, float second) { return ZephVec (_mm_setr_ps (first, first, second, second)); };
    const auto swapHalves = [] (ZephVec v) { return ZephVec (_mm_shuffle_ps (v.v, v.v, _MM_SHUFFLE (1, 0, 3, 2))); };
    const ZephVec A = a, R = r, AR = a * r, oneMinusA = 1.0f - a, oneMinusR = 1.0f - r;
    const auto AARR = halves (a * a, r * r);
    const float* l[] { levels[0], levels[channels > 1 ? 1 : 0] };

    // The state runs in double precision, channels 0 and 1: rounded to a float at every four
    // steps, a slope so near 1 would shift it alike each time, and a long release would drift
    // from the one made a sample at a time.
    const auto slopeOf = [a, r] (int attacks) { return _mm_set1_pd (std::pow ((double) a, attacks) * std::pow ((double) r, 4 - attacks)); };
    const __m128d slopes[] { slopeOf (4), slopeOf (0), slopeOf (3), slopeOf (1), slopeOf (2) };
    const auto low = [] (ZephVec v) { return _mm_cvtps_pd (v.v); };
    const auto high = [] (ZephVec v) { return _mm_cvtps_pd (_mm_movehl_ps (v.v, v.v)); };
    auto x = _mm_cvtps_pd (start.v);
    const auto line = [&] (int k, __m128d c) __attribute__ ((always_inline)) { return _mm_add_pd (_mm_mul_pd (slopes[k], x), c); };

    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const auto t0 = ZephVec::load (l[0] + i) * scale;
        const auto t1 = ZephVec::load (l[1] + i) * scale;
        if (! (below (t0) & below (t1)).every())
            return false;

        // Two steps, from samples 0 and 1 in lanes {0, 1} and from 2 and 3 in lanes {2, 3}:
        // lines of slopes a^2, a r and r^2.
        const auto lo = _mm_unpacklo_ps (t0.v, t1.v), hi = _mm_unpackhi_ps (t0.v, t1.v);
        const ZephVec even = _mm_movelh_ps (lo, hi), odd = _mm_movehl_ps (hi, lo);
        const auto attackEven = even * oneMinusA, releaseEven = even * oneMinusR;
        const auto attackOdd = odd * oneMinusA, releaseOdd = odd * oneMinusR;
        const auto aa = A * attackEven + attackOdd;
        const auto ar = max (A * releaseEven + attackOdd, R * attackEven + releaseOdd);
        const auto rr = R * releaseEven + releaseOdd;

        // The second pair of steps after the first (P, then Q): a^4 | r^4 from aa aa | rr rr,
        // a^3 r | a r^3 from aa ar, ar aa | ar rr, rr ar, a^2 r^2 from aa rr, ar ar, rr aa.
        const ZephVec firstOuter = _mm_movelh_ps (aa.v, rr.v), secondOuter = _mm_movehl_ps (rr.v, aa.v);
        const ZephVec firstAr = _mm_movelh_ps (ar.v, ar.v), secondAr = _mm_movehl_ps (ar.v, ar.v);
        const auto cOuter = AARR * firstOuter + secondOuter;
        const auto cInner = max (AARR * firstAr + secondOuter, AR * firstOuter + secondAr);
        auto cMiddle = max (AARR * swapHalves (firstOuter) + secondOuter, AR * firstAr + secondAr);
        cMiddle = max (cMiddle, swapHalves (cMiddle));

        x = _mm_max_pd (_mm_max_pd (_mm_max_pd (line (0, low (cOuter)), line (1, high (cOuter))),
                                    _mm_max_pd (line (2, low (cInner)), line (3, high (cInner)))),
                        line (4, low (cMiddle)));
    }

    for (; i < n; ++i)
    {
        const auto t = ZephVec::pair (l[0][i], l[1][i]) * scale;
        if (! below (t).every())
            return false;
        x = _mm_max_pd (_mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (a)), low (t * oneMinusA)),
                        _mm_add_pd (_mm_mul_pd (x, _mm_set1_pd (r)), low (t * oneMinusR)));
    }

    const auto state = _mm_cvtpd_ps (x);
    lanes.state = _mm_movelh_ps (state, state);
    return true;
}

void ZephCompressor::Lanes::process (const float* const* levels, float* const* gains, int n) noexcept
{
    if (restsAtUnity (levels, 1.0f, n))
    {
        for (int ch = 0; ch < channels; ++ch)
            std::fill (gains[ch], gains[ch] + n, 1.0f);
        return;
    }

    processSteps (levels, gains, n);
}

void ZephCompressor::Lanes::processSteps (const float* const* levels, float* const* gains, int n) noexcept
{
    using Step = ZephFollowerStep;

    const auto dispatch = [&] (auto follower, auto glides)
    {
        constexpr bool gain = decltype (follower)::value;
        constexpr bool gliding = decltype (glides)::value;
        switch (kind)
        {
            case Step::plain:       processBlock<gain, Step::plain, gliding> (levels, gains, n); break;
            case Step::plainHold:   processBlock<gain, Step::plainHold, gliding> (levels, gains, n); break;
            case Step::general:     processBlock<gain, Step::general, gliding> (levels, gains, n); break;
            case Step::autoLonger:
                holdless ? processBlock<gain, Step::autoLonger, gliding, false> (levels, gains, n) : processBlock<gain, Step::autoLonger, gliding> (levels, gains, n);
                break;
            case Step::autoShorter:
                holdless ? processBlock<gain, Step::autoShorter, gliding, false> (levels, gains, n) : processBlock<gain, Step::autoShorter, gliding> (levels, gains, n);
                break;
        }
    };

    const auto withFollower = [&] (auto glides)
    {
        if (gainFollower)
            dispatch (std::true_type(), glides);
        else
            dispatch (std::false_type(), glides);
    };

    if (thresholds != nullptr)
        withFollower (std::true_type());
    else
        withFollower (std::false_type());
}

void ZephCompressor::Lanes::glide (const float* t, int n) noexcept
{
    thresholds = t;
    shape = compressor.shape();

    // The knee's start moves with the threshold, which glides one way: at the lower end, less
    // a margin for rounding, it bounds where the stretch's gains may leave unity.
    const auto ends = shape.curve (ZephVec::pair (t[0], t[n - 1]));
    lineValues.curve = ends;
    restStart = restEnd = std::min (ends.startAmp.lane0(), ends.startAmp.lane1()) * 0.999f;

    // Only the threshold moves: the power form made for the compressor's slope serves every
    // curve of the glide whose knee starts above the floor.
    power = &compressor.powerForm();
    glidePower = power->fitsLine (ends);
}

// Four samples at a time: the curve for four samples of each channel in one go, then the
// follower steps, both channels side by side. The gain follower's curve comes before its
// follower, the level follower's after it. The plain step is cheap: the curve and the steps
// of neighbouring samples then overlap. The automatic release's steps wait on each other for
// longer than the curve takes, and their state fills the registers: the curve beside them
// would only crowd their loop, so it has a pass of its own, with `gains` holding the targets
// or the states in between.
template <bool GainFollower, ZephFollowerStep kind, bool Glides, bool Holds>
void ZephCompressor::Lanes::processBlock (const float* const* levels, float* const* gains, int n) noexcept
{
    using ZephSimd::Interleaved;
    using Step = ZephFollowerStep;
    constexpr bool Apart = ! isPlain (kind);
    const bool two = channels > 1;

    if constexpr (Apart && GainFollower)
        curvePass<Glides> (levels, gains, n);

    const float* const* targets = Apart && GainFollower ? gains : levels;
    auto state = lanes;   // a local copy stays in registers
    int i = 0;

    for (; i + 4 <= n; i += 4)
    {
        auto first = ZephVec::load (targets[0] + i);
        auto second = two ? ZephVec::load (targets[1] + i) : first;
        ZephCurve glided;
        if constexpr (Glides && ! Apart)
            glided = glidingCurve (i);
        const auto& groupCurve = Glides ? glided : curve;

        const auto groupGain = [&] (ZephVec x) { return groupCurve.gain (x); };

        if constexpr (GainFollower && ! Apart)
        {
            first = groupGain (first);
            second = two ? groupGain (second) : first;
        }

        auto samples = two ? Interleaved::of (first, second) : Interleaved::of (first);

        // Steps from values in the plain step's range stay in it: one test covers four.
        // Unrolled, the four samples stay in registers.
        if (! isPlain (kind) || (plainStepHolds<GainFollower> (state, first) && plainStepHolds<GainFollower> (state, second)))
#pragma GCC unroll 4
            for (auto& v : samples.sample)
                v = Follower_ALG::step<GainFollower, kind, Holds> (state, settings, v);
        else
            for (auto& v : samples.sample)
                v = Follower_ALG::step<GainFollower, Step::general> (state, settings, v);

        first = samples.first();
        second = samples.second();

        if constexpr (! GainFollower && ! Apart)
        {
            first = groupGain (first);
            second = two ? groupGain (second) : first;
        }

        first.store (gains[0] + i);
        if (two)
            second.store (gains[1] + i);
    }

    for (; i < n; ++i)
    {
        const auto level = two ? ZephVec::pair (targets[0][i], targets[1][i]) : ZephVec (targets[0][i]);
        ZephVec gain;
        if constexpr (Apart)
            gain = step<GainFollower, kind, Holds> (state, level);
        else
            gain = sample<GainFollower, kind, false, Holds> (state, level, Glides ? glidingCurveOf (i) : curve);
        gains[0][i] = gain.lane0();
        if (two)
            gains[1][i] = gain.lane1();
    }

    lanes = state;

    if constexpr (Apart && ! GainFollower)
        curvePass<Glides> (gains, gains, n);
}

template <bool Glides>
void ZephCompressor::Lanes::curvePass (const float* const* from, float* const* to, int n) const noexcept
{
    using namespace ZephSimd;

    inFours (n, [&] (int i, int count)
    {
        ZephCurve glided;
        if constexpr (Glides)
            glided = shape.curve (loadUpTo (thresholds + i, count));
        const auto& groupCurve = Glides ? glided : curve;

        for (int ch = 0; ch < std::min (channels, 2); ++ch)
            storeUpTo (groupCurve.gain (loadUpTo (from[ch] + i, count)), to[ch] + i, count);
    });
}

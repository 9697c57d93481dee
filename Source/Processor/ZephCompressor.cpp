#include "Processor/ZephCompressor.h"

#include <cstdlib>

namespace
{
    constexpr auto relaxed = std::memory_order_relaxed;

    // Division of the automatic release that never yields infinity or NaN: the release
    // steps clamp the huge results to the fast coefficient.
    float guardedDivide (float a, float b) noexcept
    {
        constexpr float huge = 3.4028235e37f;

        if (a == b)
            return 1.0f;

        const auto sign = ((a < 0.0f) != (b < 0.0f)) ? -1.0f : 1.0f;

        if (std::abs (b) < 1.1754944e-37f)
            return sign * huge;

        const auto q = a / b;
        return std::abs (q) > huge ? sign * huge : q;
    }

    float timeCoefficient (float diode, float ms, float fs) noexcept
    {
        return ms >= 0.001f ? std::exp (diode / (ms * 0.001f * fs)) : 0.0f;
    }
}

//==============================================================================
void Compressor_ALG::deriveFromRatio() noexcept
{
    const auto r = ratio.load (relaxed);
    const bool infinite = std::abs (r) > 999.0f;

    slope.exchange (infinite ? 0.0f : 1.0f / r);
    oneMinusSlope.exchange (infinite ? 1.0f : (r - 1.0f) / r);
    kneeFactor.exchange (r > 0.0f ? 1.0f : std::log10 (std::abs (r) + 0.9f) * 0.4940388f + 0.01f);
}

void Compressor_ALG::setTreshold (const float& t) noexcept
{
    treshold.exchange (t);
    deriveFromRatio();
    prepCoefficients();
}

void Compressor_ALG::setRatio (const float& r) noexcept
{
    ratio.exchange (r);
    deriveFromRatio();
    effectiveKnee.exchange (kneeFactor.load (relaxed) * knee.load (relaxed));
    prepCoefficients();
}

void Compressor_ALG::prepCoefficients() noexcept
{
    const auto T = treshold.load (relaxed);
    const auto K = effectiveKnee.load (relaxed);
    const auto s = slope.load (relaxed);
    const auto m = oneMinusSlope.load (relaxed);

    lineSlope.exchange (s);
    lineOffset.exchange (m * T);

    if (K < 0.001f)
    {
        kneeStartIn.exchange (T);
        kneeStartOut.exchange (T);
        kneeEndIn.exchange (T);
        kneeEndOut.exchange (T);
    }
    else
    {
        const auto h = K * 0.25f * m;
        kneeStartIn.exchange (T - h);
        kneeStartOut.exchange (T - h);
        kneeEndIn.exchange (T + h);
        kneeEndOut.exchange (T + s * h);

        if (T < 0.001f)
        {
            kneeA.exchange (0.0f);
            kneeB.exchange (s);
            kneeC.exchange (m * T);
        }
        else
        {
            const auto P = T + (2.0f - m) * K * 0.25f;
            const auto Q = T + (1.0f - m) * K * 0.25f;
            kneeVertexIn.exchange (P);
            kneeVertexOut.exchange (Q);
            kneeA.exchange (-1.0f / K);
            kneeB.exchange (2.0f * P / K);
            kneeC.exchange (Q - P * P / K);
        }
    }

    lineGainScale.exchange (ZephLevel::pow10 (4.8f * (s + m * T - 1.0f)));
    kneeStartAmp.exchange (ZephLevel::fromNormalised (kneeStartIn.load (relaxed)));
    kneeEndAmp.exchange (ZephLevel::fromNormalised (kneeEndIn.load (relaxed)));
}

//==============================================================================
void Follower_ALG::autoReleaseAttack (float state, int ch) noexcept
{
    const auto f = fastCoef;
    const auto s = slowCoef;

    blendExponent = blendExponentSetting;
    const auto k = blendExponent;

    lastAttackState[ch] = state;
    const auto A = ZephLevel::pow10 (state * k);
    const auto B = ZephLevel::pow10 (releaseStartState[ch] * k);

    const auto t = guardedDivide (A * f - B * s, coefDifference);
    const auto v = guardedDivide (A - t, s);
    blendOffset[ch] = t;
    blendScale[ch] = v;
    releaseCoefNow[ch] = guardedDivide (A - t, v);
}

// Release longer than the 35 ms fast release: the coefficient glides from the set release
// towards the fast one as the state approaches where the previous release ended.
void Follower_ALG::releaseLonger (float& X, float x, int ch) noexcept
{
    const auto f = fastCoef;
    const auto c = releaseCoefNow[ch];
    X = (X - x) * c + x;

    float next = f;

    if (c > f)
    {
        next = guardedDivide (ZephLevel::pow10 (blendExponent * X) - blendOffset[ch], blendScale[ch]);
        if (next > 1.0f || next < f)
            next = f;
    }
    else
    {
        releaseStartState[ch] = X;
    }

    releaseCoefNow[ch] = next;
}

void Follower_ALG::releaseShorter (float& X, float x, int ch) noexcept
{
    const auto f = fastCoef;
    const auto c = releaseCoefNow[ch];
    X = (X - x) * c + x;

    float next = f;

    if (c >= f)
    {
        releaseStartState[ch] = X;
    }
    else
    {
        next = guardedDivide (ZephLevel::pow10 (blendExponent * X) - blendOffset[ch], blendScale[ch]);
        if (next > 1.0f || next > f)
            next = f;
    }

    releaseCoefNow[ch] = next;
}

void Follower_ALG::calcAutoReleaseENV_KNOB_MORE_THAN_10ms (const float& target, const int& ch) noexcept
{
    releaseLonger (levelState[ch], target, ch);
}

void Follower_ALG::calcAutoReleaseGR_KNOB_MORE_THAN_10ms (const float& target, const int& ch) noexcept
{
    releaseLonger (gainState[ch], target, ch);
}

void Follower_ALG::calcAutoReleaseENV_KNOB_LESS_THAN_10ms (const float& target, const int& ch) noexcept
{
    releaseShorter (levelState[ch], target, ch);
}

void Follower_ALG::calcAutoReleaseGR_KNOB_LESS_THAN_10ms (const float& target, const int& ch) noexcept
{
    releaseShorter (gainState[ch], target, ch);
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

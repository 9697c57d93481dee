#pragma once

// The gain computer: a static transfer curve on the normalised level scale n = dB/96 + 1
// (Compressor_ALG) followed by an attack/release/hold follower with an optional
// program-dependent release (Follower_ALG). The processor keeps one for the audio path and a
// display copy for the graph whose follower coefficients stay 0, so sampling it gives the
// static curve.

#include "Processor/ZephConstants.h"

#include <atomic>
#include <cmath>

namespace ZephLevel
{
    // 10^z through exp2, which is cheaper than pow.
    inline float pow10 (float z) noexcept { return std::exp2 (z * 3.321928f); }

    inline float fromNormalised (float n) noexcept { return pow10 (4.8f * n - 4.8f); }
}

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
    // Above the knee the gain is lineGainScale * x^(lineSlope - 1): one power per sample.
    std::atomic<float> lineGainScale { 1.0f };

    void setTreshold (const float& t) noexcept;
    void setRatio (const float& r) noexcept;
    void prepCoefficients() noexcept;

    // Gain factor of the static curve for one amplitude; 1 below the knee.
    float staticGain (float x) const noexcept;

private:
    void deriveFromRatio() noexcept;
};

//==============================================================================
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

    // Called after every attack step while the automatic release is engaged.
    void autoReleaseAttack (float state, int channel) noexcept;

    // Coefficients from times (ms) at sample rate fs; the block calls these when a parameter
    // group changed.
    void setAttackTime (float ms, float fs) noexcept;
    void setReleaseTime (float ms, float fs) noexcept;
    void setHoldTime (float ms, float fs) noexcept;
    void setDiode (float value, float fs) noexcept;
    void setAutoRelease (bool on, float fs) noexcept;

private:
    void deriveAutoRelease (float fs) noexcept;
    void releaseLonger (float& state, float target, int channel) noexcept;
    void releaseShorter (float& state, float target, int channel) noexcept;
};

//==============================================================================
struct ZephCompressor : Compressor_ALG, Follower_ALG
{
    // Gain factor for one detector amplitude on one channel; advances that channel's
    // follower by one sample.
    float calcAttenuator (const float& level, const int& channel) noexcept;

    // Stores a new follower mode and, when it differs, resets the first channelCount states.
    void setFollowerMode (int mode) noexcept;

private:
    // A state above 100 or not a number restarts at 1, a negative one at 0.
    static void clampState (float& state) noexcept
    {
        if (! (state <= 100.0f))
            state = 1.0f;
        else if (state < 0.0f)
            state = 0.0f;
    }
};

//==============================================================================
// Gain = 10^(4.8 y - 4.8) / x. On the line y = n s + m T, with 4.8 n = log10 x + 4.8, this is
// x^(s - 1) 10^(4.8 (s + m T - 1)): a single power. In the knee, base 2 saves the division.
forcedinline float Compressor_ALG::staticGain (float x) const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    constexpr float log10Of2 = 0.30103f;
    constexpr float log2Of10 = 3.321928f;

    const auto startAmp = kneeStartAmp.load (relaxed);
    const auto endAmp = kneeEndAmp.load (relaxed);

    if (x > startAmp && x < endAmp)
    {
        const auto l = std::log2 (x);
        const auto n = x >= _LOWEST_DBA ? l * (log10Of2 * 0.20833334f) + 1.0f : 0.0f;
        const auto y = (kneeA.load (relaxed) * n + kneeB.load (relaxed)) * n + kneeC.load (relaxed);
        return std::exp2 ((4.8f * y - 4.8f) * log2Of10 - l);
    }

    if (x >= endAmp && x > 0.0f)
    {
        // Below the floor the level counts as the floor (n = 0).
        if (x < _LOWEST_DBA)
            return ZephLevel::fromNormalised (lineOffset.load (relaxed)) / x;

        return lineGainScale.load (relaxed) * std::pow (x, lineSlope.load (relaxed) - 1.0f);
    }

    return 1.0f;
}

forcedinline float ZephCompressor::calcAttenuator (const float& level, const int& channel) noexcept
{
    // Kept small enough to inline into the sample loops: the automatic release and the
    // release steps it installs live out of line.
    const auto x = level;
    const auto ch = channel;

    if (followerMode.load (std::memory_order_relaxed) != 0)
    {
        const auto g = staticGain (x);
        auto& G = gainState[ch];

        if (g < G)
        {
            G = (G - g) * attackCoef + g;
            if (autoReleaseEngaged)
                autoReleaseAttack (G, ch);
            holdCounter[ch] = holdSamples;
        }
        else if (holdCounter[ch] > 0)
        {
            --holdCounter[ch];
        }
        else if (G < 1.0f)
        {
            if (autoReleaseEngaged)
                (this->*grAutoReleaseStep) (g, ch);
            else
                G = (G - g) * releaseCoef + g;
        }

        clampState (G);
        return G;
    }

    auto& E = levelState[ch];

    if (x > E)
    {
        E = (E - x) * attackCoef + x;
        if (autoReleaseEngaged)
            autoReleaseAttack (E, ch);
        holdCounter[ch] = holdSamples;
    }
    else if (holdCounter[ch] > 0)
    {
        --holdCounter[ch];
    }
    else if (E > _LOWEST_DBA)
    {
        if (autoReleaseEngaged)
            (this->*envAutoReleaseStep) (x, ch);
        else
            E = (E - x) * releaseCoef + x;
    }

    clampState (E);
    return staticGain (E);
}

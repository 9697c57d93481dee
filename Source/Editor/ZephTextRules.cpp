/*
 * Turns slider values into display text and typed text back into slider values. The text rules
 * format numbers by magnitude, picking fewer decimals as the value grows, and use the processor's
 * knob mappings or local formulas. The typed-value maps invert those formulas. `typedValue` runs
 * the shared number parser and then applies a map, returning the current value on refusal.
 * `balanceFromText` reads a free-form balance string: a single value with a channel letter, or a
 * pair of values.
 */
#include "Editor/ZephTextRules.h"

#include "Controls/ZephNumberParser.h"
#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"

#include <cmath>

namespace ZephTextRules
{
    namespace
    {
        // The framework's fixed-point text: rounds the magnitude and keeps the sign of a
        // negative value that rounds to zero.
        juce::String fixed (float v, int decimals) { return juce::String (v, decimals); }

        // Release exponent: the skew of the release range, so the percentage follows the knob.
        constexpr float releaseExponent = 0.32691556f;

        // Below this the hold and look-ahead positions are the times themselves.
        constexpr float linearTimeEnd = 0.11307f;

        // Three decimals below 1 ms, two below 10 ms and one below 100 ms. From 100 ms up, the
        // value is a whole number: 123.7 gives "124" when `roundWhole` is set and "123" when it is
        // not, because the cast truncates.
        juce::String milliseconds (float v, bool roundWhole)
        {
            const auto m = std::abs (v);

            if (m < 1.0f)   return fixed (v, 3);
            if (m < 10.0f)  return fixed (v, 2);
            if (m < 100.0f) return fixed (v, 1);

            return juce::String (roundWhole ? (int) std::nearbyint (v) : (int) v);
        }

        juce::String withUnit (const juce::String& number, const juce::String& unit)
        {
            return number + " " + unit;
        }
    }

    //==============================================================================
    float lookAheadMsFromPosition (float p)
    {
        // At p = 100 the exponent is 0, which gives 100 ms. At p = 50 it is -1.475, giving about
        // 3.35 ms.
        return p < linearTimeEnd ? p : 100.0f * std::pow (10.0f, 0.0295f * p - 2.95f);
    }

    float lookAheadPositionFromMs (float v)
    {
        // The inverse of the log branch, since 33.898308 is 1/0.0295. Tracing 3.35 ms:
        // log10(0.0335) is -1.475, times 33.898 is -50, and adding 100 gives position 50.
        return v < linearTimeEnd ? v : 100.0f + 33.898308f * std::log10 (0.01f * v);
    }

    //==============================================================================
    juce::String kneeText (double v)
    {
        // The value scales to dB by 50, so 0.2 shows as "10.0 dB"; `kneeFromTyped` undoes the
        // scaling.
        return withUnit (fixed (50.0f * (float) v, 1), "dB");
    }

    juce::String holdText (double v)
    {
        return withUnit (fixed (ZephTeskAudioProcessor::holdMsFromKnob ((float) v), 1), "ms");
    }

    juce::String lookAheadText (double v)
    {
        const auto t = lookAheadMsFromPosition ((float) v);
        // Two decimals below 10 ms, one above.
        return withUnit (fixed (t, t >= 10.0f ? 1 : 2), "ms");
    }

    juce::String mixText (double v)
    {
        return withUnit (fixed ((float) v, 1), percentSymbol);
    }

    juce::String gainText (double v)
    {
        const auto f = (float) v;
        return withUnit (fixed (f, std::abs (f) >= 10.0f ? 1 : 2), "dB");
    }

    juce::String frequencyText (double v)
    {
        const auto f = (float) v;
        const auto m = std::abs (f);

        // Below 1000 Hz the value shows in Hz with one decimal. Up to 10 kHz it shows in kHz with
        // two decimals, so 2500 gives "2.50 kHz". Above that, the float's default text is used.
        if (m < 1000.0f)
            return withUnit (fixed (f, 1), "Hz");

        const auto k = 0.001f * f;
        return withUnit (m < 10000.0f ? fixed (k, 2) : juce::String (k), "kHz");
    }

    juce::String attackText (double v)
    {
        return withUnit (milliseconds ((float) v, false), "ms");
    }

    juce::String releaseText (double v, bool autoRelease)
    {
        if (! autoRelease)
            return withUnit (milliseconds ((float) v, true), "ms");

        // exp(a·log x) is x to the power a. At v = 2500 the share is 1, giving 100 %; at v = 300
        // the share is 0.12^0.3269 ≈ 0.5, giving 50 %; at v = 0 the log is -∞, giving 0 %.
        const auto share = std::exp (releaseExponent * std::log (0.0004f * (float) v));
        return withUnit (fixed (100.0f * share, 1), "%");
    }

    juce::String ratioText (double v)
    {
        const auto r = ZephTeskAudioProcessor::ratioFromKnob ((float) v);
        const auto m = std::abs (r);
        // A ratio of 99.99 or more shows as infinity.
        const auto number = m >= 99.99f ? juce_infSymbol : fixed (r, m >= 10.0f ? 1 : 2);
        return number + " : 1 dB";
    }

    juce::String balanceText (double v, bool linked)
    {
        const auto b = (float) v;

        if (linked)
        {
            // Halves away from zero.
            const auto n = 100.0f - 1.0416667f * std::abs (b);
            // Linked mode turns 96 balance units into 100 %. For b = 48, n = 50, giving "50% /
            // 100%". Adding or subtracting just under one half before the cast rounds to the
            // nearest integer.
            const auto percent = juce::String ((int) (n >= 0.0f ? n + 0.49999997f : n - 0.49999997f)) + "%";

            if (b > 0.0f) return percent + " / 100%";
            if (b < 0.0f) return "100% / " + percent;
            return "100% / 100%";
        }

        auto attenuated = [] (float magnitude, bool full)
        {
            // An unlinked side shows its attenuation in dB, and at 96 or more it shows the
            // minus-infinity text. For b = 12 the result is "-12.0dB / 0dB".
            return (full ? juce::String (infSymbolMinus) : fixed (-magnitude, 1)) + "dB";
        };

        if (b > 0.0f) return attenuated (b, b >= 96.0f) + " / 0dB";
        if (b < 0.0f) return "0dB / " + attenuated (std::abs (b), b <= -96.0f);
        return "0dB / 0dB";
    }

    juce::String diodeText (double v)
    {
        // For v = 0.2 the result is |1/3 + 5/3| = "2.00"; `diodeFromTyped` maps 2 back to 0.2.
        return fixed (std::abs (1.6666666f * (float) v + 1.6666666f), 2);
    }

    //==============================================================================
    float kneeFromTyped (float x)
    {
        return 0.02f * x;
    }

    float holdFromTyped (float x)
    {
        // Below `linearTimeEnd` the typed time is the position itself. Above it, 200 ms gives 200,
        // and 20 ms gives 200 − 67.8 ≈ 132.2.
        return x < linearTimeEnd ? x : 200.0f + 67.796616f * std::log10 (0.005f * x);
    }

    float lookAheadFromTyped (float x)
    {
        return lookAheadPositionFromMs (x);
    }

    float thresholdFromTyped (float x)
    {
        // A threshold is never above 0 dB: "12" means -12 dB.
        return x > 0.0f ? -x : x;
    }

    float releaseFromTyped (float x, bool autoRelease)
    {
        if (! autoRelease)
            return x;

        // Below 10 % is 0; compared in percent, since 0.01 x 10 falls a hair short of 0.1 in
        // single precision and would make "10 %" read as 0.
        if (x < 10.0f)
            return 0.0f;

        // Inverts the percentage in `releaseText`: 50 % gives 2500 · 0.5^(1/0.3269) ≈ 2500 · 0.12
        // = 300.
        return 2500.0f * std::pow (0.01f * x, 1.0f / releaseExponent);
    }

    float ratioFromTyped (float c)
    {
        if (c >= 0.0f)
        {
            // From 1 to 10 the value climbs to 7, and from 10 to 99.99 it goes on to about 8, so
            // the pieces meet at 7 for c = 10. Anything at or below 1 gives 0, and c = 4 gives
            // about 4.21.
            if (c <= 1.0f)    return 0.0f;
            if (c <= 10.0f)   return 7.0f * std::log10 (c);
            if (c <= 99.99f)  return 7.0f + 0.5102041f * std::log10 (c - 9.0f);
            return 8.0f;
        }

        // Negative ratios land above 8. A value in -1 … 0 gives 9 … 10, -10 gives 8.5, and values
        // down to -99.99 approach 8.
        if (c >= -1.0f)   return c + 10.0f;
        if (c > -99.99f)  return 9.0f - 0.5f * std::log10 (std::abs (c));
        return 8.0f;
    }

    float diodeFromTyped (float x)
    {
        return 0.6f * x - 1.0f;
    }

    double typedValue (const juce::String& text, const juce::String& unit, double current,
                       const std::function<float (float)>& map)
    {
        auto number = text;

        // The parser works on a copy of the text. A refusal leaves the slider's value unchanged.
        if (! is_NumberZeph (number, unit))
            return current;

        return (double) map ((float) number.getDoubleValue());
    }

    //==============================================================================
    namespace
    {
        bool isSign (juce::juce_wchar c)        { return c == '+' || c == '-'; }
        bool startsNumber (juce::juce_wchar c)  { return juce::CharacterFunctions::isDigit (c) || isSign (c); }

        // Digits, the first decimal separator and the first sign ("-" kept, "+" dropped), up
        // to anything else; returns the number's text and leaves the rest in `text`.
        juce::String takeNumber (juce::String& text)
        {
            // For example, "-12,5dB" gives "-12.5" and leaves "dB" in `text`. A "+" is accepted
            // but not copied, and a second separator or sign ends the number.
            juce::String number;
            bool separatorSeen = false, signSeen = false;
            int i = 0;

            for (; i < text.length(); ++i)
            {
                const auto c = text[i];

                if (juce::CharacterFunctions::isDigit (c))
                {
                    number += c;
                }
                else if ((c == '.' || c == ',') && ! separatorSeen)
                {
                    separatorSeen = true;
                    number += '.';
                }
                else if (isSign (c) && ! signSeen)
                {
                    signSeen = true;

                    if (c == '-')
                        number += c;
                }
                else
                {
                    break;
                }
            }

            text = text.substring (i);
            return number;
        }

        float readNumber (const juce::String& number)
        {
            // An empty number reads as 0, because `getDoubleValue` finds no digits.
            return (float) number.getDoubleValue();
        }
    }

    BalanceEntry balanceFromText (const juce::String& typed, bool linked, double current)
    {
        enum Channel { noChannel, firstChannel, secondChannel };
        enum Unit { noUnit, percent, decibel };

        // A side at "-∞dB", as the balance shows it, is the end of the range.
        auto T = typed.trim().replace (juce_infSymbol, "96");
        juce::String letters, unitText;
        int channel = noChannel, unit = noUnit;
        juce::String numbers[2];
        int count = 0;

        const BalanceEntry unchanged { false, current };

        // Each pass skips to the next digit or sign and reads one number. On the way it gathers
        // text for the channel letter until a channel is known, and for the unit until a unit is
        // known. Tracing "L 10": pass one finds channel first and number "10"; the later passes
        // find nothing and empty `T`.
        for (int pass = 0; pass < 3; ++pass)
        {
            int i = 0;

            while (i < T.length() && ! startsNumber (T[i]))
            {
                if (channel == noChannel) letters += T[i];
                if (unit == noUnit)       unitText += T[i];
                ++i;
            }

            const bool found = i < T.length();

            if (found)
            {
                // A leading "+" is stepped over before the number is taken.
                T = T.substring (T[i] == '+' ? i + 1 : i);

                // A third number makes the whole entry meaningless.
                if (count == 2)
                    return unchanged;

                ++count;
            }
            else
            {
                T = {};
            }

            if (channel == noChannel)
            {
                // If both kinds of letter appear, the second channel wins, because it is tested
                // last.
                if (letters.containsAnyOf ("LlMm")) channel = firstChannel;
                if (letters.containsAnyOf ("RrSs")) channel = secondChannel;
            }

            if (unit == noUnit)
            {
                if (unitText.containsIgnoreCase ("dB")) unit = decibel;
                // If both units appear, percent wins, because it is tested last.
                if (unitText.contains ("%"))            unit = percent;
            }

            if (found)
                numbers[count - 1] = takeNumber (T);
        }

        if (count == 1 && channel != noChannel)
        {
            auto x = readNumber (numbers[0]);

            // Percent, or a bare non-negative number when linked, scales by 0.96, so "L 50%" gives
            // 48. The first channel gives a positive value and the second a negative one.
            if (unit == percent || (unit == noUnit && x >= 0.0f && linked))
                x = 0.96f * std::abs (x);

            x = juce::jlimit (-96.0f, 96.0f, x);
            return { true, channel == firstChannel ? std::abs (x) : -std::abs (x) };
        }

        if (count == 2)
        {
            auto a = readNumber (numbers[0]);
            auto b = readNumber (numbers[1]);

            // When the signs differ, the positive side counts as 0.
            if (a < 0.0f && b > 0.0f) b = 0.0f;
            if (a > 0.0f && b < 0.0f) a = 0.0f;

            const auto x = std::abs (a), y = std::abs (b);

            // The side with the greater attenuation sets the value, capped at 96. "-10dB / 0dB"
            // gives 10, and "0dB / -20dB" gives -20.
            if (unit == decibel || (unit == noUnit && a <= 0.0f && b <= 0.0f))
            {
                if (x > y) return { true, juce::jmin (x, 96.0f) };
                if (x < y) return { true, juce::jmax (-y, -96.0f) };
                return { true, 0.0 };
            }

            if (unit == percent || (unit == noUnit && a >= 0.0f && b >= 0.0f))
            {
                // Inverts the linked text. "50% / 100%" gives 96 − 48 = 48, and "100% / 25%" gives
                // 24 − 96 = -72, which `balanceText` shows as "100% / 25%" again.
                if (x > y) return { true, 96.0f * y / x - 96.0f };
                if (x < y) return { true, 96.0f - 96.0f * x / y };
                return { true, 0.0 };
            }

            return { true, 0.0 };
        }

        // A single number without a channel letter, or no number at all, changes nothing.
        return unchanged;
    }
}

#pragma once

// How the editor's sliders show their values as text and read typed values back. Each rule
// is a plain function of the value or the typed text, so the editor installs them as the
// sliders' text functions and the tests call them directly.

#include <juce_core/juce_core.h>

#include <functional>

namespace ZephTextRules
{
    //==============================================================================
    // The look-ahead switch's position (0 … 100) and its time in ms: linear below 0.11307,
    // logarithmic above, 100 ms at position 100.
    float lookAheadMsFromPosition (float p);
    float lookAheadPositionFromMs (float v);

    //==============================================================================
    // Value to text.
    juce::String kneeText (double v);
    juce::String holdText (double v);
    juce::String lookAheadText (double v);
    juce::String mixText (double v);
    juce::String gainText (double v);          // input, output and threshold
    juce::String frequencyText (double v);
    juce::String attackText (double v);
    juce::String releaseText (double v, bool autoRelease);
    juce::String ratioText (double v);
    juce::String balanceText (double v, bool linked);
    juce::String diodeText (double v);

    //==============================================================================
    // Typed number to value: the number as the parser rewrote it, already accepted.
    float kneeFromTyped (float x);
    float holdFromTyped (float x);
    float lookAheadFromTyped (float x);
    float thresholdFromTyped (float x);
    float releaseFromTyped (float x, bool autoRelease);
    float ratioFromTyped (float c);
    float diodeFromTyped (float x);

    // Runs the typed-value parser with the unit; an accepted text goes through the map, a
    // refused one gives `current` back, so the entry changes nothing.
    double typedValue (const juce::String& text, const juce::String& unit, double current,
                       const std::function<float (float)>& map);

    //==============================================================================
    // The channel balance reads one value with a channel letter ("L 10", "S 50%") or a pair
    // ("-10dB / 0dB", "50% / 100%"). `parsed` is false when the text means nothing, and
    // `value` is then `current`.
    struct BalanceEntry
    {
        bool parsed = false;
        double value = 0.0;
    };

    BalanceEntry balanceFromText (const juce::String& text, bool linked, double current);
}

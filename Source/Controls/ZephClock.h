#pragma once

// The wall clock of the controls' press timing (double clicks). Tests install a clock of their
// own so that the 400 ms double-click window does not depend on real time.

#include <juce_core/juce_core.h>

#include <functional>

namespace ZephClock
{
    // Milliseconds since the epoch: the wall clock, or the clock installed with setSource.
    juce::int64 nowMs();

    // Installs a clock; an empty function restores the wall clock. Message thread only.
    void setSource (std::function<juce::int64()> source);
}

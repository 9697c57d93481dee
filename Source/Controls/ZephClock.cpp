/*
 * Reads the time from an installed function held in a function-local static, falling back to the
 * wall clock when that function is empty.
 */
#include "Controls/ZephClock.h"

namespace
{
    std::function<juce::int64()>& source()
    {
        static std::function<juce::int64()> clock;
        return clock;
    }
}

juce::int64 ZephClock::nowMs()
{
    if (auto& clock = source())
        return clock();

    return juce::Time::currentTimeMillis();
}

void ZephClock::setSource (std::function<juce::int64()> newSource)
{
    source() = std::move (newSource);
}

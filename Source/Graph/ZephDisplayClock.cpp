/*
 * nowMs returns the installed clock when one is set, otherwise the high-resolution counter; the
 * function-local static gives both functions one shared slot.
 */
#include "Graph/ZephDisplayClock.h"

#include <juce_core/juce_core.h>

namespace
{
    std::function<double()>& source()
    {
        static std::function<double()> installed;
        return installed;
    }
}

double ZephDisplayClock::nowMs()
{
    if (const auto& s = source())
        return s();

    return juce::Time::getMillisecondCounterHiRes();
}

void ZephDisplayClock::setSource (std::function<double()> s)
{
    source() = std::move (s);
}

#pragma once

// The attachments' guard against echo: a change that an attachment makes in one direction
// must not come back to it through the other.

#include <juce_core/juce_core.h>

// Runs `work` with `busy` set, unless `busy` is already set.
template <typename Work>
void runUnlessEcho (bool& busy, Work&& work)
{
    if (busy)
        return;

    const juce::ScopedValueSetter<bool> guard (busy, true);
    work();
}

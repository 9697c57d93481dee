#pragma once

#include <juce_core/juce_core.h>

namespace ZephTest
{
    // Points HOME and XDG_CONFIG_HOME at a new empty temporary folder. Called by the test
    // main before anything else, so every test program has a home of its own.
    void isolateHome();

    // Removes the temporary home folder and everything in it.
    void removeHome();

    // The isolated home folder.
    juce::File home();

    // Empties the isolated home folder, for tests that need a fresh first run.
    void resetHome();

    // The user application-data folder as the plug-in resolves it.
    juce::File appData();
}

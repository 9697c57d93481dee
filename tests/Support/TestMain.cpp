// Every test program runs in a home folder of its own, so that no test reads or writes the
// preferences, presets or default preset of a real user.

#include "TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

int main (int argc, char** argv)
{
    ZephTest::isolateHome();
    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }
    ZephTest::removeHome();
    return result;
}

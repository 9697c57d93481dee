// Every test program runs in a home folder of its own, so that no test reads or writes the
// preferences, presets or default preset of a real user.

#include "TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
    // The framework installs its X error handler only in applications; without one, Xlib's
    // default handler ends a test program at the first harmless error of a window on a bare
    // virtual display (a window-manager atom that does not exist, say).
    int ignoreXError (Display*, XErrorEvent*) { return 0; }
}

int main (int argc, char** argv)
{
    ZephTest::isolateHome();
    XSetErrorHandler (ignoreXError);
    ::testing::InitGoogleTest (&argc, argv);
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInit;
        result = RUN_ALL_TESTS();
    }
    ZephTest::removeHome();
    return result;
}

#pragma once

// A window of the test's own: a desktop component whose peer records every repaint instead of
// talking to a display, sends display refreshes when the test asks, and paints the recorded
// areas into a screen image the way the Linux window paints its dirty regions.

#include <juce_gui_basics/juce_gui_basics.h>

namespace ZephTest
{
    class FakePeer;

    // Holds `content` at its origin, on the desktop through a FakePeer.
    class FakeWindow : public juce::Component
    {
    public:
        explicit FakeWindow (juce::Component& content);
        ~FakeWindow() override;

        FakePeer& peer();

        // One display refresh: every attachment of this window runs.
        void vBlank();

        // The areas repainted since the last call (window coordinates), and forgets them.
        juce::RectangleList<int> takeRepaints();

        // Paints what has been repainted since the last call into `screen` (the window's size),
        // clipped to those areas, and returns them. A screen painted from nothing first gets
        // the whole window.
        juce::RectangleList<int> paintPending();

        // Everything painted afresh, as a first paint would.
        juce::Image paintEverything();

        juce::Image screen;

    private:
        juce::ComponentPeer* createNewPeer (int styleFlags, void* native) override;

        juce::Component& content;
        juce::RectangleList<int> pending;
        bool screenPainted = false;
    };
}

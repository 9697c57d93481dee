/*
 * Gives the test window a ComponentPeer that never touches a display. createNewPeer hands each
 * FakePeer a reference to the window's pending list, so every repaint request lands there, clipped
 * to the window. paintPending clears those areas in the screen image and paints the component
 * clipped to them, and takeRepaints empties the list. The window must be on the desktop before
 * peer() or vBlank() is called.
 */
#include "FakePeer.h"

namespace ZephTest
{
    class FakePeer : public juce::ComponentPeer
    {
    public:
        // The peer keeps a reference to the window's pending list rather than its own, so it must
        // be gone before the window's members are destroyed.
        FakePeer (juce::Component& c, int windowStyle, juce::RectangleList<int>& dirty)
            : juce::ComponentPeer (c, windowStyle), repaints (dirty) {}

        // Calls onVBlank on each registered vBlank listener, synchronously and on the caller's
        // thread.
        void vBlank() { vBlankListeners.call ([] (auto& l) { l.onVBlank(); }); }

        void* getNativeHandle() const override                                 { return nullptr; }
        void setVisible (bool) override                                        {}
        void setTitle (const juce::String&) override                           {}
        // Bounds live only in this field; the conversions below shift by its position, so a window
        // at (0,0) leaves points unchanged.
        void setBounds (const juce::Rectangle<int>& b, bool) override          { bounds = b; }
        juce::Rectangle<int> getBounds() const override                        { return bounds; }
        juce::Point<float> localToGlobal (juce::Point<float> p) override      { return p + bounds.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override      { return p - bounds.getPosition().toFloat(); }
        using juce::ComponentPeer::localToGlobal;
        using juce::ComponentPeer::globalToLocal;
        void setMinimised (bool) override                                      {}
        bool isMinimised() const override                                      { return false; }
        void setFullScreen (bool) override                                     {}
        bool isFullScreen() const override                                     { return false; }
        void setIcon (const juce::Image&) override                             {}
        // The point is tested in local coordinates, against the bounds moved to the origin.
        bool contains (juce::Point<int> p, bool) const override                { return bounds.withZeroOrigin().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override              { return {}; }
        juce::BorderSize<int> getFrameSize() const override                    { return {}; }
        bool setAlwaysOnTop (bool) override                                    { return false; }
        void toFront (bool) override                                           {}
        void toBehind (juce::ComponentPeer*) override                          {}
        bool isFocused() const override                                        { return false; }
        void grabFocus() override                                              {}
        // Each requested area is clipped to the window's own area before it joins the pending
        // list.
        void repaint (const juce::Rectangle<int>& area) override               { repaints.add (area.getIntersection (bounds.withZeroOrigin())); }
        void performAnyPendingRepaintsNow() override                           {}
        void setAlpha (float) override                                         {}
        juce::StringArray getAvailableRenderingEngines() override              { return { "Software Renderer" }; }
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

    private:
        juce::RectangleList<int>& repaints;
        juce::Rectangle<int> bounds;
    };

    //==============================================================================
    FakeWindow::FakeWindow (juce::Component& c) : content (c)
    {
        // Sized from the content first, so the peer made by addToDesktop starts at the content's
        // size.
        setSize (content.getWidth(), content.getHeight());
        addAndMakeVisible (content);
        // addToDesktop calls createNewPeer, which links the peer to pending before the window is
        // shown.
        addToDesktop (0);
        setVisible (true);
        // Drops the repaints raised while joining the desktop and showing, so takeRepaints starts
        // empty; the first paintPending queues the whole window anyway.
        pending.clear();
    }

    FakeWindow::~FakeWindow()
    {
        // Removing from the desktop deletes the peer, which refers to pending, before the members
        // go; removeAllChildren detaches the content, which the window does not own.
        removeFromDesktop();
        removeAllChildren();
    }

    juce::ComponentPeer* FakeWindow::createNewPeer (int styleFlags, void*)
    {
        return new FakePeer (*this, styleFlags, pending);
    }

    FakePeer& FakeWindow::peer()
    {
        // Valid only while the window is on the desktop, where the peer is the one createNewPeer
        // made.
        return *static_cast<FakePeer*> (getPeer());
    }

    void FakeWindow::vBlank()
    {
        peer().vBlank();
    }

    juce::RectangleList<int> FakeWindow::takeRepaints()
    {
        auto taken = pending;
        pending.clear();
        return taken;
    }

    juce::RectangleList<int> FakeWindow::paintPending()
    {
        // A new, cleared screen is made on the first paint or after a resize, and the whole window
        // is queued. After a resize to 200x100, the next call paints 0,0,200,100. jmax keeps a
        // zero-sized window's image at 1x1.
        if (! screenPainted || screen.getBounds() != getLocalBounds())
        {
            screen = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
            pending.add (getLocalBounds());
            screenPainted = true;
        }

        // This includes the whole-window area queued just above.
        auto areas = takeRepaints();

        if (! areas.isEmpty())
        {
            // As the Linux window does: the areas cleared, then painted with them as the clip.
            for (auto& r : areas)
                screen.clear (r);

            juce::Graphics g (screen);
            g.reduceClipRegion (areas);
            // Paints the window and its children with the areas as the clip, ignoring the
            // component's alpha.
            paintEntireComponent (g, true);
        }

        return areas;
    }

    juce::Image FakeWindow::paintEverything()
    {
        // A separate image, painted in full; screen and pending are left untouched.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
        juce::Graphics g (image);
        paintEntireComponent (g, true);
        return image;
    }
}

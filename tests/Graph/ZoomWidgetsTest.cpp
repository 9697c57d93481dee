// The zoom widgets: typed zoom, the readout button's clicks, drags and wheel, and their looks.

#include "GraphTestSupport.h"

#include "Graph/ZoomSelector.h"

using namespace GraphTest;

namespace
{
    // The zoom selector bound to the zoom property as the editor binds it (-90 … -6 dB,
    // 0.01 steps, -42 at mid-travel), and the readout button linked to its switch.
    struct Zoom
    {
        // Builds one fresh fixture per case. The members are built in declaration order, so the
        // processor exists before the constructor body uses its parameter tree, and the readout is
        // destroyed before the selector its pointer refers to.
        Zoom()
        {
            // Binds the switch to the zoom property with the range -90 to -6 and a step of 0.01.
            // The later cases rely on that step, for example when a tiny shifted wheel turn moves
            // the zoom by exactly 0.01.
            selector.zoomSwitch.setNA_ParamAttachment (&processor->apvts, GRAPH_ZOOM_ID, { -90.0, -6.0, 0.01 }, -42.0,
                                                       false, {}, {});
            // Every case starts at -24 with a synchronous notification. That is why an unparsable
            // text is expected to leave the zoom at -24.
            selector.zoomSwitch.setValue (-24.0, juce::sendNotificationSync);
            // The readout button steps this switch through the pointer; nothing else links the two
            // widgets.
            readout.zoomSlider = &selector.zoomSwitch;
            // A 24 pixel height puts the midline at y = 12. Clicks at y = 5 land in the upper half
            // and clicks at y = 20 in the lower half.
            readout.setSize (30, 24);
        }

        double zoom() const { return selector.zoomSwitch.getValue(); }
        // Reads the stored property, not the switch. For typed text it is compared only after
        // pending messages are pumped, but for clicks it is compared at once.
        double storedZoom() const { return (double) processor->apvts.state.getProperty (GRAPH_ZOOM_ID); }

        void setZoom (double z) { selector.zoomSwitch.setValue (z, juce::sendNotificationSync); }

        std::unique_ptr<ZephTeskAudioProcessor> processor = makeProcessor();
        ZoomSelector selector;
        ZoomLabel2 readout;
    };
}

//==============================================================================
TEST (ZoomWidgets, TypedZoomIsTheNegativeMagnitude)
{
    // The text is read as a magnitude whose sign is always negative, in the range 6 to 90 dB.
    struct Case { const char* text; double zoom; };
    // "30" and "-30" both give -30, a decimal comma gives -12.5, and "120" and "2" clamp to -90
    // and -6. "abc" and the empty text leave the starting -24.
    const Case cases[] { { "30", -30.0 }, { "-30", -30.0 }, { "30 dB", -30.0 }, { "30dB", -30.0 }, { "12,5", -12.5 },
                         { "120", -90.0 }, { "2", -6.0 }, { "abc", -24.0 }, { "", -24.0 } };

    for (const auto& k : cases)
    {
        Zoom z;
        z.selector.zoomLabel.setText (k.text, juce::sendNotificationSync);
        // The switch has moved as soon as setText returns with a synchronous notification.
        EXPECT_NEAR (z.zoom(), k.zoom, 1.0e-9) << "\"" << k.text << "\"";

        // Delivers pending messages so the stored property can catch up before it is checked.
        ControlsTest::pumpMessages();
        EXPECT_NEAR (z.storedZoom(), k.zoom, 1.0e-6) << "\"" << k.text << "\"";

        // A refused text stays in the label until the editor writes the zoom again.
        if (k.zoom == -24.0)
        {
            // Only the refused texts are checked here, because an accepted text is rewritten by
            // the zoom change that comes back.
            EXPECT_EQ (z.selector.zoomLabel.getText(), k.text);
        }
    }
}

// A typed number beyond the end the zoom already stands at leaves the zoom where it is, so no
// change comes back to rewrite the label: it must show the zoom kept, not the number typed.
TEST (ZoomWidgets, TypedZoomBeyondTheRangeShowsTheZoomKept)
{
    struct Case { double start; const char* text; double zoom; const char* shown; };
    // In the first four cases the zoom already stands at the end the typed number passes, so the
    // value does not change. The last case starts at -24, so the zoom really moves to -90.
    const Case cases[] { { -90.0, "120", -90.0, "90" }, { -90.0, "-95 dB", -90.0, "90" }, { -6.0, "2", -6.0, "6" },
                         { -6.0, "0", -6.0, "6" }, { -24.0, "120", -90.0, "90" } };

    for (const auto& k : cases)
    {
        Zoom z;
        z.setZoom (k.start);
        z.selector.zoomLabel.setText (k.text, juce::sendNotificationSync);
        ControlsTest::pumpMessages();

        EXPECT_NEAR (z.storedZoom(), k.zoom, 1.0e-6) << k.start << " \"" << k.text << "\"";
        // The label shows the magnitude without its sign, for example "90" for -90.
        EXPECT_EQ (z.selector.zoomLabel.getText(), juce::String (k.shown)) << k.start << " \"" << k.text << "\"";
    }
}

TEST (ZoomWidgets, ReadoutClicksStepTheZoom)
{
    struct Case { double start; float y; bool shift; double zoom; };
    // Upper half clicks add 1 dB, lower half clicks subtract 1 dB, and shift makes the step 10 dB.
    // Unshifted steps land on whole decibels: -23.4 goes up to -22 and -23.5 goes down to -25.
    // Shifted steps keep the fraction, so -23.4 goes to -13.4. Steps past either end clamp: -85
    // shifted down gives -90.
    const Case cases[] { { -24.0, 5.0f, false, -23.0 }, { -24.0, 20.0f, false, -25.0 }, { -24.0, 5.0f, true, -14.0 },
                         { -24.0, 20.0f, true, -34.0 }, { -6.0, 5.0f, false, -6.0 }, { -90.0, 20.0f, false, -90.0 },
                         { -23.4, 5.0f, false, -22.0 }, { -23.5, 20.0f, false, -25.0 }, { -23.4, 5.0f, true, -13.4 },
                         { -85.0, 20.0f, true, -90.0 } };

    for (const auto& k : cases)
    {
        Zoom z;
        z.setZoom (k.start);

        const juce::ModifierKeys mods (k.shift ? juce::ModifierKeys::shiftModifier : 0);
        Mouse mouse { z.readout };
        // A press and release with no drag between them counts as one click.
        z.readout.mouseDown (mouse.at (15.0f, k.y, mods));
        z.readout.mouseUp (mouse.at (15.0f, k.y, mods));

        EXPECT_NEAR (z.zoom(), k.zoom, 1.0e-6) << k.start << (k.y < 12.0f ? " upper" : " lower") << (k.shift ? " shift" : "");
        // No messages are pumped, so the click must write the property itself.
        EXPECT_NEAR (z.storedZoom(), k.zoom, 1.0e-6) << "set synchronously";
    }
}

TEST (ZoomWidgets, ReadoutDragMovesTheZoomAndShowsItsMagnitude)
{
    struct Case { float dy; bool shift; double zoom; const char* text; };
    // A 10 pixel drag moves 2 dB, or 0.2 dB with shift, with upward drags raising the zoom. For
    // example, -2.5 pixels gives -24 + 0.5 = -23.5. The text is the rounded magnitude, so both
    // -23.8 and -23.5 show "24". Large drags clamp at -6 and -90.
    const Case cases[] { { -10.0f, false, -22.0, "22" }, { -10.0f, true, -23.8, "24" }, { 10.0f, false, -26.0, "26" },
                         { -1000.0f, false, -6.0, "6" }, { 1000.0f, false, -90.0, "90" }, { -2.5f, false, -23.5, "24" } };

    for (const auto& k : cases)
    {
        Zoom z;
        // Seeds the text so the check after the drag proves the drag rewrote it.
        z.readout.setButtonText ("24");
        const juce::ModifierKeys mods (k.shift ? juce::ModifierKeys::shiftModifier : 0);
        Mouse mouse { z.readout };

        z.readout.mouseDown (mouse.at (15.0f, 12.0f, mods));
        z.readout.mouseDrag (mouse.at (15.0f, 12.0f + k.dy, mods));
        z.readout.mouseUp (mouse.at (15.0f, 12.0f + k.dy, mods));

        EXPECT_NEAR (z.zoom(), k.zoom, 1.0e-6) << k.dy;
        EXPECT_EQ (z.readout.getButtonText(), k.text) << k.dy;
        // The release clears the drag flag instead of applying an upper or lower click step.
        EXPECT_FALSE (z.readout.dragged) << "a release after a drag adds no click step";
    }

    // Leaving the button forgets a drag.
    Zoom z;
    Mouse mouse { z.readout };
    z.readout.mouseDown (mouse.at (15.0f, 12.0f));
    z.readout.mouseDrag (mouse.at (15.0f, 2.0f));
    ASSERT_TRUE (z.readout.dragged);
    // y = 40 lies below the 24 pixel button, so this exit really leaves it.
    z.readout.mouseExit (mouse.at (15.0f, 40.0f));
    EXPECT_FALSE (z.readout.dragged);
}

TEST (ZoomWidgets, ReadoutWheelMovesAlongTheSwitchTravel)
{
    Zoom z;
    Mouse mouse { z.readout };
    // The time stamp lets the readout recognise a repeated event.
    auto wheelAt = [&] (juce::int64 time, float deltaY, int mods = 0, bool reversed = false)
    {
        z.readout.mouseWheelMove (mouse.event ({ 15.0f, 12.0f }, juce::ModifierKeys (mods), time),
                                  ControlsTest::wheel (deltaY, 0.0f, reversed));
    };

    auto& zoomSwitch = z.selector.zoomSwitch;
    const auto expectedAfter = [&] (double from, double w, double factor)
    {
        // Each wheel unit moves 0.15 of the switch travel, clamped to the ends. The factor then
        // scales the move, for example 0.1 for shift. At -24, a delta of 0.1 moves the proportion
        // by 0.015.
        const auto p = juce::jlimit (0.0, 1.0, zoomSwitch.valueToProportionOfLength (from) + 0.15 * w);
        return from + (zoomSwitch.proportionOfLengthToValue (p) - from) * factor;
    };

    auto expected = expectedAfter (-24.0, 0.1, 1.0);
    wheelAt (1000, 0.1f);
    EXPECT_NEAR (z.zoom(), expected, 0.006);
    EXPECT_GT (z.zoom(), -24.0);

    // The same event twice counts once; with a button down it does not count.
    const auto once = z.zoom();
    // Same time stamp as the first event, so it is ignored.
    wheelAt (1000, 0.1f);
    // A new time stamp but with the left button held, so it is also ignored.
    wheelAt (1001, 0.1f, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (z.zoom(), once);

    // Reversed wheels turn the other way; shift is ten times finer.
    expected = expectedAfter (once, -0.1, 1.0);
    // The reversed flag flips the direction, modelled here as a negative wheel delta.
    wheelAt (1002, 0.1f, 0, true);
    EXPECT_NEAR (z.zoom(), expected, 0.006);

    const auto before = z.zoom();
    expected = expectedAfter (before, 0.1, 0.1);
    wheelAt (1003, 0.1f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (z.zoom(), expected, 0.006);

    // A step finer than the switch's interval still moves it by one.
    const auto fine = z.zoom();
    // The move is 0.0005 × 0.15 × 0.1 of the travel, far less than one 0.01 step, yet the zoom
    // still moves by exactly one step.
    wheelAt (1004, 0.0005f, juce::ModifierKeys::shiftModifier);
    EXPECT_NEAR (z.zoom(), fine + 0.01, 1.0e-6);

    // At the top nothing moves further.
    z.setZoom (-6.0);
    // At -6 a full wheel unit upward clamps to the same value.
    wheelAt (1005, 1.0f);
    EXPECT_EQ (z.zoom(), -6.0);
}

//==============================================================================
TEST (ZoomWidgets, LabelTabDimsWhileItsTextStaysOpaque)
{
    for (auto s : scales)
    {
        ScopedGuiScale scale (s);
        ZoomLabel label;
        label.setText ("24", juce::dontSendNotification);
        // Edges are rounded to whole pixels, as the selector's layout does below.
        label.setLabelBounds (0.0f, 0.0f, std::round (50.0f * s), std::round (16.0f * s), s);

        const auto on = paintOf (label);
        writePng (on, "Graph/zoom_label_s" + juce::String (s));

        // The tab is a light, opaque beige on its right part, away from the text and the
        // rounded left corners (the bevel shades it a little).
        const auto tabPoint = juce::Point<int> (label.getWidth() - 2, label.getHeight() / 2);
        // This probe is two pixels inside the right edge at half height, where only the tab is
        // drawn.
        const auto tab = on.getPixelAt (tabPoint.x, tabPoint.y);
        EXPECT_EQ (tab.getAlpha(), 255);
        EXPECT_GT (tab.getBrightness(), 0.6f);
        EXPECT_GT (tab.getRed(), tab.getBlue());

        // Switching the look to inactive should halve the tab's opacity: about 128 instead of 255.
        label.zoomLAF->active = false;
        const auto off = paintOf (label);
        EXPECT_NEAR ((int) off.getPixelAt (tabPoint.x, tabPoint.y).getAlpha(), 128, 3);

        // The text is drawn opaque over the half-transparent tab.
        int opaqueDark = 0;
        for (int y = 0; y < off.getHeight(); ++y)
            for (int x = 0; x < off.getWidth(); ++x)
            {
                const auto c = off.getPixelAt (x, y);
                // Opaque dark pixels can only come from the text, because the dimmed tab is at
                // most about half opaque.
                opaqueDark += (c.getAlpha() > 200 && c.getBrightness() < 0.5f) ? 1 : 0;
            }
        EXPECT_GT (opaqueDark, 0) << "scale " << s;
    }
}

TEST (ZoomWidgets, ReadoutShowsAMagnifierAtRestAndTheZoomWhenHovered)
{
    for (auto s : scales)
    {
        // The look is tested on its own with a plain button. buildShapes must run at the target
        // size before any drawing.
        Zoom2Label_LAF look;
        look.textColour = ZEPH_BEIGE;
        const auto W = 30.0f * s, H = 24.0f * s;
        look.buildShapes (W, H, s);

        juce::TextButton button ("24");
        button.setButtonText ("24");
        button.setSize ((int) W, (int) H);

        auto draw = [&] (bool highlighted)
        {
            juce::Image image (juce::Image::ARGB, (int) W, (int) H, true);
            juce::Graphics g (image);
            // Draws only the text layer, never in the pressed state, so the highlighted flag is
            // the only thing that differs between the two images.
            look.drawButtonText (g, button, highlighted, false);
            return image;
        };

        const auto rest = draw (false);
        const auto hover = draw (true);
        writePng (rest, "Graph/zoom_readout_rest_s" + juce::String (s));
        writePng (hover, "Graph/zoom_readout_hover_s" + juce::String (s));

        // The magnifier's ring and handle at rest; the arrows only while hovered.
        EXPECT_GT (alphaNear (rest, 15.0f * s, 11.0f * s, 1), 0);
        EXPECT_GT (alphaNear (rest, 13.0f * s, 14.675f * s, 1), 0);
        // Near the top edge, where the hover arrow sits, the rest image is empty.
        EXPECT_EQ (alphaNear (rest, 15.0f * s, 2.0f * s, 0), 0);
        EXPECT_GT (alphaNear (hover, 15.0f * s, 3.0f * s, 0), 0);
        EXPECT_GT (alphaNear (hover, 15.0f * s, H - 3.0f * s, 0), 0);

        // Text in the middle while hovered.
        int textPixels = 0;
        // This band leaves 7 s clear at the top and bottom, where the arrows are drawn, so any
        // pixel found here belongs to the text.
        for (int y = (int) (7.0f * s); y < (int) (H - 7.0f * s); ++y)
            for (int x = 0; x < (int) W; ++x)
                textPixels += hover.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        EXPECT_GT (textPixels, 0);
    }
}

TEST (ZoomWidgets, PictureOfTheZoomSelector)
{
    for (auto s : scales)
    {
        ScopedGuiScale scale (s);
        Zoom z;
        z.selector.zoomLabel.setText ("24", juce::dontSendNotification);

        const auto unit = GlobalParams::getInstance().unit;
        // The width is six switch cells of round(30 s) plus the unit, plus the label width of
        // round(50 s) and two further rounded widths of 20 s and 16 s. At scale 1 this is 6 × (30
        // + unit) + 86.
        const auto width = 6.0f * (std::round (30.0f * s) + unit) + std::round (50.0f * s) + std::round (20.0f * s)
                           + std::round (16.0f * s);
        z.selector.setSize ((int) width, (int) std::round (16.0f * s));
        z.selector.zoomLabel.setLabelBounds (0.0f, 0.0f, std::round (50.0f * s), std::round (16.0f * s), s);
        // The switch starts at the label's right edge. It is six cells wide with a single unit
        // added, not one unit per cell.
        z.selector.zoomSwitch.setSwitchBounds (std::round (50.0f * s), 0.0f, 6.0f * std::round (30.0f * s) + unit,
                                               std::round (16.0f * s));

        const auto image = snapshot (z.selector);
        writePng (image, "Graph/zoom_selector_s" + juce::String (s));
        // x = 45 s lies inside the 50 s wide label tab, so this pixel shows the tab's beige.
        const auto tab = image.getPixelAt ((int) (45.0f * s), image.getHeight() / 2);
        EXPECT_GT (tab.getBrightness(), 0.6f);
        EXPECT_GT (tab.getRed(), tab.getBlue());
    }
}

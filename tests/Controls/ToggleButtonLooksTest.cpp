/*
 * Renders each panel toggle look into images and checks face colours, dimming, corner rounding,
 * inner margins and the show-graph tab's direction at GUI scales 0.5, 1 and 2. The LookCase table
 * gives each look's factory, base size and two sample points. The Button helper sets the scale,
 * sizes the button with setButtonSize, and then either paints it through the component with
 * snapshot or calls drawToggleButton directly with chosen pressed and active flags. Sample points
 * are in base pixels and are multiplied by the scale before a pixel is read. The last test lays
 * every look out on one sheet and writes it as a PNG.
 */
#include "SwitchTestSupport.h"

using namespace SwitchTest;

namespace
{
    // Each panel look on a button of its base size, with a point of the face away from the
    // icon and a point on the icon (base pixels).
    struct LookCase
    {
        // Used only to label failure messages.
        const char* name;
        // A factory rather than an instance, so each Button gets a fresh look that is handed into
        // the button's constructor.
        std::function<std::unique_ptr<ZephTooggleButton_LAF>()> make;
        float w, h;
        // The face point lies on the button's background away from the icon, and the ink point
        // lies on the icon. An ink x of zero, as in the text look, means the look has no icon
        // point, so the ink check skips it.
        juce::Point<float> face, ink;
        // Only the text look draws a caption, so the others keep the empty default.
        const char* text = "";
    };

    const std::vector<LookCase>& panelLooks()
    {
        // A function-local static, built once on first use and shared by every test. Tests also
        // pick entries by position, index 2 for side chain and index 4 for bypass, so reordering
        // this table changes what those tests check.
        static const std::vector<LookCase> looks {
            { "text", [] { return std::make_unique<ZephTooggleButton_LAF>(); }, 30.0f, 16.0f, { 3.0f, 8.0f }, { 0.0f, 0.0f }, "SC" },
            { "audition", [] { return std::make_unique<AuditionButton_LAF>(); }, 46.0f, 16.0f, { 3.0f, 8.0f }, { 20.0f, 8.0f } },
            { "side chain", [] { return std::make_unique<SideChainButton_LAF>(); }, 47.0f, 16.0f, { 3.0f, 8.0f }, { 22.5f, 8.0f } },
            { "link", [] { return std::make_unique<ChannelLinkButton_LAF>(); }, 60.0f, 16.0f, { 3.0f, 8.0f }, { 30.0f, 8.0f } },
            { "bypass", [] { return std::make_unique<BYPASS_Button_LAF>(); }, 36.0f, 36.0f, { 6.0f, 18.0f }, { 18.0f, 14.0f } },
            { "feedback", [] { return std::make_unique<FeedbackButton_LAF>(); }, 30.0f, 16.0f, { 3.0f, 8.0f }, { 22.5f, 8.0f } },
        };
        return looks;
    }

    struct Button
    {
        // Declared before the button so the scale is already in effect while the button and its
        // look are built, and torn down only after the button.
        ScopedGuiScale guiScale;
        ZephToggle_Button button;
        float s;

        Button (const LookCase& look, float scale)
            : guiScale (scale), button (look.make()), s (scale)
        {
            button.setButtonText (look.text);
            button.setVisible (true);
            // Places the button at the origin with its scaled size and does not force a rebuild.
            // For example, bypass at scale 2 becomes 72 by 72.
            button.setButtonSize (0.0f, 0.0f, look.w * s, look.h * s, s, false);
        }

        juce::Image paint (bool on)
        {
            // dontSendNotification changes only the state that gets painted and fires no
            // listeners.
            button.setToggleState (on, juce::dontSendNotification);
            return snapshot (button);
        }

        // Draws through the look directly, as a pressed or switched-off button would.
        juce::Image draw (bool down, bool active)
        {
            // The active flag is set just for this draw and put back to true afterwards, so later
            // paints through the same helper see the default.
            button.buttonLAF->active = active;
            // A cleared ARGB image, so alpha readings show only what the look itself drew.
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            juce::Graphics g (image);
            button.buttonLAF->drawToggleButton (g, button, false, down);
            button.buttonLAF->active = true;
            return image;
        }

        // Converts a base point to a pixel position. For example, face (3, 8) at scale 0.5 reads
        // the pixel at (1.5, 4).
        juce::Colour at (const juce::Image& image, juce::Point<float> base) const { return pixel (image, base.x * s, base.y * s); }
    };
}

//==============================================================================
TEST (ToggleLooks, OnFacesAreBeigeWithDarkInkAndOffFacesGrey)
{
    // Every look at every scale, using a fresh Button each time.
    for (const auto& look : panelLooks())
        for (float s : { 0.5f, 1.0f, 2.0f })
        {
            Button b (look, s);
            const auto where = std::string (look.name) + " at " + std::to_string (s);

            // The same button is painted on and then off, so the off face is checked after a state
            // change rather than only on first paint.
            const auto on = b.paint (true);
            const auto off = b.paint (false);
            EXPECT_TRUE (looksLike (b.at (on, look.face), ZEPH_BEIGE)) << where << " " << describe (b.at (on, look.face));
            EXPECT_TRUE (looksLike (b.at (off, look.face), INACTIVE_BUTTON)) << where << " " << describe (b.at (off, look.face));
            // At rest, the on face must be fully opaque.
            EXPECT_EQ (b.at (on, look.face).getAlpha(), 255) << where;

            // The images are rendered at twice the button's size.
            EXPECT_EQ (b.button.buttonLAF->onImage.getWidth(), 2 * b.button.getWidth()) << where;
            EXPECT_EQ (b.button.buttonLAF->offImage.getHeight(), 2 * b.button.getHeight()) << where;

            // The ink, in the cached images where a stroke is at least two pixels wide.
            if (look.ink.x > 0.0f && s >= 1.0f)
            {
                // The cached images are twice the button's size, so the ink point is scaled by 2s.
                // For example, audition at scale 1 reads (40, 16).
                const auto inImage = [&] (const juce::Image& image) { return pixel (image, 2.0f * s * look.ink.x, 2.0f * s * look.ink.y); };
                // On the on face the icon takes the dark background colour, and on the off face it
                // takes BUTTON_TEXT_OFF, each within a tolerance of 40.
                EXPECT_TRUE (looksLike (inImage (b.button.buttonLAF->onImage), _ZEPH_BACKGROUND, 40)) << where;
                EXPECT_TRUE (looksLike (inImage (b.button.buttonLAF->offImage), BUTTON_TEXT_OFF, 40)) << where;
            }
        }
}

TEST (ToggleLooks, PressedAndSwitchedOffFacesAreDimmed)
{
    struct Case { bool down, active; float opacity; };
    // Pressing dims to 0.85 and an inactive plug-in dims to 0.5. Both together give 0.85 × 0.5 =
    // 0.425, so the two factors multiply.
    const Case cases[] { { false, true, 1.0f }, { true, true, 0.85f }, { false, false, 0.5f }, { true, false, 0.425f } };

    for (const auto& look : panelLooks())
        for (float s : { 0.5f, 1.0f, 2.0f })
            for (auto c : cases)
            {
                Button b (look, s);
                // Switched on, so the base face is the opaque beige one that each case then dims.
                b.button.setToggleState (true, juce::dontSendNotification);
                // The expected alpha comes from the opacity through alphaOf and is allowed a
                // difference of 2.
                EXPECT_NEAR (b.at (b.draw (c.down, c.active), look.face).getAlpha(), alphaOf (c.opacity), 2)
                    << look.name << " at " << s << " down " << c.down << " active " << c.active;
            }
}

TEST (ToggleLooks, CornerFlagsChooseTheRoundedCorners)
{
    // flags[i] and rounded[i] belong to corners[i], in the order top-left, top-right,
    // bottom-right, bottom-left.
    struct Case { std::array<bool, 4> flags; std::array<bool, 4> rounded; };
    const Case cases[] { { { true, true, true, true }, { true, true, true, true } },
                         { { true, false, false, true }, { true, false, false, true } },
                         { { false, true, true, false }, { false, true, true, false } },
                         { { false, false, false, false }, { false, false, false, false } } };

    for (float s : { 0.5f, 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            // Uses the side chain look.
            Button b (panelLooks()[2], s);
            b.button.buttonLAF->roundedCorners = c.flags;
            // Without this, the next paint would reuse the cached images drawn with the previous
            // flags.
            b.button.buttonLAF->needsRebuild = true;
            const auto image = b.paint (false);
            const int r = image.getWidth() - 1, bottom = image.getHeight() - 1;
            const juce::Point<int> corners[] { { 0, 0 }, { r, 0 }, { r, bottom }, { 0, bottom } };

            for (size_t i = 0; i < 4; ++i)
            {
                const int alpha = image.getPixelAt (corners[i].x, corners[i].y).getAlpha();

                if (c.rounded[i])
                {
                    // A rounded corner leaves that corner pixel partly transparent.
                    EXPECT_LT (alpha, 240) << s << " corner " << i;
                }
                else
                {
                    // A square corner keeps the corner pixel almost opaque.
                    EXPECT_GE (alpha, 250) << s << " corner " << i;
                }
            }
        }
}

TEST (ToggleLooks, TheOnOffSquareKeepsAMarginInsideItsBounds)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        // Uses the bypass look, which is square at 36 base pixels.
        Button b (panelLooks()[4], s);
        const auto image = b.paint (true);
        // A margin of four base pixels, truncated: 2 pixels at scale 0.5 and 8 pixels at scale 2.
        const int margin = (int) (4.0f * s);

        // Outside the square, and just inside it on each side.
        EXPECT_EQ (image.getPixelAt (margin - 1, image.getHeight() / 2).getAlpha(), 0) << s;
        EXPECT_EQ (image.getPixelAt (image.getWidth() / 2, image.getHeight() - margin).getAlpha(), 0) << s;
        // Two base pixels inside the margin, on the left and then on the right, must already be
        // beige.
        EXPECT_TRUE (looksLike (image.getPixelAt (margin + (int) (2.0f * s), image.getHeight() / 2), ZEPH_BEIGE)) << s;
        EXPECT_TRUE (looksLike (image.getPixelAt (image.getWidth() - margin - 1 - (int) (2.0f * s), image.getHeight() / 2), ZEPH_BEIGE)) << s;
    }
}

TEST (ToggleLooks, AButtonNeverSizedStillDrawsItsFaces)
{
    // The button is given bounds only and never goes through setButtonSize.
    ScopedGuiScale guiScale (1.0f);
    ZephToggle_Button button (std::make_unique<SideChainButton_LAF>());
    button.setBounds (0, 0, 30, 16);
    button.setVisible (true);

    // The toggle state defaults to off, so the grey face shows, and the first paint still builds
    // images at twice the bounds: 30 becomes 60.
    EXPECT_TRUE (looksLike (pixel (snapshot (button), 3, 2), INACTIVE_BUTTON));
    EXPECT_EQ (button.buttonLAF->onImage.getWidth(), 60);

    // A size change without setButtonSize keeps the old images.
    button.setBounds (0, 0, 40, 16);
    snapshot (button);
    EXPECT_EQ (button.buttonLAF->onImage.getWidth(), 60);
    // Forcing the resize rebuilds the images at the new size: 40 becomes 80.
    button.setButtonSize (0.0f, 0.0f, 40.0f, 16.0f, 1.0f, true);
    snapshot (button);
    EXPECT_EQ (button.buttonLAF->onImage.getWidth(), 80);

    // A push button shows its on face whatever its toggle state.
    button.setClickingTogglesState (false);
    // A button that is not toggleable is drawn with its beige face even though its state is off.
    button.setToggleable (false);
    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_TRUE (looksLike (pixel (snapshot (button), 3, 2), ZEPH_BEIGE));
}

TEST (ToggleLooks, TheShowGraphTabPointsByStateAndColoursByPointer)
{
    struct Case { bool highlighted, down; juce::Colour colour; };
    // Dark grey at rest, yellow under the pointer, and yellow with a lower alpha while pressed.
    const Case cases[] { { false, false, juce::Colour (0xFF404040) }, { true, false, ZEPH_YELLOW },
                         { true, true, ZEPH_YELLOW.withAlpha ((juce::uint8) 0xBF) } };

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (s);
        ZephToggle_Button button (std::make_unique<ShowGraphButton_LAF>());
        // The tab is 10 by 110 base pixels and is sampled at its centre, (5, 55).
        button.setButtonSize (0.0f, 0.0f, 10.0f * s, 110.0f * s, s, false);
        button.buttonLAF->active = false;   // the plug-in's state does not dim the tab

        for (auto c : cases)
        {
            juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
            juce::Graphics g (image);
            button.buttonLAF->drawToggleButton (g, button, c.highlighted, c.down);
            EXPECT_TRUE (isNear (pixel (image, 5.0f * s, 55.0f * s), c.colour, 3)) << s << " " << describe (pixel (image, 5.0f * s, 55.0f * s));
        }

        // Full height at the left edge while hidden; turned round while shown.
        for (bool shown : { false, true })
        {
            button.setToggleState (shown, juce::dontSendNotification);
            const auto image = snapshot (button);
            // Samples the top of the tab 3 and 7 base pixels from the left. Hidden, the left
            // sample is solid (alpha above 100) and the right one faint (below 60); shown, it is
            // the other way round.
            const int nearLeft = pixel (image, 3.0f * s, 3.5f * s).getAlpha();
            const int nearRight = pixel (image, 7.0f * s, 3.5f * s).getAlpha();
            EXPECT_GT (shown ? nearRight : nearLeft, 100) << s << " shown " << shown;
            EXPECT_LT (shown ? nearLeft : nearRight, 60) << s << " shown " << shown;
        }
    }
}

TEST (ToggleLooks, TinyButtonsDrawWithoutFault)
{
    // Sizes of 1×1, 2×1 and 3×40, set by bounds only and with no scale set.
    for (auto size : { juce::Point<int> (1, 1), juce::Point<int> (2, 1), juce::Point<int> (3, 40) })
    {
        for (const auto& look : panelLooks())
        {
            ZephToggle_Button button (look.make());
            button.setButtonText (look.text);
            button.setBounds (0, 0, size.x, size.y);
            snapshot (button);
            // Even at these sizes, painting must leave a valid on image.
            EXPECT_TRUE (button.buttonLAF->onImage.isValid()) << look.name;
        }

        ZephToggle_Button tab (std::make_unique<ShowGraphButton_LAF>());
        tab.setBounds (0, 0, size.x, size.y);
        // The tab has no image to check; it only has to paint.
        snapshot (tab);
    }
}

TEST (ToggleLooks, WritesPngsOfEveryPanelToggle)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (s);
        // Layout values are base pixels times the scale, truncated to whole pixels.
        const int gap = (int) (8.0f * s);
        juce::Image sheet (juce::Image::ARGB, (int) (420.0f * s), (int) (130.0f * s), true);
        juce::Graphics g (sheet);
        // Filled with the background colour so the ink count below can treat any pixel that
        // differs from it as ink.
        g.fillAll (_ZEPH_BACKGROUND);

        int x = gap;
        // Three rows, 44 base pixels apart: on, off, and pressed while inactive.
        const int rowY[] { gap, gap + (int) (44.0f * s), gap + (int) (88.0f * s) };

        // Each look on, off, then pressed while the plug-in is off: its face, row by row.
        for (const auto& look : panelLooks())
        {
            Button b (look, s);
            g.drawImageAt (b.paint (true), x, rowY[0]);
            g.drawImageAt (b.paint (false), x, rowY[1]);
            g.drawImageAt (b.draw (true, false), x, rowY[2]);

            // Reads a look's face point relative to where that look's image sits on the sheet.
            const auto face = [&] (int row) { return pixel (sheet, (float) x + look.face.x * s, (float) rowY[row] + look.face.y * s); };
            const auto where = std::string (look.name) + " at " + std::to_string (s);
            EXPECT_TRUE (looksLike (face (0), ZEPH_BEIGE)) << where << " " << describe (face (0));
            EXPECT_TRUE (looksLike (face (1), INACTIVE_BUTTON)) << where << " " << describe (face (1));
            // The pressed, inactive face must be at least 0.2 darker than the on face.
            EXPECT_LT (face (2).getBrightness(), face (0).getBrightness() - 0.2f) << where;

            x += b.button.getWidth() + gap;
        }

        // The show-graph tab, hidden then shown: full height at its left edge, then at its right.
        for (bool shown : { false, true })
        {
            ZephToggle_Button tab (std::make_unique<ShowGraphButton_LAF>());
            tab.setButtonSize (0.0f, 0.0f, 10.0f * s, 110.0f * s, s, false);
            tab.setToggleState (shown, juce::dontSendNotification);
            g.drawImageAt (snapshot (tab), x, gap);

            // Counts the pixels in one sheet column, over the tab's height, that differ from the
            // background.
            const auto inkInColumn = [&] (int column)
            {
                int ink = 0;

                for (int y = gap; y < gap + tab.getHeight(); ++y)
                    ink += sheet.getPixelAt (x + column, y) != _ZEPH_BACKGROUND ? 1 : 0;

                return ink;
            };

            // A third of the tab's width, at least 1. At scale 0.5 the tab is 5 wide, so the
            // columns compared are 1 and 3.
            const int third = juce::jmax (1, tab.getWidth() / 3);
            const int left = inkInColumn (third), right = inkInColumn (tab.getWidth() - 1 - third);
            // Hidden, the left column holds more ink; shown, the right column does.
            EXPECT_GT (shown ? right : left, shown ? left : right) << s << " shown " << shown;
            x += tab.getWidth() + gap;
        }

        // One sheet per scale, named after that scale.
        writePng (sheet, "toggle_buttons/toggles_scale_" + juce::String (s));
    }
}

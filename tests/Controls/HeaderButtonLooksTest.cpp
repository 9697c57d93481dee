// The header looks: icons on transparent faces, beige on and grey off, push buttons by their
// enabled state, at GUI scales 0.5, 1 and 2.

#include "SwitchTestSupport.h"
#include "Controls/ZephHeaderButton_LAF.h"
#include "Controls/ZephHeaderButtons.h"

using namespace SwitchTest;

namespace
{
    // The most opaque pixel of a region of an image: the colour of whatever ink lies there.
    juce::Colour strongestInk (const juce::Image& image, juce::Rectangle<int> region)
    {
        // Starting from fully transparent means an empty or off-image region returns alpha 0,
        // which inkIs rejects.
        juce::Colour best (0x00000000);
        // Clipping lets callers pass regions that run past the image, such as the B region in the
        // slot test, which is as wide as the whole button.
        region = region.getIntersection (image.getBounds());

        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                    best = image.getPixelAt (x, y);

        return best;
    }

    bool inkIs (const juce::Image& image, juce::Rectangle<int> region, juce::Colour expected)
    {
        const auto ink = strongestInk (image, region);
        // Alpha above 120 skips faint antialiased edge pixels, so only ink solid enough to show
        // its colour is compared, within 12.
        return ink.getAlpha() > 120 && looksLike (ink, expected, 12);
    }

    struct LookCase
    {
        const char* name;
        // Builds a fresh button with a newly made look on each call, so no two Headers share a
        // look.
        std::function<std::unique_ptr<ZephToggle_Button>()> make;
        // Layout size in pixels at scale 1; Header multiplies it by the scale.
        float w, h;
        // Push buttons show their state by being enabled, the others by their toggle state.
        bool push;
    };

    const std::vector<LookCase>& headerLooks()
    {
        // Built once; tests index it, so the order matters: 0 undo, 1 redo, 2 ab, 3 copy, 4
        // settings, 5 help.
        static const std::vector<LookCase> looks {
            { "undo", [] { return std::make_unique<UndoManagerButton> (std::make_unique<UndoButton_LAF>()); }, 20.0f, 15.0f, true },
            { "redo", [] { return std::make_unique<UndoManagerButton> (std::make_unique<RedoButton_LAF>()); }, 20.0f, 15.0f, true },
            { "ab", [] { return std::make_unique<ZephToggle_Button> (std::make_unique<AB_Button_LAF>()); }, 25.0f, 15.0f, false },
            { "copy", [] { return std::make_unique<CopyButton> (std::make_unique<CopyButton_LAF>()); }, 25.0f, 15.0f, true },
            { "settings", [] { return std::make_unique<SettingsCogWheelButton> (std::make_unique<SettingsButton_LAF>()); }, 27.0f, 27.0f, false },
            { "help", [] { return std::make_unique<HelpButton> (std::make_unique<HelpButton_LAF>()); }, 27.0f, 27.0f, false },
        };
        return looks;
    }

    // A header button at its layout size for a scale; the scale goes to the look directly, as
    // the editor layout hands it over.
    struct Header
    {
        // Declared first, so the scale is in place before the button is made and lasts until after
        // the button is destroyed, since members are built in declaration order and destroyed in
        // reverse.
        ScopedGuiScale guiScale;
        std::unique_ptr<ZephToggle_Button> button;
        float s;

        Header (const LookCase& look, float scale)
            : guiScale (scale), button (look.make()), s (scale)
        {
            // Bounds truncate to whole pixels while the look gets the unrounded size: ab at scale
            // 0.5 is 12 pixels wide but is told 12.5.
            button->setBounds (0, 0, (int) (look.w * s), (int) (look.h * s));
            button->setVisible (true);
            button->buttonLAF->setButtonSize (look.w * s, look.h * s, s);
        }

        // Shown on: toggled on, or enabled for a push button.
        juce::Image paint (bool on, bool push)
        {
            // A push button is switched through setEnabled, so its toggle state stays as it was.
            if (push)
                button->setEnabled (on);
            else
                button->setToggleState (on, juce::dontSendNotification);

            return snapshot (*button);
        }

        juce::Image draw (bool down)
        {
            juce::Image image (juce::Image::ARGB, button->getWidth(), button->getHeight(), true);
            juce::Graphics g (image);
            // Calls the look directly, with highlighting off and only the down flag varying, so
            // the pressed and released faces can be compared apart from any component painting.
            button->buttonLAF->drawToggleButton (g, *button, false, down);
            return image;
        }
    };
}

TEST (HeaderLooks, IconsAreBeigeWhenOnGreyWhenOffOnATransparentFace)
{
    for (const auto& look : headerLooks())
        for (float s : { 0.5f, 1.0f, 2.0f })
        {
            Header h (look, s);
            const auto where = std::string (look.name) + " at " + std::to_string (s);
            const auto all = h.button->getLocalBounds();

            const auto on = h.paint (true, look.push);
            const auto off = h.paint (false, look.push);

            // The corner shows the header through.
            EXPECT_EQ (on.getPixelAt (0, 0).getAlpha(), 0) << where;
            EXPECT_EQ (off.getPixelAt (0, 0).getAlpha(), 0) << where;

            // The ab look shows both colours at once, one per letter, so a single strongest ink
            // says nothing about it; the slot test checks it instead.
            if (std::string (look.name) != "ab")
            {
                EXPECT_TRUE (inkIs (on, all, ZEPH_BEIGE)) << where << " " << describe (strongestInk (on, all));
                EXPECT_TRUE (inkIs (off, all, INACTIVE_BUTTON)) << where << " " << describe (strongestInk (off, all));
            }

            // The cached images are expected at twice the button's size in each direction.
            EXPECT_EQ (h.button->buttonLAF->onImage.getWidth(), 2 * h.button->getWidth()) << where;
            EXPECT_EQ (h.button->buttonLAF->offImage.getHeight(), 2 * h.button->getHeight()) << where;
        }
}

TEST (HeaderLooks, TheLetterOfTheSlotInUseIsBright)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        Header h (headerLooks()[2], s);
        const int w = h.button->getWidth(), ht = h.button->getHeight();
        // The regions split the button by fraction: at scale 1 the width is 25, so A covers x
        // 0..9, the slash 11..13 and B from 15 on.
        const juce::Rectangle<int> a (0, 0, (int) (0.4f * (float) w), ht);
        const juce::Rectangle<int> slash (a.getRight() + 1, 0, (int) (0.2f * (float) w) - 2, ht);
        const juce::Rectangle<int> b ((int) std::ceil (0.6f * (float) w), 0, w, ht);

        for (bool on : { true, false })
        {
            const auto image = h.paint (on, false);
            const auto where = std::to_string (s) + (on ? " B in use" : " A in use");
            EXPECT_TRUE (inkIs (image, on ? b : a, ZEPH_BEIGE)) << where;
            EXPECT_TRUE (inkIs (image, on ? a : b, INACTIVE_BUTTON)) << where;

            // At 0.5 the width is 12 and the slash width (int) 2.4 - 2 = 0, so its region is empty
            // and holds no ink to check.
            if (s >= 1.0f)
            {
                EXPECT_TRUE (inkIs (image, slash, INACTIVE_BUTTON)) << where << " " << describe (strongestInk (image, slash));
            }
        }
    }
}

TEST (HeaderLooks, PushButtonsShowTheirEnabledStateWithoutRebuilding)
{
    // Kinds 0, 1 and 3 are undo, redo and copy, the push looks.
    for (int kind : { 0, 1, 3 })
        for (float s : { 0.5f, 1.0f, 2.0f })
        {
            const auto& look = headerLooks()[(size_t) kind];
            Header h (look, s);
            const auto where = std::string (look.name) + " at " + std::to_string (s);
            const auto all = h.button->getLocalBounds();

            h.paint (true, true);
            // Kept to show later that switching the enabled state reuses the same image instead of
            // building a new one.
            const auto* pixels = h.button->buttonLAF->onImage.getPixelData();

            // Disabled: grey at full opacity; enabled again: beige from the same images.
            EXPECT_TRUE (inkIs (h.paint (false, true), all, INACTIVE_BUTTON)) << where;
            EXPECT_TRUE (inkIs (h.paint (true, true), all, ZEPH_BEIGE)) << where;
            EXPECT_EQ (h.button->buttonLAF->onImage.getPixelData(), pixels) << where;

            // Pressed: the enabled face at 85 %; a toggle state plays no part.
            h.button->setToggleState (true, juce::dontSendNotification);
            const auto released = strongestInk (h.draw (false), all);
            const auto pressed = strongestInk (h.draw (true), all);
            // At 85 percent, a released alpha of 255 expects about 217 when pressed, within 3.
            EXPECT_NEAR (pressed.getAlpha(), 0.85f * (float) released.getAlpha(), 3.0f) << where;
            EXPECT_TRUE (looksLike (pressed, ZEPH_BEIGE, 12)) << where;
        }
}

TEST (HeaderLooks, RedoIsTheUndoIconTurnedHalfRound)
{
    for (float s : { 1.0f, 2.0f })
    {
        Header undo (headerLooks()[0], s);
        Header redo (headerLooks()[1], s);
        undo.paint (true, true);
        redo.paint (true, true);

        const auto& u = undo.button->buttonLAF->onImage;
        const auto& r = redo.button->buttonLAF->onImage;
        // Samples are taken in the cached image's own pixels, not the button's.
        const float W = (float) u.getWidth(), H = (float) u.getHeight();

        auto alphaAt = [] (const juce::Image& image, float x, float y) { return image.getPixelAt ((int) x, (int) y).getAlpha(); };

        // The hook's upright bar: right for undo, left for redo.
        EXPECT_GT (alphaAt (u, 0.75f * W, 0.5f * H), 200) << s;
        EXPECT_EQ (alphaAt (u, 0.25f * W, 0.5f * H), 0) << s;
        EXPECT_GT (alphaAt (r, 0.25f * W, 0.5f * H), 200) << s;
        EXPECT_EQ (alphaAt (r, 0.75f * W, 0.5f * H), 0) << s;

        // The arrow head: on the upper bar near the left for undo, on the lower bar near the
        // right for redo (a mirror would leave it on the left).
        const float upper = 0.2857143f * H, lower = 0.71428573f * H;
        // The upper and lower bars sit at two sevenths and five sevenths of the height, mirror
        // places about the middle, which is where a half turn carries one to the other.
        EXPECT_GT (alphaAt (u, 0.25f * W + 6.0f * s, upper + 2.5f * s), 150) << s;
        EXPECT_GT (alphaAt (r, 0.75f * W - 7.0f * s, lower + 2.5f * s), 150) << s;
        // This spot on the left of redo's lower bar is where the head would be if redo were only
        // mirrored left to right.
        EXPECT_EQ (alphaAt (r, 0.25f * W + 6.0f * s, lower + 2.5f * s), 0) << s;
    }
}

TEST (HeaderLooks, TheGearHasEightTeethAndAHole)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        Header h (headerLooks()[4], s);
        h.paint (true, false);
        const auto& image = h.button->buttonLAF->onImage;

        const float H = (float) image.getHeight();
        // D is the gear's diameter in the cached image: at scale 1 the image is 54 high, so D is
        // 30 and the samples fall at radii 8.7 for the ring, 12 for a tooth, 13.2 for a gap and 17
        // beyond.
        const float D = H - 24.0f * s;
        const juce::Point<float> c (0.5f * H, 0.5f * H);
        // Angles count clockwise from straight up, since y grows downward: 0 degrees is above the
        // centre and 90 degrees is to its right.
        auto alphaAt = [&] (float radius, float degrees)
        {
            const float a = juce::degreesToRadians (degrees);
            return image.getPixelAt ((int) (c.x + radius * std::sin (a)), (int) (c.y - radius * std::cos (a))).getAlpha();
        };

        EXPECT_EQ (alphaAt (0.0f, 0.0f), 0) << s;   // the hole
        EXPECT_EQ (alphaAt (0.5f * D + 2.0f, 0.0f), 0) << s;   // beyond the teeth

        for (int k = 0; k < 8; ++k)
        {
            // Ring between hole and teeth, a tooth on every eighth of a turn, a gap between.
            EXPECT_GT (alphaAt (0.29f * D, 45.0f * (float) k + 10.0f), 120) << s << " ring " << k;
            EXPECT_GT (alphaAt (0.40f * D, 45.0f * (float) k), 120) << s << " tooth " << k;
            EXPECT_LT (alphaAt (0.44f * D, 45.0f * (float) k + 22.5f), 60) << s << " gap " << k;
        }
    }
}

TEST (HeaderLooks, AScaleChangeRebuildsAndAResizeKeepsTheImages)
{
    for (const auto& look : headerLooks())
    {
        Header h (look, 1.0f);
        snapshot (*h.button);
        // Width at scale 1, compared after the resize and after the rescale.
        const int width = h.button->buttonLAF->onImage.getWidth();

        // Doubling the component size alone, with the scale unchanged, is expected to leave the
        // cached images as they are.
        h.button->setSize (h.button->getWidth() * 2, h.button->getHeight() * 2);
        snapshot (*h.button);
        EXPECT_EQ (h.button->buttonLAF->onImage.getWidth(), width) << look.name;

        // Passing scale 2 is expected to rebuild at twice the width, even though the size passed
        // is just the component's current one.
        h.button->buttonLAF->setButtonSize ((float) h.button->getWidth(), (float) h.button->getHeight(), 2.0f);
        snapshot (*h.button);
        EXPECT_EQ (h.button->buttonLAF->onImage.getWidth(), 2 * width) << look.name;
    }
}

TEST (HeaderLooks, TinyButtonsDrawWithoutFault)
{
    // Sizes of 1 to 3 pixels across, with no setButtonSize call, must still leave a valid on
    // image.
    for (auto size : { juce::Point<int> (1, 1), juce::Point<int> (3, 1), juce::Point<int> (2, 30) })
        for (const auto& look : headerLooks())
        {
            auto button = look.make();
            button->setBounds (0, 0, size.x, size.y);
            snapshot (*button);
            EXPECT_TRUE (button->buttonLAF->onImage.isValid()) << look.name;
        }
}

TEST (HeaderLooks, WritesPngsOfTheHeader)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        // The sheet is laid out in base units times the scale: 6 between buttons, with rows at 6
        // and 40.
        const int gap = (int) (6.0f * s);
        juce::Image sheet (juce::Image::ARGB, (int) (190.0f * s), (int) (80.0f * s), true);
        juce::Graphics g (sheet);
        g.fillAll (HEADER_BACKGROUND);

        struct Placed { juce::Rectangle<int> area; bool on; std::string name; };
        std::vector<Placed> placed;

        for (bool on : { true, false })
        {
            int x = gap;

            for (const auto& look : headerLooks())
            {
                Header h (look, s);
                // Each button is centred vertically in a 27-unit row: undo, 15 high, drops by 6 at
                // scale 1.
                const int y = (on ? gap : (int) (40.0f * s)) + (int) ((27.0f - look.h) * 0.5f * s);
                g.drawImageAt (h.paint (on, look.push), x, y);
                // Recorded in drawing order: all the on buttons first, then the off ones in the
                // same order.
                placed.push_back ({ h.button->getBounds().withPosition (x, y), on, look.name });
                x += h.button->getWidth() + gap;
            }
        }

        writePng (sheet, "header/header_buttons_scale_" + juce::String (s));

        // Each icon brighter on the top row than on the bottom one, where its grey ink is never
        // brighter than grey, over the header's own colour, which also shows between the
        // buttons.
        const auto brightest = [&sheet] (juce::Rectangle<int> area)
        {
            float best = 0.0f;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    best = juce::jmax (best, sheet.getPixelAt (x, y).getBrightness());

            return best;
        };

        // Half the entries, so placed[i + count] is the off entry of the same look as the on entry
        // at i.
        const auto count = placed.size() / 2;

        for (size_t i = 0; i < placed.size(); ++i)
        {
            const auto& p = placed[i];
            const auto where = p.name + (p.on ? " on" : " off") + " at " + std::to_string (s);

            if (p.name != "ab" && p.on)
            {
                const auto& off = placed[i + count];
                EXPECT_GT (brightest (p.area), brightest (off.area) + 0.1f) << where;
                EXPECT_LE (brightest (off.area), INACTIVE_BUTTON.getBrightness() + 0.02f) << where;
            }

            // Half a gap right of each button lies between it and the next or, for the last one,
            // in the sheet's margin: at scale 1 the help button ends at 180 and the probe lands at
            // 183 of 190.
            EXPECT_EQ (sheet.getPixelAt (p.area.getRight() + gap / 2, p.area.getCentreY()), HEADER_BACKGROUND) << where;
        }
    }
}

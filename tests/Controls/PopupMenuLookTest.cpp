/*
 * Renders items and backgrounds of RightClickTextEditorPopup_LAF into transparent ARGB images and
 * checks alpha and colour at chosen pixels. Each look is built on a local float scale that the
 * tests change between calls. The expected sizes and pixels follow the value the scale has when
 * each method runs, so that variable must outlive the look. The last test lays a whole menu out
 * from ideal item sizes and saves it as PNGs at three scales.
 */
#include "ControlsTestSupport.h"
#include "Controls/RightClickTextEditorPopup_LAF.h"
#include "Processor/ZephGuiConstants.h"

using namespace ControlsTest;

namespace
{
    // Mirrors drawPopupMenuItem's flags. Aggregate initialisation fills them in order, so {
    // "Paste", false, true, true } means enabled and highlighted.
    struct ItemSpec
    {
        juce::String text;
        bool separator = false;
        bool active = true;
        bool highlighted = false;
        juce::String shortcut;
    };

    juce::Image drawItem (RightClickTextEditorPopup_LAF& look, juce::Rectangle<int> area, const ItemSpec& item)
    {
        // Sized to the area's right and bottom edges so the area fits from the origin. The image
        // is cleared to transparent, so any alpha above 0 was drawn by the look.
        juce::Image image (juce::Image::ARGB, area.getRight(), area.getBottom(), true);
        juce::Graphics g (image);
        // The two false flags are the tick and sub-menu arguments; no icon and no text colour are
        // passed.
        look.drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted, false, false,
                                item.text, item.shortcut, nullptr, nullptr);
        return image;
    }

    // Returns the highest alpha in the half-open area, or 0 if the area is empty or nothing was
    // drawn there.
    int maxAlpha (const juce::Image& image, juce::Rectangle<int> area)
    {
        int result = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                result = juce::jmax (result, (int) image.getPixelAt (x, y).getAlpha());

        return result;
    }
}

TEST (PopupMenuLook, SeparatorIsOneScaledPixelHighAndNeverThinner)
{
    float scale = 1.0f;
    RightClickTextEditorPopup_LAF look (scale);
    const juce::Rectangle<int> area (0, 0, 100, 10);

    // Each scale is paired with the number of rows expected to be lit at column 50. The thickness
    // grows with the scale but stays one row below scale 1.
    const std::pair<float, int> cases[] { { 1.0f, 1 }, { 2.0f, 2 }, { 0.5f, 1 }, { 0.2f, 1 } };

    for (auto [s, rows] : cases)
    {
        scale = s;
        const auto image = drawItem (look, area, { {}, true });
        int lit = 0;

        for (int y = 0; y < 10; ++y)
            if (image.getPixelAt (50, y).getAlpha() > 0)
            {
                EXPECT_TRUE (isNear (image.getPixelAt (50, y), ZEPH_BEIGE.withAlpha ((juce::uint8) 0x13), 8));
                EXPECT_GE (y, 4);
                ++lit;
            }

        EXPECT_EQ (lit, rows) << s;
        // The line starts 7 scaled pixels in, rounded. At scale 0.2, 1.4 rounds to 1, so at row 4
        // column 0 must stay empty and column 1 must be lit.
        const int inset = juce::roundToInt (7.0f * s);
        EXPECT_EQ (image.getPixelAt (inset - 1, 4).getAlpha(), 0) << s;
        EXPECT_GT (image.getPixelAt (inset, 4).getAlpha(), 0) << s;
    }
}

TEST (PopupMenuLook, DisabledItemsAreHalfBeigeWithoutHighlight)
{
    float scale = 1.0f;
    RightClickTextEditorPopup_LAF look (scale);
    const juce::Rectangle<int> area (0, 0, 120, 24);
    const juce::Point<int> background (110, 12);   // inside the item, right of the text

    const auto enabled = drawItem (look, area, { "Paste", false, true, true });
    EXPECT_TRUE (isNear (enabled.getPixelAt (background.x, background.y), ZEPH_BEIGE.withAlpha ((juce::uint8) 0x13), 8));
    EXPECT_EQ (enabled.getPixelAt (1, 1).getAlpha(), 0);   // the highlight keeps a 2-pixel margin

    const auto disabled = drawItem (look, area, { "Paste", false, false, true });
    EXPECT_EQ (disabled.getPixelAt (background.x, background.y).getAlpha(), 0);
    // Disabled text must peak between 100 and 128 in alpha, roughly half opacity, against above
    // 240 for the plain enabled item below.
    const int textAlpha = maxAlpha (disabled, area);
    EXPECT_GT (textAlpha, 100);
    EXPECT_LE (textAlpha, 128);

    const auto plain = drawItem (look, area, { "Paste" });
    EXPECT_GT (maxAlpha (plain, area), 240);
    EXPECT_EQ (plain.getPixelAt (background.x, background.y).getAlpha(), 0);
}

TEST (PopupMenuLook, ShortcutTextIsRightAligned)
{
    float scale = 1.0f;
    RightClickTextEditorPopup_LAF look (scale);
    const juce::Rectangle<int> area (0, 0, 200, 24);
    // Shortcut text with no label, so nothing may appear in the left half, only in the right.
    const auto image = drawItem (look, area, { {}, false, true, false, "Ctrl+X" });

    EXPECT_EQ (maxAlpha (image, { 0, 0, 100, 24 }), 0);
    EXPECT_GT (maxAlpha (image, { 100, 0, 100, 24 }), 0);
}

TEST (PopupMenuLook, SizesFollowTheSlidersScaleAtTheTimeOfTheCall)
{
    float scale = 1.0f;
    RightClickTextEditorPopup_LAF look (scale);

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        scale = s;
        int w = 0, h = 0;

        look.getIdealPopupMenuItemSize ("Select All", false, 0, w, h);
        // The height is 1.3 times the 14-pixel font at this scale, rounded: at scale 2, 36.4 gives
        // 36. The width adds twice that height to the rounded-up text width.
        EXPECT_EQ (h, juce::roundToInt (14.0f * s * 1.3f)) << s;
        EXPECT_EQ (w, (int) std::ceil (look.getPopupMenuFont().getStringWidthFloat ("Select All")) + 2 * h);

        // Separators stay 10 pixels high at every scale while their width scales, giving 20 at
        // scale 0.5.
        look.getIdealPopupMenuItemSize ({}, true, 0, w, h);
        EXPECT_EQ (h, 10);
        EXPECT_EQ (w, juce::roundToInt (40.0f * s));

        // A non-zero standard height of 12 replaces the computed height.
        look.getIdealPopupMenuItemSize ("Cut", false, 12, w, h);
        EXPECT_EQ (h, 12);

        EXPECT_EQ (look.getPopupMenuFont().getHeight(), 14.0f * s);
        EXPECT_EQ (look.getPopupMenuBorderSize(), juce::roundToInt (4.0f * s));
        EXPECT_EQ (look.getPopupMenuBorderSizeWithOptions ({}), juce::roundToInt (4.0f * s));
        EXPECT_EQ (look.getDefaultMenuBarHeight(), juce::roundToInt (24.0f * s));
    }

    // Checked only once, after the loop, when the scale is 2.
    EXPECT_EQ (look.getPopupMenuColumnSeparatorWidthWithOptions ({}), 0);
}

TEST (PopupMenuLook, BackgroundIsDarkWithAFaintFrame)
{
    float scale = 2.0f;
    RightClickTextEditorPopup_LAF look (scale);
    juce::Image image (juce::Image::ARGB, 100, 60, true);
    {
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, 100, 60);
    }

    // At scale 2 the top row is bare background and the faint frame shows at row 2, so the frame
    // is drawn inset from the edge.
    EXPECT_EQ (image.getPixelAt (50, 0), _ZEPH_BACKGROUND);
    EXPECT_EQ (image.getPixelAt (50, 30), _ZEPH_BACKGROUND);
    EXPECT_TRUE (isNear (image.getPixelAt (50, 2), _ZEPH_BACKGROUND.overlaidWith (ZEPH_BEIGE.withAlpha ((juce::uint8) 0x40)), 2));
}

TEST (PopupMenuLook, WritesPngsAtThreeScales)
{
    float scale = 1.0f;
    RightClickTextEditorPopup_LAF look (scale);
    const ItemSpec items[] { { "Cut" }, { "Copy", false, false }, { "Paste", false, true, true },
                             { "Delete" }, { {}, true }, { "Select All" } };

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        scale = s;
        const int border = look.getPopupMenuBorderSize();
        int width = 0, height = 2 * border;

        for (const auto& item : items)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (item.text, item.separator, 0, w, h);
            width = juce::jmax (width, w);
            height += h;
        }

        width += 2 * border;
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, width, height);
        int y = border;
        std::vector<juce::Rectangle<int>> rows;

        for (const auto& item : items)
        {
            int w = 0, h = 0;
            // Queried again with the same arguments as above, so the rows stack to exactly the
            // height summed there.
            look.getIdealPopupMenuItemSize (item.text, item.separator, 0, w, h);
            rows.push_back ({ border, y, width - 2 * border, h });
            look.drawPopupMenuItem (g, rows.back(), item.separator, item.active, item.highlighted, false, false,
                                    item.text, {}, nullptr, nullptr);
            y += h;
        }

        writePng (image, "popup_menu/popup_menu_scale_" + juce::String (s));

        // Right of the texts: the bare background, or the faint highlight behind "Paste".
        const auto end = [&] (size_t row) { return image.getPixelAt (rows[row].getRight() - (int) (4.0f * s), rows[row].getCentreY()); };
        EXPECT_EQ (end (0), _ZEPH_BACKGROUND) << s;
        EXPECT_TRUE (isNear (end (2), _ZEPH_BACKGROUND.overlaidWith (ZEPH_BEIGE.withAlpha ((juce::uint8) 0x13)), 2)) << s;

        // Beige text in each item, dimmer in the disabled "Copy" than in "Cut".
        const auto brightest = [&] (size_t row)
        {
            float best = 0.0f;

            for (int py = rows[row].getY(); py < rows[row].getBottom(); ++py)
                for (int px = rows[row].getX(); px < rows[row].getRight(); ++px)
                    best = juce::jmax (best, image.getPixelAt (px, py).getBrightness());

            return best;
        };

        EXPECT_GT (brightest (0), 0.6f) << s;
        // The disabled Copy row must be at least 0.1 dimmer than Cut.
        EXPECT_LT (brightest (1), brightest (0) - 0.1f) << s;
    }
}

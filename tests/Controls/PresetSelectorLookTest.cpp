// The preset menu's popup look: background, highlight, separator and sub-menu arrow colours
// at their geometric places, ideal item sizes, and where its popups open.

#include "ControlsTestSupport.h"
#include "Controls/PresetSelector_LAF.h"
#include "Processor/ZephGuiConstants.h"

using namespace ControlsTest;

namespace
{
    struct Item
    {
        juce::String text;
        bool separator = false, active = true, highlighted = false, subMenu = false;
    };

    // One item drawn over the menu background, as the popup draws it.
    juce::Image drawItem (PresetSelector_LAF& look, juce::Rectangle<int> area, const Item& item)
    {
        juce::Image image (juce::Image::ARGB, area.getRight(), area.getBottom(), true);
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, image.getWidth(), image.getHeight());
        look.drawPopupMenuItem (g, area, item.separator, item.active, item.highlighted, false, item.subMenu,
                                item.text, {}, nullptr, nullptr);
        return image;
    }

    const juce::Colour highlight = PRESET_COMBO_BACKGROUND.overlaidWith (PRESET_COMBO_SYMBOL);
}

TEST (PresetSelectorLook, ColoursAtTheirPlacesAtEveryScale)
{
    PresetSelector_LAF look;

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        look.menuFont = zephFontPlain->withHeight (14.0f * s);
        const int h = juce::roundToInt (24.0f * s), w = juce::roundToInt (200.0f * s);
        const juce::Rectangle<int> area (0, 0, w, h);
        const juce::Point<int> emptyPlace (w - h - 2, 1);   // right of the text, left of any arrow

        // Plain item: background, beige text starting 10 px in, no arrow.
        const auto plain = drawItem (look, area, { "Preset" });
        EXPECT_EQ (plain.getPixelAt (emptyPlace.x, emptyPlace.y), PRESET_COMBO_BACKGROUND) << s;
        EXPECT_EQ (plain.getPixelAt (w - h / 2 - 1, h / 2), PRESET_COMBO_BACKGROUND) << s;

        bool beigeText = false;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                const auto c = plain.getPixelAt (x, y);
                if (x < 10)
                {
                    EXPECT_EQ (c, PRESET_COMBO_BACKGROUND) << s << " at " << x << "," << y;
                }
                beigeText = beigeText || isNear (c, ZEPH_BEIGE, 30);
            }
        EXPECT_TRUE (beigeText) << s;

        // Highlighted, enabled or not: the whole item is the translucent beige.
        for (bool active : { true, false })
        {
            const auto lit = drawItem (look, area, { "Preset", false, active, true });
            EXPECT_TRUE (isNear (lit.getPixelAt (emptyPlace.x, emptyPlace.y), highlight, 2)) << s << " " << active;
            EXPECT_TRUE (isNear (lit.getPixelAt (0, h - 1), highlight, 2)) << s;
        }

        // Sub-menu: a beige arrow pointing right in the last h × h square, its centroid filled.
        const auto folder = drawItem (look, area, { "Bass", false, true, false, true });
        const float cx = (float) w - 0.5555555f * (float) h, cy = 0.5f * (float) h;
        EXPECT_TRUE (isNear (folder.getPixelAt ((int) cx, (int) cy), ZEPH_BEIGE, 40)) << s;
        EXPECT_EQ (folder.getPixelAt (w - h / 4, h / 2), PRESET_COMBO_BACKGROUND) << s;   // right of its tip
        EXPECT_EQ (folder.getPixelAt ((int) cx, h / 5), PRESET_COMBO_BACKGROUND) << s;    // above it

        writePng (folder, "preset_menu/look_folder_item_scale_" + juce::String (s));
    }
}

TEST (PresetSelectorLook, SeparatorIsAThinFaintLineInUnscaledPixels)
{
    PresetSelector_LAF look;

    int w = 0, h = 0;
    look.getIdealPopupMenuItemSize ({}, true, 20, w, h);
    EXPECT_EQ (w, 40);
    EXPECT_EQ (h, 5);

    const auto image = drawItem (look, { 0, 0, 100, h }, { {}, true });
    const auto line = PRESET_COMBO_BACKGROUND.overlaidWith (ZEPH_BEIGE.withAlpha ((juce::uint8) 0x40));

    for (int y = 0; y < h; ++y)
    {
        EXPECT_TRUE (isNear (image.getPixelAt (50, y), y == 2 ? line : PRESET_COMBO_BACKGROUND, 1)) << y;
        EXPECT_EQ (image.getPixelAt (4, y), PRESET_COMBO_BACKGROUND);
        EXPECT_EQ (image.getPixelAt (95, y), PRESET_COMBO_BACKGROUND);
    }
    EXPECT_TRUE (isNear (image.getPixelAt (5, 2), line, 1));
    EXPECT_TRUE (isNear (image.getPixelAt (94, 2), line, 1));

    // Without a standard height, and rounded half to even.
    look.getIdealPopupMenuItemSize ({}, true, 0, w, h);
    EXPECT_EQ (h, 4);
    look.getIdealPopupMenuItemSize ({}, true, 10, w, h);
    EXPECT_EQ (h, juce::roundToInt (2.5f));
}

// Heights and the popup font's limit follow the framework's rule; the width holds the text in
// the wider of the popup font and the menu font the item is drawn in.
TEST (PresetSelectorLook, ItemSizesFollowTheFrameworkRuleWithItsPopupFont)
{
    PresetSelector_LAF look;
    const auto font = look.getPopupMenuFont();
    EXPECT_FLOAT_EQ (font.getHeight(), 17.0f);

    const struct { int standard; int height; float fontHeight; } cases[] {
        { 0, juce::roundToInt (17.0f * 1.3f), 17.0f },
        { 26, 26, 17.0f },
        { 13, 13, 13.0f / 1.3f },
    };

    const juce::String text ("Restore factory presets");

    for (const float menuHeight : { 14.0f, 7.0f, 28.0f })
    {
        look.menuFont = zephFontPlain->withHeight (menuHeight);

        for (const auto& c : cases)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (text, false, c.standard, w, h);
            EXPECT_EQ (h, c.height) << c.standard;

            const auto popupWidth = font.withHeight (c.fontHeight).getStringWidthFloat (text);
            const auto drawnWidth = look.menuFont.getStringWidthFloat (text);
            EXPECT_EQ (w, (int) std::ceil (juce::jmax (popupWidth, drawnWidth)) + 2 * h) << c.standard << ", menu font " << menuHeight;
        }
    }
}

TEST (PresetSelectorLook, PopupsOpenInsideTheEditorThatHoldsTheBox)
{
    PresetSelector_LAF look;
    TestProcessor processor;

    struct Editor : juce::AudioProcessorEditor
    {
        explicit Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}
        void paint (juce::Graphics&) override {}
    } editor (processor);

    juce::Component panel, box, loose, explicitParent;
    editor.addAndMakeVisible (panel);
    panel.addAndMakeVisible (box);

    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&box)), &editor);
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&loose)), nullptr);
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options()), nullptr);
    EXPECT_EQ (look.getParentComponentForMenuOptions (juce::PopupMenu::Options().withTargetComponent (&box)
                                                                                .withParentComponent (&explicitParent)),
               &explicitParent);

    panel.removeChildComponent (&box);
    editor.removeChildComponent (&panel);
}

TEST (PresetSelectorLook, WritesAMenuAtThreeScales)
{
    PresetSelector_LAF look;
    const Item items[] { { "Bass", false, true, false, true }, { "Vocal", false, true, true, true },
                         { "My preset" }, { "Default" }, { {}, true }, { "Options", false, true, false, true } };

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        look.menuFont = zephFontPlain->withHeight (14.0f * s);
        const int standard = juce::roundToInt (24.0f * s), width = juce::roundToInt (180.0f * s);
        int height = 0;

        for (const auto& item : items)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (item.text, item.separator, standard, w, h);
            height += h;
        }

        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        look.drawPopupMenuBackground (g, width, height);
        int y = 0;
        std::vector<juce::Rectangle<int>> rows;

        for (const auto& item : items)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (item.text, item.separator, standard, w, h);
            rows.push_back ({ 0, y, width, h });
            look.drawPopupMenuItem (g, rows.back(), item.separator, item.active, item.highlighted,
                                    false, item.subMenu, item.text, {}, nullptr, nullptr);
            y += h;
        }

        writePng (image, "preset_menu/look_menu_scale_" + juce::String (s));

        // Between text and arrow: the menu's background, or the highlight behind "Vocal"; an
        // arrow at the right end of each folder, none after "My preset".
        for (size_t i = 0; i < rows.size(); ++i)
        {
            const auto& row = rows[i];
            const auto& item = items[i];
            const auto h = row.getHeight();
            const auto where = item.text + " at " + juce::String (s);

            if (item.separator)
                continue;

            const auto empty = image.getPixelAt (row.getRight() - h - 2, row.getY() + 1);
            EXPECT_TRUE (isNear (empty, item.highlighted ? highlight : PRESET_COMBO_BACKGROUND, 2)) << where;

            const auto arrow = image.getPixelAt ((int) ((float) row.getRight() - 0.5555555f * (float) h), row.getCentreY());
            EXPECT_EQ (isNear (arrow, ZEPH_BEIGE, 40), item.subMenu) << where;
        }
    }
}

// The popups are as wide as their widest item asks. Each item must then hold its whole text as
// it is drawn (in the menu font, 10 pixels in), before a sub-menu's arrow, at every scale: the
// names of the factory presets and the Options entries, whose widths in the menu font exceed
// their widths in the framework's popup font.
TEST (PresetSelectorLook, AnItemOfItsIdealWidthShowsItsWholeText)
{
    PresetSelector_LAF look;
    const Item items[] { { "Restore factory presets" }, { "Change preset folder" }, { "RollingRollingRhodes" },
                         { "AcousticCelebrities" }, { "StretchMeMaaan" }, { "CaloricSosuage" }, { "LeveLeveLove" },
                         { "GodSays" }, { "Keyboard", false, true, false, true }, { "Options", false, true, true, true } };

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        look.menuFont = zephFontPlain->withHeight (14.0f * s);
        const int standard = juce::roundToInt (18.0f * s);

        // The menu as the popup lays it out: one column as wide as its widest item.
        int menuWidth = 0;
        for (const auto& item : items)
        {
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (item.text, false, standard, w, h);
            menuWidth = juce::jmax (menuWidth, w);
        }

        juce::Image menu (juce::Image::ARGB, menuWidth, standard * (int) std::size (items), true);
        juce::Graphics g (menu);
        look.drawPopupMenuBackground (g, menuWidth, menu.getHeight());

        for (size_t i = 0; i < std::size (items); ++i)
        {
            const auto& item = items[i];
            const auto where = item.text + " at " + juce::String (s);
            int w = 0, h = 0;
            look.getIdealPopupMenuItemSize (item.text, false, standard, w, h);
            ASSERT_EQ (h, standard) << where;

            // The text drawn with room to spare shows where it ends.
            const auto roomy = drawItem (look, { 0, 0, 4 * w, h }, { item.text });
            const auto background = roomy.getPixelAt (4 * w - 1, h / 2);
            int textEnd = 0;

            for (int x = 0; x < 4 * w; ++x)
                for (int y = 0; y < h; ++y)
                    if (! isNear (roomy.getPixelAt (x, y), background, 8))
                        textEnd = x + 1;

            const float arrowStart = item.subMenu ? (float) w - 0.6666666f * (float) h : (float) w;
            EXPECT_LE ((float) textEnd, arrowStart) << where << ": the text runs past " << (item.subMenu ? "the arrow" : "the item");

            // The item of its own width shows the same text: not shortened, not cut.
            const auto ownPlain = drawItem (look, { 0, 0, w, h }, { item.text });
            int differing = 0;

            for (int x = 0; x < juce::jmin (textEnd, w); ++x)
                for (int y = 0; y < h; ++y)
                    if (! isNear (ownPlain.getPixelAt (x, y), roomy.getPixelAt (x, y), 8))
                        ++differing;

            EXPECT_EQ (differing, 0) << where << ": the text is shortened";

            juce::Graphics::ScopedSaveState row (g);
            g.setOrigin (0, (int) i * standard);
            look.drawPopupMenuItem (g, { 0, 0, menuWidth, standard }, false, true, item.highlighted, false, item.subMenu,
                                    item.text, {}, nullptr, nullptr);
        }

        writePng (menu, "preset_menu/whole_texts_scale_" + juce::String (s));
    }
}

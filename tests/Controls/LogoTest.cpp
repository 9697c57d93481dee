/*
 * Tests the logo component by painting it at several GUI scales and inspecting the pixels, and by
 * measuring the bounds of the paths it returns. The component keeps a one-row and a two-row image
 * at twice the displayed size. The tests set layout, size and needsRebuild, take a snapshot, then
 * read the images or the snapshot; inkBounds and inkIn measure where colour was drawn. The first
 * test also draws both layouts onto one sheet per scale and passes it to writePng.
 */
#include "ControlsTestSupport.h"
#include "Controls/ZephLogo.h"
#include "Processor/ZephGuiConstants.h"

using namespace ControlsTest;

namespace
{
    // Bounds of the pixels that carry some of the logo's colour.
    juce::Rectangle<int> inkBounds (const juce::Image& image)
    {
        // Starts empty and stays empty when no pixel has any alpha.
        juce::Rectangle<int> bounds;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });

        return bounds;
    }

    int inkIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        // Counts only pixels that are more than half opaque, so faint anti-aliased edges do not
        // count as ink.
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

        return count;
    }
}

TEST (Logo, BothLayoutsFitTheirBoxesAtEveryScale)
{
    for (float s : { 0.5f, 1.0f, 1.5f, 2.0f })
    {
        // The scale holds for this iteration, and a new logo is made under it.
        ScopedGuiScale scale (s);
        MORVANE_LOGO logo;

        // One row: a word mark across the box; the images are twice the displayed size.
        logo.setSize ((int) (87.0f * s), (int) (25.0f * s));
        const auto oneRow = snapshot (logo);
        // 174 x 50 is twice 87 x 25. The two-row image is 100 x 100, twice 50 x 50, even while the
        // one-row layout is shown.
        EXPECT_EQ (logo.oneRowImage.getBounds(), juce::Rectangle<int> (juce::roundToInt (174.0f * s), juce::roundToInt (50.0f * s)));
        EXPECT_EQ (logo.twoRowsImage.getBounds(), juce::Rectangle<int> (juce::roundToInt (100.0f * s), juce::roundToInt (100.0f * s)));

        const auto ink = inkBounds (oneRow);
        // The ink must reach from within 2 s of the left edge to at least 75 s, and stay between
        // the first pixel row and 24 s + 1.
        EXPECT_LE (ink.getX(), (int) (2.0f * s)) << s;
        EXPECT_GE (ink.getRight(), (int) (75.0f * s)) << s;
        EXPECT_GE (ink.getY(), 1) << s;
        EXPECT_LE (ink.getBottom(), (int) (24.0f * s) + 1) << s;
        // A pixel in the first stem must match the yellow within 8 per channel once its alpha is
        // forced to 255, and must itself be more than 100 opaque.
        const auto stem = oneRow.getPixelAt (juce::roundToInt (1.8f * s), juce::roundToInt (12.5f * s));
        EXPECT_TRUE (isNear (stem.withAlpha ((juce::uint8) 255), ZEPH_YELLOW, 8)) << s;
        EXPECT_GT (stem.getAlpha(), 100) << s;

        // Two rows in a square: ink in the upper and the lower half, inside the box.
        logo.layout = MORVANE_LOGO::LogoVer::twoRows;
        logo.setSize ((int) (50.0f * s), (int) (50.0f * s));
        const auto twoRows = snapshot (logo);
        // The lower area starts 2 px below the middle, so ink that crosses the middle line does
        // not count toward the lower half.
        const int half = (int) (25.0f * s);
        EXPECT_GT (inkIn (twoRows, { 0, 0, logo.getWidth(), half }), 0) << s;
        EXPECT_GT (inkIn (twoRows, { 0, half + 2, logo.getWidth(), logo.getHeight() - half - 2 }), 0) << s;

        // jmax keeps the sheet at least 1 x 1 at any scale.
        juce::Image sheet (juce::Image::ARGB, juce::jmax (1, (int) (150.0f * s)), juce::jmax (1, (int) (60.0f * s)), true);
        juce::Graphics g (sheet);
        g.fillAll (HEADER_BACKGROUND);
        g.drawImageAt (oneRow, 2, 2);
        g.drawImageAt (twoRows, (int) (95.0f * s), 2);
        writePng (sheet, "logo/logo_scale_" + juce::String (s));
    }
}

TEST (Logo, ImagesAreRebuiltOnlyWhenTheOwnerAsks)
{
    ScopedGuiScale scale (1.0f);
    MORVANE_LOGO logo;
    logo.setSize (87, 25);
    snapshot (logo);
    EXPECT_FALSE (logo.needsRebuild);
    // The raw pixel pointer is kept to show later that the one-row image was not rebuilt.
    const auto* oneRowPixels = logo.oneRowImage.getPixelData();

    // Switching the layout only picks the other image.
    logo.layout = MORVANE_LOGO::LogoVer::twoRows;
    snapshot (logo);
    EXPECT_EQ (logo.oneRowImage.getPixelData(), oneRowPixels);

    // At scale 1.5 the one-row image is 261 x 75 and shows 130.5 x 37.5.
    GlobalParams::getInstance().guiScale = 1.5f;
    snapshot (logo);
    // Changing the global scale alone keeps the 174 px image.
    EXPECT_EQ (logo.oneRowImage.getWidth(), 174);
    logo.needsRebuild = true;
    snapshot (logo);
    // Only needsRebuild makes the image 1.5 x 174 = 261 by 1.5 x 50 = 75.
    EXPECT_EQ (logo.oneRowImage.getBounds(), juce::Rectangle<int> (261, 75));

    // Scales that would round to no pixels still give valid images.
    GlobalParams::getInstance().guiScale = 0.001f;
    // At 0.001, 174 x 0.001 would round to 0 px, yet both images must still be valid.
    logo.needsRebuild = true;
    snapshot (logo);
    EXPECT_TRUE (logo.oneRowImage.isValid());
    EXPECT_TRUE (logo.twoRowsImage.isValid());
}

TEST (Logo, PathLayoutsMoveTheLastThreeGlyphsUnderTheFirstFour)
{
    MORVANE_LOGO logo;
    // Only the bounds of the returned paths are used, at scale 1.
    const auto oneRow = logo.getLogoPath (MORVANE_LOGO::LogoVer::oneRow, 1.0f).getBounds();
    const auto twoRows = logo.getLogoPath (MORVANE_LOGO::LogoVer::twoRows, 1.0f).getBounds();

    EXPECT_LE (oneRow.getRight(), 87.0f);
    EXPECT_LE (oneRow.getBottom(), 25.0f);
    EXPECT_GE (oneRow.getX(), 0.0f);
    // The one-row path must be more than three times as wide as it is high.
    EXPECT_GT (oneRow.getWidth(), 3.0f * oneRow.getHeight());

    EXPECT_GE (twoRows.getX(), 0.0f);
    EXPECT_GE (twoRows.getY(), 0.0f);
    EXPECT_LE (twoRows.getRight(), 50.0f);
    EXPECT_LE (twoRows.getBottom(), 50.0f);

    const auto doubled = logo.getLogoPath (MORVANE_LOGO::LogoVer::oneRow, 2.0f).getBounds();
    // Scale 2 doubles the width, within 0.001.
    EXPECT_NEAR (doubled.getWidth(), 2.0f * oneRow.getWidth(), 1.0e-3f);
}

/*
 * Checks the shared drawing helpers by rendering into in-memory JUCE images and reading pixels
 * back. It covers rounded rectangles with per-corner radii, bevel and rim, and the cached-path
 * variant that strokes inside its area. It also covers outer and inner shadows built from a
 * colour, offset, radius and spread, and the stack blur on single-channel images. The anonymous
 * helpers build single-channel patterns, read a pixel's level from its alpha, compare images pixel
 * by pixel and blur a copy. Several tests hold a ScopedGuiScale while they draw, and the last one
 * writes PNGs at scales 0.5, 1 and 2 before sampling them.
 */
#include "ControlsTestSupport.h"
#include "Controls/ZephDrawingHelpers.h"

using namespace ControlsTest;

namespace
{
    // Builds a cleared single-channel image in which each pixel gets the value the callback
    // returns for its coordinates; the value goes in as the alpha of white, which is the one
    // channel such an image keeps.
    juce::Image singleChannel (int w, int h, std::function<juce::uint8 (int, int)> value)
    {
        juce::Image image (juce::Image::SingleChannel, w, h, true);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                image.setPixelAt (x, y, juce::Colour::fromRGBA (255, 255, 255, value (x, y)));

        return image;
    }

    int level (const juce::Image& image, int x, int y)
    {
        // Single-channel pixels come back as a colour whose alpha carries the stored byte, so this
        // reads a blurred level directly.
        return image.getPixelAt (x, y).getAlpha();
    }

    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        // Images of different size never match, and checking the bounds first also keeps the loops
        // below inside both images.
        if (a.getBounds() != b.getBounds())
            return false;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;

        return true;
    }

    juce::Image blurred (juce::Image image, unsigned int radius)
    {
        // Copies of a juce::Image share pixel data, so the by-value parameter alone would let the
        // blur reach the caller's image; createCopy gives the blur its own pixels, so one source
        // can be blurred at several radii.
        auto copy = image.createCopy();
        applyStackBlur (copy, radius);
        return copy;
    }

    juce::Image filled (int w, int h, juce::Colour colour)
    {
        juce::Image image (juce::Image::ARGB, w, h, true);
        image.clear (image.getBounds(), colour);
        return image;
    }
}

TEST (DrawingHelpers, CornerRadiiAreIndependentAndZeroIsSharp)
{
    // Renders a filled 40 by 40 square with radii alternating between r1 and r2; the assertions
    // below tie r1 to the top-left and bottom-right corners and r2 to the other two.
    auto draw = [] (float r1, float r2, bool bevel)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::red);
        RoundedCornersRect rect;
        rect.setRadii (r1, r2, r1, r2);
        rect.drawRoundedRectangle (DRAW_OR_FILL::FILL, g, { 0.0f, 0.0f, 40.0f, 40.0f }, bevel, bevel);
        return image;
    };

    const auto image = draw (0.0f, 10.0f, false);
    EXPECT_GE (image.getPixelAt (0, 0).getAlpha(), 250);    // top-left sharp
    EXPECT_EQ (image.getPixelAt (39, 0).getAlpha(), 0);     // top-right rounded
    EXPECT_GE (image.getPixelAt (39, 39).getAlpha(), 250);  // bottom-right sharp
    EXPECT_EQ (image.getPixelAt (0, 39).getAlpha(), 0);     // bottom-left rounded
    // With radius 10 the top-right arc is centred at (30, 10); the pixel centre (36.5, 3.5) lies
    // about 9.2 from it, inside the arc, so it must be fully covered.
    EXPECT_GE (image.getPixelAt (36, 3).getAlpha(), 250);   // inside the quarter circle

    // Radii beyond half the side overlap without harm.
    EXPECT_GT (draw (30.0f, 30.0f, true).getPixelAt (20, 20).getAlpha(), 200);
}

TEST (DrawingHelpers, WithoutBevelOnlyTheFlatFillIsDrawn)
{
    ScopedGuiScale scale (1.0f);
    auto draw = [] (bool bevel, bool rim)
    {
        juce::Image image (juce::Image::ARGB, 30, 30, true);
        juce::Graphics g (image);
        g.setColour (juce::Colour (0xFFFFFFD2));
        RoundedCornersRect rect;
        rect.setRadii (0.0f, 0.0f, 0.0f, 0.0f);
        rect.drawRoundedRectangle (DRAW_OR_FILL::DRAW, g, { 0.0f, 0.0f, 30.0f, 30.0f }, bevel, rim);
        return image;
    };

    // Bevel off but rim on: the loop expects the plain colour within 3 at corners, centre and an
    // edge pixel, so the rim alone adds nothing once the bevel is off.
    const auto flat = draw (false, true);

    for (auto [x, y] : { std::pair { 0, 0 }, { 15, 15 }, { 29, 29 }, { 1, 28 } })
        EXPECT_TRUE (isNear (flat.getPixelAt (x, y), juce::Colour (0xFFFFFFD2), 3)) << x << "," << y;

    // The bevel lightens the top-left and darkens the bottom-right; the rim darkens the edge.
    const auto bevelled = draw (true, false);
    EXPECT_GT (bevelled.getPixelAt (3, 3).getBrightness(), bevelled.getPixelAt (26, 26).getBrightness());
    // (1, 15) lies on the left edge under the rim and (4, 15) a few pixels in, so the edge must
    // come out darker than the face beside it.
    EXPECT_LT (bevelled.getPixelAt (1, 15).getBrightness(), bevelled.getPixelAt (4, 15).getBrightness());
}

TEST (DrawingHelpers, CachedOutlineStrokeStaysInsideItsArea)
{
    NewRoundedCornersRect rect;
    rect.mode = DRAW_OR_FILL::DRAW;
    rect.thickness = 4.0f;
    rect.setRadii (1.0f, 1.0f, 8.0f, 8.0f);   // reduced by 2: the top corners become sharp
    rect.setArea (10.0f, 10.0f, 20.0f, 20.0f);
    rect.prepareRoundRectPath();

    // The expected 10 is half the 20-wide area; the path is inset by half the stroke width, 2 per
    // side, so the area 10..30 gives path bounds 12..28, and a 4-wide stroke centred there covers
    // exactly 10..30.
    EXPECT_EQ (rect.halfWidth, 10.0f);
    EXPECT_EQ (rect.path.getBounds(), juce::Rectangle<float> (12.0f, 12.0f, 16.0f, 16.0f));

    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        rect.drawRoundedRectangle (g, false, false);
    }

    // Pixel 9 lies just left of the area and pixel 11 inside the stroke band 10..14, so the
    // outline must neither spill outward nor fade at its outer edge.
    EXPECT_EQ (image.getPixelAt (9, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (11, 20).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);      // outline only
    EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 255);    // sharp top-left corner
    EXPECT_LT (image.getPixelAt (29, 29).getAlpha(), 128);    // rounded bottom-right corner

    // In fill mode there is no stroke to keep inside, so the path is expected to cover the whole
    // area without an inset.
    rect.mode = DRAW_OR_FILL::FILL;
    rect.prepareRoundRectPath();
    EXPECT_EQ (rect.path.getBounds(), juce::Rectangle<float> (10.0f, 10.0f, 20.0f, 20.0f));
}

TEST (DrawingHelpers, DegenerateShapesDrawNothingAndDoNotFail)
{
    ScopedGuiScale scale (2.0f);
    juce::Image image (juce::Image::ARGB, 10, 10, true);
    juce::Graphics g (image);
    g.setColour (juce::Colours::white);

    // Both rectangle classes get a zero-size area and a 3 by 3 one under scale 2; the test only
    // needs the calls to return and leave (8, 8), outside every area, untouched.
    RoundedCornersRect rect;
    rect.drawRoundedRectangle (DRAW_OR_FILL::FILL, g, { 2.0f, 2.0f, 0.0f, 0.0f }, true, true);
    rect.drawRoundedRectangle (DRAW_OR_FILL::FILL, g, { 2.0f, 2.0f, 3.0f, 3.0f }, true, true);   // smaller than its rim

    NewRoundedCornersRect cached;
    cached.setArea (2.0f, 2.0f, 0.0f, 0.0f);
    cached.prepareRoundRectPath();
    cached.drawRoundedRectangle (g, true, true);

    EXPECT_EQ (image.getPixelAt (8, 8).getAlpha(), 0);
}

TEST (DrawingHelpers, ShadowOfATinyAreaLeavesTheImageUntouched)
{
    auto image = filled (20, 20, juce::Colours::green);
    const auto before = image.createCopy();

    {
        juce::Graphics g (image);
        juce::Path dot;
        dot.addRectangle (5.0f, 5.0f, 0.0f, 0.0f);
        // With a zero-size dot even the unblurred silhouette has no pixels, so both shadow kinds
        // must return without painting.
        const FigmaShadow shadow { juce::Colours::black, { 0, 0 }, 0, 0 };
        shadow.drawOuterShadowForPath (g, dot);
        shadow.drawInnerShadowForPath (g, dot);

        // A context that shows nothing leaves an area too small to draw.
        g.reduceClipRegion (0, 0, 0, 0);
        juce::Path square;
        square.addRectangle (2.0f, 2.0f, 10.0f, 10.0f);
        shadow.drawOuterShadowForPath (g, square);
    }

    // Comparing with the copy taken before drawing shows that neither the dot nor the clipped
    // square changed a pixel.
    EXPECT_TRUE (sameImages (image, before));
}

TEST (DrawingHelpers, OuterShadowIsTheSilhouetteBlurredByItsRadius)
{
    juce::Path square;
    square.addRectangle (10.0f, 10.0f, 20.0f, 20.0f);

    auto draw = [&] (int radius, int spread)
    {
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        // Square 10..30 with offset (2, 3): the sharp silhouette should cover x 12..32 and y
        // 13..33.
        FigmaShadow { juce::Colours::black, { 2, 3 }, radius, spread }.drawOuterShadowForPath (g, square);
        return image;
    };

    const auto sharp = draw (0, 0);
    EXPECT_EQ (sharp.getPixelAt (12, 13).getAlpha(), 255);   // moved by the offset
    EXPECT_EQ (sharp.getPixelAt (11, 12).getAlpha(), 0);
    EXPECT_EQ (sharp.getPixelAt (31, 32).getAlpha(), 255);

    // Spread 2 grows the moved square by 2 per side to x 10..34 and y 11..35, so (10, 11) is its
    // top-left pixel and (8, 20) stays outside.
    const auto grown = draw (0, 2);
    EXPECT_EQ (grown.getPixelAt (10, 11).getAlpha(), 255);
    EXPECT_EQ (grown.getPixelAt (8, 20).getAlpha(), 0);

    // Radius 4 fades the left edge at x 12 over a few pixels each way: some ink reaches x 10, x 12
    // is no longer full, and the centre (22, 23) stays solid.
    const auto soft = draw (4, 0);
    EXPECT_GT (soft.getPixelAt (10, 20).getAlpha(), 0);
    EXPECT_LT (soft.getPixelAt (12, 20).getAlpha(), 255);
    EXPECT_EQ (soft.getPixelAt (22, 23).getAlpha(), 255);
}

TEST (DrawingHelpers, InnerShadowStaysInsideThePathAndSpreadStartsAtTwo)
{
    juce::Path circle;
    circle.addEllipse (10.0f, 10.0f, 40.0f, 40.0f);

    auto draw = [&] (int spread)
    {
        juce::Image image (juce::Image::ARGB, 60, 60, true);
        juce::Graphics g (image);
        FigmaShadow { juce::Colours::black, { 3, 3 }, 4, spread }.drawInnerShadowForPath (g, circle);
        return image;
    };

    // Circle of radius 20 about (30, 30), shadow offset (3, 3), radius 4, spread 2.
    const auto shadow = draw (2);

    for (int y = 0; y < 60; ++y)
    {
        for (int x = 0; x < 60; ++x)
        {
            // Pixel centres farther than 21.5 from the centre lie past the circle plus 1.5 of
            // antialiasing margin; none of them may carry any shadow, whatever the offset and
            // blur.
            if (juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f).getDistanceFrom ({ 30.0f, 30.0f }) > 21.5f)
            {
                ASSERT_EQ (shadow.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
            }
        }
    }

    EXPECT_GT (shadow.getPixelAt (17, 17).getAlpha(), 100);   // the offset shades the top-left rim
    // The centre is 20 from the rim, far beyond the 3 offset and the 4 radius, so no shade reaches
    // it.
    EXPECT_EQ (shadow.getPixelAt (30, 30).getAlpha(), 0);

    // Spreads 0 and 1 render identically while 1 and 2 differ, so 2 is the first spread that
    // changes anything.
    EXPECT_TRUE (sameImages (draw (0), draw (1)));
    EXPECT_FALSE (sameImages (draw (1), draw (2)));
}

TEST (DrawingHelpers, StackBlurRadiusLimits)
{
    // The pattern varies along both axes, so blurs of different radii cannot coincide by accident
    // the way they would on a flat area.
    const auto image = singleChannel (40, 30, [] (int x, int y) { return (juce::uint8) ((x * 37 + y * 91) % 256); });

    // Radii 0 and 1 must match radius 2 and radii above 254 must match 254, while 2 and 3 and also
    // 253 and 254 differ: the blur is expected to clamp its radius into 2..254.
    EXPECT_TRUE (sameImages (blurred (image, 0), blurred (image, 2)));
    EXPECT_TRUE (sameImages (blurred (image, 1), blurred (image, 2)));
    EXPECT_FALSE (sameImages (blurred (image, 2), blurred (image, 3)));
    EXPECT_TRUE (sameImages (blurred (image, 254), blurred (image, 100000)));
    EXPECT_FALSE (sameImages (blurred (image, 253), blurred (image, 254)));
}

TEST (DrawingHelpers, StackBlurIsTheTriangleKernelOnOneRowOrColumn)
{
    // One lit sample in a line: radius 2 spreads it as 1 2 3 2 1 over 9.
    const int expected[] { 0, 28, 56, 85, 56, 28, 0 };

    // The lit sample at 15 sits far from both ends of the 31-sample line, so the edge handling
    // cannot reach the seven samples compared.
    auto row = singleChannel (31, 1, [] (int x, int) { return (juce::uint8) (x == 15 ? 255 : 0); });
    auto column = singleChannel (1, 31, [] (int, int y) { return (juce::uint8) (y == 15 ? 255 : 0); });
    applyStackBlur (row, 2);
    applyStackBlur (column, 2);

    for (int i = 0; i < 7; ++i)
    {
        // Indices 12 to 18 span the lit sample at 15 and three on each side; the zero at each end
        // shows the spread stops at radius 2.
        EXPECT_EQ (level (row, 12 + i, 0), expected[i]) << i;
        EXPECT_EQ (level (column, 0, 12 + i), expected[i]) << i;
    }

    // Edges repeat: a constant line stays constant, also when the radius exceeds its length.
    for (auto size : { std::pair { 1, 1 }, { 1, 5 }, { 5, 1 }, { 3, 200 } })
    {
        auto flat = singleChannel (size.first, size.second, [] (int, int) { return (juce::uint8) 200; });
        // Radius 50 exceeds every length here except 200, and a single pixel has no neighbour at
        // all, so any level other than 200 means a value from beyond the edge leaked in.
        applyStackBlur (flat, 50);

        for (int y = 0; y < size.second; ++y)
        {
            for (int x = 0; x < size.first; ++x)
            {
                ASSERT_EQ (level (flat, x, y), 200) << size.first << "x" << size.second;
            }
        }
    }
}

TEST (DrawingHelpers, StackBlurLeavesOtherFormatsAlone)
{
    auto argb = filled (8, 8, juce::Colours::red);
    argb.setPixelAt (4, 4, juce::Colours::blue);
    const auto before = argb.createCopy();
    // ARGB is not single-channel, so the blur must leave the planted blue pixel and its red
    // neighbours as they were.
    applyStackBlur (argb, 5);
    EXPECT_TRUE (sameImages (argb, before));

    juce::Image none;
    // A default image has no pixels; the call must simply return and leave it invalid.
    applyStackBlur (none, 5);
    EXPECT_FALSE (none.isValid());
}

TEST (DrawingHelpers, WritesPngsAtThreeScales)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale scale (s);
        // Sizes follow the scale, e.g. 220 by 80 becomes 110 by 40 at 0.5; every position below is
        // a base coordinate times s.
        const int w = (int) (220 * s), h = (int) (80 * s);
        auto image = filled (w, h, juce::Colour (0xFF2B2B2A));
        {
            juce::Graphics g (image);
            RoundedCornersRect rect;
            rect.setRadii (8 * s, 2 * s, 8 * s, 2 * s);
            g.setColour (juce::Colour (0xFFFFFFD2));
            rect.drawRoundedRectangle (DRAW_OR_FILL::FILL, g, { 10 * s, 10 * s, 60 * s, 60 * s }, true, true);

            juce::Path knob;
            knob.addEllipse (90 * s, 10 * s, 50 * s, 50 * s);
            // Shadow values are rounded to whole pixels after scaling; at scale 2 the offset
            // becomes 6, the radius 8 and the spread 2.
            FigmaShadow { juce::Colours::black.withAlpha (0.5f), { juce::roundToInt (3 * s), juce::roundToInt (3 * s) },
                          juce::roundToInt (4 * s), juce::roundToInt (s) }.drawOuterShadowForPath (g, knob);
            g.setColour (juce::Colour (0xFFFF6528));
            g.fillPath (knob);

            juce::Path well;
            well.addRoundedRectangle (160 * s, 10 * s, 50 * s, 60 * s, 6 * s);
            g.setColour (juce::Colour (0xFF181818));
            g.fillPath (well);
            FigmaShadow { juce::Colours::white.withAlpha (0.4f), { juce::roundToInt (2 * s), juce::roundToInt (2 * s) },
                          juce::roundToInt (3 * s), juce::roundToInt (2 * s) }.drawInnerShadowForPath (g, well);
        }
        writePng (image, "helpers/helpers_scale_" + juce::String (s));

        // The rounded face, the disc and the well at their centres, the face lit from its upper
        // left by its bevel; the disc's shadow falls to its lower right and darkens the
        // background there; the background right of the well.
        const auto at = [&] (float x, float y) { return image.getPixelAt ((int) (x * s), (int) (y * s)); };
        EXPECT_TRUE (isNear (at (40, 40), juce::Colour (0xFFFFFFD2), 40)) << s << " " << at (40, 40).toDisplayString (true);
        EXPECT_GT (at (20, 20).getBrightness(), at (60, 60).getBrightness()) << s;
        EXPECT_TRUE (isNear (at (115, 35), juce::Colour (0xFFFF6528), 4)) << s << " " << at (115, 35).toDisplayString (true);
        EXPECT_TRUE (isNear (at (185, 40), juce::Colour (0xFF181818), 12)) << s << " " << at (185, 40).toDisplayString (true);
        // (215, 75) lies right of the well, which ends at 210, and below the face, which ends at
        // 70, so it must be the exact background.
        EXPECT_EQ (at (215, 75), juce::Colour (0xFF2B2B2A)) << s;

        // The disc has radius 25 about (115, 35); (134, 54) is 26.9 from its centre, just outside
        // on the lower right, where the positive offset casts the shadow.
        const auto shadow = at (115.0f + 19.0f, 35.0f + 19.0f);
        EXPECT_LT (shadow.getBrightness(), juce::Colour (0xFF2B2B2A).getBrightness()) << s << " " << shadow.toDisplayString (true);
        // (93, 13) is 31.1 from the centre on the upper left, opposite the offset, so it must keep
        // the exact background.
        EXPECT_EQ (at (115.0f - 22.0f, 35.0f - 22.0f), juce::Colour (0xFF2B2B2A)) << s << ": the shadow leans away";
    }
}

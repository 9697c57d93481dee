// The help tooltip look: where the tip opens beside the pointer, how its text is laid out and
// how the box is drawn, at GUI scales 0.5, 1 and 2.

#include "SwitchTestSupport.h"
#include "Controls/ToolTipWindow_LAF.h"

using namespace SwitchTest;

namespace
{
    const juce::String shortTip { "Toggle button to show or hide the display" };
    const juce::String longTip { "The Attack knob controls the time of how quickly gain reduction will happen after side chain "
                                 "signal exceed the threshold level. Range from total 0ms to 250ms. The Release knob controls the "
                                 "time of how quickly gain reduction will be released after side chain signal falles below the "
                                 "threshold level." };

    const juce::Rectangle<int> editorArea { 0, 0, 946, 446 };
}

TEST (TooltipLook, TheTipOpensTowardsTheMiddleOfTheEditor)
{
    // Pointer positions in the four quarters (base pixels) and on which side the tip opens.
    struct Case { juce::Point<int> mouse; bool toTheLeft, above; };
    const Case cases[] { { { 100, 100 }, false, false }, { { 800, 100 }, true, false },
                         { { 100, 350 }, false, true }, { { 800, 350 }, true, true } };

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (s);
        ToolTipWindow_LAF look (nullptr);
        const auto parent = editorArea * s;

        for (const auto& c : cases)
        {
            const auto mouse = (c.mouse.toFloat() * s).roundToInt();
            const auto bounds = look.getTooltipBounds (shortTip, mouse, parent);
            const auto where = std::to_string (s) + " at " + mouse.toString().toStdString();

            EXPECT_EQ (look.scale, s) << where;

            if (c.toTheLeft)
                EXPECT_EQ (bounds.getRight(), mouse.x - juce::roundToInt (12.0f * s)) << where;
            else
                EXPECT_EQ (bounds.getX(), mouse.x + juce::roundToInt (24.0f * s)) << where;

            if (c.above)
                EXPECT_EQ (bounds.getBottom(), mouse.y - juce::roundToInt (6.0f * s)) << where;
            else
                EXPECT_EQ (bounds.getY(), mouse.y + juce::roundToInt (6.0f * s)) << where;

            // The text keeps a margin of about ten scaled pixels on every side.
            const auto layout = look.layoutTooltipText (shortTip, juce::Colours::black);
            EXPECT_EQ (bounds.getWidth(), (int) (layout.getWidth() + (float) juce::roundToInt (20.0f * s))) << where;
            EXPECT_EQ (bounds.getHeight(), (int) (layout.getHeight() + (float) juce::roundToInt (20.0f * s))) << where;
        }
    }
}

TEST (TooltipLook, TipsStayInsideTheEditor)
{
    ScopedGuiScale guiScale (1.0f);
    ToolTipWindow_LAF look (nullptr);

    // Near the top edge in the right half: moved down and inside.
    const auto nearEdge = look.getTooltipBounds (longTip, { 480, 2 }, editorArea);
    EXPECT_TRUE (editorArea.contains (nearEdge)) << nearEdge.toString();

    // Larger than a small editor: cut to its size.
    const juce::Rectangle<int> small (0, 0, 120, 30);
    const auto cut = look.getTooltipBounds (longTip, { 60, 15 }, small);
    EXPECT_EQ (cut, small);
}

TEST (TooltipLook, LongTipsBreakIntoBalancedLinesWithinTheWidth)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (s);
        ToolTipWindow_LAF look (nullptr);
        look.getTooltipBounds (shortTip, {}, editorArea * s);

        const auto shortLayout = look.layoutTooltipText (shortTip, juce::Colours::black);
        EXPECT_EQ (shortLayout.getNumLines(), 1) << s;
        EXPECT_NEAR (shortLayout.getHeight(), juce::Font (helvetica_01->withHeight (10.0f * s)).getHeight(), 1.0f * s) << s;

        const auto longLayout = look.layoutTooltipText (longTip, juce::Colours::black);
        EXPECT_GT (longLayout.getNumLines(), 2) << s;
        EXPECT_LE (longLayout.getWidth(), (float) juce::roundToInt (400.0f * s)) << s;

        // Balanced: the last line is not a short leftover.
        const auto& lines = longLayout.getLine (longLayout.getNumLines() - 1);
        EXPECT_GT (lines.getLineBoundsX().getLength(), 0.5f * longLayout.getLine (0).getLineBoundsX().getLength()) << s;
    }
}

TEST (TooltipLook, TheBoxIsWhiteWithABlackFrameAndDarkText)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (s);
        ToolTipWindow_LAF look (nullptr);
        const auto bounds = look.getTooltipBounds (shortTip, { 100, 100 }, editorArea * s);

        juce::Image image (juce::Image::ARGB, bounds.getWidth(), bounds.getHeight(), true);
        {
            juce::Graphics g (image);
            look.drawTooltip (g, shortTip, bounds.getWidth(), bounds.getHeight());
        }

        const auto where = std::to_string (s);
        const int w = image.getWidth(), h = image.getHeight();

        // Inside the margin: white at alpha 0xF2; the frame at the top edge; the rounded
        // corner clear.
        const auto inside = image.getPixelAt ((int) (4.0f * s), h / 2);
        EXPECT_TRUE (isNear (inside, juce::Colours::white.withAlpha ((juce::uint8) 0xF2), 3)) << where << " " << describe (inside);
        // A frame and text half a pixel thin at scale 0.5 only darken their pixels.
        const bool sharp = s >= 1.0f;
        const auto frame = image.getPixelAt (w / 2, 0);
        EXPECT_TRUE (sharp ? looksLike (frame, juce::Colours::black, 60) : frame.getBrightness() < 0.75f) << where;
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << where;

        // The darkest pixel of the text area is the editor's background colour.
        juce::Colour darkest = juce::Colours::white;
        for (int y = (int) (10.0f * s); y < h - (int) (10.0f * s); ++y)
            for (int x = (int) (10.0f * s); x < w - (int) (10.0f * s); ++x)
                if (image.getPixelAt (x, y).getBrightness() < darkest.getBrightness())
                    darkest = image.getPixelAt (x, y);

        EXPECT_TRUE (sharp ? looksLike (darkest, _ZEPH_BACKGROUND, 40) : darkest.getBrightness() < 0.6f)
            << where << " " << describe (darkest);

        juce::Image shown (juce::Image::ARGB, w + 20, h + 20, true);
        juce::Graphics g (shown);
        g.fillAll (_ZEPH_BACKGROUND);
        g.drawImageAt (image, 10, 10);
        writePng (shown, "header/tooltip_scale_" + juce::String (s));
    }
}

TEST (TooltipLook, ATinyWindowDrawsWithoutFault)
{
    ToolTipWindow_LAF look (nullptr);

    for (auto size : { juce::Point<int> (1, 1), juce::Point<int> (5, 40), juce::Point<int> (40, 5) })
    {
        juce::Image image (juce::Image::ARGB, size.x, size.y, true);
        juce::Graphics g (image);
        look.drawTooltip (g, longTip, size.x, size.y);
    }
}

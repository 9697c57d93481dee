/*
 * Checks how ChannelSliderLabel draws its tab at GUI scales 0.5, 1 and 2. The label's look keeps a
 * grey image and a beige image at twice the label's pixel size, and it blends them by brightness,
 * at half opacity when inactive. It rounds the corners on the side chosen by setLabelBounds, and
 * it reuses the images until needsRebuild is set. Most tests paint through the Tab helper and
 * compare pixels of the snapshot with the cached images or with the theme colours. The last test
 * also writes a sheet of four tabs per scale as PNG files.
 */
#include "ControlsTestSupport.h"
#include "Controls/SliderLabels.h"
#include "Processor/ZephGuiConstants.h"

using namespace ControlsTest;

namespace
{
    // s is declared before guiScale so that it is already set when guiScale reads it, because
    // members are built in declaration order; the label is therefore created under the new scale.
    struct Tab
    {
        float s;
        ScopedGuiScale guiScale { s };
        ChannelSliderLabel label;

        explicit Tab (float scale, const juce::String& text = "LEFT", int side = 0) : s (scale)
        {
            label.setText (text, juce::dontSendNotification);
            // The tab is 16 by 60 units at scale s, for example 8 by 30 pixels at 0.5; side picks
            // the rounded edge.
            label.setLabelBounds (0, 0, (int) (16 * s), (int) (60 * s), side, s);
        }

        juce::Image paint() { return snapshot (label); }

        // A point in the box away from the text and the corners.
        juce::Point<int> plainPoint() const { return { label.getWidth() / 2, (int) (6 * s) }; }

        // The cached images are twice the label's pixel size, so a label point is looked up at
        // doubled coordinates.
        juce::Colour lit (juce::Point<int> p)  { return label.channelLAF.litImage.getPixelAt (2 * p.x, 2 * p.y); }
        juce::Colour dim (juce::Point<int> p)  { return label.channelLAF.dimImage.getPixelAt (2 * p.x, 2 * p.y); }
    };
}

TEST (ChannelLabelLook, BrightnessFadesTheBeigeTabOverTheGreyOne)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        Tab tab (s);
        const auto p = tab.plainPoint();

        // Brightness 0 shows only the grey image; brightness 1 shows the beige image on top of it.
        tab.label.channelLAF.brightness = 0.0f;
        auto image = tab.paint();
        EXPECT_TRUE (isNear (image.getPixelAt (p.x, p.y), tab.dim (p), 6)) << s;
        EXPECT_TRUE (isNear (tab.dim (p), INACTIVE_BUTTON, 30)) << s;

        tab.label.channelLAF.brightness = 1.0f;
        image = tab.paint();
        EXPECT_TRUE (isNear (image.getPixelAt (p.x, p.y), tab.lit (p), 6)) << s;
        EXPECT_TRUE (isNear (tab.lit (p), ZEPH_BEIGE, 30)) << s;
        EXPECT_EQ (tab.label.channelLAF.drawScale, s);
    }
}

TEST (ChannelLabelLook, SwitchedOffBothVersionsDrawAtHalfOpacity)
{
    Tab tab (1.0f);
    const auto p = tab.plainPoint();
    tab.label.channelLAF.active = false;

    tab.label.channelLAF.brightness = 0.0f;
    // Only the grey image at half opacity: 0.5 * 255 is about 128.
    EXPECT_NEAR (tab.paint().getPixelAt (p.x, p.y).getAlpha(), 128, 3);

    // The beige version at half of its brightness over the half-opaque grey one.
    tab.label.channelLAF.brightness = 1.0f;
    // 0.5 + 0.5 * (1 - 0.5) = 0.75 of 255 gives about 191.
    EXPECT_NEAR (tab.paint().getPixelAt (p.x, p.y).getAlpha(), 191, 3);
}

TEST (ChannelLabelLook, SideChoosesTheRoundedCorners)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        Tab tab (s, "MID", 0);
        // The last pixel column and row, for example 15 and 59 at scale 1.
        const int right = tab.label.getWidth() - 1, bottom = tab.label.getHeight() - 1;

        // A rounded corner pixel is partly transparent: at 0.5 the radius is one pixel.
        const int rounded = s < 1.0f ? 250 : 200;
        auto alpha = [] (const juce::Image& image, int x, int y) { return (int) image.getPixelAt (x, y).getAlpha(); };

        auto image = tab.paint();
        // Side 0 rounds the two left corners and keeps the right ones square and opaque.
        EXPECT_LT (alpha (image, 0, 0), rounded) << s;
        EXPECT_LT (alpha (image, 0, bottom), rounded) << s;
        EXPECT_GE (alpha (image, right, 0), 252) << s;
        EXPECT_GE (alpha (image, right, bottom), 252) << s;

        // Side 1 moves the rounding to the two right corners.
        tab.label.setLabelBounds (0, 0, tab.label.getWidth(), tab.label.getHeight(), 1, s);
        image = tab.paint();
        EXPECT_GE (alpha (image, 0, 0), 252) << s;
        EXPECT_LT (alpha (image, right, 0), rounded) << s;
        EXPECT_LT (alpha (image, right, bottom), rounded) << s;

        // Any other side keeps the corners of the previous call.
        tab.label.setLabelBounds (0, 0, tab.label.getWidth(), tab.label.getHeight(), 2, s);
        image = tab.paint();
        EXPECT_GE (alpha (image, 0, 0), 252) << s;
        EXPECT_LT (alpha (image, right, 0), rounded) << s;
    }
}

TEST (ChannelLabelLook, TextIsBakedInUntilTheLookIsMarkedForRebuilding)
{
    Tab tab (1.0f, "LEFT");
    const auto left = tab.paint();

    tab.label.setText ("SIDE", juce::dontSendNotification);
    const auto stale = tab.paint();
    // New text alone does not rebuild the cached images, so the pixel at (8, 30) stays the same.
    EXPECT_EQ (stale.getPixelAt (8, 30), left.getPixelAt (8, 30));

    auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;

        return false;
    };

    EXPECT_FALSE (differs (left, stale));

    // With the flag set, the next paint rebuilds the images with "SIDE".
    tab.label.channelLAF.needsRebuild = true;
    EXPECT_TRUE (differs (left, tab.paint()));
}

TEST (ChannelLabelLook, ALabelWithoutSizeDrawsNothingAndRebuildsLater)
{
    ScopedGuiScale scale (1.0f);
    ChannelSliderLabel label;
    label.setText ("RIGHT", juce::dontSendNotification);
    // Zero width: drawing creates no image and leaves the rebuild pending.
    label.setLabelBounds (0, 0, 0, 40, 1, 1.0f);

    juce::Image image (juce::Image::ARGB, 4, 4, true);
    juce::Graphics g (image);
    label.channelLAF.drawLabel (g, label);
    EXPECT_TRUE (label.channelLAF.needsRebuild);
    EXPECT_FALSE (label.channelLAF.litImage.isValid());

    // At 1 by 1 the rebuild runs and clears the flag, and the image is 2 by 2, twice the label's
    // size.
    label.setLabelBounds (0, 0, 1, 1, 1, 1.0f);
    label.channelLAF.drawLabel (g, label);
    EXPECT_FALSE (label.channelLAF.needsRebuild);
    EXPECT_EQ (label.channelLAF.litImage.getBounds(), juce::Rectangle<int> (0, 0, 2, 2));
}

TEST (ChannelLabelLook, WritesPngsAtThreeScales)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (s);
        const int w = (int) (16 * s), h = (int) (60 * s);
        // Six tab widths hold four tabs at a pitch of 1.5 w, starting at 0, 1.5 w, 3 w and 4.5 w,
        // so the last one ends at 5.5 w.
        juce::Image sheet (juce::Image::ARGB, 6 * w, h, true);
        juce::Graphics g (sheet);
        g.fillAll (_ZEPH_BACKGROUND);

        // Text, side, brightness and active state of each tab: LEFT is fully bright, MID is dark
        // and SIDE is switched off.
        const std::tuple<const char*, int, float, bool> tabs[] { { "LEFT", 0, 1.0f, true }, { "RIGHT", 1, 0.5f, true },
                                                                 { "MID", 0, 0.0f, true }, { "SIDE", 1, 1.0f, false } };
        int x = 0;

        for (auto [text, side, brightness, active] : tabs)
        {
            ChannelSliderLabel label;
            label.setText (text, juce::dontSendNotification);
            label.setLabelBounds (0, 0, w, h, side, s);
            label.channelLAF.brightness = brightness;
            label.channelLAF.active = active;
            g.drawImageAt (snapshot (label), x, 0);
            x += w + w / 2;
        }

        writePng (sheet, "channel_labels/channel_labels_scale_" + juce::String (s));

        // Above its text a bright tab is beige, a dark one grey; between the tabs the
        // background; along the middle of a tab its dark text.
        const auto faceOf = [&] (int tab) { return sheet.getPixelAt (tab * (w + w / 2) + w / 2, h / 10); };
        EXPECT_TRUE (isNear (faceOf (0), ZEPH_BEIGE, 8)) << s << " " << faceOf (0).toDisplayString (true);
        EXPECT_TRUE (isNear (faceOf (2), INACTIVE_BUTTON, 8)) << s << " " << faceOf (2).toDisplayString (true);
        // w + w / 4 lies in the gap between the first tab's end at w and the second tab's start at
        // 1.5 w.
        EXPECT_EQ (sheet.getPixelAt (w + w / 4, h / 2), _ZEPH_BACKGROUND) << s;

        int darkest = 255;

        // Scans the middle third of the first tab for its lowest red value; a value below 120
        // there is taken as the tab's dark text.
        for (int y = h / 3; y < 2 * h / 3; ++y)
            for (int dx = 0; dx < w; ++dx)
                darkest = juce::jmin (darkest, (int) sheet.getPixelAt (dx, y).getRed());

        EXPECT_LT (darkest, 120) << s << ": no text on the bright tab";
    }
}

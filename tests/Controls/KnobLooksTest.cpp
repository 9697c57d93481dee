/*
 * Checks how the rotary knob, the ratio knob, the gain fader and the master knob look. Each
 * control is rendered with snapshot at GUI scales 0.5, 1 and 2, and pixels are sampled at points
 * worked out from the editor's sizes. Helper structs build a look and its control together under a
 * ScopedGuiScale and work out the knob's body diameter, ruler radius and centre. Other tests read
 * the looks' cached images and their needsRebuild, scale and drawScale fields to check when the
 * images are rebuilt. The last test draws every control onto one sheet, writes it as a PNG, and
 * checks the sheet's pixels.
 */
#include "ControlsTestSupport.h"
#include "Controls/KnobSliders.h"
#include "Controls/LookColours.h"

#include <cmath>

using namespace ControlsTest;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;
    constexpr float startAngle = 1.2f * pi;   // the framework's default rotary angles
    // The travel spans 1.6π clockwise from straight up. That leaves a 0.4π gap centred on straight
    // down (π), which the ruler test samples.
    constexpr float endAngle = 2.8f * pi;
    const float scales[] { 0.5f, 1.0f, 2.0f };

    // With a range of 0 to end and an interval of 0, the value is continuous, and with end 1 it
    // equals the proportion of travel. With no text box the whole square belongs to the knob.
    void prepareKnob (MySlider& knob, int size, double value, double end = 1.0)
    {
        knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.setRange (0.0, end, 0.0);
        knob.setValue (value, juce::dontSendNotification);
        knob.setSize (size, size);
    }

    // With a range of -24 to 24, 0 sits at the middle of the travel and 12 a quarter of the way
    // from the top. The size is truncated, so at scale 0.5 the fader is 15 by 158.
    void prepareFader (LinearSlider& fader, float s, double value)
    {
        fader.setSliderStyle (juce::Slider::LinearVertical);
        fader.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        fader.setRange (-24.0, 24.0, 0.0);
        fader.setValue (value, juce::dontSendNotification);
        fader.setSize ((int) (30.0f * s), (int) (317.0f * s));
    }

    // Uses the look's own geometry helper, so sample points fall where the look draws.
    juce::Point<int> at (juce::Point<float> centre, float radius, float angle)
    {
        return ZephKnobGeometry::pointOnCircle (centre, radius, angle).toInt();
    }

    // Maps a proportion to an angle linearly: 0 gives 1.2π, 0.5 gives 2π (straight up) and 1 gives
    // 2.8π.
    float angleOf (double proportion)
    {
        return startAngle + (float) proportion * (endAngle - startAngle);
    }

    // The hue of a pixel, whatever its coverage.
    bool isReddish (juce::Colour c)   { return c.getRed() > 150 && c.getGreen() < 0.7f * c.getRed() && c.getBlue() < 0.5f * c.getRed(); }
    bool isGreenish (juce::Colour c)  { return c.getGreen() > 150 && c.getRed() < 80 && c.getBlue() < 80; }
    // All three channels must be high, so near-white also passes as beige.
    bool isBeigeish (juce::Colour c)  { return c.getRed() > 200 && c.getGreen() > 200 && c.getBlue() > 150; }

    // Returns under at alpha 0 and over at alpha 1. For example, mix (lit, background, 0.5) lies
    // halfway, the colour a layer drawn at half opacity over the background would give.
    juce::Colour mix (juce::Colour over, juce::Colour under, float alpha)
    {
        return under.interpolatedWith (over, alpha);
    }

    // Alpha-weighted centre of an image.
    juce::Point<float> centroid (const juce::Image& image)
    {
        // Each pixel counts at its centre (x + 0.5, y + 0.5), weighted by its alpha. An image with
        // no alpha anywhere returns the origin instead of dividing by zero.
        double sx = 0.0, sy = 0.0, sum = 0.0;

        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const double a = image.getPixelAt (x, y).getAlpha();
                sx += a * (x + 0.5);
                sy += a * (y + 0.5);
                sum += a;
            }

        return sum > 0.0 ? juce::Point<float> ((float) (sx / sum), (float) (sy / sum)) : juce::Point<float>();
    }

    // A knob of the editor's size (70 s) with its own look at GUI scale s, and its geometry.
    template <typename Look, typename Knob>
    struct KnobAtScale
    {
        // Members are set up in declaration order, so the GUI scale is in force before the look
        // and knob are built, and s is set before w, d, R and centre read it.
        ScopedGuiScale guiScale;
        Look look;
        Knob knob { &look };
        const float s;
        const int w = (int) (70.0f * s);
        // At scale 1, w is 70, d is 54, R is 31 and the centre is (35, 35). At scale 2 they are
        // 140, 108, 62 and (70, 70).
        const float d = (float) w - 16.0f * s;   // body diameter
        const float R = d / 2.0f + 4.0f * s;     // ruler radius
        const juce::Point<float> centre { (float) w / 2.0f, (float) w / 2.0f };

        // prepareKnob runs in the body, after every member, w included, has its value.
        explicit KnobAtScale (float scale, double value = 0.5, double end = 1.0) : guiScale (scale), s (scale)
        {
            prepareKnob (knob, w, value, end);
        }
    };

    using PlainKnob = KnobAtScale<RotarySlider_LAF, RotarySlider>;

    // A gain fader of the editor's size (30 s by 317 s) with its own look at GUI scale s.
    struct FaderAtScale
    {
        ScopedGuiScale guiScale;
        VolumeSlider_LAF look;
        LinearSlider fader { &look };
        // m is 5 at scale 0.5, 10 at scale 1 and 20 at scale 2.
        const int m;   // half the thumb: round(10 s)

        explicit FaderAtScale (float s, double value = 0.0) : guiScale (s), m (juce::roundToInt (10.0f * s))
        {
            prepareFader (fader, s, value);
        }
    };
    using RatioKnobAtScale = KnobAtScale<RatioSlider_LAF, RatioSlider>;
}

//==============================================================================
TEST (KnobLooks, BodyAndPointerTurnClockwiseFromStraightUp)
{
    for (float s : scales)
    {
        PlainKnob k (s);
        const int w = k.w;
        const float d = k.d;
        const auto centre = k.centre;

        for (double value : { 0.0, 0.25, 0.5, 0.75, 1.0 })
        {
            k.knob.setValue (value, juce::dontSendNotification);
            const auto image = snapshot (k.knob);
            const float a = angleOf (value);
            const auto where = [&] { return juce::String (s) + " at " + juce::String (value); };

            // The pointer covers the centre and runs out along the angle; the body shows on
            // the far side and up-left, away from the pointer's shadow.
            EXPECT_TRUE (isNear (image.getPixelAt (w / 2, w / 2), ZEPH_BEIGE, 8)) << where();
            // 0.3 d out along the pointer's angle must be beige, the pointer's colour.
            EXPECT_TRUE (isBeigeish (image.getPixelAt (at (centre, 0.3f * d, a).x, at (centre, 0.3f * d, a).y))) << where();
            const auto far = at (centre, 0.4f * d, a + pi);
            // At scale 1 the far point lies 21.6 pixels from the centre, inside the body's
            // 27-pixel radius.
            EXPECT_TRUE (isNear (image.getPixelAt (far.x, far.y), ZEPH_RED, 40)) << where();

            // Outside the ruler nothing is drawn.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << where();
        }
    }
}

TEST (KnobLooks, RulerRunsFromStartToEndWithItsDots)
{
    for (float s : scales)
    {
        PlainKnob k (s);
        const float R = k.R;
        const auto centre = k.centre;
        const auto image = snapshot (k.knob);

        for (double along : { 0.0, 0.3, 0.5, 0.7, 1.0 })
        {
            // Samples sit exactly on the ruler radius, both ends included. The hue test ignores
            // alpha, so the alpha check above 100 keeps a faint antialiased fringe from passing.
            const auto p = at (centre, R, angleOf (along));
            const auto pixel = image.getPixelAt (p.x, p.y);
            EXPECT_TRUE (isReddish (pixel)) << s << " along " << along << ": " << pixel.toDisplayString (true);
            EXPECT_GT (pixel.getAlpha(), 100) << s << " along " << along;
        }

        // No ruler at the bottom, between the two ends.
        const auto gap = at (centre, R, pi);
        // π is straight down, in the middle of the gap between the end (2.8π, the same direction
        // as 0.8π) and the start (1.2π).
        EXPECT_LT (image.getPixelAt (gap.x, gap.y).getAlpha(), 40) << s;
    }
}

TEST (KnobLooks, RatioRulerHasARedArcAGapAndAGreenArc)
{
    // The first arc ends at 10/13 of the travel, the second starts at 50/59.
    EXPECT_NEAR (RatioSlider_LAF::firstArcEnd, 10.0f / 13.0f, 1.0e-6f);
    EXPECT_NEAR (RatioSlider_LAF::secondArcStart, 50.0f / 59.0f, 1.0e-6f);

    for (float s : scales)
    {
        // A range of 0 to 9.9 with value 0 puts the pointer at the start. The arc positions below
        // are proportions of travel, whatever the range.
        RatioKnobAtScale k (s, 0.0, 9.9);
        const float R = k.R;
        const auto centre = k.centre;
        const auto& look = k.look;
        const auto image = snapshot (k.knob);
        auto pixel = [&] (double along) { const auto p = at (centre, R, angleOf (along)); return image.getPixelAt (p.x, p.y); };

        for (double along : { 0.1, 0.4, 0.7 })
            EXPECT_TRUE (isReddish (pixel (along))) << s << " along " << along << ": " << pixel (along).toDisplayString (true);

        // 0.808 lies between firstArcEnd (about 0.769) and secondArcStart (about 0.847), in the
        // gap; 0.92 lies past the second start, on the green arc.
        EXPECT_LT (pixel (0.808).getAlpha(), 40) << s;
        EXPECT_TRUE (isGreenish (pixel (0.92))) << s << ": " << pixel (0.92).toDisplayString (true);

        if (s >= 1.0f)   // the dots are 3.5 s wide
        {
            EXPECT_TRUE (isBeigeish (pixel (1.0))) << s << ": " << pixel (1.0).toDisplayString (true);
            EXPECT_TRUE (isReddish (pixel (0.0))) << s << ": " << pixel (0.0).toDisplayString (true);
        }

        // The ring lies over the green arc, from pointing right to the end.
        auto onRing = [&] (float angle, float r) { return look.ringPath.contains (ZephKnobGeometry::pointOnCircle (centre, r, angle)); };
        // These angles are absolute: 0.5π points right. A proportion such as 0.92 maps to 2.672π,
        // which points the same way as 0.672π.
        EXPECT_TRUE (onRing (0.51f * pi, R));
        EXPECT_TRUE (onRing (angleOf (0.92), R + 3.5f * s));
        EXPECT_TRUE (onRing (angleOf (0.99), R - 3.5f * s));
        EXPECT_FALSE (onRing (0.49f * pi, R));
        // Radially, the ring reaches more than 3.5 s either side of R but less than 4.5 s.
        EXPECT_FALSE (onRing (angleOf (0.92), R + 4.5f * s));
        EXPECT_FALSE (onRing (angleOf (0.92), R - 4.5f * s));
        // 1.01 of travel lies just past the end angle, off the ring.
        EXPECT_FALSE (onRing (angleOf (1.01), R));
    }
}

TEST (KnobLooks, OpacityDimsTheKnobAndDisablingHalvesItAgain)
{
    PlainKnob k (1.0f);
    auto& look = k.look;
    auto& knob = k.knob;
    // At scale 1 this point is 21.6 pixels up and to the left of the centre: on the body, while
    // the pointer at value 0.5 points straight up.
    const auto body = at (k.centre, 0.4f * k.d, -0.25f * pi);

    struct Case { float opacity; bool enabled; float alpha; };
    // The expected alpha is the opacity, halved again when the knob is disabled: 1, 0.5, 0.5 and
    // 0.25.
    const Case cases[] { { 1.0f, true, 1.0f }, { 0.5f, true, 0.5f }, { 1.0f, false, 0.5f }, { 0.5f, false, 0.25f } };

    for (const auto& c : cases)
    {
        look.opacity = c.opacity;
        knob.setEnabled (c.enabled);
        const auto image = snapshot (knob);
        EXPECT_NEAR (image.getPixelAt (body.x, body.y).getAlpha(), 255.0f * c.alpha, 3.0f) << c.opacity << " " << c.enabled;

        // Each cached layer takes the opacity: the pointer lets the body show through.
        const float layered = 1.0f - (1.0f - c.alpha) * (1.0f - c.alpha);
        EXPECT_GE (image.getPixelAt (35, 35).getAlpha(), 255.0f * layered - 3.0f) << c.opacity << " " << c.enabled;
    }
}

TEST (KnobLooks, PointerShadowFallsDownRightAtEveryAngle)
{
    for (float s : { 1.0f, 2.0f })
    {
        PlainKnob k (s);
        auto& look = k.look;
        auto& knob = k.knob;
        const float c = k.centre.x;
        // Drawing once builds the cached images; the picture itself is thrown away.
        snapshot (knob);

        // Keep only the shadow: the rebuild is done, so the blanks stay.
        look.rulerImage = look.bodyImage = look.pointerImage = ZephKnobGeometry::clearedImage (1, 1);

        float reach = -1.0f;

        for (double value : { 0.0, 0.3, 0.5, 0.8, 1.0 })
        {
            knob.setValue (value, juce::dontSendNotification);
            // The offset is measured from the centre moved 2 s right and 2 s down, so what remains
            // should be the shadow's reach along the pointer.
            const auto offset = centroid (snapshot (knob)) - juce::Point<float> (c + 2.0f * s, c + 2.0f * s);
            const float a = angleOf (value);

            // What is left lies along the pointer's direction, as far out at every angle.
            const float along = offset.x * std::sin (a) - offset.y * std::cos (a);
            // Splits the offset along and across the pointer. For a = 2π, sin is 0 and cos is 1,
            // so along is -offset.y (upward counts as positive) and across is offset.x.
            const float across = offset.x * std::cos (a) + offset.y * std::sin (a);
            EXPECT_NEAR (across, 0.0f, 0.3f) << s << " at " << value;

            // The first value sets the reference reach. Every later angle must match it within 0.3
            // pixels, and it must be positive.
            if (reach < 0.0f)
                reach = along;

            EXPECT_NEAR (along, reach, 0.3f) << s << " at " << value;
        }

        EXPECT_GT (reach, 0.0f);
    }
}

TEST (KnobLooks, ImagesAreRebuiltOnlyWhenMarkedAndNeverEmpty)
{
    PlainKnob k (1.0f);
    auto& look = k.look;
    auto& knob = k.knob;
    EXPECT_TRUE (look.needsRebuild);
    snapshot (knob);
    EXPECT_FALSE (look.needsRebuild);
    // At scale 1 the ruler image is twice the 70-pixel knob and the shadow image the knob's own
    // size.
    EXPECT_EQ (look.rulerImage.getBounds(), juce::Rectangle<int> (140, 140));
    EXPECT_EQ (look.pointerShadowImage.getBounds(), juce::Rectangle<int> (70, 70));

    // Another knob sharing the look draws from the images made for the first.
    RotarySlider other (&look);
    // The look is no longer marked, so the 100-pixel knob draws from the 140-wide images; they are
    // not remade for each knob's size.
    prepareKnob (other, 100, 0.5);
    snapshot (other);
    EXPECT_EQ (look.rulerImage.getWidth(), 140);

    // A scale change alone does not rebuild; rescaleComponent does, at the new scale.
    GlobalParams::getInstance().guiScale = 2.0f;
    // Only the global scale and the knob's size change here, so nothing marks the look and its
    // images keep their scale-1 sizes.
    knob.setSize (140, 140);
    snapshot (knob);
    EXPECT_EQ (look.rulerImage.getWidth(), 140);
    EXPECT_EQ (look.drawScale, 1.0f);

    // rescaleComponent records the scale and marks the look. The next draw rebuilds at 280 = 2 ×
    // 140 and takes drawScale 2.
    look.rescaleComponent (2.0f);
    EXPECT_EQ (look.scale, 2.0f);
    EXPECT_TRUE (look.needsRebuild);
    snapshot (knob);
    EXPECT_EQ (look.rulerImage.getWidth(), 280);
    EXPECT_EQ (look.bodyImage.getWidth(), 280);
    EXPECT_EQ (look.drawScale, 2.0f);

    // Knobs too small for a body still get valid images and draw without complaint.
    for (int size : { 0, 1, 10, 31 })
    {
        // Each size gets a fresh look, so each builds its images for that size alone, size 0
        // included.
        RatioSlider_LAF ratioLook;
        RatioSlider tiny (&ratioLook);
        prepareKnob (tiny, size, 0.5, 9.9);
        juce::Image image (juce::Image::ARGB, 40, 40, true);
        juce::Graphics g (image);
        // drawRotarySlider is called directly at proportion 0.5 into a 40 by 40 image that covers
        // every size tested.
        ratioLook.drawRotarySlider (g, 0, 0, size, size, 0.5f, startAngle, endAngle, tiny);

        for (auto* cached : { &ratioLook.rulerImage, &ratioLook.bodyImage, &ratioLook.pointerImage, &ratioLook.pointerShadowImage })
            EXPECT_TRUE (cached->isValid()) << size;
    }
}

//==============================================================================
TEST (FaderLook, TrackValueLineAndThumbAtEveryScale)
{
    for (float s : scales)
    {
        // A value of 12 puts the thumb centre a quarter of the travel below the top: at scale 1,
        // pos = 10 + 0.25 × 297 = 84.25.
        FaderAtScale f (s, 12.0);
        auto& look = f.look;
        auto& fader = f.fader;
        const int w = fader.getWidth();
        const int h = fader.getHeight();
        const int m = f.m;
        const auto image = snapshot (fader);
        const float pos = (float) m + 0.25f * (float) (h - 2 * m);
        const int x = w / 2;

        EXPECT_EQ (look.thumbHeight, 2.0f * (float) m);
        // The thumb image is 2w square, 60 at scale 1.
        EXPECT_EQ (look.thumbImage.getBounds(), juce::Rectangle<int> (2 * w, 2 * w));

        // Value line between the centre of the travel and the thumb; the bare track below.
        const auto value = image.getPixelAt (x, juce::roundToInt ((pos + (float) h / 2.0f) / 2.0f));
        // Row 238 at scale 1 lies below the centre; a positive value draws no line there.
        const auto track = image.getPixelAt (x, juce::roundToInt (0.75f * (float) h));
        // (the value line lies on the track, whose edge shows through its antialiased edge)
        EXPECT_TRUE (isNear (value.withAlpha ((juce::uint8) 255), LINEAR_SLIDER_VALUE_PATH, 30)) << s << ": " << value.toDisplayString (true);
        EXPECT_TRUE (isNear (track.withAlpha ((juce::uint8) 255), SLIDER_PATH, 4)) << s << ": " << track.toDisplayString (true);
        EXPECT_GT (track.getAlpha(), 150) << s;

        // The thumb: beige body, red mark across its middle, nothing left of its body.
        const auto body = image.getPixelAt (x, juce::roundToInt (pos - 4.5f * s));
        const auto mark = image.getPixelAt (x, (int) pos);
        EXPECT_TRUE (isNear (body, ZEPH_BEIGE, 40)) << s << ": " << body.toDisplayString (true);
        EXPECT_TRUE (isNear (mark, ZEPH_RED, 40)) << s << ": " << mark.toDisplayString (true);
        EXPECT_EQ (mark.getAlpha(), 255);
    }
}

TEST (FaderLook, ThumbTouchesTheEndsAndHidesAZeroLengthValueLine)
{
    for (float s : scales)
    {
        FaderAtScale f (s);
        auto& fader = f.fader;

        struct Case { double value; float centre; };
        const int h = fader.getHeight();
        const int x = fader.getWidth() / 2;
        const int m = f.m;
        // 24 puts the thumb centre m below the top, -24 m above the bottom, and 0 at h/2: rows 10,
        // 307 and 158.5 at scale 1.
        const Case cases[] { { 24.0, (float) m }, { -24.0, (float) (h - m) }, { 0.0, (float) h / 2.0f } };

        for (const auto& c : cases)
        {
            fader.setValue (c.value, juce::dontSendNotification);
            const auto image = snapshot (fader);
            EXPECT_TRUE (isNear (image.getPixelAt (x, (int) c.centre), ZEPH_RED, 40)) << s << " " << c.value;
            EXPECT_TRUE (isNear (image.getPixelAt (x, juce::roundToInt (c.centre - 4.5f * s)), ZEPH_BEIGE, 40)) << s << " " << c.value;
            EXPECT_TRUE (isNear (image.getPixelAt (x, juce::roundToInt (c.centre + 4.5f * s)), ZEPH_BEIGE, 40)) << s << " " << c.value;
        }

        // At 0 dB the line above and below the thumb is the bare track.
        const auto image = snapshot (fader);

        for (int y : { h / 2 - m - 3, h / 2 + m + 3 })
            EXPECT_LT (image.getPixelAt (x, y).getRed(), 60) << s << " row " << y;
    }
}

TEST (FaderLook, PressingAndSwitchingOffDimOnlyTheValueLineAndTheThumb)
{
    if (rerunUnderVirtualDisplay())
        return;

    FaderAtScale f (1.0f, 12.0);
    auto& look = f.look;
    auto& fader = f.fader;
    const int x = 15;
    // At scale 1, pos is 84.25, the mark row 84 and the value row round ((84.25 + 158.5) / 2) =
    // 121. Row 250 lies below the centre, outside the value line.
    const float pos = 10.0f + 0.25f * (317.0f - 20.0f);
    const int markY = (int) pos;
    const int valueY = juce::roundToInt ((pos + 158.5f) / 2.0f);
    const int trackY = 250;

    const auto lit = snapshot (fader);
    const auto bare = lit.getPixelAt (x, trackY);

    struct Case { bool pressed; float opacity; float expected; };
    // The factors multiply: pressing alone gives 0.85, opacity 0.5 alone gives 0.5, and both give
    // 0.425 = 0.85 × 0.5.
    const Case cases[] { { true, 1.0f, 0.85f }, { false, 0.5f, 0.5f }, { true, 0.5f, 0.425f } };

    for (const auto& c : cases)
    {
        DesktopMouse mouse (fader);

        if (c.pressed)
            mouse.press ({ (float) x, 250.0f }, juce::Time::currentTimeMillis());

        look.opacity = c.opacity;
        const auto image = snapshot (fader);

        // The thumb fades over its opaque silhouette; the value line over nothing.
        EXPECT_TRUE (isNear (image.getPixelAt (x, markY), mix (lit.getPixelAt (x, markY), _ZEPH_BACKGROUND, c.expected), 4))
            << c.expected << ": " << image.getPixelAt (x, markY).toDisplayString (true);
        // The value line fades toward the bare track, not the background. At factor 0.5 its red
        // lies halfway between the bare and the lit red.
        EXPECT_NEAR (image.getPixelAt (x, valueY).getRed(), bare.getRed() + c.expected * (lit.getPixelAt (x, valueY).getRed() - bare.getRed()), 8)
            << c.expected;
        // The track itself must match exactly whatever the press or opacity.
        EXPECT_EQ (image.getPixelAt (x, trackY), lit.getPixelAt (x, trackY)) << c.expected;
    }
}

TEST (FaderLook, LayoutLeavesHalfAThumbAtEachEndAndNeverEmptyImages)
{
    for (float s : scales)
    {
        FaderAtScale f (s, 0.0);
        auto& look = f.look;
        auto& fader = f.fader;
        const int m = f.m;
        const auto layout = look.getSliderLayout (fader);
        // The slider bounds leave m at each end: (0, 10, 30, 297) at scale 1.
        EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, m, fader.getWidth(), fader.getHeight() - 2 * m));
        EXPECT_TRUE (layout.textBoxBounds.isEmpty());
        EXPECT_EQ (look.drawScale, s);
    }

    // A fader shorter than its thumb, or without width.
    FaderAtScale f (1.0f);
    auto& look = f.look;
    auto& fader = f.fader;
    fader.setSize (30, 12);
    // 12 pixels is less than the 20 the two half thumbs need, and the expected height is 0, not 12
    // - 20.
    EXPECT_EQ (look.getSliderLayout (fader).sliderBounds.getHeight(), 0);

    juce::Image image (juce::Image::ARGB, 30, 30, true);
    juce::Graphics g (image);
    // Drawing into zero width and height must still leave both thumb images valid.
    look.drawLinearSlider (g, 0, 10, 0, 0, 10.0f, 10.0f, 10.0f, juce::Slider::LinearVertical, fader);
    EXPECT_TRUE (look.thumbImage.isValid());
    EXPECT_TRUE (look.thumbBackImage.isValid());
}

//==============================================================================
TEST (MasterLook, SlotAndDotTurnWithTheValueAndNeverDim)
{
    for (float s : scales)
    {
        ScopedGuiScale scale (s);
        MasterSlider knob;
        const int size = (int) (60.0f * s);
        prepareKnob (knob, size, 0.0);
        // At scale 1 the size is 60, D is 58 and the centre is (30, 30). The centre uses integer
        // halves, so an odd size drops half a pixel.
        const float D = (float) size - 2.0f * s;
        const juce::Point<float> centre ((float) (size / 2), (float) (size / 2));

        for (double value : { 0.0, 0.5, 1.0 })
        {
            knob.setValue (value, juce::dontSendNotification);
            const auto image = snapshot (knob);
            const float a = angleOf (value);
            auto pixel = [&] (float r, float angle) { const auto p = at (centre, r * D, angle); return image.getPixelAt (p.x, p.y); };
            const auto where = [&] { return juce::String (s) + " at " + juce::String (value); };

            // Radii are fractions of D: the dot at 0.355 D along the value's angle, the slot at
            // 0.4 D a quarter turn either side, and the face at 0.15 D and at 0.3 D opposite. 0.5
            // D + 2 pixels, just past the disc's edge, must be clear.
            EXPECT_TRUE (isNear (pixel (0.355f, a), _ZEPH_BACKGROUND, 8)) << where();          // the dot
            EXPECT_TRUE (isNear (pixel (0.4f, a + 0.5f * pi), _ZEPH_BACKGROUND, 8)) << where(); // the slot
            EXPECT_TRUE (isNear (pixel (0.4f, a - 0.5f * pi), _ZEPH_BACKGROUND, 8)) << where();
            EXPECT_TRUE (isNear (pixel (0.15f, a), INACTIVE_BUTTON, 8)) << where();
            EXPECT_TRUE (isNear (pixel (0.3f, a + pi), INACTIVE_BUTTON, 8)) << where();
            EXPECT_EQ (pixel (0.5f + 2.0f / D, a + 0.25f * pi).getAlpha(), 0) << where();
        }

        // The plug-in's off state and disabling change nothing.
        const auto on = snapshot (knob);
        // Dimming the look and disabling the knob together must leave every third pixel in each
        // direction unchanged.
        knob.masterLAF.opacity = 0.5f;
        knob.setEnabled (false);
        const auto off = snapshot (knob);

        for (int y = 0; y < size; y += 3)
            for (int x = 0; x < size; x += 3)
                ASSERT_EQ (on.getPixelAt (x, y), off.getPixelAt (x, y)) << x << "," << y;
    }
}

TEST (MasterLook, AWideKnobUsesItsHeightAndStaysCentred)
{
    ScopedGuiScale scale (1.0f);
    MasterSlider knob;
    prepareKnob (knob, 60, 0.5);
    // At 100 by 60 the disc takes its size from the height, so D stays 58 and the centre is (50,
    // 30).
    knob.setSize (100, 60);
    const auto image = snapshot (knob);
    const float D = 58.0f;

    // Pointing up, the slot lies across the disc from x = 50 - D/2 to 50 + D/2.
    EXPECT_TRUE (isNear (image.getPixelAt (50 + (int) (D / 2.0f) - 2, 30), _ZEPH_BACKGROUND, 8));
    EXPECT_TRUE (isNear (image.getPixelAt (50 - (int) (D / 2.0f) + 2, 30), _ZEPH_BACKGROUND, 8));
    // 2 and 3 pixels beyond the slot's ends, outside the disc, nothing is drawn.
    EXPECT_EQ (image.getPixelAt (50 + (int) (D / 2.0f) + 2, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (50 - (int) (D / 2.0f) - 3, 30).getAlpha(), 0);
    // (62, 45) is 12 right of and 15 below the centre, about 19 pixels or 0.33 D out, on the face
    // and clear of the horizontal slot and the upward dot.
    EXPECT_TRUE (isNear (image.getPixelAt (62, 45), INACTIVE_BUTTON, 8));
    EXPECT_TRUE (isNear (image.getPixelAt (50, 30 - (int) (0.355f * D)), _ZEPH_BACKGROUND, 8));

    // Too small for a disc: nothing is drawn, nothing fails.
    knob.setSize (1, 1);
    snapshot (knob);
}

//==============================================================================
TEST (KnobLooks, PngsOfEveryControlAtSomeValuesAndScales)
{
    if (rerunUnderVirtualDisplay())
        return;

    for (float s : scales)
    {
        ScopedGuiScale scale (s);
        RotarySlider_LAF knobLook;
        RatioSlider_LAF ratioLook;
        VolumeSlider_LAF faderLook;
        RotarySlider knob (&knobLook);
        RatioSlider ratio (&ratioLook);
        MasterSlider master;
        LinearSlider fader (&faderLook);

        const int k = (int) (70.0f * s);
        const int cell = (int) (90.0f * s);
        const int faderHeight = (int) (317.0f * s);
        // Cells are 90 s apart and knobs 70 s wide. The four faders take 40 s columns to the right
        // of the four cells. The sheet is as tall as four rows or as the fader plus half a cell,
        // whichever is more.
        juce::Image sheet (juce::Image::ARGB, 4 * cell + 4 * (int) (40.0f * s), juce::jmax (4 * cell, faderHeight + cell / 2), true);
        juce::Graphics g (sheet);
        g.fillAll (_ZEPH_BACKGROUND);

        const double proportions[] { 0.0, 0.33, 0.5, 1.0 };
        const double ratios[] { 0.0, 4.2144203, 8.0, 9.9 };   // 1:1, 4:1, infinite, most negative
        juce::Image infinitySign;

        for (int i = 0; i < 4; ++i)
        {
            const double p = proportions[i];
            prepareKnob (knob, k, p);
            g.drawImageAt (snapshot (knob), i * cell, 0);

            prepareKnob (ratio, k, ratios[i], 9.9);
            ratio.setRange (0.0, 9.9, 0.0001);
            ratio.setSliderBounds ((float) (i * cell), (float) cell, (float) k, (float) k);
            g.drawImageAt (snapshot (ratio), i * cell, cell);
            // The label is snapshotted alone and drawn at its own position; the last one is kept
            // for the ink count below.
            infinitySign = snapshot (ratio.infinityLabel);
            g.drawImageAt (infinitySign, ratio.infinityLabel.getX(), ratio.infinityLabel.getY());

            prepareKnob (master, (int) (20.0f * s), p);
            // The 20 s master knob sits a third of the way into its cell on the third row.
            g.drawImageAt (snapshot (master), i * cell + cell / 3, 2 * cell + cell / 3);

            // The third fader is held pressed.
            prepareFader (fader, s, -24.0 + 48.0 * p);
            DesktopMouse mouse (fader);

            // Only the third fader is pressed, at (5, 5) near its top.
            if (i == 2)
                mouse.press ({ 5.0f, 5.0f }, juce::Time::currentTimeMillis());

            g.drawImageAt (snapshot (fader), 4 * cell + i * (int) (40.0f * s), cell / 4);
        }

        // The plug-in switched off.
        knobLook.opacity = 0.5f;
        prepareKnob (knob, k, 0.7);
        g.drawImageAt (snapshot (knob), 0, 3 * cell);
        knob.setEnabled (false);
        // The second switched-off copy is also disabled.
        g.drawImageAt (snapshot (knob), cell, 3 * cell);

        writePng (sheet, "knobs/controls_scale_" + juce::String (s));

        // Every knob's face at its centre; the plug-in switched off darkens it.
        for (int i = 0; i < 4; ++i)
            for (int row : { 0, 1 })
            {
                // Each knob's centre on row 0 (plain knobs) and row 1 (ratio knobs) must be beige.
                const auto face = sheet.getPixelAt (i * cell + k / 2, row * cell + k / 2);
                EXPECT_TRUE (isBeigeish (face)) << s << " knob " << i << " row " << row << " " << face.toDisplayString (true);
            }

        // The dimmed knob on row 3 is compared with the first knob on row 0, both at their
        // centres.
        EXPECT_LT (sheet.getPixelAt (k / 2, 3 * cell + k / 2).getBrightness(), sheet.getPixelAt (k / 2, k / 2).getBrightness()) << s;

        // The infinity sign drawn whole beside the ratio knob: its two loops ink at least 6 % of
        // the square of its font height; the two dots it was once cut to ink far less.
        int ink = 0;

        // Counts pixels more than half opaque.
        for (int y = 0; y < infinitySign.getHeight(); ++y)
            for (int x = 0; x < infinitySign.getWidth(); ++x)
                ink += infinitySign.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;

        const float fontHeight = 15.0f * s;
        // At scale 1 the font height is 15, so at least 13.5 pixels must be inked; at scale 2 at
        // least 54.
        EXPECT_GE ((float) ink, 0.06f * fontHeight * fontHeight) << s;

        // Each fader's red mark where its value puts the thumb; the pressed one's body darker
        // than its neighbour's at the same place on the thumb.
        const int m = juce::roundToInt (10.0f * s);
        const int w = (int) (30.0f * s);
        // Faders are drawn at y = cell / 4, with each thumb centre m below the fader's top plus (1
        // - p) of the travel. At scale 1, fader 1 (p 0.33) gives 22 + 10 + (int) (0.67 × 297) =
        // 230.
        auto thumbCentre = [&] (int i) { return cell / 4 + m + (int) ((1.0 - proportions[i]) * (faderHeight - 2 * m)); };
        auto faderX = [&] (int i) { return 4 * cell + i * (int) (40.0f * s) + w / 2; };

        for (int i = 0; i < 4; ++i)
        {
            const auto mark = sheet.getPixelAt (faderX (i), thumbCentre (i));
            EXPECT_TRUE (isReddish (mark)) << s << " fader " << i << " " << mark.toDisplayString (true);
        }

        // Samples 4.5 s above each mark, on the thumb's body. The pressed fader 2 must be more
        // than 0.05 darker than fader 1.
        const auto body = [&] (int i) { return sheet.getPixelAt (faderX (i), thumbCentre (i) - juce::roundToInt (4.5f * s)); };
        EXPECT_TRUE (isBeigeish (body (1))) << s << " " << body (1).toDisplayString (true);
        EXPECT_LT (body (2).getBrightness(), body (1).getBrightness() - 0.05f) << s;
    }
}

/*
 * Pixel tests for the looks of the switch-style sliders: segmented click switches, bar switches
 * with a thumb and value bar, the zoom and channel switches, and the dimmed look while pressed,
 * which the fader shares. Most tests build a switch at scales 0.5, 1 and 2 (Rig does this for a
 * single type), render it with snapshot and probe pixels. The probe points come from the look's
 * own segment size and slider layout, so they follow the geometry the looks draw with. Opacity
 * cases are checked as shares of full alpha, or as the light thumb's share over the dark one. A
 * final test draws every switch in four on/active combinations onto one sheet, writes it to PNG
 * files and checks probes on it.
 */
#include "SwitchTestSupport.h"
#include "Controls/KnobSliders.h"
#include "Controls/LookColours.h"
#include "Controls/VolumeSlider_LAF.h"

using namespace SwitchTest;

namespace
{
    // A switch of the given base size laid out at scale s, with its range and value.
    template <typename SwitchType>
    struct Rig
    {
        // Declared before sw, so the scaled GUI state is in place before the switch is built and
        // is removed only after the switch is destroyed, since members are destroyed in reverse
        // order.
        ScopedGuiScale guiScale;
        float s;
        FakeClock clock;
        SwitchType sw;
        // Refers to both sw and clock, so it is declared after them.
        Pointer pointer { sw, clock };

        Rig (float scale, float w, float h, double start, double end, double interval, double value)
            : guiScale (scale), s (scale)
        {
            sw.setRange (start, end, interval);
            sw.setValue (value, juce::dontSendNotification);
            // The base size w by h is multiplied by the scale, e.g. 60 by 16 at scale 2 gives 120
            // by 32.
            sw.setSwitchBounds (0.0f, 0.0f, w * s, h * s);
            sw.setVisible (true);
        }

        juce::Image paint() { return snapshot (sw); }

        float W() const { return (float) sw.getWidth(); }
        float H() const { return (float) sw.getHeight(); }
    };

    // The click looks: a point of a segment away from its icon, x from the segment's left.
    juce::Point<float> segmentPoint (float segmentX, const SwitchSlider_LAF& look)
    {
        // 15% across and a quarter down from the segment's top-left, e.g. a segment 30 wide and 16
        // high at x 0 gives (4.5, 4).
        return { segmentX + 0.15f * look.segmentWidth, 0.25f * look.segmentHeight };
    }

    struct Thumb
    {
        float x;   // left edge of the thumb in switch pixels
        juce::Point<float> face;
    };

    // The bar looks' thumb: centred on the value's pixel position.
    Thumb barThumb (juce::Slider& sw, const SwitchSlider_LAF& look)
    {
        // getSliderLayout is called through a non-const reference, hence the const_cast.
        const auto layout = const_cast<SwitchSlider_LAF&> (look).getSliderLayout (sw);
        // The value's position along the layout: on a 0 to 200 range, a value of 100 gives
        // proportion 0.5, which is the middle of the slider bounds.
        const float pos = (float) layout.sliderBounds.getX()
                          + (float) sw.valueToProportionOfLength (sw.getValue()) * (float) layout.sliderBounds.getWidth();
        // The thumb is one segment wide and centred on the value's position, so its left edge lies
        // half a segment to the left.
        const float x = pos - look.segmentHalfWidth;
        // The face point sits 12% across the thumb and a quarter down.
        return { x, { x + 0.12f * look.segmentWidth, 0.25f * look.segmentHeight } };
    }

    // One switch of every kind.
    struct AllSwitches
    {
        TestKnob knob;
        SwitchFilterType filterType { filterButton };
        FILTER_Button filterButton { filterType, knob };
        SwitchFollower follower;
        SwitchHold hold;
        SwitchLookAH lookAhead;
        SwitchMonitorSpeed speed;
        SwitchZoom zoom;
        SwitchChannelSlider channel;

        // The seven switches the tests loop over; the knob and the filter button are not among
        // them.
        std::array<SwitchSlider*, 7> all() { return { &filterType, &follower, &hold, &lookAhead, &speed, &zoom, &channel }; }
    };

    // Share of the light thumb over the dark one at a point: 0 dark, 1 light.
    float lightShare (juce::Colour seen, juce::Colour dark, juce::Colour light)
    {
        // Linear in the red channel alone: dark red 40, light red 240 and a seen red of 140 give
        // 0.5. The two thumbs' reds must differ, or the division is by zero.
        return (float) (seen.getRed() - dark.getRed()) / (float) (light.getRed() - dark.getRed());
    }
}

//==============================================================================
TEST (ClickSwitchLooks, TheSelectedSegmentIsBeigeAndTheOtherGrey)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
        for (double value : { 0.0, 1.0, 0.4, 0.6 })
        {
            // Interval 0 keeps 0.4 and 0.6 as they are, so they test the halfway split: any value
            // below 0.5 selects the left segment.
            Rig<SwitchFollower> rig (s, 60.0f, 16.0f, 0.0, 1.0, 0.0, value);
            const auto image = rig.paint();
            const auto& look = *rig.sw.switchLAF;
            const bool leftSelected = value < 0.5;

            // The right segment starts at half the switch width.
            const auto left = segmentPoint (0.0f, look), right = segmentPoint (rig.W() * 0.5f, look);
            const auto where = std::to_string (s) + " value " + std::to_string (value);
            EXPECT_TRUE (looksLike (pixel (image, left.x, left.y), leftSelected ? ZEPH_BEIGE : INACTIVE_BUTTON)) << where;
            EXPECT_TRUE (looksLike (pixel (image, right.x, right.y), leftSelected ? INACTIVE_BUTTON : ZEPH_BEIGE)) << where;

            // Images at twice the segment size.
            auto& follower = dynamic_cast<SwitchFollower_LAF&> (*rig.sw.switchLAF);
            // The (int) cast truncates twice the segment size, e.g. 2 × 14.5 gives 29.
            EXPECT_EQ (follower.leftOnImage.getWidth(), (int) (2.0f * look.segmentWidth)) << where;
            EXPECT_EQ (follower.rightOffImage.getHeight(), (int) (2.0f * look.segmentHeight)) << where;
        }
}

TEST (ClickSwitchLooks, FilterSegmentsShowTheTypeOnlyWhileTheFilterIsOn)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
        for (double value : { 0.0, 1.0, 2.0 })
            for (bool filterOn : { false, true })
            {
                ScopedGuiScale guiScale (s);
                AllSwitches switches;
                auto& sw = switches.filterType;
                // Range 0 to 2 in steps of 1 gives three segments, each a third of the width wide.
                sw.setRange (0.0, 2.0, 1.0);
                sw.setValue (value, juce::dontSendNotification);
                sw.setSwitchBounds (0.0f, 0.0f, 90.0f * s, 16.0f * s);
                sw.switchLAF->linkedButtonOn = filterOn;
                const auto image = snapshot (sw);
                const float W = (float) sw.getWidth();

                const float xs[] { 0.0f, W * 0.33333334f, W * 0.6666667f };

                for (int segment = 0; segment < 3; ++segment)
                {
                    const auto p = segmentPoint (xs[segment], *sw.switchLAF);
                    // A segment is beige only while the filter is on and the value picks it; with
                    // the filter off, all three are grey.
                    const bool selected = filterOn && segment == (int) value;
                    EXPECT_TRUE (looksLike (pixel (image, p.x, p.y), selected ? ZEPH_BEIGE : INACTIVE_BUTTON))
                        << s << " value " << value << " on " << filterOn << " segment " << segment;
                }

                auto& look = dynamic_cast<SwitchFilterType_LAF&> (*sw.switchLAF);
                EXPECT_EQ (look.middleOnImage.getWidth(), (int) (2.0f * look.segmentWidth));
                EXPECT_EQ (look.middleOnImage.getHeight(), (int) (2.0f * look.segmentHeight));
            }
}

TEST (ClickSwitchLooks, OnlyThePressedSegmentDimsAndOnlyWhileThePointerIsInside)
{
    // pressed and other are the expected alpha shares of the pressed segment and the other one.
    // Switched off halves both (0.85 × 0.5 = 0.425), and dragging out removes the dim.
    struct Case { bool active; bool dragOut; float pressed; float other; };
    const Case cases[] { { true, false, 0.85f, 1.0f }, { false, false, 0.425f, 0.5f }, { true, true, 1.0f, 1.0f } };

    for (float s : { 0.5f, 1.0f, 2.0f })
        for (auto c : cases)
        {
            Rig<SwitchFollower> rig (s, 60.0f, 16.0f, 0.0, 1.0, 1.0, 1.0);
            rig.paint();
            auto& look = *rig.sw.switchLAF;
            look.active = c.active;

            const auto left = segmentPoint (0.0f, look), right = segmentPoint (rig.W() * 0.5f, look);
            // The pointer hovers on the left segment, the clock moves on, and then the press lands
            // there.
            rig.sw.mouseMove (rig.pointer.at (left));
            rig.pointer.later();
            rig.pointer.down (left);

            if (c.dragOut)
                rig.pointer.drag ({ rig.W() + 10.0f, left.y });

            const auto image = rig.paint();
            const auto where = std::to_string (s) + " active " + std::to_string (c.active) + " out " + std::to_string (c.dragOut);
            EXPECT_NEAR (pixel (image, left.x, left.y).getAlpha(), alphaOf (c.pressed), 2) << where;
            EXPECT_NEAR (pixel (image, right.x, right.y).getAlpha(), alphaOf (c.other), 2) << where;

            // After a release outside, the left segment is back at the unpressed share.
            rig.pointer.up ({ rig.W() + 10.0f, left.y });
            EXPECT_NEAR (pixel (rig.paint(), left.x, left.y).getAlpha(), alphaOf (c.other), 2) << where;
        }
}

//==============================================================================
TEST (BarSwitchLooks, ValueBarAndThumbSitWhereTheValueIs)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
        for (double value : { 0.0, 100.0, 200.0 })
        {
            // Probes both range ends and the middle; at 0 and 200 the thumb sits at the track's
            // ends.
            Rig<SwitchHold> rig (s, 60.0f, 16.0f, 0.0, 200.0, 0.01, value);
            const auto image = rig.paint();
            const auto thumb = barThumb (rig.sw, *rig.sw.switchLAF);
            const auto where = std::to_string (s) + " value " + std::to_string (value);

            EXPECT_TRUE (looksLike (pixel (image, thumb.face.x, thumb.face.y), ZEPH_BEIGE)) << where;

            // Left of the thumb: the value bar, or nothing but the track at the start.
            if (thumb.x > 4.0f)
            {
                EXPECT_TRUE (looksLike (pixel (image, thumb.x * 0.5f, rig.H() * 0.5f), LINEAR_SLIDER_VALUE_PATH)) << where;
            }

            // Right of the thumb: the bare track.
            const float right = thumb.x + rig.sw.switchLAF->segmentWidth;

            // The probe lies halfway between the thumb's right edge and the switch's right edge,
            // when that gap is wider than 4 px.
            if (right < rig.W() - 4.0f)
            {
                EXPECT_TRUE (looksLike (pixel (image, (right + rig.W()) * 0.5f, rig.H() * 0.5f), SLIDER_PATH)) << where;
            }
        }
}

TEST (BarSwitchLooks, OpacitiesFollowPressPlugInStateAndLookAhead)
{
    // When this returns true, the test body is skipped in this run.
    if (rerunUnderVirtualDisplay())
        return;

    // Light-thumb opacity over the dark thumb (a value above the start), and the track's.
    struct Case { const char* kind; bool active, linked, pressed; float thumb, track; };
    const Case cases[] {
        { "hold", true, true, false, 1.0f, 1.0f },      { "hold", true, true, true, 0.85f, 1.0f },
        { "hold", false, true, false, 0.5f, 0.5f },     { "hold", false, true, true, 0.425f, 0.5f },
        { "speed", false, true, true, 0.425f, 0.5f },
        { "lookahead", true, true, true, 0.85f, 1.0f }, { "lookahead", true, false, false, 0.5f, 0.5f },
        { "lookahead", true, false, true, 0.425f, 0.5f }, { "lookahead", false, false, false, 0.25f, 0.25f },
    };

    for (float s : { 0.5f, 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            ScopedGuiScale guiScale (s);
            FakeClock clock;
            std::unique_ptr<LikeSwitchSlider> sw;
            const std::string kind = c.kind;

            if (kind == "hold")       sw = std::make_unique<SwitchHold>();
            else if (kind == "speed") sw = std::make_unique<SwitchMonitorSpeed>();
            else                      sw = std::make_unique<SwitchLookAH>();

            sw->setRange (0.0, 100.0, 0.01);
            // 50 lies above the range start, so the dark thumb is drawn under the light one.
            sw->setValue (50.0, juce::dontSendNotification);
            sw->setSwitchBounds (0.0f, 0.0f, 60.0f * s, 16.0f * s);
            snapshot (*sw);

            auto& look = dynamic_cast<SwitchBar_LAF&> (*sw->switchLAF);
            look.active = c.active;
            look.linkedButtonOn = c.linked;

            DesktopMouse mouse (*sw);

            if (c.pressed)
                mouse.press ({ 5.0f, 5.0f }, clock.nowMs + 1000);

            const auto image = snapshot (*sw);
            const auto thumb = barThumb (*sw, look);
            // Samples a thumb image at the face point's offset within the thumb, doubled to the
            // images' pixel scale.
            const auto inThumb = [&] (const juce::Image& face) { return pixel (face, 2.0f * (thumb.face.x - thumb.x), 2.0f * thumb.face.y); };
            const auto seen = pixel (image, thumb.face.x, thumb.face.y);
            const auto where = kind + " at " + std::to_string (s) + " active " + std::to_string (c.active) + " linked "
                               + std::to_string (c.linked) + " pressed " + std::to_string (c.pressed);

            // The dark thumb stays opaque under the light one.
            EXPECT_EQ (seen.getAlpha(), 255) << where;
            // The seen colour's place between the dark and light thumb colours at the same spot
            // gives the light thumb's opacity, within 0.03.
            EXPECT_NEAR (lightShare (seen, inThumb (look.thumbBackImage), inThumb (look.thumbImage)), c.thumb, 0.03f) << where;

            // The track probe lies halfway between the thumb's right edge and the switch's right
            // edge.
            const float trackX = (thumb.x + look.segmentWidth + (float) sw->getWidth()) * 0.5f;
            EXPECT_NEAR (pixel (image, trackX, (float) sw->getHeight() * 0.5f).getAlpha(), alphaOf (c.track), 2) << where;
        }
}

TEST (BarSwitchLooks, AtTheStartNeitherBarNorDarkThumbIsDrawn)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        Rig<SwitchLookAH> rig (s, 60.0f, 16.0f, 0.0, 100.0, 0.01, 0.0);
        rig.sw.switchLAF->linkedButtonOn = false;
        const auto image = rig.paint();
        const auto thumb = barThumb (rig.sw, *rig.sw.switchLAF);

        // Half-opaque thumb over the half-opaque track, no opaque dark thumb between them.
        EXPECT_NEAR (pixel (image, thumb.face.x, thumb.face.y).getAlpha(), 191, 3) << s;
    }
}

TEST (BarSwitchLooks, TheMeterSpeedPrintsItsValueOnTheThumb)
{
    // The check below relies on juce::String printing 40.0 as "40".
    EXPECT_EQ (juce::String (40.0), "40");

    for (float s : { 1.0f, 2.0f })
    {
        Rig<SwitchMonitorSpeed> rig (s, 100.0f, 16.0f, 0.0, 100.0, 1.0, 40.0);
        const auto image = rig.paint();
        const auto thumb = barThumb (rig.sw, *rig.sw.switchLAF);
        int inked = 0;

        // Counts dark pixels (red below 100) in the thumb's columns; more than 4 means text is
        // drawn on the thumb.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = (int) thumb.x; x < (int) (thumb.x + rig.sw.switchLAF->segmentWidth); ++x)
                inked += image.getPixelAt (x, y).getRed() < 100 ? 1 : 0;

        EXPECT_GT (inked, 4) << s;

        auto& look = dynamic_cast<SwitchMonitorSpeed_LAF&> (*rig.sw.switchLAF);
        // ceil(W / 2 − 1): W 100 gives 49, and W 200 gives 99.
        EXPECT_EQ (look.textArea.getWidth(), (int) std::ceil (rig.W() * 0.5f - 1.0f));
    }
}

//==============================================================================
TEST (ZoomSwitchLook, ANarrowThumbOnTheTrack)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
        for (bool active : { true, false })
        {
            // -48 is the exact middle of -90 to -6 ((−48 + 90) / 84 = 0.5), which is why pos below
            // uses 0.5.
            Rig<SwitchZoom> rig (s, 180.0f, 16.0f, -90.0, -6.0, 0.01, -48.0);
            rig.sw.switchLAF->active = active;
            const auto image = rig.paint();
            const auto& look = *rig.sw.switchLAF;
            const auto layout = const_cast<SwitchSlider_LAF&> (look).getSliderLayout (rig.sw);
            const float pos = (float) layout.sliderBounds.getX() + 0.5f * (float) layout.sliderBounds.getWidth();
            const float thumbX = pos - look.segmentHalfWidth;

            // 0.2 × W − 1: at scale 1, W = 180 gives a segment 35 wide.
            EXPECT_NEAR (look.segmentWidth, 0.2f * rig.W() - 1.0f, 1.0e-4f);
            // The face probe lies 3·s in from the thumb's left and top; the track probe lies 10·s
            // past the thumb's right edge.
            const auto face = pixel (image, thumbX + 3.0f * s, 3.0f * s);
            const auto track = pixel (image, thumbX + look.segmentWidth + 10.0f * s, 8.0f * s);
            EXPECT_TRUE (looksLike (track, SLIDER_PATH)) << s;
            // The track is fully opaque while active and half opaque (128) while switched off.
            EXPECT_NEAR (track.getAlpha(), active ? 255 : 128, 2) << s;

            // Switched off, the half-opaque thumb over the half-opaque track.
            if (active)
            {
                EXPECT_TRUE (looksLike (face, ZEPH_BEIGE)) << s << " " << describe (face);
            }
            else
            {
                EXPECT_NEAR (face.getAlpha(), 191, 3) << s;
            }
        }
}

TEST (ChannelSwitchLook, ARedThumbOneSixteenthWideCentredOnTheValue)
{
    if (rerunUnderVirtualDisplay())
        return;

    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        // Value 0 is the middle of -96 to 96, so the thumb is centred on the switch.
        Rig<SwitchChannelSlider> rig (s, 60.0f, 16.0f, -96.0, 96.0, 0.01, 0.0);
        auto image = rig.paint();
        const auto& thumb = rig.sw.switchLAF->thumbRect;
        const float W = rig.W();

        // W / 16: W 60 gives 3.75, and at scale 0.5, W 30 gives 1.875, under two pixels.
        EXPECT_FLOAT_EQ (thumb.width, W / 16.0f) << s;
        EXPECT_FLOAT_EQ (thumb.height, rig.H()) << s;
        EXPECT_NEAR (thumb.x + thumb.halfWidth, W * 0.5f, 0.5f) << s;

        // Below two pixels wide the thumb covers its middle pixel only partly.
        const int tolerance = s < 1.0f ? 16 : 4;

        for (float y : { 0.0f, rig.H() * 0.5f, rig.H() - 1.0f })
        {
            EXPECT_TRUE (looksLike (pixel (image, W * 0.5f, y), ZEPH_RED, tolerance)) << s << " y " << y;
        }

        EXPECT_TRUE (looksLike (pixel (image, W * 0.25f, rig.H() * 0.5f), SLIDER_PATH, 4)) << s;

        // Switched off the thumb's alpha is 0x80, pressed as well 0x6C, over the half-opaque track.
        struct Case { bool pressed; int thumbAlpha; };

        for (auto c : { Case { false, 0x80 }, Case { true, 0x6C } })
        {
            rig.sw.switchLAF->active = false;
            DesktopMouse mouse (rig.sw);

            if (c.pressed)
                mouse.press ({ W * 0.5f, rig.H() * 0.5f }, rig.clock.nowMs + 1000);

            image = rig.paint();
            const float t = (float) c.thumbAlpha / 255.0f, b = 128.0f / 255.0f;
            // Source-over of the thumb alpha t on track alpha b: for 0x80, 0.502 + 0.502 × 0.498 ≈
            // 0.752, or 192; for 0x6C, 0.4235 + 0.502 × 0.5765 ≈ 0.713, or 182.
            EXPECT_NEAR (pixel (image, W * 0.5f, rig.H() * 0.5f).getAlpha(), juce::roundToInt (255.0f * (t + b * (1.0f - t))),
                         tolerance) << s << " pressed " << c.pressed;
            // The track away from the thumb stays at 128 either way.
            EXPECT_NEAR (pixel (image, W * 0.25f, rig.H() * 0.5f).getAlpha(), 128, 1) << s;
        }
    }
}

//==============================================================================
// The fader and the drag switches dim while a mouse button is down on them: a press that counts
// as a double click draws as a plain press does, and a release undims.
TEST (PressLooks, ADoubleClickPressDimsLikeAPlainOne)
{
    if (rerunUnderVirtualDisplay())
        return;

    struct Case
    {
        const char* name;
        // A factory, so each scale gets a fresh control.
        std::function<std::unique_ptr<MySlider>()> make;
        float w, h;
        double start, end, value;
        bool vertical;
    };

    // Shared by every fader the cases build, and declared before them so it outlives them.
    VolumeSlider_LAF faderLook;
    const Case cases[] {
        { "fader", [&] { return std::make_unique<LinearSlider> (&faderLook); }, 30.0f, 317.0f, -24.0, 24.0, 12.0, true },
        { "hold", [] { return std::make_unique<SwitchHold>(); }, 60.0f, 16.0f, 0.0, 200.0, 120.0, false },
        { "meter speed", [] { return std::make_unique<SwitchMonitorSpeed>(); }, 60.0f, 16.0f, 0.0, 100.0, 40.0, false },
        { "zoom", [] { return std::make_unique<SwitchZoom>(); }, 180.0f, 16.0f, -90.0, -6.0, -24.0, false },
        { "channel balance", [] { return std::make_unique<SwitchChannelSlider>(); }, 60.0f, 16.0f, -96.0, 96.0, 0.0, false },
    };

    for (float s : { 0.5f, 1.0f, 2.0f })
        for (const auto& c : cases)
        {
            ScopedGuiScale guiScale (s);
            FakeClock clock;
            auto control = c.make();
            auto& slider = *control;
            slider.setSliderStyle (c.vertical ? juce::Slider::LinearVertical : juce::Slider::LinearHorizontal);
            slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            slider.setRange (c.start, c.end, 0.0);
            slider.setValue (c.value, juce::dontSendNotification);
            slider.textBox.textEntryEnabled = false;

            if (auto* sw = dynamic_cast<SwitchSlider*> (&slider))
                sw->setSwitchBounds (0.0f, 0.0f, c.w * s, c.h * s);
            else
                slider.setBounds (0, 0, (int) (c.w * s), (int) (c.h * s));

            DesktopMouse mouse (slider);
            // The unpressed baseline, taken before any press.
            const auto released = snapshot (slider);
            const auto where = std::string (c.name) + " at " + std::to_string (s);

            // Two presses 100 ms apart and far enough apart that only the control itself takes
            // the second for a double click.
            const auto size = slider.getLocalBounds().toFloat();
            // Presses at 30% and 70% along the control's main axis.
            const auto first = c.vertical ? size.getRelativePoint (0.5f, 0.3f) : size.getRelativePoint (0.3f, 0.5f);
            const auto second = c.vertical ? size.getRelativePoint (0.5f, 0.7f) : size.getRelativePoint (0.7f, 0.5f);
            const auto t = clock.nowMs;

            mouse.press (first, t);
            const auto pressed = snapshot (slider);
            mouse.release (first, t + 50);
            // The first press alone is not a double click.
            EXPECT_FALSE (slider.doubleClicked) << where;

            mouse.press (second, t + 100);
            // ASSERT, because the pixel comparisons below only mean something if the second press
            // counted as a double click.
            ASSERT_TRUE (slider.doubleClicked) << where;
            const auto doublePressed = snapshot (slider);
            mouse.release (second, t + 150);
            const auto releasedAgain = snapshot (slider);

            int dimmed = 0, sameAsPress = 0, undimmed = 0;

            for (int y = 0; y < released.getHeight(); ++y)
                for (int x = 0; x < released.getWidth(); ++x)
                {
                    dimmed += pressed.getPixelAt (x, y) != released.getPixelAt (x, y) ? 1 : 0;
                    sameAsPress += doublePressed.getPixelAt (x, y) == pressed.getPixelAt (x, y) ? 1 : 0;
                    undimmed += releasedAgain.getPixelAt (x, y) == released.getPixelAt (x, y) ? 1 : 0;
                }

            const int all = released.getWidth() * released.getHeight();
            EXPECT_GT (dimmed, 0) << where;
            // Every pixel of the double-click press matches the plain press, and every pixel is
            // back after the release.
            EXPECT_EQ (sameAsPress, all) << where;
            EXPECT_EQ (undimmed, all) << where;
        }
}

//==============================================================================
TEST (SwitchLooks, TinySwitchesDrawWithoutFault)
{
    // Sizes of 1 by 1, 2 by 2 and 3 by 40; there are no expectations, so the test passes if each
    // snapshot completes.
    for (auto size : { juce::Point<float> (1.0f, 1.0f), juce::Point<float> (2.0f, 2.0f), juce::Point<float> (3.0f, 40.0f) })
    {
        ScopedGuiScale guiScale (1.0f);
        AllSwitches switches;

        for (auto* sw : switches.all())
        {
            sw->setRange (0.0, 2.0, 0.0);
            sw->setValue (1.0, juce::dontSendNotification);
            sw->setSwitchBounds (0.0f, 0.0f, size.x, size.y);
            snapshot (*sw);
        }
    }
}

TEST (SwitchLooks, WritesPngsOfEverySwitch)
{
    for (float s : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (s);
        // Rows are 24·s apart, with an 8·s gap around the switches.
        const int gap = (int) (8.0f * s);
        juce::Image sheet (juce::Image::ARGB, (int) (700.0f * s), (int) (110.0f * s), true);
        juce::Graphics g (sheet);
        g.fillAll (_ZEPH_BACKGROUND);

        // Draws one switch at column x of the row and returns the x where the next switch starts.
        auto place = [&] (SwitchSlider& sw, float w, double start, double end, double value, int x, int row)
        {
            sw.setRange (start, end, 0.0);
            sw.setValue (value, juce::dontSendNotification);
            sw.setSwitchBounds (0.0f, 0.0f, w * s, 16.0f * s);
            g.drawImageAt (snapshot (sw), x, gap + row * (int) (24.0f * s));
            return x + sw.getWidth() + gap;
        };

        // Points of the sheet by row: the follower's left and right segments, the hold switch's
        // value bar and the channel thumb.
        struct Probes { juce::Point<int> followerLeft, followerRight, holdBar, channelThumb; };
        std::vector<Probes> probes;

        for (int row = 0; row < 4; ++row)
        {
            // Row 0 is on and active, row 1 off and active, row 2 on and switched off, row 3 off
            // and switched off.
            const bool on = row % 2 == 0;
            const bool active = row < 2;
            AllSwitches sw;

            for (auto* each : sw.all())
            {
                each->switchLAF->active = active;
                each->switchLAF->linkedButtonOn = on;
            }

            const juce::Point<int> origin (gap, gap + row * (int) (24.0f * s));
            int x = gap;
            // On rows give the follower value 0, which selects the left segment; off rows give 1.
            x = place (sw.follower, 60.0f, 0.0, 1.0, on ? 0.0 : 1.0, x, row);
            x = place (sw.filterType, 90.0f, 0.0, 2.0, on ? 1.0 : 2.0, x, row);
            const int holdX = x;
            // The hold switch is at 120 on rows and at 0 on off rows, where it has no value bar.
            x = place (sw.hold, 60.0f, 0.0, 200.0, on ? 120.0 : 0.0, x, row);
            x = place (sw.lookAhead, 60.0f, 0.0, 100.0, 60.0, x, row);
            x = place (sw.speed, 60.0f, 0.0, 100.0, 40.0, x, row);
            x = place (sw.zoom, 180.0f, -90.0, -6.0, on ? -48.0 : -20.0, x, row);
            const int channelX = x;
            place (sw.channel, 60.0f, -96.0, 96.0, on ? 0.0 : 48.0, x, row);

            const auto& follower = *sw.follower.switchLAF;
            const auto holdThumb = barThumb (sw.hold, *sw.hold.switchLAF);
            const auto channelLayout = sw.channel.switchLAF->getSliderLayout (sw.channel).sliderBounds;
            // The channel value's pixel position within the switch; the probe adds channelX to
            // place it on the sheet.
            const auto channelPos = channelLayout.getX() + (int) (sw.channel.valueToProportionOfLength (sw.channel.getValue())
                                                                  * channelLayout.getWidth());
            // Switch coordinates become sheet coordinates by adding the row origin or the switch's
            // column x; the hold probe lies halfway to its thumb's left edge.
            probes.push_back ({ origin + segmentPoint (0.0f, follower).toInt(),
                                origin + segmentPoint ((float) sw.follower.getWidth() * 0.5f, follower).toInt(),
                                { holdX + (int) (holdThumb.x * 0.5f), origin.y + sw.hold.getHeight() / 2 },
                                { channelX + channelPos, origin.y + sw.channel.getHeight() / 2 } });
        }

        writePng (sheet, "switches/switches_scale_" + juce::String (s));

        // Rows 0 and 2 select the follower's left segment, 1 and 3 its right one; the hold
        // switch shows its value bar only above 0 (rows 0 and 2); the channel thumb is red, and
        // dimmer while the plug-in is off (rows 2 and 3).
        for (int row = 0; row < 4; ++row)
        {
            const auto& p = probes[(size_t) row];
            const bool left = row % 2 == 0;
            const auto where = std::to_string (s) + " row " + std::to_string (row);
            const auto at = [&sheet] (juce::Point<int> q) { return sheet.getPixelAt (q.x, q.y); };

            // The selected segment must be brighter than the other by more than 0.1.
            EXPECT_GT (at (left ? p.followerLeft : p.followerRight).getBrightness(),
                       at (left ? p.followerRight : p.followerLeft).getBrightness() + 0.1f) << where;
            const auto bar = at (p.holdBar);
            // The bar counts as red only on rows 0 and 2, where the hold value is above 0.
            EXPECT_EQ (bar.getRed() > 2 * bar.getBlue() && bar.getRed() > bar.getGreen() + 40, left) << where;
            EXPECT_TRUE (at (p.channelThumb).getRed() > 2 * at (p.channelThumb).getBlue()) << where;
        }

        // Row 2's channel thumb, switched off, is less red than row 0's.
        EXPECT_LT (sheet.getPixelAt (probes[2].channelThumb.x, probes[2].channelThumb.y).getRed(),
                   sheet.getPixelAt (probes[0].channelThumb.x, probes[0].channelThumb.y).getRed()) << s;
    }
}

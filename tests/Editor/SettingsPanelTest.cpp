// The settings panel on its own: its layout at three scales, closing when the pointer leaves
// it or its X is clicked (and releasing the cog), the two end labels setting the meter speed
// through a state binding, the close button's cross and the panel's colours.

#include "../Controls/ControlsTestSupport.h"

#include "Controls/ZephHeaderButton_LAF.h"
#include "Editor/ZephSettingsPanel.h"
#include "Processor/ZephConstants.h"
#include "Processor/ZephGuiConstants.h"

#include <gtest/gtest.h>

namespace juce
{
    // Google Test finds this PrintTo in Rectangle's own namespace, so a failing bounds comparison
    // prints the rectangle as text.
    inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
}

namespace
{
    using ControlsTest::Mouse;
    using ControlsTest::ScopedGuiScale;

    // The panel as the editor holds it: 150 × 50 base pixels, opened by a toggled cog.
    struct PanelFixture
    {
        // guiScale is declared first, so it is constructed before parent, cog and panel and
        // destroyed after them.
        explicit PanelFixture (float s) : guiScale (s)
        {
            parent.setSize ((int) (400 * s), (int) (200 * s));
            parent.addAndMakeVisible (cog);
            // The panel is added hidden and shown only after the cog is toggled, matching how it
            // is opened.
            parent.addChildComponent (panel);
            panel.setBounds (0, 0, (int) (150.0f * s), (int) (50.0f * s));
            // dontSendNotification keeps the cog's onClick from running while the fixture is
            // built.
            cog.setToggleState (true, juce::dontSendNotification);
            panel.setVisible (true);
        }

        // Detaches cog and panel from parent before the members are destroyed in reverse order.
        ~PanelFixture() { parent.removeAllChildren(); }

        ScopedGuiScale guiScale;
        juce::Component parent;
        SettingsCogWheelButton cog { std::make_unique<SettingsButton_LAF>() };
        // The panel takes the cog by reference, so the cog must be declared above it, as it is.
        ZephSettingsPanel panel { cog };
    };

    // Binds the panel's switch to the meter speed the way the editor does.
    void bindMeterSpeed (ZephSettingsPanel& panel, ControlsTest::TestProcessor& processor)
    {
        // The state already holds 40 before the switch is bound; the ASSERT in the end-label test
        // shows the switch takes that value.
        processor.apvts.state.setProperty (MON_SPEED_ID, 40.0, nullptr);
        auto& s = panel.monitorSpeedSwitch;
        s.setNA_ParamAttachment (&processor.apvts, MON_SPEED_ID, juce::NormalisableRange<double> (0.0, 100.0, 1.0), 50.0,
                                 false, {}, {});

        // The end labels are given the switch as owner, so their clicks can act on it.
        for (auto* label : { &s.minValueLabel, &s.maxValueLabel })
            label->owner = &s;

        s.minValueLabel.isClickable = s.maxValueLabel.isClickable = true;
        // The click values come from the bound range, 0 and 100.
        s.minValueLabel.clickValue = s.getMinimum();
        s.maxValueLabel.clickValue = s.getMaximum();
        s.descLabel.setText ("Monitor speed", juce::dontSendNotification);
        s.minValueLabel.setText ("Slow", juce::dontSendNotification);
        s.maxValueLabel.setText ("Fast", juce::dontSendNotification);
    }
}

TEST (SettingsPanel, LayoutFollowsTheScale)
{
    using R = juce::Rectangle<int>;
    struct Case { float s; R switchBounds, caption, slow, fast, close; };

    // Every rectangle scales exactly with s. For example, the switch at 40, 24, 70, 16 becomes 80,
    // 48, 140, 32 at scale 2 and 20, 12, 35, 8 at scale 0.5.
    const Case cases[] {
        { 0.5f, R (20, 12, 35, 8),   R (17, 2, 41, 7),    R (5, 12, 15, 8),   R (55, 12, 15, 8),   R (1, 1, 8, 8) },
        { 1.0f, R (40, 24, 70, 16),  R (34, 4, 82, 14),   R (10, 24, 30, 16), R (110, 24, 30, 16), R (2, 2, 16, 16) },
        { 2.0f, R (80, 48, 140, 32), R (68, 8, 164, 28),  R (20, 48, 60, 32), R (220, 48, 60, 32), R (4, 4, 32, 32) },
    };

    for (const auto& c : cases)
    {
        PanelFixture f (c.s);
        auto& s = f.panel.monitorSpeedSwitch;

        EXPECT_EQ (s.getBounds(), c.switchBounds) << "scale " << c.s;
        EXPECT_EQ (s.descLabel.getBounds(), c.caption) << "scale " << c.s;
        EXPECT_EQ (s.minValueLabel.getBounds(), c.slow) << "scale " << c.s;
        EXPECT_EQ (s.maxValueLabel.getBounds(), c.fast) << "scale " << c.s;
        EXPECT_EQ (f.panel.closeButton.getBounds(), c.close) << "scale " << c.s;
        // The corner radius is 10 base pixels and the outline is 1 base pixel, both times the
        // scale.
        EXPECT_FLOAT_EQ (f.panel.cornerRadius, 10.0f * c.s);
        EXPECT_FLOAT_EQ (f.panel.lineWidth, c.s);
        EXPECT_EQ (s.minValueLabel.findColour (juce::Label::textColourId), ZEPH_BEIGE);
        EXPECT_EQ (s.maxValueLabel.findColour (juce::Label::textColourId), ZEPH_BEIGE);
    }
}

TEST (SettingsPanel, BuiltAsTheEditorNeedsIt)
{
    PanelFixture f (1.0f);
    auto& s = f.panel.monitorSpeedSwitch;

    EXPECT_FALSE (s.textBox.textEntryEnabled);
    EXPECT_FALSE (f.panel.isOpaque());
    EXPECT_EQ (s.getParentComponent(), &f.panel);
    EXPECT_EQ (s.descLabel.getParentComponent(), &f.panel);
    EXPECT_EQ (s.minValueLabel.getParentComponent(), &f.panel);
    EXPECT_EQ (s.maxValueLabel.getParentComponent(), &f.panel);
    EXPECT_EQ (f.panel.closeButton.getParentComponent(), &f.panel);

    // The caption lets clicks through to the panel.
    bool self = true, children = true;
    // getInterceptsMouseClicks fills its two arguments, which are set to true first so a false
    // result is shown to come from the label.
    s.descLabel.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);

    // On top while open only.
    EXPECT_TRUE (f.panel.isAlwaysOnTop());
    // Hiding the panel also drops it from always-on-top.
    f.panel.setVisible (false);
    EXPECT_FALSE (f.panel.isAlwaysOnTop());
}

TEST (SettingsPanel, LeavingItsRectangleClosesItAndReleasesTheCog)
{
    struct Case { const char* what; bool fromSwitch; float x, y; bool closes; };

    // Positions are in the panel's pixels, or the switch's when the exit comes from it (the
    // switch sits at 40, 24 in a 150 × 50 panel).
    const Case cases[] {
        { "into the panel",        false,  10.0f,  10.0f, false },
        { "from the switch in",    true,   -5.0f,   3.0f, false },
        { "left edge",             false,  -1.0f,  10.0f, true },
        { "above",                 false,  20.0f,  -0.5f, true },
        { "right edge",            false, 150.0f,  10.0f, true },
        { "below",                 false,  20.0f,  50.0f, true },
        { "from the switch out",   true,    0.0f,  30.0f, true },
    };

    for (const auto& c : cases)
    {
        PanelFixture f (1.0f);
        // The cast gives both branches of the conditional one type.
        juce::Component& source = c.fromSwitch ? (juce::Component&) f.panel.monitorSpeedSwitch : (juce::Component&) f.panel;
        // The event's position is in the source's own pixels. A switch point of (0, 30) lands at
        // (40, 54) in the panel, below its 50 rows, so that exit closes the panel.
        f.panel.mouseExit (Mouse { source }.at (c.x, c.y));

        EXPECT_EQ (f.panel.isVisible(), ! c.closes) << c.what;
        EXPECT_EQ (f.cog.getToggleState(), ! c.closes) << c.what;
    }
}

TEST (SettingsPanel, CloseButtonClosesItAndReleasesTheCog)
{
    PanelFixture f (1.0f);
    int cogClicks = 0;
    f.cog.onClick = [&] { ++cogClicks; };

    // triggerClick posts the click as a message, so the queue must be pumped before the result
    // shows.
    f.panel.closeButton.triggerClick();
    ControlsTest::pumpMessages();

    EXPECT_FALSE (f.panel.isVisible());
    EXPECT_FALSE (f.cog.getToggleState());
    // Closing releases the cog's toggle without running its onClick.
    EXPECT_EQ (cogClicks, 0);
}

TEST (SettingsPanel, EndLabelsSetTheMeterSpeedRangeEnds)
{
    PanelFixture f (1.0f);
    ControlsTest::TestProcessor processor;
    bindMeterSpeed (f.panel, processor);
    auto& s = f.panel.monitorSpeedSwitch;
    ASSERT_DOUBLE_EQ (s.getValue(), 40.0);

    struct Case { juce::Component* source; double expected; };
    // The order matters. After the max label sets 100, clicks on the switch itself and on the
    // caption must leave it at 100, showing that they set nothing.
    const Case cases[] { { &s.minValueLabel, 0.0 }, { &s.maxValueLabel, 100.0 }, { &s, 100.0 }, { &s.descLabel, 100.0 } };

    for (const auto& c : cases)
    {
        f.panel.mouseUp (Mouse { *c.source }.at (3.0f, 3.0f));
        ControlsTest::pumpMessages();
        EXPECT_DOUBLE_EQ (s.getValue(), c.expected);
        // The state property follows each click through the binding.
        EXPECT_DOUBLE_EQ ((double) processor.apvts.state.getProperty (MON_SPEED_ID), c.expected);
    }

    // Not undoable: nothing was recorded.
    EXPECT_EQ (processor.transactions(), 0);
}

TEST (SettingsPanel, DraggingTheSwitchMovesTheBoundSpeed)
{
    PanelFixture f (1.0f);
    ControlsTest::TestProcessor processor;
    bindMeterSpeed (f.panel, processor);
    auto& s = f.panel.monitorSpeedSwitch;

    // A drag across the whole switch covers 40 % of the range at the drag switches' sensitivity.
    // The press comes well after the switch was built, so it is no double click.
    const Mouse mouse { s, juce::Time::currentTimeMillis() + 10000 };
    const juce::Point<float> start { 5.0f, 8.0f };
    s.mouseDown (mouse.event (start, ControlsTest::leftButton(), -1, start));
    // Dragging by the switch's full 70 pixels adds 40 % of the 0 to 100 range to the starting 40,
    // giving 80.
    s.mouseDrag (mouse.event (start + juce::Point<float> ((float) s.getWidth(), 0.0f), ControlsTest::leftButton(), -1, start));
    s.mouseUp (mouse.event (start, {}, -1, start));
    ControlsTest::pumpMessages();

    EXPECT_DOUBLE_EQ ((double) processor.apvts.state.getProperty (MON_SPEED_ID), 80.0);
}

TEST (SettingsPanel, CloseButtonCross)
{
    for (float scale : { 0.5f, 1.0f, 2.0f })
    {
        ScopedGuiScale guiScale (scale);
        ZephSettingsPanel::CloseButton button;
        // At scale 0.5, the button is 8 pixels wide and the margin m is 2.
        const auto size = juce::roundToInt (16.0f * scale);
        button.setSize (size, size);
        const auto m = 4.0f * scale;

        struct Case { bool highlighted, down; int alpha; };
        // The pressed state gives the same alpha whether or not the button is highlighted.
        const Case cases[] { { false, false, 0x80 }, { true, false, 0xFF }, { false, true, 0xBF }, { true, true, 0xBF } };

        for (const auto& c : cases)
        {
            juce::Image image (juce::Image::ARGB, size, size, true);
            {
                juce::Graphics g (image);
                button.paintButton (g, c.highlighted, c.down);
            }

            // Half a base pixel thin, the crossing is not fully covered at the smallest scale.
            const auto centre = image.getPixelAt (size / 2, size / 2);
            // At scale 0.5 the thin strokes cover the centre only partly, so a wider tolerance is
            // allowed.
            EXPECT_NEAR (centre.getAlpha(), c.alpha, scale < 1.0f ? 16 : 4) << "scale " << scale;
            // Forcing full alpha compares only the colour, apart from how strongly it is drawn.
            EXPECT_TRUE (ControlsTest::isNear (centre.withAlpha ((juce::uint8) 0xFF), ZEPH_BEIGE, 3));

            // The strokes end m inside the edges.
            EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
            // At scale 1, this reads pixel (2, 2), which lies inside the 4-pixel margin.
            EXPECT_EQ (image.getPixelAt ((int) (m * 0.5f), (int) (m * 0.5f)).getAlpha(), 0) << "scale " << scale;
            EXPECT_EQ (image.getPixelAt (size - 1, 0).getAlpha(), 0);

            if (scale >= 1.0f)
            {
                // At scale 1, pixels (5, 5) and (5, 10) lie on the two diagonals of the 16-pixel
                // button. Below scale 1 the strokes are too thin for a firm threshold.
                EXPECT_GT (image.getPixelAt ((int) (m + 1.0f), (int) (m + 1.0f)).getAlpha(), 0x40);
                EXPECT_GT (image.getPixelAt ((int) (m + 1.0f), size - 1 - (int) (m + 1.0f)).getAlpha(), 0x40);
            }
        }

        // The button took its scale from the scoped GUI scale.
        EXPECT_FLOAT_EQ (button.scale, scale);
    }
}

TEST (SettingsPanel, BackgroundAndOutline)
{
    for (float scale : { 0.5f, 1.0f, 2.0f })
    {
        PanelFixture f (scale);
        const auto w = f.panel.getWidth();
        const auto h = f.panel.getHeight();

        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            f.panel.paint (g);
        }

        EXPECT_TRUE (ControlsTest::isNear (image.getPixelAt (w / 2, h / 2), juce::Colour (0xFF313436), 2)) << scale;
        EXPECT_TRUE (ControlsTest::isNear (image.getPixelAt (w / 8, h / 2), _ZEPH_BACKGROUND, 3)) << scale;

        // Rounded corners leave the very corner empty; the rim is a faint beige line.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
        const auto rim = image.getPixelAt (w / 2, 0);
        // The inner sample sits 3 base pixels down, and never fewer than 2 rows; at scale 0.5 that
        // gives 2.
        const auto inside = image.getPixelAt (w / 2, juce::jmax (2, (int) (3.0f * scale)));
        EXPECT_GT (rim.getBrightness(), inside.getBrightness()) << scale;
    }
}

TEST (SettingsPanel, Picture)
{
    for (float scale : { 0.5f, 1.0f, 2.0f })
    {
        PanelFixture f (scale);
        ControlsTest::TestProcessor processor;
        bindMeterSpeed (f.panel, processor);
        f.panel.resized();

        const auto image = ControlsTest::snapshot (f.panel);
        ControlsTest::writePng (image, "Editor/settings-panel-" + juce::String (scale, 1));

        // The switch's bar draws something, and each label its beige text.
        const auto bar = f.panel.monitorSpeedSwitch.getBounds().getCentre();
        EXPECT_GT (image.getPixelAt (bar.x, bar.y).getAlpha(), 0);

        for (juce::Label* label : { (juce::Label*) &f.panel.monitorSpeedSwitch.minValueLabel,
                                    (juce::Label*) &f.panel.monitorSpeedSwitch.maxValueLabel,
                                    (juce::Label*) &f.panel.monitorSpeedSwitch.descLabel })
        {
            // Clipping to the image keeps the scan in range if a label reaches past the panel.
            const auto area = label->getBounds().getIntersection (image.getBounds());
            float brightest = 0.0f;

            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    brightest = juce::jmax (brightest, image.getPixelAt (x, y).getBrightness());

            // A pixel brighter than 0.5 anywhere in the label's area shows its text was drawn.
            EXPECT_GT (brightest, 0.5f) << label->getText() << " at " << scale;
        }
    }
}

TEST (SettingsPanel, TinySizesPaintWithoutFault)
{
    for (auto size : { juce::Point<int> (0, 0), juce::Point<int> (10, 5), juce::Point<int> (79, 50) })
    {
        PanelFixture f (1.0f);
        f.panel.setSize (size.x, size.y);
        const auto image = ControlsTest::snapshot (f.panel);
        // Even when the panel is squeezed to nothing, the layout never gives the switch a negative
        // width.
        EXPECT_GE (f.panel.monitorSpeedSwitch.getWidth(), 0);
        // A zero-sized panel still snapshots as an image 1 pixel wide.
        EXPECT_EQ (image.getWidth(), juce::jmax (1, size.x));
    }
}

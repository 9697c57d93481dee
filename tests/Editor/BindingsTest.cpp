// Every control bound to its parameter or state value, both ways; names, help texts, reset
// values, fine factors and the range-end labels.

#include "EditorTestSupport.h"

#include "Editor/ZephHelpTexts.h"
#include "Editor/ZephTextRules.h"

using namespace EditorTest;

namespace
{
    // One row of the slider table: an accessor that picks the slider out of the live graph, the
    // parameter id it is bound to, a value set from the control and a value set from the host. In
    // every row the two values differ, so the host-side check cannot pass on the value the
    // control-side step left behind.
    struct SliderBinding
    {
        std::function<MySlider& (CompGraph&)> slider;
        // Held by reference, so each row points at the id string it names and is valid only while
        // that string lives.
        const juce::String& parameter;
        float fromControl, fromHost;
    };

    // One row of the button table; isProperty picks whether the stored side is a state property
    // (true) or a host parameter (false).
    struct ButtonBinding
    {
        std::function<juce::Button& (CompGraph&)> button;
        const juce::String& id;
        bool isProperty;
    };
}

TEST (EditorBindings, SlidersFollowTheirParametersBothWays)
{
    OpenEditor open;
    auto& g = open.g();

    // Fifteen rows. The switch-like controls (hold, follower, filter type, channel balance) are
    // MySlider too, so they share the same two-way check as the knobs.
    const SliderBinding bindings[] {
        { [] (CompGraph& c) -> MySlider& { return c.inputGainSlider; }, INP_ID_01, 6.0f, -12.0f },
        { [] (CompGraph& c) -> MySlider& { return c.outputGainSlider; }, OUT_ID_02, -3.0f, 9.0f },
        { [] (CompGraph& c) -> MySlider& { return c.thresholdSlider; }, THRESH_ID_04, -20.0f, -42.0f },
        { [] (CompGraph& c) -> MySlider& { return c.ratioSlider; }, RATIO_ID_05, 7.0f, 8.5f },
        { [] (CompGraph& c) -> MySlider& { return c.kneeSlider; }, KNEE_ID_06, 0.5f, 1.0f },
        { [] (CompGraph& c) -> MySlider& { return c.attackSlider; }, ATTACK_ID_07, 30.0f, 120.0f },
        { [] (CompGraph& c) -> MySlider& { return c.releaseSlider; }, RELEASE_ID_08, 300.0f, 1200.0f },
        { [] (CompGraph& c) -> MySlider& { return c.holdSwitch; }, HOLD_ID_10, 50.0f, 150.0f },
        { [] (CompGraph& c) -> MySlider& { return c.followerSwitch; }, FOLLOWER_ID_11, 0.0f, 1.0f },
        { [] (CompGraph& c) -> MySlider& { return c.diodeSlider; }, DIODE_ID_12, -0.5f, -0.9f },
        { [] (CompGraph& c) -> MySlider& { return c.scFilterFreqSlider; }, FILTER_FREQ_ID_13, 1000.0f, 250.0f },
        { [] (CompGraph& c) -> MySlider& { return c.scFilterTypeSwitch; }, FILTER_TYPE_ID_14, 2.0f, 1.0f },
        { [] (CompGraph& c) -> MySlider& { return c.channelBalanceSwitch; }, CH_BALLANCE_ID_17, 20.0f, -40.0f },
        { [] (CompGraph& c) -> MySlider& { return c.mixSlider; }, DRYWET_ID_19, 50.0f, 75.0f },
        { [] (CompGraph& c) -> MySlider& { return c.masterSlider; }, MAST_ID_20, -3.0f, 6.0f },
    };

    // Each row is checked in both directions: the control writes the stored value, then the stored
    // value moves the control.
    for (const auto& b : bindings)
    {
        auto& slider = b.slider (g);
        // A synchronous notification makes the attached parameter take the value before the next
        // line reads it.
        slider.setValue (b.fromControl, juce::sendNotificationSync);
        EXPECT_NEAR (open.plain (b.parameter), b.fromControl, 1e-3f) << b.parameter;

        // The host-side value is read back from the slider with a 1e-3 tolerance, the same
        // tolerance the control-side check uses.
        open.hostSets (b.parameter, b.fromHost);
        EXPECT_NEAR (slider.getValue(), b.fromHost, 1e-3) << b.parameter;
    }
}

TEST (EditorBindings, ButtonsFollowTheirParametersAndPropertiesBothWays)
{
    OpenEditor open;
    auto& g = open.g();

    // Eleven rows: the first six are bound to host parameters and the last five to state
    // properties.
    const ButtonBinding bindings[] {
        { [] (CompGraph& c) -> juce::Button& { return c.feedbackButton; }, FBACK_ID_03, false },
        { [] (CompGraph& c) -> juce::Button& { return c.autoReleaseButton; }, AUTO_REL_ID_09, false },
        { [] (CompGraph& c) -> juce::Button& { return c.scFilterButton; }, FILTER_ON_OFF_ID_15, false },
        { [] (CompGraph& c) -> juce::Button& { return c.channelTypeButton; }, CHAN_TYPE_ID_16, false },
        { [] (CompGraph& c) -> juce::Button& { return c.channelLinkButton; }, CH_LINK_ID_18, false },
        { [] (CompGraph& c) -> juce::Button& { return c.bypassButton; }, ON_OFF_ID_21, false },
        { [] (CompGraph& c) -> juce::Button& { return c.inputSliderTargetButton; }, IN_SLID_TARGET_ID, true },
        { [] (CompGraph& c) -> juce::Button& { return c.scSourceButton; }, SC_SOURCE_ID, true },
        { [] (CompGraph& c) -> juce::Button& { return c.auditionButton; }, AUDITION_ID, true },
        { [] (CompGraph& c) -> juce::Button& { return c.lookAheadButton; }, LAHEAD_BUTTON_ID, true },
        { [] (CompGraph& c) -> juce::Button& { return c.gainMonitors.inputMonitorSourceButton; }, IN_MON_SRC_ID, true },
    };

    // A parameter counts as on from a plain value of 0.5 upwards, so 0 and 1 map to off and on; a
    // property is cast straight to bool.
    auto stored = [&open] (const ButtonBinding& b)
    {
        return b.isProperty ? (bool) open.property (b.id) : open.plain (b.id) >= 0.5f;
    };

    for (const auto& b : bindings)
    {
        auto& button = b.button (g);
        // The check starts from whatever the button shows after opening, so it does not rely on
        // any default value.
        const bool start = button.getToggleState();
        EXPECT_EQ (stored (b), start) << b.id;

        // The flip goes through the button with a synchronous notification; the stored side must
        // follow at once.
        button.setToggleState (! start, juce::sendNotificationSync);
        EXPECT_EQ (stored (b), ! start) << b.id;

        // The value is put back from outside, through the property or the host, so the last check
        // sees the store driving the button rather than the button driving itself.
        if (b.isProperty)
            open.setProperty (b.id, start);
        else
            open.hostSets (b.id, start ? 1.0f : 0.0f);

        EXPECT_EQ (button.getToggleState(), start) << b.id;
    }
}

// The look-ahead switch moves on a logarithmic scale over the time the state holds; the zoom
// switch holds the zoom itself.
TEST (EditorBindings, SwitchesBoundToStateValues)
{
    OpenEditor open;
    auto& g = open.g();

    // The switch value and the stored time differ: 50 on the switch is stored as about 3.3497. The
    // two settings below then check that the switch shows the stored values 100 and 0.05 again,
    // each within 0.01.
    g.lookAheadSwitch.setValue (50.0, juce::sendNotificationSync);
    EXPECT_NEAR ((double) open.property (LAHEAD_SLIDER_ID), 3.3497, 1e-3);
    open.setProperty (LAHEAD_SLIDER_ID, 100.0);
    EXPECT_NEAR (g.lookAheadSwitch.getValue(), 100.0, 1e-2);
    open.setProperty (LAHEAD_SLIDER_ID, 0.05);
    EXPECT_NEAR (g.lookAheadSwitch.getValue(), 0.05, 1e-2);

    auto& zoom = g.zoomSelector.zoomSwitch;
    // The number of actions in the open undo transaction is taken before the zoom changes, so the
    // final check can show that none were added.
    const auto recorded = open.processor->undoManager.getNumActionsInCurrentTransaction();
    zoom.setValue (-30.0, juce::sendNotificationSync);
    EXPECT_NEAR ((double) open.property (GRAPH_ZOOM_ID), -30.0, 1e-2);
    EXPECT_FLOAT_EQ (open.processor->graphZoom.load(), -30.0f);

    // Setting the zoom from outside must reach every place that holds it: the switch, both
    // readouts (as the magnitude "60"), the processor's grid step and atomic zoom, and the
    // editor's own field.
    open.setProperty (GRAPH_ZOOM_ID, -60.0);
    EXPECT_NEAR (zoom.getValue(), -60.0, 1e-2);
    EXPECT_EQ (g.zoomSelector.zoomLabel.getText(), "60");
    EXPECT_EQ (g.zoomLabel2.getButtonText(), "60");
    EXPECT_FLOAT_EQ (open.processor->graphGridStep.load(), 6.0f);
    EXPECT_FLOAT_EQ (open.e().graphZoom, -60.0f);

    // The zoom is no preset setting: nothing opens an undo transaction for it.
    EXPECT_EQ (open.processor->undoManager.getNumActionsInCurrentTransaction(), recorded);
}

// Both zoom readouts, the typed entry and the button, show the zoom's magnitude by one rule,
// rounded with halves away from zero, when the editor opens and after every change.
TEST (EditorBindings, ZoomReadoutsRoundTheZoomByOneRule)
{
    struct Case { double zoom; const char* text; };
    // Worked cases of the rounding rule: -42.5 becomes 43 and -23.5 becomes 24 (halves away from
    // zero), while -42.3 becomes 42.
    const Case cases[] { { -42.7, "43" }, { -42.5, "43" }, { -42.3, "42" }, { -23.5, "24" }, { -6.0, "6" }, { -89.6, "90" } };

    for (const auto& c : cases)
    {
        // Each case gets a fresh processor whose stored settings already hold the zoom, so the
        // first pair of checks covers the readouts as the editor is built.
        auto p = makeProcessor();
        storeEditorSettings (*p, 446.0, false, c.zoom);
        OpenEditor open (std::move (p));
        auto& g = open.g();

        EXPECT_EQ (g.zoomLabel2.getButtonText(), juce::String (c.text)) << "opened at " << c.zoom;
        EXPECT_EQ (g.zoomSelector.zoomLabel.getText(), juce::String (c.text)) << "opened at " << c.zoom;

        // Setting -30 first makes the next line a real change. Setting the value the property
        // already holds may send no notification, and the readouts would then not be rebuilt.
        open.setProperty (GRAPH_ZOOM_ID, -30.0);
        open.setProperty (GRAPH_ZOOM_ID, c.zoom);
        EXPECT_EQ (g.zoomLabel2.getButtonText(), juce::String (c.text)) << "changed to " << c.zoom;
        EXPECT_EQ (g.zoomSelector.zoomLabel.getText(), juce::String (c.text)) << "changed to " << c.zoom;
    }
}

TEST (EditorBindings, NamesHelpResetValuesAndFineFactors)
{
    OpenEditor open;
    auto& g = open.g();

    // Cases hold the sliders by reference into the open editor's graph, so the table is only valid
    // while open lives.
    struct Case
    {
        MySlider& slider;
        const char* name;
        const juce::String& help;
        float reset, shift;
    };

    const Case cases[] {
        { g.inputGainSlider, "INPUT GAIN", ZephHelpTexts::inputGain, 0.0f, 0.075f },
        { g.outputGainSlider, "OUTPUT GAIN", ZephHelpTexts::outputGain, 0.0f, 0.075f },
        { g.thresholdSlider, "THRESHOLD", ZephHelpTexts::threshold, -6.0f, 0.1f },
        { g.ratioSlider, "RATIO", ZephHelpTexts::ratio, 4.2144203f, 0.1f },
        { g.kneeSlider, "KNEE", ZephHelpTexts::knee, 0.0f, 0.2f },
        { g.attackSlider, "ATTACK", ZephHelpTexts::attack, 10.0f, 0.1f },
        { g.releaseSlider, "RELEASE", ZephHelpTexts::release, 100.0f, 0.1f },
        { g.diodeSlider, "DIODE STYLE", ZephHelpTexts::diode, -0.7f, 0.1f },
        { g.scFilterFreqSlider, "SC FILTER FREQUENCY", ZephHelpTexts::scFilterFreq, 15.0f, 0.1f },
        { g.mixSlider, "MIX", ZephHelpTexts::mix, 100.0f, 0.1f },
        { g.masterSlider, "MASTER GAIN", ZephHelpTexts::master, 0.0f, 0.1f },
        { g.holdSwitch, "LOCK GR", ZephHelpTexts::hold, 0.0f, 0.25f },
        { g.followerSwitch, "ENVELOPE FOLLOWER", ZephHelpTexts::follower, 1.0f, 1.0f },
        { g.scFilterTypeSwitch, "SC FILTER TYPE", ZephHelpTexts::scFilterType, 0.0f, 1.0f },
        { g.channelBalanceSwitch, "CHANNEL BALLANCE", ZephHelpTexts::channelBalance, 0.0f, 0.05f },
        { g.lookAheadSwitch, "LOOK AHEAD", ZephHelpTexts::lookAheadSwitch, 0.0f, 0.25f },
        { g.zoomSelector.zoomSwitch, "", ZephHelpTexts::zoomSwitch, -24.0f, 0.25f },
    };

    // Each control is checked for its name, its help text, the value a reset returns to and the
    // factor a shift-drag scales movement by.
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.slider.getName(), c.name);
        EXPECT_EQ (c.slider.getTooltip(), c.help) << c.name;
        EXPECT_FLOAT_EQ (c.slider.resetValue, c.reset) << c.name;
        EXPECT_FLOAT_EQ (c.slider.shiftDragFactor, c.shift) << c.name;
    }

    // The knee's wheel keeps its own fine factor.
    EXPECT_FLOAT_EQ (g.kneeSlider.shiftWheelFactor, 0.4f);
    // The threshold's wheel factor equals its drag factor of 0.1. The knee's 0.4, checked above,
    // differs from its drag factor of 0.2.
    EXPECT_FLOAT_EQ (g.thresholdSlider.shiftWheelFactor, 0.1f);

    EXPECT_EQ (g.bypassButton.getName(), "BYPASS");
    EXPECT_EQ (g.bypassButton.getTooltip(), ZephHelpTexts::bypass);
    EXPECT_EQ (g.scSourceButton.captionLabel.getTooltip(), ZephHelpTexts::sideChainPanel);
    // The side-chain filter button has an empty tooltip.
    EXPECT_EQ (g.scFilterButton.getTooltip(), juce::String());
    EXPECT_EQ (g.graphHandles.thresholdHandle.getTooltip(), ZephHelpTexts::thresholdHandle);
    EXPECT_EQ (g.gainMonitors.getTooltip(), ZephHelpTexts::gainMonitors);
    EXPECT_EQ (open.e().channelsLabel->getTooltip(), ZephHelpTexts::channelsSection);

    // Texts the editor gives the displays.
    EXPECT_EQ (g.versionLabel.getText(), "zephTesk v4");
    // Index 0 of the caption labels and index 2 of the level labels are read; levels start at
    // "0.0".
    EXPECT_EQ (g.gainMonitors.captionLabels[0].getText(), "IN");
    EXPECT_EQ (g.gainMonitors.levelLabels[2].getText(), "0.0");
    EXPECT_EQ (g.gainMonitors.levelLabels[0].getName(), "INPUT VALUE LABEL");
    EXPECT_EQ (g.scSourceButton.captionLabel.getText(), "SIDE CHAIN");
    // The minimum label reads "-60 dB", the same end that a click on it sets below (-60).
    EXPECT_EQ (g.thresholdSlider.minValueLabel.getText(), "-60 dB");
    EXPECT_FALSE (g.thresholdSlider.textBox.isVisible());
}

// A command-click sets the reset value; the range-end labels jump to the ends of the range.
TEST (EditorBindings, ResetAndRangeEndLabels)
{
    // Presses count as double clicks against the clock the controls were made with.
    ControlsTest::FakeClock clock;
    // The editor is opened after the fake clock exists, so its controls are built against that
    // clock.
    OpenEditor open;
    auto& g = open.g();

    // The threshold is moved to -30, away from its reset value of -6, so the reset is visible in
    // the parameter.
    g.thresholdSlider.setValue (-30.0, juce::sendNotificationSync);
    Mouse mouse { g.thresholdSlider };
    // Press and release with command held, both at the same point; the reset applies without any
    // drag.
    g.thresholdSlider.mouseDown (mouse.at (35.0f, 35.0f, leftButton (juce::ModifierKeys::commandModifier)));
    g.thresholdSlider.mouseUp (mouse.at (35.0f, 35.0f, juce::ModifierKeys::commandModifier));
    // Queued messages are delivered before the parameter is read, in case the reset reaches it
    // asynchronously.
    pumpMessages();
    EXPECT_NEAR (open.plain (THRESH_ID_04), -6.0f, 1e-3f);

    struct EndLabel
    {
        SliderValueLabel& label;
        const juce::String& parameter;
        float expected;
    };

    // The ratio has two end labels with different targets: the maximum label sets 9.9, the
    // infinity label 8. Channel balance uses left and right labels for -96 and 96.
    const EndLabel labels[] {
        { g.thresholdSlider.minValueLabel, THRESH_ID_04, -60.0f }, { g.thresholdSlider.maxValueLabel, THRESH_ID_04, 0.0f },
        { g.ratioSlider.maxValueLabel, RATIO_ID_05, 9.9f }, { g.ratioSlider.infinityLabel, RATIO_ID_05, 8.0f },
        { g.releaseSlider.maxValueLabel, RELEASE_ID_08, 2500.0f }, { g.scFilterFreqSlider.maxValueLabel, FILTER_FREQ_ID_13, 20000.0f },
        { g.mixSlider.minValueLabel, DRYWET_ID_19, 0.0f }, { g.channelBalanceSwitch.leftLabel, CH_BALLANCE_ID_17, -96.0f },
        { g.channelBalanceSwitch.rightLabel, CH_BALLANCE_ID_17, 96.0f },
    };

    for (const auto& l : labels)
    {
        Mouse labelMouse { l.label };
        l.label.mouseDown (labelMouse.at (2.0f, 2.0f, leftButton()));
        // The release is called through the Component interface. mouseUp is virtual, so it still
        // reaches the label's own override.
        static_cast<juce::Component&> (l.label).mouseUp (labelMouse.at (2.0f, 2.0f));
        EXPECT_NEAR (open.plain (l.parameter), l.expected, 1e-3f) << l.label.getText();
    }
}

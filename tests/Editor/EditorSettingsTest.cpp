// The editor settings on a real editor: the resize corner's sizes and scale, the command-click
// reset, the five moments that write the settings to the preferences file and the state (and
// what they leave alone), and the settings panel's meter-speed switch bound to the meter speed.

#include "EditorTestSupport.h"

#include "Graph/MonitorGraph.h"

#include <cmath>
#include <functional>

namespace juce
{
    // gtest finds this overload by argument-dependent lookup, so failing rectangle comparisons
    // print as readable text instead of raw bytes.
    inline void PrintTo (const Rectangle<int>& r, std::ostream* os) { *os << r.toString(); }
}

namespace
{
    using EditorTest::OpenEditor;
    using EditorTest::leftButton;

    // A press well after every control was built, so that no press is taken for a double click.
    struct Gestures
    {
        // Starts ten seconds after the current time and grows by one second per gesture, so no two
        // presses are close enough in time to form a double click.
        juce::int64 timeMs = juce::Time::currentTimeMillis() + 10000;

        juce::MouseEvent event (juce::Component& c, juce::Point<float> p, juce::ModifierKeys mods, juce::Point<float> down)
        {
            // The event is built at the current gesture time; down gives the press position that
            // drag distances are measured from.
            return EditorTest::Mouse { c, timeMs }.event (p, mods, -1, down);
        }

        // Press, drag by (dx, dy) and release. The switches send their values asynchronously;
        // as on screen, they arrive before the release.
        void drag (juce::Component& c, juce::Point<float> from, float dx, float dy, int mods = 0)
        {
            // Each gesture is one second after the one before it.
            timeMs += 1000;
            const auto to = from + juce::Point<float> (dx, dy);
            c.mouseDown (event (c, from, leftButton (mods), from));
            c.mouseDrag (event (c, to, leftButton (mods), from));
            // Messages are pumped between the drag and the release, so an asynchronous value from
            // the drag is in place before mouseUp runs.
            EditorTest::pumpMessages();
            c.mouseUp (event (c, to, juce::ModifierKeys (mods), from));
        }

        // A click is a zero-length drag, so it takes the same path, including the message pump
        // between drag and release.
        void click (juce::Component& c, juce::Point<float> at, int mods = 0) { drag (c, at, 0.0f, 0.0f, mods); }
    };

    // Mirrors the preference fields these tests read and write. The three nullptr arguments in
    // read and write leave the other fields out of both.
    struct Settings
    {
        float height = 0.0f;
        bool graph = false;
        float zoom = 0.0f, speed = 0.0f;
        bool source = false, help = false;

        static Settings read()
        {
            Settings s;
            getAttributeFromZephTeskPreferences (&s.height, &s.graph, &s.zoom, &s.speed, &s.source, nullptr, nullptr, nullptr, &s.help);
            return s;
        }

        void write() const
        {
            saveZephTeskPreferences (&height, &graph, &zoom, &speed, &source, nullptr, nullptr, nullptr, &help);
        }
    };

    // Values no editor below opens with, and help mode off.
    const Settings seeded { 300.0f, false, -50.0f, 10.0f, true, false };

    // The preferences file and the state must both match the editor's current values. In addition,
    // help mode must stay off in the file, and the per-instance GUI flag must be set.
    void expectSettingsOf (OpenEditor& f)
    {
        const auto file = Settings::read();
        auto& e = f.e();
        EXPECT_FLOAT_EQ (file.height, e.pluginHeight);
        EXPECT_EQ (file.graph, e.showGraph);
        EXPECT_FLOAT_EQ (file.zoom, e.graphZoom);
        EXPECT_FLOAT_EQ (file.speed, e.monitorSpeed);
        EXPECT_EQ (file.source, e.inputMonitorSource);

        // Help mode is the help button's alone.
        EXPECT_FALSE (file.help);

        EXPECT_DOUBLE_EQ ((double) f.property (PLUGIN_HEIGHT_ID), (double) e.pluginHeight);
        EXPECT_EQ ((bool) f.property (SHOW_GRAPH_ID), e.showGraph);
        EXPECT_TRUE ((bool) f.property (GUI_SETTING_FOR_INSTANCE_ID));
    }

    // What the editor's constrainer makes of the corner's proposal.
    juce::Rectangle<int> constrained (OpenEditor& f, juce::Rectangle<int> proposal)
    {
        // A throwaway component sized like the editor; the constrainer is applied to it so the
        // real editor is left untouched.
        juce::Component probe;
        probe.setBounds (f.e().getBounds());
        // Only the bottom and right edges are marked as stretching, so the top-left corner stays
        // fixed as it does under a corner drag.
        f.e().getConstrainer()->setBoundsForComponent (&probe, proposal, false, false, true, true);
        return probe.getBounds();
    }

    // The height limit the corner applies: ZephCorner::displayFactor times the primary display's
    // usable height, or no limit when there is no display.
    float displayLimit()
    {
        if (auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            return ZephCorner::displayFactor * (float) display->userArea.getHeight();

        return std::numeric_limits<float>::max();
    }
}

TEST (EditorSettings, CornerDragsResizeAndRescaleTheWholeWindow)
{
    struct Case { float height; bool graph; float dx, dy; };
    // The cases include opening at the smallest (223) and largest (892) heights and drags of ±2000
    // that the constrainer has to clamp.
    const Case cases[] { { 446.0f, true, 0.0f, 100.0f }, { 446.0f, true, 100.0f, 0.0f }, { 223.0f, true, 60.0f, 10.0f },
                         { 892.0f, true, -300.0f, -20.0f }, { 446.0f, false, 0.0f, 100.0f }, { 446.0f, false, 100.0f, 0.0f },
                         { 446.0f, true, 2000.0f, 2000.0f }, { 446.0f, false, -2000.0f, -2000.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.height) + (c.graph ? " shown " : " hidden ") + juce::String (c.dx) + ", " + juce::String (c.dy));
        OpenEditor f (2, c.height, c.graph);
        auto& e = f.e();
        const auto start = e.getBounds();
        // The corner's layout mode is 0 with the graph shown and 1 with it hidden.
        const auto expected = constrained (f, ZephCorner::proposedBounds (start, (int) c.dx, (int) c.dy, c.graph ? 0 : 1,
                                                                          displayLimit()));

        Gestures gestures;
        gestures.drag (e.corner, { 4.0f, 4.0f }, c.dx, c.dy);

        EXPECT_EQ (e.getBounds(), expected);
        EXPECT_GE (e.getHeight(), 223);
        EXPECT_LE (e.getHeight(), 892);
        EXPECT_NEAR ((double) e.getWidth() / e.getHeight(), c.graph ? 946.0 / 446.0 : 636.0 / 446.0, 0.01);

        // Everything follows the height.
        const auto s = (float) e.getHeight() * 0.0022421526f;
        EXPECT_FLOAT_EQ (GlobalParams::getInstance().guiScale, s);
        EXPECT_FLOAT_EQ (e.pluginHeight, (float) e.getHeight());
        EXPECT_FLOAT_EQ (e.layoutWidth, (float) e.getWidth());
        // The corner must end within one pixel of the bottom-right of the resized window.
        EXPECT_LE (e.corner.getRight(), e.getWidth());
        EXPECT_GE (e.corner.getRight(), e.getWidth() - 1);
        EXPECT_GE (e.corner.getBottom(), e.getHeight() - 1);
        // The graph's horizontal offset is 320 scaled pixels with the graph shown and 10 with it
        // hidden; at scale 2 these are 640 and 20.
        EXPECT_FLOAT_EQ (f.g().showTimer.graphXOffset.load(), (c.graph ? 320.0f : 10.0f) * s);
    }
}

TEST (EditorSettings, CommandClickPutsTheWindowBackToItsUnscaledSize)
{
    for (bool graph : { true, false })
    {
        // Opens at 669, one and a half times 446, so the reset has a real size change to make.
        OpenEditor f (2, 669.0f, graph);
        auto& e = f.e();
        // The seed is written after the editor opens, so any value that matches the editor
        // afterwards was written by the click.
        seeded.write();

        Gestures gestures;
        gestures.click (e.corner, { 4.0f, 4.0f }, juce::ModifierKeys::commandModifier);

        EXPECT_EQ (e.getWidth(), graph ? 946 : 636);
        EXPECT_EQ (e.getHeight(), 446);
        // At height 446 the scale is 446 × 0.0022421526, about 1.
        EXPECT_FLOAT_EQ (GlobalParams::getInstance().guiScale, 446.0f * 0.0022421526f);
        EXPECT_FLOAT_EQ (Settings::read().height, 446.0f);
        expectSettingsOf (f);
    }
}

TEST (EditorSettings, FiveMomentsWriteTheSettings)
{
    struct Moment { const char* name; std::function<void (OpenEditor&, Gestures&)> perform; };

    // Each entry runs against a fresh editor and a freshly seeded file, so one moment's write
    // cannot cover for another.
    const Moment moments[] {
        { "corner release after a drag", [] (OpenEditor& f, Gestures& g) { g.drag (f.e().corner, { 4.0f, 4.0f }, 0.0f, 60.0f); } },
        { "corner release without a move", [] (OpenEditor& f, Gestures& g) { g.click (f.e().corner, { 4.0f, 4.0f }); } },
        { "corner command-click", [] (OpenEditor& f, Gestures& g)
          { g.click (f.e().corner, { 4.0f, 4.0f }, juce::ModifierKeys::commandModifier); } },
        { "zoom switch gesture end", [] (OpenEditor& f, Gestures& g)
          { g.drag (f.g().zoomSelector.zoomSwitch, { 20.0f, 8.0f }, 30.0f, 0.0f); } },
        { "meter-speed gesture end", [] (OpenEditor& f, Gestures& g)
          { g.drag (f.e().settingsPanel.monitorSpeedSwitch, { 10.0f, 8.0f }, 35.0f, 0.0f); } },
        { "show-graph button release", [] (OpenEditor& f, Gestures& g) { g.click (f.g().showGraphButton, { 5.0f, 50.0f }); } },
    };

    for (const auto& moment : moments)
    {
        SCOPED_TRACE (moment.name);
        OpenEditor f (2, 500.0f, true);
        // The input monitor source is set through the state before seeding, so the comparison
        // below reads an editor value that came through the state.
        f.setProperty (IN_MON_SRC_ID, true);
        seeded.write();

        Gestures gestures;
        moment.perform (f, gestures);
        // Asynchronous notifications are delivered before the file is read.
        EditorTest::pumpMessages();
        expectSettingsOf (f);
    }
}

TEST (EditorSettings, AGestureEndWritesTheValueOfItsLastStep)
{
    // The system may hand the pointer's last move over together with the release, so that both
    // are handled before the switch's asynchronous notification of that move is delivered.
    // Each step moves the value by sensitivity x (range span) x (distance / switch width) from
    // where the press was, in steps of the interval.
    struct Case
    {
        const char* name;
        std::function<LikeSwitchSlider& (OpenEditor&)> control;
        float start, sensitivity, low, high, interval, firstStep, lastStep;
        std::function<float (const Settings&)> saved;
    };

    // Worked example for the meter speed: if the switch were 140 pixels wide, a 35-pixel step
    // gives 40 + 0.4 × 100 × 35 / 140 = 50, already a whole step. A 10-pixel step gives about
    // 42.86, which rounds to 43.
    const Case cases[] {
        { "zoom", [] (OpenEditor& f) -> LikeSwitchSlider& { return f.g().zoomSelector.zoomSwitch; },
          -24.0f, 1.0f, -90.0f, -6.0f, 0.01f, 10.0f, 25.0f, [] (const Settings& s) { return s.zoom; } },
        { "meter speed", [] (OpenEditor& f) -> LikeSwitchSlider& { return f.e().settingsPanel.monitorSpeedSwitch; },
          40.0f, 0.4f, 0.0f, 100.0f, 1.0f, 10.0f, 35.0f, [] (const Settings& s) { return s.speed; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OpenEditor f (2, 446.0f, true);
        seeded.write();
        auto& control = c.control (f);
        const auto width = (float) control.getWidth();
        const auto expected = [&] (float dx)
        {
            const auto v = c.start + c.sensitivity * (c.high - c.low) * dx / width;
            // Snaps to the nearest whole number of intervals counted from the low end of the
            // range.
            return c.low + c.interval * std::round ((v - c.low) / c.interval);
        };

        Gestures gestures;
        const juce::Point<float> from { 5.0f, 8.0f };
        control.mouseDown (gestures.event (control, from, leftButton(), from));
        control.mouseDrag (gestures.event (control, from.translated (c.firstStep, 0.0f), leftButton(), from));
        EditorTest::pumpMessages();
        // The last drag is not pumped before the release, so mouseUp runs before that drag's
        // asynchronous value arrives.
        control.mouseDrag (gestures.event (control, from.translated (c.lastStep, 0.0f), leftButton(), from));
        control.mouseUp (gestures.event (control, from.translated (c.lastStep, 0.0f), {}, from));
        EditorTest::pumpMessages();

        // The two steps must give different values; otherwise the test could not tell which one
        // was written.
        ASSERT_NE (expected (c.lastStep), expected (c.firstStep));
        EXPECT_NEAR (control.getValue(), expected (c.lastStep), 1.0e-4);
        EXPECT_NEAR (c.saved (Settings::read()), expected (c.lastStep), 1.0e-4);
        expectSettingsOf (f);
    }
}

TEST (EditorSettings, OtherChangesAndClosingWriteNothing)
{
    OpenEditor f (2, 500.0f, true);
    seeded.write();

    // A setting changed from outside a gesture, a host resize and a drag still held down.
    f.setProperty (MON_SPEED_ID, 77.0);
    // A host-style resize sets the size directly, without going through the corner.
    f.e().setSize (1060, 500);
    Gestures gestures;
    auto& corner = f.e().corner;
    // The drag has a press and a move but no release, so it is still held when the editor closes.
    corner.mouseDown (gestures.event (corner, { 4.0f, 4.0f }, leftButton(), { 4.0f, 4.0f }));
    corner.mouseDrag (gestures.event (corner, { 4.0f, 64.0f }, leftButton(), { 4.0f, 4.0f }));

    f.close();

    const auto file = Settings::read();
    EXPECT_FLOAT_EQ (file.height, seeded.height);
    EXPECT_FLOAT_EQ (file.speed, seeded.speed);
    EXPECT_FLOAT_EQ (file.zoom, seeded.zoom);
}

TEST (EditorSettings, PanelSwitchSetsTheMeterSpeed)
{
    OpenEditor f (2, 446.0f, true);
    auto& e = f.e();
    auto& speed = e.settingsPanel.monitorSpeedSwitch;

    EXPECT_EQ (speed.getName(), "MONITORS SPEED");
    EXPECT_EQ (speed.descLabel.getText(), "Monitor speed");
    EXPECT_EQ (speed.minValueLabel.getText(), "Slow");
    EXPECT_EQ (speed.maxValueLabel.getText(), "Fast");
    // The reset value and the starting value are both 40.
    EXPECT_FLOAT_EQ (speed.resetValue, 40.0f);
    EXPECT_DOUBLE_EQ (speed.getValue(), 40.0);

    const auto expectSpeed = [&] (double v)
    {
        EXPECT_DOUBLE_EQ ((double) f.property (MON_SPEED_ID), v);
        EXPECT_FLOAT_EQ (e.monitorSpeed, (float) v);
        // The expected release rate for speed v; one input meter and one output meter must both
        // carry it to within 1e-6.
        const auto rate = 0.204f * std::pow (10.0f, 0.022275f * (float) v - 2.2275f) + 0.0018313f;
        EXPECT_NEAR (f.g().gainMonitors.inputMeters[0].releaseRate, rate, 1.0e-6f);
        EXPECT_NEAR (f.g().gainMonitors.outputMeters[1].releaseRate, rate, 1.0e-6f);
    };

    // The number of undo descriptions is taken first, so the last check can show that no speed
    // change became undoable.
    const auto transactions = f.processor->undoManager.getUndoDescriptions().size();

    // A drag across the switch's whole width moves the speed by 40; shift makes it finer.
    Gestures gestures;
    // Dragging the full width to the right moves the speed from 40 to 80.
    gestures.drag (speed, { 5.0f, 8.0f }, (float) speed.getWidth(), 0.0f);
    EditorTest::pumpMessages();
    expectSpeed (80.0);
    EXPECT_FLOAT_EQ (Settings::read().speed, 80.0f);

    // The same distance to the left with shift moves it only from 80 to 76, a tenth of the plain
    // 40.
    gestures.drag (speed, { 5.0f, 8.0f }, -(float) speed.getWidth(), 0.0f, juce::ModifierKeys::shiftModifier);
    EditorTest::pumpMessages();
    expectSpeed (76.0);

    // The two end labels jump to the range ends; the setting is written with each.
    gestures.click (speed.minValueLabel, { 3.0f, 3.0f });
    // The label's release is also handed to the settings panel itself, with the label's event.
    e.settingsPanel.mouseUp (gestures.event (speed.minValueLabel, { 3.0f, 3.0f }, {}, { 3.0f, 3.0f }));
    EditorTest::pumpMessages();
    expectSpeed (0.0);
    EXPECT_FLOAT_EQ (Settings::read().speed, 0.0f);

    gestures.click (speed.maxValueLabel, { 3.0f, 3.0f });
    EditorTest::pumpMessages();
    expectSpeed (100.0);

    // Not undoable.
    EXPECT_EQ (f.processor->undoManager.getUndoDescriptions().size(), transactions);
}

TEST (EditorSettings, OpenPanelPicture)
{
    for (float s : EditorTest::scales)
    {
        OpenEditor f (2, 446.0f * s, true);
        // The toggle is set without notification and the panel is shown directly, so the picture
        // shows the open panel without any click.
        f.e().settingsButton.setToggleState (true, juce::dontSendNotification);
        f.e().settingsPanel.setVisible (true);

        const auto image = EditorTest::snapshot (f.e());
        EditorTest::writePng (image, "Editor/settings-panel-open-" + juce::String (s, 1));

        const auto panel = f.e().settingsPanel.getBounds();
        // A point one eighth of the way across the panel, at its vertical centre, must show the
        // editor background within a tolerance of 4.
        EXPECT_TRUE (EditorTest::isNear (image.getPixelAt (panel.getX() + panel.getWidth() / 8, panel.getCentreY()),
                                         _ZEPH_BACKGROUND, 4));
    }
}

TEST (EditorSettings, ASizeAndGraphStateSetByTheUserComeBackWhenTheEditorReopens)
{
    // Graph hidden (by the animation) before the drag or not; drags down, sideways and up.
    struct Case { bool hide; float dx, dy; };
    const Case cases[] { { false, 0.0f, 54.0f }, { false, 37.0f, 0.0f }, { true, 0.0f, 54.0f }, { true, 23.0f, 0.0f },
                         { false, 0.0f, -123.0f }, { true, 0.0f, 333.0f } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hide ? "hidden " : "shown ") + juce::String (c.dx) + ", " + juce::String (c.dy));
        OpenEditor f (2, 446.0f, true);
        Gestures gestures;

        if (c.hide)
        {
            // Hiding the graph starts the animation; forty vertical-blank callbacks run it until
            // the graph counts as hidden.
            f.setProperty (SHOW_GRAPH_ID, false);
            for (int i = 0; i < 40; ++i)
                f.g().showTimer.vBlankCallback();
            ASSERT_FALSE (f.g().showTimer.graphShown.load());
        }

        gestures.drag (f.e().corner, { 4.0f, 4.0f }, c.dx, c.dy);
        const auto size = f.e().getBounds();

        // The same processor keeps its state, so reopening reads back what the drag's release
        // wrote.
        f.close();
        f.open();

        // The constrainer rounds the width of a drag, the opening editor truncates it.
        EXPECT_EQ (f.e().getHeight(), size.getHeight());
        // A one-pixel difference in width is allowed for the rounding difference noted above.
        EXPECT_NEAR (f.e().getWidth(), size.getWidth(), 1);
        EXPECT_EQ (f.g().showTimer.graphShown.load(), ! c.hide);
        EXPECT_EQ (f.g().showGraphButton.getToggleState(), ! c.hide);
        EXPECT_FLOAT_EQ (f.e().layoutWidth, (float) f.e().getWidth());
        // The reopened constrainer's aspect ratio follows the graph state: 946/446 with the graph
        // shown, 636/446 with it hidden.
        EXPECT_NEAR (f.e().getConstrainer()->getFixedAspectRatio(), c.hide ? 636.0 / 446.0 : 946.0 / 446.0, 1.0e-6);
    }
}

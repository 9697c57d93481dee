// The editor's layout: the bounds of the controls and displays against the layout tables at
// scales 0.5, 1 and 2, with the graph shown (946 wide) and hidden (636 wide), in stereo and in
// mono; the z-order; the layout after a change of the bus layout; pictures of the whole editor.

#include "../Graph/GraphTestSupport.h"
#include "EditorTestSupport.h"

#include <thread>

using namespace EditorTest;

namespace
{
    struct Row
    {
        const char* what;
        std::function<juce::Component& (OpenEditor&)> component;
        float x, y, w, h;
    };

    // Bounds in the editor against the base rectangle at scale s, one pixel of tolerance for
    // sums of scaled terms that truncate a hair differently.
    void expectRows (OpenEditor& open, const std::vector<Row>& rows, float s, const juce::String& where)
    {
        for (const auto& row : rows)
        {
            const auto actual = boundsInEditor (open.e(), row.component (open));
            const auto expected = scaled (row.x, row.y, row.w, row.h, s);

            EXPECT_NEAR (actual.getX(), expected.getX(), 1) << row.what << " " << where;
            EXPECT_NEAR (actual.getY(), expected.getY(), 1) << row.what << " " << where;
            EXPECT_NEAR (actual.getWidth(), expected.getWidth(), 1) << row.what << " " << where;
            EXPECT_NEAR (actual.getHeight(), expected.getHeight(), 1) << row.what << " " << where;
        }
    }

    // Where things stand whatever the graph's state.
    std::vector<Row> panelRows()
    {
        return {
            { "input fader", [] (OpenEditor& o) -> juce::Component& { return o.g().inputGainSlider; }, 25, 78, 30, 317 },
            { "input fader text box", [] (OpenEditor& o) -> juce::Component& { return o.g().inputGainSlider.textBox; }, 15, 395, 50, 20 },
            { "output fader", [] (OpenEditor& o) -> juce::Component& { return o.g().outputGainSlider; }, 90, 78, 30, 317 },
            { "output caption", [] (OpenEditor& o) -> juce::Component& { return o.g().outputGainSlider.descLabel; }, 90, 64, 30, 14 },
            { "fader scale", [] (OpenEditor& o) -> juce::Component& { return o.g().volumeRuler; }, 55, 78, 35, 317 },
            { "input target", [] (OpenEditor& o) -> juce::Component& { return o.g().inputSliderTargetButton; }, 25, 405, 30, 16 },
            { "feedback", [] (OpenEditor& o) -> juce::Component& { return o.g().feedbackButton; }, 90, 405, 30, 16 },
            { "threshold", [] (OpenEditor& o) -> juce::Component& { return o.g().thresholdSlider; }, 170, 80, 70, 70 },
            { "threshold caption", [] (OpenEditor& o) -> juce::Component& { return o.g().thresholdSlider.descLabel; }, 170, 66, 70, 14 },
            { "threshold text box", [] (OpenEditor& o) -> juce::Component& { return o.g().thresholdSlider.textBox; }, 170, 150, 70, 20 },
            { "threshold start", [] (OpenEditor& o) -> juce::Component& { return o.g().thresholdSlider.minValueLabel; }, 165.4f, 143, 40, 11 },
            { "threshold end", [] (OpenEditor& o) -> juce::Component& { return o.g().thresholdSlider.maxValueLabel; }, 204.6f, 143, 40, 11 },
            { "ratio", [] (OpenEditor& o) -> juce::Component& { return o.g().ratioSlider; }, 280, 80, 70, 70 },
            { "knee", [] (OpenEditor& o) -> juce::Component& { return o.g().kneeSlider; }, 390, 80, 70, 70 },
            { "attack", [] (OpenEditor& o) -> juce::Component& { return o.g().attackSlider; }, 170, 190, 70, 70 },
            { "release", [] (OpenEditor& o) -> juce::Component& { return o.g().releaseSlider; }, 280, 190, 70, 70 },
            { "auto release", [] (OpenEditor& o) -> juce::Component& { return o.g().autoReleaseButton; }, 275, 176, 14, 14 },
            { "style", [] (OpenEditor& o) -> juce::Component& { return o.g().diodeSlider; }, 390, 190, 70, 70 },
            { "hold", [] (OpenEditor& o) -> juce::Component& { return o.g().holdSwitch; }, 286, 268, 60, 16 },
            { "hold text box", [] (OpenEditor& o) -> juce::Component& { return o.g().holdSwitch.textBox; }, 286, 284, 60, 20 },
            { "follower", [] (OpenEditor& o) -> juce::Component& { return o.g().followerSwitch; }, 395, 268, 60, 16 },
            { "side-chain frequency", [] (OpenEditor& o) -> juce::Component& { return o.g().scFilterFreqSlider; }, 170, 325, 70, 70 },
            { "filter type", [] (OpenEditor& o) -> juce::Component& { return o.g().scFilterTypeSwitch; }, 160, 405, 89, 16 },
            { "look-ahead", [] (OpenEditor& o) -> juce::Component& { return o.g().lookAheadSwitch; }, 395, 405, 60, 16 },
            { "look-ahead caption", [] (OpenEditor& o) -> juce::Component& { return o.g().lookAheadSwitch.descLabel; }, 380, 423, 90, 14 },
            { "look-ahead text box", [] (OpenEditor& o) -> juce::Component& { return o.g().lookAheadSwitch.textBox; }, 395, 421, 60, 20 },
            { "look-ahead button", [] (OpenEditor& o) -> juce::Component& { return o.g().lookAheadButton; }, 395, 405, 60, 16 },
            { "mix", [] (OpenEditor& o) -> juce::Component& { return o.g().mixSlider; }, 390, 325, 70, 70 },
            { "show graph", [] (OpenEditor& o) -> juce::Component& { return o.g().showGraphButton; }, 476, 190, 10, 110 },
            { "version", [] (OpenEditor& o) -> juce::Component& { return o.g().versionLabel; }, 63, 7, 110, 36 },
            { "on/off", [] (OpenEditor& o) -> juce::Component& { return o.g().bypassButton; }, 22, 7, 36, 36 },
        };
    }

    // The channel section stacks its rows one unscaled pixel apart.
    std::vector<Row> stereoRows (float s)
    {
        const auto h = std::nearbyint (16.0f * s), d = std::round (16.0f * s);
        const auto linkY = (std::nearbyint (328.0f * s) + h + 1.0f) / s;
        const auto balanceY = linkY + (h + 1.0f) / s;

        return {
            { "channel type", [] (OpenEditor& o) -> juce::Component& { return o.g().channelTypeButton; }, 285, 328, 60, 16 },
            { "channel link", [] (OpenEditor& o) -> juce::Component& { return o.g().channelLinkButton; }, 285, linkY, 60, 16 },
            { "balance", [] (OpenEditor& o) -> juce::Component& { return o.g().channelBalanceSwitch; }, 285, balanceY, 60, 16 },
            { "balance left tab", [] (OpenEditor& o) -> juce::Component& { return o.g().channelBalanceSwitch.leftLabel; },
              268, balanceY - (2.0f * d + 2.0f) / s, 16, (2.0f + 3.0f * d) / s },
            { "balance right tab", [] (OpenEditor& o) -> juce::Component& { return o.g().channelBalanceSwitch.rightLabel; },
              346, balanceY - (2.0f * d + 2.0f) / s, 16, (2.0f + 3.0f * d) / s },
            { "balance text box", [] (OpenEditor& o) -> juce::Component& { return o.g().channelBalanceSwitch.textBox; },
              269, balanceY + d / s, 92, 20 },
            { "channels caption", [] (OpenEditor& o) -> juce::Component& { return *o.e().channelsLabel; }, 268, 311, 94, 14 },
            { "side-chain source", [] (OpenEditor& o) -> juce::Component& { return o.g().scSourceButton; }, 268, 405, 47, 16 },
            { "audition", [] (OpenEditor& o) -> juce::Component& { return o.g().auditionButton; }, 316, 405, 46, 16 },
            { "side-chain caption", [] (OpenEditor& o) -> juce::Component& { return o.g().scSourceButton.captionLabel; }, 268, 388, 94, 14 },
        };
    }

    // The graph column and everything right of it, for a meter group starting at m and a
    // window of width W.
    std::vector<Row> columnRows (float m, float W, bool graphShown, float s)
    {
        // The zoom selector: six switch steps of 30 scaled pixels and one unscaled, the typed
        // entry and the margins, centred under the plot.
        const auto zw = 6.0f * (std::nearbyint (30.0f * s) + 1.0f) + std::nearbyint (50.0f * s)
                        + std::nearbyint (20.0f * s) + std::nearbyint (16.0f * s);
        const auto zx = 510.0f + (300.0f - (zw - std::nearbyint (20.0f * s) - std::nearbyint (16.0f * s)) / s) / 2.0f;

        std::vector<Row> rows {
            { "meters", [] (OpenEditor& o) -> juce::Component& { return o.g().gainMonitors; }, m, 97, 100, 301 },
            { "GR caption", [] (OpenEditor& o) -> juce::Component& { return o.g().gainMonitors.captionLabels[2]; }, m, 64, 30, 14 },
            { "IN caption", [] (OpenEditor& o) -> juce::Component& { return o.g().gainMonitors.captionLabels[0]; }, m + 35, 64, 30, 14 },
            { "OUT caption", [] (OpenEditor& o) -> juce::Component& { return o.g().gainMonitors.captionLabels[1]; }, m + 70, 64, 30, 14 },
            { "GR peak", [] (OpenEditor& o) -> juce::Component& { return o.g().gainMonitors.levelLabels[2]; }, m, 78, 30, 20 },
            { "output peak", [] (OpenEditor& o) -> juce::Component& { return o.g().gainMonitors.levelLabels[1]; }, m + 70, 78, 30, 20 },
            { "meter source", [] (OpenEditor& o) -> juce::Component& { return o.g().gainMonitors.inputMonitorSourceButton; }, m + 35, 405, 30, 16 },
            { "zoom readout", [] (OpenEditor& o) -> juce::Component& { return o.g().zoomLabel2; }, m, 401, 30, 24 },
            { "master", [] (OpenEditor& o) -> juce::Component& { return o.g().masterSlider; }, m + 75, 403, 20, 20 },
            { "master caption", [] (OpenEditor& o) -> juce::Component& { return o.g().masterSlider.descLabel; }, m + 60, 428, 50, 14 },
            { "corner", [] (OpenEditor& o) -> juce::Component& { return o.e().corner; }, W - 10, 436, 10, 10 },
        };

        if (graphShown)
        {
            rows.push_back ({ "logo", [] (OpenEditor& o) -> juce::Component& { return o.g().logo; }, W - 102, 15, 87, 25 });
            rows.push_back ({ "level history", [] (OpenEditor& o) -> juce::Component& { return o.g().audioVisualiser; }, 510, 98, 300, 300 });
            rows.push_back ({ "curve", [] (OpenEditor& o) -> juce::Component& { return o.g().graphRepresentation; }, 510, 98, 300, 300 });
            rows.push_back ({ "handles", [] (OpenEditor& o) -> juce::Component& { return o.g().graphHandles; }, 465, 53, 430, 390 });
            rows.push_back ({ "grid", [] (OpenEditor& o) -> juce::Component& { return o.g().graphWindow; }, 490, 78, 340, 340 });
            rows.push_back ({ "zoom selector", [] (OpenEditor& o) -> juce::Component& { return o.g().zoomSelector; }, zx, 405, zw / s, 16 });
            rows.push_back ({ "threshold value", [] (OpenEditor& o) -> juce::Component& { return o.g().graphHandles.thresholdHandle.valueLabel; }, 585, 55, 150, 26 });
        }
        else
        {
            // Hidden: the graph parts keep their open places, 310 narrower.
            rows.push_back ({ "logo", [] (OpenEditor& o) -> juce::Component& { return o.g().logo; }, W - 51, 1, 50, 50 });
            rows.push_back ({ "handles", [] (OpenEditor& o) -> juce::Component& { return o.g().graphHandles; }, 465, 53, 120, 390 });
            rows.push_back ({ "grid", [] (OpenEditor& o) -> juce::Component& { return o.g().graphWindow; }, 490, 78, 30, 340 });
        }

        return rows;
    }

    juce::String where (float s, bool graph, int channels)
    {
        return "at scale " + juce::String (s) + (graph ? " with" : " without") + " the graph, "
               + juce::String (channels) + " channel(s)";
    }
}

//==============================================================================
TEST (EditorLayout, BoundsFollowTheTablesAtEveryScaleAndWidth)
{
    for (const bool graph : { true, false })
        for (const auto s : scales)
        {
            OpenEditor open (2, 446.0f * s, graph);
            const auto W = graph ? 946.0f : 636.0f;

            EXPECT_NEAR (open.e().getWidth(), W * s, 1.0f);
            EXPECT_NEAR (open.e().getHeight(), 446.0f * s, 1.0f);
            EXPECT_NEAR (open.e().guiScale, s, 1e-4f);

            expectRows (open, panelRows(), s, where (s, graph, 2));
            expectRows (open, stereoRows (s), s, where (s, graph, 2));
            expectRows (open, columnRows (W - 114.0f, W, graph, s), s, where (s, graph, 2));

            // The threshold marker reaches one pixel beyond the input column at both ends.
            const auto marker = boundsInEditor (open.e(), open.g().thresholdMonitorThumb);
            EXPECT_EQ (marker.getY(), (int) (98.0f * s - 1.0f));
            EXPECT_EQ (marker.getHeight(), (int) (301.0f * s + 2.0f));
        }
}

TEST (EditorLayout, DoubleHeightDoublesEveryRectangle)
{
    OpenEditor open (2, 892.0f);
    EXPECT_EQ (open.g().thresholdSlider.textBox.getBounds(), juce::Rectangle<int> (340, 300, 140, 40));
    EXPECT_EQ (open.e().getBounds().getWidth(), 1892);
}

TEST (EditorLayout, MonoHasNoChannelSection)
{
    for (const auto s : scales)
    {
        OpenEditor open (1, 446.0f * s);
        auto& e = open.e();
        auto& g = open.g();

        for (juce::Component* c : { (juce::Component*) &g.channelTypeButton, (juce::Component*) &g.channelLinkButton,
                                    (juce::Component*) &g.channelBalanceSwitch, (juce::Component*) &g.channelBalanceSwitch.leftLabel })
            EXPECT_NE (c->getParentComponent(), &e);

        EXPECT_EQ (e.channelsLabel, nullptr);

        const std::vector<Row> rows {
            { "side-chain source", [] (OpenEditor& o) -> juce::Component& { return o.g().scSourceButton; }, 283, 331, 60, 20 },
            { "audition", [] (OpenEditor& o) -> juce::Component& { return o.g().auditionButton; }, 283, 352, 60, 34 },
            { "meter source", [] (OpenEditor& o) -> juce::Component& { return o.g().gainMonitors.inputMonitorSourceButton; }, 867, 405, 30, 16 },
        };

        expectRows (open, rows, s, where (s, true, 1));

        // The pair reads as one group standing on end.
        EXPECT_EQ (g.scSourceButton.buttonLAF->roundedCorners, (std::array<bool, 4> { true, true, false, false }));
        EXPECT_EQ (g.auditionButton.buttonLAF->roundedCorners, (std::array<bool, 4> { false, false, true, true }));
    }
}

TEST (EditorLayout, ChildrenInTheirZOrder)
{
    OpenEditor open;
    auto& e = open.e();
    auto& g = open.g();

    auto indexOf = [&e] (juce::Component& c) { return e.getIndexOfChildComponent (&c); };

    // Back to front, as added (always-on-top children aside).
    const std::vector<juce::Component*> order {
        &g.logo, &g.inputGainSlider, &g.volumeRuler, &g.thresholdSlider, &g.ratioSlider.infinityLabel, &g.holdSwitch,
        &g.scFilterTypeSwitch, &g.scFilterButton, &g.channelTypeButton, &g.channelBalanceSwitch, e.channelsLabel.get(),
        &g.scSourceButton, &g.lookAheadSwitch, &g.lookAheadButton, &g.mixSlider, &g.audioVisualiser, &g.graphRepresentation,
        &g.graphHandles, &g.gainMonitors, &g.versionLabel, &g.bypassButton, &g.masterSlider, &e.undoButton, &e.helpButton,
    };

    for (size_t i = 1; i < order.size(); ++i)
        EXPECT_LT (indexOf (*order[i - 1]), indexOf (*order[i])) << i;

    EXPECT_FALSE (e.settingsPanel.isVisible());
    EXPECT_TRUE (e.corner.isVisible());
}

// A host that changes the bus layout while the editor is open gets the editor rebuilt for the
// new channel count: the channel section goes in mono and comes back in stereo.
TEST (EditorLayout, RebuiltAfterABusLayoutChange)
{
    OpenEditor open;
    auto& p = *open.processor;
    auto& g = open.g();

    const auto setLayout = [&p] (const juce::AudioChannelSet& set) { changeLayout (p, set); };

    setLayout (juce::AudioChannelSet::mono());
    EXPECT_EQ (open.e().channelsLabel, nullptr);
    EXPECT_EQ (g.channelTypeButton.getParentComponent(), nullptr);
    EXPECT_EQ (boundsInEditor (open.e(), g.auditionButton), juce::Rectangle<int> (283, 352, 60, 34));

    // Unbound in mono: the host's changes no longer reach the buttons.
    open.hostSets (CHAN_TYPE_ID_16, 1.0f);
    EXPECT_FALSE (g.channelTypeButton.getToggleState());

    setLayout (juce::AudioChannelSet::stereo());
    ASSERT_NE (open.e().channelsLabel, nullptr);
    EXPECT_EQ (open.e().channelsLabel->getText(), "CHANNELS");
    EXPECT_EQ (g.channelTypeButton.getParentComponent(), &open.e());

    // Bound again, and its reaction has run: the tabs read mid and side.
    EXPECT_TRUE (g.channelTypeButton.getToggleState());
    EXPECT_EQ (g.channelBalanceSwitch.leftLabel.getText(), "MID");
    EXPECT_EQ (boundsInEditor (open.e(), g.auditionButton), juce::Rectangle<int> (316, 405, 46, 16));
}

// A host that prepares the processor on a thread of its own: the editor's rebuild waits for the
// message thread, where its controls live.
TEST (EditorLayout, RebuiltOnTheMessageThreadWhenPreparedElsewhere)
{
    OpenEditor open;
    auto& p = *open.processor;

    std::thread host ([&p]
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (juce::AudioChannelSet::mono());
        layout.inputBuses.add (juce::AudioChannelSet::disabled());
        layout.outputBuses.add (juce::AudioChannelSet::mono());
        p.releaseResources();
        p.setBusesLayout (layout);
        p.prepareToPlay (44100.0, 256);
    });

    host.join();

    // Nothing has been touched off the message thread.
    EXPECT_NE (open.e().channelsLabel, nullptr);
    EXPECT_TRUE (ControlsTest::pumpUntil ([&open] { return open.e().channelsLabel == nullptr; }));
    EXPECT_EQ (boundsInEditor (open.e(), open.g().auditionButton), juce::Rectangle<int> (283, 352, 60, 34));
}

// The meter column of an editor whose buses changed while it was open, against an editor opened
// with the new width, both then fed the same levels: bars, tracks, peak labels and captions
// match. The grid rulers are set aside: each keeps the channel count it was built with, so its
// lines keep the old width's bands.
TEST (EditorLayout, MeterColumnAfterABusChangeMatchesAFreshEditor)
{
    GraphTest::FakeDisplayClock clock;
    const auto set = [] (int channels) { return channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo(); };

    for (const auto& [from, to] : { std::pair<int, int> { 2, 1 }, { 1, 2 } })
    {
        const auto name = juce::String (from) + "-to-" + juce::String (to) + "-channels";
        OpenEditor fresh (to, 446.0f, true);
        OpenEditor changed (from, 446.0f, true);
        snapshot (changed.e());
        changeLayout (*changed.processor, set (to));
        pumpMessages();

        // A first refresh takes in the new preparation; then one frame of known levels.
        auto refreshBoth = [&]
        {
            clock.advance (1000.0 / 60.0);
            fresh.g().gainMonitors.refresh();
            changed.g().gainMonitors.refresh();
        };

        refreshBoth();
        for (auto* open : { &fresh, &changed })
            GraphTest::feedMeters (*open->processor, GraphTest::dbToAmp (-6.0), GraphTest::dbToAmp (-12.0),
                                   GraphTest::dbToAmp (-9.0), 1, to);
        refreshBoth();

        // Built with the old count, the rulers keep it.
        for (int r = 0; r < 3; ++r)
        {
            EXPECT_EQ (changed.g().gainMonitors.rulers[r].channelCount, from) << name;
            changed.g().gainMonitors.rulers[r].setVisible (false);
            fresh.g().gainMonitors.rulers[r].setVisible (false);
        }

        // Captions, peak labels, meters, source toggle and master knob: m = 832 with the graph.
        const juce::Rectangle<int> column { 832, 64, 100, 446 - 64 };
        const auto shown = snapshot (changed.e()).getClippedImage (column);
        const auto expected = snapshot (fresh.e()).getClippedImage (column);
        writePng (shown, "Editor/meters-after-bus-change-" + name);

        juce::Point<int> where;
        EXPECT_LE (largestDifference (shown, expected, where), 2)
            << name << ": the meter column differs from a fresh editor's at " << (where + column.getPosition()).toString();

        // And it shows the levels: the input bar yellow-green at -12 dB (y 98 + 150), the output
        // bar empty above -12 dB.
        const auto& meters = changed.g().gainMonitors;
        const auto inX = (int) meters.inputMeters[0].track.getStartX();
        const auto outX = (int) meters.outputMeters[to - 1].track.getStartX();
        EXPECT_FALSE (isNear (shown.getPixelAt (inX, 98 + 150 - 64), _ZEPH_BACKGROUND, 30)) << name;
        EXPECT_TRUE (isNear (shown.getPixelAt (outX, 98 + 100 - 64), _ZEPH_BACKGROUND, 30)) << name;
        EXPECT_EQ (meters.levelLabels[0].getText(), "-6.00") << name;
    }
}

// Resizing by the host: the scale follows the height, the layout follows the scale.
TEST (EditorLayout, HostResizeRescales)
{
    OpenEditor open;
    auto& e = open.e();

    e.setSize (1419, 669);
    EXPECT_NEAR (e.guiScale, 1.5f, 1e-3f);
    EXPECT_NEAR (GlobalParams::getInstance().guiScale, 1.5f, 1e-3f);
    expectRows (open, panelRows(), 1.5f, "after the host's resize");

    // The limits and the aspect ratio the host must keep.
    auto* constrainer = e.getConstrainer();
    ASSERT_NE (constrainer, nullptr);
    EXPECT_EQ (constrainer->getMinimumWidth(), 318);
    EXPECT_EQ (constrainer->getMaximumHeight(), 892);
    EXPECT_NEAR (constrainer->getFixedAspectRatio(), 946.0 / 446.0, 1e-4);
}

// A host that sets the window's size without asking first (the wrapper hands the editor the
// host's rectangle as it is): the editor takes the largest size inside it that the limits and
// the layout's aspect ratio allow, as it answers a host that asks, so that the layout its scale
// makes fits the window.
TEST (EditorLayout, AHostSizeTheLimitsOrTheRatioDoNotAllowEndsAtOneTheyDo)
{
    struct Case { bool graph; int w, h; int expectedW, expectedH; };
    const Case cases[] {
        { true, 946, 600, 946, 446 },    // taller only: the width holds it
        { true, 1100, 446, 946, 446 },   // wider only: the height holds it
        { true, 2000, 1000, 1892, 892 }, // beyond the largest size
        { true, 300, 150, 473, 223 },    // below the smallest
        { false, 1000, 1000, 1000, 701 },
        { false, 2000, 500, 713, 500 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.graph ? "shown " : "hidden ") + juce::String (c.w) + " x " + juce::String (c.h));
        OpenEditor open (2, 446.0f, c.graph);
        auto& e = open.e();
        e.setSize (c.w, c.h);

        EXPECT_NEAR (e.getWidth(), c.expectedW, 1);
        EXPECT_NEAR (e.getHeight(), c.expectedH, 1);

        // The layout at the scale of the height fills the window and no more.
        const auto s = e.guiScale;
        EXPECT_FLOAT_EQ (s, (float) e.getHeight() * 0.0022421526f);
        EXPECT_NEAR ((float) e.getWidth(), (c.graph ? 946.0f : 636.0f) * s, 1.0f);
        EXPECT_FLOAT_EQ (e.layoutWidth, (float) e.getWidth());

        auto& meters = open.g().gainMonitors;
        EXPECT_LE (boundsInEditor (e, meters).getRight(), e.getWidth());
        EXPECT_LE (open.g().logo.getRight(), e.getWidth());
        EXPECT_LE (e.corner.getRight(), e.getWidth());
        EXPECT_LE (e.corner.getBottom(), e.getHeight());

        // The rightmost meter caption is drawn inside the picture.
        const auto image = snapshot (e);
        writePng (image, "Editor/host-size-" + juce::String (c.graph ? "graph-" : "nograph-") + juce::String (c.w) + "x" + juce::String (c.h));
        auto caption = boundsInEditor (e, meters.captionLabels[0]);

        for (auto& label : meters.captionLabels)
            if (boundsInEditor (e, label).getX() > caption.getX())
                caption = boundsInEditor (e, label);

        if (! image.getBounds().contains (caption))
        {
            ADD_FAILURE() << "caption at " << caption.toString() << " outside the window";
            continue;
        }

        int ink = 0;

        for (int y = caption.getY(); y < caption.getBottom(); ++y)
            for (int x = caption.getX(); x < caption.getRight(); ++x)
                ink += isNear (image.getPixelAt (x, y), _ZEPH_BACKGROUND, 40) ? 0 : 1;

        EXPECT_GT (ink, 0);
    }
}

// A host that asks the wrapper first gets sizes rounded up to whole pixels; the editor keeps
// every one of them as it is.
TEST (EditorLayout, ASizeAHostAskedForIsKept)
{
    // The wrapper's answer to a host's proposal (its size check, in single precision, rounded
    // up to the smallest whole rectangle).
    const auto answer = [] (const juce::ComponentBoundsConstrainer& c, int proposedW, int proposedH)
    {
        const auto minW = (float) c.getMinimumWidth(), maxW = (float) c.getMaximumWidth();
        const auto minH = (float) c.getMinimumHeight(), maxH = (float) c.getMaximumHeight();
        auto w = juce::jlimit (minW, maxW, (float) proposedW);
        auto h = juce::jlimit (minH, maxH, (float) proposedH);
        const auto ratio = (float) c.getFixedAspectRatio();

        if (w / h > ratio)
        {
            w = h * ratio;
            if (w > maxW || w < minW) { w = juce::jlimit (minW, maxW, w); h = w / ratio; }
        }
        else
        {
            h = w / ratio;
            if (h > maxH || h < minH) { h = juce::jlimit (minH, maxH, h); w = h * ratio; }
        }

        return juce::Rectangle<float> (w, h).getSmallestIntegerContainer();
    };

    for (const bool graph : { true, false })
    {
        OpenEditor open (2, 446.0f, graph);
        auto& e = open.e();

        for (int h = 200; h <= 920; h += 3)
            for (const int dw : { -40, 0, 1, 40 })
            {
                const auto asked = answer (*e.getConstrainer(), (int) ((float) h * (graph ? 946.0f : 636.0f) / 446.0f) + dw, h);
                e.setSize (asked.getWidth(), asked.getHeight());
                ASSERT_EQ (e.getBounds(), asked) << (graph ? "shown" : "hidden");
            }
    }
}

// The level bars' colours run red, yellow, green over a span the scale sets: the gradient
// follows the layout's length at opening and after every resize, not only after a zoom change.
TEST (EditorLayout, MeterBarGradientFollowsTheScale)
{
    for (const auto s : { 0.5f, 2.0f })
    {
        OpenEditor open (2, 446.0f * s);
        auto& meters = open.g().gainMonitors;

        auto expectSpan = [&meters] (float scale, const char* when)
        {
            // Zoom -24: red at 6 s, green at 6 s x 684 / 24 = 171 s.
            const auto& gradient = meters.barGradient;
            EXPECT_NEAR (gradient.point1.y, 6.0f * scale, 1.0e-3f) << "scale " << scale << ", " << when;
            EXPECT_NEAR (gradient.point2.y, 171.0f * scale, 1.0e-2f) << "scale " << scale << ", " << when;
            EXPECT_EQ (gradient.getColourAtPosition (0.5), ZEPH_YELLOW) << "scale " << scale << ", " << when;
        };

        expectSpan (s, "at opening");

        // The host resizes it to scale 1.5.
        open.e().setSize ((int) (946.0f * 1.5f), (int) (446.0f * 1.5f));
        expectSpan (open.e().guiScale, "after a resize");

        // What a person sees: a full bar is yellow halfway down the gradient's span, green below it.
        meters.inputMeters[0].updateMonitor (1.0f, 0.0f);
        const auto image = snapshot (meters);
        const auto x = (int) meters.inputMeters[0].track.getStartX();
        const auto halfway = 88.5f * open.e().guiScale;
        EXPECT_TRUE (isNear (image.getPixelAt (x, (int) halfway), ZEPH_YELLOW, 24)) << "scale " << s;
        EXPECT_GT (image.getPixelAt (x, (int) (200.0f * open.e().guiScale)).getGreen(),
                   image.getPixelAt (x, (int) (200.0f * open.e().guiScale)).getRed()) << "scale " << s;
    }
}

//==============================================================================
TEST (EditorLayout, Pictures)
{
    for (const bool graph : { true, false })
        for (const auto s : scales)
        {
            OpenEditor open (2, 446.0f * s, graph);
            const auto image = snapshot (open.e());
            writePng (image, "Editor/editor-" + juce::String (s, 1) + (graph ? "-graph" : "-nograph"));

            // Background and header band where the geometry puts them; the left channel tab.
            EXPECT_TRUE (isNear (image.getPixelAt ((int) (140 * s), (int) (300 * s)), _ZEPH_BACKGROUND, 3));
            EXPECT_TRUE (isNear (image.getPixelAt ((int) (200 * s), (int) (45 * s)), HEADER_BACKGROUND, 3));
            EXPECT_FALSE (isNear (image.getPixelAt ((int) (272 * s), (int) (350 * s)), _ZEPH_BACKGROUND, 3));
        }

    // In mono no channel section: background where the left channel tab stands in stereo.
    OpenEditor mono (1);
    const auto image = snapshot (mono.e());
    writePng (image, "Editor/editor-mono");
    EXPECT_TRUE (isNear (image.getPixelAt (272, 350), _ZEPH_BACKGROUND, 3));
}

// What the host hears from the open editor: every gesture a user makes on a control, a switch,
// a button or a graph handle closes every change gesture it opens, and every value it sends
// arrives while its gesture is open, with the messages the gesture posted delivered as a
// running message loop would deliver them.

#include "EditorTestSupport.h"

#include <map>

using namespace EditorTest;

namespace
{
    // The host's side of every parameter: open gestures, and values that came outside one.
    struct HostSide : public juce::AudioProcessorParameter::Listener
    {
        // Copies the processor's parameter list so that the destructor removes the listener from
        // exactly the parameters it was added to.
        explicit HostSide (juce::AudioProcessor& p) : parameters (p.getParameters())
        {
            for (auto* q : parameters)
                q->addListener (this);
        }

        // Each test declares its HostSide after its OpenEditor, so it is destroyed first and
        // detaches while the parameters still exist.
        ~HostSide() override
        {
            for (auto* q : parameters)
                q->removeListener (this);
        }

        // Every value counts towards changes. std::map's operator[] starts an unseen index at 0,
        // so a value with no gesture open on its parameter, or after an end that had no begin,
        // counts as outside.
        void parameterValueChanged (int index, float) override
        {
            ++changes;

            if (open[index] <= 0)
                ++outside[index];
        }

        // A begin adds one and an end takes one away, so a balanced gesture returns to 0. begins
        // counts only starts, which the wheel-at-the-end test reads.
        void parameterGestureChanged (int index, bool starting) override
        {
            open[index] += starting ? 1 : -1;
            begins += starting ? 1 : 0;
        }

        // Checks what one user gesture left behind and starts afresh.
        void expectClean (const juce::String& gesture)
        {
            // Keys come from getParameterIndex so they match the index the listener callbacks
            // receive. A positive count means a begin without its end; a negative one means an end
            // without a begin.
            for (auto* q : parameters)
            {
                const auto i = q->getParameterIndex();
                EXPECT_EQ (open[i], 0) << gesture << ": " << q->getName (40) << " gesture left open";
                EXPECT_EQ (outside[i], 0) << gesture << ": " << q->getName (40) << " changed outside a gesture";
            }

            // Only the per-parameter maps are cleared, so each check covers one gesture, while
            // changes and begins keep adding up across the test.
            open.clear();
            outside.clear();
        }

        juce::Array<juce::AudioProcessorParameter*> parameters;
        std::map<int, int> open, outside;
        int changes = 0;
        int begins = 0;
    };

    // Constructed mouse events on a clock well past every press so far.
    struct Hand
    {
        // Every event carries clock.nowMs as its time. press moves it on by a second and each
        // wheel step by 50 ms, unless a test moves it itself.
        ControlsTest::FakeClock clock;

        Hand() { clock.nowMs = juce::Time::currentTimeMillis() + 100'000; }

        // down decides whether the left button is added to mods. release passes false, so its
        // event has no button held, as a real mouse-up would. pressedAt is reported as the
        // mouse-down position.
        juce::MouseEvent at (juce::Component& c, juce::Point<float> p, int mods = 0, bool down = true)
        {
            const juce::Time time (clock.nowMs);
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p,
                                     down ? leftButton (mods) : juce::ModifierKeys (mods), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &c, &c, time, pressedAt, time, 1, false);
        }

        // Pumping after each event delivers whatever the component posted before the next event
        // arrives, as a running loop would.
        void press (juce::Component& c, juce::Point<float> p, int mods = 0)
        {
            clock.nowMs += 1000;
            pressedAt = p;
            c.mouseDown (at (c, p, mods));
            pumpMessages();
        }

        void drag (juce::Component& c, juce::Point<float> p, int mods = 0) { c.mouseDrag (at (c, p, mods)); pumpMessages(); }
        void release (juce::Component& c, juce::Point<float> p, int mods = 0) { c.mouseUp (at (c, p, mods, false)); pumpMessages(); }

        // The drag and the release land on the same point, so a zero offset makes this a plain
        // click.
        void dragBy (juce::Component& c, juce::Point<float> from, juce::Point<float> by, int mods = 0)
        {
            press (c, from, mods);
            drag (c, from + by, mods);
            release (c, from + by, mods);
        }

        void click (juce::Component& c, juce::Point<float> p, int mods = 0) { dragBy (c, p, {}, mods); }

        // Two steps in opposite directions, then an exit. Whatever gesture the wheel opened must
        // be closed once the exit is handled, because expectClean follows.
        void wheelThenLeave (juce::Component& c, juce::Point<float> p)
        {
            for (const float delta : { 0.5f, -0.2f })
            {
                clock.nowMs += 50;
                c.mouseWheelMove (at (c, p, 0, false), { 0.0f, delta, false, false, false });
                pumpMessages();
            }

            c.mouseExit (at (c, p, 0, false));
            pumpMessages();
        }

        juce::Point<float> pressedAt;
    };

    // Local coordinates, since the constructed events are addressed to the component itself.
    juce::Point<float> centreOf (juce::Component& c) { return c.getLocalBounds().getCentre().toFloat(); }
}

TEST (HostGestures, EveryGestureClosesWhatItOpensAndSendsItsValuesInsideIt)
{
    OpenEditor open;
    auto& g = open.g();

    // The switches find their segments at their first paint; the side-chain filter is on so
    // its type switch takes clicks.
    snapshot (open.e());
    open.hostSets (FILTER_ON_OFF_ID_15, 1.0f);
    pumpMessages();

    // Created only after the paint and the filter switch-on, so the host sets made in setup are
    // not counted.
    HostSide host (*open.processor);
    Hand hand;
    constexpr int command = juce::ModifierKeys::commandModifier;

    // The three switches at the end are MySliders too, so they go through the same sequence as the
    // knobs and faders.
    MySlider* sliders[] { &g.inputGainSlider, &g.outputGainSlider, &g.thresholdSlider, &g.ratioSlider, &g.kneeSlider,
                          &g.attackSlider, &g.releaseSlider, &g.diodeSlider, &g.scFilterFreqSlider, &g.mixSlider,
                          &g.masterSlider, &g.holdSwitch, &g.channelBalanceSwitch, &g.lookAheadSwitch };

    for (auto* slider : sliders)
    {
        auto& s = *slider;
        const auto c = centreOf (s);
        const auto name = s.getName();

        // Each drag moves 15 pixels right and 15 up from the centre.
        hand.dragBy (s, c, { 15.0f, -15.0f });
        host.expectClean (name + " drag");

        hand.dragBy (s, c, { 15.0f, -15.0f }, command);
        host.expectClean (name + " command-click");

        // A double click whose second press moves a pixel.
        hand.click (s, c);
        // Calling mouseDown directly skips press's one-second step, so the second press comes 100
        // ms after the first click, and pressedAt stays at the centre while the drag moves 3
        // pixels up.
        hand.clock.nowMs += 100;
        s.mouseDown (hand.at (s, c));
        hand.drag (s, c + juce::Point<float> (0.0f, -3.0f));
        hand.release (s, c + juce::Point<float> (0.0f, -3.0f));
        host.expectClean (name + " double click");

        hand.wheelThenLeave (s, c);
        host.expectClean (name + " wheel");

        // Sets the maximum's text without notifying, then calls the handler the label would call,
        // so only the entry itself reaches the parameter.
        s.textBox.setText (s.getTextFromValue (s.getMaximum()), juce::dontSendNotification);
        s.labelTextChanged (&s.textBox);
        pumpMessages();
        host.expectClean (name + " typed entry");

        // Each range-end label gets only a press, a second apart, with no release; any gesture
        // must close within that press.
        for (auto* label : { &s.minValueLabel, &s.maxValueLabel })
        {
            hand.clock.nowMs += 1000;
            label->mouseDown (hand.at (*label, { 1.0f, 1.0f }));
            pumpMessages();
        }

        host.expectClean (name + " range-end labels");
    }

    for (auto* button : { &g.feedbackButton, &g.autoReleaseButton, &g.channelTypeButton, &g.channelLinkButton, &g.bypassButton })
    {
        hand.click (*button, centreOf (*button));
        host.expectClean (button->getName() + " click");
    }

    // The shares run 10%, 50%, 90% and then 10% again, so the last click crosses back over the
    // width to the first segment.
    for (SwitchSlider* clickSwitch : { (SwitchSlider*) &g.followerSwitch, (SwitchSlider*) &g.scFilterTypeSwitch })
        for (const float share : { 0.1f, 0.5f, 0.9f, 0.1f })
        {
            hand.click (*clickSwitch, { (float) clickSwitch->getWidth() * share, (float) clickSwitch->getHeight() / 2.0f });
            host.expectClean (clickSwitch->getName() + " click at " + juce::String (share));
        }

    auto& dot = g.graphHandles.thresholdHandle;
    // Pressed at the centre of the handle's drawn dot, not of the component, then dragged 20
    // pixels left and down.
    hand.dragBy (dot, dot.handleBounds.getCentre(), { -20.0f, 20.0f });
    host.expectClean ("threshold dot drag");
    hand.wheelThenLeave (dot, dot.handleBounds.getCentre());
    host.expectClean ("threshold dot wheel");

    auto& lines = g.graphHandles.ratioHandle;
    // A point 2% of the way along the upper line, so the press lands on the line itself.
    const auto onLine = lines.upperLine.getPointAlongLineProportionally (0.02f);
    hand.dragBy (lines, onLine, { 20.0f, 20.0f });
    host.expectClean ("ratio line drag");
    hand.wheelThenLeave (lines, onLine);
    host.expectClean ("ratio line wheel");

    auto& knee = g.graphHandles.kneeHandle;
    // Pressed at a fixed point (100, 100) of the handle component.
    hand.dragBy (knee, { 100.0f, 100.0f }, { 0.0f, -20.0f });
    host.expectClean ("knee handle drag");

    auto& marker = g.thresholdMonitorThumb;
    hand.dragBy (marker, { 5.0f, 5.0f }, { 0.0f, 30.0f });
    host.expectClean ("threshold marker drag");

    auto& infinity = g.ratioSlider.infinityLabel;
    hand.clock.nowMs += 1000;
    // A press alone, like the range-end labels.
    infinity.mouseDown (hand.at (infinity, { 1.0f, 1.0f }));
    pumpMessages();
    host.expectClean ("infinity label");

    // The gestures did reach the host.
    EXPECT_GT (host.changes, 60);
}

// A wheel turned outward at either end of a knob's or fader's range moves nothing, so it must
// not touch the parameter either: no gesture, fine step or not.
TEST (HostGestures, AWheelAtTheEndOfTheRangeOpensNoGesture)
{
    OpenEditor open;
    auto& g = open.g();
    HostSide host (*open.processor);
    Hand hand;

    // Only the knobs and faders; the switches are left out here.
    MySlider* sliders[] { &g.inputGainSlider, &g.outputGainSlider, &g.thresholdSlider, &g.ratioSlider, &g.kneeSlider,
                          &g.attackSlider, &g.releaseSlider, &g.diodeSlider, &g.scFilterFreqSlider, &g.mixSlider,
                          &g.masterSlider };

    for (auto* slider : sliders)
    {
        auto& s = *slider;
        const auto c = centreOf (s);

        // Both ends, each with and without shift, which gives four wheel turns per slider.
        for (const bool top : { false, true })
            for (const int mods : { 0, (int) juce::ModifierKeys::shiftModifier })
            {
                const auto end = top ? s.getMaximum() : s.getMinimum();
                // Parking the slider at the end sends values with no gesture open, so outside and
                // begins are reset afterwards and only the wheel's effect is measured.
                s.setValue (end, juce::sendNotificationSync);
                pumpMessages();
                host.outside.clear();
                host.begins = 0;
                const auto before = s.getValue();   // the end as the knob holds it

                hand.clock.nowMs += 50;
                // The wheel turns outward: up (+0.5) at the maximum and down (−0.5) at the
                // minimum.
                s.mouseWheelMove (hand.at (s, c, mods, false), { 0.0f, top ? 0.5f : -0.5f, false, false, false });
                pumpMessages();

                const auto what = s.getName() + (top ? " at its end" : " at its start") + (mods != 0 ? ", shift" : "");
                EXPECT_EQ (s.getValue(), before) << what;
                EXPECT_EQ (host.begins, 0) << what;

                // The exit comes before the check, so a gesture closed only on leaving would still
                // show in begins, while a value sent would show as outside.
                s.mouseExit (hand.at (s, c, 0, false));
                pumpMessages();
                host.expectClean (what);
            }
    }
}

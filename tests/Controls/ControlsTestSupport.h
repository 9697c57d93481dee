#pragma once

#include "TestImages.h"

// Helpers of the controls tests: mouse events without a display, a message pump, a small
// processor with a parameter state and an undo manager, an injectable clock and clipboard,
// and PNG output into the build folder.

#include "Controls/GlobalParams.h"
#include "Controls/MySlider.h"
#include "Controls/ZephClipboard.h"
#include "Controls/ZephClock.h"

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace juce
{
    // The Linux message loop's own dispatcher: lets a test deliver asynchronous updates and
    // timer callbacks without a running message loop.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace ControlsTest
{
    // Delivers every message already posted.
    inline void pumpMessages()
    {
        for (int i = 0; i < 10000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
        {
        }
    }

    // Delivers messages until `condition` holds or the time runs out; returns the condition.
    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMs = 3000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;

            pumpMessages();
            juce::Thread::sleep (2);
        }

        return true;
    }

    //==============================================================================
    struct Mouse
    {
        juce::Component& target;
        juce::int64 timeMs = 1'000'000;

        juce::MouseEvent event (juce::Point<float> position, juce::ModifierKeys mods = {}, juce::int64 atMs = -1,
                                juce::Point<float> downPosition = {}) const
        {
            const juce::Time time (atMs < 0 ? timeMs : atMs);
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &target, &target, time, downPosition, time, 1, false);
        }

        juce::MouseEvent at (float x, float y, juce::ModifierKeys mods = {}) const
        {
            return event ({ x, y }, mods);
        }
    };

    inline juce::ModifierKeys leftButton (int extra = 0)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | extra);
    }

    inline juce::MouseWheelDetails wheel (float deltaY, float deltaX = 0.0f, bool reversed = false)
    {
        juce::MouseWheelDetails details;
        details.deltaX = deltaX;
        details.deltaY = deltaY;
        details.isReversed = reversed;
        details.isSmooth = false;
        details.isInertial = false;
        return details;
    }

    //==============================================================================
    // A clock the test moves by hand; restores the wall clock when it goes.
    struct FakeClock
    {
        juce::int64 nowMs = 1'000'000;

        FakeClock()  { ZephClock::setSource ([this] { return nowMs; }); }
        ~FakeClock() { ZephClock::setSource ({}); }
    };

    // A clipboard held in memory; restores the system clipboard when it goes.
    struct FakeClipboard
    {
        juce::String content;

        FakeClipboard()
        {
            ZephClipboard::setBackend ({ [this] (const juce::String& t) { content = t; }, [this] { return content; } });
        }

        ~FakeClipboard() { ZephClipboard::setBackend ({}); }
    };

    // Sets the GUI scale for one test and restores it.
    struct ScopedGuiScale
    {
        float previous;

        explicit ScopedGuiScale (float s) : previous (GlobalParams::getInstance().guiScale)
        {
            GlobalParams::getInstance().guiScale = s;
        }

        ~ScopedGuiScale() { GlobalParams::getInstance().guiScale = previous; }
    };

    //==============================================================================
    inline const juce::String gainID { "GAIN_ID" };
    inline const juce::String thresholdID { "THRESHOLD_ID" };
    inline const juce::String switchID { "SWITCH_ID" };
    inline const juce::String timeProperty { "TIME_PROPERTY" };
    inline const juce::String flagProperty { "FLAG_PROPERTY" };

    // A processor with three parameters, two state properties and an undo manager; it counts
    // what the host would see.
    class TestProcessor : public juce::AudioProcessor,
                          private juce::AudioProcessorListener
    {
    public:
        TestProcessor() : TestProcessor (createLayout()) {}

        // With parameters of the test's own choosing (the plug-in's layout, say).
        explicit TestProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
            : apvts (*this, &undoManager, "PARAMETERS", std::move (layout))
        {
            apvts.state.setProperty (timeProperty, 10.0, nullptr);
            apvts.state.setProperty (flagProperty, false, nullptr);
            addListener (this);
        }

        ~TestProcessor() override { removeListener (this); }

        static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { gainID, 1 }, "Gain",
                                                                     juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { thresholdID, 1 }, "Threshold",
                                                                     juce::NormalisableRange<float> (-60.0f, 0.0f, 0.01f), -6.0f));
            layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { switchID, 1 }, "Switch", false));
            return layout;
        }

        juce::RangedAudioParameter& parameter (const juce::String& id) { return *apvts.getParameter (id); }
        float plainValue (const juce::String& id) { auto& p = parameter (id); return p.convertFrom0to1 (p.getValue()); }

        // Sets a parameter as host automation would, from outside the editor.
        void hostSets (const juce::String& id, float plain)
        {
            auto& p = parameter (id);
            p.setValueNotifyingHost (p.convertTo0to1 (plain));
        }

        int transactions() const { return undoManager.getUndoDescriptions().size(); }

        juce::UndoManager undoManager;
        juce::AudioProcessorValueTreeState apvts;

        int gestureBegins = 0;
        int gestureEnds = 0;
        int parameterChanges = 0;

        //==============================================================================
        const juce::String getName() const override { return "Test"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        using juce::AudioProcessor::processBlock;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        double getTailLengthSeconds() const override { return 0.0; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

    private:
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++parameterChanges; }
        void audioProcessorChanged (juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestureBegins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++gestureEnds; }
    };

    //==============================================================================
    // The smallest complete slider: vertical drag as the knobs do it, built on the base's
    // press steps.
    class TestKnob : public MySlider
    {
    public:
        TestKnob()
        {
            setSliderStyle (juce::Slider::RotaryVerticalDrag);
            setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
            setSize (100, 100);
        }

        void setSliderBounds (const float& x, const float& y, const float& w, const float& h) override
        {
            scale = GlobalParams::getInstance().guiScale;
            setBounds ((int) x, (int) y, (int) w, (int) h);
        }

        void mouseDown (const juce::MouseEvent& e) override
        {
            if (registerPress (e))
                return;

            if (! beginPress (e))
                anchorDrag (e.position.x, (float) e.y);

            finishPress (e);
        }

        void mouseDrag (const juce::MouseEvent& e) override
        {
            if (resetClicked)
                return;

            dragStarted = true;
            currentY = e.position.y;

            if (currentY == anchorY)
                return;

            const float dy = (anchorY - currentY) * (e.mods.isShiftDown() ? shiftDragFactor : 1.0f);
            const double p = juce::jlimit (0.0, 1.0, valueToProportionOfLength (anchorValue) + (double) dy * 0.004);
            setValue (snapValue (proportionOfLengthToValue (p), juce::Slider::absoluteDrag), juce::sendNotificationSync);
        }

        void mouseUp (const juce::MouseEvent&) override
        {
            if (! doubleClicked)
                endPress();
        }

        using MySlider::registerPress;
    };

    //==============================================================================
    // Opening a text editor grabs the keyboard focus, which needs a window on a display. Without
    // a display this runs the current test again in a child process under a virtual one and
    // returns true: the caller then stops, and the child's result is this test's result.
    inline bool rerunUnderVirtualDisplay()
    {
        if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            return false;

        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        const juce::StringArray command { "xvfb-run", "-a", self,
                                          "--gtest_filter=" + juce::String (info->test_suite_name()) + "." + info->name() };

        juce::ChildProcess child;

        if (! child.start (command))
        {
            ADD_FAILURE() << "xvfb-run could not be started";
            return true;
        }

        const auto output = child.readAllProcessOutput();
        child.waitForProcessToFinish (60000);

        // Printed so that ctest also sees the child's assertions and leak reports.
        std::cout << output << std::endl;
        EXPECT_EQ (child.getExitCode(), 0u) << "under xvfb-run";
        return true;
    }

    // A window on the display for the components of one test.
    struct TestWindow : public juce::Component
    {
        TestWindow()
        {
            setSize (300, 200);
            addToDesktop (0);
            setVisible (true);
        }

        ~TestWindow() override { removeAllChildren(); }
    };

    //==============================================================================
    // The desktop's own mouse, pressed and released on a component inside a window through the
    // window's peer, as a user's press arrives: while it is down, the framework's mouse source
    // holds its button down on the component (what `isMouseButtonDown` asks). Needs a display
    // (see rerunUnderVirtualDisplay). Event times are the given milliseconds.
    struct DesktopMouse
    {
        explicit DesktopMouse (juce::Component& c) : target (c)
        {
            window.setSize (juce::jmax (1, c.getRight()), juce::jmax (1, c.getBottom()));
            window.addAndMakeVisible (c);
        }

        ~DesktopMouse()
        {
            if (isDown)
                release (lastPosition, lastTimeMs + 1);

            window.removeChildComponent (&target);
        }

        void press (juce::Point<float> p, juce::int64 timeMs)   { send (p, leftButton(), timeMs); isDown = true; }
        void release (juce::Point<float> p, juce::int64 timeMs) { send (p, {}, timeMs); isDown = false; }

        juce::Component& target;
        TestWindow window;
        bool isDown = false;
        juce::Point<float> lastPosition;
        juce::int64 lastTimeMs = 0;

    private:
        void send (juce::Point<float> p, juce::ModifierKeys mods, juce::int64 timeMs)
        {
            lastPosition = p;
            lastTimeMs = timeMs;

            if (auto* peer = window.getPeer())
                peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p + target.getPosition().toFloat(),
                                        mods, juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, timeMs);
        }
    };

    //==============================================================================
    // Writes an image under <build>/png/.
    inline void writePng (const juce::Image& image, const juce::String& name)
    {
        ZephTest::writePng (name, image);
    }

    // Paints a component with everything on it into a new image.
    inline juce::Image snapshot (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth()), juce::jmax (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    inline bool isNear (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance
            && std::abs (a.getGreen() - b.getGreen()) <= tolerance
            && std::abs (a.getBlue() - b.getBlue()) <= tolerance
            && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }
}

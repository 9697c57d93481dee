#pragma once

#include "ControlsTestSupport.h"

// Helpers of the toggle-button and switch tests: a test processor with the plug-in's own
// parameters and state values, the press-and-release gestures of the switches, and pixel
// sampling of painted controls.

#include "Controls/SwitchSlider.h"
#include "Controls/ZephToggleButton.h"
#include "Processor/PluginProcessor.h"
#include "Processor/ZephGuiConstants.h"

namespace SwitchTest
{
    using namespace ControlsTest;

    // The plug-in's parameters and the boolean and look-ahead values of its state tree.
    struct PluginParams : public TestProcessor
    {
        PluginParams() : TestProcessor (ZephTeskAudioProcessor::createParameterLayout())
        {
            for (auto& id : { SC_SOURCE_ID, AUDITION_ID, LAHEAD_BUTTON_ID, SHOW_GRAPH_ID, IN_MON_SRC_ID })
                apvts.state.setProperty (id, false, nullptr);

            apvts.state.setProperty (LAHEAD_SLIDER_ID, 0.0, nullptr);
        }

        bool property (const juce::String& id) { return apvts.state.getProperty (id); }

        // Waits until the state tree holds every parameter's value, so the undo manager has
        // recorded every change made so far.
        bool settled()
        {
            return pumpUntil ([this]
            {
                for (auto* p : getParameters())
                    if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
                    {
                        const auto stored = (float) apvts.state.getChildWithProperty ("id", ranged->paramID).getProperty ("value");

                        if (stored != ranged->convertFrom0to1 (ranged->getValue()))
                            return false;
                    }

                return true;
            });
        }
    };

    //==============================================================================
    // Drives one component with constructed events on a clock the test moves, every press
    // well outside the double-click window unless a test asks for one.
    struct Pointer
    {
        juce::Component& target;
        FakeClock& clock;

        juce::MouseEvent at (juce::Point<float> p, juce::ModifierKeys mods = {}, juce::Point<float> down = {}) const
        {
            const juce::Time time (clock.nowMs);
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), p, mods,
                                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &target, &target, time, down, time, 1, false);
        }

        void later (juce::int64 ms = 1000) { clock.nowMs += ms; }

        void enter (juce::Point<float> p)   { target.mouseEnter (at (p)); target.mouseMove (at (p)); }
        void down (juce::Point<float> p, int mods = 0)
        {
            pressedAt = p;
            target.mouseDown (at (p, leftButton (mods), p));
        }
        void drag (juce::Point<float> p, int mods = 0) { target.mouseDrag (at (p, leftButton (mods), pressedAt)); }
        void up (juce::Point<float> p, int mods = 0)   { target.mouseUp (at (p, juce::ModifierKeys (mods), pressedAt)); }

        void click (juce::Point<float> p, int mods = 0)
        {
            later();
            down (p, mods);
            up (p, mods);
        }

        void dragBy (juce::Point<float> from, float dx, int mods = 0)
        {
            later();
            down (from, mods);
            drag ({ from.x + dx, from.y }, mods);
            up ({ from.x + dx, from.y }, mods);
        }

        void wheel (juce::Point<float> p, float deltaY, int mods = 0)
        {
            later (50);
            target.mouseWheelMove (at (p, juce::ModifierKeys (mods)), ControlsTest::wheel (deltaY));
        }

        juce::Point<float> pressedAt;
    };

    //==============================================================================
    inline juce::Colour pixel (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt ((int) x, (int) y);
    }

    // Colour without regard to alpha, for faces drawn at full opacity.
    inline bool looksLike (juce::Colour actual, juce::Colour expected, int tolerance = 30)
    {
        return isNear (actual.withAlpha ((juce::uint8) 255), expected.withAlpha ((juce::uint8) 255), tolerance);
    }

    inline std::string describe (juce::Colour c)
    {
        return c.toDisplayString (true).toStdString();
    }

    inline int alphaOf (float opacity) { return juce::roundToInt (255.0f * opacity); }
}

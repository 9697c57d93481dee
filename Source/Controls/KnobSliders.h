#pragma once

// The knobs and faders of the main panel. Each replaces the slider's press, drag and release
// with its own vertical drag and places itself and its labels for the GUI scale; hover, wheel,
// double click, modifier re-anchoring, text entry and gestures come from MySlider. The owner
// sets the framework style (rotary for the knobs, vertical linear for the faders), hides the
// framework's own text box, binds and lays them out.

#include "Controls/KnobLooks.h"
#include "Controls/MasterSlider_LAF.h"
#include "Controls/MySlider.h"
#include "Controls/VolumeSlider_LAF.h"

//==============================================================================
// Press, drag and release shared by the round knobs: a drag of 250 pixels covers the whole
// travel, upward increases; presses outside the knob's circle do not reach it.
class KnobSliderBase : public MySlider
{
public:
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;

    // Fraction of the travel that one pixel of drag moves.
    static constexpr double dragProportionPerPixel = 0.004;

protected:
    // A plain press, before the drag is anchored.
    virtual void plainPress (const juce::MouseEvent&) {}

    // The first drag event of a press.
    virtual void dragStarting();

    // Upward drag movement in pixels, turned into the value the drag asks for.
    virtual double draggedValue (float dy, const juce::MouseEvent&);

    virtual void released() {}

    // Caption at 12 s and range-end labels at 10 s.
    void setLabelFonts (float s);

    // Takes the GUI scale, rebuilds the label fonts when it changed (returns whether it did)
    // and places the knob at the truncated rectangle.
    bool placeKnob (float x, float y, float w, float h);

private:
    // The pointer has left the press point during this press: from then on every drag event
    // sets the value, also one that comes back to the press point.
    bool pointerMoved = false;
};

//==============================================================================
// The knob of threshold, knee, attack, release, side-chain frequency, style and mix.
class RotarySlider : public KnobSliderBase
{
public:
    explicit RotarySlider (RotarySlider_LAF* look = nullptr);
    ~RotarySlider() override;

    // Installs a shared look as this knob's look.
    void setKnobLAF (RotarySlider_LAF* look);

    void setSliderBounds (const float& x, const float& y, const float& w, const float& h) override;

    RotarySlider_LAF* knobLAF = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySlider)
};

//==============================================================================
// The ratio knob. Slider value 8 is the infinite ratio and values above it the negative ratios:
// a drag stops at 8 unless alt is held, it starts above 8, or the press was on the ring over
// the end of the travel, which jumps to the pointed angle and turns the drag direction.
class RatioSlider : public KnobSliderBase
{
public:
    explicit RatioSlider (RatioSlider_LAF* look = nullptr);
    ~RatioSlider() override;

    void setRatioLAF (RatioSlider_LAF* look);

    void mouseExit (const juce::MouseEvent&) override;
    void setSliderAlpha (const float& alpha) override;
    void setSliderBounds (const float& x, const float& y, const float& w, const float& h) override;

    // Width of the infinity label in base pixels at scale s.
    static float infinityLabelWidth (float s);

    static constexpr double infiniteRatioValue = 8.0;

    RatioSlider_LAF* ratioLAF = nullptr;
    SliderValueLabel infinityLabel;

    // -1 after a press on the ring: dragging down then increases the value.
    float dragDirection = 1.0f;

protected:
    void plainPress (const juce::MouseEvent&) override;
    void dragStarting() override;
    double draggedValue (float dy, const juce::MouseEvent&) override;
    void released() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioSlider)
};

//==============================================================================
// The master output knob, with a look of its own.
class MasterSlider : public KnobSliderBase
{
public:
    MasterSlider();
    ~MasterSlider() override;

    void setSliderBounds (const float& x, const float& y, const float& w, const float& h) override;

    MasterSlider_LAF masterLAF;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MasterSlider)
};

//==============================================================================
// The vertical input and output gain fader: dragging over its full height changes the value
// by 48 (the ±24 dB range).
class LinearSlider : public MySlider
{
public:
    explicit LinearSlider (VolumeSlider_LAF* look = nullptr);
    ~LinearSlider() override;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void setSliderBounds (const float& x, const float& y, const float& w, const float& h) override;

    static constexpr double valueOverFullHeight = 48.0;

    bool dragArmed = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinearSlider)
};

#pragma once

// Looks of the rotary knobs: a ruler arc with end dots, a shaded round body and a teardrop
// pointer that turns with the value. Shapes, gradients and shadows are drawn into cached
// images at twice the knob's size only when the look is marked for rebuilding; a repaint just
// composes the images. Knobs that share a look share its images.

#include "Controls/ZephDrawingHelpers.h"
#include "Processor/ZephGuiConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

//==============================================================================
// Base of the knob, fader and master looks.
class Rotary_LAF_interface : public juce::LookAndFeel_V4
{
public:
    ~Rotary_LAF_interface() override = default;

    // Stores the scale and marks the cached images for rebuilding; the rebuild itself takes
    // the scale from GlobalParams.
    virtual void rescaleComponent (const float& s);

    bool needsRebuild = true;
    float scale = 1.0f;

    // GUI scale captured at the last rebuild.
    float drawScale = 1.0f;

    // 1.0 while the plug-in is on, 0.5 while it is off (written by the editor).
    float opacity = 1.0f;
};

//==============================================================================
class RotarySlider_LAF : public Rotary_LAF_interface
{
public:
    RotarySlider_LAF (juce::Colour body = ZEPH_RED, juce::Colour pointer = ZEPH_BEIGE);
    ~RotarySlider_LAF() override = default;

    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                           float startAngle, float endAngle, juce::Slider&) override;

    // Builds the ruler shapes on radius R around the slider's centre.
    virtual void resizeRuller (const juce::Slider& slider, const float& radius,
                               const float& startAngle, const float& endAngle);

    // Draws the ruler into the doubled ruler image.
    virtual void drawRuller (juce::Graphics& g, juce::Slider& slider);

    juce::Colour bodyColour;
    juce::Colour pointerColour;

    juce::Path arcPath;
    juce::Path dashedArcPath;
    juce::Path startDotPath;
    juce::Path endDotPath;
    juce::PathStrokeType rulerStroke { 1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt };
    std::array<float, 2> dashPattern { 1.0f, 2.5f };

    // Teardrop pointing straight up, tip on the knob's edge, in component pixels.
    juce::Path pointerPath;

    juce::Image rulerImage;          // doubled
    juce::Image bodyImage;           // doubled
    juce::Image pointerImage;        // doubled
    juce::Image pointerShadowImage;  // the slider's size

protected:
    // The ruler's shadow and sheen, shared by the plain and the ratio ruler.
    FigmaShadow rulerShadow() const;
    juce::ColourGradient rulerGradient (const juce::Slider& slider) const;

    // The ruler's end dots, filled in their colours and then with the sheen.
    void fillDots (juce::Graphics& g, const juce::Path& start, const juce::Path& end,
                   juce::Colour endColour, const juce::ColourGradient& sheen) const;

private:
    void rebuild (juce::Slider& slider, int width, int height, float startAngle, float endAngle);
    void buildPointerPath (float centre, float diameter);
    void drawBody (juce::Graphics& g, int w, int h, float s) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RotarySlider_LAF)
};

//==============================================================================
// Ratio knob: a first ruler arc up to the infinite ratio, a gap for the infinity label, a green
// second arc for the negative ratios, and a ring over the end of the travel that the knob
// tests presses against.
class RatioSlider_LAF : public RotarySlider_LAF
{
public:
    using RotarySlider_LAF::RotarySlider_LAF;
    ~RatioSlider_LAF() override = default;

    void resizeRuller (const juce::Slider& slider, const float& radius,
                       const float& startAngle, const float& endAngle) override;
    void drawRuller (juce::Graphics& g, juce::Slider& slider) override;

    // Fractions of the travel where the first arc ends and the second one starts.
    static constexpr float firstArcEnd = 0.7692308f;     // 10/13
    static constexpr float secondArcStart = 0.84745765f; // 50/59

    juce::Path secondArcPath;
    juce::Path secondDashedPath;
    juce::PathStrokeType secondStroke { 1.0f };

    // Ring sector from pointing right to the end of the travel, in component pixels.
    juce::Path ringPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RatioSlider_LAF)
};

//==============================================================================
namespace ZephKnobGeometry
{
    // The point at angle a (radians clockwise from straight up) and radius r around a centre.
    juce::Point<float> pointOnCircle (juce::Point<float> centre, float radius, float angle);

    // A new cleared ARGB image; never smaller than one pixel.
    juce::Image clearedImage (int width, int height);

    // Fills or strokes with a linear gradient unless its two ends coincide (a gradient without
    // length has no direction and would divide by zero).
    bool isUsableGradient (const juce::ColourGradient& gradient);
}

#pragma once

// Looks of the switches. Each draws its switch from faces rendered once at twice the switch's
// size, and keeps the segment geometry: the hit rectangles of the click switches and the
// segment size by which the side-chain filter button is sized. This file holds the base and
// the two click-switch looks; the drag-switch looks are in SwitchDrag_LAF.h.

#include "Controls/ZephDrawingHelpers.h"
#include "Controls/ZephLookHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class SwitchSlider_LAF : public juce::LookAndFeel_V4,
                         public RoundedCornersRect
{
public:
    SwitchSlider_LAF();
    ~SwitchSlider_LAF() override;

    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

    // Takes the switch's look bounds: recomputes the segment geometry and asks for a rebuild
    // when the GUI scale changed.
    virtual void setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h) = 0;

    // Applies the last bounds again and rebuilds at the next draw.
    virtual void rescaleComponent();

    // Hovered or pressed segment, written by the switch: 0 none, 1 left, 2 right, 3 middle.
    int hoverSegment = 0;

    // One segment (click looks) or the thumb (drag looks), in switch pixels.
    float segmentWidth = 30.0f;
    float segmentHalfWidth = 15.0f;
    float segmentHeight = 20.0f;
    float segmentHalfHeight = 10.0f;

    // Whole-pixel size of thumbRect: the segment size of the click looks.
    NewRoundedCornersRect thumbRect;
    NewRoundedCornersRect trackRect;

    // Their whole-pixel rectangles are the hit rectangles of segments 1, 3 and 2.
    NewRoundedCornersRect leftRect;
    NewRoundedCornersRect middleRect;
    NewRoundedCornersRect rightRect;

    float scale = 1.0f;       // GUI scale of the last rebuild
    float lastScale = -1.0f;  // GUI scale seen by the last setSwitchLAFbounds

    struct Bounds
    {
        float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    };

    Bounds lastBounds;

    std::atomic<bool> needsRebuild { true };

    // False while the plug-in is switched off: the switch draws at half opacity.
    std::atomic<bool> active { true };

    // The option tied to the switch is on (the side-chain filter, look-ahead).
    std::atomic<bool> linkedButtonOn { false };

protected:
    // Sets a rectangle's area, whole-pixel rectangle and radii, fills it and rebuilds its path.
    static void placeRect (NewRoundedCornersRect& rect, float x, float y, float w, float h,
                           float topLeft, float topRight, float bottomRight, float bottomLeft);

    // Stores the bounds; when the GUI scale differs from the last one seen, takes it and asks
    // for a rebuild.
    void takeBounds (float x, float y, float w, float h);

    // The click looks' geometry: segments of `factor` of the width w, less the one-unit gap.
    void setClickSegments (float x, float y, float w, float h, float factor);

    // Whole-pixel size of thumbRect from the segment size.
    void sizeThumbToSegment();

    // The click looks' slider rectangle.
    juce::Slider::SliderLayout clickLayout (juce::Slider&) const;

    // The click looks' rebuild: takes the GUI scale and places the hit rectangles of two or
    // three segments a unit apart, with rounded outer corners.
    void placeSegments (bool withMiddle);

    // A segment's face in image pixels (twice the segment size), its outer corners rounded.
    NewRoundedCornersRect segmentFace (bool roundLeft, bool roundRight) const;

    // Paints one face into `image` (nothing into a null image): `face` filled with bevel and
    // rim, then `icon` stroked over it in `ink`.
    static void paintFace (juce::Image& image, NewRoundedCornersRect& face, juce::Colour fill,
                           const juce::Path& icon = {}, juce::Colour ink = {},
                           const juce::PathStrokeType& stroke = juce::PathStrokeType (0.0f));

    // Opacity of segment `code`: dimmed while it is pressed with the pointer inside the switch,
    // halved while the plug-in is off.
    float segmentOpacity (juce::Slider& slider, int code) const;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SwitchSlider_LAF)
};

//==============================================================================
// Envelope-follower shape: a straight line (value 0) and a curve (value 1).
class SwitchFollower_LAF : public SwitchSlider_LAF
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h) override;

    juce::Image rightOnImage;
    juce::Image rightOffImage;
    juce::Image leftOnImage;
    juce::Image leftOffImage;

private:
    void rebuild();
};

//==============================================================================
// Side-chain filter type: high-pass (0), band-pass (1) and low-pass (2). Every segment draws
// unselected while the filter is off.
class SwitchFilterType_LAF : public SwitchSlider_LAF
{
public:
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
    void setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h) override;

    juce::Image leftOnImage;
    juce::Image middleOnImage;
    juce::Image rightOnImage;
    juce::Image leftOffImage;
    juce::Image middleOffImage;
    juce::Image rightOffImage;

private:
    void rebuild();
};

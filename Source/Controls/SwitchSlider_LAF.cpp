/*
 * Builds and draws the switch looks. A switch passes its scaled bounds to setSwitchLAFbounds,
 * which for the click looks works out the segment size through setClickSegments and, via
 * takeBounds, flags a rebuild when the GUI scale changed. The next drawLinearSlider clears that
 * flag and rebuilds: it places the hit rectangles, then renders each segment face with its icon
 * into images at twice the segment size. Drawing only picks the on or off image for each segment
 * and an opacity from segmentOpacity, which reads the hover code and press state that the switch
 * writes.
 */
#include "Controls/SwitchSlider_LAF.h"
#include "Controls/GlobalParams.h"
#include "Controls/SwitchSlider.h"
#include "Processor/ZephGuiConstants.h"

namespace
{
    // Five thirds of a segment's height, as the icons were measured with it.
    constexpr float fiveThirds = 1.6666666f;

    // Both sides are rounded through ZephLook::roundHalfEven, so a value between steps counts as
    // selected when it rounds to the same whole number as the range end.
    bool isSelectedValue (juce::Slider& slider, double end)
    {
        return ZephLook::roundHalfEven ((float) slider.getValue()) == ZephLook::roundHalfEven ((float) end);
    }
}

//==============================================================================
SwitchSlider_LAF::SwitchSlider_LAF()
{
    // Each rectangle starts as a one-unit outline with radius 2; placeRect later switches the
    // segment rectangles to FILL.
    for (auto* rect : { &thumbRect, &trackRect, &leftRect, &middleRect, &rightRect })
    {
        rect->mode = DRAW_OR_FILL::DRAW;
        rect->thickness = 1.0f;
        rect->setRadii (2.0f, 2.0f, 2.0f, 2.0f);
    }
}

SwitchSlider_LAF::~SwitchSlider_LAF() = default;

juce::Slider::SliderLayout SwitchSlider_LAF::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;
    // The slider area begins half a segment in and is one segment narrower, so thumb positions run
    // from the first segment's centre to the last one's. Here segmentWidth is truncated before the
    // subtraction: width 100 with segment 30.6 gives 70.
    layout.sliderBounds = { (int) segmentHalfWidth, 0, juce::jmax (0, slider.getWidth() - (int) segmentWidth),
                            slider.getHeight() };
    return layout;
}

juce::Slider::SliderLayout SwitchSlider_LAF::clickLayout (juce::Slider& slider) const
{
    juce::Slider::SliderLayout layout;
    // Unlike the base layout, this subtracts in float and truncates afterwards: width 100 with
    // segment 30.6 gives 69, not 70.
    layout.sliderBounds = { (int) segmentHalfWidth, 0, juce::jmax (0, (int) ((float) slider.getWidth() - segmentWidth)),
                            slider.getHeight() };
    return layout;
}

void SwitchSlider_LAF::rescaleComponent()
{
    // The last bounds are applied again so the geometry follows the current scale, and a rebuild
    // is always flagged, even when takeBounds saw no scale change.
    setSwitchLAFbounds (lastBounds.x, lastBounds.y, lastBounds.w, lastBounds.h);
    needsRebuild = true;
}

void SwitchSlider_LAF::placeRect (NewRoundedCornersRect& rect, float x, float y, float w, float h,
                                  float topLeft, float topRight, float bottomRight, float bottomLeft)
{
    // A switch too small for its gaps has segments of no size, not negative ones.
    w = juce::jmax (0.0f, w);
    h = juce::jmax (0.0f, h);

    rect.setArea (x, y, w, h);
    // The truncated whole-pixel rectangle is what the hit tests use, while setArea keeps the float
    // area for drawing.
    rect.rect = { (int) x, (int) y, (int) w, (int) h };
    rect.mode = DRAW_OR_FILL::FILL;
    rect.setRadii (topLeft, topRight, bottomRight, bottomLeft);
    rect.prepareRoundRectPath();
}

void SwitchSlider_LAF::takeBounds (float x, float y, float w, float h)
{
    lastBounds = { x, y, w, h };
    const float guiScale = GlobalParams::getInstance().guiScale;

    // lastScale starts at -1, so the first call always flags a rebuild.
    if (guiScale != lastScale)
    {
        lastScale = guiScale;
        needsRebuild = true;
    }
}

void SwitchSlider_LAF::sizeThumbToSegment()
{
    // The jmax guard keeps the thumb from getting a negative size when w * factor is smaller than
    // one unit.
    thumbRect.rect.setSize (juce::jmax (0, (int) segmentWidth), juce::jmax (0, (int) segmentHeight));
}

void SwitchSlider_LAF::setClickSegments (float x, float y, float w, float h, float factor)
{
    // One unit is subtracted per segment to leave the gaps. For example w 90, factor one third and
    // unit 3 give segments of 27: three of them plus two gaps of 3 cover 87 of the 90 pixels.
    segmentWidth = w * factor - GlobalParams::getInstance().unit;
    segmentHalfWidth = segmentWidth / 2.0f;
    segmentHeight = h;
    segmentHalfHeight = h / 2.0f;
    sizeThumbToSegment();
    // takeBounds runs after the geometry is set, so a rebuild it flags uses the new segment size.
    takeBounds (x, y, w, h);
}

float SwitchSlider_LAF::segmentOpacity (juce::Slider& slider, int code) const
{
    auto* owner = dynamic_cast<SwitchSlider*> (&slider);
    // A slider that is not a SwitchSlider never dims for a press.
    const bool pressedHere = owner != nullptr && owner->isPressedWithPointerInside() && hoverSegment == code;
    // A pressed segment while the plug-in is off draws at 0.85 × 0.5 = 0.425.
    return (pressedHere ? 0.85f : 1.0f) * (active ? 1.0f : 0.5f);
}

void SwitchSlider_LAF::placeSegments (bool withMiddle)
{
    // The scale is taken here, so placeSegments must run before segmentFace, whose radii read it.
    scale = GlobalParams::getInstance().guiScale;
    const float r = 2.0f * scale;
    const float L = segmentWidth;
    const float M = segmentHeight;
    // Consecutive segments sit one segment plus one unit apart, so the right segment starts at
    // step with two segments and at 2 × step with three.
    const float step = L + GlobalParams::getInstance().unit;

    placeRect (leftRect, 0.0f, 0.0f, L, M, r, 0.0f, 0.0f, r);

    if (withMiddle)
        placeRect (middleRect, step, 0.0f, L, M, 0.0f, 0.0f, 0.0f, 0.0f);

    placeRect (rightRect, withMiddle ? 2.0f * step : step, 0.0f, L, M, 0.0f, r, r, 0.0f);
}

NewRoundedCornersRect SwitchSlider_LAF::segmentFace (bool roundLeft, bool roundRight) const
{
    // The face is twice the segment size, so its 4 × scale radius matches the 2 × scale radius of
    // the hit rectangles.
    const float l = roundLeft ? 4.0f * scale : 0.0f;
    const float r = roundRight ? 4.0f * scale : 0.0f;
    NewRoundedCornersRect face;
    placeRect (face, 0.0f, 0.0f, 2.0f * segmentWidth, 2.0f * segmentHeight, l, r, r, l);
    return face;
}

void SwitchSlider_LAF::paintFace (juce::Image& image, NewRoundedCornersRect& face, juce::Colour fill,
                                  const juce::Path& icon, juce::Colour ink, const juce::PathStrokeType& stroke)
{
    // A null image, for example one made at zero size, is skipped.
    if (! image.isValid())
        return;

    juce::Graphics g (image);
    g.setColour (fill);
    face.drawRoundedRectangle (g, true, true);

    if (! icon.isEmpty())
    {
        g.setColour (ink);
        g.strokePath (icon, stroke);
    }
}

//==============================================================================
juce::Slider::SliderLayout SwitchFollower_LAF::getSliderLayout (juce::Slider& slider)
{
    return clickLayout (slider);
}

void SwitchFollower_LAF::setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h)
{
    setClickSegments (x, y, w, h, 0.5f);
}

void SwitchFollower_LAF::rebuild()
{
    placeSegments (false);
    const float s = scale;
    const float L = segmentWidth;
    const float M = segmentHeight;

    auto leftFace = segmentFace (true, false);
    auto rightFace = segmentFace (false, true);

    juce::Path straight;
    // Icon points are in image pixels: x runs from 0.5 L to 1.5 L, across the middle half of the 2
    // L-wide image.
    straight.startNewSubPath (0.5f * L, fiveThirds * M);
    straight.lineTo (1.5f * L, 0.5f * M);

    const auto curve = ZephLook::roundedPolyline ({ { 0.5f * L, fiveThirds * M }, { 0.86956525f * L, 0.71428573f * M },
                                                    { 1.5f * L, 0.5f * M } },
                                                  10.0f * s);
    const auto stroke = ZephLook::softStroke (2.4f * s);

    // Every image is recreated at twice the segment size on each rebuild, so a new scale or size
    // is never drawn from stale faces.
    for (auto* image : { &rightOnImage, &rightOffImage, &leftOnImage, &leftOffImage })
        *image = ZephLook::makeImage (2.0f * L, 2.0f * M);

    paintFace (rightOnImage, rightFace, ZEPH_BEIGE, curve, _ZEPH_BACKGROUND, stroke);
    paintFace (rightOffImage, rightFace, INACTIVE_BUTTON, curve, BUTTON_TEXT_OFF, stroke);
    paintFace (leftOnImage, leftFace, ZEPH_BEIGE, straight, _ZEPH_BACKGROUND, stroke);
    paintFace (leftOffImage, leftFace, INACTIVE_BUTTON, straight, BUTTON_TEXT_OFF, stroke);
}

void SwitchFollower_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                           juce::Slider::SliderStyle, juce::Slider& slider)
{
    // exchange reads and clears the flag in one atomic step, so a rebuild requested after that
    // read stays flagged for the next draw.
    if (needsRebuild.exchange (false))
        rebuild();

    // Only a value rounding to the minimum lights the left segment. Any other value lights the
    // right one.
    const bool leftSelected = isSelectedValue (slider, slider.getMinimum());

    // Opacity codes 1 and 2 match the switch's left and right hover codes.
    ZephLook::drawHalfScale (g, leftSelected ? leftOnImage : leftOffImage, 0.0f, segmentOpacity (slider, 1));
    ZephLook::drawHalfScale (g, leftSelected ? rightOffImage : rightOnImage, (float) slider.getWidth() * 0.5f,
                             segmentOpacity (slider, 2));
}

//==============================================================================
juce::Slider::SliderLayout SwitchFilterType_LAF::getSliderLayout (juce::Slider& slider)
{
    return clickLayout (slider);
}

void SwitchFilterType_LAF::setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h)
{
    setClickSegments (x, y, w, h, 0.33333334f);
}

void SwitchFilterType_LAF::rebuild()
{
    placeSegments (true);
    const float s = scale;
    const float L = segmentWidth;
    const float M = segmentHeight;

    auto leftFace = segmentFace (true, false);
    auto middleFace = segmentFace (false, false);
    auto rightFace = segmentFace (false, true);

    const float low = fiveThirds * M;
    // Since y grows downwards, the stopband level at 5/3 M sits near the bottom of the 2 M-tall
    // image and the passband at 0.8 M higher up.
    const float high = 0.8f * M;
    const auto highPass = ZephLook::roundedPolyline ({ { 0.5f * L, low }, { 0.8f * L, high }, { 1.5f * L, high } }, 6.0f * s);
    const auto bandPass = ZephLook::roundedPolyline ({ { 0.5f * L, low }, { 0.8888889f * L, high },
                                                       { 1.1111112f * L, high }, { 1.5f * L, low } },
                                                     6.0f * s);
    const auto lowPass = ZephLook::roundedPolyline ({ { 0.5f * L, high }, { 1.2f * L, high }, { 1.5f * L, low } }, 6.0f * s);
    const auto stroke = ZephLook::plainStroke (2.4f * s);

    for (auto* image : { &leftOnImage, &middleOnImage, &rightOnImage, &leftOffImage, &middleOffImage, &rightOffImage })
        *image = ZephLook::makeImage (2.0f * L, 2.0f * M);

    paintFace (leftOnImage, leftFace, ZEPH_BEIGE, highPass, _ZEPH_BACKGROUND, stroke);
    paintFace (middleOnImage, middleFace, ZEPH_BEIGE, bandPass, _ZEPH_BACKGROUND, stroke);
    paintFace (rightOnImage, rightFace, ZEPH_BEIGE, lowPass, _ZEPH_BACKGROUND, stroke);
    paintFace (leftOffImage, leftFace, INACTIVE_BUTTON, highPass, BUTTON_TEXT_OFF, stroke);
    paintFace (middleOffImage, middleFace, INACTIVE_BUTTON, bandPass, BUTTON_TEXT_OFF, stroke);
    paintFace (rightOffImage, rightFace, INACTIVE_BUTTON, lowPass, BUTTON_TEXT_OFF, stroke);
}

void SwitchFilterType_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float, float, float,
                                             juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (needsRebuild.exchange (false))
        rebuild();

    // The filter state is read once, so all three segments draw from the same state even if it
    // changes during the paint.
    const bool on = linkedButtonOn;
    const bool leftSelected = on && isSelectedValue (slider, slider.getMinimum());
    const bool rightSelected = on && isSelectedValue (slider, slider.getMaximum());
    // Any value that rounds to neither end counts as the middle segment.
    const bool middleSelected = on && ! leftSelected && ! rightSelected;
    const float W = (float) slider.getWidth();

    ZephLook::drawHalfScale (g, leftSelected ? leftOnImage : leftOffImage, 0.0f, segmentOpacity (slider, 1));
    // Segments are drawn at thirds of the width, and the middle one uses hover code 3.
    ZephLook::drawHalfScale (g, middleSelected ? middleOnImage : middleOffImage, W * 0.33333334f, segmentOpacity (slider, 3));
    ZephLook::drawHalfScale (g, rightSelected ? rightOnImage : rightOffImage, W * 0.6666667f, segmentOpacity (slider, 2));
}

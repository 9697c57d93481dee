/*
 * Draws the drag switches. Each look rebuilds lazily: the first draw after needsRebuild is set
 * reads the global scale and unit and the slider's current size, recomputes the segment geometry
 * and, for the bar and zoom looks, repaints cached images. Later draws only composite those
 * images. The images are made at twice the switch's size and handed to drawHalfScale with an x
 * offset and an opacity. getSliderLayout narrows the framework's travel area, so the pos passed to
 * drawLinearSlider spans only a fraction of the width. setSwitchLAFbounds is how the switch hands
 * its bounds to its look.
 */
#include "Controls/SwitchDrag_LAF.h"
#include "Controls/GlobalParams.h"
#include "Controls/LookColours.h"
#include "Controls/SwitchSlider.h"
#include "Processor/ZephGuiConstants.h"

#include <cmath>

namespace
{
    // Dimmed while a mouse button is down on the switch itself, a double-click press included.
    float pressFactor (juce::Slider& slider)
    {
        // Pressing multiplies the opacities it feeds by 0.85.
        return slider.isMouseButtonDown() ? 0.85f : 1.0f;
    }

    // A slider rectangle of the switch's full height whose x and width are the given fractions
    // of its width, rounded.
    juce::Slider::SliderLayout travelLayout (juce::Slider& slider, float start, float length)
    {
        const float W = (float) slider.getWidth();
        juce::Slider::SliderLayout layout;
        // For example, a width of 200 with start 0.25 and length 0.5 gives x 50 and width 100.
        // jmax keeps the width from going below zero.
        layout.sliderBounds = { ZephLook::roundHalfEven (W * start), 0,
                                juce::jmax (0, ZephLook::roundHalfEven (W * length)), slider.getHeight() };
        return layout;
    }
}

//==============================================================================
juce::Slider::SliderLayout SwitchBar_LAF::getSliderLayout (juce::Slider& slider)
{
    // The thumb centre travels over the middle half of the width. At width 200 that is from 50 to
    // 150.
    return travelLayout (slider, 0.25f, 0.5f);
}

void SwitchBar_LAF::setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h)
{
    takeBounds (x, y, w, h);
}

void SwitchBar_LAF::rebuildImages (juce::Slider& slider, bool withPadlock)
{
    // The scale is stored as well, because drawBar uses it for the bar's corner radius.
    scale = GlobalParams::getInstance().guiScale;
    const float s = scale;
    const float u = GlobalParams::getInstance().unit;
    const float W = (float) slider.getWidth();
    const float H = (float) slider.getHeight();

    // For example, W 120 and u 2 give segmentWidth 58 and segmentHalfWidth 29.
    segmentWidth = W * 0.5f - u;
    segmentHalfWidth = segmentWidth / 2.0f;
    segmentHeight = H;
    segmentHalfHeight = H / 2.0f;
    sizeThumbToSegment();

    const float L = segmentWidth;
    // c is the thumb width rounded up to whole pixels, and the thumb images are 2c wide. For
    // example, L 58.4 gives c 59 and an image 118 wide. The face is drawn from 0.6 and is 116.8
    // wide, which leaves 0.6 on each side.
    const float c = std::ceil (L);

    // The thumb face is centred in its image.
    NewRoundedCornersRect thumbFace, trackFace;
    placeRect (thumbFace, c - L, 0.0f, 2.0f * L, 2.0f * H, 4.0f * s, 4.0f * s, 4.0f * s, 4.0f * s);
    placeRect (trackFace, 0.0f, 0.0f, 2.0f * W, 2.0f * H, 4.0f * s, 4.0f * s, 4.0f * s, 4.0f * s);

    thumbImage = ZephLook::makeImage (2.0f * c, 2.0f * H);
    paintFace (thumbImage, thumbFace, ZEPH_BEIGE);

    // The padlock is drawn only onto a valid image.
    if (withPadlock && thumbImage.isValid())
    {
        juce::Graphics g (thumbImage);
        g.setColour (_ZEPH_BACKGROUND);
        // The padlock's body is a background block 14 by 10 at scale, just below the image's
        // vertical middle H. The shackle rises 6 at scale above that middle.
        g.fillRect (L - 7.0f * s, H + s, 14.0f * s, 10.0f * s);

        const auto shackle = ZephLook::roundedPolyline ({ { L - 4.0f * s, H + 2.0f * s }, { L - 4.0f * s, H - 6.0f * s },
                                                          { L + 4.0f * s, H - 6.0f * s }, { L + 4.0f * s, H + 2.0f * s } },
                                                        4.0f * s);
        g.strokePath (shackle, ZephLook::softStroke (2.4f * s));
    }

    thumbBackImage = ZephLook::makeImage (2.0f * c, 2.0f * H);
    // The dark face uses the same rectangle as the light one, so it matches exactly when drawBar
    // puts it under the light thumb.
    paintFace (thumbBackImage, thumbFace, SLIDER_PATH);

    trackImage = ZephLook::makeImage (2.0f * W, 2.0f * H);

    if (trackImage.isValid())
    {
        juce::Graphics g (trackImage);
        g.setColour (SLIDER_PATH);
        trackFace.drawRoundedRectangle (g, false, false);
    }
}

void SwitchBar_LAF::drawBar (juce::Graphics& g, juce::Slider& slider, float pos, float trackOpacity, float barOpacity,
                             float thumbOpacity)
{
    // Centres the thumb on the value position. For example, pos 100 and segmentHalfWidth 29 give
    // 71.
    const float thumbX = pos - segmentHalfWidth;
    ZephLook::drawHalfScale (g, trackImage, 0.0f, trackOpacity);

    // At the start of the range the light thumb alone sits on the track.
    if (slider.getValue() > 0.0)
    {
        g.setColour (LINEAR_SLIDER_VALUE_PATH.withMultipliedAlpha (barOpacity));
        // The bar runs from the left edge to pos, with corners of radius 2 x scale.
        g.fillRoundedRectangle (0.0f, 0.0f, pos, segmentHeight, 2.0f * scale);
        ZephLook::drawHalfScale (g, thumbBackImage, thumbX, 1.0f);
    }

    // The light thumb is drawn last, so it sits over both the bar and the dark thumb.
    ZephLook::drawHalfScale (g, thumbImage, thumbX, thumbOpacity);
}

//==============================================================================
void SwitchHold_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float pos, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    // exchange clears the flag as it reads it, so each request causes exactly one rebuild.
    if (needsRebuild.exchange (false))
        rebuildImages (slider, true);

    const float press = pressFactor (slider);
    // For example, active and pressed gives track 1, bar 0.85 and thumb 0.85. Inactive and
    // unpressed gives 0.5 for all three. Inactive and pressed gives bar 0.5 and thumb 0.425.
    drawBar (g, slider, pos, active ? 1.0f : 0.5f, active ? press : 0.5f, press * (active ? 1.0f : 0.5f));
}

void SwitchLAH_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float pos, float, float,
                                      juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (needsRebuild.exchange (false))
    {
        rebuildImages (slider, false);
        // The press flag is the look-ahead switch's own pressed field. On any other slider type it
        // stays null and the thumb is never dimmed.
        auto* lookAhead = dynamic_cast<SwitchLookAH*> (&slider);
        pressedFlag = lookAhead != nullptr ? &lookAhead->pressed : nullptr;
    }

    const float p = pressedFlag != nullptr && *pressedFlag ? 0.85f : 1.0f;
    // Inactive with the linked button off gives 0.25 for the track. Pressing makes the bar and
    // thumb 0.2125.
    const float o = (active ? 1.0f : 0.5f) * (linkedButtonOn ? 1.0f : 0.5f);
    drawBar (g, slider, pos, o, p * o, p * o);
}

void SwitchMonitorSpeed_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float pos, float, float,
                                               juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (needsRebuild.exchange (false))
    {
        rebuildImages (slider, false);
        // The text area is one segment wide, rounded up. For example, W 120 and u 2 give 58.
        textArea = { 0, 0, (int) std::ceil ((float) slider.getWidth() * 0.5f - GlobalParams::getInstance().unit),
                     slider.getHeight() };
    }

    const float press = pressFactor (slider);
    const float thumbOpacity = press * (active ? 1.0f : 0.5f);
    drawBar (g, slider, pos, active ? 1.0f : 0.5f, active ? press : 0.5f, thumbOpacity);

    // The box starts where the thumb image starts and takes thumbRect's size. textArea's x and y
    // only offset it.
    const juce::Rectangle<float> box ((float) textArea.getX() + pos - segmentHalfWidth, (float) textArea.getY(),
                                      (float) thumbRect.rect.getWidth(), (float) thumbRect.rect.getHeight());
    g.setColour (_ZEPH_BACKGROUND.withMultipliedAlpha (thumbOpacity));
    g.setFont (g.getCurrentFont().withHeight (12.0f * scale));
    // The value is printed in the background colour, faded with the thumb, on one line and fitted
    // into the box.
    g.drawFittedText (juce::String (slider.getValue()), box.getSmallestIntegerContainer(), juce::Justification::centred, 1);
}

//==============================================================================
juce::Slider::SliderLayout SwitchZoom_LAF::getSliderLayout (juce::Slider& slider)
{
    // The thumb centre travels from 10% to 90% of the width.
    return travelLayout (slider, 0.1f, 0.8f);
}

void SwitchZoom_LAF::setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h)
{
    takeBounds (x, y, w, h);
}

void SwitchZoom_LAF::rebuild (juce::Slider& slider)
{
    scale = GlobalParams::getInstance().guiScale;
    const float s = scale;
    const float u = GlobalParams::getInstance().unit;
    const float W = (float) slider.getWidth();
    const float H = (float) slider.getHeight();

    // The thumb is a fifth of the width, less one unit. For example, W 100 and u 2 give 18, while
    // c is 48.
    segmentWidth = 0.2f * W - u;
    segmentHalfWidth = segmentWidth / 2.0f;
    segmentHeight = H;
    segmentHalfHeight = H / 2.0f;

    const float L = segmentWidth;
    const float M = H;
    const float c = std::ceil (W * 0.5f - u);

    NewRoundedCornersRect thumbFace, trackFace;
    placeRect (thumbFace, 0.0f, 0.0f, 2.0f * L, 2.0f * M, 0.0f, 4.0f * s, 4.0f * s, 0.0f);
    placeRect (trackFace, 0.0f, 0.0f, 2.0f * (W - u), 2.0f * H, 0.0f, 4.0f * s, 4.0f * s, 0.0f);

    juce::Path magnifier;
    // In the doubled coordinates, the lens circle, 12 at scale across, lies up and to the right of
    // (L, M). The handle runs down-left from near its edge.
    magnifier.addEllipse (L, M - 8.0f * s, 12.0f * s, 12.0f * s);
    magnifier.startNewSubPath (L - 10.0f * s, M + 10.0f * s);
    magnifier.lineTo (L + 2.0f * s, M + 0.7f * s);

    // The image is wider than the thumb; the rest stays clear.
    thumbImage = ZephLook::makeImage (2.0f * c, 2.0f * H);
    paintFace (thumbImage, thumbFace, ZEPH_BEIGE, magnifier, _ZEPH_BACKGROUND, ZephLook::plainStroke (2.4f * s));

    trackImage = ZephLook::makeImage (2.0f * W, 2.0f * H);

    if (trackImage.isValid())
    {
        juce::Graphics g (trackImage);
        g.setColour (SLIDER_PATH);
        trackFace.drawRoundedRectangle (g, false, false);
    }
}

void SwitchZoom_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int, float pos, float, float,
                                       juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (needsRebuild.exchange (false))
        rebuild (slider);

    const float a = active ? 1.0f : 0.5f;
    ZephLook::drawHalfScale (g, trackImage, 0.0f, a);
    // The thumb's opacity is the press factor times the active factor.
    ZephLook::drawHalfScale (g, thumbImage, pos - segmentHalfWidth, pressFactor (slider) * a);
}

//==============================================================================
juce::Slider::SliderLayout SwitchChannelSlider_LAF::getSliderLayout (juce::Slider& slider)
{
    // The thumb is W/16 wide, so travel from W/32 to 31W/32 puts the thumb's edge at the switch's
    // edge at either end. For example, W 160 gives travel from 5 to 155 and a thumb 10 wide.
    return travelLayout (slider, 1.0f / 32.0f, 15.0f / 16.0f);
}

void SwitchChannelSlider_LAF::setSwitchLAFbounds (const float& x, const float& y, const float& w, const float& h)
{
    lastBounds = { x, y, w, h };
    // The bounds are only stored. The geometry is rebuilt on the next draw.
    needsRebuild = true;
}

void SwitchChannelSlider_LAF::drawLinearSlider (juce::Graphics& g, int, int, int, int height, float pos, float, float,
                                                juce::Slider::SliderStyle, juce::Slider& slider)
{
    if (needsRebuild.exchange (false))
    {
        scale = GlobalParams::getInstance().guiScale;
        const float W = (float) slider.getWidth();
        const float H = (float) slider.getHeight();

        // Track and thumb are plain rectangles with zero radii at the switch's own size, drawn
        // directly with no image.
        placeRect (trackRect, 0.0f, 0.0f, W, H, 0.0f, 0.0f, 0.0f, 0.0f);
        segmentWidth = W / 16.0f;
        segmentHalfWidth = W / 32.0f;
        segmentHeight = H;
        segmentHalfHeight = H / 2.0f;
        placeRect (thumbRect, 0.0f, 0.0f, W / 16.0f, H, 0.0f, 0.0f, 0.0f, 0.0f);
    }

    const float a = active ? 1.0f : 0.5f;
    g.setColour (SLIDER_PATH.withAlpha ((juce::uint8) (active ? 0xFF : 0x80)));
    trackRect.drawRoundedRectangle (g, false, false);

    // The thumb centred on the value.
    thumbRect.setArea (pos - thumbRect.halfWidth, (float) (height / 2) - thumbRect.halfHeight, thumbRect.width,
                       thumbRect.height);
    // The integer rectangle truncates pos. For example, pos 80.7 with a width of 10 gives x 75.
    thumbRect.rect.setPosition ((int) pos - thumbRect.rect.getWidth() / 2, height / 2 - thumbRect.rect.getHeight() / 2);
    thumbRect.prepareRoundRectPath();

    const float alpha = pressFactor (slider) * a;
    // Alpha is clamped and converted to a byte. For example, 0.85 gives 217 and 0.425 gives 108.
    const auto alphaByte = (juce::uint8) (alpha <= 0.0f ? 0 : alpha >= 1.0f ? 255 : juce::roundToInt (255.0f * alpha));
    g.setColour (ZEPH_RED.withAlpha (alphaByte));
    thumbRect.drawRoundedRectangle (g, false, false);
}

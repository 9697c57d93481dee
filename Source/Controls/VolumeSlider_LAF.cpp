/*
 * Draws the vertical gain faders from two cached thumb images. getSliderLayout shortens the travel
 * by a margin at each end. drawLinearSlider rebuilds the images only while needsRebuild is set,
 * then strokes the track and value line and places the thumb. rebuild paints the thumb at twice
 * the fader's width and twice its pixel density; the draw scales it by half.
 */
#include "Controls/VolumeSlider_LAF.h"
#include "Controls/GlobalParams.h"
#include "Controls/LookColours.h"

VolumeSlider_LAF::~VolumeSlider_LAF() = default;

int VolumeSlider_LAF::thumbMargin (float s)
{
    return juce::roundToInt (10.0f * s);
}

juce::Slider::SliderLayout VolumeSlider_LAF::getSliderLayout (juce::Slider& slider)
{
    // drawScale is refreshed from the global GUI scale on every layout.
    drawScale = GlobalParams::getInstance().guiScale;
    const int m = thumbMargin (drawScale);

    juce::Slider::SliderLayout layout;
    // At scale 1 on a 220-pixel fader, m is 10, so the travel starts at y = 10 and is 200 pixels
    // long.
    layout.sliderBounds = { 0, m, slider.getWidth(), juce::jmax (0, slider.getHeight() - 2 * m) };
    return layout;
}

void VolumeSlider_LAF::drawLinearSlider (juce::Graphics& g, int, int y, int width, int height, float sliderPos,
                                         float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    // The flag is cleared before rebuilding, so the images keep the width of this call until
    // needsRebuild is set again.
    if (needsRebuild)
    {
        needsRebuild = false;
        rebuild (width);
    }

    // After a rebuild t equals m, which is also the travel's top y, so the track runs exactly
    // along the travel.
    const float t = thumbHeight / 2.0f;
    const float x = (float) width / 2.0f;
    // The track and value line are 6% of the fader's width thick, e.g. 1.8 pixels on a 30-pixel
    // fader.
    const float thickness = 0.06f * (float) width;
    // Dimmed while a mouse button is down on the fader itself, a double-click press included.
    const float a = (slider.isMouseButtonDown() ? 0.85f : 1.0f) * opacity;

    juce::Graphics::ScopedSaveState state (g);

    // The track keeps the context's own opacity: the plug-in's off state does not dim it.
    juce::Path track;
    track.startNewSubPath (x, t);
    track.lineTo (x, t + (float) height);
    g.setColour (SLIDER_PATH);
    g.strokePath (track, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Path value;
    // The value line grows up or down from the middle of the travel, so a centred value shows no
    // line.
    value.startNewSubPath (x, (float) y + (float) height / 2.0f);
    value.lineTo (x, sliderPos);
    g.setColour (LINEAR_SLIDER_VALUE_PATH.withMultipliedAlpha (a));
    g.strokePath (value, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    // Scaling by 0.5 brings the doubled image to component pixels; the thumb's centre row 2m lands
    // at m, and the shift sliderPos - t puts it on sliderPos.
    const auto place = juce::AffineTransform::scale (0.5f).translated (0.0f, sliderPos - t);
    // The silhouette is drawn fully opaque so that it always hides the track and line under the
    // thumb; only the thumb itself takes the dimmed alpha.
    g.setOpacity (1.0f);
    g.drawImageTransformed (thumbBackImage, place);
    g.setOpacity (a);
    g.drawImageTransformed (thumbImage, place);
}

void VolumeSlider_LAF::rebuild (int width)
{
    // Everything here is in the images' doubled pixels.
    const float s = GlobalParams::getInstance().guiScale;
    drawScale = s;
    const int m = thumbMargin (s);
    // Two margins tall in component pixels: 20 at scale 1.
    thumbHeight = 2.0f * (float) m;

    // The images are square, 2 width per side; the thumb body fills only the top 4m rows of them.
    const float W = 2.0f * (float) width;
    const float mid = 2.0f * (float) m;   // the thumb's centre line
    thumbImage = ZephKnobGeometry::clearedImage (2 * width, 2 * width);
    thumbBackImage = ZephKnobGeometry::clearedImage (2 * width, 2 * width);

    const float inset = 4.0f * s;
    const float bodyWidth = juce::jmax (0.0f, W - 8.0f * s);
    juce::Path outline;
    // The body is inset 4s on every side. For width 30 at scale 1 the image is 60 x 60 and the
    // body 52 x 32 at (4, 4).
    outline.addRoundedRectangle (inset, inset, bodyWidth, juce::jmax (0.0f, 4.0f * (float) m - 8.0f * s), 4.0f * s);

    {
        juce::Graphics g (thumbBackImage);
        g.setColour (_ZEPH_BACKGROUND);
        g.fillPath (outline);
    }

    juce::Graphics g (thumbImage);
    const int r1 = juce::roundToInt (s);
    const int r2 = juce::roundToInt (2.0f * s);
    // The outer shadow goes down before the body fill, so only its part outside the outline stays
    // visible.
    FigmaShadow { juce::Colours::black.withAlpha ((juce::uint8) 0x33), { r1, r1 }, r2, r2 }.drawOuterShadowForPath (g, outline);

    g.setColour (thumbColour);
    g.fillPath (outline);

    // A flat hexagon across the middle: the upper half, then the same turned about the centre.
    juce::Path half;
    half.startNewSubPath (inset, mid);
    half.lineTo (inset + bodyWidth / 3.0f, mid - 4.0f * s);
    half.lineTo (inset + 2.0f * bodyWidth / 3.0f, mid - 4.0f * s);
    half.lineTo (W - inset, mid);
    const auto upper = half.createPathWithRoundedCorners (5.0f * s);
    auto mark = upper;
    // Turning the upper edge half a turn about (width, mid), the image's centre column on the
    // mark's centre line, gives the lower edge, which closes it into a hexagon.
    mark.addPath (upper, juce::AffineTransform::rotation (juce::MathConstants<float>::pi, (float) width, mid));
    mark.closeSubPath();
    g.setColour (ZEPH_RED);
    g.fillPath (mark);

    // Two inner shadows: a white one offset down-right, then a black one offset up-left, each seen
    // only inside the outline.
    FigmaShadow { juce::Colours::white.withAlpha ((juce::uint8) 0x33), { r2, r2 }, r1, r1 }.drawInnerShadowForPath (g, outline);
    FigmaShadow { juce::Colours::black.withAlpha ((juce::uint8) 0x33), { -r1, -r1 }, r1, r1 }.drawInnerShadowForPath (g, outline);

    const juce::ColourGradient sheen (juce::Colours::white.withAlpha ((juce::uint8) 0x1A), inset, (float) m + 2.0f * s,
                                      juce::Colours::black.withAlpha ((juce::uint8) 0x33), W - inset, 3.0f * (float) m - 2.0f * s, false);

    if (ZephKnobGeometry::isUsableGradient (sheen))
    {
        // The clip is narrowed to the outline so that fillAll paints the sheen on the body only;
        // nothing else is drawn on this context afterwards.
        g.reduceClipRegion (outline);
        g.setGradientFill (sheen);
        g.fillAll();
    }
}

/*
 * Draws the knob looks in two stages. rebuild runs on the first paint after a rescale and works in
 * a fixed order: it takes the GUI scale, builds the ruler, pointer and dot paths in component
 * pixels, and then draws them into cached images twice the knob's size. The plain and ratio looks
 * differ only in resizeRuller and drawRuller. Each paint composes the ruler, body, shadow and
 * pointer images, with the pointer and its shadow turned to the value's angle.
 */
#include "Controls/KnobLooks.h"
#include "Controls/GlobalParams.h"

#include <cmath>

//==============================================================================
juce::Point<float> ZephKnobGeometry::pointOnCircle (juce::Point<float> centre, float radius, float angle)
{
    // Angles run clockwise from straight up, and y grows downward. Angle π/2 at radius r gives (cx
    // + r, cy).
    return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
}

juce::Image ZephKnobGeometry::clearedImage (int width, int height)
{
    // A layout of zero or negative size still yields an image that the later Graphics contexts can
    // draw into.
    return juce::Image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
}

bool ZephKnobGeometry::isUsableGradient (const juce::ColourGradient& gradient)
{
    return gradient.point1.getDistanceFrom (gradient.point2) > 0.01f;
}

namespace
{
    using namespace ZephKnobGeometry;

    void setDot (juce::Path& path, juce::Point<float> centre, float diameter)
    {
        path.clear();
        path.addEllipse (centre.x - diameter / 2.0f, centre.y - diameter / 2.0f, diameter, diameter);
    }

    void setArc (juce::Path& path, juce::Point<float> centre, float radius, float from, float to)
    {
        path.clear();
        // A circular arc with the same angle convention as pointOnCircle, started as a new
        // sub-path.
        path.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, from, to, true);
    }

    // The paths live in component pixels while the images are doubled, so each path is scaled by 2
    // before it is drawn into them.
    juce::Path doubled (const juce::Path& path)
    {
        juce::Path copy (path);
        copy.applyTransform (juce::AffineTransform::scale (2.0f));
        return copy;
    }

    juce::Point<float> centreOf (const juce::Slider& slider)
    {
        return { (float) slider.getWidth() / 2.0f, (float) slider.getHeight() / 2.0f };
    }

    // A dash length of zero or less would never advance along the path.
    constexpr float shortestDash = 0.01f;
}

//==============================================================================
void Rotary_LAF_interface::rescaleComponent (const float& s)
{
    // Only marks the images. The next drawRotarySlider does the rebuild, which reads GlobalParams
    // rather than this value.
    scale = s;
    needsRebuild = true;
}

//==============================================================================
RotarySlider_LAF::RotarySlider_LAF (juce::Colour body, juce::Colour pointer)
    : bodyColour (body), pointerColour (pointer)
{
}

void RotarySlider_LAF::drawRotarySlider (juce::Graphics& g, int, int, int width, int height, float sliderPos,
                                         float startAngle, float endAngle, juce::Slider& slider)
{
    // The flag is cleared before rebuilding, and the images are built from the size this paint is
    // given.
    if (needsRebuild)
    {
        needsRebuild = false;
        rebuild (slider, width, height, startAngle, endAngle);
    }

    const float s = drawScale;
    const float alpha = slider.isEnabled() ? opacity : opacity * 0.5f;
    // Linear in the slider position. Start −2.5, end 2.5 and position 0.5 give angle 0, pointing
    // straight up.
    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    // Half the width serves as both coordinates of the pivot, which is the same centre
    // buildPointerPath uses for the pointer.
    const float c = (float) slider.getWidth() / 2.0f;
    const auto half = juce::AffineTransform::scale (0.5f);

    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (alpha);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);

    // The order sets the stacking: the ruler, then the body, then the pointer's shadow, then the
    // pointer on top.
    g.drawImageTransformed (rulerImage, half);
    g.drawImageTransformed (bodyImage, half);

    // The shadow falls down and to the right whatever the angle.
    g.drawImageTransformed (pointerShadowImage, juce::AffineTransform::rotation (angle, c, c).translated (2.0f * s, 2.0f * s));
    // Scaled to component size first, then rotated about the knob's centre.
    g.drawImageTransformed (pointerImage, half.rotated (angle, c, c));
}

void RotarySlider_LAF::rebuild (juce::Slider& slider, int width, int height, float startAngle, float endAngle)
{
    const float s = GlobalParams::getInstance().guiScale;
    drawScale = s;

    // For a 100×100 knob at s = 1: diameter 84 and ruler radius 46, which puts the ruler 4 px
    // outside the body.
    const float size = (float) juce::jmin (width, height);
    const float diameter = juce::jmax (0.0f, size - 16.0f * s);
    // resizeRuller reads drawScale, so drawScale has to be stored before this call.
    resizeRuller (slider, diameter / 2.0f + 4.0f * s, startAngle, endAngle);

    const int w = slider.getWidth();
    const int h = slider.getHeight();
    // A collapsed diameter of 0 leaves the pointer path empty, and the pointer images stay blank.
    buildPointerPath ((float) w / 2.0f, diameter);

    rulerImage = clearedImage (2 * w, 2 * h);
    bodyImage = clearedImage (2 * w, 2 * h);
    pointerImage = clearedImage (2 * w, 2 * h);
    // The shadow image is not doubled: it takes pointerPath in component pixels, as it is.
    pointerShadowImage = clearedImage (w, h);

    {
        juce::Graphics g (rulerImage);
        drawRuller (g, slider);
    }

    {
        juce::Graphics g (bodyImage);
        drawBody (g, w, h, s);
    }

    {
        juce::Graphics g (pointerImage);
        g.setColour (pointerColour);
        g.fillPath (pointerPath, juce::AffineTransform::scale (2.0f));
    }

    {
        juce::Graphics g (pointerShadowImage);
        const int r = juce::roundToInt (s);
        // A black shadow at quarter alpha (0x40), with its size values rounded from the scale.
        FigmaShadow { juce::Colours::black.withAlpha ((juce::uint8) 0x40), { 0, 0 }, r, r }
            .drawOuterShadowForPath (g, pointerPath);
    }
}

void RotarySlider_LAF::buildPointerPath (float c, float diameter)
{
    pointerPath.clear();

    if (diameter <= 0.0f)
        return;

    // A line from the tip down the right flank to P, then round the bottom on the circle
    // through P back to the left flank.
    const juce::Point<float> centre (c, c);
    const juce::Point<float> tip (c, c - diameter / 2.0f);
    // p lies on a circle of a quarter diameter around the tip. theta is p's angle from the centre
    // in the clockwise-from-up convention, and rho is its distance.
    const auto p = pointOnCircle (tip, diameter / 4.0f, 0.9220209f * juce::MathConstants<float>::pi);
    const float theta = std::atan2 (p.x - c, c - p.y);
    const float rho = centre.getDistanceFrom (p);

    pointerPath.startNewSubPath (tip);
    pointerPath.lineTo (p);
    // The arc runs clockwise from theta through the bottom to 2π − theta, the mirror of p on the
    // left flank. Closing the sub-path draws the left flank back to the tip.
    pointerPath.addCentredArc (c, c, rho, rho, 0.0f, theta, juce::MathConstants<float>::twoPi - theta, false);
    pointerPath.closeSubPath();
}

void RotarySlider_LAF::drawBody (juce::Graphics& g, int w, int h, float s) const
{
    const float W = 2.0f * (float) w;
    const float H = 2.0f * (float) h;
    // The body is inset 16 s on each side of the doubled image. For 100×100 at s = 1: W = 200 and
    // D = 168, which is the 84 px diameter at component size.
    const float D = juce::jmax (0.0f, juce::jmin (W, H) - 32.0f * s);
    const juce::Rectangle<float> body (16.0f * s, 16.0f * s, D, D);

    g.setColour (bodyColour);
    g.fillEllipse (body);

    // Places the gradient's ends on the diagonal. For 100×100 at s = 1, m = 141.42 − 84 = 57.42
    // and the far end is at 142.58, inside the body.
    const float m = std::hypot ((float) w, (float) h) - D / 2.0f;
    const juce::ColourGradient sheen (juce::Colours::white.withAlpha ((juce::uint8) 0x1A), m, m,
                                      juce::Colours::black.withAlpha ((juce::uint8) 0x1A), W - m, H - m, false);

    // When the two ends meet at the centre, both the sheen and the rim are skipped.
    if (! isUsableGradient (sheen))
        return;

    g.setGradientFill (sheen);
    g.fillEllipse (body);

    juce::ColourGradient rim (juce::Colours::white.withAlpha ((juce::uint8) 0x33), m, m,
                              juce::Colours::black.withAlpha ((juce::uint8) 0x33), W - m, H - m, false);
    // A transparent stop at the middle makes the rim light at the top-left, fade out, and turn
    // dark at the bottom-right.
    rim.addColour (0.5, juce::Colours::white.withAlpha ((juce::uint8) 0));

    const float rimSize = juce::jmax (0.0f, D - 2.0f * s);
    g.setGradientFill (rim);
    // The centreline sits 1 s inside the body's edge, so the 2 s stroke covers the edge and the 2
    // s inside it.
    g.drawEllipse (17.0f * s, 17.0f * s, rimSize, rimSize, 2.0f * s);
}

void RotarySlider_LAF::resizeRuller (const juce::Slider& slider, const float& radius,
                                     const float& startAngle, const float& endAngle)
{
    const float s = drawScale;
    const auto centre = centreOf (slider);

    setArc (arcPath, centre, radius, startAngle, endAngle);

    // One unbroken dash every 10 s: the outline of a thin solid arc.
    const float dashes[] { juce::jmax (10.0f * s, shortestDash), 0.0f };
    dashedArcPath.clear();
    rulerStroke.createDashedStroke (dashedArcPath, arcPath, dashes, 2, {}, juce::jmax (2.0f * s, shortestDash));

    setDot (startDotPath, pointOnCircle (centre, radius, startAngle), 5.0f * s);
    setDot (endDotPath, pointOnCircle (centre, radius, endAngle), 5.0f * s);
}

FigmaShadow RotarySlider_LAF::rulerShadow() const
{
    // Rounded to whole pixels: s = 0.7 gives 1.4, which becomes 1.
    const int b = juce::roundToInt (2.0f * drawScale);
    return { juce::Colours::black.withAlpha ((juce::uint8) 0x40), { b, b }, b, b };
}

juce::ColourGradient RotarySlider_LAF::rulerGradient (const juce::Slider& slider) const
{
    const float w = (float) slider.getWidth();
    const float h = (float) slider.getHeight();
    // For 100×100 at s = 1: t = 141.42 − 84 − 4 = 53.42, so the ruler's gradient spans 4 px
    // further along the diagonal at each end than the body's does.
    const float t = std::hypot (w, h) + (32.0f * drawScale - juce::jmin (2.0f * w, 2.0f * h)) / 2.0f - 4.0f * drawScale;

    return { juce::Colours::white.withAlpha ((juce::uint8) 0x33), t, t,
             juce::Colours::black.withAlpha ((juce::uint8) 0x33), 2.0f * w - t, 2.0f * h - t, false };
}

void RotarySlider_LAF::fillDots (juce::Graphics& g, const juce::Path& start, const juce::Path& end,
                                 juce::Colour endColour, const juce::ColourGradient& sheen) const
{
    g.setColour (bodyColour);
    g.fillPath (start);
    g.setColour (endColour);
    g.fillPath (end);

    // Without a usable sheen, the dots keep their flat colours.
    if (isUsableGradient (sheen))
    {
        g.setGradientFill (sheen);
        g.fillPath (start);
        g.fillPath (end);
    }
}

void RotarySlider_LAF::drawRuller (juce::Graphics& g, juce::Slider& slider)
{
    const auto start = doubled (startDotPath);
    const auto end = doubled (endDotPath);
    const auto arc = doubled (arcPath);
    const auto shadow = rulerShadow();

    // Shadows first, so the strokes and dots sit on top of them.
    for (auto& path : { start, end, doubled (dashedArcPath) })
        shadow.drawOuterShadowForPath (g, path);

    const auto sheen = rulerGradient (slider);
    // A 2.8 s width in doubled pixels is 1.4 s on screen, with flat butt ends at the end dots.
    const juce::PathStrokeType stroke (2.8f * drawScale, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (bodyColour);
    g.strokePath (arc, stroke);

    if (isUsableGradient (sheen))
    {
        g.setGradientFill (sheen);
        g.strokePath (arc, stroke);
    }

    // The plain ruler gives both dots the body colour.
    fillDots (g, start, end, bodyColour, sheen);
}

//==============================================================================
void RatioSlider_LAF::resizeRuller (const juce::Slider& slider, const float& radius,
                                    const float& startAngle, const float& endAngle)
{
    const float s = drawScale;
    const float span = endAngle - startAngle;
    const auto centre = centreOf (slider);
    const float accuracy = juce::jmax (s, shortestDash);

    // With a span of 5 rad, the first arc ends 3.85 rad after the start and the second starts 4.24
    // rad after it.
    setArc (arcPath, centre, radius, startAngle, startAngle + firstArcEnd * span);
    dashedArcPath.clear();
    // These dashed outlines feed only the shadows, like the plain ruler's.
    rulerStroke.createDashedStroke (dashedArcPath, arcPath, dashPattern.data(), 2, {}, accuracy);

    // The gap between the arcs holds the infinity label.
    setArc (secondArcPath, centre, radius, startAngle + secondArcStart * span, endAngle);
    secondDashedPath.clear();
    secondStroke.createDashedStroke (secondDashedPath, secondArcPath, dashPattern.data(), 2, {}, accuracy);

    setDot (startDotPath, pointOnCircle (centre, radius, startAngle), 3.5f * s);
    setDot (endDotPath, pointOnCircle (centre, radius, endAngle), 3.5f * s);

    // For radius 46 at s = 1: a band from 42 to 50 with inner proportion 0.84. The plug-in's press
    // test uses this ring.
    const float outer = radius + 4.0f * s;
    const float inner = radius - 4.0f * s;
    ringPath.clear();

    // With no outer radius the ring stays empty, so no press can land on it.
    if (outer > 0.0f)
        ringPath.addPieSegment (centre.x - outer, centre.y - outer, 2.0f * outer, 2.0f * outer,
                                2.5f * juce::MathConstants<float>::pi, endAngle, juce::jmax (0.0f, inner) / outer);
}

void RatioSlider_LAF::drawRuller (juce::Graphics& g, juce::Slider& slider)
{
    const auto start = doubled (startDotPath);
    const auto end = doubled (endDotPath);
    const auto shadow = rulerShadow();

    for (auto& path : { start, end, doubled (dashedArcPath), doubled (secondDashedPath) })
        shadow.drawOuterShadowForPath (g, path);

    const auto sheen = rulerGradient (slider);
    const auto first = doubled (arcPath);
    const auto second = doubled (secondArcPath);
    const float s = drawScale;

    // Each arc in its colour, then both under the sheen.
    const juce::PathStrokeType firstStroke (2.8f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    // The negative-ratio arc is thicker and drawn in green.
    const juce::PathStrokeType greenStroke (4.0f * s, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.setColour (bodyColour);
    g.strokePath (first, firstStroke);
    g.setColour (juce::Colour (0xFF00C800));
    g.strokePath (second, greenStroke);

    if (isUsableGradient (sheen))
    {
        g.setGradientFill (sheen);
        g.strokePath (first, firstStroke);
        g.strokePath (second, greenStroke);
    }

    // The end dot, which marks the negative end, takes the pointer colour instead of the body
    // colour.
    fillDots (g, start, end, pointerColour, sheen);
}

#pragma once

// Rounded shapes with independent corner radii, soft shadows and the stack blur that the looks
// use to build their cached images.

#include <juce_graphics/juce_graphics.h>

enum class DRAW_OR_FILL
{
    DRAW = 0,
    FILL = 1
};

//==============================================================================
// A rectangle whose four corners have radii of their own, optionally with a bevel (a light to
// dark sheen) and a rim just inside its outline. Looks and buttons use it as a base.
class RoundedCornersRect
{
public:
    void setRadii (float newTopLeft, float newTopRight, float newBottomRight, float newBottomLeft);

    // Fills the outline of `area` with the brush set on `g`; with `bevel`, adds the sheen and
    // the rim. Every drawing here is a fill: `mode` and `rim` do not change what is drawn.
    void drawRoundedRectangle (DRAW_OR_FILL mode, juce::Graphics& g, juce::Rectangle<float> area,
                               const bool& bevel, const bool& rim);

    // Corner radii in pixels, already scaled where the owner wants scaled corners.
    float topLeft = 2.0f;
    float topRight = 2.0f;
    float bottomRight = 2.0f;
    float bottomLeft = 2.0f;
};

//==============================================================================
// A rounded outline kept as a cached path, filled or stroked. The owner writes the fields and
// then calls prepareRoundRectPath().
class NewRoundedCornersRect
{
public:
    void setRadii (float newTopLeft, float newTopRight, float newBottomRight, float newBottomLeft);
    void setArea (float newX, float newY, float newWidth, float newHeight);

    // Rebuilds the cached path; in DRAW mode the outline is inset by half the thickness so
    // that the stroke stays inside the area.
    void prepareRoundRectPath();

    // Fills (FILL) or strokes (DRAW) the cached path with the brush set on `g`, then draws the
    // sheen when `bevel` is set and the rim when `rim` is set.
    void drawRoundedRectangle (juce::Graphics& g, const bool& bevel, const bool& rim);

    // Hit and sizing rectangle of the owner; the path does not read it.
    juce::Rectangle<int> rect;

    DRAW_OR_FILL mode = DRAW_OR_FILL::FILL;
    float thickness = 1.0f;
    float topLeft = 0.0f;
    float topRight = 0.0f;
    float bottomRight = 0.0f;
    float bottomLeft = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    float halfWidth = 0.0f;
    float halfHeight = 0.0f;

    juce::Path path;
};

//==============================================================================
// Recipe of a drop shadow outside a path or an inner shadow inside it.
struct FigmaShadow
{
    juce::Colour colour;
    juce::Point<int> offset;
    int radius = 0;   // blur radius in pixels
    int spread = 0;   // growth of the shadow's shape in pixels

    // Draw the shadow only, not the path.
    void drawOuterShadowForPath (juce::Graphics& g, const juce::Path& path) const;
    void drawInnerShadowForPath (juce::Graphics& g, const juce::Path& path) const;

private:
    void drawShadow (juce::Graphics& g, const juce::Path& path, bool inner) const;
};

//==============================================================================
// Blurs a single-channel image in place with the stack blur. The radius is limited to 254;
// radii below 3 blur as 2. Other image formats are left untouched.
void applyStackBlur (juce::Image& image, unsigned int radius);

//==============================================================================
namespace ZephShapes
{
    // The outline used by both rounded rectangles: straight edges and corners approximated in
    // 0.05-radian steps. A radius of 0 or less gives a sharp corner.
    juce::Path roundedOutline (float left, float top, float right, float bottom,
                               float topLeft, float topRight, float bottomRight, float bottomLeft);
}

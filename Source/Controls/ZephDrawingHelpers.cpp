/*
 * Drawing helpers for the controls. roundedOutline builds a rectangle with four separate corner
 * radii from straight edges and polyline quarter circles. The two rounded-rectangle classes fill
 * or stroke that outline and may add a sheen and a rim. FigmaShadow renders a path into a
 * single-channel mask, optionally grows and stack-blurs it, and paints it in its colour, clipped
 * to the shape when it is an inner shadow. The rim's thickness is the only part that reads the
 * global GUI scale.
 */
#include "Controls/ZephDrawingHelpers.h"
#include "Controls/GlobalParams.h"

#include <array>
#include <cmath>
#include <optional>

namespace
{
    constexpr float halfPi = juce::MathConstants<float>::halfPi;

    // Adds a line unless it would have no length: zero-length segments spoil the mitred
    // joints of a stroked outline.
    void lineToIfMoved (juce::Path& path, juce::Point<float> p)
    {
        if (path.getCurrentPosition() != p)
            path.lineTo (p);
    }

    // A quarter circle of radius r around (cx, cy) from angle a0 (clockwise from straight up),
    // as line segments every 0.05 radians, ending exactly on `end`. No radius, no corner.
    void addCorner (juce::Path& path, float cx, float cy, float r, float a0, juce::Point<float> end)
    {
        if (r <= 0.0f)
            return;

        // Points go every 0.05 rad while below a0 + pi/2: k runs 0 to 31, giving 32 points before
        // `end`. The first point, at angle a0, equals the pen position when the corner follows its
        // edge, so lineToIfMoved drops it.
        for (int k = 0;; ++k)
        {
            const float a = a0 + (float) k * 0.05f;

            if (a >= a0 + halfPi)
                break;

            // Angles run clockwise from straight up because y grows downwards: sin gives the x
            // offset and -cos the y offset.
            lineToIfMoved (path, { cx + std::sin (a) * r, cy - std::cos (a) * r });
        }

        // Finishing on the exact end point avoids a gap or a sliver before the next edge.
        lineToIfMoved (path, end);
    }

    // The light-to-dark sheen across the bounds of the shape.
    void fillBevel (juce::Graphics& g, const juce::Path& path, juce::Rectangle<float> bounds)
    {
        // The sheen runs from 10% white at the top-left of the bounds to 20% black at the
        // bottom-right.
        g.setGradientFill (juce::ColourGradient (juce::Colours::white.withAlpha ((juce::uint8) 0x1A),
                                                 bounds.getTopLeft(),
                                                 juce::Colours::black.withAlpha ((juce::uint8) 0x33),
                                                 bounds.getBottomRight(), false));
        g.fillPath (path);
    }

    // A faint dark line just inside an outline of size w x h that starts at the origin.
    void strokeRim (juce::Graphics& g, const juce::Path& path, float w, float h)
    {
        // The rim is two GUI-scaled pixels thick.
        const float t = 2.0f * GlobalParams::getInstance().guiScale;

        // Too small to hold a rim inside it.
        if (! (w > t && h > t))
            return;

        // The outline is shrunk about its centre so that the stroke of width t fits inside. For w
        // = 100 and t = 2, sx = 0.98 and the shift is 1, so the outline spans 1 to 99 and the
        // stroke covers 0 to 100.
        const float sx = (w - t) / w;
        const float sy = (h - t) / h;

        g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x1A));
        g.strokePath (path, juce::PathStrokeType (t),
                      juce::AffineTransform::scale (sx, sy)
                          .translated ((1.0f - sx) * w * 0.5f, (1.0f - sy) * h * 0.5f));
    }

    // The image area of a shadow: the path's bounds moved by the offset and grown by the blur
    // and spread, limited to what the context can show. Empty when too small to draw.
    juce::Rectangle<int> shadowArea (const FigmaShadow& shadow, juce::Graphics& g, const juce::Path& path)
    {
        // Worked example: bounds (0, 0, 40, 20), offset (1, 1), radius 2, spread 0 give e = 3 and
        // an area of (-2, -2, 46, 26) before it is clipped.
        const int e = shadow.radius + shadow.spread + 1;
        const auto area = (path.getBounds().getSmallestIntegerContainer() + shadow.offset)
                              .expanded (e)
                              .getIntersection (g.getClipBounds().expanded (e));

        // Both sides must be over 2 pixels; otherwise the result is empty and the shadow is
        // skipped.
        if (area.getWidth() > 2 && area.getHeight() > 2)
            return area;

        return {};
    }

    // StackBlur's multiplier and shift tables: mul / 2^shr approximates 1 / (r + 1)^2, with the
    // largest shift that keeps the multiplier at or below 512.
    struct StackBlurTables
    {
        std::array<juce::uint32, 255> mul {};
        std::array<juce::uint8, 255> shr {};

        // For each r, shift is the largest value with 2^shift <= 512 (r+1)^2, and mul is 2^shift /
        // (r+1)^2 rounded up, so mul never exceeds 512. r = 0 gives 512 >> 9; r = 2 gives div 9,
        // shift 12, mul 456.
        constexpr StackBlurTables()
        {
            for (juce::uint64 r = 0; r < 255; ++r)
            {
                const juce::uint64 div = (r + 1) * (r + 1);
                juce::uint64 shift = 0;

                while (((juce::uint64) 1 << (shift + 1)) <= 512 * div)
                    ++shift;

                mul[r] = (juce::uint32) ((((juce::uint64) 1 << shift) + div - 1) / div);
                shr[r] = (juce::uint8) shift;
            }
        }
    };

    // Built at compile time, so the blur never fills tables at run time.
    constexpr StackBlurTables stackBlurTables;

    // One pass of the stack blur over `count` lines of `length` samples each; `step` is the
    // distance between samples of a line, `lineStep` between the starts of two lines.
    void stackBlurPass (juce::uint8* data, int length, int count, int step, int lineStep, int radius)
    {
        // The stack holds the 2r + 1 samples under the kernel; the tables are indexed by r because
        // the triangle weights sum to (r + 1)^2.
        const int div = radius * 2 + 1;
        const auto mulSum = (juce::uint64) stackBlurTables.mul[(size_t) radius];
        const auto shrSum = stackBlurTables.shr[(size_t) radius];
        const int lastIndex = length - 1;

        // Sized for the largest radius, 254, that applyStackBlur passes.
        std::array<juce::uint8, 2 * 254 + 1> stack {};

        for (int line = 0; line < count; ++line)
        {
            juce::uint8* const lineStart = data + (ptrdiff_t) line * lineStep;
            juce::uint64 sum = 0, sumIn = 0, sumOut = 0;

            const juce::uint8* src = lineStart;

            // The left half of the window is the first sample repeated r + 1 times with weights 1
            // to r + 1; src is not advanced here.
            for (int i = 0; i <= radius; ++i)
            {
                stack[(size_t) i] = *src;
                sum += (juce::uint64) *src * (juce::uint64) (i + 1);
                sumOut += *src;
            }

            // The right half takes the next r samples with weights r down to 1.
            for (int i = 1; i <= radius; ++i)
            {
                // Pre-load no further than the end of the line: the edge sample repeats.
                if (i <= lastIndex)
                    src += step;

                stack[(size_t) (i + radius)] = *src;
                sum += (juce::uint64) *src * (juce::uint64) (radius + 1 - i);
                sumIn += *src;
            }

            // sp is the stack slot of the centre sample; xp is the index of the furthest sample
            // read so far.
            int sp = radius;
            int xp = juce::jmin (radius, lastIndex);
            src = lineStart + (ptrdiff_t) xp * step;
            juce::uint8* dst = lineStart;

            for (int x = 0; x < length; ++x)
            {
                *dst = (juce::uint8) ((sum * mulSum) >> shrSum);
                dst += step;
                // Sliding one step: the outgoing half's total is removed, the oldest stack slot
                // takes the next sample, and the incoming half's total is added.
                sum -= sumOut;

                int stackStart = sp + div - radius;

                if (stackStart >= div)
                    stackStart -= div;

                auto& leaving = stack[(size_t) stackStart];
                sumOut -= leaving;

                // Past the last sample the read position stays put, so the edge value repeats.
                if (xp < lastIndex)
                {
                    src += step;
                    ++xp;
                }

                leaving = *src;
                sumIn += *src;
                sum += sumIn;

                if (++sp >= div)
                    sp = 0;

                // The new centre sample moves from the incoming half's total to the outgoing one.
                sumOut += stack[(size_t) sp];
                sumIn -= stack[(size_t) sp];
            }
        }
    }
}

//==============================================================================
juce::Path ZephShapes::roundedOutline (float left, float top, float right, float bottom,
                                       float topLeft, float topRight, float bottomRight, float bottomLeft)
{
    // Negative radii count as sharp corners.
    const float tl = juce::jmax (0.0f, topLeft);
    const float tr = juce::jmax (0.0f, topRight);
    const float br = juce::jmax (0.0f, bottomRight);
    const float bl = juce::jmax (0.0f, bottomLeft);

    juce::Path path;
    // The outline runs clockwise from the end of the top-left corner: top edge, then top-right,
    // right edge, bottom-right, bottom edge and bottom-left.
    path.startNewSubPath (left + tl, top);
    lineToIfMoved (path, { right - tr, top });
    addCorner (path, right - tr, top + tr, tr, 0.0f, { right, top + tr });
    lineToIfMoved (path, { right, bottom - br });
    addCorner (path, right - br, bottom - br, br, halfPi, { right - br, bottom });
    lineToIfMoved (path, { left + bl, bottom });
    addCorner (path, left + bl, bottom - bl, bl, 2.0f * halfPi, { left, bottom - bl });

    // Closing the sub-path draws the left edge when the top-left corner is sharp.
    if (tl > 0.0f)
    {
        lineToIfMoved (path, { left, top + tl });
        addCorner (path, left + tl, top + tl, tl, 3.0f * halfPi, { left + tl, top });
    }

    path.closeSubPath();
    return path;
}

//==============================================================================
void RoundedCornersRect::setRadii (float newTopLeft, float newTopRight, float newBottomRight, float newBottomLeft)
{
    topLeft = newTopLeft;
    topRight = newTopRight;
    bottomRight = newBottomRight;
    bottomLeft = newBottomLeft;
}

void RoundedCornersRect::drawRoundedRectangle (DRAW_OR_FILL, juce::Graphics& g, juce::Rectangle<float> area,
                                               const bool& bevel, const bool&)
{
    const auto path = ZephShapes::roundedOutline (area.getX(), area.getY(), area.getRight(), area.getBottom(),
                                                  topLeft, topRight, bottomRight, bottomLeft);
    g.fillPath (path);

    // The bevel adds both the sheen and the rim over the fill.
    if (bevel)
    {
        fillBevel (g, path, area);
        strokeRim (g, path, area.getWidth(), area.getHeight());
    }
}

//==============================================================================
void NewRoundedCornersRect::setRadii (float newTopLeft, float newTopRight, float newBottomRight, float newBottomLeft)
{
    topLeft = newTopLeft;
    topRight = newTopRight;
    bottomRight = newBottomRight;
    bottomLeft = newBottomLeft;
}

void NewRoundedCornersRect::setArea (float newX, float newY, float newWidth, float newHeight)
{
    x = newX;
    y = newY;
    width = newWidth;
    height = newHeight;
    halfWidth = newWidth * 0.5f;
    halfHeight = newHeight * 0.5f;
}

void NewRoundedCornersRect::prepareRoundRectPath()
{
    // In DRAW mode the outline and its radii are pulled in by half the stroke, so the stroke stays
    // inside the area with even corners. Thickness 2, area (0, 0, 50, 20) and radius 6 give an
    // outline from (1, 1) to (49, 19) with radius 5.
    const float o = mode == DRAW_OR_FILL::DRAW ? thickness * 0.5f : 0.0f;

    // The path is cached: setArea and setRadii take effect only after this is called again, and
    // drawRoundedRectangle draws whatever was prepared last.
    path = ZephShapes::roundedOutline (x + o, y + o, x + width - o, y + height - o,
                                       topLeft - o, topRight - o, bottomRight - o, bottomLeft - o);
}

void NewRoundedCornersRect::drawRoundedRectangle (juce::Graphics& g, const bool& bevel, const bool& rim)
{
    if (mode == DRAW_OR_FILL::FILL)
        g.fillPath (path);
    else
        g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

    const auto bounds = path.getBounds();

    // A path with empty bounds gets no sheen or rim, only the fill or stroke above.
    if (bounds.isEmpty())
        return;

    if (bevel)
        fillBevel (g, path, bounds);

    if (rim)
        strokeRim (g, path, bounds.getWidth(), bounds.getHeight());
}

//==============================================================================
void FigmaShadow::drawOuterShadowForPath (juce::Graphics& g, const juce::Path& path) const
{
    drawShadow (g, path, false);
}

void FigmaShadow::drawInnerShadowForPath (juce::Graphics& g, const juce::Path& path) const
{
    drawShadow (g, path, true);
}

void FigmaShadow::drawShadow (juce::Graphics& g, const juce::Path& path, bool inner) const
{
    const auto area = shadowArea (*this, g, path);

    if (area.isEmpty())
        return;

    // A cleared single-channel mask the size of the shadow area; only its coverage is used, and
    // the tint comes later.
    juce::Image mask (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

    {
        juce::Graphics mg (mask);
        juce::Path shape (path);
        // The shape moves by the shadow's offset and into the mask's own coordinates, whose origin
        // is the area's top-left.
        shape.applyTransform (juce::AffineTransform::translation ((float) (offset.x - area.getX()),
                                                                  (float) (offset.y - area.getY())));
        mg.setColour (juce::Colours::white);

        if (inner)
        {
            // Everything outside the offset shape casts the shadow.
            juce::Path outside;
            outside.addRectangle (0.0f, 0.0f, (float) area.getWidth(), (float) area.getHeight());
            outside.addPath (shape);
            // Even-odd filling makes the offset shape a hole in the rectangle.
            outside.setUsingNonZeroWinding (false);
            mg.fillPath (outside);
        }
        else
        {
            mg.fillPath (shape);
        }

        // The inner shadow grows from a spread of 2 only.
        if (spread > (inner ? 1 : 0))
            mg.strokePath (shape, juce::PathStrokeType (2.0f * (float) spread));
    }

    // With radius 0 the mask keeps hard edges; radii 1 and 2 are both blurred at radius 2 by
    // applyStackBlur.
    if (radius > 0)
        applyStackBlur (mask, (unsigned int) radius);

    // The optional holds a save state only for inner shadows, so the clip below is undone when
    // drawShadow returns.
    std::optional<juce::Graphics::ScopedSaveState> saved;

    if (inner)
    {
        // Only the part inside the shape shows.
        saved.emplace (g);
        g.reduceClipRegion (path);
    }

    g.setColour (colour);
    // The mask's coverage is filled with the shadow colour at the area's position.
    g.drawImageAt (mask, area.getX(), area.getY(), true);
}

//==============================================================================
void applyStackBlur (juce::Image& image, unsigned int radius)
{
    // Any other image format, or an invalid image, is left untouched.
    if (! image.isValid() || image.getFormat() != juce::Image::SingleChannel)
        return;

    // Radii below 3 become 2 and large ones stop at 254, the tables' last entry: 1 becomes 2, 300
    // becomes 254.
    const int r = radius < 3 ? 2 : (int) juce::jmin (radius, 254u);

    juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    if (data.width <= 0 || data.height <= 0)
        return;

    // First each row is blurred along its pixels, then each column, by swapping the length, count
    // and strides.
    stackBlurPass (data.data, data.width, data.height, data.pixelStride, data.lineStride, r);
    stackBlurPass (data.data, data.height, data.width, data.lineStride, data.pixelStride, r);
}

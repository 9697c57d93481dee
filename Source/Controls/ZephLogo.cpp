/*
 * Draws the word mark from stroked centre lines. Each glyph is a path in logo units between a
 * shared top and bottom line. glyphOutlines turns the glyphs into closed outlines once and keeps
 * them in a static. getLogoPath places those outlines for either layout and scales them. rebuild
 * renders both layouts into images at twice the GUI scale, and paint draws the selected one at
 * half size, rebuilding first when the flag is raised.
 */
#include "Controls/ZephLogo.h"
#include "Controls/GlobalParams.h"
#include "Processor/ZephGuiConstants.h"

#include <array>

namespace
{
    // Glyphs are drawn as strokes of this width along centre lines, in logo units.
    constexpr float strokeWidth = 2.6f;
    // top and bottom are centre lines half a stroke inside the 2.5 to 22.5 band, so the stroked
    // edges touch the band: top = 3.8, bottom = 21.2 and glyphHeight = 17.4.
    constexpr float top = 2.5f + strokeWidth / 2.0f;
    constexpr float bottom = 22.5f - strokeWidth / 2.0f;
    constexpr float glyphHeight = bottom - top;

    // The centre-line box of a glyph whose outer edges run from `left` to `right`.
    struct Box
    {
        float x0, x1;

        // Box (0.5, 10.5) puts the centre lines at x = 1.8 and 9.2, so the stroke's outer edges
        // meet 0.5 and 10.5.
        Box (float left, float right) : x0 (left + strokeWidth / 2.0f), x1 (right - strokeWidth / 2.0f) {}

        float mid() const { return (x0 + x1) / 2.0f; }
        float width() const { return x1 - x0; }
    };

    // The list must hold at least one point. The first point starts the subpath, the rest are
    // joined by straight lines, and the path stays open.
    juce::Path polyline (std::initializer_list<juce::Point<float>> points)
    {
        juce::Path path;
        auto it = points.begin();
        path.startNewSubPath (*it);

        while (++it != points.end())
            path.lineTo (*it);

        return path;
    }

    juce::Path letterM (Box b)
    {
        // The middle vertex dips to 55% of the glyph height below the top line.
        return polyline ({ { b.x0, bottom }, { b.x0, top }, { b.mid(), top + 0.55f * glyphHeight },
                           { b.x1, top }, { b.x1, bottom } });
    }

    juce::Path letterO (Box b)
    {
        juce::Path path;
        // The centre line is a rounded rectangle; stroking it later gives both the inner and the
        // outer edge of the ring.
        path.addRoundedRectangle (b.x0, top, b.width(), glyphHeight, 3.5f);
        return path;
    }

    juce::Path letterR (Box b)
    {
        constexpr float r = 3.5f;
        // waist is the bowl's lower bar, at 52% of the height. The bowl's two right corners are
        // quadratic curves of radius 3.5, with the sharp corner as the control point.
        const float waist = top + 0.52f * glyphHeight;

        auto path = polyline ({ { b.x0, bottom }, { b.x0, top }, { b.x1 - r, top } });
        path.quadraticTo (b.x1, top, b.x1, top + r);
        path.lineTo (b.x1, waist - r);
        path.quadraticTo (b.x1, waist, b.x1 - r, waist);
        path.lineTo (b.x0, waist);
        // The leg is a separate subpath from 45% across the waist to the bottom right, so it is
        // stroked as its own open line.
        path.addPath (polyline ({ { b.x0 + 0.45f * b.width(), waist }, { b.x1, bottom } }));
        return path;
    }

    juce::Path letterV (Box b)
    {
        return polyline ({ { b.x0, top }, { b.mid(), bottom }, { b.x1, top } });
    }

    juce::Path letterA (Box b)
    {
        constexpr float bar = 0.65f;   // of the height, from the apex
        auto path = polyline ({ { b.x0, bottom }, { b.mid(), top }, { b.x1, bottom } });
        // The crossbar sits 65% of the height below the apex. Its ends lie on the legs, which at
        // that height have moved 65% of the way from the middle toward their feet.
        const float y = top + bar * glyphHeight;
        path.addPath (polyline ({ { b.mid() - bar * (b.mid() - b.x0), y }, { b.mid() + bar * (b.x1 - b.mid()), y } }));
        return path;
    }

    juce::Path letterN (Box b)
    {
        return polyline ({ { b.x0, bottom }, { b.x0, top }, { b.x1, bottom }, { b.x1, top } });
    }

    juce::Path letterE (Box b)
    {
        auto path = polyline ({ { b.x1, top }, { b.x0, top }, { b.x0, bottom }, { b.x1, bottom } });
        const float waist = (top + bottom) / 2.0f;
        // The middle bar stops 1.5 units short of the top and bottom bars.
        path.addPath (polyline ({ { b.x0, waist }, { b.x1 - 1.5f, waist } }));
        return path;
    }

    // The seven glyphs as closed outlines, left to right on one row.
    std::array<juce::Path, 7> glyphOutlines()
    {
        // Outer edges of each glyph in logo units; the row spans x = 0.5 to 82.
        const std::array<juce::Path, 7> centreLines {
            letterM ({ 0.5f, 10.5f }), letterO ({ 12.5f, 22.0f }), letterR ({ 24.0f, 32.0f }), letterV ({ 33.5f, 43.0f }),
            letterA ({ 45.5f, 57.5f }), letterN ({ 60.0f, 70.5f }), letterE ({ 73.0f, 82.0f })
        };

        // Curved joints and round ends soften the letters' corners; createStrokedPath writes the
        // filled shape of each stroke into its outline.
        const juce::PathStrokeType stroke (strokeWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
        std::array<juce::Path, 7> outlines;

        for (size_t i = 0; i < outlines.size(); ++i)
            stroke.createStrokedPath (outlines[i], centreLines[i]);

        return outlines;
    }

    juce::Image logoImage (int width, int height, const juce::Path& path)
    {
        // jmax keeps each side at least one pixel, so a very small scale still gives a valid
        // image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, width), juce::jmax (1, height), true);
        juce::Graphics g (image);
        g.setColour (ZEPH_YELLOW);
        g.fillPath (path);
        return image;
    }
}

MORVANE_LOGO::~MORVANE_LOGO() = default;

juce::Path MORVANE_LOGO::getLogoPath (LogoVer layoutToBuild, const float& scale)
{
    // The outlines are built on the first call and shared by every logo; only placement and scale
    // vary per call.
    static const auto glyphs = glyphOutlines();

    juce::Path path;

    for (size_t i = 0; i < glyphs.size(); ++i)
    {
        // Two rows: the first four glyphs move in from the corner, the last three go under them.
        juce::AffineTransform place;

        // M, O, R and V move 4 right and 4 down. A, N and E move 39 left and 26 down, so A starts
        // at x = 6.5 and the second row spans y = 28.5 to 48.5 inside the 50-unit square.
        if (layoutToBuild == LogoVer::twoRows)
            place = i < 4 ? juce::AffineTransform::translation (4.0f, 4.0f)
                          : juce::AffineTransform::translation (-39.0f, 26.0f);

        path.addPath (glyphs[i], place);
    }

    // Scaling after placement scales the offsets too, so both layouts keep their proportions at
    // every size.
    path.applyTransform (juce::AffineTransform::scale (scale));
    return path;
}

void MORVANE_LOGO::rebuild()
{
    // The images are rendered at 2s so that paint's half-size draw lands at the GUI scale; with s
    // = 1.5 the one-row image is 261 × 75 pixels.
    const float s = GlobalParams::getInstance().guiScale;
    oneRowImage = logoImage (juce::roundToInt (2.0f * oneRowWidth * s), juce::roundToInt (2.0f * oneRowHeight * s),
                             getLogoPath (LogoVer::oneRow, 2.0f * s));
    // Both layouts are rebuilt together, so a later change of `layout` needs no rebuild.
    const int square = juce::roundToInt (2.0f * twoRowsSize * s);
    twoRowsImage = logoImage (square, square, getLogoPath (LogoVer::twoRows, 2.0f * s));
}

void MORVANE_LOGO::paint (juce::Graphics& g)
{
    if (needsRebuild.exchange (false))
        rebuild();

    const juce::Image* image = nullptr;

    switch (layout)
    {
        case LogoVer::twoRows: image = &twoRowsImage; break;
        case LogoVer::oneRow:  image = &oneRowImage; break;
    }

    // A null image, or a clip with nothing to repaint, skips the draw.
    if (image != nullptr && image->isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageTransformed (*image, juce::AffineTransform::scale (0.5f));
}

/*
 * Helpers for the cached-face looks: making and composing double-size images, rounding, rounded
 * polylines and the two stroke styles.
 */
#include "Controls/ZephLookHelpers.h"

#include <cmath>

namespace ZephLook
{
    juce::Image makeImage (float width, float height)
    {
        // NaN fails both tests and gives no image either.
        if (! (width >= 1.0f && height >= 1.0f))
            return {};

        // The cast truncates, so 20.9 gives 20 pixels; the final true clears the image to
        // transparent.
        return juce::Image (juce::Image::ARGB, (int) width, (int) height, true);
    }

    void drawHalfScale (juce::Graphics& g, const juce::Image& image, float x, float opacity)
    {
        if (! image.isValid() || g.isClipEmpty())
            return;

        g.setOpacity (opacity);
        // Scaling comes first, so x is in destination pixels: x = 10 starts the face 10 pixels in,
        // not 20.
        g.drawImageTransformed (image, juce::AffineTransform::scale (0.5f).translated (x, 0.0f));
    }

    int roundHalfEven (float value)
    {
        // nearbyint follows the current rounding mode, which by default rounds ties to even: 2.5
        // gives 2 and 3.5 gives 4.
        return (int) std::nearbyint (value);
    }

    juce::Path roundedPolyline (std::initializer_list<juce::Point<float>> points, float radius, bool closed)
    {
        juce::Path line;
        bool first = true;

        for (auto p : points)
        {
            // An empty list gives an empty path; the first point starts the only subpath.
            if (first)
                line.startNewSubPath (p);
            else
                line.lineTo (p);

            first = false;
        }

        if (closed)
            line.closeSubPath();

        return line.createPathWithRoundedCorners (radius);
    }

    juce::PathStrokeType plainStroke (float width)
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    }

    juce::PathStrokeType softStroke (float width)
    {
        return juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    }
}

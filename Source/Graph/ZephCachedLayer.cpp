/*
 * Keeps one picture as an image and redraws it only when needed. isStale compares the key, area
 * and physical pixel scale with those of the last paint and stores the new ones. repaintPicture
 * paints into an image sized for that scale, and drawPicture copies the image back, limited to the
 * given parts. The header's draw runs them in that order, so repaintPicture always uses the area
 * and scale that isStale has just stored.
 */
#include "Graph/ZephCachedLayer.h"

#include <cmath>
#include <cstring>

bool ZephCachedLayer::isStale (juce::Graphics& g, juce::Rectangle<int> area, std::initializer_list<double> key)
{
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();

    // Compared bit for bit, so that a value that is not a number still counts as unchanged.
    const bool sameKey = lastKey.size() == key.size()
                      && (key.size() == 0 || std::memcmp (lastKey.data(), key.begin(), key.size() * sizeof (double)) == 0);

    if (valid && sameKey && area == pictureArea && scale == pixelScale)
        return false;

    // The key is stored only when it differs; a change of area or scale alone keeps the stored
    // key.
    if (! sameKey)
        lastKey.assign (key.begin(), key.end());

    pictureArea = area;
    pixelScale = scale;
    return true;
}

void ZephCachedLayer::repaintPicture (const std::function<void (juce::Graphics&)>& paintPicture)
{
    // Marked valid before painting, so the picture counts as current even if paintPicture draws
    // nothing.
    valid = true;

    // Sizes are rounded up and are at least 1 pixel: a width of 100.5 at scale 1.5 gives ceil
    // (150.75) = 151, and an empty area still gets a 1 x 1 image.
    const auto w = juce::jmax (1, (int) std::ceil ((float) pictureArea.getWidth() * pixelScale));
    const auto h = juce::jmax (1, (int) std::ceil ((float) pictureArea.getHeight() * pixelScale));
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;

    // The image is reused when its size and format match; it is cleared either way, so nothing of
    // the previous picture shows through.
    if (image.isNull() || image.getWidth() != w || image.getHeight() != h || image.getFormat() != format)
        image = juce::Image (format, w, h, false);

    image.clear (image.getBounds());

    juce::Graphics ig (image);
    // A point (x, y) of the area lands at ((x - area x) * scale, (y - area y) * scale) in the
    // image.
    ig.addTransform (juce::AffineTransform::translation ((float) -pictureArea.getX(), (float) -pictureArea.getY())
                         .scaled (pixelScale));
    paintPicture (ig);
}

void ZephCachedLayer::drawPicture (juce::Graphics& g, const juce::RectangleList<int>* parts)
{
    if (image.isNull() || g.isClipEmpty())
        return;

    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (1.0f);

    // When nothing of the parts is left inside the current clip, nothing is drawn.
    if (parts != nullptr && ! g.reduceClipRegion (*parts))
        return;

    // At scale 1 the image matches component pixels one to one, so a clipped copy is enough; other
    // scales draw the whole image through the inverse of the paint transform.
    if (pixelScale == 1.0f)
    {
        // Only the part that is drawn: a small repaint then works on a small image.
        const auto drawn = g.getClipBounds().getIntersection (pictureArea);

        if (! drawn.isEmpty())
            g.drawImageAt (image.getClippedImage (drawn - pictureArea.getPosition()), drawn.getX(), drawn.getY());

        return;
    }

    const auto place = juce::AffineTransform::scale (1.0f / pixelScale)
                           .translated ((float) pictureArea.getX(), (float) pictureArea.getY());
    g.drawImageTransformed (image, place);
}

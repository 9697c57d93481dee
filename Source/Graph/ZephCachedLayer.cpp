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

    if (! sameKey)
        lastKey.assign (key.begin(), key.end());

    pictureArea = area;
    pixelScale = scale;
    return true;
}

void ZephCachedLayer::repaintPicture (const std::function<void (juce::Graphics&)>& paintPicture)
{
    valid = true;

    const auto w = juce::jmax (1, (int) std::ceil ((float) pictureArea.getWidth() * pixelScale));
    const auto h = juce::jmax (1, (int) std::ceil ((float) pictureArea.getHeight() * pixelScale));
    const auto format = opaque ? juce::Image::RGB : juce::Image::ARGB;

    if (image.isNull() || image.getWidth() != w || image.getHeight() != h || image.getFormat() != format)
        image = juce::Image (format, w, h, false);

    image.clear (image.getBounds());

    juce::Graphics ig (image);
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

    if (pixelScale == 1.0f)
    {
        // Only what is drawn, part by part: a clip cut to the parts would make every image
        // drawn through it work on an edge table of all of them.
        const auto clip = g.getClipBounds().getIntersection (pictureArea);

        auto drawArea = [&] (juce::Rectangle<int> area)
        {
            const auto drawn = clip.getIntersection (area);

            if (! drawn.isEmpty() && g.clipRegionIntersects (drawn))
                g.drawImageAt (image.getClippedImage (drawn - pictureArea.getPosition()), drawn.getX(), drawn.getY());
        };

        if (parts == nullptr)
            drawArea (pictureArea);
        else
            for (const auto& part : *parts)
                drawArea (part);

        return;
    }

    if (parts != nullptr && ! g.reduceClipRegion (*parts))
        return;

    const auto place = juce::AffineTransform::scale (1.0f / pixelScale)
                           .translated ((float) pictureArea.getX(), (float) pictureArea.getY());
    g.drawImageTransformed (image, place);
}

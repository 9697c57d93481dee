#include "Graph/ZephCachedLayer.h"

#include <cmath>
#include <cstring>
#include <vector>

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

juce::RectangleList<int> ZephCachedLayer::partsAlong (const juce::Path& shape, juce::Rectangle<int> area)
{
    constexpr int sliceWidth = 16;
    const auto left = (float) area.getX(), top = (float) area.getY(), bottom = (float) area.getBottom();
    const auto slices = juce::jmax (1, (area.getWidth() + sliceWidth - 1) / sliceWidth);

    std::vector<juce::Range<float>> rows ((size_t) slices);
    std::vector<bool> used ((size_t) slices, false);

    for (juce::PathFlatteningIterator i (shape); i.next();)
    {
        const auto x1 = juce::jmin (i.x1, i.x2) - left, x2 = juce::jmax (i.x1, i.x2) - left;
        const auto y1 = juce::jlimit (top, bottom, juce::jmin (i.y1, i.y2));
        const auto y2 = juce::jlimit (top, bottom, juce::jmax (i.y1, i.y2));

        if (x2 < -1.0f || x1 > (float) area.getWidth() + 1.0f)
            continue;

        const auto first = juce::jlimit (0, slices - 1, (int) std::floor ((x1 - 1.0f) / sliceWidth));
        const auto last = juce::jlimit (0, slices - 1, (int) std::floor ((x2 + 1.0f) / sliceWidth));

        for (int k = first; k <= last; ++k)
        {
            rows[(size_t) k] = used[(size_t) k] ? rows[(size_t) k].getUnionWith ({ y1, y2 }) : juce::Range<float> (y1, y2);
            used[(size_t) k] = true;
        }
    }

    juce::RectangleList<int> parts;

    for (int k = 0; k < slices; ++k)
        if (used[(size_t) k])
            parts.add (juce::Rectangle<int>::leftTopRightBottom (area.getX() + k * sliceWidth, (int) std::floor (rows[(size_t) k].getStart()) - 1,
                                                                 juce::jmin (area.getRight(), area.getX() + (k + 1) * sliceWidth),
                                                                 (int) std::ceil (rows[(size_t) k].getEnd()) + 1));

    return parts;
}

#pragma once

// A picture that changes only when what it shows changes: painted once into an image at the
// display's pixel density, afterwards only drawn. The owner names what the picture depends on
// (its key); a different key, area or pixel density paints it again. Drawing can be limited
// to the parts where the picture holds anything, so that a repaint of something behind it
// blends no more than those parts.

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <initializer_list>
#include <vector>

class ZephCachedLayer
{
public:
    explicit ZephCachedLayer (bool opaquePicture = false) : opaque (opaquePicture) {}

    // Draws the picture of `area` (in the coordinates of `g`); when it is stale, first paints
    // it through `paintPicture`, which draws in the same coordinates. `parts`, when given, is
    // where the picture holds anything (same coordinates); nothing is drawn elsewhere.
    template <typename Painter>
    void draw (juce::Graphics& g, juce::Rectangle<int> area, std::initializer_list<double> key,
               Painter&& paintPicture, const juce::RectangleList<int>* parts = nullptr)
    {
        if (isStale (g, area, key))
            repaintPicture (std::function<void (juce::Graphics&)> (std::forward<Painter> (paintPicture)));

        drawPicture (g, parts);
    }

    // The next draw paints the picture again.
    void invalidate() noexcept { valid = false; }

private:
    bool isStale (juce::Graphics& g, juce::Rectangle<int> area, std::initializer_list<double> key);
    void repaintPicture (const std::function<void (juce::Graphics&)>& paintPicture);
    void drawPicture (juce::Graphics& g, const juce::RectangleList<int>* parts);

    const bool opaque;
    bool valid = false;
    juce::Image image;
    juce::Rectangle<int> pictureArea;
    float pixelScale = 1.0f;
    std::vector<double> lastKey;
};

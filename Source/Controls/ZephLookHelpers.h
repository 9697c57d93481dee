#pragma once

// Pieces shared by the toggle-button and switch looks: the ink of an off face, and the cached
// images that are rendered at twice a control's size and composed at half scale.

#include <juce_graphics/juce_graphics.h>

#include <initializer_list>

// Text and icons on an off toggle face and on an unselected switch segment.
inline const juce::Colour BUTTON_TEXT_OFF { 0xFF2B2B2A };

namespace ZephLook
{
    // A cleared ARGB image of width x height pixels (each truncated). A side below one pixel
    // gives a null image: a control too small to hold a face draws nothing.
    juce::Image makeImage (float width, float height);

    // Draws a cached image at half scale, moved to (x, 0), at the given opacity. A null image
    // or an empty clip draws nothing.
    void drawHalfScale (juce::Graphics& g, const juce::Image& image, float x, float opacity);

    // Nearest whole number, ties to even.
    int roundHalfEven (float value);

    // A polyline through the points with its corners rounded by `radius`.
    juce::Path roundedPolyline (std::initializer_list<juce::Point<float>> points, float radius, bool closed = false);

    // The plain stroke (mitred joints, flat ends) and the soft one (curved joints, round ends).
    juce::PathStrokeType plainStroke (float width);
    juce::PathStrokeType softStroke (float width);
}

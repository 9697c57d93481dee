#pragma once

// The process-wide GUI scale. The editor writes it from its height; every widget, look and
// display reads it when it lays itself out or rebuilds its cached images. All plug-in
// instances in one host process share it.

class GlobalParams
{
public:
    static GlobalParams& getInstance();

    // Height of the editor's base layout; the scale is the editor height divided by it.
    static constexpr float baseEditorHeight = 446.0f;

    // Stores the scale for an editor of the given height (height / 446 in single precision)
    // and resets the unit. Written by the editor on construction and on every resize.
    void setFromEditorHeight (float editorHeight);

    // Editor height / 446: the factor applied to every base size.
    float guiScale = 1.0f;

    // One base pixel: the switches leave it as a gap between their segments.
    float unit = 1.0f;

private:
    GlobalParams() = default;
};

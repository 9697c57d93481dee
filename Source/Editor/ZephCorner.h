#pragma once

// The triangle in the editor's bottom-right corner that resizes the whole window. The layout
// scales everything with the height, so a drag keeps the aspect ratio of the current layout
// (graph shown or hidden) and the height within 95 % of the main display; a command-click
// puts the window back to its unscaled size. Pressing and letting go writes the editor
// settings.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZephCorner : public juce::Component
{
public:
    // `layoutMode` points to the show/hide animation's mode: 0 while the graph is shown or
    // opening, anything else while it is hidden or closing.
    ZephCorner (juce::Component* component, juce::ComponentBoundsConstrainer* constrainer, int* layoutMode);
    ~ZephCorner() override;

    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics&) override;

    // Unscaled window sizes and the height-to-width ratios of the two layouts.
    static constexpr int restWidthShown = 946, restWidthHidden = 636, restHeight = 446;
    static constexpr float ratioShown = 0.47145877f, ratioHidden = 0.70125788f;

    // Share of the main display's usable height the window may take.
    static constexpr float displayFactor = 0.95f;

    // The window size a drag by (dx, dy) from `original` asks for, before the constrainer.
    // `maxHeight` is the display limit.
    static juce::Rectangle<int> proposedBounds (juce::Rectangle<int> original, int dx, int dy, int mode,
                                                float maxHeight);

    juce::Path trianglePath;
    juce::Component* component;
    juce::ComponentBoundsConstrainer* constrainer;
    juce::Rectangle<int> originalBounds;
    int* layoutMode;
    bool resetClicked = false;

    // Writes the editor settings; by default the editor's own routine when the resized
    // component is the editor. Tests may replace it.
    std::function<void()> saveSettings;

private:
    int mode() const noexcept { return layoutMode != nullptr ? *layoutMode : 0; }

    // Puts the window back to its unscaled size for the current layout.
    void resetSize();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephCorner)
};

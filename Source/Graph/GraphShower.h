#pragma once

// The graph column's show/hide animation. Hiding fades the graph's parts out, slides the
// column away while the laid-out width narrows from 946 to 636 base pixels, then shrinks the
// window; showing widens the window at once, slides the column back, makes the parts visible
// and fades them in. One step per display refresh, no time measured: about half a second to
// hide and two thirds to show at 60 refreshes a second. The layout reads the current graph
// offset and width from here, the resize corner the mode.

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class CompGraph;
class ZephTeskAudioProcessor;
class ZephTeskAudioProcessorEditor;

class ZephShowTimer
{
public:
    ZephShowTimer (ZephTeskAudioProcessorEditor& editor, ZephTeskAudioProcessor& processor, CompGraph& compGraph);
    ~ZephShowTimer();

    // A request from the editor's show-graph listener, which makes none while an animation
    // runs. With `animate`, starts showing or hiding when that changes the graph's state; a
    // request for the state the graph is in starts nothing and gives the corner back. Without
    // it, puts the graph column and its parts at rest in that state at once, leaving the
    // window to the caller.
    void showGraph (bool show, bool animate);

    // One frame of the running animation.
    void vBlankCallback();

    // An animation runs: the editor's resized leaves the layout to it.
    bool isAnimating() noexcept { return ! refreshAttachment.isEmpty(); }

    // Offset, width, mode, fade and shown flag at rest, shown or hidden, at GUI scale s.
    void setAtRest (bool shown, float s);

    // Current offset and width in pixels from the rest values at GUI scale s.
    void rescale (float s);

    // Alpha shown for a fade position a: 1 at a = 1, 0 at a = 0, steep near the top.
    static float alphaForFade (float a) noexcept;

    // Layout height in base pixels, and the shown layout's aspect ratio in single precision.
    static constexpr float baseHeight = 446.0f;
    static constexpr float shownAspectRatio = 946.0f / 446.0f;

    // Callbacks after a show request before the slide-in starts; the first widens the window.
    static constexpr int showWaitCallbacks = 10;

    std::atomic<bool> graphShown { true };
    juce::VBlankAttachment refreshAttachment;
    int frameCount = 0;
    int stepCount = 0;
    int fadeCount = 0;
    int showFrames = 21;
    int fadeFrames = 7;
    float growthBase = 1.332f, growthScale = 4.0f;
    float fadeBase = 1.243f, fadeScale = 4.0f;
    float travel = 310.0f;
    float growthCap = 1236.358f;
    float fadeCap = 14.753f;
    int pauseFrames = 3;
    float step = 0.0f, stepPixels = 0.0f, fadeStep = 0.0f;
    int finalFrame = 31;
    int showCallbacks = 0;
    float fadeValue = 1.0f;
    int mode = 0;
    ZephTeskAudioProcessorEditor& editor;
    ZephTeskAudioProcessor& processor;
    CompGraph& compGraph;
    float scale = 1.0f;
    std::atomic<float> graphXOffset { 320.0f };
    float baseOffset = 320.0f;
    float editorWidth = 946.0f;
    float baseWidth = 946.0f;
    bool skipNextRequest = true;

    // Offset and width at rest with the graph shown, in base pixels.
    static constexpr float shownOffset = 320.0f, shownWidth = 946.0f;

private:
    void hideFrame();
    void showFrame();

    void startAnimation();

    // The next fade step; false once its divisor passed the cap.
    bool nextFadeStep();

    // The next slide step, moving the column and the width by it (out: -1, in: +1).
    void slide (float direction);

    // Component alpha of the zoom selector, the level history, the curve and the handles,
    // and opacity of the grid and its numbers.
    void applyAlpha (float alpha);

    // Shows or hides the zoom selector, the level history, the curve and the handles, and
    // opens or closes the grid.
    void setGraphParts (bool shown);

    // Lays the window out at the current width and repaints it.
    void layOut();

    void setAspectRatio (double ratio);
    void resizeWindow (float width);

    // What both end frames do last: the background, the corner, the meters and the button.
    void finish();

    // After an end frame: a request recorded while the animation ran starts now.
    void goOnToRecordedState();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephShowTimer)
};

#pragma once

// The dB scale between the input and output gain faders: +24 at the top to -24 at the
// bottom, pointer ticks on both sides and a figure every 4 dB. Drawn once into an image at
// twice the pixel density and composed at half size.

#include "Processor/ZephGuiConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class Volume_Ruler : public juce::Component
{
public:
    Volume_Ruler();
    ~Volume_Ruler() override = default;

    // Metrics from the layout for GUI scale s and fader height h (pixels). The image is
    // rebuilt only when the scale changed.
    void setRulerMetrics (float s, float faderHeight);

    void paint (juce::Graphics&) override;

    juce::Colour colour = ZEPH_BEIGE;
    float figureSpan = 0.0f;
    float figureWidth = 16.0f, figureHeight = 16.0f;
    float figureTop = 2.0f;
    float tickTop = 10.0f;
    juce::Path leftShort, rightShort, leftMedium, rightMedium, leftLong, rightLong;
    float tickStep = 0.0f;
    float rightBase = 0.0f;
    float rightTip = 0.0f;
    std::atomic<bool> needsRebuild { true };
    float unit = 1.0f;
    float lastScale = -1.0f;
    float margin = 20.0f;
    juce::Image rulerImage;
    float opacity = 1.0f;

private:
    void rebuild();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Volume_Ruler)
};

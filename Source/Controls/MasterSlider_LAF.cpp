/*
 * Draws the master knob as a grey disc with a dark dot and slot turned to the value's angle. The
 * GUI scale is read from GlobalParams only when needsRebuild is set, and is then reused for later
 * paints.
 */
#include "Controls/MasterSlider_LAF.h"
#include "Controls/GlobalParams.h"

MasterSlider_LAF::~MasterSlider_LAF() = default;

void MasterSlider_LAF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                         float startAngle, float endAngle, juce::Slider&)
{
    if (needsRebuild)
    {
        needsRebuild = false;
        drawScale = GlobalParams::getInstance().guiScale;
    }

    const float s = drawScale;
    // Disc diameter is the shorter side less one scale unit of margin on each side, and never
    // negative: 60 by 40 at scale 1 gives 38.
    const float D = juce::jmax (0.0f, (float) juce::jmin (width, height) - 2.0f * s);
    const float cx = (float) (x + width / 2);
    const float cy = (float) (y + height / 2);

    g.setColour (INACTIVE_BUTTON);
    g.fillEllipse (cx - D / 2.0f, cy - D / 2.0f, D, D);

    const float angle = startAngle + sliderPos * (endAngle - startAngle);
    const auto toKnob = juce::AffineTransform::rotation (angle).translated (cx, cy);

    // The dot marks the direction; the slot lies across it.
    juce::Path marks;
    marks.addEllipse (-D / 8.0f, -0.48f * D, D / 4.0f, D / 4.0f);
    marks.addRectangle (-D / 2.0f, -D / 18.0f, D, D / 9.0f);
    g.setColour (_ZEPH_BACKGROUND);
    g.fillPath (marks, toKnob);
}

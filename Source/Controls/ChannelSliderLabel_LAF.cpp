/*
 * Draws a channel tab label as two cached images at twice the label's size, one with the active
 * face colour and one with the inactive colour, each holding the label's text rotated a quarter
 * turn. Painting rebuilds the images first whenever needsRebuild is set and the label has a size.
 * It then draws them at half scale, the lit image over the dim one at the brightness opacity.
 */
#include "Controls/ChannelSliderLabel_LAF.h"
#include "Controls/GlobalParams.h"
#include "Processor/ZephGuiConstants.h"

ChannelSliderLabel_LAF::ChannelSliderLabel_LAF()
    : font (zephFontPlain)
{
}

ChannelSliderLabel_LAF::~ChannelSliderLabel_LAF() = default;

void ChannelSliderLabel_LAF::rebuild (juce::Label& label, int w, int h)
{
    drawScale = GlobalParams::getInstance().guiScale;
    const float s = drawScale;

    // Both images are twice the label's size and drawLabel draws them at half scale; the 4 s
    // corner radius and 24 s font are in these doubled pixels.
    litImage = juce::Image (juce::Image::ARGB, 2 * w, 2 * h, true);
    dimImage = juce::Image (juce::Image::ARGB, 2 * w, 2 * h, true);

    const float r = 4.0f * s;
    corners.setRadii (roundedCorners[0] ? r : 0.0f, roundedCorners[1] ? r : 0.0f,
                      roundedCorners[2] ? r : 0.0f, roundedCorners[3] ? r : 0.0f);

    font = zephFontPlain->withHeight (24.0f * s);

    const juce::Rectangle<float> area (0.0f, 0.0f, 2.0f * (float) w, 2.0f * (float) h);
    // Turns a quarter turn anticlockwise about the doubled area's centre. For w=20, h=100,
    // textArea becomes the 200×40 box centred on (20,100), and drawing through the turn brings the
    // text back inside the 40×200 image.
    const auto turn = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) w, (float) h);
    const auto textArea = area.transformedBy (turn);

    for (auto [image, face] : { std::pair { &litImage, ZEPH_BEIGE }, std::pair { &dimImage, INACTIVE_BUTTON } })
    {
        juce::Graphics g (*image);
        g.setColour (face);
        corners.drawRoundedRectangle (DRAW_OR_FILL::FILL, g, area, true, true);

        // The text reads from bottom to top along the label's height.
        g.setColour (_ZEPH_BACKGROUND);
        g.setFont (font);
        g.addTransform (turn);
        g.drawText (label.getText(), textArea, juce::Justification::centred, true);
    }
}

void ChannelSliderLabel_LAF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    const int w = label.getWidth();
    const int h = label.getHeight();

    // Nothing to draw into: keep the rebuild pending until the label has a size.
    if (w <= 0 || h <= 0)
        return;

    // exchange clears the flag in the same step that reads it, so a request set after this point
    // is not lost and triggers the next rebuild.
    if (needsRebuild.exchange (false))
        rebuild (label, w, h);

    if (! litImage.isValid() || ! dimImage.isValid())
        return;

    // For brightness 0.3 on an inactive label: dim at 0.5, lit at 0.15.
    const float k = active ? 1.0f : 0.5f;
    const auto half = juce::AffineTransform::scale (0.5f);

    g.setOpacity (k);
    g.drawImageTransformed (dimImage, half);
    g.setOpacity (brightness.load() * k);
    g.drawImageTransformed (litImage, half);
}

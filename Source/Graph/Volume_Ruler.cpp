/*
 * Builds the ruler's tick pointers and dB figures into a double-size image and paints that image
 * at half size. setRulerMetrics derives every measure from the scale and fader height and raises
 * needsRebuild when the scale changes. Paint consumes that flag once the component has a size,
 * calls rebuild, and draws the cached image with the set opacity.
 */
#include "Graph/Volume_Ruler.h"

Volume_Ruler::Volume_Ruler() = default;

void Volume_Ruler::setRulerMetrics (float s, float h)
{
    unit = s;

    // A relayout at the same scale keeps the cached image. A raised flag stays raised until
    // the next paint, so a rebuild is never lost to a second layout in between.
    if (s == lastScale)
        return;

    lastScale = s;
    margin = 20.0f * s;
    // At scale 1 and height 260, tickStep is 10, so in the image tick k sits at 20 + 20k: tick 12
    // at 260 and tick 24 at 500.
    tickStep = (h - 20.0f * s) / 24.0f;
    rightBase = 58.0f * s;
    rightTip = 70.0f * s;
    figureSpan = 2.0f * (h - 20.0f * s);
    figureWidth = 42.0f * s;
    figureHeight = 32.0f * s;
    figureTop = 4.0f * s;
    tickTop = 20.0f * s;
    needsRebuild = true;
}

void Volume_Ruler::rebuild()
{
    const auto u = unit;
    const auto X = rightBase;
    const auto R = rightTip;

    auto pointer = [] (juce::Path& p, std::initializer_list<juce::Point<float>> points)
    {
        p.clear();
        auto it = points.begin();
        p.startNewSubPath (*it);
        for (++it; it != points.end(); ++it)
            p.lineTo (*it);
        p.closeSubPath();
    };

    // Each pointer's tip lies on the image edge and points outwards, towards its fader.
    pointer (leftShort, { { 0, 0 }, { 2 * u, -u }, { 8 * u, -u }, { 8 * u, u }, { 2 * u, u } });
    pointer (rightShort, { { R, 0 }, { X + 10 * u, -u }, { X + 4 * u, -u }, { X + 4 * u, u }, { X + 10 * u, u } });
    pointer (leftMedium, { { 0, 0 }, { 4 * u, -u }, { 12 * u, -u }, { 12 * u, u }, { 4 * u, u } });
    pointer (rightMedium, { { R, 0 }, { X + 8 * u, -u }, { X, -u }, { X, u }, { X + 8 * u, u } });
    pointer (leftLong, { { 0, 0 }, { 4 * u, -2 * u }, { 16 * u, -2 * u }, { 16 * u, 2 * u }, { 4 * u, 2 * u } });
    pointer (rightLong, { { R, 0 }, { X + 8 * u, -2 * u }, { X - 4 * u, -2 * u }, { X - 4 * u, 2 * u }, { X + 8 * u, 2 * u } });

    // Cleared to transparent, so only the ticks and figures cover what lies behind the ruler.
    rulerImage = juce::Image (juce::Image::ARGB, 2 * getWidth(), 2 * getHeight(), true);
    juce::Graphics g (rulerImage);
    g.setColour (colour);

    // Twenty-five ticks with a figure on every other one put 2 dB between ticks. Odd ticks get the
    // short pointer, even ones the medium pointer, and tick 12, the 0 dB tick, gets the long one.
    for (int k = 0; k <= 24; ++k)
    {
        const auto shift = juce::AffineTransform::translation (0.0f, tickTop + 2.0f * (float) k * tickStep);
        const auto& left = k == 12 ? leftLong : (k % 2 == 1 ? leftShort : leftMedium);
        const auto& right = k == 12 ? rightLong : (k % 2 == 1 ? rightShort : rightMedium);
        g.fillPath (left, shift);
        g.fillPath (right, shift);
    }

    auto figure = [&] (const juce::String& text, float f)
    {
        // Figure i's box centre, figureTop + i/12 × figureSpan + 16 s, equals tick 2i's y. At
        // scale 1 and height 260 both come to 20 + 40i.
        g.drawText (text, (int) (14.0f * u), (int) (figureTop + f * figureSpan), (int) figureWidth, (int) figureHeight,
                    juce::Justification::centred, true);
    };

    g.setFont (zephFontBold->withHeight (22.0f * u));
    figure ("0", 0.5f);

    g.setFont (zephFontPlain->withHeight (22.0f * u));
    // Index 6 is empty because the 0 figure is drawn above in bold.
    const char* figures[] { "24", "20", "16", "12", "8", "4", nullptr, "-4", "-8", "-12", "-16", "-20", "-24" };

    for (int i = 0; i <= 12; ++i)
        if (figures[i] != nullptr)
            figure (figures[i], (float) i / 12.0f);
}

void Volume_Ruler::paint (juce::Graphics& g)
{
    // Not before the component has a size: an image needs one.
    if (getWidth() > 0 && getHeight() > 0 && needsRebuild.exchange (false))
        rebuild();

    g.setOpacity (opacity);

    if (rulerImage.isValid() && ! g.getClipBounds().isEmpty())
        g.drawImageTransformed (rulerImage, juce::AffineTransform::scale (0.5f));
}

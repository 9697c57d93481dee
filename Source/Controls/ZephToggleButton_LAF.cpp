/*
 * Looks for toggle buttons. Each look keeps an on image and an off image at twice the button's
 * size. setButtonSize only marks them stale, and the next paint rebuilds them through
 * prepareImages, which each subclass overrides to build its icon paths. Every override hands a
 * drawing function to paintFaces, which allocates both images, fills the face and draws the icon
 * in each face's ink. ShowGraphButton_LAF draws a path straight onto the button instead of using
 * images.
 */
#include "Controls/ZephToggleButton_LAF.h"
#include "Processor/ZephGuiConstants.h"

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // Two sevenths and five sevenths as the icons were measured with them.
    constexpr float twoSevenths = 0.2857143f;
    constexpr float fiveSevenths = 0.71428573f;

    juce::Path arrow (juce::Point<float> from, juce::Point<float> to, float s)
    {
        juce::Path path;
        // The shaft is 2.4 scaled units thick, and the head is 10 wide and 10 long.
        path.addArrow ({ from, to }, 2.4f * s, 10.0f * s, 10.0f * s);
        return path;
    }
}

//==============================================================================
ZephTooggleButton_LAF::ZephTooggleButton_LAF()
{
    // These radii hold only until paintFaces sets them from roundedCorners.
    roundedRect.setRadii (2.0f, 2.0f, 2.0f, 2.0f);
}

ZephTooggleButton_LAF::~ZephTooggleButton_LAF() = default;

void ZephTooggleButton_LAF::setButtonSize (float, float, const float& newScale)
{
    scale = newScale;
    // Width and height are ignored, because the rebuild reads the button's size at paint time.
    needsRebuild = true;
}

const juce::Image& ZephTooggleButton_LAF::imageFor (const juce::Button& button) const
{
    const bool canToggle = button.isToggleable() || button.getClickingTogglesState();
    // A button that cannot toggle always shows the on face.
    return canToggle && ! button.getToggleState() ? offImage : onImage;
}

void ZephTooggleButton_LAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    // Nothing to render into yet: keep the rebuild for when the button has a size.
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    // Clearing the flag as it is read rebuilds the images once per request.
    if (needsRebuild.exchange (false))
        prepareImages (button);

    // A press gives 0.85 and an inactive look halves that, so a pressed inactive button draws at
    // 0.425.
    const float opacity = (down ? 0.85f : 1.0f) * (active ? 1.0f : 0.5f);
    ZephLook::drawHalfScale (g, imageFor (button), 0.0f, opacity);
}

void ZephTooggleButton_LAF::paintFaces (juce::Button& button,
                                        const std::function<void (juce::Graphics&, juce::Colour)>& drawIcon,
                                        juce::Rectangle<float> faceArea)
{
    const float w = (float) button.getWidth();
    const float h = (float) button.getHeight();

    onImage = ZephLook::makeImage (2.0f * w, 2.0f * h);
    offImage = ZephLook::makeImage (2.0f * w, 2.0f * h);
    // area covers the whole doubled image, and the text face draws into it.
    area = { 0.0f, 0.0f, 2.0f * w, 2.0f * h };

    const float r = 4.0f * scale;
    // The radius is 4 * scale in doubled pixels, and each corner is rounded only where its
    // roundedCorners flag is set.
    roundedRect.setRadii (roundedCorners[0] ? r : 0.0f, roundedCorners[1] ? r : 0.0f,
                          roundedCorners[2] ? r : 0.0f, roundedCorners[3] ? r : 0.0f);

    // Only the on image is checked; when it is invalid, neither face is painted.
    if (! onImage.isValid())
        return;

    // An empty face area fills the whole image.
    const auto face = faceArea.isEmpty() ? area : faceArea;

    for (auto [image, fill, ink] : { std::tuple { &onImage, ZEPH_BEIGE, _ZEPH_BACKGROUND },
                                     std::tuple { &offImage, INACTIVE_BUTTON, BUTTON_TEXT_OFF } })
    {
        juce::Graphics g (*image);
        g.setColour (fill);
        roundedRect.drawRoundedRectangle (DRAW_OR_FILL::FILL, g, face, false, false);
        g.setColour (ink);
        // The colour is already set, so the icon functions ignore the ink argument.
        drawIcon (g, ink);
    }
}

void ZephTooggleButton_LAF::prepareImages (juce::Button& button)
{
    const auto text = button.getButtonText();
    const auto font = zephFontPlain->withHeight (24.0f * scale);

    paintFaces (button, [&] (juce::Graphics& g, juce::Colour)
    {
        g.setFont (font);
        // The final true turns text that does not fit into an ellipsis.
        g.drawText (text, area, juce::Justification::centred, true);
    });
}

//==============================================================================
void AuditionButton_LAF::prepareImages (juce::Button& button)
{
    const float s = scale;
    const float h = (float) button.getHeight();
    // In the doubled image, x = w is the middle and y = h is the vertical centre. With w = 40 and
    // s = 1, the speaker sits at cx = 36 of an image 80 wide.
    const float cx = (float) button.getWidth() - 4.0f * s;

    const auto speaker = ZephLook::roundedPolyline ({ { cx - 6.0f * s, h - 4.0f * s }, { cx, h - 4.0f * s },
                                                      { cx + 6.0f * s, h - 10.0f * s }, { cx + 6.0f * s, h + 10.0f * s },
                                                      { cx, h + 4.0f * s }, { cx - 6.0f * s, h + 4.0f * s } },
                                                    2.0f * s, true);
    juce::Path arcs;

    for (float r : { 12.0f * s, 18.0f * s })
        arcs.addCentredArc (cx, h, r, r, 0.0f, 0.375f * pi, 0.625f * pi, true);

    paintFaces (button, [&] (juce::Graphics& g, juce::Colour)
    {
        g.fillPath (speaker);
        g.strokePath (arcs, ZephLook::plainStroke (2.0f * s));
    });
}

void SideChainButton_LAF::prepareImages (juce::Button& button)
{
    const float s = scale;
    const float h = (float) button.getHeight();
    // The bracket spans x0 to x0 + 28s, which is 12s left to 16s right of the image's middle.
    const float x0 = (float) button.getWidth() - 12.0f * s;

    const auto bracket = ZephLook::roundedPolyline ({ { x0, h - 4.0f * s }, { x0, h - 10.0f * s },
                                                      { x0 + 28.0f * s, h - 10.0f * s }, { x0 + 28.0f * s, h + 10.0f * s },
                                                      { x0, h + 10.0f * s }, { x0, h + 4.0f * s } },
                                                    4.0f * s);
    // The arrow starts 12s left of the bracket and points into it.
    const auto entering = arrow ({ x0 - 12.0f * s, h }, { x0 + 18.0f * s, h }, s);

    paintFaces (button, [&] (juce::Graphics& g, juce::Colour)
    {
        g.strokePath (bracket, ZephLook::plainStroke (2.4f * s));
        g.fillPath (entering);
    });
}

void ChannelLinkButton_LAF::prepareImages (juce::Button& button)
{
    const float s = scale;
    const float h = (float) button.getHeight();
    // The two links span c + 2s to c + 38s, which is w - 18s to w + 18s, so the chain is centred.
    // The bar spans w - 8s to w + 8s.
    const float c = (float) button.getWidth() - 20.0f * s;

    // The left link opens to the right, the right link to the left.
    auto link = [&] (float inner, float outer)
    {
        return ZephLook::roundedPolyline ({ { c + inner, h - 3.0f * s }, { c + inner, h - 5.0f * s },
                                            { c + outer, h - 5.0f * s }, { c + outer, h + 5.0f * s },
                                            { c + inner, h + 5.0f * s }, { c + inner, h + 3.0f * s } },
                                          4.0f * s);
    };

    auto chain = link (16.0f * s, 2.0f * s);
    chain.addPath (link (24.0f * s, 38.0f * s));
    chain.startNewSubPath (c + 12.0f * s, h);
    chain.lineTo (c + 28.0f * s, h);

    paintFaces (button, [&] (juce::Graphics& g, juce::Colour)
    {
        g.strokePath (chain, ZephLook::softStroke (2.0f * s));
    });
}

void BYPASS_Button_LAF::prepareImages (juce::Button& button)
{
    const float s = scale;
    // The centre is fixed in scaled units and does not depend on the button's size. The face
    // square from 8s to 64s is centred on it.
    const float c = 36.0f * s;
    const float r = 11.2f * s;
    const float start = 0.25f * pi;
    const float end = 5.4977875f;   // 7/4 pi

    // Angle zero is the top, and angles grow clockwise because screen y points down.
    auto onRing = [&] (float a) { return juce::Point<float> (c + r * std::sin (a), c - r * std::cos (a)); };

    // A ring open at the top, drawn clockwise from the right of the gap to its left.
    juce::Path symbol;
    symbol.startNewSubPath (onRing (start));

    // Steps of 0.05 rad from just past the start, stopping before the end; the exact end point is
    // added after the loop.
    for (int k = 0;; ++k)
    {
        const float a = start + 0.05f + (float) k * 0.05f;

        if (a >= end)
            break;

        symbol.lineTo (onRing (a));
    }

    symbol.lineTo (onRing (end));
    // The ring's top is at c - r = 24.8s, so the stem rises 4.48s above the ring through the gap.
    // Its foot stops just above the centre.
    symbol.startNewSubPath (c, 34.6f * s);
    symbol.lineTo (c, 20.32f * s);

    paintFaces (button, [&] (juce::Graphics& g, juce::Colour)
    {
        g.strokePath (symbol, ZephLook::plainStroke (3.0f * s));
    },
    { 8.0f * s, 8.0f * s, 56.0f * s, 56.0f * s });
}

void FeedbackButton_LAF::prepareImages (juce::Button& button)
{
    const float s = scale;
    const float W = 2.0f * (float) button.getWidth();
    const float H = 2.0f * (float) button.getHeight();

    // The line runs right along the upper row, down the three-quarter column, and back to the
    // middle of the lower row.
    const auto line = ZephLook::roundedPolyline ({ { 0.25f * W + 4.0f * s, twoSevenths * H }, { 0.75f * W, twoSevenths * H },
                                                   { 0.75f * W, fiveSevenths * H }, { 0.5f * W, fiveSevenths * H } },
                                                 0.2142857f * H);
    // The arrowhead continues the line leftward to the quarter column.
    const auto back = arrow ({ 0.5f * W, fiveSevenths * H }, { 0.25f * W, fiveSevenths * H }, s);

    paintFaces (button, [&] (juce::Graphics& g, juce::Colour)
    {
        g.strokePath (line, ZephLook::softStroke (2.4f * s));
        g.fillPath (back);
    });
}

//==============================================================================
void ShowGraphButton_LAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    const float w = (float) button.getWidth();
    const float h = (float) button.getHeight();
    const float s = scale;

    if (needsRebuild.exchange (false))
    {
        // This look works in the button's own coordinates, not in a doubled image.
        area = { 2.0f * s, 0.0f, w - 4.0f * s, h };

        // Full height at the left edge, narrower at the right.
        iconPath = ZephLook::roundedPolyline ({ { 2.0f * s, 2.0f * s }, { w - 2.0f * s, 5.0f * s },
                                                { w - 2.0f * s, h - 5.0f * s }, { 2.0f * s, h - 2.0f * s } },
                                              2.0f * s, true);
    }

    // A pressed button draws the yellow at reduced alpha, a hovered one full yellow, and otherwise
    // grey.
    g.setColour (down ? ZEPH_YELLOW.withAlpha ((juce::uint8) 0xBF)
                      : highlighted ? ZEPH_YELLOW : juce::Colour (0xFF404040));

    if (button.getToggleState())
        g.fillPath (iconPath, juce::AffineTransform::rotation (pi, 0.5f * w, 0.5f * h));
    else
        g.fillPath (iconPath);
}

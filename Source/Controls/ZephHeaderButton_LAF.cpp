/*
 * Builds the cached on and off faces for the header button looks. Each prepareImages override
 * describes its icon, as paths measured in image pixels or as text, and passes a painter to
 * paintIconFaces. paintIconFaces replaces both images with cleared ones at twice the button's size
 * and runs the painter once per face. HeaderPushButton_LAF::drawToggleButton rebuilds the faces
 * when the look's rebuild flag is raised, then composes one face at half scale. Icon sizes here
 * are therefore doubled pixel sizes multiplied by the look's scale.
 */
#include "Controls/ZephHeaderButton_LAF.h"
#include "Processor/ZephGuiConstants.h"

namespace
{
    // Two sevenths and five sevenths as the icons were measured with them.
    constexpr float twoSevenths = 0.2857143f;
    constexpr float fiveSevenths = 0.71428573f;

    // Beige marks the on face and the inactive grey marks the off face; AB_Button_LAF chooses
    // colours per letter instead.
    juce::Colour inkFor (bool on)
    {
        return on ? ZEPH_BEIGE : INACTIVE_BUTTON;
    }

    // Text on one line, squeezed by the framework's default minimum when it is too wide.
    void drawFitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area, juce::Justification j)
    {
        g.drawFittedText (text, area, j, 1);
    }

    // The undo hook and its arrow on the upper bar, in image pixels.
    struct Hook
    {
        juce::Path line, head;

        // W and H are the doubled button size and s is the look's scale. The bar runs from just
        // right of the quarter mark along the upper bar, down the right side and back to the
        // middle of the lower bar. The arrow's shaft runs from the middle to the quarter mark on
        // the upper bar. With W = 100 and s = 1 the bar starts at x = 29 and the tip sits at x =
        // 25, so the bar's end hides inside the 10-pixel head.
        Hook (float W, float H, float s)
        {
            line = ZephLook::roundedPolyline ({ { 0.25f * W + 4.0f * s, twoSevenths * H }, { 0.75f * W, twoSevenths * H },
                                                { 0.75f * W, fiveSevenths * H }, { 0.5f * W, fiveSevenths * H } },
                                              0.2142857f * H);
            head.addArrow ({ 0.5f * W, twoSevenths * H, 0.25f * W, twoSevenths * H }, 2.4f * s, 10.0f * s, 10.0f * s);
        }

        void turnHalfRound (float W, float H)
        {
            // A half turn about the image centre maps (x, y) to (W - x, H - y). The arrow then
            // lies on the lower bar pointing right, and the hook's vertical side moves to the
            // left.
            const auto turn = juce::AffineTransform::rotation (dPi, 0.5f * W, 0.5f * H);
            line.applyTransform (turn);
            head.applyTransform (turn);
        }

        void paint (juce::Graphics& g, bool on, float s) const
        {
            g.setColour (inkFor (on));
            // The bar is stroked with round ends; the head, already a closed outline from
            // addArrow, is filled in the same colour.
            g.strokePath (line, ZephLook::softStroke (2.4f * s));
            g.fillPath (head);
        }
    };
}

//==============================================================================
void HeaderButton_LAF::paintIconFaces (juce::Button& button,
                                       const std::function<void (juce::Graphics&, bool, float, float)>& drawIcon)
{
    // Faces are drawn at twice the button's size; drawHalfScale later maps two image pixels onto
    // one button pixel.
    const float W = 2.0f * (float) button.getWidth();
    const float H = 2.0f * (float) button.getHeight();

    // New images replace the old ones, so nothing drawn at a previous size survives a rebuild. A
    // side under one pixel gives null images.
    onImage = ZephLook::makeImage (W, H);
    offImage = ZephLook::makeImage (W, H);

    // Recorded as the base records them; nothing is filled.
    area = { 0.0f, 0.0f, W, H };
    const float r = 4.0f * scale;
    roundedRect.setRadii (roundedCorners[0] ? r : 0.0f, roundedCorners[1] ? r : 0.0f,
                          roundedCorners[2] ? r : 0.0f, roundedCorners[3] ? r : 0.0f);

    // Both images are made at the same size, so checking one covers both. A null image leaves both
    // faces empty and skips the painter.
    if (! onImage.isValid())
        return;

    for (bool on : { true, false })
    {
        juce::Graphics g (on ? onImage : offImage);
        drawIcon (g, on, W, H);
    }
}

void HeaderPushButton_LAF::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool, bool down)
{
    // Nothing to render into yet: keep the rebuild for when the button has a size.
    if (button.getWidth() <= 0 || button.getHeight() <= 0)
        return;

    // exchange tests and clears the flag in one atomic step, so a raise that lands after it is
    // seen by the next paint.
    if (needsRebuild.exchange (false))
        prepareImages (button);

    // The factors multiply: pressed gives 0.85, an inactive look gives 0.5, and a pressed inactive
    // face draws at 0.425.
    const float opacity = (down ? 0.85f : 1.0f) * (active ? 1.0f : 0.5f);
    // The face follows isEnabled rather than the toggle state, so an undo button with nothing to
    // undo shows the grey off face.
    ZephLook::drawHalfScale (g, button.isEnabled() ? onImage : offImage, 0.0f, opacity);
}

//==============================================================================
void UndoButton_LAF::prepareImages (juce::Button& button)
{
    const float s = scale;
    // The hook is built once, outside the painter, and captured by reference; both faces share its
    // paths and differ only in colour.
    const Hook hook (2.0f * (float) button.getWidth(), 2.0f * (float) button.getHeight(), s);

    paintIconFaces (button, [&] (juce::Graphics& g, bool on, float, float) { hook.paint (g, on, s); });
}

void RedoButton_LAF::prepareImages (juce::Button& button)
{
    const float s = scale;
    const float W = 2.0f * (float) button.getWidth();
    const float H = 2.0f * (float) button.getHeight();
    Hook hook (W, H, s);
    // The turn must come before paintIconFaces, because the painter reads the captured hook only
    // when it runs.
    hook.turnHalfRound (W, H);

    paintIconFaces (button, [&] (juce::Graphics& g, bool on, float, float) { hook.paint (g, on, s); });
}

void CopyButton_LAF::prepareImages (juce::Button& button)
{
    paintIconFaces (button, [] (juce::Graphics& g, bool on, float W, float H)
    {
        g.setColour (inkFor (on));
        // The font height is 0.8 of the doubled height; a 20-pixel-high button gets a 32-pixel
        // font.
        g.setFont (zephFontPlain->withHeight (0.8f * H));
        drawFitted (g, "Copy", { 0, 0, juce::roundToInt (W), juce::roundToInt (H) }, juce::Justification::centred);
    });
}

void AB_Button_LAF::prepareImages (juce::Button& button)
{
    // On: slot B is in use and its letter is bright; off: slot A.
    paintIconFaces (button, [] (juce::Graphics& g, bool on, float W, float H)
    {
        // The width is split three ways: A in 0 to 0.4 W, the slash in 0.4 to 0.6 W, and B from
        // 0.6 W. With W = 100 that is 0–40, 40–60 and 60–100, and each letter is justified toward
        // the slash.
        const int w = juce::roundToInt (0.4f * W);
        const int h = juce::roundToInt (H);

        g.setFont (zephFontPlain->withHeight (0.8f * H));
        g.setColour (on ? INACTIVE_BUTTON : ZEPH_BEIGE);
        drawFitted (g, "A", { 0, 0, w, h }, juce::Justification::centredRight);
        g.setColour (on ? ZEPH_BEIGE : INACTIVE_BUTTON);
        drawFitted (g, "B", { juce::roundToInt (0.6f * W), 0, w, h }, juce::Justification::centredLeft);

        g.setFont (zephFontPlain->withHeight (0.5f * H));
        // The slash stays grey on both faces and uses a smaller font than the letters.
        g.setColour (INACTIVE_BUTTON);
        drawFitted (g, "/", { w, 0, juce::roundToInt (0.2f * W), h }, juce::Justification::centred);
    });
}

void SettingsButton_LAF::prepareImages (juce::Button& button)
{
    const float s = scale;
    const float H = 2.0f * (float) button.getHeight();

    // The icon assumes a square button and centres itself on the height.
    const float D = H - 24.0f * s;
    const juce::Point<float> c (0.5f * H, 0.5f * H);
    const float outer = 0.47619051f * D;
    const float inner = D / 3.0f;

    // Angles run clockwise from straight up: sin gives x, and the minus before cos moves the point
    // upward on screen. At 90 degrees the point lies `radius` to the right of c.
    auto at = [c] (float radius, float degrees)
    {
        const float a = juce::degreesToRadians (degrees);
        return juce::Point<float> (c.x + radius * std::sin (a), c.y - radius * std::cos (a));
    };

    juce::Path star;
    star.startNewSubPath (at (outer, 0.0f));
    star.lineTo (at (inner, 22.5f));

    // Tips sit at the outer radius every 45 degrees, with valleys 22.5 degrees past each one. The
    // pair before the loop plus seven more make eight teeth.
    for (int k = 1; k <= 7; ++k)
    {
        star.lineTo (at (outer, 45.0f * (float) k));
        star.lineTo (at (inner, 45.0f * (float) k + 22.5f));
    }

    star.closeSubPath();

    // Rounding the star's corners by D/6 softens the tips and valleys into teeth.
    auto gear = star.createPathWithRoundedCorners (D / 6.0f);
    gear.addEllipse (c.x - 0.25f * D, c.y - 0.25f * D, 0.5f * D, 0.5f * D);
    // Even-odd filling makes the circle inside the gear a hole instead of a second fill.
    gear.setUsingNonZeroWinding (false);

    paintIconFaces (button, [&gear] (juce::Graphics& g, bool on, float, float)
    {
        g.setColour (inkFor (on));
        g.fillPath (gear);
    });
}

void HelpButton_LAF::prepareImages (juce::Button& button)
{
    paintIconFaces (button, [] (juce::Graphics& g, bool on, float W, float H)
    {
        g.setColour (inkFor (on));
        // A bold question mark at two thirds of the doubled height; a 30-pixel-high button gets a
        // 40-pixel font.
        g.setFont (zephFontBold->withHeight (0.6666667f * H));
        drawFitted (g, "?", { 0, 0, juce::roundToInt (W), juce::roundToInt (H) }, juce::Justification::centred);
    });
}

/*
 * Lays out and paints the help tooltips at the editor's GUI scale. getTooltipBounds stores the
 * scale, measures the text, adds a margin and places the box beside the pointer. drawTooltip then
 * reads that stored scale to paint the rounded box and lay the same text out again inside a
 * matching inset. Both steps use layoutTooltipText, so the measured and the drawn text wrap the
 * same way only while the scale and text are unchanged between the two calls.
 */
#include "Controls/ToolTipWindow_LAF.h"
#include "Controls/GlobalParams.h"
#include "Processor/ZephGuiConstants.h"

ToolTipWindow_LAF::ToolTipWindow_LAF (juce::Button* button)
    : helpButton (button)
{
}

ToolTipWindow_LAF::~ToolTipWindow_LAF() = default;

juce::TextLayout ToolTipWindow_LAF::layoutTooltipText (const juce::String& text, juce::Colour colour) const
{
    juce::AttributedString attributed;
    attributed.setJustification (juce::Justification::horizontallyJustified);
    attributed.setWordWrap (juce::AttributedString::byWord);
    attributed.setReadingDirection (juce::AttributedString::natural);
    attributed.setLineSpacing (0.0f);
    attributed.append (text, helvetica_01->withHeight (10.0f * scale), colour);

    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (attributed, (float) juce::roundToInt (400.0f * scale));
    return layout;
}

juce::Rectangle<int> ToolTipWindow_LAF::getTooltipBounds (const juce::String& tipText, juce::Point<int> mouse,
                                                          juce::Rectangle<int> parentArea)
{
    // drawTooltip reads this stored value instead of looking the scale up again, so the box and
    // its contents are drawn at the scale they were measured at.
    scale = ownerScale != nullptr ? *ownerScale : GlobalParams::getInstance().guiScale;

    const auto layout = layoutTooltipText (tipText, juce::Colours::black);
    // A margin of 20 scaled pixels gives 10 on each side, matching the 10 * s inset in
    // drawTooltip. At scale 1.5 the margin is 30, so a 200 x 40 layout gives a 230 x 70 box.
    const int margin = juce::roundToInt (20.0f * scale);
    const int w = (int) (layout.getWidth() + (float) margin);
    const int h = (int) (layout.getHeight() + (float) margin);

    // The tip opens towards the middle of the editor.
    const int x = mouse.x > parentArea.getCentreX() ? mouse.x - w - juce::roundToInt (12.0f * scale)
                                                     : mouse.x + juce::roundToInt (24.0f * scale);
    // Below the centre the tip sits above the pointer, its bottom edge 6 scaled pixels over it;
    // otherwise its top edge sits 6 below.
    const int y = mouse.y > parentArea.getCentreY() ? mouse.y - juce::roundToInt (6.0f * scale) - h
                                                     : mouse.y + juce::roundToInt (6.0f * scale);

    // A box that would cross the parent's edge is shifted back inside it, so near a corner it may
    // cover the pointer.
    return juce::Rectangle<int> (x, y, w, h).constrainedWithin (parentArea);
}

void ToolTipWindow_LAF::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const float s = scale;
    const float w = (float) width;
    const float h = (float) height;

    g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xF2));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f * s);

    g.setColour (juce::Colours::black);
    // The frame is inset by half its stroke width s so that the whole stroke stays within the
    // component. jmax keeps the sizes from going negative on a degenerate tip.
    g.drawRoundedRectangle (0.5f * s, 0.5f * s, juce::jmax (0.0f, w - s), juce::jmax (0.0f, h - s), 5.0f * s - 0.5f * s, s);

    // The text is laid out again with the same 400-pixel limit, now in the background colour,
    // inside the 10-pixel inset.
    layoutTooltipText (text, _ZEPH_BACKGROUND)
        .draw (g, { 10.0f * s, 10.0f * s, juce::jmax (0.0f, w - 20.0f * s), juce::jmax (0.0f, h - 20.0f * s) });
}

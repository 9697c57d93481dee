/*
 * Draws the popup menu of a text editor's right-click: a dark background, beige text and a faint
 * beige highlight, with every size multiplied by s(). The constructor keeps the address of the
 * float it is given, so that float must outlive this look.
 */
#include "Controls/RightClickTextEditorPopup_LAF.h"
#include "Processor/ZephGuiConstants.h"

RightClickTextEditorPopup_LAF::RightClickTextEditorPopup_LAF (float& scaleToFollow)
    : scale (&scaleToFollow)
{
}

void RightClickTextEditorPopup_LAF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (_ZEPH_BACKGROUND);
    g.setColour (ZEPH_BEIGE.withAlpha ((juce::uint8) 0x40));
    // The outline is inset by s() on each side, 0.5 s() thick, in beige at alpha 0x40.
    g.drawRect (juce::Rectangle<float> (s(), s(), (float) width - 2.0f * s(), (float) height - 2.0f * s()),
                0.5f * s());
}

void RightClickTextEditorPopup_LAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isSeparator, bool isActive, bool isHighlighted,
                                                       bool, bool,
                                                       const juce::String& text, const juce::String& shortcutKeyText,
                                                       const juce::Drawable*, const juce::Colour*)
{
    const auto faint = ZEPH_BEIGE.withAlpha ((juce::uint8) 0x13);

    if (isSeparator)
    {
        // A separator is inset 7 units sideways and its top half is dropped, then a line at least
        // one pixel high is drawn, clamped to what remains. An 11-high row at an s() of 1 drops 5
        // and draws 1 pixel at y 5.
        auto r = area.reduced (juce::roundToInt (7.0f * s()), 0);
        r.removeFromTop (juce::jmin (juce::roundToInt ((float) r.getHeight() * 0.5f - 0.5f), r.getHeight()));

        g.setColour (faint);
        g.fillRect (r.removeFromTop (juce::jmin (juce::jmax (1, juce::roundToInt (s())), r.getHeight())));
        return;
    }

    auto r = area.reduced (juce::roundToInt (2.0f * s()));

    // Only an active item shows the highlight; an inactive one draws at half the beige alpha.
    if (isHighlighted && isActive)
    {
        g.setColour (faint);
        g.fillRect (r);
        g.setColour (ZEPH_BEIGE);
    }
    else
    {
        const float k = isActive ? 1.0f : 0.5f;
        g.setColour (ZEPH_BEIGE.withAlpha ((juce::uint8) juce::jmin (255, juce::roundToInt ((float) ZEPH_BEIGE.getAlpha() * k))));
    }

    // The smaller of 5% of the width and 5 units: 200 wide at an s() of 1 gives 5.
    const int inset = juce::jmin (juce::roundToInt (0.05f * (float) area.getWidth()), juce::roundToInt (5.0f * s()));
    r.reduce (inset, 0);

    auto font = getPopupMenuFont();
    // The font shrinks only when it would be taller than the row allows: a 20-high row caps it
    // near 15.4.
    const float maxFontHeight = (float) r.getHeight() / 1.3f;

    if (font.getHeight() > maxFontHeight)
        font.setHeight (maxFontHeight);

    g.setFont (font);

    // About 0.38 of the row height on each side, so 8 for a 20-high row; only the left cut is
    // clamped to the width.
    const int gap = juce::roundToInt ((float) r.getHeight() * 0.3846154f);
    r.removeFromLeft (juce::jmin (gap, r.getWidth()));
    r.removeFromRight (gap);

    g.drawFittedText (text, r, juce::Justification::centredLeft, 1);

    // Shortcut text goes right-aligned in a copy of the font that is 75% as high and slightly
    // narrowed.
    if (shortcutKeyText.isNotEmpty())
    {
        auto shortcutFont = font;
        shortcutFont.setHeight (font.getHeight() * 0.75f);
        shortcutFont.setHorizontalScale (0.95f);
        g.setFont (shortcutFont);
        g.drawText (shortcutKeyText, r, juce::Justification::centredRight, true);
    }
}

juce::Font RightClickTextEditorPopup_LAF::getPopupMenuFont()
{
    return helvetica_01->withHeight (14.0f * s());
}

void RightClickTextEditorPopup_LAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                               int standardMenuItemHeight,
                                                               int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = juce::roundToInt (40.0f * s());
        // Unlike the preset look, a separator takes the full standard height, or 10 without one.
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : 10;
        return;
    }

    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);
    idealWidth = (int) std::ceil (font.getStringWidthFloat (text)) + idealHeight * 2;
}

int RightClickTextEditorPopup_LAF::getPopupMenuBorderSize()
{
    return juce::roundToInt (4.0f * s());
}

int RightClickTextEditorPopup_LAF::getDefaultMenuBarHeight()
{
    return juce::roundToInt (24.0f * s());
}

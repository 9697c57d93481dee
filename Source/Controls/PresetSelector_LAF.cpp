/*
 * Paints the preset menu's popups and sizes their items, using menuFont for item text and scale
 * for separators. The popup's parent comes from the options or from the editor window around the
 * target.
 */
#include "Controls/PresetSelector_LAF.h"
#include "Processor/ZephGuiConstants.h"

#include <juce_audio_processors/juce_audio_processors.h>

// scale is still 1 here, so both fonts start at 14; the editor layout resizes them later.
PresetSelector_LAF::PresetSelector_LAF()
    : menuFont (zephFontPlain->withHeight (14.0f)),
      comboFont (zephFontPlain->withHeight (14.0f * scale))
{
}

PresetSelector_LAF::~PresetSelector_LAF() = default;

void PresetSelector_LAF::drawPopupMenuBackground (juce::Graphics& g, int, int)
{
    g.fillAll (PRESET_COMBO_BACKGROUND);
}

void PresetSelector_LAF::drawPopupMenuItem (juce::Graphics& g, const juce::Rectangle<int>& area,
                                            bool isSeparator, bool, bool isHighlighted,
                                            bool, bool hasSubMenu,
                                            const juce::String& text, const juce::String&,
                                            const juce::Drawable*, const juce::Colour*)
{
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    if (isSeparator)
    {
        g.setColour (ZEPH_BEIGE.withAlpha ((juce::uint8) 0x40));
        // A one-unit line, inset five units from each side and centred in the item: a row 8 high
        // at scale 1 puts it at y 3.5, before it is moved to the item's position.
        g.fillRect (juce::Rectangle<float> (5.0f * scale, (h - scale) * 0.5f, w - 10.0f * scale, scale)
                        + area.getPosition().toFloat());
        return;
    }

    // Disabled items look like enabled ones, and the chosen preset carries no tick.
    if (isHighlighted)
    {
        g.setColour (PRESET_COMBO_SYMBOL);
        g.fillRect (area);
    }

    g.setColour (ZEPH_BEIGE);
    g.setFont (menuFont);
    // Text is inset 10 pixels from the left and cut to the item.
    g.drawText (text, area.translated (10, 0), juce::Justification::left, true);

    if (hasSubMenu)
    {
        juce::Path arrow;
        // The arrow fills the item's right-hand third: an item 200 wide and 24 high gives points
        // (184,8), (184,16) and (192,12) before the move to the item.
        arrow.addTriangle (w - 0.6666666f * h, 0.33333334f * h,
                           w - 0.6666666f * h, 0.6666666f * h,
                           w - 0.33333334f * h, 0.5f * h);
        g.fillPath (arrow, juce::AffineTransform::translation (area.getPosition().toFloat()));
    }
}

void PresetSelector_LAF::getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator,
                                                    int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = juce::roundToInt (40.0f * scale);
        // A separator is a quarter of the standard height, so 24 gives 6, or 4 when there is no
        // standard height.
        idealHeight = standardMenuItemHeight > 0 ? juce::roundToInt ((float) standardMenuItemHeight * 0.25f) : 4;
        return;
    }

    // The framework's own rule with its own popup font.
    auto font = getPopupMenuFont();

    if (standardMenuItemHeight > 0 && font.getHeight() > (float) standardMenuItemHeight / 1.3f)
        font.setHeight ((float) standardMenuItemHeight / 1.3f);

    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt (font.getHeight() * 1.3f);

    // The text is drawn in the menu font, which grows with the GUI scale and runs wider than
    // the popup font: measured in the popup font alone, long names were cut at the item's end.
    const auto textWidth = juce::jmax (font.getStringWidthFloat (text), menuFont.getStringWidthFloat (text));
    // Room for the text plus twice the height: text 100.3 wide in a 24-high row gives 101 + 48 =
    // 149.
    idealWidth = (int) std::ceil (textWidth) + 2 * idealHeight;
}

juce::Component* PresetSelector_LAF::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    if (auto* parent = options.getParentComponent())
        return parent;

    if (auto* target = options.getTargetComponent())
        return target->findParentComponentOfClass<juce::AudioProcessorEditor>();

    // Null when the options name neither a parent nor a target.
    return nullptr;
}

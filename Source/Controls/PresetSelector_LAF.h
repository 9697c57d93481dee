#pragma once

// Look of the preset menu's popups, the folder and Options sub-menus included: a flat grey
// background, beige text, a translucent beige highlight and separator, a filled arrow for
// sub-menus. Popups open inside the plug-in's editor window. The combo box paints its own face,
// so this look draws popup menus only.

#include <juce_gui_basics/juce_gui_basics.h>

// Face of the preset box, of its arrows and of its popups.
inline const juce::Colour PRESET_COMBO_BACKGROUND { 0xFF3B3B39 };

class PresetSelector_LAF : public juce::LookAndFeel_V4
{
public:
    PresetSelector_LAF();
    ~PresetSelector_LAF() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    // The options' parent when set, else the editor window that holds the target component.
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    // Separator sizes are in these units; nothing changes it.
    float scale = 1.0f;

    // Item text; the editor layout sets its height with the GUI scale.
    juce::Font menuFont;

    // Kept in step with menuFont by the editor layout.
    juce::Font comboFont;
};

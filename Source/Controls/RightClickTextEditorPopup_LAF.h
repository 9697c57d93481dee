#pragma once

// Look of the right-click menu of the sliders' value editors: dark background with a faint
// beige frame, beige items, the embedded Helvetica face, and every size multiplied by the
// owning slider's scale as it is when the menu draws.

#include <juce_gui_basics/juce_gui_basics.h>

class RightClickTextEditorPopup_LAF : public juce::LookAndFeel_V4
{
public:
    // `scale` is the owning slider's scale field, which outlives this look.
    explicit RightClickTextEditorPopup_LAF (float& scale);

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area,
                            bool isSeparator, bool isActive, bool isHighlighted,
                            bool isTicked, bool hasSubMenu,
                            const juce::String& text, const juce::String& shortcutKeyText,
                            const juce::Drawable* icon, const juce::Colour* textColour) override;

    juce::Font getPopupMenuFont() override;

    void getIdealPopupMenuItemSize (const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                    int& idealWidth, int& idealHeight) override;

    int getPopupMenuBorderSize() override;

    int getDefaultMenuBarHeight() override;

private:
    float s() const { return *scale; }

    float* scale;
};

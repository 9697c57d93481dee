#pragma once

// Colours and fonts shared by every look and display.

#include "ZephConstants.h"

#include <juce_graphics/juce_graphics.h>

//==============================================================================
// Colours
inline const juce::Colour ZEPH_YELLOW           { 0xFFFFE700 };
inline const juce::Colour ZEPH_BEIGE            { 0xFFFFFFD2 };
inline const juce::Colour ZEPH_RED              { 0xFFFF6528 };
inline const juce::Colour ZEPH_RED_GR           { 0xFFFF6545 };
inline const juce::Colour LINES_COLOUR          { 0xFF504F4E };
inline const juce::Colour ZEPH_PINK             { 0xFFFF69B4 };
inline const juce::Colour ZEPH_GREEN            { 0xFF559851 };
inline const juce::Colour INACTIVE_BUTTON       { 0xFF878875 };
inline const juce::Colour INACTIVE_KNOB         { 0xFF674033 };
inline const juce::Colour SLIDER_PATH           { 0xFF181818 };
inline const juce::Colour _ZEPH_BACKGROUND      { 0xFF2B2B2A };
inline const juce::Colour HEADER_BACKGROUND     { 0xFF252524 };
inline const juce::Colour VALUE_LABEL           { 0xFFA4A68D };
inline const juce::Colour TEXT_EDITOR_HIGHLIGHT { 0x6642A2C8 };
inline const juce::Colour PRESET_COMBO_SYMBOL   { ZEPH_BEIGE.withAlpha ((juce::uint8) 0x66) };

//==============================================================================
// Fonts. Each typeface is made from its embedded face on first use, once per process: the
// framework cannot build typefaces during static initialisation. A font constant converts to
// `const juce::Font&` and reaches the font's members through `->`.
namespace ZephFonts
{
    enum class Face { plain, bold, italic, helvetica };

    // Kerning added to every embedded face.
    constexpr float extraKerning = 0.05f;

    const juce::Font& get (Face face);

    struct LazyFont
    {
        Face face;

        const juce::Font& get() const               { return ZephFonts::get (face); }
        operator const juce::Font&() const          { return get(); }
        const juce::Font* operator->() const        { return &get(); }
    };
}

inline constexpr ZephFonts::LazyFont zephFontPlain  { ZephFonts::Face::plain };
inline constexpr ZephFonts::LazyFont zephFontBold   { ZephFonts::Face::bold };
inline constexpr ZephFonts::LazyFont zephFontItalic { ZephFonts::Face::italic };
inline constexpr ZephFonts::LazyFont helvetica_01   { ZephFonts::Face::helvetica };

/*
 * Checks with GoogleTest the values that ZephGuiConstants.h exposes. It covers a colour's packed
 * ARGB value, each parameter ID's version hint and text, and the trailing separator on folder
 * strings. It also covers two symbol strings byte for byte, two level constants against the
 * formulas that give them, and the embedded fonts' kerning and glyph coverage. Each TEST stands
 * alone.
 */
#include "Processor/ZephGuiConstants.h"

#include <gtest/gtest.h>

TEST (Constants, ComboSymbolIsBeigeWithAlpha66)
{
    EXPECT_EQ (PRESET_COMBO_SYMBOL.getARGB(), 0x66FFFFD2u);
}

TEST (Constants, ParameterIdsCarryVersionOneAndTheirText)
{
    // Each pair ties a ParameterID to the String that must be its ID; a parameter not listed here
    // goes unchecked.
    const std::pair<const juce::ParameterID*, const juce::String*> cases[] = {
        { &INP_01_PARAM, &INP_ID_01 }, { &OUT_02_PARAM, &OUT_ID_02 }, { &FBACK_03_PARAM, &FBACK_ID_03 },
        { &THRES_04_PARAM, &THRESH_ID_04 }, { &RATIO_05_PARAM, &RATIO_ID_05 }, { &KNEE_06_PARAM, &KNEE_ID_06 },
        { &ATTACK_07_PARAM, &ATTACK_ID_07 }, { &RELEASE_08_PARAM, &RELEASE_ID_08 }, { &AUTO_REL_09_PARAM, &AUTO_REL_ID_09 },
        { &HOLD_10_PARAM, &HOLD_ID_10 }, { &FOLLOWER_11_PARAM, &FOLLOWER_ID_11 }, { &DIODE_12_PARAM, &DIODE_ID_12 },
        { &FILTER_FREQ_13_PARAM, &FILTER_FREQ_ID_13 }, { &FILTER_TYPE_14_PARAM, &FILTER_TYPE_ID_14 },
        { &FILTER_ON_OFF_15_PARAM, &FILTER_ON_OFF_ID_15 }, { &CHAN_TYPE_16_PARAM, &CHAN_TYPE_ID_16 },
        { &CH_BALLANCE_17_PARAM, &CH_BALLANCE_ID_17 }, { &CH_LINK_18_PARAM, &CH_LINK_ID_18 },
        { &DRYWET_19_PARAM, &DRYWET_ID_19 }, { &MASTER_20_PARAM, &MAST_ID_20 }, { &ON_OFF_21_PARAM, &ON_OFF_ID_21 },
    };
    for (const auto& [param, id] : cases)
    {
        // Streaming *id labels any failure with that parameter's text.
        EXPECT_EQ (param->getVersionHint(), 1) << *id;
        EXPECT_EQ (param->getParamID(), *id);
    }
}

TEST (Constants, FolderNamesEndWithSeparator)
{
    for (auto* folder : { &ZEPHTESK_APP_SUPPORT, &ZEPHTESK_DEF_PRESETS_PATH })
        EXPECT_TRUE (folder->endsWith (dirSeparator)) << *folder;
}

TEST (Constants, SymbolsAreUtf8)
{
    EXPECT_EQ (infSymbolMinus, std::string ("\x2d\xe2\x88\x9e"));
    EXPECT_EQ (juce_infSymbol.toStdString(), std::string ("\xe2\x88\x9e"));
    // _LOWEST_DBA must equal -96 dB as an amplitude: 10^(-96/20), about 1.585e-5.
    EXPECT_FLOAT_EQ (_LOWEST_DBA, std::pow (10.0f, -96.0f / 20.0f));
    // ldexp builds 2^-31 exactly, so only float rounding of _BIT_DEPTH is tolerated.
    EXPECT_FLOAT_EQ (_BIT_DEPTH, std::ldexp (1.0f, -31));
}

TEST (Constants, EmbeddedFacesHaveTheSymbolsAndExtraKerning)
{
    for (const auto& lazy : { zephFontPlain, zephFontBold, zephFontItalic, helvetica_01 })
    {
        const juce::Font* font = &lazy.get();
        EXPECT_FLOAT_EQ (font->getExtraKerningFactor(), 0.05f);
        auto typeface = font->getTypefacePtr();
        // ASSERT ends this test if a face has no typeface, before it is dereferenced.
        ASSERT_NE (typeface, nullptr);
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        // Two characters go in, so exactly two glyph indices must come out; each must be positive,
        // so 0 counts as missing.
        typeface->getGlyphPositions (juce::String (juce::CharPointer_UTF8 ("\xe2\x88\x9e\xe2\x88\x92")), glyphs, offsets);
        ASSERT_EQ (glyphs.size(), 2);
        EXPECT_GT (glyphs[0], 0);
        EXPECT_GT (glyphs[1], 0);
    }
    // Built once: every use sees the same typeface object.
    EXPECT_EQ (zephFontPlain->getTypefacePtr().get(), ZephFonts::get (ZephFonts::Face::plain).getTypefacePtr().get());
}

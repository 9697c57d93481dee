/*
 * Builds the four embedded fonts once per process and hands out references to them. A singleton
 * owns all four, and the framework deletes it with its other shutdown objects. get maps each face
 * to its font, and plain is the fallback.
 */
#include "ZephGuiConstants.h"

#include <ZephBinaryData.h>

namespace ZephFonts
{
    namespace
    {
        juce::Font makeFont (const char* data, int size)
        {
            auto typeface = juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
            // Every embedded face gets the same extra kerning, so callers never add it themselves.
            return juce::Font (typeface).withExtraKerningFactor (extraKerning);
        }

        // Released with the framework's other shutdown objects, so the typefaces and their
        // glyph caches do not outlive the framework.
        class FontSet : public juce::DeletedAtShutdown
        {
        public:
            FontSet()
                : plain (makeFont (ZephBinaryData::URWGothicBook_otf, ZephBinaryData::URWGothicBook_otfSize)),
                  bold (makeFont (ZephBinaryData::URWGothicDemi_otf, ZephBinaryData::URWGothicDemi_otfSize)),
                  italic (makeFont (ZephBinaryData::URWGothicBookOblique_otf, ZephBinaryData::URWGothicBookOblique_otfSize)),
                  helvetica (makeFont (ZephBinaryData::LiberationSansRegular_ttf, ZephBinaryData::LiberationSansRegular_ttfSize))
            {
            }

            // Clearing the stored instance means a later getInstance builds a new set instead of
            // returning the deleted one.
            ~FontSet() override { clearSingletonInstance(); }

            const juce::Font plain, bold, italic, helvetica;

            JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (FontSet)
        };

        JUCE_IMPLEMENT_SINGLETON (FontSet)
    }

    const juce::Font& get (Face face)
    {
        // The first call builds all four fonts at once. Later calls return the same set, so the
        // returned references stay valid until shutdown.
        auto* set = FontSet::getInstance();
        switch (face)
        {
            case Face::bold:      return set->bold;
            case Face::italic:    return set->italic;
            case Face::helvetica: return set->helvetica;
            case Face::plain:
            // A value outside the enum also gets the plain font.
            default:              return set->plain;
        }
    }
}

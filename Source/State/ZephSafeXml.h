#pragma once

// The one reader of XML that comes from outside the program: preset files, the default preset,
// the preferences file and the host's state chunk. The framework's parser expands entities
// without limit and descends recursively into nested elements, so a document with a DOCTYPE or
// an entity declaration is refused, and so are documents nested deeper than maxDepth or larger
// than maxBytes.

#include <juce_core/juce_core.h>

#include <memory>

namespace ZephSafeXml
{
    constexpr juce::int64 maxBytes = 1 << 20;
    constexpr int maxDepth = 64;

    // Parses a whole document, or only its outer element; null when refused or broken.
    std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, bool outerElementOnly = false);

    // Reads a regular file (a link to one included) into content, at most limit bytes; false for
    // anything else, for a longer file whatever size it reports, and when reading fails.
    bool readRegularFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& content);

    // Reads and parses a file; null when it is missing, not a regular file, too large, refused
    // or broken.
    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, bool outerElementOnly = false);
}

#include "ZephSafeXml.h"

namespace ZephSafeXml
{
    std::unique_ptr<juce::XmlElement> parseText (const juce::String& text, bool outerElementOnly)
    {
        if ((juce::int64) text.getNumBytesAsUTF8() > maxBytes)
            return nullptr;

        // Markup declarations are the only way to declare entities; none of our documents has one.
        if (text.contains ("<!"))
        {
            auto upper = text.toUpperCase();
            if (upper.contains ("<!DOCTYPE") || upper.contains ("<!ENTITY"))
                return nullptr;
        }

        juce::XmlDocument document (text);
        return document.getDocumentElement (outerElementOnly);
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, bool outerElementOnly)
    {
        if (! file.existsAsFile() || file.getSize() > maxBytes)
            return nullptr;

        return parseText (file.loadFileAsString(), outerElementOnly);
    }
}

#include "ZephSafeXml.h"

namespace ZephSafeXml
{
    namespace
    {
        // Deepest element nesting of the text, counted on the raw markup. Quoted attribute values,
        // comments and processing instructions are stepped over; anything the count gets wrong
        // only makes a malformed document look deeper or shallower, and the parser still judges it.
        int nestingDepth (const juce::String& text)
        {
            int depth = 0, deepest = 0;
            auto p = text.getCharPointer();

            while (! p.isEmpty())
            {
                if (p.getAndAdvance() != '<')
                    continue;

                const auto first = *p;

                if (first == '/')
                {
                    depth = juce::jmax (0, depth - 1);
                    continue;
                }

                if (first == '?' || first == '!')
                    continue;

                // An opening tag: find its end, stepping over quoted values.
                juce::juce_wchar quote = 0, previous = 0;

                while (! p.isEmpty())
                {
                    const auto c = p.getAndAdvance();

                    if (quote != 0)
                    {
                        if (c == quote)
                            quote = 0;
                    }
                    else if (c == '"' || c == '\'')
                    {
                        quote = c;
                    }
                    else if (c == '>')
                    {
                        if (previous != '/')
                            deepest = juce::jmax (deepest, ++depth);
                        break;
                    }

                    previous = c;
                }
            }

            return deepest;
        }
    }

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

        if (nestingDepth (text) > maxDepth)
            return nullptr;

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

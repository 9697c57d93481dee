#include "ZephSafeXml.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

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

        // The framework's parser gives the element read so far from a text that ends inside the
        // outer element's opening tag, as a truncated file or chunk does. Every whole document
        // ends with a '>'.
        if (! text.trimEnd().endsWithChar ('>'))
            return nullptr;

        juce::XmlDocument document (text);
        return document.getDocumentElement (outerElementOnly);
    }

    bool readRegularFile (const juce::File& file, juce::int64 limit, juce::MemoryBlock& content)
    {
        content.reset();

       #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
        // A FIFO, a device or a socket reports no size and may block at opening or never end,
        // so only a regular file is opened, and without waiting; the opened file is checked again
        // in case it was swapped meanwhile.
        const auto* path = file.getFullPathName().toRawUTF8();
        struct stat info;

        if (file == juce::File() || ::stat (path, &info) != 0 || ! S_ISREG (info.st_mode))
            return false;

        const int fd = ::open (path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);

        if (fd < 0)
            return false;

        bool ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode);
        char buffer[16384];

        // The reported size is not trusted: one byte past the limit is enough to refuse.
        while (ok && (juce::int64) content.getSize() <= limit)
        {
            const auto wanted = (size_t) juce::jmin ((juce::int64) sizeof (buffer), limit + 1 - (juce::int64) content.getSize());
            const auto got = ::read (fd, buffer, wanted);

            if (got < 0 && errno == EINTR)
                continue;

            if (got <= 0)
            {
                ok = got == 0;
                break;
            }

            content.append (buffer, (size_t) got);
        }

        ::close (fd);
        return ok && (juce::int64) content.getSize() <= limit;
       #else
        if (! file.existsAsFile())
            return false;

        juce::FileInputStream in (file);

        if (! in.openedOk())
            return false;

        in.readIntoMemoryBlock (content, (ssize_t) (limit + 1));
        return (juce::int64) content.getSize() <= limit;
       #endif
    }

    std::unique_ptr<juce::XmlElement> parseFile (const juce::File& file, bool outerElementOnly)
    {
        juce::MemoryBlock content;

        if (! readRegularFile (file, maxBytes, content))
            return nullptr;

        return parseText (juce::String::createStringFromData (content.getData(), (int) content.getSize()), outerElementOnly);
    }
}

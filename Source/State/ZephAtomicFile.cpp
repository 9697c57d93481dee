#include "ZephAtomicFile.h"

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace ZephAtomicFile
{
    namespace
    {
        // Writing into a link writes into the file it names, so the link and the file's other
        // names stay what they were.
        juce::File throughLinks (const juce::File& file)
        {
            auto result = file;

            for (int hops = 0; hops < 40 && result.isSymbolicLink(); ++hops)
                result = result.getLinkedTarget();

            return result;
        }

        // Whether the file would open for writing, as this process runs.
        bool opensForWriting (const juce::File& file)
        {
           #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
            const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);

            if (fd < 0)
                return false;

            ::close (fd);
            return true;
           #else
            return file.hasWriteAccess();
           #endif
        }
    }

    bool replaceWithText (const juce::File& file, const juce::String& text)
    {
        const auto target = throughLinks (file);

        // A file the user cannot write into, such as one made read-only, is left as it is,
        // although the folder would let another file be renamed over it.
        if (target.isDirectory() || (target.existsAsFile() && ! opensForWriting (target))
            || ! target.getParentDirectory().createDirectory().wasOk())
            return false;

        // Short whatever the target is called, so a name near the system's length limit still
        // leaves room for it.
        const auto temporary = target.getSiblingFile (".zephTesk-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64())
                                                      + ".tmp");
        bool written = false;
        {
            juce::FileOutputStream out (temporary);

            if (out.openedOk() && out.setPosition (0) && out.truncate().wasOk())
            {
                written = out.writeText (text, false, false, nullptr);
                out.flush();   // syncs the file to the disk
                written = written && out.getStatus().wasOk();
            }
        }

        // The stream does not report a write that the system cut short (a full disk, a size
        // limit), so the size on the disk decides.
        written = written && temporary.getSize() == (juce::int64) text.getNumBytesAsUTF8();

       #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
        // The replacement keeps who may read and write the file.
        struct stat info;

        if (written && ::stat (target.getFullPathName().toRawUTF8(), &info) == 0)
            written = ::chmod (temporary.getFullPathName().toRawUTF8(), info.st_mode & 07777) == 0;
       #endif

        if (written && temporary.replaceFileIn (target))
            return true;

        temporary.deleteFile();
        return false;
    }

    bool replaceWithXml (const juce::File& target, const juce::XmlElement& element)
    {
        return replaceWithText (target, element.toString());
    }
}

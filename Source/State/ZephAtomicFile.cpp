#include "ZephAtomicFile.h"

namespace ZephAtomicFile
{
    bool replaceWithText (const juce::File& target, const juce::String& text)
    {
        if (target.isDirectory() || ! target.getParentDirectory().createDirectory().wasOk())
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

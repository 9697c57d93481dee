#include "ZephAtomicFile.h"

namespace ZephAtomicFile
{
    bool replaceWithText (const juce::File& target, const juce::String& text)
    {
        if (target.isDirectory() || ! target.getParentDirectory().createDirectory().wasOk())
            return false;

        const auto temporary = target.getSiblingFile ("." + target.getFileName() + ".tmp-"
                                                      + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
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

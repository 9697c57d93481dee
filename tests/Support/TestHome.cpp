/*
 * Creates a temporary folder, points HOME and the XDG config and data variables into it, and keeps
 * its path so it can be emptied or deleted later.
 */
#include "TestHome.h"

#include <cstdlib>
#include <string>

namespace ZephTest
{
    namespace
    {
        std::string& homePath()
        {
            static std::string path;
            return path;
        }
    }

    void isolateHome()
    {
        // mkdtemp replaces the trailing XXXXXX in place, so pattern then holds the created
        // folder's path.
        std::string pattern = "/tmp/zephTesk-test-XXXXXX";
        if (mkdtemp (pattern.data()) == nullptr)
            std::abort();
        homePath() = pattern;
        setenv ("HOME", pattern.c_str(), 1);
        setenv ("XDG_CONFIG_HOME", (pattern + "/.config").c_str(), 1);
        setenv ("XDG_DATA_HOME", (pattern + "/.local/share").c_str(), 1);
    }

    void removeHome()
    {
        // There is nothing to delete before isolateHome has run.
        if (! homePath().empty())
            juce::File (homePath()).deleteRecursively();
    }

    juce::File home() { return juce::File (homePath()); }

    void resetHome()
    {
        auto dir = home();
        for (const auto& entry : dir.findChildFiles (juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*"))
            entry.deleteRecursively();
        // The first pass skips hidden entries such as .config, so this pass removes those.
        for (const auto& entry : dir.findChildFiles (juce::File::findFilesAndDirectories, false, ".*"))
            entry.deleteRecursively();
    }

    juce::File appData() { return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory); }
}

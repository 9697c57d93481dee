#pragma once

// Moving files and folders to the user's trash, so that nothing the user made is lost without
// a trace. On Linux this is the freedesktop home trash: the item goes to Trash/files under the
// data folder ($XDG_DATA_HOME, by default ~/.local/share) and a .trashinfo entry in Trash/info
// records where it came from and when, so a file manager can restore it.

#include <juce_core/juce_core.h>

namespace ZephTrash
{
    // The home trash folder (holding files/ and info/).
    juce::File getTrashFolder();

    // The file operations a move to the trash is made of, so that a test can make one fail.
    class FileOperations
    {
    public:
        virtual ~FileOperations() = default;

        // Renames within one file system; false with errorNumber set (EXDEV: another one).
        virtual bool rename (const juce::File& from, const juce::File& to, int& errorNumber);

        // Copies item to the new path destination, a folder with everything in it; links are
        // copied as links. False when anything could not be copied (what was copied stays).
        virtual bool copy (const juce::File& item, const juce::File& destination);

        // Removes item, a folder with everything in it; links are removed, not followed.
        virtual bool remove (const juce::File& item);
    };

    // Moves item (a file, a folder or a symbolic link, which is not followed) to the trash under
    // a name that is free there. On another file system the entry is written first, then the item
    // is copied, then removed. Returns false when it cannot: a failed copy leaves item whole and
    // nothing in the trash; a failed removal leaves the complete copy with its entry in the
    // trash, and item (a folder perhaps in part) where it was.
    bool moveToTrash (const juce::File& item);
    bool moveToTrash (const juce::File& item, FileOperations& operations);
}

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

    // Moves item (a file, a folder or a symbolic link, which is not followed) to the trash under
    // a name that is free there. Returns false, leaving item where it was, when it cannot.
    bool moveToTrash (const juce::File& item);
}

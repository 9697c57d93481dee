#pragma once

// Replaces a file in one step: the new content goes into a hidden temporary file beside the
// target, is flushed to the disk, and is then renamed over the target. A crash or a full disk
// leaves either the old file or the new one, never a half-written one, and the temporary name
// never looks like a preset or a preferences file.

#include <juce_core/juce_core.h>

namespace ZephAtomicFile
{
    // Writes text (UTF-8, as it stands) to target, creating missing parent folders. A link is
    // written through, into the file it names; the file keeps its permissions, and one that
    // cannot be written into (read-only) is refused. Returns false, leaving target untouched,
    // when anything fails.
    bool replaceWithText (const juce::File& target, const juce::String& text);

    // Writes the element with the framework's default XML text format.
    bool replaceWithXml (const juce::File& target, const juce::XmlElement& element);
}

/*
 * Writes an image as a PNG file under the test PNG folder and returns that file.
 */
#include "TestImages.h"

namespace ZephTest
{
    juce::File writePng (const juce::String& name, const juce::Image& image)
    {
        auto file = juce::File (ZEPH_TEST_PNG_DIR).getChildFile (name + ".png");
        file.getParentDirectory().createDirectory();
        // A JUCE file stream appends to an existing file, so the old file is deleted first to make
        // the new image replace it.
        file.deleteFile();

        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (image, out);
        return file;
    }
}

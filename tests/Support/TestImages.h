#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ZephTest
{
    // Writes what a person would see to <build>/png/<name>.png (name may hold sub-folders).
    juce::File writePng (const juce::String& name, const juce::Image& image);
}

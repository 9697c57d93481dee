#pragma once

// The clipboard as the controls' text editors use it. Tests install a clipboard of their own:
// the system clipboard needs a display.

#include <juce_core/juce_core.h>

#include <functional>

namespace ZephClipboard
{
    struct Backend
    {
        std::function<void (const juce::String&)> copy;
        std::function<juce::String()> paste;
    };

    void copyText (const juce::String& text);
    juce::String getText();

    // Installs a clipboard; a backend with empty functions restores the system clipboard.
    void setBackend (Backend backend);
}

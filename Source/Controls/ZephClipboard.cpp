/*
 * Routes copy and paste through a backend held in a function-local static. Each empty function
 * falls back to the system clipboard on its own.
 */
#include "Controls/ZephClipboard.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    ZephClipboard::Backend& backend()
    {
        // A function-local static, built on first use.
        static ZephClipboard::Backend installed;
        return installed;
    }
}

void ZephClipboard::copyText (const juce::String& text)
{
    // Copy and paste are checked separately, so a backend may replace only one of them.
    if (backend().copy)
        backend().copy (text);
    else
        juce::SystemClipboard::copyTextToClipboard (text);
}

juce::String ZephClipboard::getText()
{
    if (backend().paste)
        return backend().paste();

    return juce::SystemClipboard::getTextFromClipboard();
}

void ZephClipboard::setBackend (Backend newBackend)
{
    backend() = std::move (newBackend);
}

#pragma once

// The boxes, file choosers and file-browser reveal of the preset menu, behind an interface so
// that tests answer them in place of a person. Every request is asynchronous: the answer comes
// later on the message thread, and nothing here blocks it. An answer never reaches an owner
// that has destroyed the layer.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ZephPresetDialogs
{
public:
    enum class Icon { warning, question };

    enum class ChooserKind { openFile, saveFile, chooseFolder };

    struct ChooserRequest
    {
        ChooserKind kind = ChooserKind::openFile;
        juce::String title;
        juce::File startLocation;
        juce::String pattern;   // empty: every file
        bool warnAboutOverwriting = false;   // a save chooser asks before handing over an existing file
    };

    virtual ~ZephPresetDialogs() = default;

    // An OK/Cancel box; onAnswer receives true for OK.
    virtual void askOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                              juce::Component* associatedComponent, std::function<void (bool ok)> onAnswer) = 0;

    // A file or folder chooser; onChosen receives the choice, an empty file when dismissed.
    // A new request replaces a chooser that is still open.
    virtual void choose (const ChooserRequest& request, juce::Component* parent,
                         std::function<void (const juce::File& chosen)> onChosen) = 0;

    // Shows the file in the system's file browser.
    virtual void reveal (const juce::File& file) = 0;
};

// The framework's native boxes and choosers.
class ZephNativePresetDialogs : public ZephPresetDialogs
{
public:
    ZephNativePresetDialogs();
    ~ZephNativePresetDialogs() override;

    void askOkCancel (Icon, const juce::String& title, const juce::String& message,
                      juce::Component* associatedComponent, std::function<void (bool)> onAnswer) override;

    void choose (const ChooserRequest&, juce::Component* parent,
                 std::function<void (const juce::File&)> onChosen) override;

    void reveal (const juce::File& file) override;

private:
    std::unique_ptr<juce::FileChooser> fileChooser;

    // Gone with the layer; a box answered later finds it expired.
    std::shared_ptr<int> lifetime;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephNativePresetDialogs)
};

namespace ZephReveal
{
    // Opens the folder holding file (or the folder itself) in the system's file browser. The
    // path reaches the opener as one argument and is never parsed by a shell, whatever
    // characters the names hold. False when there is no such folder or nothing could be started.
    bool revealInFileBrowser (const juce::File& file);
}

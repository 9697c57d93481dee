#include "State/ZephPresetDialogs.h"

#if JUCE_LINUX || JUCE_BSD
 #include <cerrno>
 #include <spawn.h>
 #include <sys/wait.h>
 extern char** environ;
#endif

ZephNativePresetDialogs::ZephNativePresetDialogs()
    : lifetime (std::make_shared<int> (0))
{
}

ZephNativePresetDialogs::~ZephNativePresetDialogs() = default;

void ZephNativePresetDialogs::askOkCancel (Icon icon, const juce::String& title, const juce::String& message,
                                           juce::Component* associatedComponent, std::function<void (bool)> onAnswer)
{
    const auto iconType = icon == Icon::warning ? juce::MessageBoxIconType::WarningIcon
                                                : juce::MessageBoxIconType::QuestionIcon;

    juce::NativeMessageBox::showOkCancelBox (iconType, title, message, associatedComponent,
        juce::ModalCallbackFunction::create ([alive = std::weak_ptr<int> (lifetime), onAnswer] (int result)
        {
            if (! alive.expired() && onAnswer != nullptr)
                onAnswer (result == 1);
        }));
}

void ZephNativePresetDialogs::choose (const ChooserRequest& request, juce::Component* parent,
                                      std::function<void (const juce::File&)> onChosen)
{
    int flags = 0;

    switch (request.kind)
    {
        case ChooserKind::openFile:     flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles; break;
        case ChooserKind::saveFile:     flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles; break;
        case ChooserKind::chooseFolder: flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories; break;
    }

    if (request.warnAboutOverwriting)
        flags |= juce::FileBrowserComponent::warnAboutOverwriting;

    // The chooser lives here until the next one or until the layer goes, which closes it
    // without a callback.
    fileChooser = std::make_unique<juce::FileChooser> (request.title, request.startLocation, request.pattern,
                                                       true, false, parent);

    fileChooser->launchAsync (flags, [alive = std::weak_ptr<int> (lifetime), onChosen] (const juce::FileChooser& chooser)
    {
        if (! alive.expired() && onChosen != nullptr)
            onChosen (chooser.getResult());
    });
}

void ZephNativePresetDialogs::reveal (const juce::File& file)
{
    ZephReveal::revealInFileBrowser (file);
}

//==============================================================================
namespace ZephReveal
{
    bool revealInFileBrowser (const juce::File& file)
    {
        if (file == juce::File())
            return false;

        const auto folder = file.isDirectory() ? file : file.getParentDirectory();

        if (! folder.isDirectory())
            return false;

       #if JUCE_LINUX || JUCE_BSD
        // The framework's own reveal builds a shell command line from the path, so a folder
        // named with quotes or $(...) would run as a command. Here the path is the shell's
        // first positional argument, which it expands as plain text; the shell only puts the
        // opener in the background so that nothing is left to reap.
        const auto path = folder.getFullPathName();
        const char* const script = "xdg-open \"$1\" >/dev/null 2>&1 </dev/null &";
        char* const argv[] = { const_cast<char*> ("sh"), const_cast<char*> ("-c"), const_cast<char*> (script),
                               const_cast<char*> ("sh"), const_cast<char*> (path.toRawUTF8()), nullptr };

        pid_t pid = 0;

        if (posix_spawn (&pid, "/bin/sh", nullptr, nullptr, argv, environ) != 0)
            return false;

        int status = 0;
        while (waitpid (pid, &status, 0) < 0 && errno == EINTR) {}

        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
       #else
        file.revealToUser();
        return true;
       #endif
    }
}

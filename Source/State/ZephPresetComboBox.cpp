#include "State/ZephPresetComboBox.h"
#include "State/ZephAtomicFile.h"
#include "State/ZephFactoryPresets.h"
#include "State/ZephPreferences.h"
#include "State/ZephSafeXml.h"
#include "State/ZephStateFunctions.h"
#include "State/ZephTrash.h"
#include "Processor/PluginProcessor.h"

#include <filesystem>

namespace
{
    const juce::String presetPattern { "*.zpr" };
    const juce::String presetExtension { ".zpr" };

    // Paths read from the preferences may be anything; a relative one names no file.
    juce::File fileFromPath (const juce::String& path)
    {
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    // Folders and files in the order a person reads them: by name, numbers by value, letter
    // case ignored.
    struct NaturalOrder
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            const auto byName = a.getFileName().compareNatural (b.getFileName(), false);
            return byName != 0 ? byName : a.getFileName().compare (b.getFileName());
        }
    };

    juce::Array<juce::File> sortedChildren (const juce::File& folder, int whatToLookFor, const juce::String& pattern)
    {
        auto children = folder.findChildFiles (whatToLookFor | juce::File::ignoreHiddenFiles, false, pattern);
        NaturalOrder order;
        children.sort (order);
        return children;
    }

    // The folder with every link resolved, so that a link back up the tree is recognised.
    juce::String realPath (const juce::File& folder)
    {
        std::error_code error;
        const auto real = std::filesystem::canonical (folder.getFullPathName().toStdString(), error);
        return error ? folder.getFullPathName() : juce::String (real.string());
    }
}

bool isSafePresetFileName (const juce::String& fileName)
{
    return fileName.isNotEmpty()
        && ! fileName.startsWithChar ('.')                 // hidden, "." and ".."
        && ! fileName.containsAnyOf ("/\\")
        && ! fileName.containsChar (0)
        && fileName.trim().isNotEmpty();
}

//==============================================================================
MyComboBox::MyComboBox (ZephTeskAudioProcessor& processor, std::unique_ptr<ZephPresetDialogs> dialogsToUse)
    : audioProcessor (processor),
      currentPresetFile (processor.currentPresetFile),
      dialogs (std::move (dialogsToUse))
{
    presetIndexValue.referTo (audioProcessor.apvts.state.getPropertyAsValue (INDEX_OF_CHOOSEN_PRESET_ID, nullptr));

    // The item actions arrive from the message queue after the popup has closed.
    const auto item = [this] (const juce::String& text, void (MyComboBox::*action)())
    {
        optionsMenu.addItem (text, [safe = juce::Component::SafePointer<MyComboBox> (this), action]
                                   {
                                       if (safe != nullptr)
                                           (safe.getComponent()->*action)();
                                   });
    };

    item ("Open", &MyComboBox::chooseAndOpenPreset);
    item ("Save", &MyComboBox::savePreset);
    optionsMenu.addItem ("Save as...", [safe = juce::Component::SafePointer<MyComboBox> (this)]
                                       {
                                           if (safe != nullptr)
                                               safe->savePresetAs (safe->currentPresetFile);
                                       });
    item ("Save as default", &MyComboBox::saveAsDefault);
    item ("Delete", &MyComboBox::askAndDeletePreset);
    item ("Change preset folder", &MyComboBox::chooseAndChangePresetPath);
    item ("Restore factory presets", &MyComboBox::askAndRestoreFactorySettings);
    optionsMenu.addSeparator();
    item ("Show in Finder", &MyComboBox::showInFinder);

    juce::String presetDirPath;
    getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr,
                                         &presetDirPath, &defaultPresetFile, nullptr, nullptr);

    prepareCompoBoxItems (presetDirPath, {});

    idToPath[1] = defaultPresetFile;
    hasUserDefault = defaultPresetFile.isNotEmpty();

    setWantsKeyboardFocus (false);
}

MyComboBox::~MyComboBox() = default;

//==============================================================================
void MyComboBox::prepareCompoBoxItems (const juce::String& folderPath, const juce::String& fileNameToSelect)
{
    presetFolder = fileFromPath (folderPath);

    currentMenu.clear();

    for (auto it = idToPath.begin(); it != idToPath.end();)
        it = it->first != 1 ? idToPath.erase (it) : std::next (it);

    lastItemId = 1;
    idToSelect = -1;

    addDirToMenu (presetFolder, &currentMenu, fileNameToSelect);

    currentMenu.addItem (1, "Default", true, false);
    currentMenu.addSeparator();
    currentMenu.addSubMenu ("Options", optionsMenu, true);
}

bool MyComboBox::addDirToMenu (const juce::File& folder, juce::PopupMenu* menu, const juce::String& fileNameToSelect)
{
    juce::StringArray foldersAbove;
    return addDirToMenu (folder, menu, fileNameToSelect, foldersAbove);
}

bool MyComboBox::addDirToMenu (const juce::File& folder, juce::PopupMenu* menu, const juce::String& fileNameToSelect,
                               juce::StringArray& foldersAbove)
{
    if (menu == nullptr || ! folder.isDirectory())
        return false;

    // A link back to a folder being scanned would never end.
    const auto real = realPath (folder);

    if (foldersAbove.contains (real))
        return false;

    foldersAbove.add (real);
    bool added = false;

    for (const auto& subFolder : sortedChildren (folder, juce::File::findDirectories, "*"))
    {
        juce::PopupMenu subMenu;

        if (addDirToMenu (subFolder, &subMenu, fileNameToSelect, foldersAbove))
        {
            menu->addSubMenu (subFolder.getFileName(), subMenu, true);
            added = true;
        }
    }

    for (const auto& file : sortedChildren (folder, juce::File::findFiles, presetPattern))
    {
        ++lastItemId;
        menu->addItem (lastItemId, file.getFileNameWithoutExtension(), true, false);
        idToPath[lastItemId] = file.getFullPathName();

        if (file.getFileName().equalsIgnoreCase (fileNameToSelect))
            idToSelect = lastItemId;

        added = true;
    }

    foldersAbove.removeString (real);
    return added;
}

//==============================================================================
int MyComboBox::idOfRecordedPreset (const juce::ValueTree& state) const
{
    return idOfRecordedPreset ((int) state.getProperty (INDEX_OF_CHOOSEN_PRESET_ID, 1),
                               state.getProperty (PRESET_NAME_ID).toString());
}

int MyComboBox::idOfRecordedPreset (int recordedId, const juce::String& recordedPath) const
{
    if (recordedId <= 1 || ! juce::File::isAbsolutePath (recordedPath))
        return recordedId;

    return menuIdOf (juce::File (recordedPath));
}

int MyComboBox::menuIdOf (const juce::File& file) const
{
    for (const auto& [id, itemPath] : idToPath)
        if (id > 1 && fileFromPath (itemPath) == file)
            return id;

    return 0;
}

void MyComboBox::recordPreset (juce::ValueTree& state, int id, juce::ValueTree::Listener* excluded) const
{
    const auto entry = idToPath.find (id);
    const auto path = id > 1 && entry != idToPath.end() ? entry->second : PRESET_NAME_DEF;

    state.setPropertyExcludingListener (excluded, INDEX_OF_CHOOSEN_PRESET_ID, id, nullptr);
    state.setPropertyExcludingListener (excluded, PRESET_NAME_ID, path, nullptr);
}

void MyComboBox::showPreset (int id)
{
    if (id > 0)
        setSelectedId (id, juce::dontSendNotification);
    else
        setText ({}, juce::dontSendNotification);
}

//==============================================================================
bool MyComboBox::writeStateTo (const juce::File& file) const
{
    // copyState takes in parameter changes that have not reached the tree yet.
    const auto xml = audioProcessor.apvts.copyState().createXml();
    return xml != nullptr && ZephAtomicFile::replaceWithXml (file, *xml);
}

bool MyComboBox::isInsidePresetFolder (const juce::File& folder) const
{
    return presetFolder != juce::File() && (folder == presetFolder || folder.isAChildOf (presetFolder));
}

bool MyComboBox::isNamedOnlyByPreferences (const juce::File& file) const
{
    // The one user default preset that this program writes is ours to remove, and so are the
    // files the menu found; a default preset named elsewhere in the preferences is not.
    if (file == getZephTeskUserDefaultPresetFile())
        return false;

    for (const auto& [id, path] : idToPath)
        if (id > 1 && fileFromPath (path) == file)
            return false;

    const auto namedDefault = idToPath.count (1) != 0 ? idToPath.at (1) : juce::String();

    return (namedDefault.isNotEmpty() && fileFromPath (namedDefault) == file)
        || (defaultPresetFile.isNotEmpty() && fileFromPath (defaultPresetFile) == file);
}

juce::File MyComboBox::presetFileForChoice (const juce::File& chosen) const
{
    if (chosen == juce::File() || ! isSafePresetFileName (chosen.getFileName()))
        return {};

    // A name typed without the extension would be saved where the menu never lists it.
    return chosen.hasFileExtension (presetExtension) ? chosen
                                                     : chosen.getSiblingFile (chosen.getFileName() + presetExtension);
}

//==============================================================================
void MyComboBox::confirmThen (ZephPresetDialogs::Icon icon, const juce::String& title, const juce::String& message,
                              std::function<void()> onOk)
{
    dialogs->askOkCancel (icon, title, message, this,
                          [safe = juce::Component::SafePointer<MyComboBox> (this), onOk] (bool ok)
                          {
                              if (ok && safe != nullptr)
                                  onOk();
                          });
}

void MyComboBox::chooseThen (ZephPresetDialogs::ChooserKind kind, const juce::String& title, const juce::String& pattern,
                             std::function<void (const juce::File&)> onChosen)
{
    // A dismissed chooser answers with no file: nothing to do. Choosing an existing file to save
    // into asks first.
    const bool warnAboutOverwriting = kind == ZephPresetDialogs::ChooserKind::saveFile;

    dialogs->choose ({ kind, title, presetFolder, pattern, warnAboutOverwriting }, this,
                     [safe = juce::Component::SafePointer<MyComboBox> (this), onChosen] (const juce::File& chosen)
                     {
                         if (safe != nullptr && chosen != juce::File())
                             onChosen (chosen);
                     });
}

//==============================================================================
void MyComboBox::chooseAndOpenPreset()
{
    chooseThen (ZephPresetDialogs::ChooserKind::openFile, "Choose preset", presetPattern,
                [this] (const juce::File& chosen) { openPreset (chosen); });
}

void MyComboBox::openPreset (const juce::File& chosen)
{
    // Only a preset document: one this program saved, or a factory or default preset. Anything
    // else is refused and changes nothing, so that Save never takes it for the current preset.
    const auto xml = ZephSafeXml::parseFile (chosen);

    if (xml == nullptr
        || ! (xml->getTagName().equalsIgnoreCase (ZEPH_TESK_APVTS_IDENTIFIER.toString())
              || xml->getTagName().equalsIgnoreCase ("SavedParams")))
        return;

    currentPresetFile = chosen;
    audioProcessor.flushParameterChanges();

    const auto tree = juce::ValueTree::fromXml (*xml);
    auto state = audioProcessor.apvts.state;
    auto* editorListener = dynamic_cast<juce::ValueTree::Listener*> (audioProcessor.getActiveEditor());

    copy_AP_VT_state (state, tree, editorListener, nullptr);
    copy_GUI_VT_state (state, tree, nullptr, nullptr);

    setSelectedId (0, juce::dontSendNotification);
    setText (chosen.getFileNameWithoutExtension(), juce::dontSendNotification);

    // Another preset of the tree can carry the same name; a file of the menu shows its own item,
    // which Delete and the arrows then go by.
    const auto id = menuIdOf (chosen);

    if (id > 0)
        setSelectedId (id, juce::dontSendNotification);

    // What a reopened editor or project shows, and what Save goes by, is the preset opened, not
    // the one loaded before it; a file the menu does not list is recorded as none.
    recordPreset (state, id, editorListener);

    currentFileShownAs = getText();
}

bool MyComboBox::isCurrentFileBehindIndex (int index) const
{
    // Open and an A/B switch leave the stored index as it was, while the current file may have
    // become another one.
    if (getSelectedId() == 0)
        return false;

    const auto entry = idToPath.find (index);
    const auto expected = entry == idToPath.end() || (index == 1 && ! hasUserDefault) ? juce::File()
                                                                                    : fileFromPath (entry->second);
    return currentPresetFile == expected;
}

void MyComboBox::savePreset()
{
    const int v = (int) presetIndexValue.getValue();

    // A preset shown without its menu item (opened from elsewhere, or after a change of folder)
    // or a current file other than the one behind the index is saved under a name chosen anew.
    if (v > 1 && v <= lastItemId && isCurrentFileBehindIndex (v) && currentPresetFile.existsAsFile())
    {
        if (writeStateTo (currentPresetFile))
            setSelectedId (v, juce::dontSendNotification);
    }
    else if (v == 1 && isCurrentFileBehindIndex (v))
    {
        saveAsDefault();
    }
    else
    {
        savePresetAs (currentPresetFile);
    }
}

void MyComboBox::savePresetAs (juce::File& presetFile)
{
    chooseThen (ZephPresetDialogs::ChooserKind::saveFile, "Save as...", presetPattern,
                [this, target = &presetFile] (const juce::File& chosen)
                {
                    const auto file = presetFileForChoice (chosen);

                    if (file == juce::File())
                        return;

                    const auto write = [this, target, file]
                    {
                        const auto chosenFolder = file.getParentDirectory();

                        if (isInsidePresetFolder (chosenFolder))
                        {
                            writePresetAs (*target, file);
                            return;
                        }

                        confirmThen (ZephPresetDialogs::Icon::question, "Outside of presets folder",
                                     "Are you sure you want to save preset in:\n\n" + chosenFolder.getFullPathName() + "\n\n"
                                         + "It's outside of presets folder, so you will not see saved preset in preset browser, until you don't change preset folder",
                                     [this, target, file] { writePresetAs (*target, file); });
                    };

                    // The chooser asked about the name it was given; the extension added here can
                    // make it the name of another existing file.
                    if (file != chosen && file.exists())
                        confirmThen (ZephPresetDialogs::Icon::warning, "File already exists",
                                     "There's already a file called: " + file.getFullPathName() + "\n\n"
                                         + "Are you sure you want to overwrite it?",
                                     write);
                    else
                        write();
                });
}

void MyComboBox::writePresetAs (juce::File& presetFile, const juce::File& chosen)
{
    // Selecting the file after a refused write would load its old content, or nothing, over
    // the settings that were to be saved.
    if (! writeStateTo (chosen))
        return;

    presetFile = chosen;

    prepareCompoBoxItems (presetFolder.getFullPathName(), chosen.getFileName());

    // The same name can belong to another preset in another folder of the tree, or in another
    // letter case: the file just written is the one to load.
    if (const auto id = menuIdOf (chosen); id > 0)
        idToSelect = id;

    // A file saved outside the folder is not in the menu: the selection stays as it was.
    if (idToSelect >= 0)
        setSelectedId (idToSelect, juce::sendNotification);
    else
        currentFileShownAs = getText();
}

void MyComboBox::saveAsDefault()
{
    confirmThen (ZephPresetDialogs::Icon::question, "Save As Default", "Are you sure you want to override default preset?",
                 [this]
                 {
                     const auto file = getZephTeskUserDefaultPresetFile();
                     const auto path = file.getFullPathName();

                     if (! writeStateTo (file))
                         return;

                     saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &path, nullptr, nullptr);

                     defaultPresetFile = path;
                     hasUserDefault = true;
                     idToPath[1] = path;
                     setSelectedId (1, juce::sendNotificationSync);
                 });
}

void MyComboBox::askAndDeletePreset()
{
    confirmThen (ZephPresetDialogs::Icon::warning, "Are you sure you want to remove current preset?",
                 "Current preset file will be moved to thrash.", [this] { deletePreset(); });
}

juce::File MyComboBox::presetFileToDelete() const
{
    const int shown = getSelectedId();

    // No item shown: the file opened or saved from elsewhere, while its name is still what the
    // bar shows (an A/B switch to a slot whose preset the menu does not list shows none).
    if (shown == 0)
        return getText().isNotEmpty() && getText() == currentFileShownAs ? currentPresetFile : juce::File();

    if (isCurrentFileBehindIndex (shown))
        return currentPresetFile;

    // A file opened or saved from elsewhere stays the one meant while the bar shows what it
    // showed then, also when the opened name selected a menu item; an A/B switch since has put
    // the other slot's preset in front.
    const auto defaultEntry = idToPath.find (1);
    const bool isUserDefault = hasUserDefault && defaultEntry != idToPath.end() && fileFromPath (defaultEntry->second) == currentPresetFile;

    if (menuIdOf (currentPresetFile) == 0 && ! isUserDefault && getText() == currentFileShownAs)
        return currentPresetFile;

    // After an A/B switch the file read last can be another preset of the menu, the other
    // slot's: the one the bar shows goes.
    const auto entry = idToPath.find (shown);
    return entry == idToPath.end() || (shown == 1 && ! hasUserDefault) ? juce::File() : fileFromPath (entry->second);
}

void MyComboBox::deletePreset()
{
    if (currentPresetFile.getFullPathName().isEmpty())
        return;

    const auto target = presetFileToDelete();

    if (target == juce::File() || isNamedOnlyByPreferences (target))
        return;

    // A preset the trash could not take is still there (or its copy is in the trash): the menu
    // and the selection stay as they are.
    if (! ZephTrash::moveToTrash (target))
        return;

    prepareCompoBoxItems (presetFolder.getFullPathName(), {});
    setSelectedId (1, juce::sendNotification);
}

void MyComboBox::chooseAndChangePresetPath()
{
    chooseThen (ZephPresetDialogs::ChooserKind::chooseFolder, "Choose preset folder", {},
                [this] (const juce::File& chosen) { changePresetPath (chosen); });
}

void MyComboBox::changePresetPath (const juce::File& chosenFolder)
{
    const auto path = chosenFolder.getFullPathName();

    // No preset is shown any more, so none is there for Delete to remove.
    currentPresetFile = juce::File();
    prepareCompoBoxItems (path, {});

    setSelectedId (0, juce::dontSendNotification);
    setText ("No preset selected", juce::dontSendNotification);

    hasUserDefault = false;
    defaultPresetFile = {};
    getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr, &defaultPresetFile, nullptr, nullptr);

    if (defaultPresetFile.isNotEmpty())
    {
        hasUserDefault = true;
        idToPath[1] = defaultPresetFile;
    }

    saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, &path, nullptr, nullptr, nullptr);
}

void MyComboBox::askAndRestoreFactorySettings()
{
    confirmThen (ZephPresetDialogs::Icon::warning, "Are you sure you want to restore the factory presets?",
                 "If you have overwritten any factory presets or the default preset, your changes will be lost.",
                 [this] { restoreFactorySettings(); });
}

void MyComboBox::restoreFactorySettings()
{
    const auto folder = getZephTeskDefaultPresetFolder();

    // Only the one user default preset this program writes goes, to the trash; never a path
    // that the preferences file names.
    if (const auto userDefault = getZephTeskUserDefaultPresetFile(); userDefault.exists() || userDefault.isSymbolicLink())
        ZephTrash::moveToTrash (userDefault);

    restoreFactoryPresets (folder);
    prepareCompoBoxItems (folder, {});

    defaultPresetFile = {};
    hasUserDefault = false;
    idToPath[1] = {};

    setSelectedId (1, juce::sendNotificationSync);
    audioProcessor.undoManager.clearUndoHistory();
}

void MyComboBox::showInFinder()
{
    dialogs->reveal (currentPresetFile);
}

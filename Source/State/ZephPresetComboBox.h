#pragma once

// The preset menu: the preset files of a folder tree as items (folders as sub-menus), "Default"
// for the default preset, and an "Options" sub-menu with the file actions. Choosing a preset
// only selects it; the preset bar, listening to the box, turns each selection into an undoable
// preset change. The boxes and choosers of the actions go through a dialogs layer owned here.

#include "State/ZephComboBox.h"
#include "State/ZephPresetDialogs.h"

#include <map>
#include <memory>

class ZephTeskAudioProcessor;

// A preset file name chosen or typed by the user: a name of its own in its folder, never a
// path, never empty, never hidden.
bool isSafePresetFileName (const juce::String& fileName);

class MyComboBox : public CComboBox
{
public:
    explicit MyComboBox (ZephTeskAudioProcessor& processor,
                         std::unique_ptr<ZephPresetDialogs> dialogsToUse = std::make_unique<ZephNativePresetDialogs>());
    ~MyComboBox() override;

    //==============================================================================
    // Rebuilds the menu from the folder tree; a file whose name (with extension) equals
    // fileNameToSelect, ignoring case, leaves its id in idToSelect.
    void prepareCompoBoxItems (const juce::String& folderPath, const juce::String& fileNameToSelect);

    // Adds one folder level: its sub-folders holding presets as sub-menus, then its presets.
    // True when anything was added.
    bool addDirToMenu (const juce::File& folder, juce::PopupMenu* menu, const juce::String& fileNameToSelect);

    // The menu id of the preset a state records: found by the file it names, as ids shift when
    // presets are added or removed; 0 when that file is no longer in the menu. A state that
    // names no file keeps its id.
    int idOfRecordedPreset (const juce::ValueTree& state) const;
    int idOfRecordedPreset (int recordedId, const juce::String& recordedPath) const;

    // The id of the menu's preset (past "Default") read from this file; 0 when none is.
    int menuIdOf (const juce::File& file) const;

    // What a state records of the preset behind an id: the id and the preset's file.
    void recordPreset (juce::ValueTree& state, int id, juce::ValueTree::Listener* excluded) const;

    // Shows the preset of an id without notification; for a preset the menu does not list
    // (id 0) no name, where selecting id 0 would leave the name shown before standing.
    void showPreset (int id);

    //==============================================================================
    // The Options items.
    void chooseAndOpenPreset();          // "Open"
    void savePreset();                   // "Save"
    void savePresetAs (juce::File& presetFile);   // "Save as..." (with the current preset file)
    void saveAsDefault();                // "Save as default"
    void askAndDeletePreset();           // "Delete"
    void chooseAndChangePresetPath();    // "Change preset folder"
    void askAndRestoreFactorySettings(); // "Restore factory presets"
    void showInFinder();                 // "Show in Finder"

    // What the items do once answered.
    void openPreset (const juce::File& chosen);
    void deletePreset();
    void changePresetPath (const juce::File& chosenFolder);
    void restoreFactorySettings();

    //==============================================================================
    juce::File presetFolder;
    juce::String defaultPresetFile;
    std::map<int, juce::String> idToPath;
    bool hasUserDefault = false;
    int lastItemId = 1;
    ZephTeskAudioProcessor& audioProcessor;
    juce::File& currentPresetFile;
    juce::PopupMenu optionsMenu;
    int idToSelect = -1;
    juce::Value presetIndexValue;

    // Shows the boxes and choosers; a running chooser lives in it and goes with the menu.
    std::unique_ptr<ZephPresetDialogs> dialogs;

private:
    // What the bar showed when Open or a save outside the folder made a file the menu does not
    // list the current preset file.
    juce::String currentFileShownAs;

    // The answer reaches onOk / onChosen only while the menu exists; a dismissed chooser
    // reaches nothing.
    void confirmThen (ZephPresetDialogs::Icon, const juce::String& title, const juce::String& message,
                      std::function<void()> onOk);
    void chooseThen (ZephPresetDialogs::ChooserKind, const juce::String& title, const juce::String& pattern,
                     std::function<void (const juce::File&)> onChosen);

    bool addDirToMenu (const juce::File& folder, juce::PopupMenu* menu, const juce::String& fileNameToSelect,
                       juce::StringArray& foldersAbove);
    void writePresetAs (juce::File& presetFile, const juce::File& chosen);
    bool isInsidePresetFolder (const juce::File& folder) const;
    bool isNamedOnlyByPreferences (const juce::File& file) const;
    bool isCurrentFileBehindIndex (int index) const;
    juce::File presetFileToDelete() const;
    juce::File presetFileForChoice (const juce::File& chosen) const;
    bool writeStateTo (const juce::File& file) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MyComboBox)
};

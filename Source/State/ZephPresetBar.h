#pragma once

// The preset bar at the top of the editor: a previous-preset arrow, the preset menu and a
// next-preset arrow. Every selection of a preset, also of the one already selected, and every
// click on an arrow becomes one undoable preset change. The bar keeps the preset last loaded,
// which the live state is compared with, and shows in the menu's text whether the live state
// still equals it.

#include "Controls/PresetSelector_LAF.h"
#include "Controls/ZephDrawingHelpers.h"
#include "State/ZephPresetComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZephActionEditor;

// An arrow at one end of the preset bar. A name other than "Previous preset" or "Next preset"
// draws no arrow.
class PresetNAV_Button : public juce::Button,
                         public RoundedCornersRect
{
public:
    explicit PresetNAV_Button (const juce::String& name);
    ~PresetNAV_Button() override;

    void paintButton (juce::Graphics&, bool isHighlighted, bool isDown) override;

    int direction = 0;        // 1 previous, 2 next
    float guiScale = 1.0f;    // written by the editor layout

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetNAV_Button)
};

//==============================================================================
class PresetComboBox : public juce::Component,
                       public juce::Button::Listener,
                       public CComboBox::Listener
{
public:
    explicit PresetComboBox (ZephActionEditor& owner,
                             std::unique_ptr<ZephPresetDialogs> dialogs = std::make_unique<ZephNativePresetDialogs>());
    ~PresetComboBox() override;

    // Previous and next, wrapping round through "Default" and every preset in menu order.
    void buttonClicked (juce::Button*) override;

    // A selected preset item starts one undoable preset change.
    void comboBoxChanged (CComboBox*) override;

    // The preset behind a menu id, its values typed; also makes its file the current preset
    // file. A file that is missing or does not parse gives the built-in default preset.
    juce::ValueTree getPresetVT (int id);

    // The same preset, read without touching the current preset file.
    juce::ValueTree readPresetVT (int id) const;

    // The modified marker: the menu's text in italics and translucent while the live state
    // differs from the loaded preset. Also stored in the state for the next editor.
    void addAsterixToName (bool modified);

    // Selects the preset the live state records and loads it as the loaded preset, as the bar
    // does when it opens.
    void showRecordedPreset();

    PresetNAV_Button prevPresetButton { "Previous preset" };
    PresetNAV_Button nextPresetButton { "Next preset" };
    MyComboBox myComboBox;
    juce::ValueTree loadedPresetVT;
    PresetSelector_LAF presetSelectorLAF;
    juce::Value isAllPresetValues;
    juce::Value presetIndex;
    ZephActionEditor& editor;
    juce::File& currentPresetFile;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetComboBox)
};

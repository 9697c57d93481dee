#include "State/ZephPresetBar.h"
#include "State/ZephActionEditor.h"
#include "State/ZephFactoryPresets.h"
#include "State/ZephSafeXml.h"
#include "State/ZephStateFunctions.h"
#include "State/ZephUndoableAction.h"
#include "Processor/PluginProcessor.h"
#include "Processor/ZephGuiConstants.h"

//==============================================================================
PresetNAV_Button::PresetNAV_Button (const juce::String& name)
    : juce::Button (name)
{
    if (name == "Previous preset")
        direction = 1;
    else if (name == "Next preset")
        direction = 2;

    setWantsKeyboardFocus (false);
}

PresetNAV_Button::~PresetNAV_Button() = default;

void PresetNAV_Button::paintButton (juce::Graphics& g, bool, bool isDown)
{
    // The outer corners of the bar are rounded, the ones facing the menu square.
    const float r = 2.0f * guiScale;
    if (direction == 1)
        setRadii (r, 0.0f, 0.0f, r);
    else if (direction == 2)
        setRadii (0.0f, r, r, 0.0f);

    g.setColour (PRESET_COMBO_BACKGROUND);
    drawRoundedRectangle (DRAW_OR_FILL::FILL, g, getLocalBounds().toFloat(), false, false);

    // The arrow sits in the left square of the button's height.
    const float d = (float) getHeight();
    const float third = d / 3.0f;
    const float twoThirds = 0.6666666f * d;

    juce::Path arrow;
    if (direction == 1)
        arrow.addTriangle (third, 0.5f * d, twoThirds, third, twoThirds, twoThirds);
    else if (direction == 2)
        arrow.addTriangle (third, third, third, twoThirds, twoThirds, 0.5f * d);

    g.setColour (isDown ? ZEPH_BEIGE : PRESET_COMBO_SYMBOL);
    g.fillPath (arrow);
}

//==============================================================================
PresetComboBox::PresetComboBox (ZephActionEditor& owner, std::unique_ptr<ZephPresetDialogs> dialogs)
    : myComboBox (owner.getZephProcessor(), std::move (dialogs)),
      loadedPresetVT ("PRESET"),
      editor (owner),
      currentPresetFile (owner.getZephProcessor().currentPresetFile)
{
    auto& processor = editor.getZephProcessor();
    auto state = processor.apvts.state;

    isAllPresetValues.referTo (state.getPropertyAsValue (IS_ALL_PRESET_VALUES_ID, nullptr));
    presetIndex.referTo (state.getPropertyAsValue (INDEX_OF_CHOOSEN_PRESET_ID, &processor.undoManager));

    showRecordedPreset();

    // The stored flag, not a comparison, decides the marker of a new editor.
    addAsterixToName (! (bool) isAllPresetValues.getValue());

    myComboBox.addListener (this);

    addAndMakeVisible (prevPresetButton);
    addAndMakeVisible (myComboBox);
    addAndMakeVisible (nextPresetButton);
    myComboBox.setLookAndFeel (&presetSelectorLAF);
}

PresetComboBox::~PresetComboBox()
{
    myComboBox.hidePopup();
    myComboBox.removeListener (this);
    myComboBox.setLookAndFeel (nullptr);
}

void PresetComboBox::buttonClicked (juce::Button* button)
{
    const int last = myComboBox.lastItemId;
    const int selected = myComboBox.getSelectedId();

    // Every click is a preset change, also when the id stays the same.
    if (button == &prevPresetButton)
        myComboBox.setSelectedId (selected < 2 ? last : selected - 1, juce::sendNotificationSync);
    else if (button == &nextPresetButton)
        myComboBox.setSelectedId (selected < last ? selected + 1 : 1, juce::sendNotificationSync);
}

void PresetComboBox::comboBoxChanged (CComboBox* box)
{
    // Id 0 is a name shown by Open or by a change of folder: no preset to load.
    if (box != &myComboBox || myComboBox.getSelectedId() <= 0)
        return;

    auto& processor = editor.getZephProcessor();
    processor.flushParameterChanges();
    processor.undoManager.beginNewTransaction ("PRESET_CHANGED_action");
    processor.undoManager.perform (new ZephUndoManagerAction (processor, ZephUndoManagerAction::PRESET_CHANGE));
}

namespace
{
    // The file behind a menu id; none for the built-in default or an id without a file.
    juce::File presetFileOf (const MyComboBox& menu, int id)
    {
        if (id == 1 && ! menu.hasUserDefault)
            return {};

        // Paths come from the folder scan or the preferences; a relative one names no file.
        const auto found = menu.idToPath.find (id);
        if (found == menu.idToPath.end() || ! juce::File::isAbsolutePath (found->second))
            return {};

        return juce::File (found->second);
    }
}

juce::ValueTree PresetComboBox::getPresetVT (int id)
{
    currentPresetFile = presetFileOf (myComboBox, id);
    return readPresetVT (id);
}

juce::ValueTree PresetComboBox::readPresetVT (int id) const
{
    const auto file = presetFileOf (myComboBox, id);
    std::unique_ptr<juce::XmlElement> xml;

    if (file.getFullPathName().isNotEmpty() && file.exists())
        xml = ZephSafeXml::parseFile (file);

    if (xml == nullptr)
        xml = ZephSafeXml::parseText (juce::String::fromUTF8 (ZEPH_DEFAULT_PRESET_XML));

    auto tree = xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree ("SavedParams");
    tree.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, id, nullptr);
    REPAIR_AP_VT_STATE_TYPES (tree);
    return tree;
}

void PresetComboBox::showRecordedPreset()
{
    auto state = editor.getZephProcessor().apvts.state;

    // A project reopened after presets were added or removed finds its preset by its file.
    const int idx = myComboBox.idOfRecordedPreset (state);
    if (idx != (int) presetIndex.getValue())
        state.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, idx, nullptr);

    myComboBox.setSelectedId (idx, juce::dontSendNotification);

    loadedPresetVT = juce::ValueTree ("PRESET");
    copy_AP_VT_state (loadedPresetVT, getPresetVT (idx), nullptr, nullptr);
}

void PresetComboBox::addAsterixToName (bool modified)
{
    // Another instance's editor may have set the shared scale since this bar was laid out.
    const float s = myComboBox.layoutScale;

    if (modified)
    {
        myComboBox.textFont = zephFontItalic->withHeight (14.0f * s);
        myComboBox.textColour = ZEPH_BEIGE.withAlpha ((juce::uint8) 0xBF);
    }
    else
    {
        myComboBox.textFont = zephFontPlain->withHeight (14.0f * s);
        myComboBox.textColour = ZEPH_BEIGE;
    }

    myComboBox.repaint();
    isAllPresetValues = ! modified;
}

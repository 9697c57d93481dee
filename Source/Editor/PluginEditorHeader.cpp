// The editor's header: the preset bar's place, the actions of the undo, redo, A/B, Copy,
// settings and help buttons, and help mode.

#include "Editor/PluginEditor.h"

#include "Controls/GlobalParams.h"
#include "State/ZephPreferences.h"
#include "State/ZephStateFunctions.h"
#include "State/ZephUndoableAction.h"

void ZephTeskAudioProcessorEditor::installHeaderActions()
{
    auto perform = [this] (const juce::String& name, ZephUndoManagerAction::ActionKind kind)
    {
        audioProcessor.flushParameterChanges();
        undoManager->beginNewTransaction (name);
        undoManager->perform (new ZephUndoManagerAction (audioProcessor, kind));
    };

    undoButton.onClick = [this] { audioProcessor.flushParameterChanges(); undoManager->undo(); refreshAfterUndoRedo(); };
    redoButton.onClick = [this] { audioProcessor.flushParameterChanges(); undoManager->redo(); refreshAfterUndoRedo(); };
    copyButton.onClick = [perform] { perform ("COPY_action", ZephUndoManagerAction::COPY); };

    // The click has toggled the button already.
    abButton.onClick = [this, perform]
    {
        audioProcessor.abToggleState = abButton.getToggleState();
        perform ("AB_action", ZephUndoManagerAction::AB);
    };

    settingsButton.onClick = [this] { settingsPanel.setVisible (settingsButton.getToggleState()); };
    settingsButton.zephMouseExitGesture = [this] (const juce::MouseEvent& e) { settingsCogExited (e); };

    helpButton.onClick = [this]
    {
        setHelpMode (helpButton.getToggleState());

        // Shared by every instance through the preferences file only.
        saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &helpOn);
    };

    markPresetModified = [this] { presetComboBox.addAsterixToName (true); };

    // The editor opens marked exactly when the live state differs from the loaded preset.
    presetComboBox.addAsterixToName (! are_AP_VT_state_the_same (presetComboBox.loadedPresetVT, audioProcessor.apvts.state));

    setHelpMode (helpOn);
}

void ZephTeskAudioProcessorEditor::refreshAfterUndoRedo()
{
    auto live = audioProcessor.apvts.state;
    copyButton.setEnabled (! are_AP_VT_state_the_same (audioProcessor.abStateVT, live));
    presetComboBox.addAsterixToName (! are_AP_VT_state_the_same (presetComboBox.loadedPresetVT, live));
}

void ZephTeskAudioProcessorEditor::stateRestored()
{
    // As a newly opened editor shows the restored state.
    presetComboBox.showRecordedPreset();
    refreshAfterUndoRedo();
}

void ZephTeskAudioProcessorEditor::setHelpMode (bool on)
{
    helpOn = on;

    if (on)
    {
        if (tooltipWindow != nullptr)
            return;

        tooltipWindow = std::make_unique<juce::TooltipWindow> (this, 250);
        tooltipLAF = std::make_unique<ToolTipWindow_LAF> (&helpButton);
        tooltipLAF->scale = 1.0f;
        tooltipLAF->ownerScale = &guiScale;
        tooltipWindow->setLookAndFeel (tooltipLAF.get());
        tooltipWindow->setOpaque (false);
        return;
    }

    if (tooltipWindow == nullptr)
        return;

    tooltipWindow->setLookAndFeel (nullptr);
    tooltipWindow.reset();
    tooltipLAF.reset();
}

void ZephTeskAudioProcessorEditor::settingsCogExited (const juce::MouseEvent& e)
{
    // Moving from the cog onto the panel keeps it open: the pointer is over the panel, or,
    // for an event that does not come from the pointer the framework tracks, the exit point
    // lies on the panel (compared in the editor's coordinates, where the panel lives).
    if (settingsPanel.isMouseOverOrDragging (true))
        return;

    if (settingsPanel.isVisible() && settingsPanel.getBounds().toFloat().contains (e.getEventRelativeTo (this).position))
        return;

    settingsPanel.setVisible (false);
    settingsButton.setToggleState (false, juce::dontSendNotification);
}

void ZephTeskAudioProcessorEditor::placePresetBar (juce::Rectangle<int> bounds)
{
    const auto s = guiScale;
    auto& bar = presetComboBox;

    bar.setBounds (bounds);
    bar.prevPresetButton.setBounds (0, 0, (int) std::ceil (20.0f * s), (int) (20.0f * s));
    bar.nextPresetButton.setBounds ((int) std::floor (180.0f * s), 0, (int) (20.0f * s), (int) (20.0f * s));
    bar.myComboBox.setBounds ((int) (20.0f * s), 0, (int) std::ceil (160.0f * s), (int) (20.0f * s));
    bar.prevPresetButton.guiScale = s;
    bar.nextPresetButton.guiScale = s;

    // A listener list ignores a second registration.
    bar.prevPresetButton.addListener (&bar);
    bar.nextPresetButton.addListener (&bar);

    bar.presetSelectorLAF.menuFont = zephFontPlain->withHeight (14.0f * s);
    bar.presetSelectorLAF.comboFont = bar.presetSelectorLAF.menuFont;
}

// The header of the open editor: undo, redo, A/B and Copy with the refresh of the Copy button
// and the modified marker, the settings cog, help mode and its preference, and the place of
// the preset bar.

#include "EditorTestSupport.h"

#include "State/ZephStateFunctions.h"

using namespace EditorTest;

namespace
{
    bool shownModified (ZephTeskAudioProcessorEditor& e)
    {
        return e.presetComboBox.myComboBox.textColour.getAlpha() == 0xBF;
    }

    bool helpPreference()
    {
        bool help = false;
        getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &help);
        return help;
    }

    juce::var threshold (const juce::ValueTree& state)
    {
        return state.getChildWithProperty ("id", THRESH_ID_04).getProperty ("value");
    }
}

TEST (HeaderActions, ButtonsOpenInStepWithTheUndoManagerAndTheSlots)
{
    // Whether the slot differs from the live state, and whether the live state differs from the
    // loaded preset, when the editor opens.
    for (bool slotDiffers : { false, true })
        for (bool edited : { false, true })
        {
            auto p = makeProcessor();
            if (slotDiffers)
                p->abStateVT.getChildWithProperty ("id", THRESH_ID_04).setProperty ("value", -40.0, nullptr);
            if (edited)
                p->apvts.state.getChildWithProperty ("id", THRESH_ID_04).setProperty ("value", -30.0, nullptr);

            OpenEditor open (std::move (p));
            auto& e = open.e();
            const auto where = std::to_string (slotDiffers) + std::to_string (edited);

            EXPECT_FALSE (e.undoButton.isEnabled()) << where;
            EXPECT_FALSE (e.redoButton.isEnabled()) << where;
            EXPECT_EQ (e.copyButton.isEnabled(), slotDiffers || edited) << where;
            EXPECT_EQ (shownModified (e), edited) << where;
        }
}

TEST (HeaderActions, UndoAndRedoRefreshCopyAndTheMarkerEvenWithNothingToDo)
{
    OpenEditor open;
    auto& e = open.e();

    // Nothing to undo: no value changes, but Copy and the marker are brought in step.
    e.copyButton.setEnabled (true);
    e.presetComboBox.addAsterixToName (true);
    auto before = open.processor->apvts.state.createCopy();

    for (auto* button : { &e.undoButton, &e.redoButton })
    {
        button->onClick();
        EXPECT_TRUE (are_AP_VT_state_the_same (before, open.processor->apvts.state));
        EXPECT_TRUE (are_AP_VT_state_the_same (open.processor->apvts.state, before));
        EXPECT_FALSE (e.copyButton.isEnabled());
        EXPECT_FALSE (shownModified (e));
        e.copyButton.setEnabled (true);
        e.presetComboBox.addAsterixToName (true);
    }
}

TEST (HeaderActions, ACheckedPresetChangeIsUndoneFromTheHeader)
{
    OpenEditor open;
    auto& e = open.e();
    auto state = open.processor->apvts.state;
    auto& menu = e.presetComboBox.myComboBox;
    ASSERT_GT (menu.lastItemId, 2);

    // An edit marks the preset; a preset load clears the mark.
    open.processor->undoManager.beginNewTransaction();
    state.getChildWithProperty ("id", THRESH_ID_04).setProperty ("value", -30.0, &open.processor->undoManager);
    EXPECT_TRUE (shownModified (e));
    EXPECT_TRUE (e.copyButton.isEnabled());

    click (e.presetComboBox.nextPresetButton);
    EXPECT_EQ (menu.getSelectedId(), 2);
    EXPECT_FALSE (shownModified (e));
    pumpMessages();
    EXPECT_TRUE (e.undoButton.isEnabled());

    // Undo: back to the edit, marked as modified against "Default"; redo: the preset again.
    click (e.undoButton);
    EXPECT_EQ ((double) threshold (state), -30.0);
    EXPECT_EQ (menu.getSelectedId(), 1);
    EXPECT_TRUE (shownModified (e));
    pumpMessages();
    EXPECT_TRUE (e.redoButton.isEnabled());

    click (e.redoButton);
    EXPECT_EQ (menu.getSelectedId(), 2);
    EXPECT_FALSE (shownModified (e));
    EXPECT_EQ (e.copyButton.isEnabled(), ! are_AP_VT_state_the_same (open.processor->abStateVT, state));
}

TEST (HeaderActions, ABAndCopyFromTheirButtons)
{
    OpenEditor open;
    auto& e = open.e();
    auto& p = *open.processor;
    auto state = p.apvts.state;
    p.abStateVT.getChildWithProperty ("id", THRESH_ID_04).setProperty ("value", -40.0, nullptr);

    // Two switches are two steps; undoing one returns to the previous slot.
    click (e.abButton);
    EXPECT_TRUE (p.abToggleState);
    EXPECT_EQ ((double) threshold (state), -40.0);
    click (e.abButton);
    EXPECT_FALSE (p.abToggleState);
    EXPECT_EQ (p.undoManager.getUndoDescriptions(), juce::StringArray ({ "AB_action", "AB_action" }));

    pumpMessages();
    click (e.undoButton);
    EXPECT_EQ ((double) threshold (state), -40.0);
    EXPECT_TRUE (e.abButton.getToggleState());
    EXPECT_TRUE (p.abToggleState);

    // Copy puts the live settings into the other slot and greys itself.
    e.copyButton.setEnabled (true);
    click (e.copyButton);
    EXPECT_EQ ((double) threshold (p.abStateVT), -40.0);
    EXPECT_FALSE (e.copyButton.isEnabled());
    EXPECT_EQ (p.undoManager.getUndoDescriptions()[0], "COPY_action");
    EXPECT_FALSE (e.copyButton.getToggleState());
}

TEST (HeaderActions, HelpModeFollowsItsButtonAndThePreferencesFile)
{
    writeHelpPreference (true);
    OpenEditor open;
    auto& e = open.e();

    // Help on: one tooltip window with its look, inside the editor.
    ASSERT_TRUE (e.helpOn);
    ASSERT_NE (e.tooltipWindow, nullptr);
    EXPECT_EQ (&e.tooltipWindow->getLookAndFeel(), e.tooltipLAF.get());
    EXPECT_EQ (e.tooltipWindow->getParentComponent(), &e);
    EXPECT_FALSE (e.tooltipWindow->isOpaque());
    EXPECT_EQ (e.tooltipLAF->helpButton, &e.helpButton);

    const auto* window = e.tooltipWindow.get();
    e.setHelpMode (true);
    EXPECT_EQ (e.tooltipWindow.get(), window);

    click (e.helpButton);
    EXPECT_FALSE (e.helpOn);
    EXPECT_EQ (e.tooltipWindow, nullptr);
    EXPECT_EQ (e.tooltipLAF, nullptr);
    EXPECT_FALSE (helpPreference());

    // Never written into the instance's state.
    for (int i = 0; i < open.processor->apvts.state.getNumProperties(); ++i)
        EXPECT_FALSE (open.processor->apvts.state.getPropertyName (i).toString().containsIgnoreCase ("help"));

    // The next editor, of any instance, opens without help.
    open.close();
    open.open();
    EXPECT_FALSE (open.e().helpOn);
    EXPECT_FALSE (open.e().helpButton.getToggleState());
    EXPECT_EQ (open.e().tooltipWindow, nullptr);

    click (open.e().helpButton);
    EXPECT_TRUE (helpPreference());
    EXPECT_NE (open.e().tooltipWindow, nullptr);
}

TEST (HeaderActions, TheCogOpensThePanelAndLeavingItElsewhereClosesIt)
{
    OpenEditor open;
    auto& e = open.e();
    auto& cog = e.settingsButton;
    Mouse mouse { cog };

    click (cog);
    EXPECT_TRUE (cog.getToggleState());
    EXPECT_TRUE (e.settingsPanel.isVisible());

    // Straight onto the panel (to the cog's left): it stays open.
    const auto onPanel = cog.getLocalPoint (&e, e.settingsPanel.getBounds().getCentre()).toFloat();
    cog.mouseExit (mouse.event (onPanel));
    EXPECT_TRUE (e.settingsPanel.isVisible());
    EXPECT_TRUE (cog.getToggleState());

    // Anywhere else: closed, and the cog released.
    cog.mouseExit (mouse.event ({ 10.0f, 200.0f }));
    EXPECT_FALSE (e.settingsPanel.isVisible());
    EXPECT_FALSE (cog.getToggleState());

    // A second click closes the panel it opened.
    click (cog);
    click (cog);
    EXPECT_FALSE (e.settingsPanel.isVisible());
}

TEST (HeaderActions, ABusChangeThatClosesThePanelReleasesTheCog)
{
    OpenEditor open;
    auto& e = open.e();
    auto& cog = e.settingsButton;

    for (const auto& set : { juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo() })
    {
        click (cog);
        ASSERT_TRUE (e.settingsPanel.isVisible());

        // The controls are rebuilt for the new channel count and the panel is put away; the
        // cog must not stay drawn open over a closed panel, and one click opens it again.
        changeLayout (*open.processor, set);
        pumpMessages();
        EXPECT_FALSE (e.settingsPanel.isVisible()) << set.getDescription();
        EXPECT_FALSE (cog.getToggleState()) << set.getDescription();

        click (cog);
        EXPECT_TRUE (e.settingsPanel.isVisible()) << set.getDescription();
        click (cog);
    }
}

TEST (HeaderActions, ThePresetBarSitsInTheHeaderAtEveryScale)
{
    for (float s : scales)
        for (bool graph : { true, false })
        {
            OpenEditor open (2, 446.0f * s, graph);
            auto& e = open.e();
            auto& bar = e.presetComboBox;
            const float g = e.guiScale, W = e.layoutWidth;
            const auto where = std::to_string (s) + (graph ? " graph" : " no graph");

            EXPECT_NEAR (W, (graph ? 946.0f : 636.0f) * s, 1.0f) << where;
            EXPECT_EQ (bar.getBounds(), juce::Rectangle<int> ((int) ((W - 200.0f * g) / 2.0f), (int) (16.0f * g),
                                                             (int) (200.0f * g), (int) (20.0f * g))) << where;
            EXPECT_EQ (bar.prevPresetButton.getBounds(), juce::Rectangle<int> (0, 0, (int) std::ceil (20.0f * s), (int) (20.0f * s))) << where;
            EXPECT_EQ (bar.nextPresetButton.getX(), (int) std::floor (180.0f * s)) << where;
            EXPECT_EQ (bar.myComboBox.getBounds(), juce::Rectangle<int> ((int) (20.0f * s), 0, (int) std::ceil (160.0f * s), (int) (20.0f * s))) << where;
            EXPECT_FLOAT_EQ (bar.prevPresetButton.guiScale, e.guiScale) << where;
            EXPECT_FLOAT_EQ (bar.presetSelectorLAF.menuFont.getHeight(), 14.0f * e.guiScale) << where;
            EXPECT_FLOAT_EQ (bar.myComboBox.textFont.getHeight(), 14.0f * e.guiScale) << where;
            EXPECT_EQ (bar.getParentComponent(), &e) << where;

            if (graph)
            {
                const auto image = snapshot (e).getClippedImage (scaled (250.0f, 0.0f, 696.0f, 51.0f, s));
                writePng (image, "header/editor_header_scale_" + juce::String (s));
            }
        }
}

TEST (HeaderActions, InHelpModeAControlsTipOpensBesideThePointer)
{
    writeHelpPreference (true);

    for (float s : scales)
    {
        OpenEditor open (2, 446.0f * s, true);
        auto& e = open.e();
        auto& knob = e.compGraph.attackSlider;
        ASSERT_NE (e.tooltipWindow, nullptr);
        ASSERT_TRUE (knob.getTooltip().isNotEmpty());

        // The pointer on the attack knob, in the left half and the lower half of the editor:
        // the tip opens to its right and above it.
        const auto pointer = e.getLocalPoint (&knob, knob.getLocalBounds().getCentre());
        ASSERT_LT (pointer.x, e.getWidth() / 2);
        ASSERT_GT (pointer.y, e.getHeight() / 2);
        e.tooltipWindow->displayTip (e.localPointToGlobal (pointer), knob.getTooltip());

        const auto tip = e.tooltipWindow->getBounds();
        EXPECT_EQ (tip.getX(), pointer.x + juce::roundToInt (24.0f * e.guiScale)) << s;
        EXPECT_EQ (tip.getBottom(), pointer.y - juce::roundToInt (6.0f * e.guiScale)) << s;
        EXPECT_TRUE (e.getLocalBounds().contains (tip)) << s;
        EXPECT_LE (tip.getWidth(), juce::roundToInt (400.0f * e.guiScale) + juce::roundToInt (20.0f * e.guiScale)) << s;

        writePng (snapshot (e), "header/editor_help_tip_scale_" + juce::String (s));
        e.tooltipWindow->hideTip();
    }
}

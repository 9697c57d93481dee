#pragma once

// A processor whose editor is a small stand-in holding what the undoable actions and the
// preset bar reach: the preset bar (with dialogs answered by the test), the A/B and Copy
// buttons and a listener of the live state. Preset files are written into a folder of the
// test's own that the preferences name before the editor opens.

#include "../Controls/ControlsTestSupport.h"
#include "FakePresetDialogs.h"
#include "StateTestHelpers.h"
#include "TestHome.h"

#include "Controls/ZephHeaderButton_LAF.h"
#include "Controls/ZephHeaderButtons.h"
#include "Processor/PluginProcessor.h"
#include "State/ZephActionEditor.h"
#include "State/ZephPreferences.h"
#include "State/ZephPresetBar.h"
#include "State/ZephStateFunctions.h"
#include "State/ZephUndoableAction.h"

namespace PresetBarTest
{
    using namespace StateTest;

    inline const juce::String thresholdID { "THRESHOLD_ID" };

    // A preset file's text: a threshold and the audition flag.
    inline juce::String presetText (float threshold, bool audition = false)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS AUDITION_ID=\"" + juce::String (audition ? 1 : 0)
             + "\">\n  <PARAM id=\"THRESHOLD_ID\" value=\"" + juce::String (threshold) + "\"/>\n</PARAMETERS>\n";
    }

    inline float thresholdOf (const juce::ValueTree& tree)
    {
        return (float) paramValue (tree, thresholdID);
    }

    // Sets the threshold in a tree, through the undo manager when one is given (as an edit of
    // the user's would be recorded).
    inline void setThreshold (juce::ValueTree tree, float value, juce::UndoManager* undoManager = nullptr)
    {
        if (undoManager != nullptr)
            undoManager->beginNewTransaction();

        child (tree, thresholdID).setProperty (valueKey, (double) value, undoManager);
    }

    class Editor;

    class Processor : public ZephTeskAudioProcessor
    {
    public:
        juce::AudioProcessorEditor* createEditor() override;
    };

    class Editor : public juce::AudioProcessorEditor,
                   public ZephActionEditor,
                   public juce::ValueTree::Listener
    {
    public:
        explicit Editor (ZephTeskAudioProcessor& p)
            : juce::AudioProcessorEditor (p),
              audioProcessor (p),
              presetComboBox (*this, makeDialogs())
        {
            abButton.setToggleState (p.abToggleState, juce::dontSendNotification);
            audioProcessor.apvts.state.addListener (this);
            presetComboBox.setBounds (0, 0, 200, 20);
            presetComboBox.prevPresetButton.setBounds (0, 0, 20, 20);
            presetComboBox.myComboBox.setBounds (20, 0, 160, 20);
            presetComboBox.nextPresetButton.setBounds (180, 0, 20, 20);
            presetComboBox.prevPresetButton.addListener (&presetComboBox);
            presetComboBox.nextPresetButton.addListener (&presetComboBox);
            addAndMakeVisible (presetComboBox);
            setSize (300, 60);
        }

        ~Editor() override
        {
            audioProcessor.apvts.state.removeListener (this);
        }

        ZephTeskAudioProcessor& getZephProcessor() override { return audioProcessor; }
        PresetComboBox& getPresetComboBox() override         { return presetComboBox; }
        juce::Button& getABButton() override                 { return abButton; }
        juce::Button& getCopyButton() override               { return copyButton; }
        juce::ValueTree::Listener* getStateListener() override { return this; }

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
        {
            heard.push_back (property);
        }

        // The A/B click as the editor makes it: the button has toggled, its state is kept,
        // then the switch is performed.
        void clickAB()
        {
            abButton.setToggleState (! abButton.getToggleState(), juce::dontSendNotification);
            audioProcessor.abToggleState = abButton.getToggleState();
            perform ("AB_action", ZephUndoManagerAction::AB);
        }

        void clickCopy() { perform ("COPY_action", ZephUndoManagerAction::COPY); }

        void perform (const juce::String& name, ZephUndoManagerAction::ActionKind kind)
        {
            audioProcessor.undoManager.beginNewTransaction (name);
            audioProcessor.undoManager.perform (new ZephUndoManagerAction (audioProcessor, kind));
        }

        FakePresetDialogs& dialogs() { return *fakeDialogs; }

        ZephTeskAudioProcessor& audioProcessor;
        FakePresetDialogs* fakeDialogs = nullptr;
        PresetComboBox presetComboBox;
        ZephToggle_Button abButton { std::make_unique<AB_Button_LAF>() };
        CopyButton copyButton { std::make_unique<CopyButton_LAF>() };
        std::vector<juce::Identifier> heard;

    private:
        std::unique_ptr<ZephPresetDialogs> makeDialogs()
        {
            auto made = std::make_unique<FakePresetDialogs>();
            fakeDialogs = made.get();
            return made;
        }
    };

    inline juce::AudioProcessorEditor* Processor::createEditor() { return new Editor (*this); }

    //==============================================================================
    // The file behind menu id `id` (2 for the first preset) of a folder of presets named so.
    inline juce::File presetFileAt (const juce::File& folder, int id)
    {
        return folder.getChildFile ("preset " + juce::String (id - 1).paddedLeft ('0', 2) + ".zpr");
    }

    // Empties the home and makes its preset folder, with a file per threshold at ids 2 .. n + 1
    // and preferences naming the folder (and the user default preset, when given). Installed
    // already, so the processor leaves the factory presets alone.
    template <typename TextOf>
    juce::File presetHome (std::initializer_list<float> thresholds, TextOf&& textOf, const juce::String& userDefaultPath = {})
    {
        ZephTest::resetHome();
        const auto folder = ZephTest::home().getChildFile ("presets");
        folder.createDirectory();
        int n = 0;
        for (float t : thresholds)
            presetFileAt (folder, 2 + n++).replaceWithText (textOf (t));

        const auto path = folder.getFullPathName();
        const bool installed = true;
        saveZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, &path, &userDefaultPath, &installed, nullptr);
        return folder;
    }

    // A processor with preset files at ids 2 .. n + 1, in the order given (names sort so), and
    // its editor open. Every session starts from an empty home: the preset folder, the
    // preferences (naming that folder and, when given, a user default preset) and the trash are
    // its own, whatever ran before in the same process.
    struct Session
    {
        juce::File folder;
        std::unique_ptr<Processor> processor;
        std::unique_ptr<juce::AudioProcessorEditor> window;
        Editor* editor = nullptr;

        explicit Session (std::initializer_list<float> thresholds = {}, const juce::String& userDefaultPath = {})
            : folder (presetHome (thresholds, [] (float t) { return presetText (t); }, userDefaultPath))
        {
            processor = std::make_unique<Processor>();
            open();
        }

        ~Session()
        {
            close();
            processor->undoManager.clearUndoHistory();
            ControlsTest::pumpMessages();
        }

        // The file behind menu id `id` (2 for the first preset).
        juce::File fileAt (int id) const { return presetFileAt (folder, id); }

        void open()
        {
            window.reset (processor->createEditorIfNeeded());
            editor = dynamic_cast<Editor*> (window.get());
        }

        void close()
        {
            if (window != nullptr)
                processor->editorBeingDeleted (window.get());

            window.reset();
            editor = nullptr;
        }

        juce::ValueTree live() const { return processor->apvts.state; }
        juce::UndoManager& undoManager() const { return processor->undoManager; }
        PresetComboBox& bar() const { return editor->presetComboBox; }
        int selectedId() const { return bar().myComboBox.getSelectedId(); }

        // Chooses a menu item as the popup would.
        void choose (int id) { bar().myComboBox.setSelectedId (id, juce::sendNotificationSync); }

        // Undoable steps of one kind.
        int steps (const juce::String& name) const
        {
            int n = 0;
            for (const auto& d : undoManager().getUndoDescriptions())
                n += d == name ? 1 : 0;
            return n;
        }

        int presetChanges() const { return steps ("PRESET_CHANGED_action"); }

        // Lets the undo manager's broadcasts arrive.
        static void settle() { ControlsTest::pumpMessages(); }
    };
}

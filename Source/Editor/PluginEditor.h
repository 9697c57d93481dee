#pragma once

// The plug-in's editor window: it owns every display and control (through the widget
// aggregate), reads the editor settings, binds every control to its parameter or state value,
// lays everything out at any scale and reacts to the controls it listens to.

#include "Controls/ToolTipWindow_LAF.h"
#include "Controls/ZephHeaderButton_LAF.h"
#include "Controls/ZephHeaderButtons.h"
#include "Editor/CompGraph.h"
#include "Editor/ZephCorner.h"
#include "Editor/ZephSettingsPanel.h"
#include "Processor/PluginProcessor.h"
#include "Processor/ZephParamListener.h"
#include "State/ZephActionEditor.h"
#include "State/ZephPresetBar.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>

class ZephTeskAudioProcessorEditor : public juce::AudioProcessorEditor,
                                     public juce::Slider::Listener,
                                     public juce::Button::Listener,
                                     public juce::Timer,
                                     public juce::ValueTree::Listener,
                                     public ZephActionEditor
{
public:
    explicit ZephTeskAudioProcessorEditor (ZephTeskAudioProcessor&);
    ~ZephTeskAudioProcessorEditor() override;

    //==============================================================================
    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;

    // Threshold, ratio and knee move the display gain computer and the graph.
    void sliderValueChanged (juce::Slider*) override;

    // On/off, side-chain source, channel link and channel type.
    void buttonClicked (juce::Button*) override;

    // The release text, once the automatic release changed.
    void timerCallback() override;

    // Any setting of the live state but the editor's own marks the preset as modified.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    //==============================================================================
    // Layout. setAllBounds lays everything out for a width and height at the current scale;
    // the show/hide animation calls it with the width of each frame.
    void setAllBounds (float width, const float& height);
    void buildSlider (MySlider&, juce::Slider::SliderStyle, const float& x, const float& y, const float& w,
                      const float& h, const juce::String& caption, const juce::String& minText,
                      const juce::String& maxText);
    void buildToggleButton (MyToggle_Button&, const float& x, const float& y, const float& w, const float& h,
                            const bool& forceLook, const juce::String&);
    void buildSwitch (SwitchSlider&, const float& x, const float& y, const float& w, const float& h,
                      const bool& placeCaption, bool);

    // Adds the children in their z-order; the channel section only in stereo.
    void addAllAndMakeVisible();

    // Places the logo in its current layout for the last layout width.
    void drawLOGOs();

    // Names, help texts, bindings, reset values and listeners of every control, and the text
    // rules, which a binding replaces.
    void setAllParamsAndListeners();

    // The value-to-text and text-to-value rules of the thirteen sliders that show values.
    void setTextToValueFunctions();

    // The channel balance's rules go on only for an editor built with two channels; a later
    // change of layout keeps what the editor was built with.
    bool balanceRules = false;

    // Writes the editor settings to the preferences file and into the instance's state.
    void saveGuiSettingsToGlobalFile();

    // Makes the scale of this editor's height the process-wide one and takes its copies, before
    // each of its own layouts: another editor open at another size may have set it since.
    void applyOwnScale();

    // The processor's automatic-release listener may run on any thread; it raises a flag
    // that this picks up on the message thread to start the release-text timer.
    void pollReleaseTextRefresh();

    // After a bus-layout change: the controls added and bound again for the new channel
    // count, and the layout run. On the message thread at once, otherwise as soon as the
    // message thread gets to it.
    static void rebuildForLayout (ZephTeskAudioProcessor&);

    //==============================================================================
    ZephTeskAudioProcessor& audioProcessor;
    juce::UndoManager* undoManager;
    CompGraph compGraph;
    bool fillBlackBackground = false;
    std::atomic<bool>* channelLinkForGUI;
    PresetComboBox presetComboBox { *this };
    std::unique_ptr<juce::Label> channelsLabel;

    // The editor's copies of the GUI scale and the unit.
    float guiScale = 1.0f;

    // The editor settings.
    float pluginHeight = 446.0f;
    bool showGraph = true;
    float graphZoom = -24.0f;
    float monitorSpeed = 40.0f;
    bool inputMonitorSource = false;
    bool helpOn = true;

    float unit = 1.0f;

    // The size handed to the last layout.
    float layoutWidth = 946.0f;
    float layoutHeight = 446.0f;

    // The processor's channel count at the end of the last layout: a change forces the
    // side-chain and channel buttons to rebuild their faces. This editor's own, so that another
    // instance's layout cannot hide its change.
    int lastChannelSet = 0;

    ZephCorner corner { this, getConstrainer(), &compGraph.showTimer.mode };
    juce::Path headerPath;

    UndoManagerButton undoButton { std::make_unique<UndoButton_LAF>() };
    UndoManagerButton redoButton { std::make_unique<RedoButton_LAF>() };
    ZephToggle_Button abButton { std::make_unique<AB_Button_LAF>() };
    CopyButton copyButton { std::make_unique<CopyButton_LAF>() };
    SettingsCogWheelButton settingsButton { std::make_unique<SettingsButton_LAF>() };
    HelpButton helpButton { std::make_unique<HelpButton_LAF>() };
    ZephSettingsPanel settingsPanel { settingsButton };

    std::unique_ptr<ZephNA_ParamListener<bool>> showGraphListener;
    std::unique_ptr<ZephNA_ParamListener<float>> graphZoomListener;
    std::unique_ptr<ZephNA_ParamListener<float>> monitorSpeedListener;
    std::unique_ptr<ZephNA_ParamListener<bool>> inputMonitorSourceListener;

    // Present only while help mode is on.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;
    std::unique_ptr<ToolTipWindow_LAF> tooltipLAF;

    // What a change of a preset setting does to the preset bar's modified marker; the preset
    // bar wires it.
    std::function<void()> markPresetModified = [] {};

    //==============================================================================
    // The header (PluginEditorHeader.cpp): the actions of its buttons, installed last by the
    // constructor, the refresh after undo and redo, help mode and the preset bar's place.
    void installHeaderActions();
    void refreshAfterUndoRedo();
    void setHelpMode (bool on);
    void settingsCogExited (const juce::MouseEvent&);
    void placePresetBar (juce::Rectangle<int> bounds);

    // What the undoable actions and the preset bar reach.
    ZephTeskAudioProcessor& getZephProcessor() override       { return audioProcessor; }
    PresetComboBox& getPresetComboBox() override              { return presetComboBox; }
    juce::Button& getABButton() override                      { return abButton; }
    juce::Button& getCopyButton() override                    { return copyButton; }
    juce::ValueTree::Listener* getStateListener() override    { return this; }
    void stateRestored() override;

    // Grid step of the graph and the meter rulers for a zoom.
    static float gridStepForZoom (float zoom);

    // The show-graph setting changed: a request to the animation, which is only recorded while
    // one runs. The animation's end makes it again when the graph did not end as recorded.
    void showGraphChanged (bool shown);

private:
    void readGuiSettings();
    void createStateListeners();
    void setInitialGraphState();

    void graphZoomChanged (float zoom);
    void monitorSpeedChanged (float speed);

    void bypassClicked();
    void channelTypeClicked();

    // Layout pieces, in the order setAllBounds runs them.
    void placeLogo (float width);
    void setFaderBounds();
    void setKnobsPanelBounds();
    void setChannelSectionBounds (bool changed);
    void setGraphBounds();
    void setMeterBounds();
    void setHeaderBounds();

    // Bindings of the channel section, or their removal in mono.
    void setChannelSectionParams();

    // Picks up the automatic-release flag on every display refresh.
    juce::VBlankAttachment releaseTextPoll;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephTeskAudioProcessorEditor)
};

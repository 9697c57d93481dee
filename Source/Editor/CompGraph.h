#pragma once

// Every display of the editor and every control of its main panel, built and linked to each
// other and to the processor. It names, binds and places nothing: the editor does that. The
// header buttons, the preset bar, the resize corner and the settings panel belong to the
// editor itself.

#include "Controls/KnobSliders.h"
#include "Controls/SwitchSlider.h"
#include "Controls/ZephLogo.h"
#include "Controls/ZephToggleButton.h"
#include "Graph/GainMonitors.h"
#include "Graph/GraphHandles.h"
#include "Graph/GraphRepresentation.h"
#include "Graph/GraphShower.h"
#include "Graph/GraphWindow.h"
#include "Graph/ThresholdMonitorThumb.h"
#include "Graph/Volume_Ruler.h"
#include "Graph/ZephAudioVisualiser.h"
#include "Graph/ZoomSelector.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>

class ZephTeskAudioProcessor;
class ZephTeskAudioProcessorEditor;

//==============================================================================
class CompGraph
{
public:
    explicit CompGraph (ZephTeskAudioProcessorEditor& editor);
    ~CompGraph();

    // Colour of the graph's numbers and the meters' captions and labels; `on` is the
    // plug-in's on/off state. A clipped peak label stays red, dimmed while off.
    void setRulersColour (const juce::Colour& colour, const bool& on);

    ZephTeskAudioProcessorEditor& editor;
    ZephTeskAudioProcessor& audioProcessor;

    MORVANE_LOGO logo;
    juce::Label versionLabel;

    ZephCompressor* graphCompressor;
    std::atomic<float>* graphZoom;
    std::atomic<float>* graphGridStep;

    GraphRepresentation graphRepresentation;
    ZoomSelector zoomSelector;
    ZoomLabel2 zoomLabel2;
    GraphWindow graphWindow;
    GraphTextRuller graphTextRuller;
    GraphHandles graphHandles;
    ZephShowTimer showTimer;

    Volume_Ruler volumeRuler;

    // Shared looks, declared before the controls that use them so that they outlive them.
    VolumeSlider_LAF volumeSliderLAF;
    RotarySlider_LAF rotarySliderLAF { ZEPH_RED, ZEPH_BEIGE };
    RatioSlider_LAF ratioSliderLAF { ZEPH_RED, ZEPH_BEIGE };
    RotarySlider_LAF diodeSliderLAF { ZEPH_RED, ZEPH_BEIGE };

    LinearSlider inputGainSlider { &volumeSliderLAF };
    RotarySlider thresholdSlider { &rotarySliderLAF };
    RatioSlider ratioSlider { &ratioSliderLAF };
    RotarySlider kneeSlider { &rotarySliderLAF };
    RotarySlider attackSlider { &rotarySliderLAF };
    RotarySlider releaseSlider { &rotarySliderLAF };
    RotarySlider scFilterFreqSlider { &rotarySliderLAF };
    RotarySlider diodeSlider { &diodeSliderLAF };
    RotarySlider mixSlider { &rotarySliderLAF };

    ThresholdMonitorThumb thresholdMonitorThumb;

    ZephToggle_Button autoReleaseButton;
    SwitchFollower followerSwitch;
    SwitchLookAH lookAheadSwitch;
    SwitchHold holdSwitch;
    SwitchFilterType scFilterTypeSwitch { scFilterButton };
    FILTER_Button scFilterButton { scFilterTypeSwitch, scFilterFreqSlider };
    LOOKAHEAD_Button lookAheadButton { lookAheadSwitch };
    ZephToggle_Button scSourceButton { std::make_unique<SideChainButton_LAF>() };
    ZephToggle_Button auditionButton { std::make_unique<AuditionButton_LAF>() };
    ZephToggle_Button inputSliderTargetButton { std::make_unique<SideChainButton_LAF>() };
    ZephToggle_Button feedbackButton { std::make_unique<FeedbackButton_LAF>() };
    ZephToggle_Button bypassButton { std::make_unique<BYPASS_Button_LAF>() };
    SwitchChannelSlider channelBalanceSwitch;
    ZephToggle_Button channelTypeButton;
    ZephToggle_Button channelLinkButton { std::make_unique<ChannelLinkButton_LAF>() };

    LinearSlider outputGainSlider { &volumeSliderLAF };

    GainMonitors gainMonitors;
    MasterSlider masterSlider;
    ZephToggle_Button showGraphButton { std::make_unique<ShowGraphButton_LAF>() };
    ZephAudioVisualiser audioVisualiser;

private:
    JUCE_DECLARE_NON_COPYABLE (CompGraph)
};

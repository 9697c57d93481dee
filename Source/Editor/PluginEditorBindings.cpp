// What ties each control to the plug-in: its name and help text, its parameter or state
// value, its reset value and fine factor, its captions, and the rules that turn its value
// into text and typed text back into a value.

#include "Editor/PluginEditor.h"
#include "Editor/ZephHelpTexts.h"
#include "Editor/ZephTextRules.h"

#include "Processor/ZephConstants.h"
#include "Processor/ZephGuiConstants.h"

namespace
{
    // One knob's whole binding, built in place as the argument of a bindKnob call. The references
    // must stay valid for that call.
    struct KnobBinding
    {
        // The reference is held, not copied. bindKnob writes everything below into this slider.
        MySlider& slider;
        const char* name;
        const juce::String& help;
        const juce::String& parameter;
        // Handed to setShiftFactor; the fine factor of the knob.
        float shiftFactor;
        // Stored as the slider's resetValue, in the units of its parameter.
        float reset;
        juce::Slider::SliderStyle style;
        // Text of the caption label above the knob.
        const char* caption;
        // When both are empty, the end labels are left as they are; the gain faders bind that way.
        juce::String startText, endText;
        // True only for threshold, ratio and knee: the editor then hears their changes through
        // sliderValueChanged.
        bool editorListens;
    };

    // Range-end labels jump to the ends of the range the binding gave the slider.
    void setEndLabels (MySlider& slider, const juce::String& startText, const juce::String& endText)
    {
        // Reads the slider's range, so it may run only after an attachment has set it. bindKnob
        // and the speed switch both call it after attaching.
        slider.minValueLabel.setText (startText, juce::dontSendNotification);
        slider.minValueLabel.isClickable = true;
        slider.minValueLabel.clickValue = slider.getMinimum();
        slider.maxValueLabel.setText (endText, juce::dontSendNotification);
        slider.maxValueLabel.isClickable = true;
        slider.maxValueLabel.clickValue = slider.getMaximum();
    }

    // Every control gets a name. The help text only reaches a component that is a
    // SettableTooltipClient; for any other it is dropped.
    void nameAndHelp (juce::Component& c, const juce::String& name, const juce::String& help)
    {
        c.setName (name);

        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&c))
            client->setTooltip (help);
    }
}

//==============================================================================
void ZephTeskAudioProcessorEditor::setAllParamsAndListeners()
{
    auto& g = compGraph;
    // The parameter and state tree that every attachment below binds to.
    auto* state = &audioProcessor.apvts;
    namespace Help = ZephHelpTexts;

    // The order counts. The attachment first, since it sets the range that the end labels read and
    // the value that valueChanged shows. The editor's text rules come last, in
    // setTextToValueFunctions, because an attachment replaces them.
    auto bindKnob = [this, state] (const KnobBinding& k)
    {
        auto& slider = k.slider;
        nameAndHelp (slider, k.name, k.help);
        slider.setParamAttachment (state, k.parameter);
        slider.setShiftFactor (k.shiftFactor);
        slider.resetValue = k.reset;
        slider.setSliderStyle (k.style);
        // The slider's own JUCE text box is off; its separate textBox component is hidden further
        // down.
        slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        slider.descLabel.setText (k.caption, juce::dontSendNotification);

        if (k.startText.isNotEmpty() || k.endText.isNotEmpty())
            setEndLabels (slider, k.startText, k.endText);

        slider.textBox.setVisible (false);

        if (k.editorListens)
            slider.addListener (this);

        // Called by hand so the slider's displays follow the value the attachment just loaded.
        slider.valueChanged();
    };

    // Unlike bindKnob, this sets no valueChanged. Each caller first sets its extra options, such
    // as hover text or no typed entry, and then calls it itself.
    auto bindSwitch = [state] (SwitchSlider& sw, const char* name, const juce::String& help, const juce::String& parameter,
                               float reset, bool hideTextBox)
    {
        nameAndHelp (sw, name, help);
        sw.setParamAttachment (state, parameter);
        sw.resetValue = reset;

        if (hideTextBox)
            sw.textBox.setVisible (false);
    };

    // A button tied to a plug-in parameter.
    auto bindButton = [state] (MyToggle_Button& button, const char* name, const juce::String& help, const juce::String& parameter)
    {
        nameAndHelp (button, name, help);
        button.setParamAttachment (state, parameter);
    };

    // A button tied to a state property rather than a parameter. The flag decides whether its
    // changes go through undo: the editor settings pass false, the side-chain and look-ahead
    // controls true.
    auto bindButtonToProperty = [state] (MyToggle_Button& button, const char* name, const juce::String& help,
                                         const juce::String& property, bool undoable)
    {
        nameAndHelp (button, name, help);
        button.setNA_ParamAttachment (state, property, undoable);
    };

    // The zoom and meter-speed switches write the editor settings when a gesture ends; their
    // last drag step may not have reached the state yet, so it goes there first.
    auto saveAtGestureEnd = [this] (MySlider& slider)
    {
        // Captures the slider by reference. This holds because both sliders are members of objects
        // the editor owns.
        return [this, &slider]
        {
            slider.sendValueNow();
            saveGuiSettingsToGlobalFile();
        };
    };

    constexpr auto fader = juce::Slider::LinearVertical;
    constexpr auto rotary = juce::Slider::RotaryVerticalDrag;

    // The faders pass empty end texts, so they keep their range-end labels unset and only the
    // caption "IN"/"OUT" shows.
    bindKnob ({ g.inputGainSlider, "INPUT GAIN", Help::inputGain, INP_ID_01, 0.075f, 0.0f, fader, "IN", {}, {}, false });
    bindKnob ({ g.outputGainSlider, "OUTPUT GAIN", Help::outputGain, OUT_ID_02, 0.075f, 0.0f, fader, "OUT", {}, {}, false });

    bindButtonToProperty (g.inputSliderTargetButton, "INPUT SLIDER TARGET", Help::inputSliderTarget, IN_SLID_TARGET_ID, true);
    g.inputSliderTargetButton.setButtonText ("SC");
    bindButton (g.feedbackButton, "FEEDBACK COMPRESSION", Help::feedback, FBACK_ID_03);

    // The start label is built as "-60 dB" here; the layout's own end texts only decide whether
    // the labels get a place.
    bindKnob ({ g.thresholdSlider, "THRESHOLD", Help::threshold, THRESH_ID_04, 0.1f, -6.0f, rotary, "THRESHOLD",
                juce::String (-60) + " dB", "0 dB", true });
    bindKnob ({ g.ratioSlider, "RATIO", Help::ratio, RATIO_ID_05, 0.1f, 4.2144203f, rotary, "RATIO", "1:1", "-0.1:1", true });
    bindKnob ({ g.kneeSlider, "KNEE", Help::knee, KNEE_ID_06, 0.2f, 0.0f, rotary, "KNEE", "HARD", "SOFT", true });
    bindKnob ({ g.attackSlider, "ATTACK", Help::attack, ATTACK_ID_07, 0.1f, 10.0f, rotary, "ATTACK", "FAST", "SLOW", false });
    bindKnob ({ g.releaseSlider, "RELEASE", Help::release, RELEASE_ID_08, 0.1f, 100.0f, rotary, "RELEASE", "FAST", "SLOW", false });

    bindButton (g.autoReleaseButton, "AUTO RELEASE", Help::autoRelease, AUTO_REL_ID_09);
    g.autoReleaseButton.setButtonText ("A");

    // The hold value appears only while the pointer is over the switch; valueChanged runs after
    // that flag so the first display follows it.
    bindSwitch (g.holdSwitch, "LOCK GR", Help::hold, HOLD_ID_10, 0.0f, true);
    g.holdSwitch.showTextBoxOnHover = true;
    g.holdSwitch.valueChanged();

    // Typed entry is off, so the follower's value is changed only through the switch itself.
    bindSwitch (g.followerSwitch, "ENVELOPE FOLLOWER", Help::follower, FOLLOWER_ID_11, 1.0f, false);
    g.followerSwitch.textBox.textEntryEnabled = false;
    g.followerSwitch.valueChanged();

    bindKnob ({ g.diodeSlider, "DIODE STYLE", Help::diode, DIODE_ID_12, 0.1f, -0.7f, rotary, "STYLE", "DI", "AN", false });
    bindKnob ({ g.scFilterFreqSlider, "SC FILTER FREQUENCY", Help::scFilterFreq, FILTER_FREQ_ID_13, 0.1f, 15.0f, rotary,
                "SC FILTER", "15Hz", "20kHz", false });

    bindSwitch (g.scFilterTypeSwitch, "SC FILTER TYPE", Help::scFilterType, FILTER_TYPE_ID_14, 0.0f, false);
    g.scFilterTypeSwitch.textBox.textEntryEnabled = false;
    g.scFilterTypeSwitch.valueChanged();

    // Bound directly rather than through bindButton. It gets a name but no help text and no editor
    // listener.
    g.scFilterButton.setName ("SC FILTER BYPASS");
    g.scFilterButton.setParamAttachment (state, FILTER_ON_OFF_ID_15);
    g.scFilterButton.setButtonText ({});

    // Must follow the knob bindings and precede the side-chain source. It binds or unbinds the
    // channel controls according to the processor's current channel count.
    setChannelSectionParams();

    bindButtonToProperty (g.scSourceButton, "SIDE CHAIN SOURCE", Help::scSource, SC_SOURCE_ID, true);
    // The editor hears the side-chain source, as buttonClicked handles it.
    g.scSourceButton.addListener (this);
    auto& sideChainCaption = g.scSourceButton.captionLabel;
    sideChainCaption.setTooltip (Help::sideChainPanel);
    sideChainCaption.setText ("SIDE CHAIN", juce::dontSendNotification);
    sideChainCaption.setJustificationType (juce::Justification::centred);
    sideChainCaption.setColour (juce::Label::textColourId, ZEPH_BEIGE);

    bindButtonToProperty (g.auditionButton, "SIDE CHAIN AUDITION", Help::audition, AUDITION_ID, true);

    bindKnob ({ g.mixSlider, "MIX", Help::mix, DRYWET_ID_19, 0.1f, 100.0f, rotary, "MIX", "DRY", "WET", false });

    auto& lookAhead = g.lookAheadSwitch;
    nameAndHelp (lookAhead, "LOOK AHEAD", Help::lookAheadSwitch);
    // A state value on 0 to 100 in steps of 0.01, default 50, undoable. The two ZephTextRules
    // functions convert between milliseconds and the switch position.
    lookAhead.setNA_ParamAttachment (state, LAHEAD_SLIDER_ID, { 0.0, 100.0, (double) 0.01f }, 50.0, true,
                                     [] (const float& ms) { return ZephTextRules::lookAheadPositionFromMs (ms); },
                                     [] (const float& position) { return ZephTextRules::lookAheadMsFromPosition (position); });
    lookAhead.showTextBoxOnHover = true;
    lookAhead.descLabel.setText ("Look ahead", juce::dontSendNotification);
    lookAhead.resetValue = 0.0f;
    lookAhead.textBox.setVisible (false);
    lookAhead.valueChanged();

    bindButtonToProperty (g.lookAheadButton, "LOOK AHEAD BYPASS", Help::lookAheadButton, LAHEAD_BUTTON_ID, true);

    bindKnob ({ g.masterSlider, "MASTER GAIN", Help::master, MAST_ID_20, 0.1f, 0.0f, rotary, "MAST", {}, {}, false });

    bindButton (g.bypassButton, "BYPASS", Help::bypass, ON_OFF_ID_21);
    g.bypassButton.addListener (this);
    g.bypassButton.setButtonText ("BYPASS");
    // Called once by hand so the bypass face matches the loaded value before any click.
    buttonClicked (&g.bypassButton);

    auto& zoom = g.zoomSelector;
    zoom.setAlwaysOnTop (true);
    zoom.zoomSwitch.setTooltip (Help::zoomSwitch);
    zoom.zoomLabel.setTooltip (Help::zoomLabel);
    zoom.setName ("ZOOM");
    // Range -90 to -6 dB, default -42, not undoable and with no conversions. The double-click
    // reset goes to -24, the editor's default zoom.
    zoom.zoomSwitch.setNA_ParamAttachment (state, GRAPH_ZOOM_ID, { -90.0, -6.0, (double) 0.01f }, -42.0, false, {}, {});
    // When a drag ends, the last step is sent and then all editor settings are written.
    zoom.zoomSwitch.zephEndGesture = saveAtGestureEnd (zoom.zoomSwitch);
    zoom.zoomSwitch.dragSensitivity = 1.0f;
    zoom.zoomSwitch.showTextBoxOnHover = false;
    zoom.zoomSwitch.textBox.textEntryEnabled = false;
    zoom.zoomSwitch.resetValue = -24.0f;
    zoom.zoomSwitch.textBox.setVisible (false);
    zoom.zoomSwitch.valueChanged();

    // Not undoable, like the other editor settings; the settings file is written at the end of
    // each gesture.
    bindButtonToProperty (g.showGraphButton, "SHOW GRAPH", Help::showGraph, SHOW_GRAPH_ID, false);
    g.showGraphButton.zephEndGesture = [this] { saveGuiSettingsToGlobalFile(); };
    g.showGraphButton.setAlwaysOnTop (true);

    auto& handles = g.graphHandles;
    nameAndHelp (handles.ratioHandle, "RATIO HANDLE", Help::ratioHandle);
    nameAndHelp (handles.kneeHandle, "KNEE HANDLE", Help::kneeHandle);
    nameAndHelp (handles.thresholdHandle, "THRESHOLD HANDLE", Help::thresholdHandle);

    // The three handle types are reached through their common ZephHandle base to treat their value
    // labels alike.
    for (ZephHandle* handle : { (ZephHandle*) &handles.ratioHandle, (ZephHandle*) &handles.kneeHandle, (ZephHandle*) &handles.thresholdHandle })
    {
        handle->valueLabel.setVisible (false);
        handle->valueLabel.setAlwaysOnTop (true);
    }

    auto& meters = g.gainMonitors;
    bindButtonToProperty (meters.inputMonitorSourceButton, "INPUT MONITOR SOURCE", Help::inputMonitorSource, IN_MON_SRC_ID, false);
    meters.inputMonitorSourceButton.setAlwaysOnTop (true);
    meters.setTooltip (Help::gainMonitors);

    // The output and gain-reduction columns' grids lie over the bars.
    meters.rulers[2].setAlwaysOnTop (true);
    meters.rulers[0].setAlwaysOnTop (true);
    g.thresholdMonitorThumb.setAlwaysOnTop (true);
    g.thresholdMonitorThumb.setTooltip (Help::thresholdThumb);

    for (auto& label : meters.levelLabels)
    {
        label.setJustificationType (juce::Justification::centred);
        label.setColour (juce::Label::textColourId, ZEPH_BEIGE);
    }

    // Index 2 is gain reduction and starts at "0.0". Input (0) and output (1) start at "-INF"
    // until the meters report.
    meters.levelLabels[2].setText (juce::String (0.0f, 1), juce::dontSendNotification);
    meters.levelLabels[0].setText ("-INF", juce::dontSendNotification);
    meters.levelLabels[1].setText ("-INF", juce::dontSendNotification);

    // Same index order as the meters' labels: 0 input, 1 output, 2 gain reduction.
    const char* captions[] { "IN", "OUT", "GR" };

    for (int i = 0; i < 3; ++i)
    {
        meters.captionLabels[i].setText (captions[i], juce::dontSendNotification);
        meters.captionLabels[i].setColour (juce::Label::textColourId, meters.captionColour);
        meters.captionLabels[i].setJustificationType (juce::Justification::centred);
    }

    // The settings panel's meter speed: an editor setting, written with the others when a
    // gesture ends.
    auto& speed = settingsPanel.monitorSpeedSwitch;
    nameAndHelp (speed, "MONITORS SPEED", Help::monitorSpeed);
    // Range 0 to 100 in whole steps, default 50, not undoable. The reset of 40 matches the
    // editor's default meter speed.
    speed.setNA_ParamAttachment (state, MON_SPEED_ID, { 0.0, 100.0, 1.0 }, 50.0, false, {}, {});
    speed.zephEndGesture = saveAtGestureEnd (speed);
    speed.setShiftFactor (0.1f);
    speed.descLabel.setText ("Monitor speed", juce::dontSendNotification);
    setEndLabels (speed, "Slow", "Fast");
    speed.showTextBoxOnHover = false;
    speed.resetValue = 40.0f;
    speed.textBox.setVisible (false);
    speed.valueChanged();

    g.versionLabel.setText ("zephTesk v4", juce::dontSendNotification);
    g.versionLabel.setJustificationType (juce::Justification::left);
    g.versionLabel.setColour (juce::Label::textColourId, ZEPH_BEIGE);

    // The name fills its box: no inset, or the embedded face would not fit it.
    g.versionLabel.setBorderSize ({});

    // Names in the same input, output, gain-reduction order as the captions.
    const char* peakNames[] { "INPUT VALUE LABEL", "OUTPUT VALUE LABEL", "GAIN REDUCTION VALUE LABEL" };

    for (int i = 0; i < 3; ++i)
    {
        meters.levelLabels[i].setName (peakNames[i]);
        meters.levelLabels[i].setAlwaysOnTop (true);
    }

    // The readout shows the zoom's magnitude in whole decibels, as the zoom listener writes it.
    auto& readout = g.zoomLabel2;
    readout.setTooltip (Help::zoomLabel2);
    readout.setAlwaysOnTop (true);
    // The text comes from the zoom switch's current value. It is written and repainted only when
    // it differs.
    const auto readoutText = zoomMagnitudeText (zoom.zoomSwitch.getValue());

    if (readout.getButtonText() != readoutText)
    {
        readout.setButtonText (readoutText);
        readout.repaint();
    }

    // A binding gives each knob the parameter's own texts: the editor's rules go on after it.
    setTextToValueFunctions();
}

// Runs at construction and again after each bus-layout change, so it must work on controls that
// are already bound. JUCE's listener lists ignore a second add of the same listener and a remove
// of one that was never added.
void ZephTeskAudioProcessorEditor::setChannelSectionParams()
{
    auto& g = compGraph;
    auto& balance = g.channelBalanceSwitch;

    // Fewer than two channels counts as mono, whatever the processor reports beyond that.
    if (audioProcessor.numChannels.load() < 2)
    {
        // Mono: the channel controls follow nothing and the editor hears none of them.
        g.channelTypeButton.setParamAttachment (nullptr, {});
        g.channelTypeButton.removeListener (this);
        g.channelLinkButton.setParamAttachment (nullptr, {});
        g.channelLinkButton.removeListener (this);
        balance.setParamAttachment (nullptr, {});
        return;
    }

    auto* state = &audioProcessor.apvts;
    namespace Help = ZephHelpTexts;

    nameAndHelp (g.channelTypeButton, "CHANNEL TYPE", Help::channelType);
    g.channelTypeButton.setParamAttachment (state, CHAN_TYPE_ID_16);
    g.channelTypeButton.addListener (this);
    g.channelTypeButton.setButtonText ("MID/SIDE");
    buttonClicked (&g.channelTypeButton);

    nameAndHelp (balance, "CHANNEL BALLANCE", Help::channelBalance);
    balance.setParamAttachment (state, CH_BALLANCE_ID_17);
    balance.showTextBoxOnHover = true;
    balance.resetValue = 0.0f;
    balance.textBox.setVisible (false);
    balance.valueChanged();

    nameAndHelp (g.channelLinkButton, "CHANNEL LINK", Help::channelLink);
    g.channelLinkButton.setParamAttachment (state, CH_LINK_ID_18);
    g.channelLinkButton.addListener (this);
    buttonClicked (&g.channelLinkButton);

    // The label exists only after addAllAndMakeVisible has created it in stereo. That call must
    // come first, or the label keeps no text or colour.
    if (channelsLabel != nullptr)
    {
        nameAndHelp (*channelsLabel, "CHANNELS SECTION", Help::channelsSection);
        channelsLabel->setColour (juce::Label::textColourId, ZEPH_BEIGE);
        channelsLabel->setJustificationType (juce::Justification::centred);
        channelsLabel->setText ("CHANNELS", juce::dontSendNotification);
    }
}

//==============================================================================
void ZephTeskAudioProcessorEditor::setTextToValueFunctions()
{
    using namespace ZephTextRules;
    auto& g = compGraph;

    // A rule for typed text: the parser with the unit, then the map; a refused text gives
    // the slider's current value back.
    auto typed = [] (juce::Slider& slider, juce::String unitText, std::function<float (float)> map)
    {
        return [&slider, unitText, map] (const juce::String& text)
        {
            return typedValue (text, unitText, slider.getValue(), map);
        };
    };

    // Replaces both conversions. valueChanged then redraws the text with the new rule.
    auto install = [] (MySlider& slider, std::function<juce::String (double)> toText,
                       std::function<double (const juce::String&)> fromText)
    {
        slider.textFromValueFunction = std::move (toText);
        slider.valueFromTextFunction = std::move (fromText);
        slider.valueChanged();
    };

    // For sliders whose typed number is already in parameter units.
    const auto same = [] (float x) { return x; };

    install (g.kneeSlider, kneeText, typed (g.kneeSlider, "dB", kneeFromTyped));
    install (g.holdSwitch, holdText, typed (g.holdSwitch, "ms", holdFromTyped));
    install (g.lookAheadSwitch, lookAheadText, typed (g.lookAheadSwitch, "ms", lookAheadFromTyped));
    install (g.mixSlider, mixText, typed (g.mixSlider, percentSymbol, same));
    install (g.outputGainSlider, gainText, typed (g.outputGainSlider, "dB", same));
    install (g.inputGainSlider, gainText, typed (g.inputGainSlider, "dB", same));
    install (g.scFilterFreqSlider, frequencyText, typed (g.scFilterFreqSlider, "Hz", same));

    // The release reads in percent while the automatic release is on.
    auto& autoRelease = audioProcessor.autoReleaseForGUI;
    auto& release = g.releaseSlider;
    // The flag is read on every conversion, not once. Turning the automatic release on or off
    // changes both the shown text and the unit that typed text is read in, "%" or "ms", with no
    // new install.
    install (release, [&autoRelease] (double v) { return releaseText (v, autoRelease.load()); },
             [&autoRelease, &release] (const juce::String& text)
             {
                 const bool on = autoRelease.load();
                 return typedValue (text, on ? "%" : "ms", release.getValue(),
                                    [on] (float x) { return releaseFromTyped (x, on); });
             });

    install (g.attackSlider, attackText, typed (g.attackSlider, "ms", same));
    install (g.thresholdSlider, gainText, typed (g.thresholdSlider, "dB", thresholdFromTyped));

    // The balance reads as a dB pair, or as a percent pair while the channels are linked.
    auto& balance = g.channelBalanceSwitch;

    // Set elsewhere. When it is false, the balance falls back to JUCE's default conversions
    // through the cleared functions below.
    if (balanceRules)
    {
        auto* linked = channelLinkForGUI;
        install (balance, [linked] (double v) { return balanceText (v, linked->load()); },
                 [linked, &balance] (const juce::String& text)
                 {
                     // A parsed entry also refreshes the balance display at once. The returned
                     // value, parsed or not, becomes the slider's new value.
                     const auto entry = balanceFromText (text, linked->load(), balance.getValue());

                     if (entry.parsed)
                         balance.valueChanged();

                     return entry.value;
                 });
    }
    else
    {
        balance.textFromValueFunction = nullptr;
        balance.valueFromTextFunction = nullptr;
    }

    install (g.ratioSlider, ratioText, typed (g.ratioSlider, "dB", ratioFromTyped));
    // The diode style is typed with no unit text.
    install (g.diodeSlider, diodeText, typed (g.diodeSlider, {}, diodeFromTyped));
}

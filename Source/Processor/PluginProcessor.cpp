#include "PluginProcessor.h"

#include "ZephConstants.h"
#include "Editor/PluginEditor.h"
#include "State/ZephActionEditor.h"
#include "State/ZephFactoryPresets.h"
#include "State/ZephPreferences.h"
#include "State/ZephSafeXml.h"
#include "State/ZephStateFunctions.h"

#include <cmath>
#include <type_traits>

namespace
{
    template <typename T>
    void store (std::atomic<T>& member, T value)
    {
        member.exchange (value, std::memory_order_relaxed);
    }

    template <typename T>
    T load (const std::atomic<T>& member)
    {
        return member.load (std::memory_order_relaxed);
    }

    void raise (std::atomic<bool>& flag)
    {
        flag.exchange (true, std::memory_order_release);
    }
}

//==============================================================================
ZephTeskAudioProcessor::ZephTeskAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)
                          .withInput ("Sidechain", juce::AudioChannelSet::stereo(), false)),
      apvts (*this, &undoManager, ZEPH_TESK_APVTS_IDENTIFIER, createParameterLayout()),
      abStateVT (ZEPH_TESK_APVTS_IDENTIFIER)
{
    wetRamp.current = 0.0f;
    dryCurrent = 1.0f;
    lookAheadRamp.current = 1.0f;
    lookAheadRamp.target.store (1.0f);

    createListeners();

    // First run: install the factory presets before the default preset is looked up.
    bool presetsExist = false;
    getAttributeFromZephTeskPreferences (nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &presetsExist, nullptr);
    const auto presetFolder = getZephTeskDefaultPresetFolder();
    if (! presetsExist && ! juce::File (presetFolder).exists())
        restoreFactoryPresets (presetFolder);

    // The first block derives every coefficient; the filters keep their start coefficients
    // until a filter parameter changes.
    filterChanged.store (false);
    sideChainSource.store (0);
    inputSliderTarget.store (false);
    for (auto* ramp : { &audioInputRamp, &detectorInputRamp, &outputRamp, &masterRamp })
        ramp->endTest = isGainGreater;

    loadDefaultPreset();

    copy_AP_VT_state (abStateVT, apvts.state, nullptr, nullptr);
    copy_GUI_VT_state (abStateVT, apvts.state, nullptr, nullptr);
    copy_CB_VT_state (abStateVT, apvts.state, nullptr, nullptr);

    undoHistoryVT.push_backVT (apvts.state.createCopy());
    listenToUndoHistory();
    stateForOtherThreads.update();
}

ZephTeskAudioProcessor::~ZephTeskAudioProcessor() = default;

void ZephTeskAudioProcessor::listenToUndoHistory()
{
    if (undoHistoryListening)
        return;

    auto* mm = juce::MessageManager::getInstanceWithoutCreating();
    if (mm == nullptr || ! mm->currentThreadHasLockedMessageManager())
        return;

    undoManager.addChangeListener (&undoHistoryVT);
    undoHistoryListening = true;
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout ZephTeskAudioProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    auto addFloat = [&layout] (const juce::ParameterID& id, const juce::String& name, const ZephRange& r, float def)
    {
        layout.add (std::make_unique<juce::AudioParameterFloat> (id, name, r.range, def));
    };
    auto addBool = [&layout] (const juce::ParameterID& id, const juce::String& name, bool def)
    {
        layout.add (std::make_unique<juce::AudioParameterBool> (id, name, def));
    };
    auto addInt = [&layout] (const juce::ParameterID& id, const juce::String& name, int lo, int hi, int def)
    {
        layout.add (std::make_unique<juce::AudioParameterInt> (id, name, lo, hi, def));
    };

    addFloat (INP_01_PARAM, INP_NAME_01, { -24.0f, 24.0f, 0.01f }, 0.0f);
    addFloat (OUT_02_PARAM, OUT_NAME_02, { -24.0f, 24.0f, 0.01f }, 0.0f);
    addBool (FBACK_03_PARAM, FBACK_NAME_03, false);
    addFloat (THRES_04_PARAM, THRESHOLD_NAME_04, { -60.0f, 0.0f, 0.01f }, -6.0f);
    addFloat (RATIO_05_PARAM, RATIO_NAME_05, { 0.0f, 9.9f, 0.0001f }, 4.2144203f);
    addFloat (KNEE_06_PARAM, KNEE_NAME_06, { 0.0f, 1.92f, 0.001f }, 0.0f);
    addFloat (ATTACK_07_PARAM, ATTACK_NAME_07, ZephRange::withCentre (0.0f, 250.0f, 0.001f, 30.0f), 10.0f);
    addFloat (RELEASE_08_PARAM, RELEASE_NAME_08, ZephRange::withCentre (0.0f, 2500.0f, 0.001f, 300.0f), 100.0f);
    addBool (AUTO_REL_09_PARAM, AUTO_REL_NAME_09, false);
    addFloat (HOLD_10_PARAM, HOLD_NAME_10, { 0.0f, 200.0f, 0.01f }, 0.0f);
    addInt (FOLLOWER_11_PARAM, FOLLOWER_NAME_11, 0, 1, 1);
    addFloat (DIODE_12_PARAM, DIODE_NAME_12, { -1.0f, -0.4f, 0.01f }, -0.7f);
    addFloat (FILTER_FREQ_13_PARAM, FILTER_FREQ_NAME_13, ZephRange::withCentre (15.0f, 20000.0f, 0.1f, 1000.0f), 15.0f);
    addInt (FILTER_TYPE_14_PARAM, FILTER_TYPE_NAME_14, 0, 2, 0);
    addBool (FILTER_ON_OFF_15_PARAM, FILTER_ON_OFF_NAME_15, false);
    addBool (CHAN_TYPE_16_PARAM, CHAN_TYPE_NAME_16, false);
    addFloat (CH_BALLANCE_17_PARAM, CH_BALLANCE_NAME_17, { -96.0f, 96.0f, 0.01f }, 0.0f);
    addBool (CH_LINK_18_PARAM, CH_LINK_NAME_18, false);
    addFloat (DRYWET_19_PARAM, DRYWET_NAME_19, { 0.0f, 100.0f, 0.1f }, 100.0f);
    addFloat (MASTER_20_PARAM, MAST_NAME_20, { -24.0f, 24.0f, 0.01f }, 0.0f);
    addBool (ON_OFF_21_PARAM, ON_OFF_NAME_21, true);

    return layout;
}

//==============================================================================
float ZephTeskAudioProcessor::dbToGain (float dB)
{
    const float rounded = std::round (dB * 100.0f) / 100.0f;
    return std::pow (10.0f, rounded * 0.05f);
}

float ZephTeskAudioProcessor::ratioFromKnob (float a)
{
    if (a >= 0.0f && a <= 7.0f)
        return std::pow (10.0f, a * 0.14285715f);

    if (a > 7.0f && a <= 8.0f)
    {
        const float r = std::pow (10.0f, 1.96f * a - 13.72f) + 9.0f;
        return r > 99.99f ? 10000.0f : r;
    }

    if (a > 8.0f && a <= 9.0f)
    {
        const float r = -std::pow (10.0f, 18.0f - 2.0f * a);
        return std::abs (r) > 99.99f ? 10000.0f : r;
    }

    return a - 10.0f;
}

float ZephTeskAudioProcessor::holdMsFromKnob (float h)
{
    if (h < 0.11307f)
        return h;
    return 200.0f * std::pow (10.0f, 0.01475f * h - 2.95f);
}

float ZephTeskAudioProcessor::wetFromPercent (float percent)
{
    return std::round (percent * 0.01f * 1000.0f) / 1000.0f;
}

float ZephTeskAudioProcessor::dryFromWet (float wet)
{
    return std::round ((1.0f - wet) * 1000.0f) / 1000.0f;
}

float ZephTeskAudioProcessor::normalisedThreshold (float dB)
{
    return dB * 0.010416667f + 1.0f;
}

int ZephTeskAudioProcessor::modeIndex (bool audition, bool lookAhead, bool midSideOn, bool feedback)
{
    const int base = (lookAhead ? 6 : 0) + (midSideOn ? 3 : 0);
    return base + (audition ? 2 : (feedback ? 1 : 0));
}

//==============================================================================
// The host's automation (on its own thread) and the editor (on the message thread) may change
// two of the settings a value is derived from at once, each deriving it before seeing the
// other's setting. Whichever derivation is stored last must have seen every setting stored
// before it: one that another completed meanwhile is made again.
template <typename Derive>
void ZephTeskAudioProcessor::deriveFromSettings (Derive&& derive)
{
    for (;;)
    {
        auto seen = derivations.load (std::memory_order_acquire);
        derive();
        if (derivations.compare_exchange_strong (seen, seen + 1, std::memory_order_acq_rel))
            return;
    }
}

void ZephTeskAudioProcessor::updateInputRouting()
{
    deriveFromSettings ([this]
    {
        const float g = load (inputGain);
        const bool detectorOnly = load (inputSliderTarget), sideChain = load (sideChainSource) != 0;
        const float audio = detectorOnly ? 1.0f : g;
        const float detector = detectorOnly ? g : (sideChain ? 1.0f : g);

        store (audioInputGain, audio);
        store (detectorInputGain, detector);

        if (load (pluginOn))
        {
            audioInputRamp.setTarget (audio);
            detectorInputRamp.setTarget (detector);
            raise (anyRampChanged);
        }
        else
        {
            holdSwitchedOff (audioInputRamp, 1.0f);
            holdSwitchedOff (detectorInputRamp, 1.0f);
        }
    });
}

// Switched off, a fade's target is that of the untouched signal. It is already there unless a
// listener that still saw the switch on wrote over it; that write is undone without raising a
// flag, since nothing of it is heard once the fade has ended.
void ZephTeskAudioProcessor::holdSwitchedOff (ZephRamp& ramp, float offTarget) noexcept
{
    ramp.target.store (offTarget, std::memory_order_relaxed);
}

// A gain stage's fade follows its gain while the plug-in is on; switched off it stays at unity.
void ZephTeskAudioProcessor::followWhileOn (ZephRamp& ramp, const std::atomic<float>& gain)
{
    deriveFromSettings ([&]
    {
        if (load (pluginOn))
        {
            ramp.setTarget (load (gain));
            raise (anyRampChanged);
        }
        else
        {
            holdSwitchedOff (ramp, 1.0f);
        }
    });
}

void ZephTeskAudioProcessor::updateProcessingMode()
{
    deriveFromSettings ([this]
    {
        store (processingMode, modeIndex (load (auditionOn), load (lookAheadOn), load (midSide) != 0, load (feedbackOn)));
        raise (modeChanged);
    });
}

// The channel section exists only in stereo: with fewer main channels, mid/side, link and
// balance are off, and the stored settings come back when the channels do.
void ZephTeskAudioProcessor::applyChannelSettings()
{
    const bool stereo = load (mainChannels) >= 2;

    store (midSide, (stereo && load (midSideSetting)) ? 1 : 0);
    store (channelLink, stereo && load (channelLinkSetting));
    balanceRamp.setTarget (stereo ? load (balanceSetting) : 0.0f);
    raise (anyRampChanged);
    updateProcessingMode();
}

void ZephTeskAudioProcessor::createListeners()
{
    auto onFloat = [this] (const juce::String& id, std::function<void (const float&)> fn)
    {
        floatListeners.push_back (std::make_unique<ZephParamListener<float>> (apvts, id, std::move (fn)));
    };
    auto onBool = [this] (const juce::String& id, std::function<void (const bool&)> fn)
    {
        boolListeners.push_back (std::make_unique<ZephParamListener<bool>> (apvts, id, std::move (fn)));
    };
    auto onInt = [this] (const juce::String& id, std::function<void (const int&)> fn)
    {
        intListeners.push_back (std::make_unique<ZephParamListener<int>> (apvts, id, std::move (fn)));
    };

    onFloat (INP_ID_01, [this] (const float& dB)
    {
        store (inputGain, dbToGain (dB));
        updateInputRouting();
    });

    onFloat (OUT_ID_02, [this] (const float& dB)
    {
        store (outputGain, dbToGain (dB));
        followWhileOn (outputRamp, outputGain);
    });

    onFloat (THRESH_ID_04, [this] (const float& dB)
    {
        store (thresholdDb, dB);
        thresholdRamp.setTarget (normalisedThreshold (dB));
        raise (anyRampChanged);
    });

    onFloat (RATIO_ID_05, [this] (const float& knob)
    {
        store (ratioValue, ratioFromKnob (knob));
        raise (curveChanged);
        raise (attackChanged);
        raise (coefficientsChanged);
    });

    onFloat (KNEE_ID_06, [this] (const float& knee)
    {
        store (kneeValue, knee);
        raise (curveChanged);
    });

    onFloat (ATTACK_ID_07, [this] (const float& ms)
    {
        store (attackTime, ms);
        raise (attackChanged);
        raise (coefficientsChanged);
    });

    onFloat (RELEASE_ID_08, [this] (const float& ms)
    {
        store (releaseTime, ms);
        raise (releaseChanged);
        raise (coefficientsChanged);
    });

    onBool (AUTO_REL_ID_09, [this] (const bool& on)
    {
        // May run on the audio thread: the editor picks the flag up on the message thread.
        if (autoReleaseForGUI.exchange (on) != on)
            raise (releaseTextRefreshPending);

        store (autoReleaseValue, on);
        raise (autoReleaseChanged);
        raise (coefficientsChanged);
    });

    onFloat (HOLD_ID_10, [this] (const float& knob)
    {
        store (holdTime, holdMsFromKnob (knob));
        raise (holdChanged);
        raise (coefficientsChanged);
    });

    onInt (FOLLOWER_ID_11, [this] (const int& mode)
    {
        store (followerValue, mode);
        raise (followerChanged);
        raise (coefficientsChanged);
    });

    onFloat (DIODE_ID_12, [this] (const float& diode)
    {
        store (diodeValue, diode);
        raise (diodeChanged);
        raise (coefficientsChanged);
    });

    onFloat (FILTER_FREQ_ID_13, [this] (const float& hz)
    {
        store (filterFrequency, hz);
        raise (filterChanged);
        raise (anyRampChanged);
    });

    onInt (FILTER_TYPE_ID_14, [this] (const int& type)
    {
        if (type >= 0 && type <= 2)
            store (filterType, type);
        raise (filterChanged);
        raise (anyRampChanged);
    });

    onBool (FILTER_ON_OFF_ID_15, [this] (const bool& on)
    {
        store (filterOn, on);
        raise (filterChanged);
        raise (anyRampChanged);
    });

    onBool (CHAN_TYPE_ID_16, [this] (const bool& ms)
    {
        store (midSideSetting, ms);
        if (load (mainChannels) >= 2)
        {
            store (midSide, ms ? 1 : 0);
            updateProcessingMode();
        }
    });

    onFloat (CH_BALLANCE_ID_17, [this] (const float& dB)
    {
        store (balanceSetting, dB);
        if (load (mainChannels) >= 2)
        {
            balanceRamp.setTarget (dB);
            raise (anyRampChanged);
        }
    });

    onBool (CH_LINK_ID_18, [this] (const bool& linked)
    {
        store (channelLinkSetting, linked);
        if (load (mainChannels) >= 2)
        {
            store (channelLink, linked);
            updateProcessingMode();
        }
    });

    onBool (FBACK_ID_03, [this] (const bool& on)
    {
        store (feedbackOn, on);
        updateProcessingMode();
    });

    onFloat (DRYWET_ID_19, [this] (const float& percent)
    {
        const float wet = wetFromPercent (percent);
        store (wetValue, wet);
        store (dryValue, dryFromWet (wet));
        deriveFromSettings ([this]
        {
            if (load (pluginOn))
            {
                store (dryTarget, load (dryValue));
                wetRamp.setTarget (load (wetValue));
                raise (anyRampChanged);
            }
            else
            {
                dryTarget.store (1.0f, std::memory_order_relaxed);
                holdSwitchedOff (wetRamp, 0.0f);
            }
        });
    });

    onFloat (MAST_ID_20, [this] (const float& dB)
    {
        store (masterGain, dbToGain (dB));
        followWhileOn (masterRamp, masterGain);
    });

    onBool (ON_OFF_ID_21, [this] (const bool& on)
    {
        store (pluginOn, on);

        deriveFromSettings ([this]
        {
            if (load (pluginOn))
            {
                store (dryTarget, load (dryValue));
                wetRamp.setTarget (load (wetValue));
                audioInputRamp.setTarget (load (audioInputGain));
                detectorInputRamp.setTarget (load (detectorInputGain));
                outputRamp.setTarget (load (outputGain));
                masterRamp.setTarget (load (masterGain));
                store (processingActive, true);
            }
            else
            {
                store (dryTarget, 1.0f);
                wetRamp.setTarget (0.0f);
                for (auto* ramp : { &audioInputRamp, &detectorInputRamp, &outputRamp, &masterRamp })
                    ramp->setTarget (1.0f);
            }
        });

        // The block stops the running glides when it starts the fade.
        raise (bypassFadeRequested);
        raise (anyRampChanged);
    });

    setRootProperties();

    // The processing values that are no parameters: each change also tells the host that its
    // project changed.
    auto onProperty = [this] (auto& kept, const juce::String& id, auto fn)
    {
        using Listener = typename std::decay_t<decltype (kept)>::value_type::element_type;
        kept.push_back (std::make_unique<Listener> (apvts.state.getPropertyAsValue (id, &undoManager, true),
                                                    [this, fn] (const auto& value)
                                                    {
                                                        tellHostOfStateChange();
                                                        fn (value);
                                                    }));
    };

    onProperty (boolPropertyListeners, IN_SLID_TARGET_ID, [this] (bool detectorOnly)
    {
        store (inputSliderTarget, detectorOnly);
        updateInputRouting();
    });

    onProperty (boolPropertyListeners, LAHEAD_BUTTON_ID, [this] (bool on)
    {
        setLatencySamples (on ? lookAheadLength : 0);
        store (lookAheadOn, on);
        updateProcessingMode();
    });

    onProperty (floatPropertyListeners, LAHEAD_SLIDER_ID, [this] (float ms)
    {
        // A damaged state or preset must not steer the ring positions: only finite times
        // count, and none is below 0.
        if (! std::isfinite (ms))
            return;

        store (lookAheadTime, juce::jmax (0.0f, ms));
        raise (lookAheadTimeChanged);
        raise (anyRampChanged);
    });

    onProperty (boolPropertyListeners, SC_SOURCE_ID, [this] (bool sideChain)
    {
        store (sideChainSource, sideChain ? 1 : 0);
        updateInputRouting();
        updateProcessingMode();
    });

    onProperty (boolPropertyListeners, AUDITION_ID, [this] (bool on)
    {
        store (auditionOn, on);
        updateProcessingMode();
    });
}

void ZephTeskAudioProcessor::tellHostOfStateChange()
{
    if (! restoringState.load())
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));
}

void ZephTeskAudioProcessor::setRootProperties()
{
    auto& state = apvts.state;
    state.setProperty (IN_SLID_TARGET_ID, false, nullptr);
    state.setProperty (LAHEAD_BUTTON_ID, false, nullptr);
    state.setProperty (LAHEAD_SLIDER_ID, 0.0, nullptr);
    state.setProperty (SC_SOURCE_ID, false, nullptr);
    state.setProperty (AUDITION_ID, false, nullptr);
    state.setProperty (GRAPH_ZOOM_ID, -24.0, nullptr);
    state.setProperty (IN_MON_SRC_ID, false, nullptr);
    state.setProperty (MON_SPEED_ID, 40.0, nullptr);
    state.setProperty (EDITOR_SCALE_ID, true, nullptr);
    state.setProperty (SHOW_GRAPH_ID, true, nullptr);
    state.setProperty (IS_ALL_PRESET_VALUES_ID, true, nullptr);
    state.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 1, nullptr);
    state.setProperty (IS_PRESET_OUT_OF_CHOOSER_ID, false, nullptr);
    state.setProperty (PRESET_NAME_ID, PRESET_NAME_DEF, nullptr);
}

void ZephTeskAudioProcessor::loadDefaultPreset()
{
    auto xml = ZephSafeXml::parseFile (getZephTeskUserDefaultPresetFile());
    if (xml == nullptr)
        xml = ZephSafeXml::parseText (juce::String::fromUTF8 (ZEPH_DEFAULT_PRESET_XML));
    if (xml == nullptr)
        return;

    const auto preset = juce::ValueTree::fromXml (*xml);
    copy_GUI_VT_state (apvts.state, preset, nullptr, nullptr);
    copy_CB_VT_state (apvts.state, preset, nullptr, nullptr);
    copy_AP_VT_state (apvts.state, preset, nullptr, nullptr);

    // A default saved by "Save as default" carries the menu entry shown at the time; the
    // instance starts from "Default", unmodified, whichever that was.
    apvts.state.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 1.0, nullptr);
    apvts.state.setProperty (IS_ALL_PRESET_VALUES_ID, true, nullptr);
}

//==============================================================================
const juce::String ZephTeskAudioProcessor::getName() const { return "zephTesk"; }
double ZephTeskAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool ZephTeskAudioProcessor::acceptsMidi() const { return false; }
bool ZephTeskAudioProcessor::producesMidi() const { return false; }
bool ZephTeskAudioProcessor::isMidiEffect() const { return false; }
bool ZephTeskAudioProcessor::hasEditor() const { return true; }
int ZephTeskAudioProcessor::getNumPrograms() { return 1; }
int ZephTeskAudioProcessor::getCurrentProgram() { return 0; }
void ZephTeskAudioProcessor::setCurrentProgram (int) {}
const juce::String ZephTeskAudioProcessor::getProgramName (int) { return {}; }
void ZephTeskAudioProcessor::changeProgramName (int, const juce::String&) {}
void ZephTeskAudioProcessor::releaseResources() {}

// A host resets when it stops processing (and then may prepare again with the same settings,
// which changes nothing): the next block, on the audio thread, empties the delay.
void ZephTeskAudioProcessor::reset()
{
    delayStale.store (true, std::memory_order_release);
}

juce::AudioProcessorEditor* ZephTeskAudioProcessor::createEditor()
{
    return new ZephTeskAudioProcessorEditor (*this);
}

bool ZephTeskAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto out = layouts.getMainOutputChannelSet();
    if (out != juce::AudioChannelSet::mono() && out != juce::AudioChannelSet::stereo())
        return false;
    return layouts.getMainInputChannelSet() == out;
}

//==============================================================================
void ZephTeskAudioProcessor::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    const int rate = (int) std::nearbyint (sampleRate);
    auto* mainInput = getBus (true, 0);
    const int inputChannels = mainInput != nullptr ? mainInput->getNumberOfChannels() : 0;

    if (maximumBlockSize == preparedBlockSize && rate == preparedSampleRate && load (numChannels) == inputChannels)
        return;

    preparedBlockSize = maximumBlockSize;
    preparedSampleRate = rate;
    store (numChannels, juce::jmin (inputChannels, 2));

    const int length = (int) std::nearbyint (0.2 * sampleRate);
    const bool lengthChanged = length != lookAheadLength;
    lookAheadLength = length;
    if (load (lookAheadOn))
        setLatencySamples (lookAheadLength);

    // A new ring length means a new rate: what the rings hold belongs to the old one, and
    // the planners' positions must all lie inside the new rings.
    for (int ch = 0; ch < 2; ++ch)
    {
        if (lengthChanged)
        {
            audioRing[(size_t) ch].assign ((size_t) lookAheadLength, 0.0f);
            detectorRing[(size_t) ch].assign ((size_t) lookAheadLength, 0.0f);
            gainPlanner[(size_t) ch].prepare (lookAheadLength);
        }
        else
        {
            gainPlanner[(size_t) ch].reset();
        }

        // The lead starts again as in a new instance, so the lead position stays the write
        // position plus the lead.
        writeIndex[(size_t) ch] = 0;
        leadIndex[(size_t) ch] = 0;
        channelLead[ch] = 0;
        plannedGain[ch] = 1.0f;
    }
    plannerRest = PlannerRest::none;

    // With the positions back at 0, what the rings hold would come out in the wrong order, or
    // from long before (a channel that was gone): the next block starts the delay from silence.
    lookAheadLive = false;

    // The next block makes the lead for the rate and glides to it.
    lookAheadLead = 0;
    lookAheadRamp.active = false;
    lookAheadRamp.current = 1.0f;
    store (lookAheadTimeChanged, true);
    store (anyRampChanged, true);

    if (lengthChanged)
        sideChainFilter.reset();

    gainMonitorsFeed.prepare (sampleRate);
    audioVisualiserFeed.prepare (sampleRate);

    graphCompressor.attackCoef = 0.0f;
    graphCompressor.releaseCoef = 0.0f;
    graphCompressor.attackMs = 0.0f;
    graphCompressor.releaseMs = 0.0f;

    store (mainChannels, juce::jmin (inputChannels, 2));
    outputChannels = getTotalNumOutputChannels();
    compressor.channelCount = load (mainChannels);

    // A layout change (stereo to mono, say) must not leave mid/side or link reading a
    // channel that is gone.
    applyChannelSettings();

    const auto layout = getBusesLayout();
    if (layout != preparedLayout)
    {
        preparedLayout = layout;
        editorRebuild.run();
    }
}

void ZephTeskAudioProcessor::rebuildEditorNow()
{
    ZephTeskAudioProcessorEditor::rebuildForLayout (*this);
}

void ZephTeskAudioProcessor::flushParameterChanges()
{
    // copyState is the one public way to write the pending values.
    apvts.copyState();
}

juce::ValueTree::Listener* ZephTeskAudioProcessor::editorTreeListener()
{
    return dynamic_cast<juce::ValueTree::Listener*> (getActiveEditor());
}

//==============================================================================
void ZephTeskAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // copyState flushes parameter changes that have not reached the tree yet. Another thread
    // leaves the live state to the message thread.
    const auto state = juce::MessageManager::existsAndIsLockedByCurrentThread() ? apvts.copyState()
                                                                                 : stateForOtherThreads.copy();
    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData);
}

namespace
{
    bool isFiniteNumber (const juce::var& v)
    {
        if (v.isString())
        {
            const auto text = v.toString().trim();
            if (text.isEmpty() || ! text.containsOnly ("0123456789.-+eE"))
                return false;
        }
        return std::isfinite ((double) v);
    }

    // A restored tree whose values are damaged keeps the live values for those entries:
    // children with an unknown id or a value that is not a finite number are dropped (a
    // parameter without a child keeps its value), and such numeric root values are replaced
    // by the live ones.
    void dropDamagedValues (juce::ValueTree& restored, const juce::ValueTree& live, const juce::AudioProcessorValueTreeState& apvts)
    {
        for (int i = restored.getNumChildren(); --i >= 0;)
        {
            const auto child = restored.getChild (i);
            const auto id = child.getProperty ("id").toString();
            if (id.isEmpty() || apvts.getParameter (id) == nullptr || ! isFiniteNumber (child.getProperty ("value")))
                restored.removeChild (i, nullptr);
        }

        for (const auto* key : { &LAHEAD_SLIDER_ID, &GRAPH_ZOOM_ID, &MON_SPEED_ID, &PLUGIN_HEIGHT_ID, &INDEX_OF_CHOOSEN_PRESET_ID })
        {
            const juce::Identifier name (*key);
            if (restored.hasProperty (name) && ! isFiniteNumber (restored.getProperty (name)))
            {
                if (live.hasProperty (name))
                    restored.setProperty (name, live.getProperty (name), nullptr);
                else
                    restored.removeProperty (name, nullptr);
            }
        }
    }
}

void ZephTeskAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!"

    if (data == nullptr || sizeInBytes <= 8)
        return;

    const auto* bytes = static_cast<const char*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return;

    const auto length = juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length == 0)
        return;

    const auto textBytes = (int) juce::jmin ((juce::int64) length, (juce::int64) sizeInBytes - 8);
    const auto text = juce::String::fromUTF8 (bytes + 8, textBytes);

    const auto xml = ZephSafeXml::parseText (text);
    if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (apvts.state.getType().toString()))
        return;

    auto restored = juce::ValueTree::fromXml (*xml);
    if (! restored.isValid())
        return;

    // A value equal to what the live state held would otherwise not be written over a newer
    // one still on its way.
    flushParameterChanges();
    dropDamagedValues (restored, apvts.state, apvts);

    restoringState = true;
    copy_GUI_VT_state (apvts.state, restored, editorTreeListener(), nullptr);
    copy_CB_VT_state (apvts.state, restored, editorTreeListener(), nullptr);
    copy_AP_VT_state (apvts.state, restored, editorTreeListener(), nullptr);
    restoringState = false;

    copy_GUI_VT_state (abStateVT, restored, nullptr, nullptr);
    copy_CB_VT_state (abStateVT, restored, nullptr, nullptr);
    copy_AP_VT_state (abStateVT, restored, nullptr, nullptr);

    if (undoHistoryVT.currentSnapshotVT != undoHistoryVT.snapshotsVT.end())
    {
        auto& snapshot = *undoHistoryVT.currentSnapshotVT;
        copy_AP_VT_state (snapshot, restored, nullptr, nullptr);
        copy_CB_VT_state (snapshot, restored, nullptr, nullptr);
    }

    // A host that saves right after restoring gets what it restored.
    stateForOtherThreads.update();

    editorResync.run();
}

//==============================================================================
ZephTeskAudioProcessor::StateForOtherThreads::StateForOtherThreads (ZephTeskAudioProcessor& p)
    : processor (p), parameters (p.apvts.rangedParameters())
{
    latest = std::make_unique<std::atomic<float>[]> ((size_t) parameters.size());
    for (int i = 0; i < parameters.size(); ++i)
    {
        latest[(size_t) i].store (parameters[i]->getValue());
        parameters[i]->addListener (this);
    }

    processor.apvts.state.addListener (this);
}

ZephTeskAudioProcessor::StateForOtherThreads::~StateForOtherThreads()
{
    processor.apvts.state.removeListener (this);
    for (auto* parameter : parameters)
        parameter->removeListener (this);

    cancelPendingUpdate();
}

// The parameter values reach the copy through the parameters themselves, so only the message
// thread's changes of the root count; a change made on another thread (a host's restore) is
// copied by that thread when it is complete.
void ZephTeskAudioProcessor::StateForOtherThreads::changed (const juce::ValueTree& tree)
{
    if (tree == processor.apvts.state && juce::MessageManager::existsAndIsLockedByCurrentThread())
        triggerAsyncUpdate();
}

void ZephTeskAudioProcessor::StateForOtherThreads::parameterValueChanged (int index, float newValue)
{
    // The message thread's changes are taken as a whole once they are complete; the host's
    // from other threads (its automation on the audio thread among them) at once.
    if (juce::MessageManager::existsAndIsLockedByCurrentThread())
        triggerAsyncUpdate();
    else if (index >= 0 && index < parameters.size() && parameters.getUnchecked (index)->getParameterIndex() == index)
        latest[(size_t) index].store (newValue, std::memory_order_relaxed);
}

void ZephTeskAudioProcessor::StateForOtherThreads::update()
{
    auto tree = processor.apvts.state.createCopy();

    const juce::ScopedLock sl (lock);
    snapshot = tree;

    // A value the host's automation stores meanwhile is newer than the one read here.
    for (int i = 0; i < parameters.size(); ++i)
    {
        auto held = latest[(size_t) i].load();
        latest[(size_t) i].compare_exchange_strong (held, parameters.getUnchecked (i)->getValue());
    }
}

juce::ValueTree ZephTeskAudioProcessor::StateForOtherThreads::copy() const
{
    const juce::ScopedLock sl (lock);
    auto tree = snapshot.createCopy();

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& parameter = *parameters.getUnchecked (i);
        ZephValueTreeState::writeValue (tree, parameter, parameter.convertFrom0to1 (latest[(size_t) i].load (std::memory_order_relaxed)));
    }

    return tree;
}

void ZephTeskAudioProcessor::resyncEditorNow()
{
    if (auto* editor = dynamic_cast<ZephActionEditor*> (getActiveEditor()))
        editor->stateRestored();
}

//==============================================================================
void ZephTeskAudioProcessor::UndoHistoryVT::push_backVT (juce::ValueTree snapshot)
{
    snapshotsVT.push_back (std::move (snapshot));
    currentSnapshotVT = std::prev (snapshotsVT.end());
}

void ZephTeskAudioProcessor::UndoHistoryVT::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* manager = dynamic_cast<juce::UndoManager*> (source);
    if (manager == nullptr || manager->canRedo() || currentSnapshotVT == snapshotsVT.end())
        return;

    snapshotsVT.erase (std::next (currentSnapshotVT), snapshotsVT.end());
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new ZephTeskAudioProcessor();
}

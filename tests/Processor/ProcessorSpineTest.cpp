/*
 * Exercises the processor class through its public members: the ordered parameter table, the root
 * properties of its value tree, the static conversion helpers, the atomics that listeners keep up
 * to date, the bus layout checks, the look-ahead sizing in prepareToPlay and the binary state
 * chunk. The helpers in the anonymous namespace read and write parameters in plain units, build a
 * layout of main input, side-chain slot and output, and save or hand-build chunks of four magic
 * bytes, a 32-bit length, UTF-8 XML and a closing zero byte. Each test builds its own processors,
 * so no state passes between tests.
 */
#include "Processor/PluginProcessor.h"
#include "Processor/ZephConstants.h"
#include "HostDisplay.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Reads the normalised value and maps it back through the parameter's range, so a threshold
    // set to -31.5 reads back as -31.5 after snapping. The id must name a parameter in the tree.
    float plainValue (ZephTeskAudioProcessor& p, const juce::String& id)
    {
        auto* param = p.apvts.getParameter (id);
        return param->convertFrom0to1 (param->getValue());
    }

    // Converts a plain value to 0..1 and sets it with host notification. The tests read the
    // processor's atomics right after this returns, so they rely on the parameter listeners
    // running inside this call.
    void setPlain (ZephTeskAudioProcessor& p, const juce::String& id, float value)
    {
        auto* param = p.apvts.getParameter (id);
        param->setValueNotifyingHost (param->convertTo0to1 (value));
    }

    // Bus order matters: input bus 0 is the main input and input bus 1 is the side chain, which
    // stays disabled unless given.
    juce::AudioProcessor::BusesLayout mainLayout (const juce::AudioChannelSet& in, const juce::AudioChannelSet& out,
                                                  const juce::AudioChannelSet& sideChain = juce::AudioChannelSet::disabled())
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.inputBuses.add (sideChain);
        l.outputBuses.add (out);
        return l;
    }

    juce::MemoryBlock saveState (ZephTeskAudioProcessor& p)
    {
        juce::MemoryBlock block;
        p.getStateInformation (block);
        return block;
    }

    // Skips the 8-byte header (4 magic bytes plus the 4-byte length) and drops the closing zero. A
    // 100-byte block yields the 91 text bytes starting at offset 8. The block must be at least 9
    // bytes.
    juce::String chunkText (const juce::MemoryBlock& block)
    {
        return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, (int) block.getSize() - 9);
    }

    // lengthAdjust lets a test declare a length that differs from the real text, such as 1000
    // bytes past the data or exactly zero. JUCE's writeInt stores the length little-endian, and
    // the zero byte is written by hand after the text.
    juce::MemoryBlock makeChunk (const juce::String& text, int lengthAdjust = 0, const char* magic = "VC2!")
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt ((int) text.getNumBytesAsUTF8() + lengthAdjust);
        out << text;
        out.writeByte (0);
        return out.getMemoryBlock();
    }
}

//==============================================================================
TEST (ProcessorParameters, TableInHostOrder)
{
    // Rows must stay in host order, because parameter i is compared with row i by position.
    struct Row { const char* id; const char* name; bool isFloat; float start, end, interval, skew, def; };
    const Row rows[] = {
        { "INPUT_ID", "01. Input", true, -24, 24, 0.01f, 1, 0 },
        { "OUTPUT_ID", "02. Output", true, -24, 24, 0.01f, 1, 0 },
        { "FEEDBACK_ID", "03. Feedback compression", false, 0, 1, 1, 1, 0 },
        { "THRESHOLD_ID", "04. Threshold", true, -60, 0, 0.01f, 1, -6 },
        { "RATIO_ID", "05. Ratio", true, 0, 9.9f, 0.0001f, 1, 4.2144203f },
        { "KNEE_ID", "06. Knee", true, 0, 1.92f, 0.001f, 1, 0 },
        { "ATTACK_ID", "07. Attack", true, 0, 250, 0.001f, 0.32691556f, 10 },
        { "RELEASE_ID", "08. Release", true, 0, 2500, 0.001f, 0.32691556f, 100 },
        { "AUTO_REL_ID", "09. Auto Release", false, 0, 1, 1, 1, 0 },
        { "HOLD_ID", "10. Lock time", true, 0, 200, 0.01f, 1, 0 },
        { "FOLLOWER_ID", "11. Env/GR follower", false, 0, 1, 1, 1, 1 },
        { "DIODE_ID", "12. Diode", true, -1, -0.4f, 0.01f, 1, -0.7f },
        { "FILTER_FREQ_ID", "13. SC filter freq.", true, 15, 20000, 0.1f, 0.23027414f, 15 },
        { "FILTER_TYPE_ID", "14. SC Filter type", false, 0, 2, 1, 1, 0 },
        { "FILTER_ON_OFF_ID", "15. SC Filter on/off", false, 0, 1, 1, 1, 0 },
        { "CHAN_TYPE_ID", "16. Left/Right <-> MID/SIDE", false, 0, 1, 1, 1, 0 },
        { "CH_BALLANCE_ID", "17. Channel ballance", true, -96, 96, 0.01f, 1, 0 },
        { "CH_LINK_ID", "18. Link channels", false, 0, 1, 1, 1, 0 },
        { "DRYWET_ID", "19. Dry/Wet", true, 0, 100, 0.1f, 1, 100 },
        { "MASTER_ID", "20. Master", true, -24, 24, 0.01f, 1, 0 },
        { "ON_OFF_ID", "21. On/Off", false, 0, 1, 1, 1, 1 },
    };

    ZephTeskAudioProcessor p;
    const auto& params = p.getParameters();
    // The processor must expose exactly 21 parameters, so the loop below can index both arrays up
    // to 20.
    ASSERT_EQ (params.size(), 21);

    for (int i = 0; i < 21; ++i)
    {
        const auto& row = rows[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (row.id);
        EXPECT_EQ (param->getParameterID(), juce::String (row.id));
        // A maximum length of 100 keeps the full name from being cut short.
        EXPECT_EQ (param->getName (100), juce::String (row.name));
        EXPECT_EQ (param->getVersionHint(), 1);
        // Rows marked non-float must not be AudioParameterFloat, which covers the switch and
        // choice parameters.
        EXPECT_EQ (dynamic_cast<juce::AudioParameterFloat*> (param) != nullptr, row.isFloat);

        const auto& range = param->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        EXPECT_FLOAT_EQ (range.interval, row.interval);
        // Skew is compared with a tolerance because it is derived from a centre value rather than
        // typed in exactly.
        EXPECT_NEAR (range.skew, row.skew, 1e-6);
        // Defaults only have to land within half a step of the grid. For example, the ratio
        // default 4.2144203 with interval 0.0001 passes within 0.00005.
        EXPECT_NEAR (param->convertFrom0to1 (param->getDefaultValue()), row.def, row.interval * 0.5f);
    }

    // Centre values at mid-travel.
    EXPECT_NEAR (p.apvts.getParameter (ATTACK_ID_07)->convertFrom0to1 (0.5f), 30.0f, 0.01f);
    // With skew 0.32691556, half travel maps to 0.5^(1/skew) ≈ 0.12 of the span. That gives 250 ×
    // 0.12 = 30 ms for attack and 2500 × 0.12 = 300 ms for release.
    EXPECT_NEAR (p.apvts.getParameter (RELEASE_ID_08)->convertFrom0to1 (0.5f), 300.0f, 0.01f);
    // With skew 0.23027414 the half-travel fraction is about 0.0493, so 15 + 19985 × 0.0493 ≈ 1000
    // Hz.
    EXPECT_NEAR (p.apvts.getParameter (FILTER_FREQ_ID_13)->convertFrom0to1 (0.5f), 1000.0f, 0.1f);
}

TEST (ProcessorParameters, RootPropertiesAfterConstruction)
{
    ZephTeskAudioProcessor p;
    const auto& s = p.apvts.state;
    EXPECT_EQ (s.getType(), juce::Identifier ("PARAMETERS"));

    // These properties must exist right after construction with these exact starting values,
    // before any preset or state is loaded.
    const std::pair<const char*, juce::var> expected[] = {
        { "INP_SLIDER_ID", false }, { "AHE_ON_OFF_ID", false }, { "AHE_ID", 0.0 }, { "SIDECHAIN_SET_ID", false },
        { "AUDITION_ID", false }, { "fZoomID", -24.0 }, { "inpMonitorForSC", false }, { "EDITOR_SCALE_ID", true },
        { "SHOW_GRAPH_ID", true }, { "IS_ALL_PRESET_VALUES_ID", true }, { "IsPresetOutOfChooser", false },
    };
    for (const auto& [key, value] : expected)
    {
        ASSERT_TRUE (s.hasProperty (key)) << key;
        EXPECT_EQ (s.getProperty (key), value) << key;
    }
    EXPECT_EQ ((int) s.getProperty ("INDEX_OF_CHOOSEN_PRESET_ID"), 1);
    // For these two properties only presence is checked, not the value.
    EXPECT_TRUE (s.hasProperty ("MONITOR_SPEED_ID"));
    EXPECT_TRUE (s.hasProperty ("PresetFile"));
}

//==============================================================================
TEST (ProcessorConversions, Table)
{
    using P = ZephTeskAudioProcessor;
    struct Case { const char* what; float got; float expected; float tolerance; };
    // A tolerance of 0 demands an exact result. The first case shows that 0.004 dB yields exactly
    // unity gain, while 0.01 dB gives 10^(0.01/20).
    const Case cases[] = {
        { "gain +0.004 dB", P::dbToGain (0.004f), 1.0f, 0.0f },
        { "gain 0.01 dB", P::dbToGain (0.01f), std::pow (10.0f, 0.0005f), 1e-7f },
        { "gain -6 dB", P::dbToGain (-6.0f), std::pow (10.0f, -0.3f), 1e-7f },
        { "gain 24 dB", P::dbToGain (24.0f), std::pow (10.0f, 1.2f), 1e-5f },
        { "ratio knob 0", P::ratioFromKnob (0.0f), 1.0f, 1e-6f },
        { "ratio knob 4.2144203", P::ratioFromKnob (4.2144203f), 4.0f, 1e-4f },
        { "ratio knob 7", P::ratioFromKnob (7.0f), 10.0f, 1e-4f },
        { "ratio knob 7.5", P::ratioFromKnob (7.5f), std::pow (10.0f, 1.96f * 7.5f - 13.72f) + 9.0f, 1e-3f },
        { "ratio knob 8 is infinite", P::ratioFromKnob (8.0f), 10000.0f, 0.0f },
        { "ratio knob 8.5", P::ratioFromKnob (8.5f), -10.0f, 1e-4f },
        { "ratio knob 9", P::ratioFromKnob (9.0f), -1.0f, 1e-5f },
        { "ratio knob 9.9", P::ratioFromKnob (9.9f), -0.1f, 1e-5f },
        { "hold knob 0.1", P::holdMsFromKnob (0.1f), 0.1f, 0.0f },
        { "hold knob 100", P::holdMsFromKnob (100.0f), 200.0f * std::pow (10.0f, 1.475f - 2.95f), 1e-3f },
        { "hold knob 200", P::holdMsFromKnob (200.0f), 200.0f, 1e-3f },
        { "wet 33.3 %", P::wetFromPercent (33.3f), 0.333f, 1e-7f },
        { "dry of 0.333", P::dryFromWet (0.333f), 0.667f, 1e-7f },
        { "wet 100 %", P::wetFromPercent (100.0f), 1.0f, 0.0f },
        { "dry of 1", P::dryFromWet (1.0f), 0.0f, 0.0f },
        { "threshold -96 dB", P::normalisedThreshold (-96.0f), 0.0f, 1e-6f },
        { "threshold -6 dB", P::normalisedThreshold (-6.0f), 1.0f - 6.0f / 96.0f, 1e-6f },
    };
    // Worked ratio values: knob 7 gives 10^(1.96 × 7 − 13.72) + 9 = 10^0 + 9 = 10. Knob 8 returns
    // the sentinel 10000, and knobs above 8 return negative ratios such as -10 at 8.5.
    for (const auto& c : cases)
        EXPECT_NEAR (c.got, c.expected, c.tolerance) << c.what;

    // Just above 8 the negative branch is infinite until its magnitude is within 99.99.
    EXPECT_EQ (P::ratioFromKnob (8.00001f), 10000.0f);
    // At 8.001 the magnitude 10^(18 − 16.002) ≈ 99.5 is within 99.99, so the finite negative value
    // applies. At 8.00001 it is 10^1.99998 ≈ 99.995, so the result stays 10000.
    EXPECT_NEAR (P::ratioFromKnob (8.001f), -std::pow (10.0f, 18.0f - 2.0f * 8.001f), 1e-3f);
}

TEST (ProcessorConversions, ModeIndex)
{
    struct Case { bool audition, lookAhead, midSide, feedback; int mode; };
    // Each row is audition, look-ahead, mid-side and feedback, followed by the expected mode.
    // Audition in plain stereo gives 2 whether or not feedback is set. Look-ahead moves the same
    // combinations to 6 and above; for example, mid-side with feedback is 4 without look-ahead and
    // 10 with it.
    const Case cases[] = {
        { false, false, false, false, 0 }, { false, false, false, true, 1 },
        { true, false, false, false, 2 }, { true, false, false, true, 2 },
        { false, false, true, false, 3 }, { false, false, true, true, 4 },
        { true, false, true, true, 5 },
        { false, true, false, false, 6 }, { false, true, false, true, 7 },
        { true, true, false, false, 8 },
        { false, true, true, false, 9 }, { false, true, true, true, 10 },
        { true, true, true, false, 11 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZephTeskAudioProcessor::modeIndex (c.audition, c.lookAhead, c.midSide, c.feedback), c.mode);
}

TEST (ProcessorConversions, ListenersFollowParametersAndProperties)
{
    ZephTeskAudioProcessor p;
    // The processor is prepared before the listeners are exercised, and processBlock is called on
    // it further down.
    p.prepareToPlay (48000.0, 512);

    setPlain (p, INP_ID_01, 0.005f); // snapped to the 0.01 dB grid
    // 0.01 × 0.05 equals 0.01 / 20, the amplitude conversion of the snapped 0.01 dB.
    EXPECT_FLOAT_EQ (p.inputGain.load(), std::pow (10.0f, 0.01f * 0.05f));

    setPlain (p, FBACK_ID_03, 1.0f);
    // Every parameter or tree property change recomputes processingMode, matching the modeIndex
    // table: feedback gives 1, adding mid-side 4, audition 5, and look-ahead 11.
    EXPECT_EQ (p.processingMode.load(), 1);
    setPlain (p, CHAN_TYPE_ID_16, 1.0f);
    EXPECT_EQ (p.processingMode.load(), 4);
    p.apvts.state.setProperty (AUDITION_ID, true, nullptr);
    EXPECT_EQ (p.processingMode.load(), 5);
    p.apvts.state.setProperty (LAHEAD_BUTTON_ID, true, nullptr);
    EXPECT_EQ (p.processingMode.load(), 11);

    // Routing of the input knob.
    setPlain (p, INP_ID_01, 6.0f);
    const float g = ZephTeskAudioProcessor::dbToGain (6.0f);
    // By default the input knob's gain feeds both the audio path and the detector.
    EXPECT_FLOAT_EQ (p.audioInputGain.load(), g);
    EXPECT_FLOAT_EQ (p.detectorInputGain.load(), g);
    p.apvts.state.setProperty (SC_SOURCE_ID, true, nullptr);
    EXPECT_FLOAT_EQ (p.audioInputGain.load(), g);
    // With SC_SOURCE_ID set, the detector input falls back to unity while the audio keeps the knob
    // gain.
    EXPECT_FLOAT_EQ (p.detectorInputGain.load(), 1.0f);
    p.apvts.state.setProperty (IN_SLID_TARGET_ID, true, nullptr);
    // With IN_SLID_TARGET_ID also set the roles swap: the audio runs at unity and the detector
    // gets the knob gain.
    EXPECT_FLOAT_EQ (p.audioInputGain.load(), 1.0f);
    EXPECT_FLOAT_EQ (p.detectorInputGain.load(), g);

    // The parameter keeps the filter type in its range; a value outside it that reaches the
    // block anyway keeps the previous filter pair.
    setPlain (p, FILTER_TYPE_ID_14, 1.0f);
    EXPECT_EQ (p.filterType.load(), 1);
    setPlain (p, FILTER_TYPE_ID_14, 7.0f);
    // The parameter's 0..2 range clamps 7 to 2 before the listener sees it.
    EXPECT_EQ (p.filterType.load(), 2);
    setPlain (p, FILTER_TYPE_ID_14, 1.0f);

    // Rate and block size are set on the processor before the block is rendered directly.
    p.setRateAndBufferSizeDetails (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    buffer.clear();
    p.processBlock (buffer, midi);
    // After filter type 1 is applied, the active set must be the band-pass pair.
    ASSERT_EQ (p.sideChainFilter.activeFilters, &p.sideChainFilter.bandPassFilters);

    for (int outside : { 3, -1, 7 })
    {
        // The atomic is written directly, past the parameter's clamping, and anyRampChanged is
        // raised with it. The band-pass pair chosen for type 1 must stay active for every
        // out-of-range value.
        p.filterType.store (outside);
        p.anyRampChanged.store (true);
        buffer.clear();
        p.processBlock (buffer, midi);
        EXPECT_EQ (p.sideChainFilter.activeFilters, &p.sideChainFilter.bandPassFilters) << outside;
    }

    // Switching off aims every fade ramp at unity and the wet ramp at 0.
    setPlain (p, ON_OFF_ID_21, 0.0f);
    EXPECT_FLOAT_EQ (p.wetRamp.target.load(), 0.0f);
    EXPECT_FLOAT_EQ (p.dryTarget.load(), 1.0f);
    EXPECT_FLOAT_EQ (p.outputRamp.target.load(), 1.0f);
    // Besides the ramp targets, switching off raises the bypass-fade request flag.
    EXPECT_TRUE (p.bypassFadeRequested.load());
}

TEST (ProcessorConversions, AutoReleaseFlagsTheEditorWithoutTouchingIt)
{
    ZephTeskAudioProcessor p;
    EXPECT_FALSE (p.releaseTextRefreshPending.load());
    setPlain (p, AUTO_REL_ID_09, 1.0f);
    EXPECT_TRUE (p.autoReleaseForGUI.load());
    // exchange(false) reads the flag and clears it, as a consumer of the flag would.
    EXPECT_TRUE (p.releaseTextRefreshPending.exchange (false));
    setPlain (p, AUTO_REL_ID_09, 1.0f);
    // Setting the same plain value again does not change the parameter, so no listener runs and
    // the flag stays clear.
    EXPECT_FALSE (p.releaseTextRefreshPending.load());
}

// The processing values that are no parameters reach the host only in the saved state: a change
// of one must tell the host that its project changed, or it may close without asking to save.
// Its own restore changes nothing it has not saved.
TEST (ProcessorConversions, ProcessingValuesThatAreNoParametersMarkTheHostsProjectChanged)
{
    // The id is held by reference to the identifier constants. The values mix bools with one
    // double, 25.0.
    struct Case { const juce::Identifier& id; juce::var value; };
    const Case cases[] { { IN_SLID_TARGET_ID, true }, { LAHEAD_BUTTON_ID, true }, { LAHEAD_SLIDER_ID, 25.0 },
                         { SC_SOURCE_ID, true }, { AUDITION_ID, true } };

    // saved receives the same five values without an undo manager, so its chunk differs from a
    // fresh processor's defaults.
    ZephTeskAudioProcessor p, saved;
    HostDisplay host;
    p.addListener (&host);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id.toString());
        host.stateChanges = 0;
        // The first change of each property must reach the host listener exactly once.
        p.apvts.state.setProperty (c.id, c.value, &p.undoManager);
        EXPECT_EQ (host.stateChanges, 1);
        // A ValueTree does not report setting a property to the value it already holds, so the
        // count stays at one.
        p.apvts.state.setProperty (c.id, c.value, &p.undoManager);
        EXPECT_EQ (host.stateChanges, 1) << "the same value again";
        saved.apvts.state.setProperty (c.id, c.value, nullptr);
    }

    // Undo is the user's change too.
    p.undoManager.beginNewTransaction();
    p.apvts.state.setProperty (LAHEAD_SLIDER_ID, 40.0, &p.undoManager);
    host.stateChanges = 0;
    // Undo moves LAHEAD_SLIDER_ID from 40 back to 25, and that must count as one change.
    p.undoManager.undo();
    EXPECT_EQ (host.stateChanges, 1);

    // The host's restore of a project whose five values all differ from the live ones.
    const auto fresh = saveState (saved);
    ZephTeskAudioProcessor restored;
    restored.addListener (&host);
    host.stateChanges = 0;
    restored.setStateInformation (fresh.getData(), (int) fresh.getSize());
    // Restoring a state must not count as a change, even though every one of the five values
    // differs.
    EXPECT_EQ (host.stateChanges, 0);
    // Mode 8 is audition with look-ahead, no mid-side and no feedback, the same as in the
    // modeIndex table.
    EXPECT_EQ (restored.processingMode.load(), 8);
    restored.apvts.state.setProperty (AUDITION_ID, false, nullptr);
    EXPECT_EQ (host.stateChanges, 1) << "a change after the restore";

    // host is destroyed before saved and p, so both processors must drop the pointer to it first.
    restored.removeListener (&host);
    p.removeListener (&host);
}

//==============================================================================
TEST (ProcessorBuses, LayoutsAcceptedAndRefused)
{
    using Set = juce::AudioChannelSet;
    ZephTeskAudioProcessor p;

    struct Case { Set in, out, sideChain; bool accepted; };
    // The main input must equal the output and be mono or stereo. The side chain may be disabled,
    // mono, stereo or 5.1.
    const Case cases[] = {
        { Set::mono(), Set::mono(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::disabled(), true },
        { Set::stereo(), Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), Set::create5point1(), true },
        { Set::mono(), Set::stereo(), Set::disabled(), false },
        { Set::stereo(), Set::mono(), Set::disabled(), false },
        { Set::create5point1(), Set::create5point1(), Set::disabled(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (p.isBusesLayoutSupported (mainLayout (c.in, c.out, c.sideChain)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();

    juce::AudioProcessor::BusesLayout noOutputs;
    noOutputs.inputBuses.add (Set::stereo());
    // A layout with no output bus is refused.
    EXPECT_FALSE (p.isBusesLayoutSupported (noOutputs));

    // Side chain declared, stereo and disabled.
    ASSERT_EQ (p.getBusCount (true), 2);
    // The side chain exists as input bus 1, is disabled after construction and defaults to stereo.
    EXPECT_FALSE (p.getBus (true, 1)->isEnabled());
    EXPECT_EQ (p.getBus (true, 1)->getDefaultLayout(), Set::stereo());
}

//==============================================================================
TEST (ProcessorPrepare, LookAheadLengthAndLatency)
{
    // The look-ahead length is a fifth of the rate, or 200 ms; for example, 48000 × 0.2 = 9600
    // samples.
    const std::pair<double, int> cases[] = { { 44100.0, 8820 }, { 48000.0, 9600 }, { 96000.0, 19200 }, { 22050.0, 4410 } };
    for (const auto& [rate, n] : cases)
    {
        ZephTeskAudioProcessor p;
        p.apvts.state.setProperty (LAHEAD_BUTTON_ID, true, nullptr);
        p.prepareToPlay (rate, 256);
        EXPECT_EQ (p.lookAheadLength, n) << rate;
        EXPECT_EQ (p.getLatencySamples(), n) << rate;
        EXPECT_EQ ((int) p.audioRing[0].size(), n);

        p.apvts.state.setProperty (LAHEAD_BUTTON_ID, false, nullptr);
        // Latency follows the look-ahead property without another prepareToPlay.
        EXPECT_EQ (p.getLatencySamples(), 0);
        p.apvts.state.setProperty (LAHEAD_BUTTON_ID, true, nullptr);
        EXPECT_EQ (p.getLatencySamples(), n);
    }

    ZephTeskAudioProcessor off;
    off.prepareToPlay (48000.0, 256);
    // Without look-ahead the reported latency is zero.
    EXPECT_EQ (off.getLatencySamples(), 0);
}

TEST (ProcessorPrepare, SameArgumentsReturnEarlyAndNewBlockSizeResetsPositions)
{
    ZephTeskAudioProcessor p;
    p.prepareToPlay (48000.0, 512);
    p.audioRing[0][5] = 0.25f;
    p.writeIndex[0] = 7;

    // 48000.2 rounds to the same rate and the block size is unchanged, so prepareToPlay returns
    // early and the ring's contents and write position survive.
    p.prepareToPlay (48000.2, 512); // same rounded rate
    EXPECT_EQ (p.writeIndex[0], 7);
    EXPECT_FLOAT_EQ (p.audioRing[0][5], 0.25f);

    p.prepareToPlay (48000.0, 256);
    // A new block size resets the write position, while the ring keeps its 9600 samples and their
    // contents.
    EXPECT_EQ (p.writeIndex[0], 0);
    EXPECT_EQ ((int) p.audioRing[0].size(), 9600);
    EXPECT_FLOAT_EQ (p.audioRing[0][5], 0.25f);
    // The second channel's gain planner is sized to the same 9600 samples, even though look-ahead
    // was never switched on.
    EXPECT_EQ (p.gainPlanner[1].length(), 9600);
}

TEST (ProcessorPrepare, MonoLayoutTurnsTheChannelSectionOffAndStereoBringsItBack)
{
    ZephTeskAudioProcessor p;
    setPlain (p, CHAN_TYPE_ID_16, 1.0f);
    setPlain (p, CH_LINK_ID_18, 1.0f);
    setPlain (p, CH_BALLANCE_ID_17, -12.0f);
    p.prepareToPlay (48000.0, 512);
    // With the default stereo layout the mid-side setting applies, so mode 3 is mid-side without
    // feedback.
    EXPECT_EQ (p.numChannels.load(), 2);
    EXPECT_EQ (p.processingMode.load(), 3);

    using Set = juce::AudioChannelSet;
    ASSERT_TRUE (p.setBusesLayout (mainLayout (Set::mono(), Set::mono())));
    p.prepareToPlay (48000.0, 512);

    // In mono the channel section is forced off: mid-side 0, no link, mode 0 and a balance target
    // of 0, while the parameters keep their values.
    EXPECT_EQ (p.numChannels.load(), 1);
    EXPECT_EQ (p.mainChannels.load(), 1);
    EXPECT_EQ (p.midSide.load(), 0);
    EXPECT_FALSE (p.channelLink.load());
    EXPECT_EQ (p.processingMode.load(), 0);
    EXPECT_FLOAT_EQ (p.balanceRamp.target.load(), 0.0f);

    // Changes while mono are kept for later.
    setPlain (p, CHAN_TYPE_ID_16, 0.0f);
    setPlain (p, CHAN_TYPE_ID_16, 1.0f);
    // Toggling mid-side while mono still leaves the effective value at 0.
    EXPECT_EQ (p.midSide.load(), 0);

    ASSERT_TRUE (p.setBusesLayout (mainLayout (Set::stereo(), Set::stereo())));
    p.prepareToPlay (48000.0, 512);
    // Returning to stereo restores mid-side, link and the -12 balance from the stored parameter
    // values.
    EXPECT_EQ (p.midSide.load(), 1);
    EXPECT_TRUE (p.channelLink.load());
    EXPECT_EQ (p.processingMode.load(), 3);
    EXPECT_FLOAT_EQ (p.balanceRamp.target.load(), -12.0f);
}

//==============================================================================
TEST (ProcessorConstruction, StartsFromTheDefaultPresetWithOneSnapshot)
{
    ZephTeskAudioProcessor p;
    // The diode reads -0.45 rather than its parameter default of -0.7, showing that construction
    // loads a preset over the defaults.
    EXPECT_NEAR (plainValue (p, DIODE_ID_12), -0.45f, 1e-6f);
    EXPECT_EQ (p.undoHistoryVT.snapshotsVT.size(), 1u);
    // The undo history holds one snapshot, and the current position points at it.
    EXPECT_TRUE (p.undoHistoryVT.currentSnapshotVT == p.undoHistoryVT.snapshotsVT.begin());

    for (const auto& child : p.apvts.state)
    {
        const auto id = child.getProperty ("id").toString();
        // Each parameter child must have a matching A/B slot entry with the same value.
        auto slot = p.abStateVT.getChildWithProperty ("id", id);
        ASSERT_TRUE (slot.isValid()) << id;
        EXPECT_NEAR ((double) slot.getProperty ("value"), (double) child.getProperty ("value"), 1e-6) << id;
    }
}

//==============================================================================
TEST (ProcessorStateChunk, ByteLayout)
{
    ZephTeskAudioProcessor p;
    const auto block = saveState (p);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    // The length field equals the block size minus 9 (8 header bytes and 1 closing zero), read as
    // little-endian.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = chunkText (block);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS ")) << text;
    EXPECT_TRUE (text.endsWith ("</PARAMETERS>"));
    // The XML is written on a single line, and each PARAM element puts its id attribute first.
    EXPECT_FALSE (text.containsChar ('\n'));
    EXPECT_EQ (text.indexOf ("<PARAM "), text.indexOf ("<PARAM id="));
}

TEST (ProcessorStateChunk, IncludesAChangeMadeJustBefore)
{
    ZephTeskAudioProcessor p;
    setPlain (p, THRESH_ID_04, -31.5f);
    // The saved chunk must already include a parameter change made just before saving.
    const auto xml = juce::parseXML (chunkText (saveState (p)));
    ASSERT_NE (xml, nullptr);
    auto* child = xml->getChildByAttribute ("id", "THRESHOLD_ID");
    ASSERT_NE (child, nullptr);
    EXPECT_NEAR (child->getDoubleAttribute ("value"), -31.5, 1e-6);
}

TEST (ProcessorStateChunk, RoundTripIntoAFreshInstance)
{
    ZephTeskAudioProcessor source;
    setPlain (source, THRESH_ID_04, -20.0f);
    setPlain (source, RATIO_ID_05, 7.0f);
    setPlain (source, FILTER_TYPE_ID_14, 1.0f);
    setPlain (source, FBACK_ID_03, 1.0f);
    source.apvts.state.setProperty (LAHEAD_BUTTON_ID, true, nullptr);
    source.apvts.state.setProperty (LAHEAD_SLIDER_ID, 12.5, nullptr);

    ZephTeskAudioProcessor target;
    const auto block = saveState (source);
    target.setStateInformation (block.getData(), (int) block.getSize());

    // Parameters come through the chunk within 1e-4 of their source values.
    for (auto* id : { &THRESH_ID_04, &RATIO_ID_05, &FILTER_TYPE_ID_14, &FBACK_ID_03 })
        EXPECT_NEAR (plainValue (target, *id), plainValue (source, *id), 1e-4f) << *id;
    EXPECT_TRUE ((bool) target.apvts.state.getProperty (LAHEAD_BUTTON_ID));
    EXPECT_NEAR ((double) target.apvts.state.getProperty (LAHEAD_SLIDER_ID), 12.5, 1e-6);
    EXPECT_TRUE (target.lookAheadOn.load());
    // Mode 7 is look-ahead with feedback in stereo, recomputed from the restored values.
    EXPECT_EQ (target.processingMode.load(), 7);

    // The A/B slot receives the restored values too.
    auto slot = target.abStateVT.getChildWithProperty ("id", THRESH_ID_04);
    EXPECT_NEAR ((double) slot.getProperty ("value"), -20.0, 1e-4);
}

TEST (ProcessorStateChunk, LowerCaseRootAndLengthPastTheDataAreAccepted)
{
    ZephTeskAudioProcessor p;
    const juce::String text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <parameters><PARAM id=\"THRESHOLD_ID\" value=\"-12.0\"/></parameters>";
    // The length field claims 1000 bytes past the real text, and loading still succeeds with a
    // lower-case root.
    const auto chunk = makeChunk (text, 1000);
    p.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_NEAR (plainValue (p, THRESH_ID_04), -12.0f, 1e-4f);
}

TEST (ProcessorStateChunk, DamagedOrHostileChunksChangeNothing)
{
    const juce::String valid = "<?xml version=\"1.0\"?> <PARAMETERS><PARAM id=\"THRESHOLD_ID\" value=\"-12.0\"/></PARAMETERS>";
    const juce::String billionLaughs =
        "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 \"&lol;&lol;&lol;&lol;\">]>"
        "<PARAMETERS><PARAM id=\"THRESHOLD_ID\" value=\"-12.0\"/><X a=\"&lol2;\"/></PARAMETERS>";

    struct Case { const char* what; juce::MemoryBlock chunk; };
    std::vector<Case> cases;
    // Cases cover: a bad magic, a zero length with the data present, a header only, non-XML text,
    // a preset-style root, entity declarations, non-finite values, unknown or missing ids, and XML
    // cut off at byte 40.
    cases.push_back ({ "wrong magic", makeChunk (valid, 0, "2CV!") });
    cases.push_back ({ "zero length", makeChunk (valid, -(int) valid.getNumBytesAsUTF8()) });
    cases.push_back ({ "exactly eight bytes", juce::MemoryBlock (makeChunk (valid).getData(), 8) });
    cases.push_back ({ "not xml", makeChunk ("this is not xml at all") });
    cases.push_back ({ "preset root", makeChunk ("<SavedParams><PARAM id=\"THRESHOLD_ID\" value=\"-12.0\"/></SavedParams>") });
    cases.push_back ({ "entity declarations", makeChunk (billionLaughs) });
    cases.push_back ({ "not finite", makeChunk ("<PARAMETERS><PARAM id=\"THRESHOLD_ID\" value=\"nan\"/><PARAM id=\"RATIO_ID\" value=\"inf\"/></PARAMETERS>") });
    cases.push_back ({ "unknown ids", makeChunk ("<PARAMETERS><PARAM id=\"NOT_A_PARAM\" value=\"3\"/><PARAM value=\"1\"/></PARAMETERS>") });
    cases.push_back ({ "truncated", juce::MemoryBlock (makeChunk (valid).getData(), 40) });

    for (auto& c : cases)
    {
        ZephTeskAudioProcessor p;
        // Threshold is moved to -30 first so that any partial load would show up as a change.
        setPlain (p, THRESH_ID_04, -30.0f);
        const auto before = p.apvts.copyState().createXml()->toString();
        const auto abBefore = p.abStateVT.createXml()->toString();

        p.setStateInformation (c.chunk.getData(), (int) c.chunk.getSize());

        EXPECT_NEAR (plainValue (p, THRESH_ID_04), -30.0f, 1e-4f) << c.what;
        // Ratio must still read its default of about 4.2144.
        EXPECT_NEAR (plainValue (p, RATIO_ID_05), 4.2144f, 1e-3f) << c.what;
        EXPECT_EQ (p.apvts.state.getNumChildren(), 21) << c.what;
        EXPECT_EQ (p.abStateVT.getChildWithProperty ("id", "NOT_A_PARAM").isValid(), false) << c.what;
        // The non-finite and unknown-id chunks are well-formed, so the whole tree is not compared
        // for them; only the values checked above must hold.
        if (juce::String (c.what) != "not finite" && juce::String (c.what) != "unknown ids")
        {
            EXPECT_EQ (p.apvts.copyState().createXml()->toString(), before) << c.what;
            EXPECT_EQ (p.abStateVT.createXml()->toString(), abBefore) << c.what;
        }
    }

    ZephTeskAudioProcessor p;
    // A null pointer and a bare four-byte magic must both return without changing anything or
    // failing; nothing is checked afterwards.
    p.setStateInformation (nullptr, 0);
    p.setStateInformation ("VC2!", 4);
}

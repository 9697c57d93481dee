#pragma once

#include "ZephCompressor.h"
#include "ZephGainPlanner.h"
#include "ZephParamListener.h"
#include "ZephRamp.h"
#include "ZephSideChainFilter.h"
#include "Processor/ZephMeterFeed.h"
#include "State/ZephValueTreeState.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class GainMonitors;
class ZephAudioVisualiser;

// A float parameter range; with a centre, the skew puts the centre at mid-travel.
struct ZephRange
{
    juce::NormalisableRange<float> range;

    ZephRange (float start, float end, float interval, float skew = 1.0f)
        : range (start, end, interval, skew) {}

    static ZephRange withCentre (float start, float end, float interval, float centre)
    {
        return { start, end, interval, (float) (std::log (0.5) / std::log ((centre - start) / (end - start))) };
    }
};

class ZephTeskAudioProcessor : public juce::AudioProcessor
{
public:
    // Snapshots of the state, one per preset change, that undo and redo of preset changes walk.
    class UndoHistoryVT : public juce::ChangeListener
    {
    public:
        UndoHistoryVT() = default;
        ~UndoHistoryVT() override = default;

        void changeListenerCallback (juce::ChangeBroadcaster* source) override;

        // Appends the snapshot (shared, not copied) and makes it current.
        void push_backVT (juce::ValueTree snapshot);

        std::deque<juce::ValueTree> snapshotsVT;
        std::deque<juce::ValueTree>::iterator currentSnapshotVT = snapshotsVT.end();
    };

    ZephTeskAudioProcessor();
    ~ZephTeskAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    void reset() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlock;
    // Host bypass keeps the look-ahead delay, so the latency the host compensates stays true.
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using AudioProcessor::processBlockBypassed;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    //==============================================================================
    // Conversions shared by the listeners and the tests.
    static float dbToGain (float dB);          // rounded to 0.01 dB first
    static float ratioFromKnob (float knob);   // 10000 stands for an infinite ratio
    static float holdMsFromKnob (float knob);
    static float wetFromPercent (float percent);
    static float dryFromWet (float wet);
    static float normalisedThreshold (float dB);
    static int modeIndex (bool audition, bool lookAhead, bool midSide, bool feedback);

    //==============================================================================
    // Audio path: written by the listeners (any thread), consumed by the block.
    ZephRamp audioInputRamp, detectorInputRamp, outputRamp, masterRamp, balanceRamp, thresholdRamp, wetRamp, lookAheadRamp;

    // The ramps the on/off switch fades.
    std::array<ZephRamp*, 5> fadeRamps() noexcept { return { &audioInputRamp, &detectorInputRamp, &outputRamp, &masterRamp, &wetRamp }; }
    std::atomic<float> dryTarget { 1.0f };   // companion of the wet ramp
    float dryCurrent = 1.0f;

    std::atomic<bool> anyRampChanged { false };
    bool anyRampActive = false;
    std::atomic<bool> processingActive { false };
    std::atomic<bool> bypassFadeRequested { false };
    bool bypassFadeActive = false;

    std::atomic<bool> coefficientsChanged { false };
    std::atomic<bool> followerChanged { false }, attackChanged { false }, releaseChanged { false },
                      holdChanged { false }, diodeChanged { false }, autoReleaseChanged { false };
    // Ratio and knee reach the audio gain computer through the block, so that its curve has
    // one writer (the audio thread) together with the threshold ramp.
    std::atomic<bool> curveChanged { false };
    std::atomic<bool> filterChanged { false };
    std::atomic<bool> modeChanged { false };
    std::atomic<int> processingMode { 0 };

    int lookAheadLength = 0;
    std::array<std::vector<float>, 2> audioRing, detectorRing;
    std::array<int, 2> writeIndex {}, leadIndex {};
    int lookAheadLead = 0;   // integer current value of lookAheadRamp
    int channelLead[2] { 0, 0 };
    float plannedGain[2] { 1.0f, 1.0f };
    std::array<ZephGainPlanner, 2> gainPlanner;

    //==============================================================================
    // Engine, audio thread only.
    // The mode routine, chosen when the mode changes. Its detector collect and per-channel
    // routines are bound into it at compile time (one instance per link and feedback
    // setting), so the sample loop makes no indirect call.
    using ProcessRoutine = void (ZephTeskAudioProcessor::*) (juce::AudioBuffer<float>&);

    // One step of every running ramp; the mode routines call it once per sample while
    // anyRampActive is set.
    void applyRamp() noexcept;
    // Whether any ramp, or the on/off fade, still runs.
    bool anyRampRuns() const noexcept;

    ProcessRoutine processRoutine = &ZephTeskAudioProcessor::peak_LR<false, false>;
    int detectorBusIndex = 0;
    int detectorChannels = 0;

    ZephSideChainFilter sideChainFilter;

    float balanceScale[2] { 1.0f, 1.0f };   // exponent applied to a linked gain
    float balanceGain[2] { 1.0f, 1.0f };    // factor applied to an unlinked detector
    float detectorLevel[2] { 0.0f, 0.0f };
    float channelGain[2] { 1.0f, 1.0f };
    float nextChannelGain[2] { 1.0f, 1.0f };
    float linkedGainMemory = 1.0f;
    float linkedPeak = 0.0f;
    float midSum = 0.0f, sideSum = 0.0f, wetMid = 0.0f, wetSide = 0.0f;

    // Frames for the meters and the level history. They live as long as the processor, so
    // the audio thread never writes into a display that is being destroyed; the displays
    // drain them on their refresh.
    GainMonitorsFeed gainMonitorsFeed;
    ZephAudioVisualiserFeed audioVisualiserFeed;

    ZephCompressor compressor;

    //==============================================================================
    // The history is declared before the undo manager so that it outlives the manager's
    // change broadcasts; it never has to unregister.
    UndoHistoryVT undoHistoryVT;
    juce::UndoManager undoManager;
    ZephValueTreeState apvts;
    juce::ValueTree abStateVT;
    std::vector<juce::ValueTree> copyStackVT;

    // The parameter-state object writes parameter changes into the live state on its timer, up
    // to half a second late. Whatever copies, compares or snapshots the live state, or starts an
    // undo step, calls this first, so that it sees the latest values and the undo manager files
    // a pending change under the gesture that made it.
    void flushParameterChanges();
    ZephCompressor graphCompressor;

    //==============================================================================
    // Parameter values, as the listeners store them.
    std::atomic<float> inputGain { 1.0f }, audioInputGain { 1.0f }, detectorInputGain { 1.0f };
    std::atomic<float> outputGain { 1.0f }, masterGain { 1.0f };
    std::atomic<float> thresholdDb { -6.0f };
    std::atomic<float> ratioValue { 1.0f }, kneeValue { 0.0f };
    std::atomic<float> attackTime { 0.0f }, releaseTime { 0.0f }, holdTime { 0.0f }, diodeValue { -1.0f };
    std::atomic<int> followerValue { 1 };
    std::atomic<bool> autoReleaseValue { false };
    std::atomic<float> filterFrequency { 15.0f };
    std::atomic<int> filterType { 0 };
    std::atomic<bool> filterOn { false };
    std::atomic<int> midSide { 0 };
    std::atomic<bool> channelLink { false }, feedbackOn { false };
    std::atomic<float> wetValue { 1.0f }, dryValue { 0.0f };
    std::atomic<bool> pluginOn { true };
    std::atomic<bool> inputSliderTarget { false };
    std::atomic<int> sideChainSource { 0 };
    std::atomic<bool> lookAheadOn { false }, auditionOn { false };
    std::atomic<float> lookAheadTime { 0.0f };
    std::atomic<bool> lookAheadTimeChanged { false };

    // The channel settings as the parameters hold them; they take effect only with two main
    // channels and are applied again whenever the channel count changes.
    std::atomic<bool> midSideSetting { false }, channelLinkSetting { false };
    std::atomic<float> balanceSetting { 0.0f };

    std::atomic<int> mainChannels { 2 };
    int outputChannels = 2;
    int preparedBlockSize = 1;
    int preparedSampleRate = 1;
    BusesLayout preparedLayout;

    //==============================================================================
    // Kept for the editor across editor instances.
    juce::File currentPresetFile;
    bool abToggleState = false;
    std::atomic<int> numChannels { 0 };
    std::atomic<bool> channelLinkForGUI { false };
    std::atomic<bool> autoReleaseForGUI { false };
    // Raised when the automatic release is switched; the editor refreshes the release text
    // on the message thread (the listener may run on the audio thread).
    std::atomic<bool> releaseTextRefreshPending { false };
    std::atomic<bool> inputMonitorForSC { false };
    std::atomic<float> graphZoom { -24.0f };
    std::atomic<float> graphGridStep { 6.0f };
    GainMonitors* gainMonitors = nullptr;
    std::atomic<bool> gainMonitorsActive { false };
    float monitorValues[2][3] {};
    ZephAudioVisualiser* audioVisualiser = nullptr;
    std::atomic<bool> audioVisualiserActive { false };
    float visualiserValues[3] { 0.0f, 0.0f, 1.0f };

    // A call into the open editor, whose controls belong to the message thread: made at once
    // there, and posted there from any other thread.
    struct MessageThreadCall : private juce::AsyncUpdater
    {
        explicit MessageThreadCall (std::function<void()> f) : call (std::move (f)) {}
        ~MessageThreadCall() override { cancelPendingUpdate(); }

        void run()
        {
            if (juce::MessageManager::existsAndIsCurrentThread())
                call();
            else
                triggerAsyncUpdate();
        }

    private:
        void handleAsyncUpdate() override { call(); }
        std::function<void()> call;
    };

    // Rebuilds the open editor after a bus-layout change, which may be prepared on another thread.
    MessageThreadCall editorRebuild { [this] { rebuildEditorNow(); } };

    // What a save from a thread other than the message thread writes. The live state belongs to
    // the message thread, which may be in the middle of a preset load or a restore: such a save
    // neither reads nor writes it, but takes the copy made once the message thread's last change
    // was complete, with the parameter values the host has set since from its own threads.
    class StateForOtherThreads : private juce::AsyncUpdater,
                                 private juce::ValueTree::Listener,
                                 private juce::AudioProcessorParameter::Listener
    {
    public:
        explicit StateForOtherThreads (ZephTeskAudioProcessor&);
        ~StateForOtherThreads() override;

        // Copies the live state; on the thread that last changed it.
        void update();
        juce::ValueTree copy() const;

    private:
        void handleAsyncUpdate() override { update(); }
        void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override { changed (tree); }
        void valueTreeChildAdded (juce::ValueTree& tree, juce::ValueTree&) override { changed (tree); }
        void valueTreeChildRemoved (juce::ValueTree& tree, juce::ValueTree&, int) override { changed (tree); }
        void valueTreeChildOrderChanged (juce::ValueTree& tree, int, int) override { changed (tree); }
        void changed (const juce::ValueTree&);
        void parameterValueChanged (int index, float newValue) override;
        void parameterGestureChanged (int, bool) override {}

        ZephTeskAudioProcessor& processor;
        const juce::Array<juce::RangedAudioParameter*>& parameters;   // the parameter state's
        std::unique_ptr<std::atomic<float>[]> latest;   // normalised, per parameter
        juce::CriticalSection lock;
        juce::ValueTree snapshot;
    };

    StateForOtherThreads stateForOtherThreads { *this };

    // Brings the open editor in step with a state the host restored.
    MessageThreadCall editorResync { [this] { resyncEditorNow(); } };

    // True while a restore from the host is writing its values into the live state.
    bool isRestoringState() const noexcept { return restoringState.load(); }

private:
    //==============================================================================
    // Block processing.
    void processSwitchedOff (juce::AudioBuffer<float>&) noexcept;
    void settleFades() noexcept;
    void updateCoefficients (float sampleRate) noexcept;
    void startRamps (int numSamples, float sampleRate) noexcept;
    void startDryCompanion (bool wetGliding) noexcept;
    void installRoutines() noexcept;
    void setChannelPointers (juce::AudioBuffer<float>&) noexcept;
    bool setDetectorPointers (juce::AudioBuffer<float>&) noexcept;
    void setBalance (float dB) noexcept;

    // Mode routines (modes 0 to 5).
    template <bool Linked, bool Feedback> void peak_LR (juce::AudioBuffer<float>&);
    void peak_LR_Audition (juce::AudioBuffer<float>&);
    template <bool Linked, bool Feedback> void peak_MS (juce::AudioBuffer<float>&);
    void peak_MS_Audition (juce::AudioBuffer<float>&);

    // Look-ahead mode routines (modes 6 to 11).
    template <bool Linked, bool Feedback> void ahead_LR (juce::AudioBuffer<float>&);
    void ahead_LR_Audition (juce::AudioBuffer<float>&);
    template <bool Linked, bool Feedback> void ahead_MS (juce::AudioBuffer<float>&);
    void ahead_MS_Audition (juce::AudioBuffer<float>&);
    template <bool Feedback> void collectLinked_LAH_LR() noexcept;
    template <bool Linked, bool Feedback> void aheadSample_LR (int sample) noexcept;
    template <bool Linked, bool Feedback> int aheadStretch_LR (int start, int offered) noexcept;
    template <bool Linked, bool Feedback> void aheadSample_MS (int sample) noexcept;
    template <bool Linked, bool Feedback> int aheadStretch_MS (int start, int offered) noexcept;
    template <typename F> void forRingPieces (int start, int n, F&& f) const noexcept;
    int aheadStretchLength (int offered) const noexcept;
    void aheadStoreDetector (int start, int n) noexcept;
    void advanceRing (int channel, int n) noexcept;
    void aheadSample_LR_Audition (int sample) noexcept;
    void aheadStretch_LR_Audition (int start, int n) noexcept;
    void aheadSample_MS_Audition (int sample) noexcept;
    int aheadStretch_MS_Audition (int start, int offered) noexcept;
    void aheadPlan (int n) noexcept;
    template <typename OneSample, typename Stretch> void aheadRun (int numSamples, OneSample&& oneSample, Stretch&& stretch) noexcept;
    template <typename At> void aheadLevels (int channel, int n, At&& at) const noexcept;
    template <typename F> void forGlidingLeads (int channel, int n, F&& f) const noexcept;

    // The ramps' current values; no sample of a stretch moves them.
    struct RampValues
    {
        float audio, wet, dry, output, master;
    };

    RampValues rampValues() const noexcept
    {
        return { audioInputRamp.current, wetRamp.current, dryCurrent, outputRamp.current, masterRamp.current };
    }

    // The values a left/right output takes, as lanes made once for a stretch: its loops then
    // read them, instead of making them again for every four samples.
    struct OutputLanes
    {
        ZephVec audio, wetOutput, dry, master;

        explicit OutputLanes (const RampValues& r) noexcept
            : audio (r.audio), wetOutput (r.wet * r.output), dry (r.dry), master (r.master) {}
    };
    template <bool Feedback> void collectLinked_LAH_MS() noexcept;

    // The delay alone (switched off, host bypass, no detector): the audio comes out N samples
    // late and the detector ring keeps the detector signal, or silence without one.
    void delayOnly (juce::AudioBuffer<float>&, bool feedTheMeters, bool readDetector) noexcept;
    // The delay alone with the detector of the selected source (switched off, host bypass).
    void delayWithDetector (juce::AudioBuffer<float>&, bool feedTheMeters) noexcept;
    float planGain (int channel) noexcept;
    void storeAndAdvance (int channel, float input, float detector) noexcept;
    // Switching the delay on starts it from silence instead of replaying old audio.
    void enterLookAhead (bool on) noexcept;
    // The planners restart after any stretch in which the delay ran without them, and first
    // plan the gains of the audio already between the output and the lead positions.
    template <bool MidSide, bool Linked, bool Feedback> void wakePlanners() noexcept;

    // Detector collect routines of the linked modes, once per sample before the channels;
    // <true> is the feedback form.
    template <bool Feedback> void collectLinked_LR (const int& sample) noexcept;
    template <bool Feedback> void collectLinked_MS (const int& sample) noexcept;

    // Per-channel routines of the unlinked modes; the left/right one returns the channel's
    // input sample, the mid/side one works for both channels when called for channel 0.
    template <bool Feedback> float unlinked_LR (const int& channel, const int& sample) noexcept;
    template <bool Feedback> void unlinkedPair_LR (int sample) noexcept;
    template <bool Feedback> void unlinked_MS (const int& channel, const int& sample) noexcept;
    float notUnlinked_LR (const int& channel, const int& sample) noexcept;

    // Samples one by one while a ramp runs, the rest of the block in stretches; with
    // ThresholdGlides, also while the threshold's glide is the only one running, and with
    // LeadUnread (routines that read no lead) while the lead's glide is.
    template <bool ThresholdGlides = false, bool LeadUnread = false, typename OneSample, typename Stretch>
    void runBlock (int numSamples, OneSample&& oneSample, Stretch&& stretch) noexcept;
    int glideThreshold (int offered) noexcept;

    // Whether `ramp` glides and no other ramp does, outside a bypass fade: the one case the
    // stretches take a glide along.
    bool glidesAlone (const ZephRamp& ramp) const noexcept;
    const float* thresholdGlide = nullptr;   // each sample's threshold in a stretch that glides it

    template <bool Linked, bool Feedback> void sample_LR (int sample) noexcept;
    template <bool Linked, bool Feedback> void sample_MS (int sample) noexcept;
    void sample_LR_Audition (int sample) noexcept;
    void sample_MS_Audition (int sample) noexcept;

    // The block-wise path, for stretches in which no ramp runs: each stage covers the whole
    // stretch (detector, gain computer, output, meters).
    static constexpr int stretchLength = 256;
    template <bool Linked, bool Feedback> void stretch_LR (int start, int n) noexcept;
    template <bool Linked, bool Feedback> void stretch_MS (int start, int n) noexcept;
    void stretch_LR_Audition (int start, int n) noexcept;
    void stretch_MS_Audition (int start, int n) noexcept;
    struct NoAlongside { void operator() (int, int) const noexcept {} };
    template <bool Linked, bool Feedback, bool Balanced = true> void stretchGains (int n, float hearing) noexcept;
    template <bool Linked, bool Feedback, bool Balanced = true, typename Alongside> bool stretchGains (int n, float hearing, Alongside&&) noexcept;
    template <bool Linked, bool Feedback, bool Balanced, typename LevelAt, typename Alongside>
    bool stretchGains (int n, float hearing, LevelAt&& levelAt, Alongside&&) noexcept;
    template <bool Linked> void stretchOutput_LR (int start, int n, bool written = false) noexcept;
    // Where a channel's output four and its meters go; `gains` is read unless Unity.
    struct OutputChannel_LR
    {
        float* x;
        float* meter;
        const float* gains;
    };
    template <bool Unity> static void outputFour_LR (const OutputChannel_LR&, bool meters, int i, int count, const OutputLanes&) noexcept;
    template <bool Feedback> bool fuseFilter() const noexcept;
    bool levelsReady = true;   // levelScratch holds the stretch's levels before its gains
    // The highest of a left/right stretch's levels and whether one is not a number, where its
    // detector pass found them (stretchGains hands them to the gain computer and forgets them).
    ZephVec stretchHighest { 0.0f };
    bool stretchLevelsKnown = false, stretchNotANumber = false;
    void detectorStretch (int start, int n, int channels, const float** y) noexcept;

    alignas (16) float filteredScratch[2][stretchLength] {};
    alignas (16) float levelScratch[2][stretchLength] {};
    alignas (16) float gainScratch[2][stretchLength] {};
    alignas (16) float meterScratch[2][stretchLength] {};
    alignas (16) float thresholdScratch[stretchLength] {};

    // While the lead's glide is the only one running, look-ahead stretches take it along:
    // the lead each sample's planner call sees, while leadGlides.
    int glideLead (int offered) noexcept;
    int stepLeads (int n, int* leads) noexcept;
    int leadScratch[stretchLength] {};
    bool leadGlides = false;

    // Shared pieces of the routines.
    float filteredDetector (int channel, int sample) noexcept;
    float detectorValue (int channel, int sample) noexcept;
    void splitMidSide (int sample) noexcept;
    void finishMidSide() noexcept;
    void writeMidSide (int sample, const float* gain) noexcept;
    void feedMeters (int channel, float inputLevel, float outputLevel, float gain) noexcept;

    // Per block: where the routines read and write, and what they feed.
    float* channelData[2] { nullptr, nullptr };
    const float* detectorData[2] { nullptr, nullptr };
    int blockChannels = 0;
    bool filterOnThisBlock = false;
    bool linkedThisBlock = false;
    bool metersThisBlock = false;
    bool visualiserThisBlock = false;
    bool meterShowsDetector = false;
    void beginMeterBlock (bool feeds, int numSamples) noexcept;
    float midSideHalf[2] { 0.0f, 0.0f };   // half detector values of the mid/side split

    int installedChannels = -1;     // channel count the routines were chosen for
    float dryEnd = 1.0f;            // dry value at the end of the running wet glide
    float coefficientRate = 0.0f;   // sample rate the coefficients and filters were made for
    bool thresholdSettled = false;  // the first block sets the threshold without a glide
    bool lookAheadLive = false;     // the installed routine runs the delay
    // Whether the delay ran without the planners since they last planned, and over what: only
    // the silence it starts from, or audio.
    enum class PlannerRest { none, overSilence, overAudio };
    PlannerRest plannerRest = PlannerRest::none;
    std::atomic<bool> delayStale { false };   // the host reset: the delay's contents are from before
    void restartDelayAfterReset() noexcept;

public:
    // Makes the history follow the undo manager. Change listeners may only be added on the
    // framework's message thread, which on Linux is not always the thread that constructs the
    // plug-in; the editor calls this again from the message thread.
    void listenToUndoHistory();

private:
    bool undoHistoryListening = false;

    void createListeners();
    void setRootProperties();
    void loadDefaultPreset();
    void updateInputRouting();
    void updateProcessingMode();

    // A processing value that is no parameter changed: the host learns that its project
    // changed, as it does from a parameter, unless the change is its own restore.
    void tellHostOfStateChange();
    std::atomic<bool> restoringState { false };
    template <typename Derive> void deriveFromSettings (Derive&&);
    static void holdSwitchedOff (ZephRamp&, float offTarget) noexcept;
    void followWhileOn (ZephRamp&, const std::atomic<float>& gain);
    std::atomic<unsigned> derivations { 0 };
    void applyChannelSettings();
    void rebuildEditorNow();
    void resyncEditorNow();
    juce::ValueTree::Listener* editorTreeListener();

    // Listener adapters last: destroyed first, each unregistering itself.
    std::vector<std::unique_ptr<ZephParamListener<float>>> floatListeners;
    std::vector<std::unique_ptr<ZephParamListener<bool>>> boolListeners;
    std::vector<std::unique_ptr<ZephParamListener<int>>> intListeners;
    std::vector<std::unique_ptr<ZephNA_ParamListener<bool>>> boolPropertyListeners;
    std::vector<std::unique_ptr<ZephNA_ParamListener<float>>> floatPropertyListeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZephTeskAudioProcessor)
};

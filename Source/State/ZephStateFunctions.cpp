/*
 * Copies the preset, editor and chooser value groups from one state tree into another, gives the
 * values of a tree read from XML their types, and compares the preset values of two trees. Each
 * parameter child is matched by its "id" property against a fixed rule table that gives either a
 * continuous range or an integer bound 0..upper. Values pass through readNumber and readBool, so
 * an absent or non-finite value falls back to a default. copy_AP_VT_state and
 * are_AP_VT_state_the_same judge parameter values by the same quantised measure, so a state just
 * copied in from a preset compares equal to that preset.
 */
#include "ZephStateFunctions.h"
#include "ZephPreferences.h"
#include "Processor/ZephConstants.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <vector>

namespace
{
    const juce::Identifier idKey { "id" };
    const juce::Identifier valueKey { "value" };
    // Type of a parameter child that copy_AP_VT_state creates when the destination has no child
    // with that id.
    const juce::Identifier paramType { "PARAM" };

    //==========================================================================
    // Reading values. Trees read from XML hold texts, so values go through the var conversions;
    // a value that is not a finite number ("nan", "inf") counts as missing.

    bool isNonFinite (const juce::var& v)
    {
        // A void var is not counted here, so callers test isVoid separately to tell "absent" from
        // "not a number".
        return ! v.isVoid() && ! std::isfinite ((double) v);
    }

    std::optional<double> readNumber (const juce::var& v)
    {
        if (v.isVoid() || isNonFinite (v))
            return {};
        return (double) v;
    }

    // Absent or non-finite gives the fallback; any other value uses the var's own bool conversion.
    bool readBool (const juce::var& v, bool fallback)
    {
        return v.isVoid() || isNonFinite (v) ? fallback : (bool) v;
    }

    float narrow (double v)
    {
        // Clamped before the cast so the cast never meets a double outside float's range: 1e300
        // becomes FLT_MAX.
        return (float) juce::jlimit ((double) -FLT_MAX, (double) FLT_MAX, v);
    }

    int truncateToInt (double v)
    {
        // Clamped to int's range, then the cast truncates toward zero: 2.9 gives 2, -2.9 gives -2,
        // 1e12 gives INT_MAX.
        return (int) juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(), v);
    }

    double throughFloat (double v)
    {
        // Rounds a double to the nearest float and back, so a stored double equals a float value:
        // 0.1 becomes 0.100000001490116….
        return (double) narrow (v);
    }

    // Products with 1000, computed in float, rounded half to even (held within int for
    // values that no parameter can take).
    int thousandths (float v)
    {
        // Example: 3.14159f gives 3141.59, which rounds to 3142.
        return (int) juce::jlimit (-2.0e9f, 2.0e9f, std::nearbyint (v * 1000.0f));
    }

    //==========================================================================
    // The parameters, in the order a copy tests an identifier.

    enum class Retype { toDouble, toBool, toInt };

    // One entry per known parameter: continuous ones are judged through range, the others through
    // 0..upper, and retype is the type REPAIR_AP_VT_STATE_TYPES gives the value.
    struct ParamRule
    {
        juce::String id;
        bool continuous;
        juce::NormalisableRange<float> range;   // continuous parameters
        int upper;                               // integer parameters: 0..upper
        Retype retype;
    };

    ParamRule continuousRule (const juce::String& id, float start, float end, float interval, float skew)
    {
        // The trailing false is the range's symmetric-skew flag; upper stays 0 because a
        // continuous rule never reads it.
        return { id, true, { start, end, interval, skew, false }, 0, Retype::toDouble };
    }

    ParamRule integerRule (const juce::String& id, int upper, Retype retype)
    {
        // The range stays default, since an integer rule is judged only by upper and retype.
        return { id, false, {}, upper, retype };
    }

    const std::vector<ParamRule>& paramRules()
    {
        // Built once, on the first call, and shared by every later lookup.
        static const std::vector<ParamRule> rules {
            continuousRule (INP_ID_01, -24.0f, 24.0f, 0.01f, 1.0f),
            continuousRule (OUT_ID_02, -24.0f, 24.0f, 0.01f, 1.0f),
            integerRule (FBACK_ID_03, 1, Retype::toBool),
            continuousRule (THRESH_ID_04, -60.0f, 0.0f, 0.01f, 1.0f),
            continuousRule (RATIO_ID_05, 0.0f, 9.9f, 0.0001f, 1.0f),
            continuousRule (KNEE_ID_06, 0.0f, 1.92f, 0.001f, 1.0f),
            continuousRule (ATTACK_ID_07, 0.0f, 250.0f, 0.001f, 0.32691556f),
            continuousRule (RELEASE_ID_08, 0.0f, 2500.0f, 0.001f, 0.32691556f),
            integerRule (AUTO_REL_ID_09, 1, Retype::toBool),
            continuousRule (HOLD_ID_10, 0.0f, 200.0f, 0.01f, 1.0f),
            integerRule (FOLLOWER_ID_11, 1, Retype::toInt),
            continuousRule (DIODE_ID_12, -1.0f, -0.4f, 0.01f, 1.0f),
            continuousRule (FILTER_FREQ_ID_13, 15.0f, 20000.0f, 0.1f, 0.23027414f),
            integerRule (FILTER_TYPE_ID_14, 2, Retype::toInt),
            integerRule (FILTER_ON_OFF_ID_15, 1, Retype::toBool),
            integerRule (CHAN_TYPE_ID_16, 1, Retype::toBool),
            continuousRule (CH_BALLANCE_ID_17, -96.0f, 96.0f, 0.01f, 1.0f),
            integerRule (CH_LINK_ID_18, 1, Retype::toBool),
            continuousRule (DRYWET_ID_19, 0.0f, 100.0f, 0.1f, 1.0f),
            continuousRule (MAST_ID_20, -24.0f, 24.0f, 0.01f, 1.0f),
            integerRule (ON_OFF_ID_21, 1, Retype::toBool),
        };
        return rules;
    }

    // Linear search that returns the first entry whose id matches; nullptr for an id the table
    // does not hold.
    const ParamRule* findRule (const juce::String& id)
    {
        for (const auto& rule : paramRules())
            if (rule.id == id)
                return &rule;
        return nullptr;
    }

    // A child without an id property reads as empty text; an invalid tree comes back when nothing
    // matches, which callers test with isValid.
    juce::ValueTree findChildById (const juce::ValueTree& tree, const juce::String& id)
    {
        for (const auto& child : tree)
            if (child.getProperty (idKey).toString() == id)
                return child;
        return {};
    }

    // What a parameter value becomes when it is copied in: clamped and passed through the range.
    float legalValue (const ParamRule& rule, float v)
    {
        // snapToLegalValue clamps to start..end and rounds to the interval; the round trip through
        // the normalised 0..1 form and the second snap make the result carry the float error of
        // that conversion. Example: -61 on the threshold's -60..0 range snaps to -60.
        const auto& range = rule.range;
        v = range.snapToLegalValue (v);
        return range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (v)));
    }

    int legalInt (const ParamRule& rule, double v)
    {
        // Truncates, then clamps: on the 0..2 rule 2.7 gives 2, 5 gives 2 and -1 gives 0.
        return juce::jlimit (0, rule.upper, truncateToInt (v));
    }

    // The one measure by which a copy decides to write and a comparison decides equality: a
    // value counts as what it would be copied in as, at a resolution of 0.001, or at the
    // parameter's own steps where they are finer (the ratio's: two of its settings within a
    // thousandth are still different settings). Judging both by the same measure keeps a
    // freshly loaded preset equal to the state it was loaded into.
    int quantised (const ParamRule& rule, double v)
    {
        // An integer parameter is judged by its legal integer alone.
        if (! rule.continuous)
            return legalInt (rule, v);

        const auto legal = legalValue (rule, narrow (v));
        const auto& range = rule.range;

        // Only the ratio's 0.0001 interval is finer than 0.001, so it counts steps from the start:
        // 1.23456 snaps to 1.2346 and gives 12346. The attack's 0.001 interval goes to
        // thousandths: 12.3456 snaps to 12.346 and gives 12346.
        if (range.interval > 0.0f && range.interval < 0.001f)
            return (int) std::lround ((legal - range.start) / range.interval);

        return thousandths (legal);
    }

    //==========================================================================
    // Root value groups, read whole before anything is written.

    struct PresetRootValues
    {
        bool inputSliderTarget, lookAheadOn;
        double lookAheadTime;
        bool sideChainSource, audition;

        // Missing or non-finite flags read false and a missing look-ahead time reads 0; the time
        // is passed through float like the parameters.
        explicit PresetRootValues (const juce::ValueTree& src)
            : inputSliderTarget (readBool (src.getProperty (IN_SLID_TARGET_ID), false)),
              lookAheadOn (readBool (src.getProperty (LAHEAD_BUTTON_ID), false)),
              lookAheadTime (throughFloat (readNumber (src.getProperty (LAHEAD_SLIDER_ID)).value_or (0.0))),
              sideChainSource (readBool (src.getProperty (SC_SOURCE_ID), false)),
              audition (readBool (src.getProperty (AUDITION_ID), false))
        {
        }

        // These go through the caller's undo manager and reach every listener, whereas the
        // parameter writes in copy_AP_VT_state skip one listener and bypass undo.
        void writeTo (juce::ValueTree& dst, juce::UndoManager* undoManager) const
        {
            dst.setProperty (IN_SLID_TARGET_ID, inputSliderTarget, undoManager);
            dst.setProperty (LAHEAD_BUTTON_ID, lookAheadOn, undoManager);
            dst.setProperty (LAHEAD_SLIDER_ID, lookAheadTime, undoManager);
            dst.setProperty (SC_SOURCE_ID, sideChainSource, undoManager);
            dst.setProperty (AUDITION_ID, audition, undoManager);
        }
    };

    // Editor settings from a file or a chunk are held to the preferences file's valid ranges,
    // so no later size, zoom or speed computation sees a degenerate value.
    double editorSetting (const juce::ValueTree& src, const juce::String& key, double fallback, float lowest, float highest)
    {
        // An absent or non-finite value gives the fallback unclamped; any other value is narrowed
        // to float and clamped: a zoom of 1e9 becomes graphZoomMax.
        const auto v = readNumber (src.getProperty (key));
        return v ? (double) juce::jlimit (lowest, highest, narrow (*v)) : fallback;
    }

    struct EditorSettings
    {
        // Left empty when the source lacks the property, so writeTo leaves the destination's own
        // value as it was.
        std::optional<bool> ownSettings;
        bool monitorForSC;
        double scale;
        bool showGraph;
        double monitorSpeed, zoom, height;

        explicit EditorSettings (const juce::ValueTree& src)
        {
            using namespace ZephPreferenceRanges;

            // hasProperty is tested because a missing property reads as void, which isNonFinite
            // lets through and which would convert to false.
            if (const auto& own = src.getProperty (GUI_SETTING_FOR_INSTANCE_ID); src.hasProperty (GUI_SETTING_FOR_INSTANCE_ID) && ! isNonFinite (own))
                ownSettings = (bool) own;

            monitorForSC = readBool (src.getProperty (IN_MON_SRC_ID), false);
            // A missing scale reads 1.0 and is only passed through float, not held to a range.
            scale = throughFloat (readNumber (src.getProperty (EDITOR_SCALE_ID)).value_or (1.0));
            showGraph = readBool (src.getProperty (SHOW_GRAPH_ID), true);
            monitorSpeed = editorSetting (src, MON_SPEED_ID, 40.0, monitorSpeedMin, monitorSpeedMax);
            zoom = editorSetting (src, GRAPH_ZOOM_ID, -24.0, graphZoomMin, graphZoomMax);
            height = editorSetting (src, PLUGIN_HEIGHT_ID, 446.0, pluginHeightMin, pluginHeightMax);
        }

        // Every write skips the excluded listener and bypasses undo.
        void writeTo (juce::ValueTree& dst, juce::ValueTree::Listener* excluded) const
        {
            if (ownSettings)
                dst.setPropertyExcludingListener (excluded, GUI_SETTING_FOR_INSTANCE_ID, *ownSettings, nullptr);

            dst.setPropertyExcludingListener (excluded, IN_MON_SRC_ID, monitorForSC, nullptr);
            dst.setPropertyExcludingListener (excluded, EDITOR_SCALE_ID, scale, nullptr);
            dst.setPropertyExcludingListener (excluded, SHOW_GRAPH_ID, showGraph, nullptr);
            dst.setPropertyExcludingListener (excluded, MON_SPEED_ID, monitorSpeed, nullptr);
            dst.setPropertyExcludingListener (excluded, GRAPH_ZOOM_ID, zoom, nullptr);
            dst.setPropertyExcludingListener (excluded, PLUGIN_HEIGHT_ID, height, nullptr);
        }
    };
}

//==============================================================================
void copy_AP_VT_state (juce::ValueTree& dst, const juce::ValueTree& src,
                       juce::ValueTree::Listener* listener, juce::UndoManager* undoManager)
{
    // An invalid tree on either side makes the copy do nothing.
    if (! dst.isValid() || ! src.isValid())
        return;

    // Root values are read whole, then written, before any parameter child is touched.
    PresetRootValues (src).writeTo (dst, undoManager);

    for (int i = 0; src.isValid() && i < src.getNumChildren(); ++i)
    {
        const auto child = src.getChild (i);
        const auto id = child.getProperty (idKey).toString();
        // Source children are walked in their own order; each is matched by id against the rule
        // table.
        const auto* rule = findRule (id);

        // Unknown or empty ids never reach the live state.
        if (rule == nullptr)
            continue;

        // A known id missing from the destination gets a new child, appended without undo, which
        // then always receives the value.
        auto target = findChildById (dst, id);

        if (! target.isValid())
        {
            target = juce::ValueTree (paramType);
            target.setProperty (idKey, id, nullptr);
            dst.appendChild (target, nullptr);
        }

        // An absent or non-finite source value is copied as 0, which the range then clamps (0 on
        // the threshold's -60..0 range stays 0).
        const auto newValue = readNumber (child.getProperty (valueKey)).value_or (0.0);
        // Empty when the destination holds no finite number, in which case the value is always
        // written.
        const auto oldValue = readNumber (target.getProperty (valueKey));
        juce::var toWrite;

        if (rule->continuous)
        {
            const auto legal = legalValue (*rule, narrow (newValue));

            // Both measures must agree to skip. The raw old value is compared with the legal new
            // one, so an old threshold of -70 against a new -70 (legal -60) gives -70000 against
            // -60000 and is written. A ratio moving from 1.2341 to 1.2344 has equal thousandths,
            // 1234, but its quantised steps 12341 and 12344 differ, so it is written too.
            if (oldValue && thousandths (narrow (*oldValue)) == thousandths (legal)
                && quantised (*rule, *oldValue) == quantised (*rule, newValue))
                continue;
            toWrite = (double) legal;
        }
        else
        {
            // The old value is truncated, not clamped: an old 1.0 against a new 1.9 on a 0..1 rule
            // both give 1, so nothing is written.
            const auto newInt = legalInt (*rule, newValue);
            if (oldValue && truncateToInt (*oldValue) == newInt)
                continue;
            toWrite = newInt;
        }

        // Written without undo and without telling the one listener passed in.
        target.setPropertyExcludingListener (listener, valueKey, toWrite, nullptr);
    }
}

void copy_GUI_VT_state (juce::ValueTree& dst, const juce::ValueTree& src,
                        juce::ValueTree::Listener* listener, juce::UndoManager*)
{
    if (! dst.isValid() || ! src.isValid())
        return;

    // Only the editor settings are copied; the undo manager argument is not used.
    EditorSettings (src).writeTo (dst, listener);
}

void copy_CB_VT_state (juce::ValueTree& dst, const juce::ValueTree& src,
                       juce::ValueTree::Listener* listener, juce::UndoManager*)
{
    if (! dst.isValid() || ! src.isValid())
        return;

    // Defaults when absent or non-finite: all preset values true, index 1, not out of the chooser.
    const bool allPresetValues = readBool (src.getProperty (IS_ALL_PRESET_VALUES_ID), true);
    // The index is truncated to an int, then stored as a double that passed through float: 3.7
    // becomes 3.0.
    const double index = throughFloat (truncateToInt (readNumber (src.getProperty (INDEX_OF_CHOOSEN_PRESET_ID)).value_or (1.0)));
    const bool outOfChooser = readBool (src.getProperty (IS_PRESET_OUT_OF_CHOOSER_ID), false);
    // A missing name gives PRESET_NAME_DEF; any other value is stored as its text.
    const auto presetName = src.getProperty (PRESET_NAME_ID, PRESET_NAME_DEF).toString();

    // All four writes skip the listener and bypass undo.
    dst.setPropertyExcludingListener (listener, IS_ALL_PRESET_VALUES_ID, allPresetValues, nullptr);
    dst.setPropertyExcludingListener (listener, INDEX_OF_CHOOSEN_PRESET_ID, index, nullptr);
    dst.setPropertyExcludingListener (listener, IS_PRESET_OUT_OF_CHOOSER_ID, outOfChooser, nullptr);
    dst.setPropertyExcludingListener (listener, PRESET_NAME_ID, presetName, nullptr);
}

void REPAIR_AP_VT_STATE_TYPES (juce::ValueTree& tree)
{
    // Reads come from a copy, so every value read is the one from XML while the tree itself is
    // rewritten in place.
    const auto original = tree.createCopy();

    // The root groups are rewritten with typed values, and the editor settings are also clamped to
    // their ranges.
    PresetRootValues (original).writeTo (tree, nullptr);
    EditorSettings (original).writeTo (tree, nullptr);

    for (const auto& child : original)
    {
        const auto id = child.getProperty (idKey).toString();
        const auto* rule = findRule (id);
        auto target = findChildById (tree, id);

        // Children with ids outside the rule table keep their values as read.
        if (rule == nullptr || ! target.isValid())
            continue;

        const auto& value = child.getProperty (valueKey);
        // A missing or non-finite value becomes 0 for the number cases.
        const auto number = readNumber (value).value_or (0.0);

        // Retyping does not clamp: a filter type read as 7.8 becomes the int 7, and a ratio of 50
        // stays 50.0.
        switch (rule->retype)
        {
            case Retype::toDouble: target.setProperty (valueKey, throughFloat (number), nullptr); break;
            case Retype::toInt:    target.setProperty (valueKey, truncateToInt (number), nullptr); break;
            // The bool case reads the raw var, so a missing or non-finite value becomes false.
            case Retype::toBool:   target.setProperty (valueKey, readBool (value, false), nullptr); break;
        }
    }
}

bool are_AP_VT_state_the_same (juce::ValueTree& a, const juce::ValueTree& b)
{
    // These four flags are compared as the stored vars, with no conversion.
    for (const auto* key : { &IN_SLID_TARGET_ID, &LAHEAD_BUTTON_ID, &SC_SOURCE_ID, &AUDITION_ID })
        if (a.getProperty (*key) != b.getProperty (*key))
            return false;

    // Compared in thousandths after narrowing; a missing time reads 0, so it equals a stored
    // 0.0004.
    const auto lookAhead = [] (const juce::ValueTree& t)
    {
        return thousandths (narrow (readNumber (t.getProperty (LAHEAD_SLIDER_ID)).value_or (0.0)));
    };

    if (lookAhead (a) != lookAhead (b))
        return false;

    // Only the children of a are walked, so a known id present in b alone does not make the trees
    // differ.
    for (const auto& child : a)
    {
        const auto id = child.getProperty (idKey).toString();
        const auto* rule = findRule (id);

        // A copy never brings other ids into a state, so they play no part here either.
        if (rule == nullptr)
            continue;

        const auto other = findChildById (b, id);

        // A known id of a with no child in b makes the trees differ.
        if (! other.isValid())
            return false;

        // Missing values read 0 on either side before both are quantised by their rule.
        if (quantised (*rule, readNumber (child.getProperty (valueKey)).value_or (0.0))
            != quantised (*rule, readNumber (other.getProperty (valueKey)).value_or (0.0)))
            return false;
    }

    // Example: a stored ratio of 1.23456 and a copied-in 1.2346 both quantise to 12346, so they
    // count as equal.
    return true;
}

/*
 * Tests the preset copy, repair and compare functions directly on small value trees, with no
 * processor involved. A source tree is copied into a destination, or repaired in place, and the
 * test then checks the resulting property values and their types. A Recorder attached as a
 * listener captures which properties changed and how many children were added, so tests can check
 * that writes happen only on a real change and skip an excluded listener. The compare tests use
 * the same clamping, grid and typing rules as the copy, which is what lets a freshly copied preset
 * compare equal to the state it was copied into.
 */
#include "StateTestHelpers.h"

#include "State/ZephFactoryPresets.h"
#include "State/ZephStateFunctions.h"

#include <cmath>

using namespace StateTest;

namespace
{
    // A void var marks a value as absent in the case tables below.
    const juce::var none;

    // Checks the type as well as the value. An int expected value requires an int, compared
    // exactly. Anything else requires a double within 1e-6 × max(1, |e|); for an expected -35.29
    // the tolerance is about 3.5e-5.
    void expectValue (const juce::var& actual, const juce::var& expected, const juce::String& what)
    {
        SCOPED_TRACE (what.toStdString());
        if (expected.isInt())
        {
            EXPECT_TRUE (actual.isInt()) << actual.toString();
            EXPECT_EQ ((int) actual, (int) expected);
        }
        else
        {
            EXPECT_TRUE (actual.isDouble()) << actual.toString();
            const double e = expected;
            EXPECT_NEAR ((double) actual, e, 1.0e-6 * juce::jmax (1.0, std::abs (e)));
        }
    }
}

//==============================================================================
TEST (CopyPresetValues, ClampsSnapsAndTypesEveryKindOfParameter)
{
    // stored is the destination's value before the copy (void means the destination has no such
    // child), source is the value copied in, and expected is the typed result.
    struct Case { const char* id; juce::var stored; juce::var source; juce::var expected; };

    // Out-of-range sources are clamped; for example, a threshold of 5 becomes 0 and a filter type
    // of 7 becomes 2. A missing source writes a fixed value rather than keeping the stored one,
    // such as 15 for a stored filter frequency of 1000. Numeric text is parsed, snapped and typed,
    // so "1.0" becomes the int 1. A non-finite stored value is simply overwritten.
    const Case cases[] {
        { "THRESHOLD_ID",   -6.0,   5.0,                  0.0 },
        { "DIODE_ID",       -0.7,   -2.0,                 -1.0 },
        { "RATIO_ID",       4.0,    20.0,                 (double) 9.9f },
        { "FILTER_TYPE_ID", 0,      7,                    2 },
        { "FILTER_TYPE_ID", 2,      -3,                   0 },
        { "MASTER_ID",      3.0,    none,                 0.0 },
        { "DIODE_ID",       -0.7,   none,                 (double) -0.4f },
        { "FILTER_FREQ_ID", 1000.0, none,                 15.0 },
        { "RATIO_ID",       1.0,    4.214420318603516,    (double) 4.2144f },
        { "KNEE_ID",        none,   "0.4860000312328339", (double) 0.486f },
        { "FILTER_FREQ_ID", 15.0,   "1000.04",            1000.0 },
        { "ATTACK_ID",      10.0,   "30",                 30.0 },
        { "FOLLOWER_ID",    0,      "1.0",                1 },
        { "ON_OFF_ID",      1,      "0.0",                0 },
        { "AUTO_REL_ID",    0,      "1",                  1 },
        // Not a finite number: counts as missing.
        { "THRESHOLD_ID",   -6.0,   "nan",                0.0 },
        { "INPUT_ID",       3.0,    "inf",                0.0 },
        { "HOLD_ID",        5.0,    "-inf",               0.0 },
        { "CH_LINK_ID",     1,      "nan",                0 },
        { "THRESHOLD_ID",   "nan",  -6.0,                 -6.0 },
    };

    for (const auto& c : cases)
    {
        // When no stored value is given, the destination lacks the child, so the copy has to
        // append it.
        auto dst = c.stored.isVoid() ? makeTree ({}) : makeTree ({ { c.id, c.stored } });
        const auto src = makeTree ({ { c.id, c.source } });

        copy_AP_VT_state (dst, src, nullptr, nullptr);

        expectValue (paramValue (dst, c.id), c.expected, juce::String (c.id) + " from " + c.source.toString());
    }
}

TEST (CopyPresetValues, WritesOnlyWhatDiffersAtOneThousandth)
{
    // The threshold sits on a 0.01 grid. -12.3149 snaps to -12.31, which differs from -12.3 by
    // more than a thousandth, so it is written and listeners hear it. -12.3006 snaps to -12.30 and
    // nothing is written.
    struct Case { double source; double expected; bool heard; };

    const Case cases[] {
        { -12.3004, (double) -12.3f, false },
        { -12.3006, (double) -12.3f, false },   // lands on the same point of the 0.01 grid
        { -12.3149, (double) -12.31f, true },
    };

    for (const auto& c : cases)
    {
        auto dst = makeTree ({ { THRESH_ID_04, (double) -12.3f } });
        // The Recorder collects the property changes, parameter ids and child additions that the
        // destination reports.
        Recorder heard;
        dst.addListener (&heard);

        copy_AP_VT_state (dst, makeTree ({ { THRESH_ID_04, c.source } }), nullptr, nullptr);

        expectValue (paramValue (dst, THRESH_ID_04), c.expected, juce::String (c.source));
        EXPECT_EQ (! heard.paramIds.empty(), c.heard) << c.source;
    }
}

// Ratio steps smaller than a thousandth are still written; 4.2142 against 4.2144 is a change of
// only 0.0002. A source that rounds to the same float step as the stored value, such as 4.21442,
// writes nothing. A stored value that is off the grid but on the same step is left exactly as it
// was.
TEST (CopyPresetValues, RatioStepsFinerThanAThousandthAreCopied)
{
    struct Case { juce::var stored; double source; double expected; bool heard; };

    const Case cases[] {
        { (double) 4.2144f,    4.2142,            (double) 4.2142f, true },
        { (double) 4.2144f,    4.2146,            (double) 4.2146f, true },
        { (double) 8.0001f,    8.0,               8.0,              true },
        { (double) 4.2144f,    4.21442,           (double) 4.2144f, false },   // the same step
        { 4.214420318603516,   4.2144,            4.214420318603516, false },  // off the grid, on the same step
    };

    for (const auto& c : cases)
    {
        auto dst = makeTree ({ { RATIO_ID_05, c.stored } });
        Recorder heard;
        dst.addListener (&heard);

        copy_AP_VT_state (dst, makeTree ({ { RATIO_ID_05, c.source } }), nullptr, nullptr);

        expectValue (paramValue (dst, RATIO_ID_05), c.expected, juce::String (c.source));
        EXPECT_EQ (! heard.paramIds.empty(), c.heard) << c.source;
    }
}

TEST (CopyPresetValues, CopyingEqualValuesIsSilent)
{
    const auto preset = treeFromXml (ZEPH_DEFAULT_PRESET_XML);
    juce::ValueTree dst (ZEPH_TESK_APVTS_IDENTIFIER);
    copy_AP_VT_state (dst, preset, nullptr, nullptr);

    Recorder heard;
    dst.addListener (&heard);
    // Copying from the preset again, and then from the tree's own copy, must both find every value
    // already equal.
    copy_AP_VT_state (dst, preset, nullptr, nullptr);
    copy_AP_VT_state (dst, dst.createCopy(), nullptr, nullptr);

    EXPECT_TRUE (heard.properties.empty());
    EXPECT_EQ (heard.childrenAdded, 0);
}

TEST (CopyPresetValues, RootValuesReachEveryListenerParameterWritesSkipTheExcludedOne)
{
    // The root values below are each written and heard, even though the source sets only the
    // look-ahead time and audition. Root values missing from the source are written with defaults;
    // for example, the in-slider target becomes false.
    auto dst = makeTree ({ { THRESH_ID_04, -6.0 }, { FOLLOWER_ID_11, 1 } });
    auto src = makeTree ({ { THRESH_ID_04, -20.0 }, { FOLLOWER_ID_11, 0 } });
    src.setProperty (LAHEAD_SLIDER_ID, "14.7", nullptr);
    src.setProperty (AUDITION_ID, "1", nullptr);

    Recorder excluded, other;
    dst.addListener (&excluded);
    dst.addListener (&other);

    copy_AP_VT_state (dst, src, &excluded, nullptr);

    for (const auto* key : { &IN_SLID_TARGET_ID, &LAHEAD_BUTTON_ID, &LAHEAD_SLIDER_ID, &SC_SOURCE_ID, &AUDITION_ID })
    {
        EXPECT_TRUE (excluded.heard (*key)) << *key;
        EXPECT_TRUE (other.heard (*key)) << *key;
    }

    // Parameter value writes skip the excluded listener entirely. Every other listener hears them
    // in child order.
    EXPECT_FALSE (excluded.heard (valueKey));
    EXPECT_EQ (other.paramIds, (std::vector<juce::String> { THRESH_ID_04, FOLLOWER_ID_11 }));

    // Root values are typed: bools, and the look-ahead time through a float.
    EXPECT_TRUE (dst.getProperty (AUDITION_ID).isBool());
    EXPECT_TRUE ((bool) dst.getProperty (AUDITION_ID));
    EXPECT_FALSE ((bool) dst.getProperty (IN_SLID_TARGET_ID));
    // The text "14.7" is stored through a float, so the result is 14.7f widened to double.
    EXPECT_EQ ((double) dst.getProperty (LAHEAD_SLIDER_ID), (double) 14.7f);
}

TEST (CopyPresetValues, OnlyTheRootWritesGoThroughTheUndoManager)
{
    auto dst = makeTree ({ { THRESH_ID_04, -6.0 } });
    auto src = makeTree ({ { THRESH_ID_04, -30.0 } });
    src.setProperty (SC_SOURCE_ID, true, nullptr);

    juce::UndoManager undoManager;
    // The root value is written through the undo manager, while the parameter value is written
    // without it. A single undo therefore removes the sidechain value, which did not exist before
    // the copy, and leaves the threshold at -30.
    copy_AP_VT_state (dst, src, nullptr, &undoManager);
    ASSERT_TRUE ((bool) dst.getProperty (SC_SOURCE_ID));

    undoManager.undo();

    EXPECT_FALSE (dst.hasProperty (SC_SOURCE_ID));
    EXPECT_EQ ((double) paramValue (dst, THRESH_ID_04), -30.0);
}

TEST (CopyPresetValues, MissingChildrenAreAppendedInSourceOrderAndUnknownIdsAreSkipped)
{
    juce::ValueTree dst (ZEPH_TESK_APVTS_IDENTIFIER);
    // An unknown id, an empty id and the child without an id added below are all skipped. The
    // three real parameters are appended in source order, each heard as one child addition.
    auto src = makeTree ({ { THRESH_ID_04, -10.0 }, { "NOT_A_PARAMETER", 1.0 }, { ATTACK_ID_07, 20.0 },
                           { "", 2.0 }, { INP_ID_01, 1.5 } });
    juce::ValueTree withoutId ("PARAM");
    withoutId.setProperty (valueKey, 3.0, nullptr);
    src.appendChild (withoutId, nullptr);

    Recorder heard;
    dst.addListener (&heard);
    copy_AP_VT_state (dst, src, nullptr, nullptr);

    ASSERT_EQ (dst.getNumChildren(), 3);
    EXPECT_EQ (dst.getChild (0).getProperty (idKey).toString(), THRESH_ID_04);
    EXPECT_EQ (dst.getChild (1).getProperty (idKey).toString(), ATTACK_ID_07);
    EXPECT_EQ (dst.getChild (2).getProperty (idKey).toString(), INP_ID_01);
    EXPECT_EQ ((double) paramValue (dst, ATTACK_ID_07), 20.0);
    EXPECT_EQ (heard.childrenAdded, 3);
}

TEST (CopyPresetValues, InvalidTreesChangeNothing)
{
    auto dst = makeTree ({ { THRESH_ID_04, -6.0 } });
    // An invalid source, or an invalid destination, makes every copy a no-op. The destination
    // therefore ends with no root properties, and its threshold is unchanged.
    copy_AP_VT_state (dst, juce::ValueTree(), nullptr, nullptr);
    juce::ValueTree invalid;
    copy_AP_VT_state (invalid, dst, nullptr, nullptr);
    copy_GUI_VT_state (dst, juce::ValueTree(), nullptr, nullptr);
    copy_CB_VT_state (dst, juce::ValueTree(), nullptr, nullptr);

    EXPECT_EQ (dst.getNumProperties(), 0);
    EXPECT_EQ ((double) paramValue (dst, THRESH_ID_04), -6.0);
}

//==============================================================================
TEST (CopyEditorSettings, DefaultsWhenMissingAndKeepsTheInstanceFlag)
{
    juce::ValueTree dst (ZEPH_TESK_APVTS_IDENTIFIER);
    dst.setProperty (GUI_SETTING_FOR_INSTANCE_ID, true, nullptr);

    // The source is empty, so each editor setting takes its default. The instance flag already on
    // the destination is kept rather than reset.
    copy_GUI_VT_state (dst, juce::ValueTree (ZEPH_TESK_APVTS_IDENTIFIER), nullptr, nullptr);

    EXPECT_TRUE ((bool) dst.getProperty (GUI_SETTING_FOR_INSTANCE_ID));
    EXPECT_FALSE ((bool) dst.getProperty (IN_MON_SRC_ID));
    EXPECT_EQ ((double) dst.getProperty (EDITOR_SCALE_ID), 1.0);
    EXPECT_TRUE ((bool) dst.getProperty (SHOW_GRAPH_ID));
    EXPECT_EQ ((double) dst.getProperty (MON_SPEED_ID), 40.0);
    EXPECT_EQ ((double) dst.getProperty (GRAPH_ZOOM_ID), -24.0);
    EXPECT_EQ ((double) dst.getProperty (PLUGIN_HEIGHT_ID), 446.0);
}

TEST (CopyEditorSettings, ValuesAreHeldToThePreferenceRanges)
{
    struct Case { const juce::String* key; juce::var source; double expected; };

    // Height is held to 223..892, zoom to -90..-6 and monitor speed to 0..100. Any non-finite
    // value gives the default of 446, -24 or 40. Numeric text is read through a float, hence
    // -31.7f and 35.3f.
    const Case cases[] {
        { &PLUGIN_HEIGHT_ID, "600",   600.0 },
        { &PLUGIN_HEIGHT_ID, "0",     223.0 },
        { &PLUGIN_HEIGHT_ID, 1.0e9,   892.0 },
        { &PLUGIN_HEIGHT_ID, "nan",   446.0 },
        { &GRAPH_ZOOM_ID,    "-31.7", (double) -31.7f },
        { &GRAPH_ZOOM_ID,    "0",     -6.0 },
        { &GRAPH_ZOOM_ID,    -200.0,  -90.0 },
        { &GRAPH_ZOOM_ID,    "-inf",  -24.0 },
        { &MON_SPEED_ID,     "-1",    0.0 },
        { &MON_SPEED_ID,     "1000",  100.0 },
        { &MON_SPEED_ID,     "35.3",  (double) 35.3f },
        { &MON_SPEED_ID,     "inf",   40.0 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree src (ZEPH_TESK_APVTS_IDENTIFIER), dst (ZEPH_TESK_APVTS_IDENTIFIER);
        src.setProperty (*c.key, c.source, nullptr);

        copy_GUI_VT_state (dst, src, nullptr, nullptr);

        EXPECT_EQ ((double) dst.getProperty (*c.key), c.expected) << *c.key << " " << c.source.toString();
    }
}

TEST (CopyEditorSettings, WritesExcludeTheListener)
{
    juce::ValueTree src (ZEPH_TESK_APVTS_IDENTIFIER), dst (ZEPH_TESK_APVTS_IDENTIFIER);
    src.setProperty (GUI_SETTING_FOR_INSTANCE_ID, "1", nullptr);
    src.setProperty (PLUGIN_HEIGHT_ID, 500.0, nullptr);

    Recorder excluded, other;
    dst.addListener (&excluded);
    dst.addListener (&other);
    // Every editor setting is written, seven notifications in all, and the instance flag comes
    // first. The excluded listener hears none of them.
    copy_GUI_VT_state (dst, src, &excluded, nullptr);

    EXPECT_TRUE (excluded.properties.empty());
    EXPECT_EQ (other.properties.size(), 7u);
    EXPECT_EQ (other.properties.front(), juce::Identifier (GUI_SETTING_FOR_INSTANCE_ID));
}

//==============================================================================
TEST (CopyChooserValues, TypesDefaultsAndListeners)
{
    juce::ValueTree src (ZEPH_TESK_APVTS_IDENTIFIER), dst (ZEPH_TESK_APVTS_IDENTIFIER);
    dst.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 3, nullptr);
    src.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, 3, nullptr);

    Recorder excluded, other;
    dst.addListener (&excluded);
    dst.addListener (&other);
    // The index is stored as a double even though the source held the int 3, and the other
    // listener hears that write.
    copy_CB_VT_state (dst, src, &excluded, nullptr);

    EXPECT_TRUE (dst.getProperty (INDEX_OF_CHOOSEN_PRESET_ID).isDouble());
    EXPECT_EQ ((double) dst.getProperty (INDEX_OF_CHOOSEN_PRESET_ID), 3.0);
    EXPECT_TRUE (other.heard (INDEX_OF_CHOOSEN_PRESET_ID));
    EXPECT_TRUE (excluded.properties.empty());

    // Missing values.
    EXPECT_TRUE ((bool) dst.getProperty (IS_ALL_PRESET_VALUES_ID));
    EXPECT_FALSE ((bool) dst.getProperty (IS_PRESET_OUT_OF_CHOOSER_ID));
    EXPECT_EQ (dst.getProperty (PRESET_NAME_ID).toString(), PRESET_NAME_DEF);

    juce::ValueTree fromText (ZEPH_TESK_APVTS_IDENTIFIER);
    fromText.setProperty (INDEX_OF_CHOOSEN_PRESET_ID, "nan", nullptr);
    fromText.setProperty (PRESET_NAME_ID, "Bass/GroovyBass", nullptr);
    copy_CB_VT_state (dst, fromText, nullptr, nullptr);
    // An index of "nan" falls back to 1.
    EXPECT_EQ ((double) dst.getProperty (INDEX_OF_CHOOSEN_PRESET_ID), 1.0);
    EXPECT_EQ (dst.getProperty (PRESET_NAME_ID).toString(), "Bass/GroovyBass");
}

//==============================================================================
TEST (RepairTypes, FactoryTextsGetTheirTypesAndMissingSettings)
{
    const auto& presets = getZephFactoryPresets();
    auto sslDrums = treeFromXml (presets[4].text);      // file 5: FEEDBACK "1.0", MASTER without value
    auto evenStrum = treeFromXml (presets[10].text);    // file 11: ON_OFF "1.0", AUTO_REL "0.0"
    ASSERT_TRUE (sslDrums.isValid() && evenStrum.isValid());

    // This value is set as text only to check, at the end, that the repair leaves chooser values
    // untouched.
    sslDrums.setProperty (IS_PRESET_OUT_OF_CHOOSER_ID, "1", nullptr);
    REPAIR_AP_VT_STATE_TYPES (sslDrums);
    REPAIR_AP_VT_STATE_TYPES (evenStrum);

    const auto feedback = paramValue (sslDrums, FBACK_ID_03);
    EXPECT_TRUE (feedback.isBool() && (bool) feedback);
    const auto follower = paramValue (sslDrums, FOLLOWER_ID_11);
    EXPECT_TRUE (follower.isInt() && (int) follower == 1);
    const auto ratio = paramValue (sslDrums, RATIO_ID_05);
    EXPECT_TRUE (ratio.isDouble());
    // The ratio becomes a double holding the float value, not the longer decimal from the text.
    EXPECT_EQ ((double) ratio, (double) 3.293606042861938f);
    expectValue (paramValue (sslDrums, MAST_ID_20), 0.0, "master without value");

    const auto onOff = paramValue (evenStrum, ON_OFF_ID_21);
    EXPECT_TRUE (onOff.isBool() && (bool) onOff);
    const auto autoRelease = paramValue (evenStrum, AUTO_REL_ID_09);
    EXPECT_TRUE (autoRelease.isBool() && ! (bool) autoRelease);

    // Missing editor settings are added with their defaults. The instance flag is not added.
    EXPECT_TRUE (sslDrums.getProperty (IN_SLID_TARGET_ID).isBool());
    EXPECT_TRUE (sslDrums.getProperty (LAHEAD_SLIDER_ID).isDouble());
    EXPECT_EQ ((double) sslDrums.getProperty (GRAPH_ZOOM_ID), -58.0);
    EXPECT_EQ ((double) sslDrums.getProperty (MON_SPEED_ID), 40.0);
    EXPECT_EQ ((double) sslDrums.getProperty (PLUGIN_HEIGHT_ID), 446.0);
    EXPECT_EQ ((double) sslDrums.getProperty (EDITOR_SCALE_ID), 1.0);
    EXPECT_TRUE ((bool) sslDrums.getProperty (SHOW_GRAPH_ID));
    EXPECT_FALSE (sslDrums.hasProperty (GUI_SETTING_FOR_INSTANCE_ID));

    // The chooser values and the factory extras are not touched.
    EXPECT_TRUE (sslDrums.getProperty (IS_PRESET_OUT_OF_CHOOSER_ID).isString());
    EXPECT_TRUE (sslDrums.getProperty ("zoomID").isString());
}

TEST (RepairTypes, NonFiniteValuesCountAsMissingAndUnknownChildrenStay)
{
    // Non-finite values take their defaults: threshold 0, filter type 0 and channel link false.
    // The child with an unknown id keeps its "nan" text unchanged. The height of 100000 is held to
    // the ceiling of 892.
    auto tree = makeTree ({ { THRESH_ID_04, "nan" }, { FILTER_TYPE_ID_14, "inf" }, { CH_LINK_ID_18, "nan" },
                            { "SOMETHING_ELSE", "nan" } });
    tree.setProperty (LAHEAD_SLIDER_ID, "inf", nullptr);
    tree.setProperty (GRAPH_ZOOM_ID, "nan", nullptr);
    tree.setProperty (PLUGIN_HEIGHT_ID, "100000", nullptr);
    tree.setProperty (SHOW_GRAPH_ID, "nan", nullptr);

    REPAIR_AP_VT_STATE_TYPES (tree);

    expectValue (paramValue (tree, THRESH_ID_04), 0.0, "threshold");
    expectValue (paramValue (tree, FILTER_TYPE_ID_14), 0, "filter type");
    EXPECT_FALSE ((bool) paramValue (tree, CH_LINK_ID_18));
    EXPECT_EQ (paramValue (tree, "SOMETHING_ELSE").toString(), "nan");
    EXPECT_EQ ((double) tree.getProperty (LAHEAD_SLIDER_ID), 0.0);
    EXPECT_EQ ((double) tree.getProperty (GRAPH_ZOOM_ID), -24.0);
    EXPECT_EQ ((double) tree.getProperty (PLUGIN_HEIGHT_ID), 892.0);
    EXPECT_TRUE ((bool) tree.getProperty (SHOW_GRAPH_ID));
}

//==============================================================================
TEST (ComparePresetValues, ParametersAtOneThousandthAsTheCopyJudgesThem)
{
    struct Case { const char* id; juce::var a; juce::var b; bool same; };

    // Both sides are judged as the copy would write them: clamped, snapped, typed and compared at
    // a thousandth, except for the ratio, which is compared by its own step. Examples: 5.0 and 0.0
    // are the same because the threshold is clamped to 0, "nan" counts as the default, and an
    // on/off of 0.4 reads as false.
    const Case cases[] {
        { "KNEE_ID",        0.4561,               0.456,             true },
        { "KNEE_ID",        0.4569,               0.4561,            false },   // 0.457 and 0.456 are copied in apart
        { "THRESHOLD_ID",   "-35.29000091552734", (double) -35.29f,  true },
        { "THRESHOLD_ID",   5.0,                  0.0,               true },    // copied in as 0
        { "FILTER_TYPE_ID", 7,                    2,                 true },
        { "RATIO_ID",       4.21442,              (double) 4.2144f,  true },
        { "RATIO_ID",       8.0001,               8.0,               false },   // about -100:1 and infinity
        { "DRYWET_ID",      50.0,                 50.1,              false },
        { "MASTER_ID",      none,                 0.0,               true },
        { "HOLD_ID",        "nan",                0.0,               true },
        { "ON_OFF_ID",      "1.0",                true,              true },
        { "ON_OFF_ID",      0.4,                  false,             true },
        { "ON_OFF_ID",      1,                    0,                 false },
    };

    for (const auto& c : cases)
    {
        auto a = makeTree ({ { c.id, c.a } });
        const auto b = makeTree ({ { c.id, c.b } });
        EXPECT_EQ (are_AP_VT_state_the_same (a, b), c.same) << c.id << " " << c.a.toString() << " / " << c.b.toString();
    }
}

TEST (ComparePresetValues, RootValuesAndChildren)
{
    // The base tree holds one threshold child, the four root booleans set to false and a
    // look-ahead time of 14.7.
    const auto base = [] { auto t = makeTree ({ { THRESH_ID_04, -10.0 } });
                           for (auto* key : { &IN_SLID_TARGET_ID, &LAHEAD_BUTTON_ID, &SC_SOURCE_ID, &AUDITION_ID })
                               t.setProperty (*key, false, nullptr);
                           t.setProperty (LAHEAD_SLIDER_ID, 14.7, nullptr);
                           return t; };

    auto a = base();
    auto b = base();
    EXPECT_TRUE (are_AP_VT_state_the_same (a, b));

    // The root look-ahead time is compared at a thousandth: 14.7004 equals 14.7, but 14.7006 does
    // not. It is not clamped when compared, so 1e300 given as text matches 1e300 given as a
    // double.
    b.setProperty (LAHEAD_SLIDER_ID, 14.7004, nullptr);
    EXPECT_TRUE (are_AP_VT_state_the_same (a, b));
    b.setProperty (LAHEAD_SLIDER_ID, 14.7006, nullptr);
    EXPECT_FALSE (are_AP_VT_state_the_same (a, b));
    b.setProperty (LAHEAD_SLIDER_ID, "1e300", nullptr);
    EXPECT_FALSE (are_AP_VT_state_the_same (a, b));
    a.setProperty (LAHEAD_SLIDER_ID, 1.0e300, nullptr);
    EXPECT_TRUE (are_AP_VT_state_the_same (a, b));

    // A missing root value of the first tree equals only a missing one; of the second it reads false.
    a = base();
    b = base();
    // When the first tree lacks a root value, the comparison returns false. When only the second
    // tree lacks it, the comparison returns true.
    a.removeProperty (AUDITION_ID, nullptr);
    EXPECT_FALSE (are_AP_VT_state_the_same (a, b));
    EXPECT_TRUE (are_AP_VT_state_the_same (b, a));

    // Children of the first tree must all be found in the second; unknown ids play no part.
    a = base();
    b = base();
    // b now holds a ratio that a lacks, so a matches b but b does not match a. Moving b's
    // threshold by 0.01 then breaks the match.
    b.appendChild (makeTree ({ { RATIO_ID_05, 3.0 } }).getChild (0).createCopy(), nullptr);
    EXPECT_TRUE (are_AP_VT_state_the_same (a, b));
    EXPECT_FALSE (are_AP_VT_state_the_same (b, a));
    b.getChild (0).setProperty (valueKey, -10.01, nullptr);
    EXPECT_FALSE (are_AP_VT_state_the_same (a, b));

    a = base();
    // A child whose id names no parameter is ignored, so a still matches base().
    a.appendChild (makeTree ({ { "NOT_A_PARAMETER", 3.0 } }).getChild (0).createCopy(), nullptr);
    EXPECT_TRUE (are_AP_VT_state_the_same (a, base()));
}

TEST (ComparePresetValues, EveryFactoryPresetEqualsTheStateItWasCopiedInto)
{
    juce::ValueTree live (ZEPH_TESK_APVTS_IDENTIFIER);
    // A single live tree is seeded from the default preset and reused, so each factory preset is
    // copied over whatever the previous one left, as in the preset bar.
    copy_AP_VT_state (live, treeFromXml (ZEPH_DEFAULT_PRESET_XML), nullptr, nullptr);

    for (const auto& preset : getZephFactoryPresets())
    {
        auto loaded = treeFromXml (preset.text);
        REPAIR_AP_VT_STATE_TYPES (loaded);

        copy_AP_VT_state (live, loaded, nullptr, nullptr);

        EXPECT_TRUE (are_AP_VT_state_the_same (loaded, live)) << preset.fileName;
    }
}

// The value-to-text and text-to-value rules of the editor's sliders, as plain functions and
// as installed on the sliders of an open editor.

#include "EditorTestSupport.h"

#include "Editor/ZephTextRules.h"

using namespace EditorTest;
using namespace ZephTextRules;

namespace
{
    const juce::String inf = juce_infSymbol;
    const juce::String minusInf = juce::String (infSymbolMinus);

    struct TextCase
    {
        double value;
        juce::String expected;
    };

    void expectTexts (std::function<juce::String (double)> rule, std::initializer_list<TextCase> cases, const char* what)
    {
        for (const auto& c : cases)
            EXPECT_EQ (rule (c.value), c.expected) << what << " at " << c.value;
    }

    struct TypedCase
    {
        const char* text;
        double expected;
    };
}

//==============================================================================
TEST (TextRules, ValueTexts)
{
    expectTexts (kneeText, { { 0.5, "25.0 dB" }, { 0.0, "0.0 dB" }, { 1.92, "96.0 dB" } }, "knee");
    expectTexts (holdText, { { 100.0, "6.7 ms" }, { 0.1, "0.1 ms" }, { 200.0, "200.0 ms" } }, "hold");
    expectTexts (lookAheadText, { { 0.0, "0.00 ms" }, { 50.0, "3.35 ms" }, { 100.0, "100.0 ms" } }, "look-ahead");
    expectTexts (mixText, { { 12.34, "12.3 %" }, { 100.0, "100.0 %" } }, "mix");
    expectTexts (gainText, { { -6.0, "-6.00 dB" }, { -60.0, "-60.0 dB" }, { 9.999, "10.00 dB" }, { 0.0, "0.00 dB" } }, "gain");
    expectTexts (frequencyText, { { 999.9, "999.9 Hz" }, { 1000.0, "1.00 kHz" }, { 9999.0, "10.00 kHz" },
                                  { 10000.0, "10 kHz" }, { 12345.0, "12.345 kHz" } }, "frequency");
    expectTexts (attackText, { { 150.7, "150 ms" }, { 0.5, "0.500 ms" }, { 5.0, "5.00 ms" }, { 50.0, "50.0 ms" } }, "attack");
    expectTexts ([] (double v) { return releaseText (v, false); }, { { 150.7, "151 ms" }, { 2500.0, "2500 ms" } }, "release");
    expectTexts ([] (double v) { return releaseText (v, true); },
                 { { 0.0, "0.0 %" }, { 100.0, "34.9 %" }, { 2500.0, "100.0 %" } }, "release in percent");
    expectTexts (ratioText, { { 0.0, "1.00 : 1 dB" }, { 4.2144203, "4.00 : 1 dB" }, { 7.0, "10.0 : 1 dB" },
                              { 7.5, "18.5 : 1 dB" }, { 8.0, inf + " : 1 dB" }, { 8.5, "-10.0 : 1 dB" },
                              { 9.0, "-1.00 : 1 dB" }, { 9.9, "-0.10 : 1 dB" } }, "ratio");
    expectTexts (diodeText, { { -0.7, "0.50" }, { -1.0, "0.00" }, { -0.4, "1.00" } }, "style");
}

TEST (TextRules, ChannelBalanceTexts)
{
    expectTexts ([] (double v) { return balanceText (v, false); },
                 { { 50.0, "-50.0dB / 0dB" }, { -10.0, "0dB / -10.0dB" }, { 96.0, minusInf + "dB / 0dB" },
                   { -96.0, "0dB / " + minusInf + "dB" }, { 0.04, "-0.0dB / 0dB" }, { 0.0, "0dB / 0dB" } }, "unlinked");

    expectTexts ([] (double v) { return balanceText (v, true); },
                 { { 48.0, "50% / 100%" }, { -1.0, "100% / 99%" }, { 95.0, "1% / 100%" }, { -96.0, "100% / 0%" },
                   { 0.0, "100% / 100%" } }, "linked");
}

TEST (TextRules, TypedValues)
{
    struct Rule
    {
        const char* unit;
        std::function<float (float)> map;
        std::initializer_list<TypedCase> cases;
    };

    const auto same = [] (float x) { return x; };
    const double current = 123.0;

    const Rule rules[] {
        { "dB", kneeFromTyped, { { "12 dB", 0.24 }, { "12", 0.24 } } },
        { "dB", thresholdFromTyped, { { "12", -12.0 }, { "-12 dB", -12.0 }, { "abc", current } } },
        { "dB", ratioFromTyped, { { "0.5", 0.0 }, { "200", 8.0 }, { "4.00 : 1 dB", 4.2144203 }, { "10", 7.0 },
                                  { "-1", 9.0 }, { "-10", 8.5 }, { "-200", 8.0 }, { "-0.5", 9.5 } } },
        { "ms", holdFromTyped, { { "6.7", 100.003 }, { "0.05", 0.05 } } },
        { "ms", lookAheadFromTyped, { { "100", 100.0 }, { "3.35", 50.0015 }, { "0.1", 0.1 } } },
        { "%", [] (float x) { return releaseFromTyped (x, true); }, { { "5 %", 0.0 }, { "100", 2500.0 } } },
        { "ms", [] (float x) { return releaseFromTyped (x, false); }, { { "151 ms", 151.0 }, { "1.5s", 1500.0 } } },
        { "", diodeFromTyped, { { "1", -0.4 }, { "0.5", -0.7 } } },
        { "Hz", same, { { "1 kHz", 1000.0 }, { "15", 15.0 }, { "fifteen", current } } },
    };

    for (const auto& rule : rules)
        for (const auto& c : rule.cases)
            EXPECT_NEAR (typedValue (c.text, rule.unit, current, rule.map), c.expected, 2e-3) << c.text;
}

TEST (TextRules, TypedChannelBalance)
{
    struct BalanceCase
    {
        const char* text;
        double unlinked, linked;
    };

    const double current = 7.0;

    const BalanceCase cases[] {
        { "L 10", 10.0, 9.6 }, { "S 10", -10.0, -9.6 }, { "R 10dB", -10.0, -10.0 }, { "L 50%", 48.0, 48.0 },
        { "L -10", 10.0, 10.0 }, { "L 200", 96.0, 96.0 }, { "right 6 db", -6.0, -6.0 }, { "+10 L", 10.0, 9.6 },
        { "L 5 R", 5.0, 4.8 }, { "LR 5", -5.0, -4.8 }, { "L 1,5", 1.5, 1.44 }, { "L 5-3", 5.0, 4.8 },
        { "-10dB / 0dB", 10.0, 10.0 }, { "0dB / -10dB", -10.0, -10.0 }, { "-200 / 0", 96.0, 96.0 }, { "-5 / -5", 0.0, 0.0 },
        { "50 / 100", 48.0, 48.0 }, { "100 / 25", -72.0, -72.0 }, { "1 2", 48.0, 48.0 }, { "L 5 R 3", -38.4, -38.4 },
        { "10 / -5", -5.0, -5.0 }, { "-10 / 5", 10.0, 10.0 }, { "100% / 0%", -96.0, -96.0 }, { "0% / 100%", 96.0, 96.0 },
        { "L 5 dB %", 4.8, 4.8 }, { ".5 L", 5.0, 4.8 }, { "L 1..5", 76.8, 76.8 }, { "M5 / S3", -38.4, -38.4 },
        // Nothing to read: the current value stays.
        { "10", current, current }, { "-10", current, current }, { "abc", current, current }, { "L", current, current },
        { "", current, current }, { "1 / 2 / 3", current, current }, { "L 5 3 2", current, current },
    };

    for (const auto& c : cases)
    {
        EXPECT_NEAR (balanceFromText (c.text, false, current).value, c.unlinked, 1e-4) << c.text;
        EXPECT_NEAR (balanceFromText (c.text, true, current).value, c.linked, 1e-4) << c.text << " linked";
    }

    // Both directions agree on their own texts.
    EXPECT_NEAR (balanceFromText (balanceText (48.0, true), true, 0.0).value, 48.0, 1e-4);
    EXPECT_NEAR (balanceFromText (balanceText (10.0, false), false, 0.0).value, 10.0, 1e-4);
}

//==============================================================================
// On the sliders of an open editor: the text box shows the rule's text, typed text goes
// through the rule, and a refused entry changes nothing; the threshold handle's label shows
// the knob's text.
static void expectTextRules (CompGraph& g, const char* when)
{
    struct SliderCase
    {
        MySlider& slider;
        const char* typed;
        double value;
        const char* text;
    };

    const SliderCase cases[] {
        { g.thresholdSlider, "12", -12.0, "-12.0 dB" },
        { g.kneeSlider, "12 dB", 0.24, "12.0 dB" },
        { g.ratioSlider, "4 : 1", 4.2144, "4.00 : 1 dB" },
        { g.attackSlider, "0.5", 0.5, "0.500 ms" },
        { g.releaseSlider, "150", 150.0, "150 ms" },
        { g.diodeSlider, "1", -0.4, "1.00" },
        { g.mixSlider, "50 %", 50.0, "50.0 %" },
        { g.inputGainSlider, "-3", -3.0, "-3.00 dB" },
        { g.outputGainSlider, "12", 12.0, "12.0 dB" },
        { g.scFilterFreqSlider, "1 kHz", 1000.0, "1.00 kHz" },
        { g.holdSwitch, "200 ms", 200.0, "200.0 ms" },
        { g.lookAheadSwitch, "100", 100.0, "100.0 ms" },
        { g.channelBalanceSwitch, "L 10", 10.0, "-10.0dB / 0dB" },
    };

    for (const auto& c : cases)
    {
        auto& slider = c.slider;
        for (const auto* typed : { c.typed, "nonsense" })
        {
            slider.textBox.setText (typed, juce::dontSendNotification);
            slider.labelTextChanged (&slider.textBox);
            EXPECT_NEAR (slider.getValue(), c.value, 2e-3) << slider.getName() << " " << when << ", typed " << typed;
            EXPECT_EQ (slider.textBox.getText(), juce::String (c.text)) << slider.getName() << " " << when << ", typed " << typed;
        }
    }

    EXPECT_EQ (g.graphHandles.thresholdHandle.valueLabel.getText(), "-12.0 dB") << when;
}

TEST (TextRules, InstalledOnTheEditorsSliders)
{
    OpenEditor open;
    expectTextRules (open.g(), "when opened");
}

//==============================================================================
// A change of the bus layout rebinds every control; the rules must come back with the new
// bindings, or the knobs show the parameters' bare numbers and typed text is read without the
// rules ("12" on the threshold would be +12 dB, held to 0 dB).
TEST (TextRules, StayInstalledWhenTheBusLayoutChanges)
{
    {
        OpenEditor open;
        changeLayout (*open.processor, juce::AudioChannelSet::mono());
        changeLayout (*open.processor, juce::AudioChannelSet::stereo());
        expectTextRules (open.g(), "after mono and back to stereo");
    }

    {
        // Opened before the host's first preparation, which counts as a change of layout.
        OpenEditor open (2, 446.0f, true, false);
        open.processor->setRateAndBufferSizeDetails (48000.0, 512);
        open.processor->prepareToPlay (48000.0, 512);
        expectTextRules (open.g(), "after the first preparation");
    }

    {
        // Built in mono, the balance keeps the framework's texts after a change to stereo,
        // while every other control takes its rules again.
        OpenEditor open (1);
        changeLayout (*open.processor, juce::AudioChannelSet::stereo());
        auto& g = open.g();
        EXPECT_FALSE (g.channelBalanceSwitch.textFromValueFunction);
        EXPECT_FALSE (g.channelBalanceSwitch.valueFromTextFunction);

        auto& threshold = g.thresholdSlider;
        threshold.textBox.setText ("12", juce::dontSendNotification);
        threshold.labelTextChanged (&threshold.textBox);
        EXPECT_NEAR (threshold.getValue(), -12.0, 2e-3);
        EXPECT_EQ (threshold.textBox.getText(), "-12.0 dB");
    }
}

// What the balance shows reads back as the same balance, the full attenuation of one side
// ("-∞dB") included; the entry starts from a value elsewhere, so a refused text cannot pass.
TEST (TextRules, EveryShownBalanceTextTypesBackToItsText)
{
    for (const bool linked : { false, true })
    {
        for (int i = -192; i <= 192; ++i)
        {
            const double v = 0.5 * i;
            const auto shown = balanceText (v, linked);
            const auto entry = balanceFromText (shown, linked, v > 0.0 ? -50.0 : 50.0);

            EXPECT_TRUE (entry.parsed) << shown;
            EXPECT_EQ (balanceText (entry.value, linked), shown) << "typed " << shown << (linked ? " linked" : "");
        }
    }
}

// On every slider of an open editor, across its travel: the text it shows, typed back while the
// slider stands elsewhere, brings it to a value that shows the same text. Left out are the two
// gaps the rules keep on purpose: hold times that type back below the range, and automatic-
// release shares below 10 %, which type back as 0.
TEST (TextRules, EveryShownValueTypesBackToItsText)
{
    OpenEditor open;
    auto& g = open.g();

    auto sweep = [] (MySlider& slider, const char* state)
    {
        for (int i = 0; i <= 250; ++i)
        {
            slider.setValue (slider.proportionOfLengthToValue (i / 250.0), juce::sendNotificationSync);
            const auto shown = slider.getTextFromValue (slider.getValue());

            if (slider.getName() == "LOCK GR" && shown == "0.2 ms")
                continue;

            if (slider.getName() == "RELEASE" && shown.endsWith ("%") && shown.getFloatValue() < 10.0f)
                continue;

            slider.setValue (i < 125 ? slider.getMaximum() : slider.getMinimum(), juce::sendNotificationSync);
            slider.textBox.setText (shown, juce::dontSendNotification);
            slider.labelTextChanged (&slider.textBox);

            EXPECT_EQ (slider.textBox.getText(), shown) << slider.getName() << " " << state;
        }
    };

    MySlider* sliders[] { &g.thresholdSlider, &g.ratioSlider, &g.kneeSlider, &g.attackSlider, &g.releaseSlider,
                          &g.diodeSlider, &g.scFilterFreqSlider, &g.mixSlider, &g.inputGainSlider, &g.outputGainSlider,
                          &g.holdSwitch, &g.lookAheadSwitch, &g.channelBalanceSwitch };

    for (auto* slider : sliders)
        sweep (*slider, "unlinked, automatic release off");

    open.hostSets (CH_LINK_ID_18, 1.0f);
    open.hostSets (AUTO_REL_ID_09, 1.0f);
    pumpMessages();

    sweep (g.channelBalanceSwitch, "linked");
    sweep (g.releaseSlider, "automatic release on");
}

// The master knob reads typed text with its parameter's own rule: a text without a number is
// refused like on every other knob, instead of being read as 0 dB.
TEST (TextRules, MasterKnobTakesTypedNumbersAndRefusesTextWithoutOne)
{
    OpenEditor open;
    auto& master = open.g().masterSlider;

    const TypedCase cases[] {
        { "", -10.0 },
        { "   ", -10.0 },
        { "abc", -10.0 },
        { "dB", -10.0 },
        { "-6", -6.0 },
        { "-6 dB", -6.0 },
        { "2,5", 2.5 },
        { "-2,25 dB", -2.25 },
        { "30", 24.0 },
    };

    for (const auto& c : cases)
    {
        master.setValue (-10.0, juce::sendNotificationSync);
        master.textBox.setText (c.text, juce::dontSendNotification);
        master.labelTextChanged (&master.textBox);

        EXPECT_NEAR (open.plain (MAST_ID_20), c.expected, 1.0e-4) << "|" << c.text << "|";
        EXPECT_EQ (master.textBox.getText(), master.getTextFromValue (master.getValue())) << "|" << c.text << "|";
    }
}

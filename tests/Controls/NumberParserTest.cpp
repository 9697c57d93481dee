/*
 * Checks is_NumberZeph, which takes typed text and a unit, returns whether it accepts the text,
 * and rewrites the text in place. Each case fixes both the verdict and the exact text left
 * afterwards. The cases cover unit conversion, comma decimals, short arithmetic printed with two
 * decimals, malformed input, and numbers beyond the float range.
 */
#include "Controls/ZephNumberParser.h"

#include <gtest/gtest.h>

namespace
{
    struct ParserCase
    {
        const char* typed;
        const char* unit;
        bool accepted;
        const char* after;
    };

    // Forty digits make 1e39, above the largest float of about 3.4e38, so this cannot parse to a
    // finite float on its own.
    const juce::String fortyDigits = "1" + juce::String::repeatedString ("0", 39);
    const juce::String thirtyNineDigits = "3" + juce::String::repeatedString ("0", 38);   // 3e38, below the float limit

    void expectCase (const juce::String& typed, const juce::String& unit, bool accepted, const juce::String& after)
    {
        auto text = typed;
        // The bars around the input show any leading or trailing spaces, and the unit is named
        // too, so a failing row can be found in the tables.
        EXPECT_EQ (is_NumberZeph (text, unit), accepted) << "typed |" << typed << "| unit " << unit;
        EXPECT_EQ (text, after) << "typed |" << typed << "| unit " << unit;
    }
}

TEST (NumberParser, AcceptsAndRefusesAsSpecifiedWithRewrittenText)
{
    // A division by zero yields 1000 rather than a refusal. Text of only spaces or only a unit
    // becomes 0. A leading operator as in *5 gives 0, while a trailing one as in 5+ keeps the left
    // operand, printed as 5.00.
    const ParserCase cases[] {
        { "",         "ms", false, "" },
        { "",         "",   false, "" },
        { "   ",      "",   true,  "0" },
        { "ms",       "ms", true,  "0" },
        { "s",        "ms", true,  "0" },
        { "1,5",      "",   true,  "1.5" },
        { "2 kHz",    "Hz", true,  "2000" },
        { "2 KHZ",    "hz", true,  "2000" },
        { "2k",       "Hz", false, "2k" },
        { "0.5s",     "ms", true,  "500" },
        { "250 MS",   "ms", true,  "250" },
        { "-3b",      "dB", true,  "-30" },
        { "-6 dB",    "dB", true,  "-6" },
        { "10/4",     "",   true,  "2.50" },
        { "10:4",     "",   true,  "2.50" },
        { "10/0",     "",   true,  "1000" },
        { "-5:0",     "",   true,  "1000" },
        { "-5-3",     "",   true,  "-8.00" },
        { "2*3+4",    "",   true,  "6.00" },
        { "8/2:2",    "",   true,  "4.00" },
        { "1.5+2.5",  "",   true,  "4.00" },
        { "1.5*2.5",  "",   true,  "3.75" },
        { "1.5-2.5",  "",   false, "1.5-2.5" },
        { "1.2.3",    "",   false, "1.2.3" },
        { "--5",      "",   false, "--5" },
        { "5--3",     "",   false, "5--3" },
        { "2**3",     "",   false, "2**3" },
        { "abc",      "",   false, "abc" },
        { "1e3",      "",   false, "1e3" },
        { "*5",       "",   true,  "0" },
        { "5+",       "",   true,  "5.00" },
        // Refusals leave the normalised text: lower case, unit gone, commas as points, no spaces.
        { " 1 , 5 X dB ", "dB", false, "1.5x" },
        { "4.00 : 1 dB", "dB", true, "4.00" },
    };

    for (const auto& c : cases)
        expectCase (c.typed, c.unit, c.accepted, c.after);
}

TEST (NumberParser, RefusesResultsThatAreNotFiniteNumbers)
{
    struct Case { juce::String typed; juce::String unit; bool accepted; juce::String after; };

    // Refused rows expect the text unchanged except for normalisation. That is why the kHz row
    // keeps only its digits: 3e38 times 1000 overflows. In the same way, 3e38 + 3e38 overflows,
    // while 5 divided by 1e39 stays finite and prints as 0.00.
    const Case cases[] {
        { fortyDigits,                                   "",   false, fortyDigits },
        { fortyDigits + "*0",                            "",   false, fortyDigits + "*0" },
        { "0*" + fortyDigits,                            "",   false, "0*" + fortyDigits },
        { fortyDigits + "-" + fortyDigits,               "",   false, fortyDigits + "-" + fortyDigits },
        { thirtyNineDigits + "+" + thirtyNineDigits,     "",   false, thirtyNineDigits + "+" + thirtyNineDigits },
        { fortyDigits + "/2",                            "",   false, fortyDigits + "/2" },
        { thirtyNineDigits + " kHz",                     "Hz", false, thirtyNineDigits },
        // Finite results of such numbers are still numbers.
        { "5/" + fortyDigits,                            "",   true,  "0.00" },
        { fortyDigits + "/0",                            "",   true,  "1000" },
    };

    for (const auto& c : cases)
        expectCase (c.typed, c.unit, c.accepted, c.after);

    // Whatever it accepts reads back as a finite number.
    auto text = thirtyNineDigits;
    // ASSERT stops the test here if the text is refused, so the finite check below only runs on
    // the rewritten, accepted text.
    ASSERT_TRUE (is_NumberZeph (text, {}));
    EXPECT_TRUE (std::isfinite (text.getFloatValue()));
}

#include "Controls/ZephNumberParser.h"

#include <cmath>

namespace
{
    // Strips the unit, or its scaled alternative, from the end of the text; returns the factor
    // that the scaled alternative stands for.
    float stripUnit (juce::String& text, juce::String unit)
    {
        float factor = 1.0f;
        unit = unit.toLowerCase();
        text = text.toLowerCase().trim();

        if (text.endsWith (unit))
        {
            text = text.dropLastCharacters (unit.length());

            if (unit == "hz" && text.endsWithChar ('k'))
            {
                text = text.dropLastCharacters (1);
                factor = 1000.0f;
            }
        }
        else if (text.endsWithChar ('s') && unit == "ms")
        {
            text = text.dropLastCharacters (1);
            factor = 1000.0f;
        }
        else if (text.endsWithChar ('b') && unit == "db")
        {
            text = text.dropLastCharacters (1);
            factor = 10.0f;
        }

        return factor;
    }

    // Each of / : * + may appear once. A minus may appear again once a digit has followed the
    // previous one; a second decimal point only while an operator is pending.
    bool hasValidCharacters (const juce::String& text)
    {
        int points = 0, slash = 0, colon = 0, star = 0, plus = 0, minus = 0;

        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;

            if (c == '/' || c == ':' || c == '*' || c == '+')
            {
                auto& counter = c == '/' ? slash : c == ':' ? colon : c == '*' ? star : plus;

                if (counter > 0)
                    return false;

                ++counter;
            }
            else if (c == '-')
            {
                if (minus > 0)
                    return false;

                ++minus;
            }
            else if (c >= '0' && c <= '9')
            {
                if (minus > 0)
                    --minus;
            }
            else if (c == '.')
            {
                if (points > 0 && slash <= 0 && colon <= 0 && star <= 0 && minus <= 0 && plus <= 0)
                    return false;

                ++points;
            }
            else
            {
                return false;
            }
        }

        return true;
    }

    enum class Operation { divide, multiply, add, subtract, none };

    // The first operator found in the order / : * + - that does not stand at the start; a
    // leading minus is a sign.
    Operation findOperation (const juce::String& text, int& index)
    {
        const std::pair<juce::juce_wchar, Operation> candidates[] {
            { '/', Operation::divide }, { ':', Operation::divide }, { '*', Operation::multiply },
            { '+', Operation::add }, { '-', Operation::subtract } };

        for (const auto& [symbol, operation] : candidates)
        {
            index = text.indexOfChar (symbol == '-' ? 1 : 0, symbol);

            if (index > 0)
                return operation;
        }

        return Operation::none;
    }

    float readFloat (const juce::String& text)
    {
        return (float) text.getDoubleValue();
    }
}

bool is_NumberZeph (juce::String& text, juce::String unit)
{
    if (text.isEmpty())
        return false;

    float factor = 1.0f;

    if (unit.isNotEmpty())
        factor = stripUnit (text, unit);

    text = text.trim().replaceCharacter (',', '.').removeCharacters (" ");

    if (! hasValidCharacters (text))
        return false;

    int index = 0;
    const auto operation = findOperation (text, index);

    if (operation == Operation::none)
    {
        const float result = factor * readFloat (text);

        if (! std::isfinite (result))
            return false;

        text = juce::String (result);
        return true;
    }

    const float left = readFloat (text.substring (0, index));
    const float right = readFloat (text.substring (index + 1));
    float result = 0.0f;

    switch (operation)
    {
        case Operation::divide:
            if (right == 0.0f)
            {
                text = "1000";
                return true;
            }

            result = factor * left / right;
            break;

        case Operation::multiply:  result = factor * left * right;   break;
        case Operation::add:       result = (left + right) * factor; break;
        case Operation::subtract:  result = (left - right) * factor; break;
        case Operation::none:      break;
    }

    // Operands of more than 38 digits read as infinity; their sums, differences and products
    // with 0 are not numbers at all. Such an entry is refused like any other invalid one.
    if (! std::isfinite (result))
        return false;

    text = juce::String (result, 2);
    return true;
}

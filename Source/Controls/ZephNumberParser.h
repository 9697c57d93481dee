#pragma once

// Parser of the values users type into text boxes.

#include <juce_core/juce_core.h>

// Decides whether `text` is a number the program accepts and rewrites it in place into a plain
// decimal number that the caller reads with the framework's decimal reader.
//
// Understands a unit suffix (compared in lower case; "hz", "ms" and "db" also take kilohertz,
// seconds and bels), a decimal comma, and one of the operators / : * + - between two numbers.
// Returns false, leaving the text in its normalised form, when the text is empty, holds
// anything else, or its result would not be a finite number.
bool is_NumberZeph (juce::String& text, juce::String unit);

#pragma once

// Colours that belong to the looks rather than to the constants header; each is defined once
// here because more than one look family uses it.

#include <juce_graphics/juce_graphics.h>

// Value bar of the gain faders and of the drag switches.
inline const juce::Colour LINEAR_SLIDER_VALUE_PATH { 0xFFFF6528 };

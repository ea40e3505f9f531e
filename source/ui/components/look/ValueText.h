#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tarvel
{
// The value with max(decimals, 0) decimal places, never in exponent form, whatever the locale;
// a value that shows as zero never carries a minus sign.
juce::String formatFixed (double value, int decimals);

// A knob's value text: formatFixed, "+" in front of values that show as zero or above when
// showPlusSign is set, then the suffix.
juce::String formatValueText (double value, const juce::String& suffix, int decimals, bool showPlusSign);

// Reads the whole text as a decimal number ('.' as the decimal point, optional sign and exponent),
// whatever the process's locale. Empty when any character is left over or nothing was read.
std::optional<double> parseDecimal (const juce::String& text);
} // namespace tarvel

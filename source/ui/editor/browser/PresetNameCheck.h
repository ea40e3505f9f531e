#pragma once

#include <juce_core/juce_core.h>

namespace tarvel
{
// The characters a preset name may not hold (besides control characters), as the message lists them.
inline constexpr const char* forbiddenPresetNameCharacters = "/\\:*?\"<>|";

// Why a typed preset name cannot be used, as the text shown to the user; empty when it can. The name
// is checked as given: callers trim it first. Shared by every place where a name is typed.
juce::String presetNameProblem (const juce::String& name);
} // namespace tarvel

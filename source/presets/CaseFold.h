#pragma once

#include <juce_core/juce_core.h>

namespace tarvel
{
// Case folding that gives the same result in every locale (the framework's follows the process locale,
// which in the C locale folds ASCII alone): ASCII, Latin-1, Latin Extended-A and Additional, Greek,
// Cyrillic, Armenian and the full-width Latin letters fold to lower case; every other character is kept.
juce::juce_wchar foldCase (juce::juce_wchar c) noexcept;
juce::String foldCase (const juce::String& text);

// Whether the text holds the part, or equals the other text, with case folded as above.
bool containsFolded (const juce::String& text, const juce::String& part);
bool equalsFolded (const juce::String& a, const juce::String& b);
} // namespace tarvel

#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel
{
// True when c lies strictly below root and c and each of its ancestors below root are visible.
bool isVisibleDescendantOf (const juce::Component& c, const juce::Component* root) noexcept;

// The tooltip that context help considers for c: c's own tooltip when c is a visible descendant
// of tipRoot, is a tooltip client, and help is on or its tip is always shown; else empty.
juce::String contextHelpCandidate (juce::Component& c,
                                   const juce::Component* tipRoot,
                                   bool helpEnabled,
                                   bool alwaysShown);
} // namespace tarvel

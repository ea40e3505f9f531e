#pragma once

#include "ui/editor/window/EditorLayout.h"

#include <juce_graphics/juce_graphics.h>

// Where a person would point in the plug-in's editor of w x h (in the editor's own coordinates),
// worked out with the editor's own layout rules: the test host cannot see into the plug-in's window.
namespace tarvel::test::hosted
{
// The title, which toggles freeze.
juce::Point<int> titlePoint (int w);

// The preset name in the header's preset box, which opens and closes the preset browser.
juce::Point<int> presetNamePoint (int w);

// The Preset Actions button, and item i of the menu it opens (4 is the theme item).
juce::Point<int> actionsButtonPoint (int w);
juce::Point<int> actionMenuItemPoint (int w, int h, int item);

// The title of a section (a click toggles its lock group).
juce::Point<int> sectionTitlePoint (int w, int h, bool shimmerLayout, SectionKind kind);

// A point of a card's own background, below its knobs (a double-click there turns the card over).
juce::Point<int> cardBackgroundPoint (int w, int h, bool shimmerLayout, SectionKind kind);

// The centre of a knob of the main table (by parameter id) on its section's front face.
juce::Point<int> mainKnobPoint (int w, int h, bool shimmerLayout, const juce::String& parameterId);

// In the open preset browser, showing an engine's section: sidebar item i (4 is SHIMMER), the name of
// list row i (not scrolled), and a point of the dimmed backdrop outside the panel.
juce::Point<int> browserSidebarItemPoint (int w, int h, int item);
juce::Point<int> browserRowPoint (int w, int h, int row);
juce::Point<int> browserBackdropPoint (int w, int h);
} // namespace tarvel::test::hosted

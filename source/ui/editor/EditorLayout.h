#pragma once

#include "presets/PresetLockGroups.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace tarvel
{
// The editor's sections, in the kinds the layout, the painting and the title clicks tell apart.
enum class SectionKind
{
    Space = 0,
    Signal = 1,
    Character = 2,
    Modulation = 3,
    ShimmerPitch = 4, // the strip of the shimmer panel
    Shimmer = 5       // the SHIMMER / HARMONICS card
};

struct EditorSection
{
    juce::Rectangle<int> bounds;
    juce::String title;
    SectionKind kind = SectionKind::Space;
    bool primary = false; // the SPACE section: larger corner, title and vertical padding
};

// Four sections (SPACE, CHARACTER, MODULATION, SIGNAL) or, with the shimmer engine, six (SPACE,
// SHIMMER, CHARACTER, MODULATION, SIGNAL, the shimmer strip).
struct SectionLayout
{
    std::array<EditorSection, 6> sections;
    int count = 0;

    const EditorSection* begin() const noexcept { return sections.data(); }
    const EditorSection* end() const noexcept { return sections.data() + count; }
};

// The section grid of a window area: header strip on top, footer strip below, sections between.
SectionLayout layoutSections (juce::Rectangle<int> area, bool withShimmer);

// The area a section's knobs share (below its title, inside its frame), in the coordinates of its bounds.
juce::Rectangle<int> sectionKnobArea (const EditorSection& section);

// The shimmer panel's bounds inside the shimmer strip.
juce::Rectangle<int> shimmerPanelBounds (const EditorSection& strip);

// n knobs side by side across an area: equal cells, the extra pixels to the first knobs, the row centred.
std::vector<juce::Rectangle<int>> layoutKnobRow (juce::Rectangle<int> area, int n);

// The lock group a click on the section's title toggles; none for the shimmer strip.
std::optional<PresetLockGroup> lockGroupForSection (SectionKind kind);

// The title of the back face of a section's card ("SCULPT" for SPACE, ...); empty for the strip.
juce::String backFaceTitle (SectionKind kind);
} // namespace tarvel

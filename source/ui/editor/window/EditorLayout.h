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

// How a section's title sits between its side lines: compact titles hug the panel, CHARACTER in the
// shimmer layout keeps clear of the right-hand screws.
struct SectionTitleStyle
{
    bool compact = false;
    float leftPad = 12.0f, rightPad = 0.0f;
};

SectionTitleStyle sectionTitleStyle (SectionKind kind, bool shimmerLayout);

// The radius of a section panel's rounded corners: the SPACE panel's is larger.
constexpr float sectionCornerOf (SectionKind kind) noexcept { return kind == SectionKind::Space ? 10.0f : 8.0f; }

// The font size and narrowing the titles of one row share; a size of 0 leaves a title to fit alone.
struct SectionTitleScale
{
    float size = 0;
    float horizontalScale = 1.0f;

    bool operator== (const SectionTitleScale&) const = default;
};

// A title fitted into its title area: the heading font (alone: shrunk one unit at a time while the text
// and its pad overflow the limit, then narrowed into its box if still too wide; in a row: the row's size
// and narrowing), the box it is centred in, and the span of the side lines.
struct SectionTitleFit
{
    juce::Font font;
    float boxX = 0, boxWidth = 0;
    float spanStart = 0, spanEnd = 0;
    float gap = 0; // between a side line and the box
};

SectionTitleFit fitSectionTitle (juce::Rectangle<float> titleArea, const juce::String& title, bool compact,
                                 juce::Rectangle<float> panel, float leftPad, float rightPad,
                                 SectionTitleScale rowScale = {});

// The size and narrowing of the titles of the section's row, both faces of every card in it: the largest
// size at which each of them fits its box, then the narrowing the widest of them still needs. The SPACE
// card's back has the Sculpt view's own title and takes no part; the shimmer strip has none.
SectionTitleScale fitSectionTitleRow (const SectionLayout& layout, const EditorSection& section);

// The title area of a section or card face: along its top, below the frame.
juce::Rectangle<int> sectionTitleArea (juce::Rectangle<int> bounds);

// The clickable rectangle around a section's title (3 px around its box); empty when there is none.
juce::Rectangle<int> sectionTitleHitArea (const EditorSection& section, bool shimmerLayout,
                                          SectionTitleScale rowScale = {});

// The lock group whose section title lies under a point, for the sections of kind Space, Signal,
// Character, Modulation and Shimmer.
std::optional<PresetLockGroup> hitTestSectionTitle (const SectionLayout& layout, juce::Point<int> point);

// The titles of the two faces of a section's card ("SPACE" and "SCULPT", ...); the strip has "SHIMMER"
// on its front and no back.
juce::String frontFaceTitle (SectionKind kind);
juce::String backFaceTitle (SectionKind kind);
} // namespace tarvel

#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tarvel
{
// Where everything of the Sculpt view goes for a size: the header (buttons, title, the stripes
// beside it), the graph and the control row. The static row is always laid out; the dynamic row
// replaces its cells (and moves the band selector and band switch) while the dynamics are shown.
struct SculptViewLayout
{
    static constexpr int rowCells = 8;

    int headerHeight = 0;
    juce::Rectangle<int> dynamicsButton, preButton, postButton, fftButton, eqButton;
    juce::Rectangle<int> titleBounds;
    std::array<juce::Rectangle<int>, 2> stripeBounds;
    juce::Rectangle<float> graphBounds;

    // Controls of the static row: band, ACTIVE, frequency, gain, Q, filter type, routing, reset.
    std::array<juce::Rectangle<int>, rowCells> staticControls;
    // Controls of the dynamic row: band, ACTIVE, dynamics switch, threshold, range, attack,
    // release, reduction readout (only laid out while the dynamics are shown).
    std::array<juce::Rectangle<int>, rowCells> dynamicControls;
    // The caption cells of the row shown.
    std::array<juce::Rectangle<int>, rowCells> cellBounds;
};

SculptViewLayout computeSculptViewLayout (int width, int height, bool dynamicsDetails) noexcept;
} // namespace tarvel

#pragma once

#include "ui/components/shimmer/FollowState.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <functional>

namespace tarvel
{
// Caption slots of the shimmer panel, left to right.
enum ShimmerCaption
{
    followCaption = 0,
    intervalOrKeyCaption,
    scaleCaption,
    harmonyCaption,
    voicesCaption,
    numShimmerCaptions
};

// Where everything of the shimmer panel sits, in proportion to its size.
struct ShimmerPanelLayout
{
    bool empty = true; // width or height below 1: nothing is placed
    int captionHeight = 13;
    juce::Rectangle<int> titleColumn;
    float titleUnit = 0.0f;
    float titleFontSize = 0.0f;
    juce::Rectangle<float> titleBounds;
    juce::Rectangle<float> titleHitBounds;

    juce::Rectangle<int> followBounds, intervalBounds, keyBounds, scaleBounds, harmonyBounds, voicesBounds;
    std::array<juce::Rectangle<int>, numShimmerCaptions> captionBounds {};
};

// Width of the title text at a font size (the panel measures "SCALE" in its heading font).
using TitleWidthFunction = std::function<float (float fontSize)>;

ShimmerPanelLayout layoutShimmerPanel (int width, int height, bool intervalMode, const TitleWidthFunction& titleWidth);

// Which controls the panel shows: the interval alone with follow off, else key, scale, harmony
// and voices. The follow control is always shown and the key readout never.
struct ShimmerPanelVisibility
{
    bool interval = false, key = false, scale = false, harmony = false, voices = false;
};

ShimmerPanelVisibility shimmerPanelVisibilityFor (FollowState state) noexcept;
} // namespace tarvel

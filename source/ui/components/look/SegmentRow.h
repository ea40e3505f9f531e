#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The geometry shared by the segmented controls: a frame of (0.5, 0.5, frameWidth, frameHeight)
// split into equal segments. A control without labels still has one segment.
struct SegmentRow
{
    int count = 1;
    float frameWidth = 0.0f;
    float frameHeight = 0.0f;
    float segmentWidth = 0.0f;

    float segmentLeft (int index) const noexcept { return (float) index * segmentWidth + 0.5f; }
};

SegmentRow makeSegmentRow (int width, int height, int numSegments) noexcept;

// The segment under x for a control of the given width: x / (width / n) truncated toward zero,
// clamped to the segments, so a release beyond either end picks that end. 0 for an empty control.
int segmentIndexAt (float x, int width, int numSegments) noexcept;
} // namespace tarvel

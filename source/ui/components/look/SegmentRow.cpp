/*
 * Computes the segmented controls' frame geometry and finds the segment under a position. A
 * segment count below one is taken as one, so neither function divides by zero.
 */
#include "ui/components/look/SegmentRow.h"

#include <cmath>

namespace tarvel
{
SegmentRow makeSegmentRow (int width, int height, int numSegments) noexcept
{
    SegmentRow row;
    row.count = juce::jmax (numSegments, 1);
    // One unit smaller than the component, so that a frame drawn from 0.5 fits inside it.
    row.frameWidth = (float) juce::jmax (width - 1, 0);
    row.frameHeight = (float) juce::jmax (height - 1, 0);
    row.segmentWidth = row.frameWidth / (float) row.count;
    return row;
}

int segmentIndexAt (float x, int width, int numSegments) noexcept
{
    const auto count = juce::jmax (numSegments, 1);
    if (width <= 0 || ! std::isfinite (x))
        return 0;

    // Width 90, 3 segments: x = 45 gives trunc(1.5) = 1, and x = -5 gives trunc(-0.17) = 0.
    const auto position = std::trunc ((double) x / ((double) width / (double) count));
    return (int) juce::jlimit (0.0, (double) (count - 1), position);
}
} // namespace tarvel

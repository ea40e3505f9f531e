#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel
{
// The editor's size limits and aspect ratio, in logical pixels (the host's display scale comes on top).
struct EditorSize
{
    static constexpr double aspectRatio = 1.5714285714285714; // 11 / 7, width over height
    static constexpr int minWidth = 660, minHeight = 420;
    static constexpr int maxWidth = 1540, maxHeight = 980;
    static constexpr int defaultWidth = 880, defaultHeight = 560;
};

// The size a new editor opens at for the size stored in the host state: the default when none is stored
// (either side below 1), else the stored size within the limits, brought onto the aspect ratio when
// its height is more than one pixel off.
juce::Point<int> restoredEditorSize (int storedWidth, int storedHeight);
} // namespace tarvel

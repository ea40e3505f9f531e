/*
 * Turns a stored window size into one the editor can open at: the default when either side is
 * below 1, otherwise clamped sides with the height moved onto the aspect ratio when it is more
 * than a pixel off.
 */
#include "ui/editor/window/EditorSize.h"

namespace tarvel
{
juce::Point<int> restoredEditorSize (int storedWidth, int storedHeight)
{
    using S = EditorSize;
    if (storedWidth < 1 || storedHeight < 1)
        return { S::defaultWidth, S::defaultHeight };

    const int w = juce::jlimit (S::minWidth, S::maxWidth, storedWidth);
    const int h = juce::jlimit (S::minHeight, S::maxHeight, storedHeight);
    // For example, 1000 x 700 gives ratioHeight 636, which is 64 off, so the result is (999, 636).
    const int ratioHeight = juce::jlimit (S::minHeight, S::maxHeight, juce::roundToInt (w / S::aspectRatio));
    if (std::abs (h - ratioHeight) <= 1)
        return { w, h };

    return { juce::jlimit (S::minWidth, S::maxWidth, juce::roundToInt (ratioHeight * S::aspectRatio)), ratioHeight };
}
} // namespace tarvel

#include "ui/editor/window/EditorSize.h"

#include <gtest/gtest.h>

namespace
{
TEST (EditorSize, RestoredFromTheStoredSize)
{
    struct Case
    {
        int storedW, storedH, w, h;
    };
    const Case cases[] {
        { 0, 0, 880, 560 },       // nothing stored
        { 0, 700, 880, 560 },     // one side missing
        { 900, -3, 880, 560 },
        { 880, 560, 880, 560 },
        { 881, 560, 881, 560 },   // one pixel off the ratio is left alone
        { 880, 561, 880, 561 },
        { 880, 559, 880, 559 },
        { 880, 562, 880, 560 },   // two pixels off or more: brought onto the ratio
        { 880, 558, 880, 560 },
        { 880, 563, 880, 560 },
        { 880, 557, 880, 560 },
        { 1100, 702, 1100, 700 },
        { 1100, 698, 1100, 700 },
        { 2000, 300, 1540, 980 }, // clamped to 1540 x 420, then brought onto the ratio
        { 4000, 3000, 1540, 980 },
        { 100, 100, 660, 420 },   // too small
        { 660, 980, 660, 420 },
        { 1000, 420, 999, 636 },  // off the ratio: the height follows the width
        { 1100, 700, 1100, 700 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tarvel::restoredEditorSize (c.storedW, c.storedH), juce::Point<int> (c.w, c.h))
            << c.storedW << "x" << c.storedH;
}
} // namespace

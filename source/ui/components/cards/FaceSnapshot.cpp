#include "ui/components/cards/FaceSnapshot.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
FaceSnapshot::FaceSnapshot (juce::Component& c, float scale)
    : component (&c)
{
    const auto w = juce::roundToInt (scale * (float) c.getWidth());
    const auto h = juce::roundToInt (scale * (float) c.getHeight());
    if (w > 0 && h > 0)
        image = juce::Image (c.isOpaque() ? juce::Image::RGB : juce::Image::ARGB, w, h, true);
}

juce::Image FaceSnapshot::take (juce::Component& c, float scale)
{
    FaceSnapshot snapshot (c, scale);
    snapshot.finish();
    return snapshot.image;
}

void FaceSnapshot::paintRows (int toRow)
{
    toRow = std::min (toRow, image.getHeight());
    if (component == nullptr || toRow <= rowsDone)
        return;

    const auto start = juce::Time::getMillisecondCounterHiRes();
    {
        // As the framework's component snapshot paints, clipped to the band in the picture's own pixels.
        juce::Graphics g (image);
        g.reduceClipRegion ({ 0, rowsDone, image.getWidth(), toRow - rowsDone });
        if (image.getWidth() != component->getWidth() || image.getHeight() != component->getHeight())
            g.addTransform (juce::AffineTransform::scale ((float) image.getWidth() / (float) component->getWidth(),
                                                          (float) image.getHeight() / (float) component->getHeight()));
        component->paintEntireComponent (g, true);
    }
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - start;
    const auto rows = toRow - rowsDone;
    msPerRow = msPerRow > 0.0 ? 0.5 * (msPerRow + elapsed / rows) : elapsed / rows;
    rowsDone = toRow;
}

bool FaceSnapshot::paintFor (double budgetMs)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The picture's first band is a thirty-second of it, and no more than firstBandPixels (a wide picture's
    // thirty-second outlasts a budget); the others are sized by what the bands before cost, at least a row
    // each time, and aim at no more than half the budget: rows of a face differ in cost, and a band that
    // costs more than its pace said overshoots the budget by no more than that half.
    for (bool first = true; ! isComplete(); first = false)
    {
        const auto left = budgetMs - (juce::Time::getMillisecondCounterHiRes() - start);
        auto rows = msPerRow > 0.0 ? (int) std::floor (std::min (left, 0.5 * budgetMs) / msPerRow)
                                   : std::max (1, std::min (image.getHeight() / 32, firstBandPixels / image.getWidth()));
        if (rows < 1 && ! first)
            break;
        paintRows (rowsDone + std::max (1, rows));
    }
    return isComplete();
}

RepaintWatch::RepaintWatch (juce::Component& watched, std::function<void()> onRepaint)
    : component (watched), changed (std::move (onRepaint))
{
}

void RepaintWatch::paint (juce::Graphics& g)
{
    component.paintEntireComponent (g, false);
}

bool RepaintWatch::invalidateAll()
{
    if (changed)
        changed();
    return true;
}

bool RepaintWatch::invalidate (const juce::Rectangle<int>&)
{
    return invalidateAll();
}
} // namespace tarvel

/*
 * Records path fills and image draws, then passes each call to the inner software renderer.
 */
#include "support/RecordingContext.h"

#include <cmath>

namespace tarvel::test
{
RecordingContext::RecordingContext (const juce::Image& target) : inner (target) {}

void RecordingContext::fillPath (const juce::Path& p, const juce::AffineTransform& t)
{
    ++pathFills;
    inner.fillPath (p, t);
}

void RecordingContext::drawImage (const juce::Image& image, const juce::AffineTransform& t)
{
    // The square root of the determinant's magnitude is the transform's mean scale: a uniform 2x
    // scale has determinant 4 and gives 2.
    const float userScale = std::sqrt (std::abs (t.getDeterminant()));
    imageDraws.push_back ({ image.getWidth(), image.getHeight(), userScale * inner.getPhysicalPixelScaleFactor() });
    inner.drawImage (image, t);
}
} // namespace tarvel::test

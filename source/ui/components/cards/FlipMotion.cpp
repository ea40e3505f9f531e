/*
 * Turns a flip's start time and a clock reading into progress, then into an eased angle, and from
 * the angle into the squeezed picture's width, left edge and shading; highResolutionFlipClock
 * supplies the readings.
 */
#include "ui/components/cards/FlipMotion.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace tarvel
{
FlipClock highResolutionFlipClock()
{
    return [] { return juce::Time::getMillisecondCounterHiRes(); };
}

double flipProgressAt (double nowMs, double startMs) noexcept
{
    const auto t = (nowMs - startMs) / flipDurationMs;
    // A NaN or infinite quotient counts as a finished flip.
    return std::isfinite (t) ? juce::jlimit (0.0, 1.0, t) : 1.0;
}

double flipAngle (double progress) noexcept
{
    return (3.0 - 2.0 * progress) * progress * progress * juce::MathConstants<double>::pi;
}

FlipFrame flipFrameAt (double progress, float cardWidth) noexcept
{
    const auto angle = flipAngle (progress);
    const auto c = std::abs (std::cos (angle));

    FlipFrame frame;
    frame.edgeOn = c < 0.003;
    // Example: t = 0.25 gives an angle of 0.15625 pi, |cos| about 0.882, so a 200 px card squeezes
    // to about 176.4 px with its left edge at about 11.8.
    frame.squeezedWidth = (float) c * cardWidth;
    frame.left = (cardWidth - frame.squeezedWidth) * 0.5f;
    frame.shade = (float) (std::sin (angle) * 0.2);
    return frame;
}
} // namespace tarvel

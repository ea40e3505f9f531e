/*
 * Maps frequency and gain onto the graph rectangle: frequency on a log axis from lowestFrequency
 * to the display rate's top frequency, and gain linear about the vertical centre. Each input that
 * is not finite falls back to a fixed value, and each is clamped to its axis, so x and y stay
 * inside the graph.
 */
#include "ui/components/sculpt/SculptGraphScale.h"

#include "engine/sculpt/SculptSettings.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
double SculptGraphScale::displayRateFor (double rate) noexcept
{
    return std::isfinite (rate) ? std::max (rate, 8000.0) : 8000.0;
}

double SculptGraphScale::getTopFrequency() const noexcept
{
    return sculptFrequencyLimit (getDisplayRate());
}

float SculptGraphScale::frequencyToX (double frequency) const noexcept
{
    const double top = getTopFrequency();
    const double f = std::isfinite (frequency) ? std::clamp (frequency, lowestFrequency, top) : lowestFrequency;
    // With a top of 20 kHz, 632 Hz lies halfway across, since log(31.6) / log(1000) = 0.5.
    return graph.getX() + graph.getWidth() * (float) (std::log (f / lowestFrequency) / std::log (top / lowestFrequency));
}

float SculptGraphScale::gainToY (double decibels) const noexcept
{
    const double g = std::isfinite (decibels) ? std::clamp (decibels, -gainSpanDb, gainSpanDb) : 0.0;
    // +24 dB gives the top edge, -24 dB the bottom edge, and 0 dB the middle.
    return graph.getY() + graph.getHeight() * 0.5f - graph.getHeight() * (float) (g / (2.0 * gainSpanDb));
}

double SculptGraphScale::frequencyAtProportion (double proportion) const noexcept
{
    const double p = std::isfinite (proportion) ? std::clamp (proportion, 0.0, 1.0) : 0.0;
    return lowestFrequency * std::pow (getTopFrequency() / lowestFrequency, p);
}
} // namespace tarvel

#pragma once

#include "engine/sculpt/SculptSettings.h"
#include "engine/sculpt/SculptSnapshot.h"

#include <array>
#include <complex>

namespace tarvel
{
// The Sculpt equaliser's responses as the graph shows them, at a display rate (at least 8000 Hz).

// m0 + (m2 + i m1 v) / ((1 - v^2) + i k v) with v = w / g: one state-variable band at
// w = tan(pi f / rate). A band that cannot be evaluated (a value that is not a number, a zero
// denominator) passes the signal: 1. A g at or below 1e-12 counts as 1e-12.
std::complex<double> sculptBandResponse (double g, double k, double m0, double m1, double m2, double w) noexcept;

// A band shapes the static response when it is enabled, unless it is a Bell or shelf at 0 dB.
bool isSculptBandAudible (const SculptBandParams& band) noexcept;

// The static response that one equaliser's parameters ask for.
class SculptStaticResponse
{
public:
    SculptStaticResponse (const std::array<SculptBandParams, sculptBandCount>& bands, double displayRate) noexcept;

    double levelDb (double frequency) const noexcept;
    int getActiveCount() const noexcept { return activeCount; }
    // The (clamped) frequency of the i-th active band.
    double getActiveFrequency (int i) const noexcept { return frequencies[(size_t) i]; }

private:
    double rate;
    int activeCount = 0;
    std::array<SculptBandCoefficients, sculptBandCount> coefficients {};
    std::array<double, sculptBandCount> frequencies {};
};

// The measured response of equaliser `eq` (0 Pre, 1 Post) from a display snapshot: each band's
// static filter blended in by its enable level, less its dynamic band-pass scaled by the present
// depth, the whole blended by the instance level. Finite for any snapshot.
double sculptDynamicResponseDb (const SculptSnapshotData& snapshot, int eq, double frequency, double displayRate) noexcept;

// The present reduction of a band at its centre, in dB (0 or more).
double sculptGainReductionDb (const SculptSnapshotData& snapshot, int eq, int band) noexcept;

// The two centre frequencies of a band record (static filter, dynamic filter), clamped to
// [20, top]; false when the record holds values that are not numbers.
bool sculptBandCentres (const SculptBandSnapshot& band, double displayRate, double top, double& staticCentre,
                        double& dynamicCentre) noexcept;

// Dynamics worth drawing: a band whose dynamics are armed (band and dynamics enabled, range below
// 0 dB), or, with a snapshot, one that is reducing now.
bool sculptHasDynamicActivity (const std::array<SculptBandParams, sculptBandCount>& bands,
                               const std::array<SculptDynamicParams, sculptBandCount>& dynamics,
                               const SculptSnapshotData* snapshot, int eq) noexcept;
} // namespace tarvel

#pragma once

#include <cmath>

namespace tarvel
{
// Response of one static Sculpt band; the integer values are stored in parameters and presets.
enum class SculptBandType : int
{
    bell = 0,
    lowShelf = 1,
    highShelf = 2,
    lowCut12 = 3,
    highCut12 = 4,
    notch = 5
};

// Which equaliser instances run. Numbered unlike AnalyserTap: never cast between the two.
enum class SculptRouting : int
{
    pre = 0,
    post = 1,
    both = 2
};

struct SculptBandParams
{
    bool enabled = false;
    double frequency = 1000.0;       // Hz
    double gain = 0.0;               // dB
    double q = 0.7071067811865476;
    int type = 0;                    // SculptBandType

    bool operator== (const SculptBandParams&) const = default;
};

struct SculptDynamicParams
{
    bool enabled = false;
    double range = -6.0;             // dB, the deepest cut (0 or negative)
    double threshold = -24.0;        // dB
    double attack = 20.0;            // ms
    double release = 180.0;          // ms

    bool operator== (const SculptDynamicParams&) const = default;
};

inline constexpr int sculptBandCount = 8;

// What the processor hands to the Sculpt section once per block. First index: 0 Pre, 1 Post.
struct SculptSettings
{
    bool enabled = false;
    int routing = (int) SculptRouting::both;
    SculptBandParams bands[2][sculptBandCount];
    SculptDynamicParams dynamics[2][sculptBandCount];

    bool operator== (const SculptSettings&) const = default;
};

// Output = m0 x + m1 band-pass + m2 low-pass of a state-variable filter with g and k.
struct SculptBandCoefficients
{
    double g = 1.0;
    double k = 1.0;
    double m0 = 1.0;
    double m1 = 0.0;
    double m2 = 0.0;
};

// Clamps the band's frequency, gain and q in place (non-finite values take their defaults)
// and returns the filter coefficients for it at the given rate (at least 8000 Hz).
SculptBandCoefficients computeSculptBandCoefficients (SculptBandParams& band, double sampleRate) noexcept;

// The value when finite, else the fallback: settings arrive from automation and presets.
inline double sculptValueOr (double value, double fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

// Highest band frequency at a (Sculpt) rate: 0.49 of it, at most 20 kHz.
double sculptFrequencyLimit (double sampleRate) noexcept;
} // namespace tarvel

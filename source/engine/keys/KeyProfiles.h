#pragma once

#include <array>

namespace tarvel
{
using Chroma = std::array<double, 12>;

// Krumhansl-Kessler key profiles, pitch classes C to B.
inline constexpr Chroma majorKeyProfile { 6.35, 2.23, 3.48, 2.33, 4.38, 4.09, 2.52, 5.19, 2.39, 3.66, 2.29, 2.88 };
inline constexpr Chroma minorKeyProfile { 6.33, 2.68, 3.52, 5.38, 2.60, 3.53, 2.54, 4.75, 3.98, 2.69, 3.34, 3.17 };

// A profile with its mean removed, and the Euclidean norm of what is left.
struct CentredKeyProfile
{
    Chroma values {};
    double norm = 0.0;
};

extern const CentredKeyProfile centredMajorKeyProfile;
extern const CentredKeyProfile centredMinorKeyProfile;

struct KeyEstimate
{
    int bestKey = 0;  // 0 = C
    int bestMode = 0; // 0 major, 1 minor
    double bestScore = 0.0;
    double secondScore = 0.0;
    double margin = 0.0;
    double confidence = 0.0;
    int secondKey = 0;
    int secondMode = 0;
    bool valid = false;
    bool hasSignal = false;
    double parallelScore = 0.0; // the best key's score in the other mode
    double modeMargin = 0.0;
};

// Pearson correlation of the chroma with the 24 rotated profiles (major keys C..B, then minor).
KeyEstimate correlateKeyProfiles (const Chroma& chroma) noexcept;
} // namespace tarvel

/*
 * Scores a chroma against the major and minor key profiles in all 12 rotations by Pearson
 * correlation, with both sides mean-centred and divided by their norms. The profiles are centred
 * once at static initialisation. correlateKeyProfiles centres the chroma, keeps the top two of the
 * 24 scores, and from them derives the margin, the confidence and the score of the parallel mode.
 */
#include "engine/keys/KeyProfiles.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
// Subtracts the mean; returns the sum of squares of what is left.
double centreInPlace (Chroma& values) noexcept
{
    double mean = 0.0;
    for (double v : values)
        mean += v;
    // A chroma always has 12 bins, so the divisor is fixed.
    mean /= 12.0;

    double squares = 0.0;
    for (auto& v : values)
    {
        v -= mean;
        squares += v * v;
    }
    return squares;
}

CentredKeyProfile centre (const Chroma& profile) noexcept
{
    CentredKeyProfile result { profile, 0.0 };
    result.norm = std::sqrt (centreInPlace (result.values));
    return result;
}

// Correlation of centred chroma (norm n) with the profile rotated to key k.
double score (const Chroma& centred, double n, const CentredKeyProfile& profile, int k) noexcept
{
    double sum = 0.0;
    for (int i = 0; i < 12; ++i)
        sum += centred[(size_t) i] * profile.values[(size_t) ((i - k + 12) % 12)];
    // Dividing by both norms keeps the score within [-1, 1].
    return sum / (profile.norm * n);
}
} // namespace

const CentredKeyProfile centredMajorKeyProfile = centre (majorKeyProfile);
const CentredKeyProfile centredMinorKeyProfile = centre (minorKeyProfile);

KeyEstimate correlateKeyProfiles (const Chroma& chroma) noexcept
{
    KeyEstimate e;
    e.valid = true;
    for (double v : chroma)
        if (! std::isfinite (v))
        {
            e.valid = false;
            return e;
        }

    Chroma centred = chroma;
    const double u = centreInPlace (centred);
    // A flat chroma, such as silence or all bins equal, has no variance: the result is valid,
    // hasSignal stays false and the scores keep their defaults.
    if (u <= 1.0e-18)
        return e;

    e.hasSignal = true;
    const double n = std::sqrt (u);
    const CentredKeyProfile* profiles[2] = { &centredMajorKeyProfile, &centredMinorKeyProfile };

    // -2 lies below any correlation, so the first finite score always becomes best.
    double best = -2.0, second = -2.0;
    for (int mode = 0; mode < 2; ++mode)
        for (int k = 0; k < 12; ++k)
        {
            const double s = score (centred, n, *profiles[mode], k);
            // Strict comparisons keep the earlier entry on ties: major before minor, then lower
            // key first.
            if (s > best)
            {
                // A displaced best becomes the runner-up, so second always holds the
                // second-highest score.
                second = best;
                e.secondKey = e.bestKey;
                e.secondMode = e.bestMode;
                best = s;
                e.bestKey = k;
                e.bestMode = mode;
            }
            else if (s > second)
            {
                second = s;
                e.secondKey = k;
                e.secondMode = mode;
            }
        }

    e.bestScore = best;
    e.secondScore = second;
    e.margin = best - second;
    // With best 0.8 and second 0.7 this gives 0.2 + 0.8 = 1.0; with best 0.6 and second 0.58 it
    // gives 0.04 + 0.48 = 0.52.
    e.confidence = std::clamp (2.0 * std::max (e.margin, 0.0) + 0.8 * std::clamp (2.0 * (best - 0.3), 0.0, 1.0), 0.0, 1.0);
    // The parallel key keeps the tonic in the other mode, e.g. C minor when C major wins.
    e.parallelScore = score (centred, n, *profiles[1 - e.bestMode], e.bestKey);
    e.modeMargin = best - e.parallelScore;
    // Finite but huge bins can overflow the sums and make the scores non-finite, so the results
    // are checked again.
    e.valid = std::isfinite (best) && std::isfinite (second) && std::isfinite (e.confidence) && std::isfinite (e.modeMargin);
    return e;
}
} // namespace tarvel

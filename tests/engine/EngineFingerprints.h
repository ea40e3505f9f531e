#pragma once

#include "support/Fingerprint.h"

#include <vector>

namespace tarvel::test
{
// Short renders through the engine: every engine at its defaults, dark, bright and frozen; the
// harmonics layers one at a time; granular texture with reverse grains and pitch, its headroom at
// work and a size not finite; movement; Sculpt at each routing and analyser tap, dynamic thresholds
// moving, dynamic bands on switched static bands, and the display record under moving routings.
std::vector<Render> renderEngineFingerprints();

// The stored fingerprints, in the source tree.
const char* engineFingerprintFile();
} // namespace tarvel::test

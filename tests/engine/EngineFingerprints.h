#pragma once

#include "support/Fingerprint.h"

#include <vector>

namespace tarvel::test
{
// Short renders through the engine: every engine at its defaults, dark, bright and frozen; the
// harmonics layers one at a time; granular texture with reverse grains and pitch; movement; Sculpt
// at each routing and analyser tap.
std::vector<Render> renderEngineFingerprints();

// The stored fingerprints, in the source tree.
const char* engineFingerprintFile();
} // namespace tarvel::test

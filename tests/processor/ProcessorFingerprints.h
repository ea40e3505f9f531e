#pragma once

#include "support/Fingerprint.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace tarvel::test
{
// Short renders through the processor, parameters set as a host sets them: MIDI follow over a
// note sequence, automatic follow over a sequence of triads, and the layers' parameter mapping.
// The processors keep their settings under `settingsFolder`.
std::vector<Render> renderProcessorFingerprints (const juce::File& settingsFolder);

// The stored fingerprints, in the source tree.
const char* processorFingerprintFile();
} // namespace tarvel::test

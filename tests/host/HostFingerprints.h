#pragma once

#include "Vst3Host.h"
#include "support/Fingerprint.h"

#include <vector>

namespace tarvel::test
{
// Short renders through the built module as a host drives it: the engine chosen through the plug-in's
// state before the first prepare, parameters set from their texts. The Linux module and the Windows
// module (under Wine) are both compared with the same stored fingerprints.
std::vector<Render> renderHostFingerprints (const juce::File& bundle, std::string& error);

// The stored fingerprints, in the source tree; rewritten by the Linux host test when
// TARVEL_WRITE_FINGERPRINTS=1 is set.
const char* hostFingerprintFile();
} // namespace tarvel::test

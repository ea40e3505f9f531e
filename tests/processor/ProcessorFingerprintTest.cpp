#include "processor/ProcessorFingerprints.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>

// Fresh renders against the stored ones. After a change meant to alter the sound, rewrite them
// with `tarvel_engine_check --write-fingerprints` and say why in the commit.
TEST (ProcessorFingerprints, FreshRendersMatchTheStoredOnes)
{
    std::string text, error;
    ASSERT_TRUE (tarvel::test::readTextFile (tarvel::test::processorFingerprintFile(), text))
        << tarvel::test::processorFingerprintFile();
    std::vector<tarvel::test::Fingerprint> stored, fresh;
    ASSERT_TRUE (tarvel::test::parseFingerprints (text, stored, error)) << error;
    tarvel::test::TempFolder settings;
    for (const auto& r : tarvel::test::renderProcessorFingerprints (settings.get()))
        fresh.push_back (tarvel::test::makeFingerprint (r));
    for (const auto& difference : tarvel::test::compareFingerprints (fresh, stored))
        ADD_FAILURE() << difference;
}

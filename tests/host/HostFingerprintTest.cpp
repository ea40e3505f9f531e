#include "HostFingerprints.h"
#include "HostedPluginFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using tarvel::test::HostedPlugin;

// Fresh renders of the built module (the Linux one, or the Windows one under Wine) against the stored
// ones. After a change meant to alter the sound, rewrite them from the Linux module:
//   TARVEL_WRITE_FINGERPRINTS=1 ./build/tests/tarvel_host_tests --gtest_filter='*Fingerprint*'
TEST_F (HostedPlugin, RendersMatchTheStoredFingerprints)
{
    std::string error;
    std::vector<tarvel::test::Fingerprint> fresh;
    for (const auto& r : tarvel::test::renderHostFingerprints (juce::File (TARVEL_VST3_BUNDLE), error))
        fresh.push_back (tarvel::test::makeFingerprint (r));
    ASSERT_TRUE (error.empty()) << error;

    const char* write = std::getenv ("TARVEL_WRITE_FINGERPRINTS");
    if (write != nullptr && std::string (write) == "1")
    {
        const std::string header = "# Fingerprints of short renders through the built module, compared by the host tests of the\n"
                                   "# Linux and the Windows module. Rewritten by the Linux host test with TARVEL_WRITE_FINGERPRINTS=1.\n";
        ASSERT_TRUE (tarvel::test::writeTextFile (tarvel::test::hostFingerprintFile(), header + tarvel::test::toText (fresh)));
        GTEST_SKIP() << "wrote " << fresh.size() << " fingerprints to " << tarvel::test::hostFingerprintFile();
    }

    std::string text, parseError;
    ASSERT_TRUE (tarvel::test::readTextFile (tarvel::test::hostFingerprintFile(), text)) << tarvel::test::hostFingerprintFile();
    std::vector<tarvel::test::Fingerprint> stored;
    ASSERT_TRUE (tarvel::test::parseFingerprints (text, stored, parseError)) << parseError;
    for (const auto& difference : tarvel::test::compareFingerprints (fresh, stored))
        ADD_FAILURE() << difference;
}

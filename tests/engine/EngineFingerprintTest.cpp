#include "engine/EngineFingerprints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

// Fresh renders against the stored ones. After a change meant to alter the sound, rewrite them
// with `tarvel_engine_check --write-fingerprints` and say why in the commit.
TEST (EngineFingerprints, FreshRendersMatchTheStoredOnes)
{
    std::string text, error;
    ASSERT_TRUE (tarvel::test::readTextFile (tarvel::test::engineFingerprintFile(), text)) << tarvel::test::engineFingerprintFile();
    std::vector<tarvel::test::Fingerprint> stored, fresh;
    ASSERT_TRUE (tarvel::test::parseFingerprints (text, stored, error)) << error;
    for (const auto& r : tarvel::test::renderEngineFingerprints())
        fresh.push_back (tarvel::test::makeFingerprint (r));
    for (const auto& difference : tarvel::test::compareFingerprints (fresh, stored))
        ADD_FAILURE() << difference;
}

// The comparison itself: text survives a round trip, and a change in one window, one sample or one
// value is reported with the render, the row and where it lies; a change within the tolerance is not.
TEST (EngineFingerprints, ADifferenceNamesTheRenderRowAndWindow)
{
    using namespace tarvel::test;
    Render r;
    r.name = "tone";
    r.windows = 4;
    std::vector<float> x (48000);
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = (float) (0.3 * std::sin (0.05 * (double) i) + (i % 97 == 0 ? 0.2 : 0.0));
    r.signals = { { "L", x } };
    r.values = { { "state", { 0, 1, 2, 2 } } };
    const auto original = makeFingerprint (r);

    std::vector<Fingerprint> parsed;
    std::string error;
    ASSERT_TRUE (parseFingerprints (toText ({ original }), parsed, error)) << error;
    EXPECT_TRUE (compareFingerprints ({ original }, parsed).empty());

    struct Case
    {
        const char* what;
        std::function<void (Render&)> change;
        std::vector<std::string> expected; // empty: no difference
    };
    const Case cases[] = {
        { "a quieter third window", [] (Render& c) { for (int i = 24000; i < 36000; ++i) c.signals[0].samples[(size_t) i] *= 0.999f; },
          { "render 'tone': energy L, window 3 of 4 (0.500-0.750 s), below 300 Hz" } },
        { "one sample", [] (Render& c) { c.signals[0].samples[(size_t) 42727] += 1e-4f; },
          { "render 'tone': samples L, sample 42727 (0.8901 s)" } },
        { "a value", [] (Render& c) { c.values[0].perWindow[3] = 3; }, { "render 'tone': value state, at the end of window 4 of 4" } },
        { "within the tolerance", [] (Render& c) { c.signals[0].samples[(size_t) 42727] *= 1.0f + 1e-7f; }, {} },
        { "another render", [] (Render& c) { c.name = "chord"; },
          { "render 'tone' is stored but no longer rendered", "render 'chord' is rendered but not stored" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto changed = r;
        c.change (changed);
        const auto differences = compareFingerprints ({ makeFingerprint (changed) }, parsed);
        EXPECT_EQ (differences.empty(), c.expected.empty());
        for (const auto& expected : c.expected)
            EXPECT_TRUE (std::any_of (differences.begin(), differences.end(),
                                      [&] (const std::string& d) { return d.rfind (expected, 0) == 0; }))
                << expected << "\n first: " << (differences.empty() ? std::string() : differences.front());
    }
}

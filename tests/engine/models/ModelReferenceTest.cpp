/*
 * Runs each of the six models through the engine's ModelHost and through its plain per-sample form
 * from ModelReference.h, side by side at 48 kHz and 44.1 kHz. Both sides get the same macro
 * targets, the same input and the same switch to a second set of targets, and their outputs must
 * match to within rounding. The input is noise, then a chord, then silence, so the tails are
 * compared as well.
 */
#include "engine/models/ModelReference.h"

#include "engine/models/ModelHost.h"

#include "support/ReferenceCompare.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <string>

// Each model through the host as the engine runs it, against its plain form: macros gliding to
// new targets part way, at two rates. Unfrozen: the hold and input mute stay 0.
TEST (ModelReference, EveryModelIsItsPlainPerSampleForm)
{
    // Indexed directly by model type 1 to 6, so slot 0 is never used.
    const char* const names[] = { "", "atrium", "alloy", "coil", "phantom", "magnet", "prism" };
    const tarvel::ModelMacroValues first { 0.35, 3.0, 0.55, 0.8, 0.3, 1.2, 0.7 };
    const tarvel::ModelMacroValues second { 0.9, 1.1, 0.95, 0.4, 0.75, 3.5, 0.2 };
    for (const double fs : { 48000.0, 44100.0 })
        for (int type = 1; type <= 6; ++type)
        {
            SCOPED_TRACE (std::string (names[type]) + " at " + std::to_string ((int) fs));
            tarvel::ModelHost host;
            host.setModelType (type);
            host.setMacros (first);
            host.prepare (fs);
            auto plain = tarvel::test::makePlainModel (type);
            plain->macros.setTargets (first);
            plain->prepare (fs);

            // Half a second: 24000 samples at 48 kHz, 22050 at 44.1 kHz.
            const int n = (int) (0.5 * fs);
            auto left = tarvel::test::noise (n, 0.5, 0x5151u), right = tarvel::test::noise (n, 0.5, 0x7373u);
            const auto tone = tarvel::test::chord ({ 45, 52, 61 }, fs, n, 6, 0.4);
            // From 80 ms to 300 ms the noise gives way to a chord, inverted and scaled by 0.6 on
            // the right. After 300 ms the input is silent, so the last 200 ms compare only the
            // decaying tails.
            for (int i = (int) (0.08 * fs); i < n; ++i)
            {
                left[(size_t) i] = i < (int) (0.3 * fs) ? tone[(size_t) i] : 0.0;
                right[(size_t) i] = i < (int) (0.3 * fs) ? -0.6 * tone[(size_t) i] : 0.0;
            }
            // The host writes a and b and the plain model writes c and e for the same input
            // sample. The checks below need a relative difference under 1e-9 and a peak above
            // 0.01.
            const auto difference = tarvel::test::compareSampleBySample (n, [&] (int i, double& a, double& b, double& c, double& e) {
                // Both sides get the second targets on the same sample (8000 at 48 kHz), so their
                // glides start together.
                if (i == n / 3)
                {
                    host.setMacros (second);
                    plain->macros.setTargets (second);
                }
                // Freeze is set to 0 on every sample to match the plain model's hold and inputMute
                // of 0. applyFreeze is skipped for type 4 only.
                host.setFreeze (0.0, 0.0);
                if (type != 4)
                    host.applyFreeze();
                host.process (left[(size_t) i], right[(size_t) i], a, b);
                plain->process (left[(size_t) i], right[(size_t) i], c, e);
            });
            EXPECT_LT (difference.relative, 1e-9) << difference;
            EXPECT_GT (difference.peak, 0.01);
        }
}

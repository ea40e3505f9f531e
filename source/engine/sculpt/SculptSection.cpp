/*
 * Connects the settings to the Pre and Post instances and feeds the editor. prepare fixes the rate
 * and ramp length; update skips any settings equal to those last applied; publishUiState ends each
 * call. It publishes the analyser frames and, when the snapshot is enabled, copies each band's
 * coefficients, fade level and dynamic amount.
 */
#include "engine/sculpt/SculptSection.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
void SculptSection::prepare (double rate) noexcept
{
    // A rate below 8000 Hz is raised to 8000, and a rate that is not finite becomes 8000.
    sampleRate = std::isfinite (rate) ? std::max (rate, 8000.0) : 8000.0;
    // 30 ms ramps, 1440 samples at 48000 Hz; the cap keeps the conversion to int in range.
    rampSamples = std::max (1, (int) std::min (0.03 * sampleRate, 1.0e9));
    analyser.setSampleRate (sampleRate);
    // Bumps the counter so the reader can tell that a new prepare has happened.
    analyser.notePrepared();
    reset();
}

void SculptSection::reset() noexcept
{
    pre.reset();
    post.reset();
    settingsApplied = false; // the next update starts the wanted instances again
}

void SculptSection::update (const SculptSettings& settings) noexcept
{
    if (settingsApplied && settings == applied)
        return;
    applied = settings;
    settingsApplied = true;

    const auto runs = [&settings] (SculptRouting instance) {
        // Routing "both" runs both instances; with the section disabled, neither is wanted, so
        // both fade out.
        return settings.enabled && (settings.routing == (int) SculptRouting::both || settings.routing == (int) instance);
    };
    pre.update (runs (SculptRouting::pre), settings.bands[0], settings.dynamics[0], sampleRate, rampSamples);
    post.update (runs (SculptRouting::post), settings.bands[1], settings.dynamics[1], sampleRate, rampSamples);
}

void SculptSection::publishUiState() noexcept
{
    // The analyser is published whether or not the snapshot is enabled.
    analyser.publish();

    if (! snapshot.isEnabled())
        return;

    SculptSnapshotData data;
    const SculptEq* instances[2] = { &pre, &post };
    for (int i = 0; i < 2; ++i)
    {
        for (int j = 0; j < sculptBandCount; ++j)
        {
            const auto& band = instances[i]->band (j);
            const auto& c = band.getCurrent();
            const auto& dynamic = instances[i]->dynamicBand (j);
            auto& out = data.bands[i][j];
            // The values are narrowed to float for the snapshot.
            out.g = (float) c.g;
            out.k = (float) c.k;
            out.m0 = (float) c.m0;
            out.m1 = (float) c.m1;
            out.m2 = (float) c.m2;
            out.enableLevel = (float) band.getEnableLevel();
            out.dynamicG = (float) dynamic.getFilter().getG();
            out.dynamicK = (float) dynamic.getFilter().getK();
            out.amount = (float) dynamic.getAmount();
        }
        data.instanceLevels[i] = (float) instances[i]->getLevel();
    }
    snapshot.publish (data);
}
} // namespace tarvel

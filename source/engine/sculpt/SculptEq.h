#pragma once

#include "engine/dsp/LinearRamp.h"
#include "engine/sculpt/SculptBand.h"
#include "engine/sculpt/SculptDynamicBand.h"
#include "engine/sculpt/SculptSettings.h"

#include <array>

namespace tarvel
{
// One Sculpt equaliser instance: eight static bands, then eight dynamic bands detecting on the
// statically equalised signal, the whole instance faded in and out by its own ramp.
class SculptEq
{
public:
    SculptEq() noexcept = default;

    // Once per block: whether the instance is wanted, and its bands' settings.
    void update (bool wanted, const SculptBandParams (&bandParams)[sculptBandCount],
                 const SculptDynamicParams (&dynamicParams)[sculptBandCount], double sampleRate,
                 int rampSamples) noexcept;
    // Every band off and the instance off, without a fade.
    void reset() noexcept;

    void process (double& left, double& right) noexcept
    {
        instance.advance();
        if (instance.level != 0.0)
            processActive (left, right);
        else if (wasActive)
            resetBands();
    }

    // Off and staying off: level and target both 0.
    bool isResting() const noexcept { return instance.isResting(); }
    double getLevel() const noexcept { return instance.level; }

    const SculptBand& band (int index) const noexcept { return bands[(size_t) index]; }
    const SculptDynamicBand& dynamicBand (int index) const noexcept { return dynamicBands[(size_t) index]; }

private:
    void processActive (double& left, double& right) noexcept;
    void resetBands() noexcept;

    std::array<SculptBand, sculptBandCount> bands;
    std::array<SculptDynamicBand, sculptBandCount> dynamicBands;
    LinearRamp instance;
    bool wasActive = false;
    bool dynamicsActive = false;
};
} // namespace tarvel

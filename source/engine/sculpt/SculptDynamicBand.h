#pragma once

#include "engine/dsp/LinearRamp.h"
#include "engine/dsp/TptSvf.h"
#include "engine/sculpt/SculptSettings.h"

namespace tarvel
{
// Gain reduction in dB for a level `overDb` above the threshold: 4:1 above a 6 dB soft knee.
double sculptCompressionCurveDb (double overDb) noexcept;

// A level-dependent cut at the frequency and q of the static band with the same number: a band-pass
// detector drives a band-pass that is subtracted from the signal, so the cut at the centre is
// exactly the computed reduction.
class SculptDynamicBand
{
public:
    SculptDynamicBand() noexcept = default;

    // Once per block. The static band's frequency and q are clamped here as well.
    void update (const SculptDynamicParams& params, bool bandEnabled, double frequency, double q,
                 double sampleRate, int rampSamples) noexcept;
    void reset() noexcept;

    bool isRunning() const noexcept { return ! enable.isResting(); }

    // The detector pair is read only; the signal pair is cut in place.
    void process (StereoPair detectorIn, StereoPair& signal) noexcept
    {
        if (detect (detectorIn))
            cut (signal);
    }

    // process in two halves, so that an equaliser can run the detectors of all its bands, which
    // share one input, before the cuts, which follow one another: true when the band still runs.
    bool detect (StereoPair detectorIn) noexcept;
    // The filter runs every sample, whatever the amount, so it is settled when the cut starts.
    void cut (StereoPair& signal) noexcept { filter.processCut (signal, amount); }

    double getAmount() const noexcept { return amount; }
    double getReductionDb() const noexcept { return reductionDb; }
    double getDepth() const noexcept { return depth; }
    const TptSvf& getFilter() const noexcept { return filter; }

private:
    TptSvf detector, filter;
    StereoPair quadrature;
    LinearRamp enable;
    LinearRamp threshold;
    LinearRamp range; // positive dB
    double envelope = 0.0;
    double envelopeCoefficient = 0.0;
    double attackCoefficient = 0.0;
    double releaseCoefficient = 0.0;
    double attackMsSeen = -1.0;
    double releaseMsSeen = -1.0;
    double reductionDb = 0.0;
    double depth = 0.0;
    double depthStep = 0.0;
    double amount = 0.0;
    int gainCountdown = 0;
    bool initialised = false;
};
} // namespace tarvel

#pragma once

#include "engine/sculpt/SculptSettings.h"
#include "engine/sculpt/SculptSnapshot.h"

#include <array>

namespace tarvel::test
{
// The Sculpt section written the plain way, one channel and one sample at a time: the band
// coefficients, the state-variable filters, every ramp, the dynamic bands' detector, envelope,
// gain computer and cut, and the display record gathered from all of them.
class PlainSculptSection
{
public:
    void prepare (double sampleRate);
    void update (const SculptSettings& settings);
    void processPre (double& left, double& right) { instances[0].process (left, right); }
    void processPost (double& left, double& right) { instances[1].process (left, right); }

    // What the snapshot must carry after the samples processed so far.
    SculptSnapshotData displayRecord() const;
    double reductionDb (int eq, int band) const { return instances[(size_t) eq].dynamics[(size_t) band].reductionDb; }
    // The dynamic band's filter coefficients, unrounded.
    double dynamicG (int eq, int band) const { return instances[(size_t) eq].dynamics[(size_t) band].filter.g; }
    double dynamicK (int eq, int band) const { return instances[(size_t) eq].dynamics[(size_t) band].filter.k; }
    int rampSamples() const { return ramp; }

private:
    // A linear glide that lands on its target: advanced, it moves one step, the last one exactly.
    struct Glide
    {
        double level = 0.0, target = 0.0, step = 0.0;
        int count = 0;
        void setTarget (double t, int samples);
        void jump (double value);
        void advance();
        bool resting() const { return level == 0.0 && target == 0.0; }
    };

    // The two integrator states of one channel's state-variable filter.
    struct Integrators
    {
        double ic1 = 0.0, ic2 = 0.0;
        // Band-pass and low-pass of x for g and k; the states move on.
        void step (double x, double g, double k, double& bp, double& lp);
    };

    struct Bandpass
    {
        double g = 1.0, k = 1.0, gTarget = 1.0, kTarget = 1.0, gStep = 0.0, kStep = 0.0;
        int rampCount = 0;
        std::array<Integrators, 2> states;
        void set (double frequency, double q, double sampleRate, int samples, bool immediate);
        // Advances the glide, then k x band-pass of each channel.
        void process (const double (&in)[2], double (&out)[2]);
        double allpassCoefficient() const { return (g - 1.0) / (g + 1.0); }
    };

    struct StaticBand
    {
        std::array<double, 5> current { 1.0, 1.0, 1.0, 0.0, 0.0 }, target { 1.0, 1.0, 1.0, 0.0, 0.0 }, step {};
        int rampCount = 0;
        Glide enable;
        std::array<Integrators, 2> states;
        bool active = false;
        void update (const std::array<double, 5>& c, bool wanted, int samples);
        void process (double (&x)[2]);
        void reset();
    };

    struct DynamicBand
    {
        Bandpass detector, filter;
        double quadrature[2] = { 0.0, 0.0 };
        Glide enable, threshold, range;
        double envelope = 0.0, envelopeCoefficient = 0.0, attackCoefficient = 0.0, releaseCoefficient = 0.0;
        double attackMsSeen = -1.0, releaseMsSeen = -1.0;
        double reductionDb = 0.0, depth = 0.0, depthStep = 0.0, amount = 0.0;
        int gainCountdown = 0;
        bool initialised = false;
        void update (const SculptDynamicParams& p, bool bandEnabled, double frequency, double q, double sampleRate, int samples);
        void process (const double (&d)[2], double (&s)[2]);
        void reset();
    };

    struct Instance
    {
        std::array<StaticBand, sculptBandCount> bands;
        std::array<DynamicBand, sculptBandCount> dynamics;
        Glide level;
        bool wasActive = false, dynamicsActive = false;
        void process (double& left, double& right);
        void resetBands();
    };

    std::array<Instance, 2> instances;
    double fs = 48000.0;
    int ramp = 1440;
};
} // namespace tarvel::test

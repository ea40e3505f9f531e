#pragma once

#include "engine/core/EngineDefinition.h"

#include <array>
#include <vector>

namespace tarvel::test
{
// The default reverb core written the plain way, one sample and one line at a time, straight from
// its description: no runs, banks, cached reads or vector steps. The optimised units must give the
// same samples to within rounding.

// A ring of doubles with a 4-point Lagrange read; the newest sample is at delay 1.
class PlainDelayLine
{
public:
    void resize (int length);
    void clear();
    void write (double x);
    double read (double delay) const;
    // The sample `delay` whole samples back, without interpolation.
    double at (int delay) const;
    int length() const { return (int) data.size(); }

private:
    int wrap (int index) const;

    std::vector<double> data;
    int position = 0;
};

// Samples between control updates: round (fs x 0.000667), at least 1 (2 and above kept).
int plainControlPeriod (double sampleRate);

class PlainAllpassDiffuser
{
public:
    void prepare (double sampleRate, const std::array<double, 6>& stageMs, double coefficient);
    void reset();
    void setAmount (double amount);
    // The coefficient moves to the new amount's in equal steps over `samples` samples.
    void glideAmount (double amount, int samples);
    void settleAmount();
    double process (double x);

private:
    struct Stage
    {
        PlainDelayLine line;
        double delay = 1.0;
        double coefficient = 0.0;
    };
    std::array<Stage, 6> stages;
    double base = 0.7;
    double amount = 0.7;
    double coefficient = 0.0, coefficientTarget = 0.0, coefficientStep = 0.0;
    int glideSamples = 0;
};

class PlainLfoBank
{
public:
    void prepare (double sampleRate);
    void clear();
    void updateRateFactors();
    void setRate (double hz);
    // The amplitude moves to `samples` in equal steps over the next `ticks` ticks.
    void glideAmplitude (double samples, int ticks);
    void tick();
    void smooth();

    double sampleRate = 48000.0;
    int period = 32;
    double rate = 0.5, spread = 0.0, depthMs = 2.0, amplitude = 0.0, smoothing = 0.0;
    double amplitudeTarget = 0.0, amplitudeStep = 0.0;
    int amplitudeTicks = 0;
    std::array<double, 16> factors {}, increments {}, phases {}, raw {}, smoothed {};
};

class PlainRotation
{
public:
    void prepare (double sampleRate, const EngineDefinition& d);
    void reset();
    void tick();
    void rotate (std::array<double, 16>& x) const;
    void unrotate (std::array<double, 16>& x) const;

    bool on = false;
    double depth = 0.0;
    std::array<double, 8> phases {}, increments {}, cosines {}, sines {};
};

class PlainEarlyReflections
{
public:
    void prepare (double sampleRate, const EngineDefinition& d, double minimumSpanMs);
    void reset();
    void setSizeFactor (double s) { sizeFactor = s; }
    // The level glides over the fade time.
    void setLevel (double l);
    // New taps take over from the sounding ones through a 30 ms crossfade; taps that come during
    // one wait for its end (only the latest); after reset the newest taps sound at once.
    void recomputeTaps();
    void process (double inL, double inR, double& outL, double& outR);

private:
    struct Tap
    {
        double delayL = 1.0, delayR = 1.0, coefficient = 1.0;
        double ll = 0.0, rl = 0.0, lr = 0.0, rr = 0.0;
        double stateL = 0.0, stateR = 0.0;
    };
    using TapSet = std::array<Tap, 16>;
    static bool sameTaps (const TapSet& a, const TapSet& b);
    // One sample of a tap set's filters and sums.
    void sum (TapSet& set, double& outL, double& outR) const;

    double sampleRate = 48000.0, sizeFactor = 1.0, firstCutoff = 30000.0, lastCutoff = 30000.0;
    double level = 1.0, levelTarget = 1.0, levelStep = 0.0;
    int levelCount = 0;
    std::array<EarlyReflectionTap, 16> definitionTaps {};
    TapSet sounding {}, fading {}, waiting {};
    bool hasWaiting = false;
    int fadeSamples = 1440, fadePosition = 1440;
    PlainDelayLine left, right;
};

class PlainTank
{
public:
    void prepare (double sampleRate, const EngineDefinition& d);
    void reset();
    void setSize (double x);
    void setDecay (double x);
    void setDamping (double x);
    void setDiffusion (double x);
    void setModulation (double rate, double depth);
    void process (double inL, double inR, double hold, double inputMute, double& outL, double& outR);

private:
    void setDecayGainTargets();

    double sampleRate = 192000.0;
    double sizeMin = 0.35, sizeMax = 1.65, outputGain = 0.25, dampingFloor = 0.0, decayScale = 1.0, dampingSpread = 0.0;
    std::array<double, 16> factors {}, baseDelays {}, delays {}, dampingCoefficients {}, decayGains {}, dampingStates {},
        lowCutStates {};
    // Changes glide: the delays (at most 0.2 samples per sample, at least 50 ms) with their decay
    // gains, the damping over 50 ms; reset lands on the targets.
    std::array<double, 16> targetDelays {}, delaySteps {}, targetGains {}, gainSteps {}, targetDamping {}, dampingSteps {};
    int glideCount = 0, dampingCount = 0, shortGlide = 960;
    std::array<double, 16> wholeSampleOffsets {};
    double wholeSampleStep = 0.0;
    double lowCutCoefficient = 0.0, lowCutAmount = 0.0;
    std::array<PlainDelayLine, 16> lines;
    PlainLfoBank lfo;
    PlainRotation rotation;
    PlainAllpassDiffuser diffuserL, diffuserR;
    double size = 0.5, decay = 2.5, damping = 0.4, diffusion = 0.7, modRate = 0.5, modDepth = 0.25;
    int countdown = 0;
};

class PlainCascade
{
public:
    void prepare (double sampleRate, const EngineDefinition& d);
    void reset();
    void process (double a, double b, double& outA, double& outB);

private:
    double sampleRate = 48000.0, coefficient = 0.7;
    int stages = 4, period = 32, countdown = 0;
    std::array<double, 8> baseL {}, baseR {};
    std::array<PlainDelayLine, 8> linesL, linesR;
    PlainLfoBank lfo;
};
} // namespace tarvel::test

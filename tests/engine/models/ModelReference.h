#pragma once

#include "engine/models/ModelMacros.h"

#include <array>
#include <memory>
#include <vector>

namespace tarvel::test
{
// The six dedicated models written the plain way, straight from their descriptions: one line,
// one node and one tap at a time, every read through the plain linear-interpolating line. The
// optimised models must give the same samples to within rounding.

double plainSanitize (double x);

// A ring of doubles read with linear interpolation; the newest sample is at delay 1.
class PlainBuffer
{
public:
    // Holds ceil (max (x, 4)) + 4 samples.
    void resize (double x);
    void clear();
    double read (double delay) const;
    void write (double x);

private:
    std::vector<double> data;
    int position = 0;
};

// The seven smoothed macros: size, decay, diffusion, erLevel, hfDamp, modRate, modDepth.
struct PlainMacros
{
    std::array<double, 7> current { 0.5, 2.5, 0.7, 0.65, 0.4, 0.5, 0.25 }, target = current;
    double coefficient = 0.001;
    // Where the size scales a model's delay lines it moves by at most its range in 0.4 s.
    bool sizeLimited = true;
    double sizeSpeed = 1.0 / (0.4 * 48000.0);

    void setSampleRate (double fs);

    void setTargets (const ModelMacroValues& v);
    void advance();
    void snap() { current = target; }
    double size() const { return current[0]; }
    double decay() const { return current[1]; }
    double diffusion() const { return current[2]; }
    double erLevel() const { return current[3]; }
    double hfDamp() const { return current[4]; }
    double modRate() const { return current[5]; }
    double modDepth() const { return current[6]; }
};

class PlainModel
{
public:
    virtual ~PlainModel() = default;
    virtual void prepare (double sampleRate) = 0;
    virtual void reset() = 0;
    virtual void process (double inL, double inR, double& outL, double& outR) = 0;

    PlainMacros macros;
    double hold = 0.0, inputMute = 0.0;

protected:
    double fs = 48000.0;
    int countdown = 0;
    // Counts down once per sample; true every 32nd sample, the first after a reset included.
    bool controlStep();
};

// Model type 1 (atrium) to 6 (prism).
std::unique_ptr<PlainModel> makePlainModel (int modelType);
} // namespace tarvel::test

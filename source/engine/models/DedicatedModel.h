#pragma once

#include "engine/models/ModelDsp.h"
#include "engine/models/ModelMacros.h"

namespace tarvel
{
// What every dedicated model holds besides its own lines: its sample rate and its smoothed macros.
class DedicatedModel
{
public:
    ModelMacros& getMacros() noexcept { return macros; }
    double getSampleRate() const noexcept { return fs; }

protected:
    explicit DedicatedModel (double initialRate) noexcept : fs (initialRate) {}

    // The first steps of every prepare: the rate, the 40 ms macro smoothing, macros at their targets.
    void setRate (double rate) noexcept
    {
        fs = rate;
        macros.setSampleRate (fs);
        macros.snap();
    }

    double fs;
    ModelMacros macros;
};

// A model that the host freezes: hold and input mute written before each sample.
class FreezableModel : public DedicatedModel
{
public:
    // Hold and input mute for the next sample, each clamped to [0, 1].
    void setFreeze (double hold, double inputMute) noexcept { freeze.set (hold, inputMute); }

protected:
    using DedicatedModel::DedicatedModel;

    model::FreezeInputs freeze;
};
} // namespace tarvel

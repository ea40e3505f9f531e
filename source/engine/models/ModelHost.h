#pragma once

#include "engine/models/AlloyModel.h"
#include "engine/models/AtriumModel.h"
#include "engine/models/CoilModel.h"
#include "engine/models/MagnetModel.h"
#include "engine/models/ModelMacros.h"
#include "engine/models/PhantomModel.h"
#include "engine/models/PrismModel.h"

namespace tarvel
{
// Output gain of each model type (0 is the default core).
double modelMakeupGain (int modelType) noexcept;

// Owns every dedicated model and routes calls to the active one (type 1..6; 0 runs none).
class ModelHost
{
public:
    // Takes the type (outside 0..6 counts as 0) and its makeup gain; prepare follows.
    void setModelType (int modelType) noexcept;
    int getModelType() const noexcept { return type; }
    double getMakeupGain() const noexcept { return makeupGain; }

    // Stores the macros and hands them to the active model.
    void setMacros (const ModelMacroValues& values) noexcept;
    const ModelMacroValues& getStoredMacros() const noexcept { return storedMacros; }

    // Prepares the active model with the stored macros as its targets. Not for the audio thread.
    void prepare (double sampleRate);
    void reset() noexcept;

    // The engine's hold and input mute for this sample, clamped to [0, 1].
    void setFreeze (double holdAmount, double inputMuteAmount) noexcept;
    // Copies them into the active model (none for phantom).
    void applyFreeze() noexcept;

    // The active model's output for one stereo sample, before the makeup gain; 0 for type 0.
    void process (double inL, double inR, double& outL, double& outR) noexcept;

    AtriumModel& getAtrium() noexcept { return atrium; }
    AlloyModel& getAlloy() noexcept { return alloy; }
    CoilModel& getCoil() noexcept { return coil; }
    PhantomModel& getPhantom() noexcept { return phantom; }
    MagnetModel& getMagnet() noexcept { return magnet; }
    PrismModel& getPrism() noexcept { return prism; }

private:
    ModelMacros* activeMacros() noexcept;

    int type = 0;
    double makeupGain = 1.0;
    double hold = 0.0;
    double inputMute = 0.0;
    ModelMacroValues storedMacros;
    AtriumModel atrium;
    AlloyModel alloy;
    CoilModel coil;
    PhantomModel phantom;
    MagnetModel magnet;
    PrismModel prism;
};
} // namespace tarvel

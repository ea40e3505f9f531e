#pragma once

#include "engine/DedicatedModel.h"
#include "engine/DelayBuffer.h"

#include <array>

namespace tarvel
{
// Six-node scattering mesh: one line per ordered pair of nodes, a lossless reflection at each node,
// early taps from two input lines and one output line per node.
class AtriumModel : public FreezableModel
{
public:
    AtriumModel() noexcept : FreezableModel (48000.0) {}

    static constexpr int numNodes = 6;
    static constexpr int numMeshLines = numNodes * (numNodes - 1);

    // Index of the mesh line from node j to node m (j != m).
    static constexpr int meshIndex (int j, int m) noexcept { return 5 * j + (m < j ? m : m - 1); }

    // Sample rates not above 0 run at 48000.
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (double inL, double inR, double& outL, double& outR) noexcept;

    double getMeshGain (int index) const noexcept { return meshGain[(size_t) index]; }

private:
    void updateControl (const ModelMacroValues& m, double sizeScale) noexcept;

    int controlCountdown = 0;
    double phase = 0.0; // cycles
    model::PhaseRotor rotor;

    DelayBuffer inputA, inputB;
    DelayBank<numMeshLines> mesh;
    DelayBank<numNodes> output; // one output line per node, all written every sample
    std::array<double, numMeshLines> meshState {}, meshGain {}, meshLengthSamples {};
    std::array<double, 2 * numNodes> tapState {};
    // Feed-forward read delays, split again whenever the size scale moves.
    double tapScale = -1.0;
    DelayBuffer::Taps<3 * numNodes> tapsA, tapsB;
    double delayU[numNodes] {}, delayX[numNodes] {}; // output line reads
    double meshDamping = 0.0, tapDamping = 0.0;
};
} // namespace tarvel

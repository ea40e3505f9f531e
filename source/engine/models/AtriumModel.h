#pragma once

#include "engine/dsp/DelayBanks.h"
#include "engine/dsp/DelayBuffer.h"
#include "engine/models/DedicatedModel.h"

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
    static constexpr int numMeshPairs = numMeshLines / 2;

    // Sample rates not above 0 run at 48000.
    void prepare (double sampleRate);
    void reset() noexcept;
    void process (double inL, double inR, double& outL, double& outR) noexcept;

private:
    void updateControl (const ModelMacroValues& m, double sizeScale) noexcept;

    int controlCountdown = 0;
    double phase = 0.0; // cycles
    model::PhaseRotor rotor;

    DelayBuffer inputA, inputB;
    // Lines j -> m and m -> j (j < m) share their length and modulation, so they run as a pair: the
    // mesh's values below are kept pair by pair, j -> m first.
    DelayPairBank<numMeshPairs> mesh;
    DelayBank<numNodes> output; // one output line per node, all written every sample
    alignas (16) double meshState[numMeshLines] {};
    std::array<double, numMeshPairs> meshGain {}, meshLengthSamples {};
    alignas (16) double tapState[2 * numNodes] {}; // left early taps of nodes 0..5, then the right ones
    // Feed-forward read delays, split again whenever the size scale moves: the input lines' three
    // taps of every node (first taps of nodes 0..5, then the second, then the third) and the output
    // lines' two.
    double tapScale = -1.0;
    DelayBuffer::Taps<3 * numNodes> tapsA, tapsB;
    DelayBuffer::Taps<numNodes> tapsU, tapsX;
    double meshDamping = 0.0, tapDamping = 0.0;
};
} // namespace tarvel

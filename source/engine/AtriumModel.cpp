#include "engine/AtriumModel.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
struct AtriumNode
{
    double distance[AtriumModel::numNodes]; // ms to nodes 0..5
    double inputTap, pan, outputTap;        // ms, -1..1, ms
};

// clang-format off
constexpr AtriumNode nodes[AtriumModel::numNodes] = {
    { { 0.0,     20.9913, 13.1195, 13.1195, 11.4266, 11.4266 }, 14.5, -0.95, 11.1 },
    { { 20.9913, 0.0,     13.1195, 13.1195, 11.4266, 11.4266 },  7.2,  0.91,  8.9 },
    { { 13.1195, 13.1195, 0.0,     15.7434,  9.0768,  9.0768 }, 11.2, -0.47,  5.4 },
    { { 13.1195, 13.1195, 15.7434, 0.0,      9.0768,  9.0768 },  7.3,  0.38, 10.6 },
    { { 11.4266, 11.4266,  9.0768,  9.0768, 0.0,      9.0379 },  5.1, -0.16,  5.5 },
    { { 11.4266, 11.4266,  9.0768,  9.0768,  9.0379, 0.0     },  4.7,  0.23,  5.9 },
};
// clang-format on

constexpr int meshFrom (int idx) noexcept { return idx / 5; }
constexpr int meshTo (int idx) noexcept { return idx % 5 < idx / 5 ? idx % 5 : idx % 5 + 1; }
constexpr double meshLengthMs (int idx) noexcept { return nodes[meshFrom (idx)].distance[meshTo (idx)]; }

// Line j -> m is modulated by sin (1.0472 j + theta) + sin (1.0472 m + theta).
struct MeshModulation
{
    std::array<double, AtriumModel::numMeshLines> sinSum, cosSum;
};
const MeshModulation meshTable = [] {
    constexpr double nodeAngle = 1.0472;
    MeshModulation t {};
    for (int idx = 0; idx < AtriumModel::numMeshLines; ++idx)
    {
        const double j = nodeAngle * meshFrom (idx), m = nodeAngle * meshTo (idx);
        t.sinSum[(size_t) idx] = std::sin (j) + std::sin (m);
        t.cosSum[(size_t) idx] = std::cos (j) + std::cos (m);
    }
    return t;
}();

// Per node, the feed-forward read delays in size-scaled milliseconds: input line A at M, U + M and
// 1.03 M + X; input line B at 1.013 M, 1.04 U + M and X + M; the node's output line at U and X
// (M input tap, U output tap, X = (0.045 pan + 1) U).
struct NodeTaps
{
    double a[3 * AtriumModel::numNodes], b[3 * AtriumModel::numNodes], o[2 * AtriumModel::numNodes];
};
const NodeTaps nodeTaps = [] {
    NodeTaps t {};
    for (int l = 0; l < AtriumModel::numNodes; ++l)
    {
        const double M = nodes[l].inputTap, U = nodes[l].outputTap, X = (nodes[l].pan * 0.045 + 1.0) * U;
        const double a[3] = { M, U + M, 1.03 * M + X }, b[3] = { 1.013 * M, 1.04 * U + M, X + M };
        for (int k = 0; k < 3; ++k)
        {
            t.a[3 * l + k] = a[k];
            t.b[3 * l + k] = b[k];
        }
        t.o[2 * l] = U;
        t.o[2 * l + 1] = X;
    }
    return t;
}();

// incomingLines[l][p]: the line into node l from the p-th of its other nodes (ascending).
constexpr auto incomingLines = [] {
    std::array<std::array<int, 5>, AtriumModel::numNodes> t {};
    for (int l = 0; l < AtriumModel::numNodes; ++l)
        for (int p = 0; p < 5; ++p)
            t[(size_t) l][(size_t) p] = AtriumModel::meshIndex (p < l ? p : p + 1, l);
    return t;
}();

// Mesh line indices sorted by length, so equal lengths are neighbours.
const auto meshLinesByLength = [] {
    std::array<int, AtriumModel::numMeshLines> order {};
    for (int i = 0; i < AtriumModel::numMeshLines; ++i)
        order[(size_t) i] = i;
    std::sort (order.begin(), order.end(), [] (int a, int b) { return meshLengthMs (a) < meshLengthMs (b); });
    return order;
}();
} // namespace

void AtriumModel::prepare (double sampleRate)
{
    setRate (sampleRate > 0.0 ? sampleRate : 48000.0);
    inputA.resize (0.11 * fs + 8.0);
    inputB.resize (0.11 * fs + 8.0);
    mesh.resize (0.08 * fs + 8.0);
    output.resize (0.045 * fs + 8.0);
    for (int idx = 0; idx < numMeshLines; ++idx)
        meshLengthSamples[(size_t) idx] = meshLengthMs (idx) * 0.001 * fs;
    reset();
}

void AtriumModel::reset() noexcept
{
    macros.snap();
    inputA.clear();
    inputB.clear();
    mesh.clear();
    output.clear();
    meshState.fill (0.0);
    tapState.fill (0.0);
    phase = 0.0;
    rotor.reset();
    controlCountdown = 0;
    tapScale = -1.0;
}

void AtriumModel::updateControl (const ModelMacroValues& m, double sizeScale) noexcept
{
    meshDamping = model::dampingCoefficient (18000.0 * std::pow (0.065, m.hfDamp), fs);
    tapDamping = model::dampingCoefficient (20000.0 * std::pow (0.2, m.hfDamp), fs);
    const double reverbSeconds = std::max (0.58 * m.decay + 0.16, 0.05);
    // The distance table holds few distinct lengths: one exp per distinct length.
    double lastDistance = -1.0, lastGain = 0.0;
    for (int idx : meshLinesByLength)
    {
        const double distance = meshLengthMs (idx);
        if (distance != lastDistance)
        {
            lastDistance = distance;
            lastGain = model::lineGain (distance * 0.001 * sizeScale, reverbSeconds);
        }
        meshGain[(size_t) idx] = lastGain;
    }
}

void AtriumModel::process (double inL, double inR, double& outL, double& outR) noexcept
{
    const auto& m = macros.advance();
    const bool frozen = freeze.frozen();
    const double h = freeze.hold;
    const double open = 1.0 - freeze.inputMute;
    const double sizeScale = m.size * 1.1 + 0.42;
    const double x = m.diffusion * 0.82 + 0.18;
    const double v = 1.0 / std::sqrt (4.0 * x * x + 1.0);

    if (--controlCountdown < 1)
    {
        controlCountdown = 32;
        updateControl (m, sizeScale);
    }

    const double step = (1.0 - h) * (m.modRate * 1.53 + 0.07) / fs;
    phase += step;
    if (phase >= 1.0)
        phase -= 1.0;
    rotor.next (model::twoPi * phase, model::twoPi * step);

    // Each mesh line is modulated by the sum of its two nodes' sines, by angle addition.
    const double depth = fs * 0.00023 * m.modDepth;
    const double depthCos = depth * rotor.cos(), depthSin = depth * rotor.sin();

    double delay[numMeshLines], wave[numMeshLines];
    for (int idx = 0; idx < numMeshLines; ++idx)
        delay[idx] = meshLengthSamples[(size_t) idx] * sizeScale + meshTable.sinSum[(size_t) idx] * depthCos
                   + meshTable.cosSum[(size_t) idx] * depthSin;
    if (frozen)
        for (auto& d : delay)
            d = model::loopDelay (d, true);
    mesh.readAll (delay, wave);
    // The damping steps of all lines at once (sanitised as a block).
    double damped[numMeshLines];
    for (int idx = 0; idx < numMeshLines; ++idx)
        damped[idx] = (1.0 - meshDamping) * wave[idx] + meshDamping * meshState[(size_t) idx];
    sanitizeAll (damped);
    for (int idx = 0; idx < numMeshLines; ++idx)
    {
        meshState[(size_t) idx] = damped[idx];
        wave[idx] = model::holdBlend (wave[idx], damped[idx] * meshGain[(size_t) idx], h);
    }

    // Feed-forward taps: all of them are fixed multiples of the size-scaled millisecond.
    const double ms = 0.001 * fs * sizeScale;
    if (ms != tapScale)
    {
        tapScale = ms;
        double delayA[3 * numNodes], delayB[3 * numNodes];
        for (int k = 0; k < 3 * numNodes; ++k)
        {
            delayA[k] = nodeTaps.a[k] * ms;
            delayB[k] = nodeTaps.b[k] * ms;
        }
        inputA.setTaps (tapsA, delayA);
        inputB.setTaps (tapsB, delayB);
        for (int l = 0; l < numNodes; ++l)
        {
            delayU[l] = nodeTaps.o[2 * l] * ms;
            delayX[l] = nodeTaps.o[2 * l + 1] * ms;
        }
    }
    double tapA[3 * numNodes], tapB[3 * numNodes], lateU[numNodes], lateX[numNodes];
    inputA.readTaps (tapsA, tapA);
    inputB.readTaps (tapsB, tapB);
    output.readAll (delayU, lateU);
    output.readAll (delayX, lateX);

    const double injectionGain = 0.15 * open;
    double early[2 * numNodes];
    double lateL = 0.0, lateR = 0.0;
    double outgoing[numMeshLines], nodeSums[numNodes];
#pragma GCC unroll 6
    for (int l = 0; l < numNodes; ++l)
    {
        const double pan = nodes[l].pan;
        const double a = pan * 0.28 + 0.5;
        const double injection = injectionGain * (a * tapA[3 * l] + (1.0 - a) * tapB[3 * l]);

        // The five other nodes in ascending order take positions 0..4; position l mod 5 (node l + 1)
        // has weight 1, the others x. Reflecting about the normalised weight vector is lossless.
        double incoming[5];
        double sum = 0.0;
        for (int p = 0; p < 5; ++p)
        {
            incoming[p] = wave[incomingLines[(size_t) l][(size_t) p]];
            sum += incoming[p];
        }
        const int neighbour = l % 5;
        const double G = v * (x * sum + (1.0 - x) * incoming[neighbour]);
        const double base = 2.0 * v * x * G + injection;
        // Line l -> k sits at 5 l + (position of k among l's others).
        for (int p = 0; p < 5; ++p)
            outgoing[5 * l + p] = base - incoming[p];
        outgoing[5 * l + neighbour] += 2.0 * v * (1.0 - x) * G;

        const double gainL = 0.18 + 0.055 * pan, gainR = 0.18 - 0.055 * pan;
        lateL += gainL * lateU[l];
        lateR += gainR * lateX[l];
        nodeSums[l] = 0.4 * sum;

        early[2 * l] = a * tapA[3 * l + 1] + (1.0 - a) * tapB[3 * l + 1];
        early[2 * l + 1] = a * tapA[3 * l + 2] + (1.0 - a) * tapB[3 * l + 2];
    }
    sanitizeAll (outgoing);
    mesh.writeAll (outgoing);
    sanitizeAll (nodeSums);
    output.writeAll (nodeSums);

    double earlyL = 0.0, earlyR = 0.0;
    for (int l = 0; l < numNodes; ++l)
    {
        const double pan = nodes[l].pan;
        earlyL += (0.18 + 0.055 * pan) * model::dampingStep (early[2 * l], tapDamping, tapState[(size_t) (2 * l)]);
        earlyR += (0.18 - 0.055 * pan) * model::dampingStep (early[2 * l + 1], tapDamping, tapState[(size_t) (2 * l + 1)]);
    }

    inputA.write (sanitizeSample (open * inL));
    inputB.write (sanitizeSample (open * inR));

    outL = sanitizeSample (m.erLevel * 0.9 * earlyL + 1.5 * lateL);
    outR = sanitizeSample (m.erLevel * 0.9 * earlyR + 1.5 * lateR);
}
} // namespace tarvel

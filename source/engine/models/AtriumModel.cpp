#include "engine/models/AtriumModel.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
constexpr int numNodes = AtriumModel::numNodes;
constexpr int numPairs = AtriumModel::numMeshPairs;

struct AtriumNode
{
    double distance[numNodes];       // ms to nodes 0..5 (the table is symmetric)
    double inputTap, pan, outputTap; // ms, -1..1, ms
};

// clang-format off
constexpr AtriumNode nodes[numNodes] = {
    { { 0.0,     20.9913, 13.1195, 13.1195, 11.4266, 11.4266 }, 14.5, -0.95, 11.1 },
    { { 20.9913, 0.0,     13.1195, 13.1195, 11.4266, 11.4266 },  7.2,  0.91,  8.9 },
    { { 13.1195, 13.1195, 0.0,     15.7434,  9.0768,  9.0768 }, 11.2, -0.47,  5.4 },
    { { 13.1195, 13.1195, 15.7434, 0.0,      9.0768,  9.0768 },  7.3,  0.38, 10.6 },
    { { 11.4266, 11.4266,  9.0768,  9.0768, 0.0,      9.0379 },  5.1, -0.16,  5.5 },
    { { 11.4266, 11.4266,  9.0768,  9.0768,  9.0379, 0.0     },  4.7,  0.23,  5.9 },
};
// clang-format on

// Pair q joins nodes from[q] < to[q], in the order (0, 1), (0, 2) .. (4, 5); its first line runs
// from -> to.
struct MeshPairs
{
    int from[numPairs], to[numPairs];
};
constexpr MeshPairs meshPairs = [] {
    MeshPairs t {};
    int q = 0;
    for (int j = 0; j < numNodes; ++j)
        for (int m = j + 1; m < numNodes; ++m)
        {
            t.from[q] = j;
            t.to[q] = m;
            ++q;
        }
    return t;
}();

// Where the values of line j -> m sit in the pair layout.
constexpr int pairOf (int j, int m) noexcept
{
    const int low = std::min (j, m), high = std::max (j, m);
    return low * (2 * numNodes - low - 1) / 2 + high - low - 1;
}
constexpr int slotOf (int j, int m) noexcept { return 2 * pairOf (j, m) + (j < m ? 0 : 1); }

constexpr double pairLengthMs (int q) noexcept { return nodes[meshPairs.from[q]].distance[meshPairs.to[q]]; }

// Pair q is modulated by sin (1.0472 j + theta) + sin (1.0472 m + theta).
struct MeshModulation
{
    double sinSum[numPairs], cosSum[numPairs];
};
const MeshModulation meshTable = [] {
    constexpr double nodeAngle = 1.0472;
    MeshModulation t {};
    for (int q = 0; q < numPairs; ++q)
    {
        const double j = nodeAngle * meshPairs.from[q], m = nodeAngle * meshPairs.to[q];
        t.sinSum[q] = std::sin (j) + std::sin (m);
        t.cosSum[q] = std::cos (j) + std::cos (m);
    }
    return t;
}();

// Per node, the feed-forward read delays in size-scaled milliseconds: input line A at M, U + M and
// 1.03 M + X; input line B at 1.013 M, 1.04 U + M and X + M; the node's output line at U and X
// (M input tap, U output tap, X = (0.045 pan + 1) U). Tap k of node l at 6 k + l.
struct NodeTaps
{
    double a[3 * numNodes], b[3 * numNodes], u[numNodes], x[numNodes];
};
const NodeTaps nodeTaps = [] {
    NodeTaps t {};
    for (int l = 0; l < numNodes; ++l)
    {
        const double M = nodes[l].inputTap, U = nodes[l].outputTap, X = (nodes[l].pan * 0.045 + 1.0) * U;
        const double a[3] = { M, U + M, 1.03 * M + X }, b[3] = { 1.013 * M, 1.04 * U + M, X + M };
        for (int k = 0; k < 3; ++k)
        {
            t.a[numNodes * k + l] = a[k];
            t.b[numNodes * k + l] = b[k];
        }
        t.u[l] = U;
        t.x[l] = X;
    }
    return t;
}();

// Per node, the weights of input lines A and B and the node's left and right output gains.
struct NodeWeights
{
    double a[numNodes], b[numNodes], left[numNodes], right[numNodes];
};
constexpr NodeWeights nodeWeights = [] {
    NodeWeights t {};
    for (int l = 0; l < numNodes; ++l)
    {
        const double pan = nodes[l].pan;
        t.a[l] = pan * 0.28 + 0.5;
        t.b[l] = 1.0 - t.a[l];
        t.left[l] = 0.18 + 0.055 * pan;
        t.right[l] = 0.18 - 0.055 * pan;
    }
    return t;
}();

// incomingSlots[l][p]: the line into node l from the p-th of its other nodes (ascending).
constexpr auto incomingSlots = [] {
    std::array<std::array<int, 5>, numNodes> t {};
    for (int l = 0; l < numNodes; ++l)
        for (int p = 0; p < 5; ++p)
            t[(size_t) l][(size_t) p] = slotOf (p < l ? p : p + 1, l);
    return t;
}();

// Mesh pairs sorted by length, so equal lengths are neighbours.
const auto pairsByLength = [] {
    std::array<int, numPairs> order {};
    for (int q = 0; q < numPairs; ++q)
        order[(size_t) q] = q;
    std::sort (order.begin(), order.end(), [] (int a, int b) { return pairLengthMs (a) < pairLengthMs (b); });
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
    for (int q = 0; q < numPairs; ++q)
        meshLengthSamples[(size_t) q] = pairLengthMs (q) * 0.001 * fs;
    reset();
}

void AtriumModel::reset() noexcept
{
    macros.snap();
    inputA.clear();
    inputB.clear();
    mesh.clear();
    output.clear();
    std::fill (std::begin (meshState), std::end (meshState), 0.0);
    std::fill (std::begin (tapState), std::end (tapState), 0.0);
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
    for (int q : pairsByLength)
    {
        const double distance = pairLengthMs (q);
        if (distance != lastDistance)
        {
            lastDistance = distance;
            lastGain = model::lineGain (distance * 0.001 * sizeScale, reverbSeconds);
        }
        meshGain[(size_t) q] = lastGain;
    }
}

void AtriumModel::process (double inL, double inR, double& outL, double& outR) noexcept
{
    // Per sample, written plainly (every line is read before it is written; for node l, the five
    // other nodes k in ascending order, the one at position l mod 5, node (l + 1) mod 6, weighted 1
    // and the others x):
    //   wave(j -> m) = line j -> m read at its length + mod[j] + mod[m], damped, times its gain,
    //                  blended toward lossless by hold (whole-sample delays while frozen);
    //   for each node l: G = v sum_k weight(k) wave(k -> l);
    //                    P = a A.read (M) + (1 - a) B.read (1.013 M);
    //                    line l -> k gets 2 v weight(k) G - wave(k -> l) + 0.15 open P;
    //                    output line l gets 0.4 sum_k wave(k -> l), and is read at U and X for the late sums;
    //                    two early taps from A and B, damped, go to the early sums;
    //   A and B get open times the input.
    // Lines j -> m and m -> j share a pair slot below, so every line out of node l is worked out as
    // base[l] - wave(k -> l), base[l] = 2 v x G + 0.15 open P, plus extra[l] = 2 v (1 - x) G on the
    // line to its weight-1 neighbour.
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

    // Each mesh pair is modulated by the sum of its two nodes' sines, by angle addition.
    const double depth = fs * 0.00023 * m.modDepth;
    const double depthCos = depth * rotor.cos(), depthSin = depth * rotor.sin();

    double delay[numPairs];
    int q0 = 0;
#if defined(__SSE2__)
    for (; q0 + 2 <= numPairs; q0 += 2)
    {
        const __m128d length = _mm_mul_pd (_mm_loadu_pd (meshLengthSamples.data() + q0), _mm_set1_pd (sizeScale));
        const __m128d sine = _mm_mul_pd (_mm_loadu_pd (meshTable.sinSum + q0), _mm_set1_pd (depthCos));
        const __m128d cosine = _mm_mul_pd (_mm_loadu_pd (meshTable.cosSum + q0), _mm_set1_pd (depthSin));
        _mm_storeu_pd (delay + q0, _mm_add_pd (_mm_add_pd (length, sine), cosine));
    }
#endif
    for (int q = q0; q < numPairs; ++q)
        delay[q] = meshLengthSamples[(size_t) q] * sizeScale + meshTable.sinSum[q] * depthCos + meshTable.cosSum[q] * depthSin;
    if (frozen)
        for (auto& d : delay)
            d = model::loopDelay (d, true);
    alignas (16) double wave[numMeshLines];
    mesh.readAll (delay, wave);

    // The damping steps of all lines (sanitised), then the gains drawn toward lossless by hold.
#if defined(__SSE2__)
    {
        const __m128d keep = _mm_set1_pd (1.0 - meshDamping), take = _mm_set1_pd (meshDamping);
        const __m128d hold = _mm_set1_pd (h), lossless = _mm_set1_pd (model::lossless);
        for (int q = 0; q < numPairs; ++q)
        {
            const __m128d raw = _mm_load_pd (wave + 2 * q);
            const __m128d damped = sanitizePair (_mm_add_pd (_mm_mul_pd (keep, raw), _mm_mul_pd (take, _mm_load_pd (meshState + 2 * q))));
            _mm_store_pd (meshState + 2 * q, damped);
            const __m128d scaled = _mm_mul_pd (damped, _mm_set1_pd (meshGain[(size_t) q]));
            _mm_store_pd (wave + 2 * q, _mm_add_pd (scaled, _mm_mul_pd (hold, _mm_sub_pd (_mm_mul_pd (lossless, raw), scaled))));
        }
    }
#else
    for (int i = 0; i < numMeshLines; ++i)
    {
        meshState[i] = sanitizeSample ((1.0 - meshDamping) * wave[i] + meshDamping * meshState[i]);
        wave[i] = model::holdBlend (wave[i], meshState[i] * meshGain[(size_t) (i / 2)], h);
    }
#endif

    // Feed-forward taps: all of them are fixed multiples of the size-scaled millisecond.
    const double ms = 0.001 * fs * sizeScale;
    if (ms != tapScale)
    {
        tapScale = ms;
        double delayA[3 * numNodes], delayB[3 * numNodes], delayU[numNodes], delayX[numNodes];
        for (int k = 0; k < 3 * numNodes; ++k)
        {
            delayA[k] = nodeTaps.a[k] * ms;
            delayB[k] = nodeTaps.b[k] * ms;
        }
        for (int l = 0; l < numNodes; ++l)
        {
            delayU[l] = nodeTaps.u[l] * ms;
            delayX[l] = nodeTaps.x[l] * ms;
        }
        inputA.setTaps (tapsA, delayA);
        inputB.setTaps (tapsB, delayB);
        output.setTaps (tapsU, delayU);
        output.setTaps (tapsX, delayX);
    }
    double tapA[3 * numNodes], tapB[3 * numNodes], lateU[numNodes], lateX[numNodes];
    inputA.readTaps (tapsA, tapA);
    inputB.readTaps (tapsB, tapB);
    output.readTaps (tapsU, lateU);
    output.readTaps (tapsX, lateX);

    // Each node reflects about its normalised weight vector, which is lossless: the five other
    // nodes in ascending order take positions 0..4; position l mod 5 (node l + 1) has weight 1, the
    // others x. Every line out of node l leaves as base[l] minus the line coming in beside it.
    const double injectionGain = 0.15 * open;
    const double baseWeight = 2.0 * v * x, neighbourWeight = 2.0 * v * (1.0 - x);
    double base[numNodes], extra[numNodes], nodeSums[numNodes];
    double lateL = 0.0, lateR = 0.0;
    for (int l = 0; l < numNodes; ++l)
    {
        const auto& slots = incomingSlots[(size_t) l];
        double sum = 0.0;
        for (int p = 0; p < 5; ++p)
            sum += wave[slots[(size_t) p]];
        const double G = v * (x * sum + (1.0 - x) * wave[slots[(size_t) (l % 5)]]);
        const double injection = injectionGain * (nodeWeights.a[l] * tapA[l] + nodeWeights.b[l] * tapB[l]);
        base[l] = baseWeight * G + injection;
        extra[l] = neighbourWeight * G;
        nodeSums[l] = 0.4 * sum;
        lateL += nodeWeights.left[l] * lateU[l];
        lateR += nodeWeights.right[l] * lateX[l];
    }

    alignas (16) double outgoing[numMeshLines];
#if defined(__SSE2__)
    #pragma GCC unroll 15
    for (int q = 0; q < numPairs; ++q)
    {
        const int j = meshPairs.from[q], k = meshPairs.to[q];
        const __m128d w = _mm_load_pd (wave + 2 * q);
        __m128d out = _mm_sub_pd (_mm_loadh_pd (_mm_load_sd (base + j), base + k), _mm_shuffle_pd (w, w, 1));
        // Node j's neighbour line j -> j + 1, or node 5's line 5 -> 0. The other lane gains +0,
        // which can only turn a -0 into the +0 that sanitising makes of it anyway.
        if (k == j + 1)
            out = _mm_add_pd (out, _mm_set_sd (extra[j]));
        else if (j == 0 && k == numNodes - 1)
            out = _mm_add_pd (out, _mm_set_pd (extra[k], 0.0));
        _mm_store_pd (outgoing + 2 * q, sanitizePair (out));
    }
#else
    for (int q = 0; q < numPairs; ++q)
    {
        const int j = meshPairs.from[q], k = meshPairs.to[q];
        outgoing[2 * q] = base[j] - wave[2 * q + 1] + (k == j + 1 ? extra[j] : 0.0);
        outgoing[2 * q + 1] = base[k] - wave[2 * q] + (j == 0 && k == numNodes - 1 ? extra[k] : 0.0);
    }
    sanitizeAll (outgoing);
#endif
    mesh.writeAll (outgoing);
    sanitizeAll (nodeSums);
    output.writeAll (nodeSums);

    // The early taps, each damped: left ones at 0..5, right ones at 6..11.
    double early[2 * numNodes];
    for (int l = 0; l < numNodes; ++l)
    {
        early[l] = nodeWeights.a[l] * tapA[numNodes + l] + nodeWeights.b[l] * tapB[numNodes + l];
        early[numNodes + l] = nodeWeights.a[l] * tapA[2 * numNodes + l] + nodeWeights.b[l] * tapB[2 * numNodes + l];
    }
    for (int i = 0; i < 2 * numNodes; ++i)
        tapState[i] = (1.0 - tapDamping) * early[i] + tapDamping * tapState[i];
    sanitizeAll (tapState);
    double earlyL = 0.0, earlyR = 0.0;
    for (int l = 0; l < numNodes; ++l)
    {
        earlyL += nodeWeights.left[l] * tapState[l];
        earlyR += nodeWeights.right[l] * tapState[numNodes + l];
    }

    inputA.write (sanitizeSample (open * inL));
    inputB.write (sanitizeSample (open * inR));

    outL = sanitizeSample (m.erLevel * 0.9 * earlyL + 1.5 * lateL);
    outR = sanitizeSample (m.erLevel * 0.9 * earlyR + 1.5 * lateR);
}
} // namespace tarvel

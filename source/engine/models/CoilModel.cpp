#include "engine/models/CoilModel.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
constexpr double lineASeconds[CoilModel::numStages] = { 0.0193, 0.0247, 0.0299 };
constexpr double lineBSeconds[CoilModel::numStages] = { 0.0211, 0.0271, 0.0323 };

// sin and cos of each stage's modulation offset (2.11 rad apart), for angle addition.
const auto stageOffsets = [] {
    std::array<std::array<double, 2>, CoilModel::numStages> t {};
    for (int i = 0; i < CoilModel::numStages; ++i)
        t[(size_t) i] = { std::sin (2.11 * i), std::cos (2.11 * i) };
    return t;
}();
#if defined(__SSE2__)
// sanitizeSample on both lanes for the chain's values, which are finite or NaN: their inputs come
// from sanitised lines and states, and |c| < 1 (c is NaN only for an infinite rate), so no step
// can reach infinity. That spares sanitizePair's test for infinity.
inline __m128d sanitizeChainPair (__m128d v) noexcept
{
    const __m128d keep = _mm_cmpge_pd (_mm_andnot_pd (_mm_set1_pd (-0.0), v), _mm_set1_pd (1.0e-30)); // false for NaN
    return _mm_and_pd (keep, _mm_min_pd (_mm_max_pd (v, _mm_set1_pd (-32.0)), _mm_set1_pd (32.0)));
}
#endif
} // namespace

double CoilModel::chainCoefficient (double diffusion, double sampleRate) noexcept
{
    const double K = diffusion * 0.23 + 0.68;
    const double a = (sampleRate / 48000.0) * (1.0 + K) / (1.0 - K);
    return (1.0 - a) / (1.0 + a);
}

void CoilModel::prepare (double sampleRate)
{
    setRate (sampleRate > 8000.0 ? sampleRate : 8000.0);
    linesA.resize (0.085 * fs + 16.0);
    linesB.resize (0.085 * fs + 16.0);
    reset();
}

void CoilModel::reset() noexcept
{
    macros.snap();
    linesA.clear();
    linesB.clear();
    for (auto& stage : stages)
    {
        stage.dampState = 0.0;
        stage.dcPreviousIn = stage.dcPreviousOut = 0.0;
    }
    for (auto& states : chainPair)
        std::fill (std::begin (states), std::end (states), 0.0);
    std::fill (std::begin (chainSingle), std::end (chainSingle), 0.0);
    chainDiffusion = -1.0;
    phase = 0.0;
    rotor.reset();
    controlCountdown = 0;
}

void CoilModel::updateControl (const ModelMacroValues& m, double lengthScale, double c) noexcept
{
    const double open = 1.0 - m.hfDamp;
    dampingCoefficient = model::dampingCoefficient (open * open * 14500.0 + 1000.0, fs);
    dcCoefficient = model::dampingCoefficient (34.0, fs);
    // The chain's group delay at 700 Hz belongs to each loop's length.
    const double groupDelay = chainLength * (1.0 - c * c) / (1.0 + 2.0 * c * std::cos (model::twoPi * 700.0 / fs) + c * c);
    const double reverbSeconds = std::max (m.decay, 0.05);
    for (int i = 0; i < numStages; ++i)
    {
        const double loop = (lineASeconds[i] + lineBSeconds[i]) * fs * lengthScale + groupDelay;
        stages[(size_t) i].gain = std::min (model::lineGain (loop / fs, reverbSeconds), 0.996);
    }
}

void CoilModel::process (double inL, double inR, double& outL, double& outR) noexcept
{
    // Per sample, written plainly, for each stage i (delays G_i and L_i, whole samples while frozen):
    //   x = line A_i read at G_i;
    //   48 allpass steps k: y = c x + s_k, s_k = x - c y (sanitised), x = y;
    //   R = line B_i read at L_i, q = B_i read at 0.63 L_i, early = A_i read at 0.37 G_i; B_i gets -x;
    //   R damped, blended toward lossless by hold and DC-blocked gives the stage's feedback, and
    //   tap_i = (0.55 early - 0.25 q) erLevel + 0.65 R;
    // then the rotated feedbacks plus the input go into lines A, and the taps mix into the outputs.
    // The chains below take their steps four at a time.
    const auto& m = macros.advance();
    const bool frozen = freeze.frozen();
    const double h = freeze.hold;
    const double w = m.size * 1.28 + 0.48;
    if (m.diffusion != chainDiffusion)
    {
        chainDiffusion = m.diffusion;
        const double k = chainCoefficient (m.diffusion, fs);
        chainPowers[0] = k;
        chainPowers[1] = k * k;
        chainPowers[2] = k * k * k;
        chainPowers[3] = k * k * k * k;
        const double theta = m.diffusion * 0.24 + 0.025;
        rotationCos = std::cos (theta);
        rotationSin = std::sin (theta);
    }
    const double c = chainPowers[0];

    if (--controlCountdown < 1)
    {
        controlCountdown = 32;
        updateControl (m, w, c);
    }

    const double step = (1.0 - h) * model::twoPi * m.modRate / fs;
    phase += step;
    if (phase >= model::twoPi)
        phase -= model::twoPi;
    rotor.next (phase, step);
    const double sp = rotor.sin(), cp = rotor.cos();
    const double E = fs * 0.00032 * m.modDepth;

    double feedback[numStages], tap[numStages], chainIn[numStages], G[numStages], loopG[numStages];
    for (int i = 0; i < numStages; ++i)
    {
        const double C = stageOffsets[(size_t) i][0] * cp + stageOffsets[(size_t) i][1] * sp;
        G[i] = fs * lineASeconds[i] * w + C * E;
        loopG[i] = model::loopDelay (G[i], frozen);
    }
    linesA.readAll (loopG, chainIn);

    // The three chains. Step k of a chain is y = c x + s, s = x - c y, and y is the next step's x.
    // Four steps at a time: with T1 = s0, T2 = c T1 + s1, ... (independent of x), the step inputs
    // are x1 = c x + T1, x2 = c^2 x + T2, ..., so each block waits on x only once.
#if defined(__SSE2__)
    {
        const __m128d c1 = _mm_set1_pd (c), c2 = _mm_set1_pd (chainPowers[1]), c3 = _mm_set1_pd (chainPowers[2]),
                      c4 = _mm_set1_pd (chainPowers[3]);
        const __m128d c12 = _mm_set_pd (chainPowers[1], c), c34 = _mm_set_pd (chainPowers[3], chainPowers[2]);
        __m128d x = _mm_set_pd (chainIn[1], chainIn[0]); // chains 0 and 1, one per lane
        double x2 = chainIn[2];                           // chain 2, its four steps in two lanes
        for (int k = 0; k < chainLength; k += 4)
        {
            double* s0 = chainPair[k];
            double* s1 = chainPair[k + 1];
            double* s2 = chainPair[k + 2];
            double* s3 = chainPair[k + 3];
            const __m128d t1 = _mm_load_pd (s0);
            const __m128d t2 = _mm_add_pd (_mm_mul_pd (c1, t1), _mm_load_pd (s1));
            const __m128d t3 = _mm_add_pd (_mm_mul_pd (c1, t2), _mm_load_pd (s2));
            const __m128d t4 = _mm_add_pd (_mm_mul_pd (c1, t3), _mm_load_pd (s3));
            const __m128d x1 = _mm_add_pd (_mm_mul_pd (c1, x), t1);
            const __m128d x2v = _mm_add_pd (_mm_mul_pd (c2, x), t2);
            const __m128d x3 = _mm_add_pd (_mm_mul_pd (c3, x), t3);
            const __m128d x4 = _mm_add_pd (_mm_mul_pd (c4, x), t4);
            _mm_store_pd (s0, sanitizeChainPair (_mm_sub_pd (x, _mm_mul_pd (c1, x1))));
            _mm_store_pd (s1, sanitizeChainPair (_mm_sub_pd (x1, _mm_mul_pd (c1, x2v))));
            _mm_store_pd (s2, sanitizeChainPair (_mm_sub_pd (x2v, _mm_mul_pd (c1, x3))));
            _mm_store_pd (s3, sanitizeChainPair (_mm_sub_pd (x3, _mm_mul_pd (c1, x4))));
            x = x4;

            // Chain 2: the same values, steps 1 and 2 in one pair and 3 and 4 in the other.
            double* s = chainSingle + k;
            const double u1 = s[0], u2 = c * u1 + s[1], u3 = c * u2 + s[2], u4 = c * u3 + s[3];
            const __m128d y0 = _mm_set1_pd (x2);
            const __m128d y12 = _mm_add_pd (_mm_mul_pd (c12, y0), _mm_set_pd (u2, u1));
            const __m128d y34 = _mm_add_pd (_mm_mul_pd (c34, y0), _mm_set_pd (u4, u3));
            _mm_store_pd (s, sanitizeChainPair (_mm_sub_pd (_mm_unpacklo_pd (y0, y12), _mm_mul_pd (c1, y12))));
            _mm_store_pd (s + 2, sanitizeChainPair (_mm_sub_pd (_mm_shuffle_pd (y12, y34, 1), _mm_mul_pd (c1, y34))));
            x2 = _mm_cvtsd_f64 (_mm_unpackhi_pd (y34, y34));
        }
        _mm_storeu_pd (chainIn, x);
        chainIn[2] = x2;
    }
#else
    for (int k = 0; k < chainLength; k += 4)
        for (int i = 0; i < numStages; ++i)
        {
            double* s = i < 2 ? &chainPair[k][i] : chainSingle + k;
            const int stride = i < 2 ? 2 : 1;
            const double x0 = chainIn[i];
            const double t1 = s[0], t2 = c * t1 + s[stride], t3 = c * t2 + s[2 * stride], t4 = c * t3 + s[3 * stride];
            const double x1 = c * x0 + t1, x2 = chainPowers[1] * x0 + t2, x3 = chainPowers[2] * x0 + t3,
                         x4 = chainPowers[3] * x0 + t4;
            s[0] = sanitizeSample (x0 - c * x1);
            s[stride] = sanitizeSample (x1 - c * x2);
            s[2 * stride] = sanitizeSample (x2 - c * x3);
            s[3 * stride] = sanitizeSample (x3 - c * x4);
            chainIn[i] = x4;
        }
#endif

    // Each stage's second line: read, and written with the chain's output.
    double L[numStages], loopL[numStages], tapL[numStages], tapG[numStages];
    for (int i = 0; i < numStages; ++i)
    {
        const double C = stageOffsets[(size_t) i][0] * cp + stageOffsets[(size_t) i][1] * sp;
        L[i] = fs * lineBSeconds[i] * w - 0.61 * C * E;
        loopL[i] = model::loopDelay (L[i], frozen);
        tapL[i] = 0.63 * L[i];
        tapG[i] = 0.37 * G[i];
    }
    double R[numStages], q[numStages], early[numStages], written[numStages];
    linesB.readAll (loopL, R);
    linesB.readAll (tapL, q);
    linesA.readAll (tapG, early);
    for (int i = 0; i < numStages; ++i)
        written[i] = sanitizeSample (-chainIn[i]);
    linesB.writeAll (written);

    const double erLevel = m.erLevel;
    for (int i = 0; i < numStages; ++i)
    {
        auto& stage = stages[(size_t) i];
        const double v = model::dampingStep (R[i], dampingCoefficient, stage.dampState);
        const double u = model::holdBlend (R[i], v, h);
        const double y = sanitizeSample (u - stage.dcPreviousIn + dcCoefficient * stage.dcPreviousOut);
        stage.dcPreviousIn = u;
        stage.dcPreviousOut = y;
        const double gain = model::heldGain (stage.gain, h);
        feedback[i] = gain * (1.0 + dcCoefficient) * 0.5 * y;
        // Hold draws the DC blocker toward the held read too, so a frozen loop keeps its lows.
        if (h > 0.0)
            feedback[i] += h * (gain * u - feedback[i]);
        tap[i] = (early[i] * 0.55 - q[i] * 0.25) * erLevel + R[i] * 0.65;
    }

    // Rotation of the three feedbacks, with the input added.
    const double ct = rotationCos, st = rotationSin;
    const double open = 1.0 - freeze.inputMute;
    const double xL = sanitizeSample (open * inL), xR = sanitizeSample (open * inR);
    const double e = feedback[0] * st + feedback[1] * ct;
    const double toA[numStages] = { sanitizeSample (0.44 * xL + feedback[0] * ct - feedback[1] * st),
                                    sanitizeSample (e * ct - feedback[2] * st + 0.31 * (xR + xL)),
                                    sanitizeSample (e * st + feedback[2] * ct + 0.44 * xR) };
    linesA.writeAll (toA);

    outL = sanitizeSample ((tap[0] + 0.52 * tap[1] - 0.18 * tap[2]) * 1.15);
    outR = sanitizeSample ((tap[2] + 0.52 * tap[1] - 0.18 * tap[0]) * 1.15);
}
} // namespace tarvel

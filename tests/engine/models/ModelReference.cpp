/*
 * Six stereo reverberation models share one interface: prepare, then reset, then process for each
 * stereo sample. They are built from a few shared helpers: a fractional-delay ring buffer, a
 * one-pole damping filter, an RT60-based loop gain, a Schroeder allpass and a sanitizer that
 * clamps samples. Each process call first advances the smoothed macros. Most models then recompute
 * their filter and gain coefficients once every 32 samples, either through controlStep or their
 * own counter. They keep per-sample filter and delay state in their own members and read hold,
 * inputMute, fs, countdown and macros from the PlainModel base. makePlainModel picks a model by
 * number and returns null for any other number.
 */
#include "engine/models/ModelReference.h"

#include <algorithm>
#include <cmath>

namespace tarvel::test
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// The one-pole coefficient of a corner frequency, the corner kept within [5 Hz, 0.45 fs].
double damping (double fc, double fs)
{
    // Worked example: with fc = 1000 and fs = 48000 the result is exp(-0.1309), about 0.877. A
    // corner above 0.45 fs, such as 30 kHz at 48 kHz, is first pulled down to 21.6 kHz. A higher
    // corner gives a smaller coefficient and so less smoothing in dampStep.
    return std::exp (-2.0 * pi * std::clamp (fc, 5.0, 0.45 * fs) / fs);
}

// One-pole lowpass in which c weights the previous output: c = 0 passes x unchanged, and c near 1
// smooths heavily. The caller owns state, keeps one per signal path and must keep it across
// samples.
double dampStep (double x, double& state, double c)
{
    state = plainSanitize ((1.0 - c) * x + c * state);
    return state;
}

// The gain of a t-second path in a reverberation of RT seconds: -60 dB after RT.
double lineGain (double t, double rt)
{
    // Computes 0.001^(t/rt). For t = 0.1 s and rt = 2 s that is 10^-0.15, about 0.708. The upper
    // clamp keeps any loop below unity gain. Every caller floors rt at 0.05 s first, so the
    // division never sees zero.
    return std::clamp (std::exp (std::log (0.001) * t / rt), 0.0, 0.9999);
}

// Schroeder allpass: the output v is the delayed line value minus c·x, and the line stores c·v +
// x. The read comes before the write, so a delay of 1 returns the previous write. Bounding the
// coefficient to ±0.78 keeps the recursion away from unity feedback.
double allpass (PlainBuffer& line, double x, double delay, double coefficient)
{
    const double c = std::clamp (coefficient, -0.78, 0.78);
    const double v = line.read (delay) - c * x;
    line.write (plainSanitize (c * v + x));
    return plainSanitize (v);
}

//==============================================================================
class Atrium final : public PlainModel
{
public:
    // A zero or negative rate falls back to 48000. Mesh lines get 80 ms plus 8 samples, enough for
    // the longest distance, 20.99 ms, times the largest scale of 1.52 plus the modulation. prepare
    // sizes every buffer that process reads and ends with reset, so it has to run before the first
    // process call.
    void prepare (double sampleRate) override
    {
        fs = sampleRate > 0.0 ? sampleRate : 48000.0;
        macros.setSampleRate (fs);
        macros.snap();
        a.resize (0.11 * fs + 8.0);
        b.resize (0.11 * fs + 8.0);
        for (auto& row : mesh)
            for (auto& line : row)
                line.resize (0.08 * fs + 8.0);
        for (auto& line : outputs)
            line.resize (0.045 * fs + 8.0);
        reset();
    }

    // Setting countdown to 0 makes controlStep fire on the very next sample, so the damping
    // coefficients and the gains are rebuilt before they are used.
    void reset() override
    {
        macros.snap();
        a.clear();
        b.clear();
        for (auto& row : mesh)
            for (auto& line : row)
                line.clear();
        for (auto& line : outputs)
            line.clear();
        for (auto& row : meshStates)
            row.fill (0.0);
        for (auto& node : tapStates)
            node.fill (0.0);
        phase = 0.0;
        countdown = 0;
    }

    void process (double inL, double inR, double& outL, double& outR) override
    {
        macros.advance();
        // frozen stops every buffer write, so line contents and write positions stay put. h blends
        // continuously from normal decay toward near-lossless recirculation.
        const bool frozen = hold >= 0.999;
        const double h = std::clamp (hold, 0.0, 1.0);
        // With size in [0, 1], scale spans 0.42 to 1.52 and stretches every delay, tap and
        // loop-gain time alike.
        const double scale = macros.size() * 1.1 + 0.42;
        const double x = macros.diffusion() * 0.82 + 0.18;
        // v satisfies v²·(1 + 4x²) = 1, which makes v times the weight vector (one weight of 1 and
        // four of x) unit length. At diffusion 0: x = 0.18 and v = 1/sqrt(1.1296), about 0.941.
        const double v = 1.0 / std::sqrt (4.0 * x * x + 1.0);
        if (controlStep())
        {
            // hfDamp 0 gives an 18 kHz mesh corner; hfDamp 1 gives 18000·0.065 = 1170 Hz. The tap
            // corner below runs from 20 kHz down to 4 kHz.
            meshDamping = damping (18000.0 * std::pow (0.065, macros.hfDamp()), fs);
            tapDamping = damping (20000.0 * std::pow (0.2, macros.hfDamp()), fs);
            // Example: decay 2.5 gives rt = 1.61 s. The 20.9913 ms path at scale 1 then gets
            // 0.001^(0.021/1.61), about 0.914.
            const double rt = std::max (0.58 * macros.decay() + 0.16, 0.05);
            for (int j = 0; j < 6; ++j)
                for (int m = 0; m < 6; ++m)
                    gains[(size_t) j][(size_t) m] = lineGain (distance[j][m] * 0.001 * scale, rt);
        }
        // phase is measured in cycles. As hold approaches 1 the modulation stops advancing.
        phase += (1.0 - hold) * (macros.modRate() * 1.53 + 0.07) / fs;
        if (phase >= 1.0)
            phase -= 1.0;
        std::array<double, 6> mod {};
        // Peak offset is 0.23 ms at full depth, 11.04 samples at 48 kHz. Node phases step by
        // 1.0472 rad, so the six nodes spread over about one full cycle.
        for (int i = 0; i < 6; ++i)
            mod[(size_t) i] = fs * 0.00023 * macros.modDepth() * std::sin (1.0472 * i + 2.0 * pi * phase);

        // wave[j][m]: what arrives at node m from node j.
        std::array<std::array<double, 6>, 6> wave {};
        // This pass reads every mesh line before any line is written. Each write advances its
        // line's position, so a read after a write would be shifted by one sample.
        for (int j = 0; j < 6; ++j)
            for (int m = 0; m < 6; ++m)
                if (j != m)
                {
                    // A path's length is its distance in milliseconds times scale, plus the
                    // modulation of both end nodes.
                    const double r = mesh[(size_t) j][(size_t) m].read (distance[j][m] * 0.001 * fs * scale + mod[(size_t) j] + mod[(size_t) m]);
                    const double s = dampStep (r, meshStates[(size_t) j][(size_t) m], meshDamping);
                    const double g = gains[(size_t) j][(size_t) m];
                    // With h = 0 this is the damped, decay-scaled arrival. With h = 1 it becomes
                    // 0.9999995·r, which bypasses both damping and loss.
                    wave[(size_t) j][(size_t) m] = s * g + h * (0.9999995 * r - s * g);
                }

        double earlyL = 0.0, earlyR = 0.0, lateL = 0.0, lateR = 0.0;
        for (int l = 0; l < 6; ++l)
        {
            const double pan = pans[l];
            const double inputDelay = inputTaps[l] * 0.001 * fs * scale;
            const double w = pan * 0.28 + 0.5;
            // Each node takes its own left/right blend of the input lines. The pan range of ±0.95
            // keeps w within about 0.23 to 0.77.
            const double p = w * a.read (inputDelay) + (1.0 - w) * b.read (1.013 * inputDelay);

            std::array<double, 6> weight {};
            // Neighbours are counted in index order, skipping l, and the one at position l % 5
            // gets weight 1 while the rest get x. For l = 2 the neighbours are 0, 1, 3, 4, 5, so
            // neighbour 3 gets 1. For l = 5, neighbour 0 does.
            int position = 0;
            for (int k = 0; k < 6; ++k)
                if (k != l)
                    weight[(size_t) k] = position++ == l % 5 ? 1.0 : x;
            double sum = 0.0, plainSum = 0.0;
            for (int k = 0; k < 6; ++k)
                if (k != l)
                {
                    sum += weight[(size_t) k] * wave[(size_t) k][(size_t) l];
                    plainSum += wave[(size_t) k][(size_t) l];
                }
            // The value sent back toward k is 2·u_k·(u·in) − in_k, with u = v·weight of unit
            // length. That is an orthogonal reflection, so scattering itself neither adds nor
            // removes energy, and loss comes only from the gains and the damping.
            const double g = v * sum;
            for (int k = 0; k < 6; ++k)
                if (k != l && ! frozen)
                    mesh[(size_t) l][(size_t) k].write (
                        plainSanitize (2.0 * v * weight[(size_t) k] * g - wave[(size_t) k][(size_t) l] + 0.15 * (1.0 - inputMute) * p));

            // The left output reads the tap at u. The right output reads xd, which is u stretched
            // by up to 4.5% according to the node's pan.
            const double u = outputTaps[l] * 0.001 * fs * scale;
            const double xd = (pan * 0.045 + 1.0) * u;
            lateL += (0.18 + 0.055 * pan) * outputs[(size_t) l].read (u);
            lateR += (0.18 - 0.055 * pan) * outputs[(size_t) l].read (xd);
            // The output line stores the unweighted sum of the arrivals after they are read, so it
            // delays what the node receives this sample.
            if (! frozen)
                outputs[(size_t) l].write (plainSanitize (0.4 * plainSum));

            // Early reflections tap the input lines at the output-tap time plus the node's input
            // delay, with slightly different multipliers per side for decorrelation.
            const double e1 = w * a.read (u + inputDelay) + (1.0 - w) * b.read (1.04 * u + inputDelay);
            const double e2 = w * a.read (1.03 * inputDelay + xd) + (1.0 - w) * b.read (xd + inputDelay);
            earlyL += (0.18 + 0.055 * pan) * dampStep (e1, tapStates[(size_t) l][0], tapDamping);
            earlyR += (0.18 - 0.055 * pan) * dampStep (e2, tapStates[(size_t) l][1], tapDamping);
        }
        // The input lines are written only after every read of this sample, so each earlier read
        // still saw the previous contents.
        if (! frozen)
        {
            a.write (plainSanitize ((1.0 - inputMute) * inL));
            b.write (plainSanitize ((1.0 - inputMute) * inR));
        }
        // erLevel scales only the early part. The late mesh output is fixed at 1.5.
        outL = plainSanitize (macros.erLevel() * 0.9 * earlyL + 1.5 * lateL);
        outR = plainSanitize (macros.erLevel() * 0.9 * earlyR + 1.5 * lateR);
    }

private:
    // Node-to-node distances in milliseconds at scale 1. The table is symmetric with a zero
    // diagonal, and it sets both the delay length and the loop gain of each path.
    static constexpr double distance[6][6] = { { 0, 20.9913, 13.1195, 13.1195, 11.4266, 11.4266 },
                                               { 20.9913, 0, 13.1195, 13.1195, 11.4266, 11.4266 },
                                               { 13.1195, 13.1195, 0, 15.7434, 9.0768, 9.0768 },
                                               { 13.1195, 13.1195, 15.7434, 0, 9.0768, 9.0768 },
                                               { 11.4266, 11.4266, 9.0768, 9.0768, 0, 9.0379 },
                                               { 11.4266, 11.4266, 9.0768, 9.0768, 9.0379, 0 } };
    // Per-node input delays in milliseconds at scale 1, read from both input lines.
    static constexpr double inputTaps[6] = { 14.5, 7.2, 11.2, 7.3, 5.1, 4.7 };
    // Per-node pan, used for the input blend, the output gains and the right tap stretch.
    static constexpr double pans[6] = { -0.95, 0.91, -0.47, 0.38, -0.16, 0.23 };
    // Per-node output tap times in milliseconds at scale 1.
    static constexpr double outputTaps[6] = { 11.1, 8.9, 5.4, 10.6, 5.5, 5.9 };

    // Left and right input delay lines, written with muted input at the end of each sample.
    PlainBuffer a, b;
    std::array<std::array<PlainBuffer, 6>, 6> mesh; // [from][to], the diagonal unused
    std::array<PlainBuffer, 6> outputs;
    // One damping state and one loop gain for each directed path. Gains are refreshed by
    // controlStep.
    std::array<std::array<double, 6>, 6> meshStates {}, gains {};
    // Two damping states per node, one for the left early tap and one for the right.
    std::array<std::array<double, 2>, 6> tapStates {};
    double meshDamping = 0.0, tapDamping = 0.0, phase = 0.0;
};

//==============================================================================
class Alloy final : public PlainModel
{
public:
    // s is at most 1.5, so each buffer holds its longest scaled delay: 17.17 ms plus 1.15 ms of
    // modulation in the 52 ms lines, 73.79 ms in the 160 ms lines and 53.11 ms in the 140 ms
    // lines.
    void prepare (double sampleRate) override
    {
        fs = sampleRate > 0.0 ? sampleRate : 48000.0;
        macros.setSampleRate (fs);
        macros.snap();
        for (auto& line : diffusers)
            line.resize (0.025 * fs + 8.0);
        for (int i = 0; i < 2; ++i)
        {
            modulated[(size_t) i].resize (0.052 * fs + 8.0);
            second[(size_t) i].resize (0.084 * fs + 8.0);
            delay1[(size_t) i].resize (0.16 * fs + 8.0);
            delay2[(size_t) i].resize (0.14 * fs + 8.0);
        }
        reset();
    }

    void reset() override
    {
        macros.snap();
        for (auto& line : diffusers)
            line.clear();
        for (int i = 0; i < 2; ++i)
        {
            modulated[(size_t) i].clear();
            second[(size_t) i].clear();
            delay1[(size_t) i].clear();
            delay2[(size_t) i].clear();
        }
        // Clears the input lowpass and both tank lowpass states. Setting countdown to 0 forces
        // coefficients to be recomputed on the next sample.
        inputState = 0.0;
        halfStates = {};
        phase = 0.0;
        countdown = 0;
    }

    void process (double inL, double inR, double& outL, double& outR) override
    {
        macros.advance();
        const bool frozen = hold >= 0.999;
        // s spans 0.45 to 1.5 and scales every tank delay and tap.
        const double s = macros.size() * 1.05 + 0.45;
        const double h = std::clamp (hold, 0.0, 1.0);
        const double ms = 0.001 * fs;
        if (controlStep())
        {
            tankDamping = damping (19000.0 * std::pow (0.055, macros.hfDamp()), fs);
            inputDamping = damping (20000.0 * std::pow (0.24, macros.hfDamp()), fs);
            const double rt = std::max (macros.decay(), 0.05);
            // Each gain matches one half-loop, from its allpass to its delay2 read. Branch 0:
            // 13.31 + 67.13 + 29.93 + 43.79 = 154.16 ms. Branch 1: 17.17 + 73.79 + 37.13 + 53.11 =
            // 181.2 ms.
            gainA = lineGain (0.15416 * s, rt);
            gainB = lineGain (0.1812 * s, rt);
        }
        phase += (macros.modRate() * 1.62 + 0.08) * (1.0 - hold) / fs;
        if (phase >= 1.0)
            phase -= 1.0;
        // Peak depth is 1.15 ms, 55.2 samples at 48 kHz at full modDepth. The second branch is
        // 1.73 rad out of phase.
        const double lfo[2] = { fs * 0.00115 * macros.modDepth() * std::sin (2.0 * pi * phase),
                                fs * 0.00115 * macros.modDepth() * std::sin (2.0 * pi * phase + 1.73) };

        const double xL = plainSanitize (inL), xR = plainSanitize (inR);
        // The input is summed to mono, lowpassed, then run through four series allpasses whose
        // lengths grow with size by up to 1.18 times.
        double diffused = dampStep (0.5 * xL + 0.5 * xR, inputState, inputDamping);
        const double diffusionScale = macros.size() * 0.36 + 0.82;
        const double times[4] = { 1.73, 3.91, 8.17, 11.83 };
        for (int i = 0; i < 4; ++i)
            diffused = allpass (diffusers[(size_t) i], diffused, times[i] * ms * diffusionScale, macros.diffusion() * 0.27 + 0.48);
        // j is the diffused mono input and k is half the left/right difference, both silenced by
        // inputMute.
        const double j = diffused * (1.0 - inputMute);
        const double k = 0.5 * (1.0 - inputMute) * (xL - xR);

        // Both branch outputs are read before either branch writes, so the cross-feed below uses
        // last sample's state symmetrically.
        const double f0 = delay2[0].read (43.79 * ms * s), f1 = delay2[1].read (53.11 * ms * s);
        if (! frozen)
            for (int i = 0; i < 2; ++i)
            {
                // The branches cross: branch 0 is fed from branch 1's delay2 and scaled by gainB,
                // and branch 1 from branch 0's delay2, scaled by gainA.
                const double g = i == 0 ? gainB : gainA;
                const double f = i == 0 ? f1 : f0;
                // The side signal enters the two branches with opposite signs. As hold rises, the
                // loop gain is blended toward 0.9999995.
                const double n = (g + h * (0.9999995 - g)) * f + (i == 0 ? 0.09 : -0.09) * k + 0.3 * j;
                const double y1 = allpass (modulated[(size_t) i], n, (i == 0 ? 13.31 : 17.17) * ms * s + lfo[i],
                                           -(macros.diffusion() * 0.25 + 0.48));
                // delay1 is read before it is written, giving the full 67.13 or 73.79 ms times s.
                const double r = delay1[(size_t) i].read ((i == 0 ? 67.13 : 73.79) * ms * s);
                delay1[(size_t) i].write (plainSanitize (y1));
                const double damped = dampStep (r, halfStates[(size_t) i], tankDamping);
                // The same hold blend as the loop gain: at h = 1 the undamped value passes.
                const double kept = damped + h * (0.9999995 * r - damped);
                const double y2 = allpass (second[(size_t) i], kept, (i == 0 ? 29.93 : 37.13) * ms * s - 0.31 * lfo[i],
                                           macros.diffusion() * 0.26 + 0.36);
                delay2[(size_t) i].write (plainSanitize (y2));
            }
        // Each output sums taps from both delay1 lines and both delay2 lines, with one subtracted
        // tap from the opposite branch.
        const double wetL = delay1[0].read (37.1 * ms * s) + delay1[0].read (8.7 * ms * s) - delay2[1].read (13.3 * ms * s)
                          + delay2[0].read (29.7 * ms * s);
        const double wetR = delay1[1].read (11.3 * ms * s) + delay1[1].read (41.9 * ms * s) - delay2[0].read (17.9 * ms * s)
                          + delay2[1].read (23.1 * ms * s);
        // The direct path is the diffused input, widened by ±0.2 k and scaled by erLevel.
        outL = plainSanitize ((j + 0.2 * k) * macros.erLevel() * 0.22 + 0.72 * wetL);
        outR = plainSanitize ((j - 0.2 * k) * macros.erLevel() * 0.22 + 0.72 * wetR);
    }

private:
    std::array<PlainBuffer, 4> diffusers;
    std::array<PlainBuffer, 2> modulated, second, delay1, delay2;
    double inputState = 0.0;
    std::array<double, 2> halfStates {};
    double tankDamping = 0.0, inputDamping = 0.0, gainA = 0.0, gainB = 0.0, phase = 0.0;
};

//==============================================================================
class Coil final : public PlainModel
{
public:
    void prepare (double sampleRate) override
    {
        // The rate is floored at 8000 Hz, so fs is never zero in the divisions below.
        fs = std::max (sampleRate, 8000.0);
        macros.setSampleRate (fs);
        macros.snap();
        for (auto& stage : stages)
        {
            // w reaches 1.76, so the longest line, 32.3 ms times 1.76 plus modulation, fits in 85
            // ms plus 16 samples.
            stage.a.resize (0.085 * fs + 16.0);
            stage.b.resize (0.085 * fs + 16.0);
        }
        reset();
    }

    void reset() override
    {
        macros.snap();
        for (auto& stage : stages)
        {
            stage.a.clear();
            stage.b.clear();
            stage.damping = 0.0;
            stage.chain.fill (0.0);
            stage.dcIn = stage.dcOut = 0.0;
        }
        phase = 0.0;
        countdown = 0;
    }

    void process (double inL, double inR, double& outL, double& outR) override
    {
        macros.advance();
        const bool frozen = hold >= 0.999;
        const double h = std::clamp (hold, 0.0, 1.0);
        // w spans 0.48 to 1.76.
        const double w = macros.size() * 1.28 + 0.48;
        const double kd = macros.diffusion() * 0.23 + 0.68;
        const double ad = (fs / 48000.0) * (1.0 + kd) / (1.0 - kd);
        // This maps kd onto an allpass coefficient for the current rate. At 48 kHz, ad = (1 +
        // kd)/(1 − kd), and c reduces exactly to −kd: kd = 0.68 gives ad = 5.25 and c = −0.68.
        const double c = (1.0 - ad) / (1.0 + ad);
        if (controlStep())
        {
            const double open = 1.0 - macros.hfDamp();
            // The corner runs from 15.5 kHz at hfDamp 0 to 1 kHz at hfDamp 1, quadratic in the
            // openness.
            dampingCoefficient = damping (open * open * 14500.0 + 1000.0, fs);
            // The DC blocker pole sits at 34 Hz, about 0.9956 at 48 kHz.
            dcCoefficient = damping (34.0, fs);
            // Group delay in samples of the 48 first-order allpass sections at 700 Hz, (1 − c²)/(1
            // + 2c·cos ω + c²) each, added so the decay gain covers the chain's delay as well.
            const double tau = 48.0 * (1.0 - c * c) / (1.0 + 2.0 * c * std::cos (2.0 * pi * 700.0 / fs) + c * c);
            for (int i = 0; i < 3; ++i)
            {
                const double loop = (lineA[i] + lineB[i]) * fs * w + tau;
                const double g = lineGain (loop / fs, std::max (macros.decay(), 0.05));
                // The loop gain is capped at 0.996.
                stages[(size_t) i].gain = g >= 0.996 ? 0.996 : g;
            }
        }
        // phase is in radians; hold stops it advancing.
        phase += (1.0 - hold) * 2.0 * pi * macros.modRate() / fs;
        if (phase >= 2.0 * pi)
            phase -= 2.0 * pi;
        // Peak modulation is 0.32 ms, and the b line moves opposite by 0.61 of it.
        const double e = fs * 0.00032 * macros.modDepth();

        std::array<double, 3> feedback {}, taps {};
        for (int i = 0; i < 3; ++i)
        {
            auto& stage = stages[(size_t) i];
            // Each stage runs the shared phase with a 2.11 rad offset.
            const double cm = std::sin (2.11 * i + phase);
            const double g = fs * lineA[i] * w + cm * e;
            double x = stage.a.read (g);
            // Forty-eight first-order allpass sections in series, y = c·x + s and s = x − c·y.
            // When frozen, the chain is skipped and its states stay as they are.
            if (! frozen)
                for (auto& s : stage.chain)
                {
                    const double y = c * x + s;
                    s = plainSanitize (x - c * y);
                    x = y;
                }
            const double l = fs * lineB[i] * w - 0.61 * cm * e;
            const double r = stage.b.read (l);
            const double q = stage.b.read (0.63 * l);
            if (! frozen)
                stage.b.write (plainSanitize (-x));
            const double v = dampStep (r, stage.damping, dampingCoefficient);
            const double u = v + h * (0.9999995 * r - v);
            // DC blocker y = u − previous u + R·previous y, with R from the 34 Hz corner.
            const double y = plainSanitize (u - stage.dcIn + dcCoefficient * stage.dcOut);
            stage.dcIn = u;
            stage.dcOut = y;
            // (1 + R)/2 brings the DC blocker's Nyquist gain of 2/(1 + R) back to unity. Hold
            // blends the loop gain toward 0.9999995.
            feedback[(size_t) i] = (stage.gain + h * (0.9999995 - stage.gain)) * (1.0 + dcCoefficient) / 2.0 * y;
            taps[(size_t) i] = (stage.a.read (0.37 * g) * 0.55 - q * 0.25) * macros.erLevel() + r * 0.65;
        }
        // theta spans 0.025 to 0.265 rad.
        const double theta = macros.diffusion() * 0.24 + 0.025;
        const double ct = std::cos (theta), st = std::sin (theta);
        const double xL = plainSanitize ((1.0 - inputMute) * inL), xR = plainSanitize ((1.0 - inputMute) * inR);
        // Two plane rotations mix the three feedback signals. Rotations are orthogonal, so the
        // mixing adds no energy, and the inputs are added on top.
        if (! frozen)
        {
            stages[0].a.write (plainSanitize (0.44 * xL + feedback[0] * ct - feedback[1] * st));
            const double mixed = feedback[0] * st + feedback[1] * ct;
            stages[1].a.write (plainSanitize (mixed * ct - feedback[2] * st + 0.31 * (xR + xL)));
            stages[2].a.write (plainSanitize (mixed * st + feedback[2] * ct + 0.44 * xR));
        }
        // The outputs are mirror images: each side takes its own outer stage, half the middle
        // stage and a small negative share of the opposite stage.
        outL = plainSanitize ((taps[0] + 0.52 * taps[1] - 0.18 * taps[2]) * 1.15);
        outR = plainSanitize ((taps[2] + 0.52 * taps[1] - 0.18 * taps[0]) * 1.15);
    }

private:
    // First line lengths in seconds at w = 1.
    static constexpr double lineA[3] = { 0.0193, 0.0247, 0.0299 };
    // Second line lengths in seconds at w = 1.
    static constexpr double lineB[3] = { 0.0211, 0.0271, 0.0323 };
    // One loop: line a, the allpass chain, line b, damping, DC blocking and gain, with chain
    // holding the 48 section states.
    struct Stage
    {
        PlainBuffer a, b;
        double damping = 0.0, dcIn = 0.0, dcOut = 0.0, gain = 0.8;
        std::array<double, 48> chain {};
    };
    std::array<Stage, 3> stages;
    // The nonzero defaults are overwritten by the first control step after reset.
    double dampingCoefficient = 0.2, dcCoefficient = 0.995, phase = 0.0;
};

//==============================================================================
class Phantom final : public PlainModel
{
public:
    // Size follows its target without the per-sample rate limit in PlainMacros::advance.
    Phantom() { macros.sizeLimited = false; }

    void prepare (double sampleRate) override
    {
        fs = sampleRate;
        macros.setSampleRate (fs);
        macros.snap();
        // A 30 ms crossfade, at least 2 samples: 1440 at 48 kHz.
        crossfadeLength = std::max ((int) std::lround (0.03 * fs), 2);
        // The longest span, with decay 20 and size 1, is about 2.14 s plus a few milliseconds,
        // within 2.8 s.
        left.resize (2.8 * fs);
        right.resize (2.8 * fs);
        for (auto& line : allpasses)
            line.resize (0.017 * fs);
        reset();
    }

    void reset() override
    {
        macros.snap();
        phase = 0.0;
        counter = 0;
        // Clearing initialised makes the next process call take the current target span directly,
        // without a crossfade.
        initialised = false;
        crossfadeCounter = 0;
        left.clear();
        right.clear();
        for (auto& line : allpasses)
            line.clear();
        stateL = stateR = 0.0;
    }

    void process (double inL, double inR, double& outL, double& outR) override
    {
        macros.advance();
        // The span goes straight (through one crossfade) to what the targets ask for.
        const double span = (macros.target[1] * 0.09 + 0.09) * fs * (macros.target[0] * 0.48 + 0.65);
        if (! initialised)
        {
            currentSpan = pendingSpan = span;
            initialised = true;
        }
        else if (crossfadeCounter == 0 && std::abs (span - currentSpan) > 1e-7)
        {
            // A new span is taken only while no fade is running. Changes that arrive during a fade
            // wait until it finishes.
            pendingSpan = span;
            crossfadeCounter = 1;
        }
        // A raised cosine from near 0 at counter 1 to 1 at crossfadeLength.
        const double fade = crossfadeCounter != 0 ? 0.5 - 0.5 * std::cos (crossfadeCounter * pi / crossfadeLength) : 0.0;
        // counter starts at 0 after reset, so tap gains and damping are computed on the first
        // sample and every 32 samples after.
        if (counter % 32 == 0)
        {
            inputDamping = damping (15000.0 * std::pow (0.075, macros.hfDamp()), fs);
            for (int k = 0; k < 64; ++k)
            {
                const double b = (k + 0.5) / 64.0;
                // b ≥ 0.9 holds from k = 58 on, so taps 58 to 63 fade out on a half cosine and the
                // tail ends smoothly.
                const double taper = b < 0.9 ? 1.0 : 0.5 + 0.5 * std::cos ((b - 0.9) * pi / 0.1);
                // Gains rise with tap index. Higher diffusion raises the exponent and makes early
                // taps quieter relative to late ones.
                tapGains[(size_t) k] = std::pow (b, macros.diffusion() * 2.6 + 0.55) * taper;
            }
        }
        ++counter;
        // Unlike the other models, modulation here ignores hold.
        phase += 2.0 * pi * macros.modRate() / fs;
        if (phase > 2.0 * pi)
            phase -= 2.0 * pi;

        const double c = inputDamping;
        // Input is lowpassed, then diffused by four allpasses per side, the right ones 1.079 times
        // longer.
        stateL = plainSanitize (c * stateL + (1.0 - c) * inL);
        stateR = plainSanitize (c * stateR + (1.0 - c) * inR);
        double dl = stateL, dr = stateR;
        // diffusion at most 1 gives at most 0.70, so the clamp does not bite for in-range values.
        const double coefficient = std::clamp (macros.diffusion() * 0.45 + 0.25, -0.78, 0.78);
        const double times[4] = { 1.7, 3.1, 5.9, 11.3 };
        for (int k = 0; k < 4; ++k)
            dl = allpass (allpasses[(size_t) k], dl, times[k] * 0.001 * fs, coefficient);
        for (int k = 0; k < 4; ++k)
            dr = allpass (allpasses[(size_t) (4 + k)], dr, times[k] * 1.079 * 0.001 * fs, coefficient);

        const double mL = std::sin (phase) * fs * 0.0007 * macros.modDepth();
        const double mR = std::sin (phase + 1.7) * fs * 0.0007 * macros.modDepth();
        double sumL = 0.0, sumR = 0.0;
        for (int k = 0; k < 64; ++k)
        {
            const double e = k + 0.15;
            // Each tap sits at a jittered point inside its own 1/64 slot of the span, between (k +
            // 0.15)/64 and about (k + 0.843)/64. For k = 0 on the left: (0.1134 · 0.7 + 0.15)/64,
            // about 0.00358.
            const double pL = ((double) ((11 + 37 * k) % 97) / 97.0 * 0.7 + e) / 64.0;
            const double pR = ((double) ((29 + 53 * k) % 101) / 101.0 * 0.7 + e) / 64.0;
            // Taps are offset by 6 ms on the left and 8 ms on the right. Modulation scales with
            // tap position, so late taps move most.
            double vL = left.read (currentSpan * pL + 0.006 * fs + pL * mL);
            double vR = right.read (currentSpan * pR + 0.008 * fs + pR * mR);
            // During a fade, each tap reads at both spans and blends them.
            if (crossfadeCounter != 0)
            {
                const double nL = left.read (pendingSpan * pL + 0.006 * fs + pL * mL);
                const double nR = right.read (pendingSpan * pR + 0.008 * fs + pR * mR);
                vL = vL + (nL - vL) * fade;
                vR = vR + (nR - vR) * fade;
            }
            // Fixed sign patterns per tap, different for each side, decorrelate the two outputs.
            const double sL = (13 * k) % 7 >= 3 ? 1.0 : -1.0;
            const double sR = (11 * k) % 9 >= 4 ? 1.0 : -1.0;
            sumL += tapGains[(size_t) k] * sL * vL;
            sumR += tapGains[(size_t) k] * sR * vR;
        }
        const double eL = left.read ((macros.size() * 0.014 + 0.005) * fs);
        const double eR = right.read ((macros.size() * 0.017 + 0.007) * fs);
        outL = plainSanitize (eL * macros.erLevel() * 0.2 + 0.22 * sumL);
        outR = plainSanitize (eR * macros.erLevel() * 0.2 + 0.22 * sumR);
        // The lines are written only after all reads and only with diffused input, with no
        // feedback, so a sound ends once it passes the last tap.
        left.write (plainSanitize (0.82 * dl + 0.18 * dr));
        right.write (plainSanitize (0.82 * dr - 0.18 * dl));
        // After crossfadeLength faded samples the pending span becomes current, and the next
        // change can start.
        if (crossfadeCounter != 0 && ++crossfadeCounter > crossfadeLength)
        {
            currentSpan = pendingSpan;
            crossfadeCounter = 0;
        }
    }

private:
    PlainBuffer left, right;
    std::array<PlainBuffer, 8> allpasses;
    std::array<double, 64> tapGains {};
    double stateL = 0.0, stateR = 0.0, inputDamping = 0.5, phase = 0.0;
    // Defaults are replaced on the first process call because initialised starts false.
    double currentSpan = 16000.0, pendingSpan = 16000.0;
    int counter = 0, crossfadeCounter = 0, crossfadeLength = 1440;
    bool initialised = false;
};

//==============================================================================
class Magnet final : public PlainModel
{
public:
    void prepare (double sampleRate) override
    {
        // The rate is floored at 8000 Hz.
        fs = std::max (sampleRate, 8000.0);
        macros.setSampleRate (fs);
        macros.snap();
        for (auto& line : diffusers)
            line.resize (0.026 * fs + 16.0);
        for (auto& line : lines)
        {
            // d reaches 1.72, so 86.3 ms times 1.72 plus modulation fits in 190 ms.
            line.main.resize (0.19 * fs + 16.0);
            line.allpass.resize (0.034 * fs + 16.0);
        }
        reset();
    }

    void reset() override
    {
        macros.snap();
        for (auto& line : diffusers)
            line.clear();
        for (auto& line : lines)
        {
            line.main.clear();
            line.allpass.clear();
            line.damping = line.dcIn = line.dcOut = 0.0;
        }
        phase1 = phase2 = 0.0;
        countdown = 0;
    }

    void process (double inL, double inR, double& outL, double& outR) override
    {
        macros.advance();
        const bool frozen = hold >= 0.999;
        const double h = std::clamp (hold, 0.0, 1.0);
        // b spans 0.32 to 0.70 and drive spans 0.85 to 3.0.
        const double b = macros.diffusion() * 0.38 + 0.32;
        const double d = macros.size() * 1.2 + 0.52;
        const double drive = macros.diffusion() * 2.15 + 0.85;
        if (controlStep())
        {
            // The DC blocker pole at 24 Hz, capped at 0.45 fs.
            dcCoefficient = std::exp (-2.0 * pi * std::min (24.0, 0.45 * fs) / fs);
            const double open = 1.0 - macros.hfDamp();
            for (int i = 0; i < 6; ++i)
            {
                auto& line = lines[(size_t) i];
                // Each line's corner is scaled from 0.86 to 1.035 times by its index, spreading
                // the damping.
                line.dampingCoefficient = damping ((i * 0.035 + 0.86) * (open * open * 12800.0 + 1200.0), fs);
                // The gain covers the main delay plus the in-loop allpass delay, capped at 0.994.
                const double g = lineGain ((mainDelays[i] + allpassDelays[i]) * d, std::max (macros.decay(), 0.05));
                line.gain = std::min (g, 0.994);
            }
        }
        const double xL = plainSanitize ((1.0 - inputMute) * inL), xR = plainSanitize ((1.0 - inputMute) * inR);
        // Two series allpasses per side with opposite-sign coefficients diffuse the input before
        // it enters the loops.
        const double dL = allpass (diffusers[1], allpass (diffusers[0], xL, 0.0043 * d * fs, b), 0.0091 * d * fs, -b);
        const double dR = allpass (diffusers[3], allpass (diffusers[2], xR, 0.0059 * d * fs, b), 0.0113 * d * fs, -b);
        phase1 += (1.0 - hold) * 2.0 * pi * macros.modRate() / fs;
        // A second, faster LFO at modRate · 2.3 + 5.7 Hz adds a small wobble, about a tenth the
        // depth of the first.
        phase2 += (1.0 - hold) * 2.0 * pi * (macros.modRate() * 2.3 + 5.7) / fs;
        if (phase1 >= 2.0 * pi)
            phase1 -= 2.0 * pi;
        if (phase2 >= 2.0 * pi)
            phase2 -= 2.0 * pi;

        std::array<double, 6> m {}, taps {};
        for (int i = 0; i < 6; ++i)
        {
            auto& line = lines[(size_t) i];
            const double t = (std::sin (1.19 * i + phase1) * 0.00072 + std::sin (2.07 * i + phase2) * 0.000075) * fs * macros.modDepth()
                           + mainDelays[i] * fs * d;
            const double f = line.main.read (t);
            // Taps at 0.31 and 0.63 of the line give early reflections scaled by erLevel. The
            // full-length read f gives the late tail.
            taps[(size_t) i] = (line.main.read (0.31 * t) - 0.67 * line.main.read (0.63 * t)) * macros.erLevel() * 0.48 + f;
            const double n = dampStep (f, line.damping, line.dampingCoefficient);
            const double u = n + h * (0.9999995 * f - n);
            // DC blocker as in the other loops, and like them it is reset by reset().
            const double y = plainSanitize (dcCoefficient * line.dcOut + (u - line.dcIn));
            line.dcIn = u;
            line.dcOut = y;
            // tanh(drive·y)/drive keeps unity gain for small signals and soft-limits large ones.
            // (1 + R)/2 normalises the blocker's Nyquist gain.
            m[(size_t) i] = plainSanitize (std::tanh ((1.0 + dcCoefficient) / 2.0 * y * drive) / drive
                                           * (line.gain + h * (0.9999995 - line.gain)));
        }
        if (! frozen)
        {
            // o = sum/3 = (2/6)·sum, so m_j − o applies I − (2/N)·11ᵀ with N = 6, an orthogonal
            // Householder mix.
            const double o = (m[0] + m[1] + m[2] + m[3] + m[4] + m[5]) / 3.0;
            for (int j = 0; j < 6; ++j)
            {
                // Even lines take the left diffused input as their own, odd lines the right, with
                // a small share of the other side whose sign depends on the line's half.
                const double own = j % 2 == 0 ? dL : dR, other = j % 2 == 0 ? dR : dL;
                const double v = m[(size_t) j] - o + 0.24 * own + (j < 3 ? 0.075 : -0.075) * other;
                auto& line = lines[(size_t) j];
                // Each line's feedback passes through its own allpass, alternating coefficient
                // sign, before entering the main delay.
                line.main.write (plainSanitize (allpass (line.allpass, v, allpassDelays[j] * fs * d, j % 2 == 0 ? b : -b)));
            }
        }
        // Fixed sums and differences of taps decorrelate left from right.
        outL = plainSanitize ((taps[2] + taps[0] - taps[4]) * 0.78 + (taps[1] - taps[3]) * 0.16);
        outR = plainSanitize ((taps[3] + taps[1] - taps[5]) * 0.78 + (taps[2] - taps[0]) * 0.16);
    }

private:
    // Main delay lengths in seconds at d = 1.
    static constexpr double mainDelays[6] = { 0.0371, 0.0437, 0.0523, 0.0631, 0.0719, 0.0863 };
    // In-loop allpass lengths in seconds at d = 1.
    static constexpr double allpassDelays[6] = { 0.0067, 0.0097, 0.0113, 0.0149, 0.0167, 0.0181 };
    struct Line
    {
        PlainBuffer main, allpass;
        // The nonzero defaults are replaced by the first control step after reset.
        double damping = 0.0, dcIn = 0.0, dcOut = 0.0, dampingCoefficient = 0.4, gain = 0.8;
    };
    std::array<PlainBuffer, 4> diffusers; // left first and second, right first and second
    std::array<Line, 6> lines;
    double dcCoefficient = 0.995, phase1 = 0.0, phase2 = 0.0;
};

//==============================================================================
class Prism final : public PlainModel
{
public:
    void prepare (double sampleRate) override
    {
        fs = sampleRate;
        macros.setSampleRate (fs);
        macros.snap();
        const double corners[3] = { 300.0, 1400.0, 4800.0 };
        for (int i = 0; i < 3; ++i)
            crossover[(size_t) i] = std::exp (-2.0 * pi * std::min (0.45 * fs, corners[i]) / fs);
        for (auto& band : bands)
            for (auto& channel : band.channels)
            {
                // The main line holds 250 ms, covering 67.7 ms · 1.65 · 1.071 plus modulation.
                channel.main.resize (std::ceil (std::max (0.25 * fs, 4.0)));
                channel.pre.resize (std::ceil (std::max (0.12 * fs, 4.0)));
                channel.allpass1.resize (0.045 * fs);
                channel.allpass2.resize (0.045 * fs);
            }
        reset();
    }

    void reset() override
    {
        macros.snap();
        phase = 0.0;
        counter = 0;
        // Zeroes the crossover lowpass states for both channels.
        lowpass = {};
        for (auto& band : bands)
            for (auto& channel : band.channels)
            {
                channel.main.clear();
                channel.pre.clear();
                channel.allpass1.clear();
                channel.allpass2.clear();
                channel.damping = 0.0;
            }
    }

    void process (double inL, double inR, double& outL, double& outR) override
    {
        macros.advance();
        const bool frozen = hold >= 0.999;
        const double h = std::clamp (hold, 0.0, 1.0);
        const double size = macros.size(), decay = macros.decay(), hf = macros.hfDamp();
        if (counter % 32 == 0)
        {
            // Each band gets its own decay time. At size 0.5 and decay 2.5, band 0 is (0.19 + 0.6)
            // · 2.5 = 1.975 s. The top band is also shortened by hfDamp.
            const double rt[4] = { (size * 0.38 + 0.6) * decay, (1.28 - size * 0.28) * decay, (size * 0.65 + 0.5) * decay,
                                   (1.15 - size * 0.45) * decay * (1.0 - hf * 0.6) };
            for (int i = 0; i < 4; ++i)
            {
                auto& band = bands[(size_t) i];
                // The loop time is 12 ms plus the band's scaled main delay, in seconds.
                band.gain = lineGain ((0.012 * fs + mainTable[i] * 0.001 * fs * (size * 1.15 + 0.5)) / fs, std::max (rt[i], 0.05));
                // The corner rises by 3.5 kHz per band, from 5.5 kHz, and is scaled down by
                // 0.18^hf.
                band.dampingCoefficient = damping (std::pow (0.18, hf) * (i * 3500.0 + 5500.0), fs);
            }
        }
        ++counter;
        phase += (1.0 - hold) * 2.0 * pi * macros.modRate() / fs;
        if (phase > 2.0 * pi)
            phase -= 2.0 * pi;

        std::array<std::array<double, 2>, 4> split {}; // [band][channel]
        const double in[2] = { inL, inR };
        for (int j = 0; j < 2; ++j)
        {
            double lp[3];
            for (int c = 0; c < 3; ++c)
            {
                auto& y = lowpass[(size_t) j][(size_t) c];
                y = plainSanitize ((1.0 - crossover[(size_t) c]) * in[j] + crossover[(size_t) c] * y);
                lp[c] = y;
            }
            // The four bands are the lowest lowpass, two differences of lowpasses and the
            // remainder, so they sum back to the input exactly.
            const double parts[4] = { lp[0], lp[1] - lp[0], lp[2] - lp[1], in[j] - lp[2] };
            for (int i = 0; i < 4; ++i)
                split[(size_t) i][(size_t) j] = parts[i] * (1.0 - inputMute);
        }
        double sumL = 0.0, sumR = 0.0;
        for (int i = 0; i < 4; ++i)
        {
            auto& band = bands[(size_t) i];
            // The loop length follows the gliding size every sample.
            band.delay = mainTable[i] * 0.001 * fs * (size * 1.15 + 0.5);
            double o[2];
            for (int j = 0; j < 2; ++j)
            {
                auto& ch = band.channels[(size_t) j];
                // Each channel takes 15% of the other channel's band signal.
                const double input = 0.85 * split[(size_t) i][(size_t) j] + 0.15 * split[(size_t) i][(size_t) (1 - j)];
                // The pre-delay is read before its write this sample. The extra sample keeps even
                // the shortest pre-delay at least 1.
                const double pre = ch.pre.read (preTable[i] * 0.001 * fs * (size + 0.55) + 1.0) * (1.0 - inputMute);
                const double mod = std::sin (2.1 * j + 1.31 * i + phase) * fs * 0.00045 * macros.modDepth();
                // The right channel's loop is 1.071 times longer to decorrelate the two sides.
                const double s = ch.main.read ((j == 1 ? 1.071 : 1.0) * band.delay + mod);
                const double x = dampStep (s, ch.damping, band.dampingCoefficient);
                const double kept = x + h * (0.9999995 * s - x);
                if (! frozen)
                {
                    // The loop signal is scaled by the band's decay gain, blended toward 0.9999995
                    // by hold, and gets the pre-delayed input added before two allpasses.
                    const double y = (band.gain + h * (0.9999995 - band.gain)) * kept + pre;
                    const double y1 = allpass (ch.allpass1, y, (i * 0.0011 + 0.0023) * fs, macros.diffusion() * 0.53 + 0.18);
                    const double y2 = allpass (ch.allpass2, y1, ((i + j) * 0.0017 + 0.0081) * fs, -0.16 - macros.diffusion() * 0.49);
                    ch.main.write (plainSanitize (y2));
                    ch.pre.write (plainSanitize (input));
                }
                // The pre-delayed input, scaled by erLevel, forms the early part. The loop output
                // forms the tail.
                o[j] = macros.erLevel() * 0.25 * pre + 0.6 * kept;
            }
            // Even bands send channel 0 left and odd bands swap the channels, alternating the
            // stereo image by band.
            sumL += o[i % 2];
            sumR += o[1 - i % 2];
        }
        outL = plainSanitize (sumL);
        outR = plainSanitize (sumR);
    }

private:
    // Main loop delays in ms at the size factor of 1.
    static constexpr double mainTable[4] = { 67.7, 43.3, 29.9, 19.1 };
    // Pre-delays in ms at the size factor of 1, longest for the highest band.
    static constexpr double preTable[4] = { 5.0, 23.0, 51.0, 83.0 };
    struct Channel
    {
        PlainBuffer main, pre, allpass1, allpass2;
        double damping = 0.0;
    };
    struct Band
    {
        std::array<Channel, 2> channels;
        double delay = 0.0, gain = 0.0, dampingCoefficient = 0.0;
    };
    std::array<Band, 4> bands;
    std::array<double, 3> crossover {};
    // Lowpass states per channel, then per crossover.
    std::array<std::array<double, 3>, 2> lowpass {};
    double phase = 0.0;
    int counter = 0;
};
} // namespace

double plainSanitize (double x)
{
    // Non-finite values and anything below 1e-30 in magnitude become 0, so NaN, infinity and tiny
    // residues never reach the feedback loops.
    if (! std::isfinite (x) || std::abs (x) < 1e-30)
        return 0.0;
    // Anything else is limited to ±32.
    return std::clamp (x, -32.0, 32.0);
}

void PlainBuffer::resize (double x)
{
    // Allocates ceil(max(x, 4)) + 4 zeroed samples: x = 5288 gives 5292. Write position restarts
    // at 0.
    data.assign ((size_t) (std::ceil (std::max (x, 4.0)) + 4.0), 0.0);
    position = 0;
}

void PlainBuffer::clear()
{
    std::fill (data.begin(), data.end(), 0.0);
    position = 0;
}

double PlainBuffer::read (double delay) const
{
    const int n = (int) data.size();
    // Delays are clamped to [1, n − 2], so longer requests are shortened. The two slots read, p
    // and q, never land on position, the slot the next write will fill.
    const double d = std::clamp (delay, 1.0, (double) n - 2.0);
    const int i = (int) d;
    const double f = d - i;
    // Example: position 10 and delay 2.25 give i = 2 and f = 0.25, so the result is data[8] + 0.25
    // · (data[7] − data[8]).
    int p = position - i;
    if (p < 0)
        p += n;
    const int q = p == 0 ? n - 1 : p - 1;
    return data[(size_t) p] + f * (data[(size_t) q] - data[(size_t) p]);
}

void PlainBuffer::write (double x)
{
    data[(size_t) position] = x;
    // Writes at position, then moves it forward, wrapping to 0 at the end.
    position = position + 1 == (int) data.size() ? 0 : position + 1;
}

void PlainMacros::setTargets (const ModelMacroValues& v)
{
    // The macro order here (size, decay, diffusion, erLevel, hfDamp, modRate, modDepth) is the
    // order of target's indices; Phantom reads target[0] as size and target[1] as decay.
    const double values[7] = { v.size, v.decay, v.diffusion, v.erLevel, v.hfDamp, v.modRate, v.modDepth };
    const double low[7] = { 0, 0.2, 0, 0, 0, 0.05, 0 }, high[7] = { 1, 20, 1, 1, 1, 5, 1 };
    const double defaults[7] = { 0.5, 2.5, 0.7, 0.65, 0.4, 0.5, 0.25 };
    for (int i = 0; i < 7; ++i)
        target[(size_t) i] = std::isfinite (values[i]) ? std::clamp (values[i], low[i], high[i]) : defaults[i];
}

void PlainMacros::setSampleRate (double fs)
{
    // Sets a 40 ms one-pole smoothing time: at 48 kHz, 1 − exp(−1/1920) is about 0.00052.
    // sizeSpeed allows a full 0-to-1 size change in no less than 0.4 s.
    coefficient = 1.0 - std::exp (-1.0 / (0.04 * fs));
    sizeSpeed = 1.0 / (0.4 * fs);
}

void PlainMacros::advance()
{
    for (int i = 0; i < 7; ++i)
    {
        const double step = (target[(size_t) i] - current[(size_t) i]) * coefficient;
        // Only size, index 0, is rate-limited, and only while sizeLimited is set.
        current[(size_t) i] += i == 0 && sizeLimited ? std::clamp (step, -sizeSpeed, sizeSpeed) : step;
    }
}

bool PlainModel::controlStep()
{
    // After reset countdown is 0, so the first call drops it to −1 and returns true, then it
    // reloads 32. Calls 2 to 32 count down to 1 and return false, and call 33 fires again, giving
    // one true every 32 calls.
    if (--countdown >= 1)
        return false;
    countdown = 32;
    return true;
}

std::unique_ptr<PlainModel> makePlainModel (int modelType)
{
    // Model numbers 1 to 6 map to the six models; any other number returns null, which callers
    // must check.
    switch (modelType)
    {
        case 1: return std::make_unique<Atrium>();
        case 2: return std::make_unique<Alloy>();
        case 3: return std::make_unique<Coil>();
        case 4: return std::make_unique<Phantom>();
        case 5: return std::make_unique<Magnet>();
        case 6: return std::make_unique<Prism>();
        default: return nullptr;
    }
}
} // namespace tarvel::test

// Measures how much a parameter change clicks through the whole processor: a 220 + 330 Hz tone runs
// through it in 512-sample blocks, one parameter jumps at a block boundary, and the largest sample
// step in the 200 ms after the jump is compared with the 99.9th percentile of the steps in the
// steady state that follows. A ratio near 1 means the change is as smooth as the sound itself.

#include "processor/TarvelAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// Every duration below turns into samples at this rate, and the test tone's phase is computed from
// it as well.
constexpr double sampleRate = 48000.0;
// The change point is rounded to a multiple of this size, so the new value always arrives just
// before the start of a processBlock call and never in the middle of a block.
constexpr int blockSize = 512;

// One parameter jump: the label printed in the results table, the parameter id looked up in the
// processor's state, and the values before and after the jump.
struct Change
{
    std::string label;
    juce::String id;
    bool normalised;   // from and to in the parameter's 0..1 form, else in its own units
    float from, to;
};

// Durations in seconds. With the defaults, changeAt = round(3 × 48000 / 512) × 512 = 281 × 512 =
// 143872 samples. The steady window then runs from 143872 + 120000 to 143872 + 216000.
struct Timing
{
    double settle = 3.0;       // before the change
    double steadyStart = 2.5;  // the steady state, counted from the change
    double steadyLength = 2.0;
};

// An unknown id exits the whole program with status 2, so a misspelt table entry stops the run
// rather than printing a ratio for nothing. A value in the parameter's own units is first passed
// through convertTo0to1, because setValueNotifyingHost takes the normalised form.
void setValue (TarvelAudioProcessor& p, const juce::String& id, bool normalised, float v)
{
    auto* parameter = p.getParameterState().getParameter (id);
    if (parameter == nullptr)
    {
        std::printf ("no parameter %s\n", id.toRawUTF8());
        std::exit (2);
    }
    parameter->setValueNotifyingHost (normalised ? v : parameter->convertTo0to1 (v));
}

// Because the denominator of both is at least steadyAfter, both is never larger than afterOnly.
struct Ratios
{
    double afterOnly = 0.0;   // against the steady state after the change
    double both = 0.0;        // against the larger of the steady states before and after it
    double clickMs = 0.0;     // where the largest step lies after the change
};

// Each call builds a new processor in a temporary folder of its own, so no state from one change
// can leak into the next. The inner scope destroys the processor before the folder is deleted.
Ratios stepRatio (const juce::String& engine, const Change& c, const Timing& t)
{
    const juce::File folder = juce::File::createTempFile ("clickcheck");
    folder.createDirectory();
    Ratios ratio;
    {
        TarvelAudioProcessor processor (folder);
        processor.setEngine (engine);
        // The starting value is set before prepareToPlay, so it is already in place before any
        // audio is processed.
        setValue (processor, c.id, c.normalised, c.from);
        processor.prepareToPlay (sampleRate, blockSize);

        // The jump is snapped to a block boundary. With the defaults, 3 s × 48000 / 512 = 281.25,
        // which rounds to 281 blocks, giving 143872 samples (about 2.997 s).
        const int changeAt = (int) std::round (t.settle * sampleRate / blockSize) * blockSize;
        // With the defaults this is 143872 + 4.5 × 48000 = 359872. That is not a multiple of 512,
        // so the loop runs a final partial-range block and the vectors end up holding 703 × 512
        // samples.
        const int total = changeAt + (int) ((t.steadyStart + t.steadyLength) * sampleRate);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::MidiBuffer midi;
        std::vector<float> left, right;
        left.reserve ((size_t) total);
        right.reserve ((size_t) total);
        for (int start = 0; start < total; start += blockSize)
        {
            if (start == changeAt)
                setValue (processor, c.id, c.normalised, c.to);
            for (int i = 0; i < blockSize; ++i)
            {
                // n is the absolute sample index, so the tone's phase carries on unbroken across
                // blocks. The block is refilled every time because processBlock writes its output
                // over it. The two sines at 0.25 each peak at no more than 0.5.
                const double n = start + i;
                const float x = (float) (0.25 * std::sin (juce::MathConstants<double>::twoPi * 220.0 * n / sampleRate)
                                         + 0.25 * std::sin (juce::MathConstants<double>::twoPi * 330.0 * n / sampleRate));
                block.setSample (0, i, x);
                block.setSample (1, i, x);
            }
            processor.processBlock (block, midi);
            left.insert (left.end(), block.getReadPointer (0), block.getReadPointer (0) + blockSize);
            right.insert (right.end(), block.getReadPointer (1), block.getReadPointer (1) + blockSize);
        }

        // This finds the largest sample-to-sample difference on either channel in [begin, end). It
        // starts at index 1 or later so that i − 1 always exists. As a side effect, each new
        // maximum stores its distance from begin, in milliseconds, in ratio.clickMs. It is called
        // only once, for the window after the change.
        auto largestStep = [&] (int begin, int end) {
            double m = 0.0;
            for (int i = std::max (begin, 1); i < end; ++i)
            {
                const double step = std::max (std::abs ((double) left[(size_t) i] - left[(size_t) i - 1]),
                                              std::abs ((double) right[(size_t) i] - right[(size_t) i - 1]));
                if (step > m)
                {
                    m = step;
                    ratio.clickMs = 1000.0 * (i - begin) / sampleRate;
                }
            }
            return m;
        };
        // The click window is the 200 ms after the change, 9600 samples at 48 kHz.
        const int after = changeAt + (int) (0.2 * sampleRate);
        if (const char* dump = std::getenv ("CLICKCHECK_DUMP"))
        {
            // The left channel from 50 ms before the change to 250 ms after it, as raw floats.
            if (FILE* f = std::fopen (dump, "wb"))
            {
                // The dump starts 2400 samples (50 ms) before the change and writes 14400 floats
                // (300 ms), so it ends 250 ms after the change.
                const int from = changeAt - (int) (0.05 * sampleRate);
                std::fwrite (left.data() + from, sizeof (float), (size_t) (0.3 * sampleRate), f);
                std::fclose (f);
            }
        }
        const double click = largestStep (changeAt, after);
        // This pools the steps of both channels, sorts them, and takes the element at floor(0.999
        // × (count − 1)). For the default steady window of 96000 samples that is 192000 steps,
        // giving index floor(0.999 × 191999) = 191807. Taking a percentile rather than the maximum
        // keeps a single rare peak in the steady sound from setting the yardstick.
        auto percentileStep = [&] (int begin, int end) {
            std::vector<double> steps;
            for (int i = std::max (begin, 1); i < end; ++i)
            {
                steps.push_back (std::abs ((double) left[(size_t) i] - left[(size_t) i - 1]));
                steps.push_back (std::abs ((double) right[(size_t) i] - right[(size_t) i - 1]));
            }
            std::sort (steps.begin(), steps.end());
            return steps[(size_t) (0.999 * (double) (steps.size() - 1))];
        };
        const double steadyAfter = percentileStep (changeAt + (int) (t.steadyStart * sampleRate), total);
        // The reference before the change is the last second before it, 48000 samples.
        const double steadyBefore = percentileStep (changeAt - (int) sampleRate, changeAt);
        // The 1e-12 floor prevents a division by zero when the steady state is silent.
        ratio.afterOnly = click / std::max (steadyAfter, 1e-12);
        // Measured against the larger of the two steady states, a change that leaves the sound
        // quieter, such as Output Gain to −24 dB, is not judged only against its own smaller
        // steps.
        ratio.both = click / std::max ({ steadyAfter, steadyBefore, 1e-12 });
    }
    folder.deleteRecursively();
    return ratio;
}

// These values are in each parameter's own units, apart from the two switches, which are given as
// normalised 0 and 1.
std::vector<Change> issueTable()
{
    return {
        { "Early Reflections 65 % -> 0", "erLevel", false, 65.0f, 0.0f },
        { "Size 50 % -> 100 %", "size", false, 50.0f, 100.0f },
        { "Size 50 % -> 0", "size", false, 50.0f, 0.0f },
        { "Tone 0 -> -max", "tone", false, 0.0f, -100.0f },
        { "Tone 0 -> +max", "tone", false, 0.0f, 100.0f },
        { "Diffusion 70 % -> 0", "diffusion", false, 70.0f, 0.0f },
        { "Pre-Delay 20 -> 250 ms", "preDelay", false, 20.0f, 250.0f },
        { "Decay 2.5 -> 20 s", "decay", false, 2.5f, 20.0f },
        { "Mix 35 -> 100 %", "mix", false, 35.0f, 100.0f },
        { "Width 100 -> 0 %", "width", false, 100.0f, 0.0f },
        { "HF Damping 40 -> 100 %", "hfDamp", false, 40.0f, 100.0f },
        { "Mod Depth 25 -> 100 %", "modDepth", false, 25.0f, 100.0f },
        { "Input Gain 0 -> +12 dB", "inputGain", false, 0.0f, 12.0f },
        { "Output Gain 0 -> -24 dB", "outputGain", false, 0.0f, -24.0f },
        { "Freeze on", "freeze", true, 0.0f, 1.0f },
        { "Sculpt on", "sculptEnabled", true, 0.0f, 1.0f },
    };
}

// Every continuous control, from one end of its range to the other and back.
std::vector<Change> endToEnd (bool shimmerControls)
{
    // Every id yields two changes, 0 → 1 and 1 → 0 in normalised form. The 21 ids here give 42
    // changes, and the shimmer-only ids add 20 more.
    std::vector<const char*> ids { "inputGain", "preDelay", "size", "decay", "diffusion", "erLevel", "hfDamp", "tone",
                                   "width", "modRate", "modDepth", "mix", "outputGain", "granularDensity", "granularSize",
                                   "granularSpread", "textureReverb", "textureGranular", "texturePitch",
                                   "movementDucking", "movementSwell" };
    // main passes true only for the engine named "shimmer".
    if (shimmerControls)
        for (const char* id : { "shimmerAmount", "shimmerRegen", "shimmerColor", "shimmerWidth", "shimmerDiffusion",
                                "harmonicsDetune", "harmonicsSub", "harmonicsSparkle", "harmonicsCascade", "harmonicsFormant" })
            ids.push_back (id);
    std::vector<Change> changes;
    for (const char* id : ids)
    {
        changes.push_back ({ std::string (id) + " min -> max", id, true, 0.0f, 1.0f });
        changes.push_back ({ std::string (id) + " max -> min", id, true, 1.0f, 0.0f });
    }
    return changes;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // --all is recognised only as the first argument. Anything else runs the fixed table on
    // basilica.
    const bool all = argc > 1 && std::strcmp (argv[1], "--all") == 0;
    // --all [engine]: one engine only.
    const char* only = all && argc > 2 ? argv[2] : nullptr;
    Timing timing;
    // In the default mode the table is printed for basilica alone, followed by exit 0.
    if (! all)
    {
        std::printf ("basilica defaults, 220 + 330 Hz tone, 512-sample blocks\n");
        std::printf ("%-30s %8s %8s\n", "change", "after", "both");
        for (const auto& c : issueTable())
        {
            const auto r = stepRatio ("basilica", c, timing);
            std::printf ("%-30s %8.2f %8.2f\n", c.label.c_str(), r.afterOnly, r.both);
        }
        return 0;
    }
    // The optional engine argument must match one of these names exactly. A name that matches none
    // of them runs nothing and prints a worst of 0.00.
    const char* engines[] = { "basilica", "nimbus", "drift", "shimmer", "atrium", "alloy", "coil", "phantom", "magnet", "prism" };
    double worst = 0.0;
    for (const char* engine : engines)
        if (only == nullptr || std::strcmp (only, engine) == 0)
        for (const auto& c : endToEnd (std::strcmp (engine, "shimmer") == 0))
        {
            // CLICKCHECK_ONLY keeps only the change whose label matches exactly, for example "size
            // min -> max".
            if (const char* label = std::getenv ("CLICKCHECK_ONLY"); label != nullptr && c.label != label)
                continue;
            const auto r = stepRatio (engine, c, timing);
            // The final summary line reports the largest "both" ratio across every row that was
            // run.
            worst = std::max (worst, r.both);
            // Rows whose "both" ratio reaches 2.0 or more are marked with an arrow.
            std::printf ("%-9s %-30s %8.2f %8.2f %6.1f ms%s\n", engine, c.label.c_str(), r.afterOnly, r.both, r.clickMs,
                         r.both >= 2.0 ? "  <--" : "");
            // Output is flushed after each row so that progress shows up while the long run
            // continues.
            std::fflush (stdout);
        }
    std::printf ("worst %.2f\n", worst);
    return 0;
}

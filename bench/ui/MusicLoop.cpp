/*
 * Builds the music loop sample by sample from the time t and the time since the last beat. The
 * tick noise comes from a Random seeded with 11, so every call returns the same buffer.
 */
#include "MusicLoop.h"

#include <cmath>

namespace tarvel::bench
{
juce::AudioBuffer<float> makeMusicLoop()
{
    constexpr double fs = 48000.0, beat = 0.5;
    // Eight beats of 0.5 s at 48000 Hz give 192000 samples.
    const int n = (int) (fs * beat * 8.0);
    juce::AudioBuffer<float> buffer (2, n);
    buffer.clear();
    const double chords[4][4] = { { 220.0, 277.18, 329.63, 440.0 }, { 196.0, 246.94, 293.66, 392.0 },
                                  { 174.61, 220.0, 261.63, 349.23 }, { 164.81, 207.65, 246.94, 329.63 } };
    juce::Random random (11);
    for (int i = 0; i < n; ++i)
    {
        const double t = i / fs;
        const int beatIndex = (int) (t / beat);
        const double sinceBeat = t - beatIndex * beat;
        // The chord changes every two beats and cycles through four: at t = 1.25 s, beatIndex is
        // 2, sinceBeat is 0.25 and chord 1 plays.
        const auto& chord = chords[(beatIndex / 2) % 4];
        double tone = 0.0;
        for (int v = 0; v < 4; ++v)
            for (int h = 1; h <= 5; ++h)
                tone += std::sin (juce::MathConstants<double>::twoPi * chord[v] * h * t) / (h * h);
        tone *= 0.06 * std::exp (-3.0 * sinceBeat);
        const double thump = 0.5 * std::sin (juce::MathConstants<double>::twoPi * (55.0 + 60.0 * std::exp (-30.0 * sinceBeat)) * sinceBeat)
                           * std::exp (-12.0 * sinceBeat);
        // sinceTick becomes non-negative only in the second half of each beat, so the tick starts
        // 0.25 s after the beat.
        const double sinceTick = sinceBeat - beat / 2.0;
        const double tick = sinceTick >= 0.0 ? 0.15 * (random.nextFloat() * 2.0 - 1.0) * std::exp (-80.0 * sinceTick) : 0.0;
        buffer.setSample (0, i, (float) (tone + thump + 0.7 * tick));
        buffer.setSample (1, i, (float) (0.9 * tone + thump + tick));
    }
    return buffer;
}
} // namespace tarvel::bench

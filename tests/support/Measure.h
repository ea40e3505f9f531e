#pragma once

#include <vector>

namespace tarvel::test
{
// Root mean square of x over [begin, end).
double rms (const std::vector<double>& x, int begin, int end);

// Amplitude of the sinusoid at `frequency` in x over [begin, end) (a Goertzel filter).
double toneAmplitude (const std::vector<double>& x, double frequency, double sampleRate, int begin, int end);

// The frequency in [low, high] (1 Hz steps) with the largest tone amplitude.
double dominantFrequency (const std::vector<double>& x, double sampleRate, double low, double high, int begin, int end);

// x filtered by a second-order band-pass (constant peak gain) around `centre` Hz.
std::vector<double> bandpass (const std::vector<double>& x, double centre, double q, double sampleRate);

// Decay time to -60 dB from Schroeder's backward integral, fitted between -5 and -25 dB (T20 x 3).
// Returns 0 when the response never falls far enough.
double rt60 (const std::vector<double>& impulseResponse, double sampleRate);

double peak (const std::vector<double>& x);
bool allFinite (const std::vector<double>& x);
} // namespace tarvel::test

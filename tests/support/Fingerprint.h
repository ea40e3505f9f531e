#pragma once

#include <string>
#include <vector>

namespace tarvel::test
{
// A short render reduced to a few numbers, kept as text beside the tests: per window the energy of
// each signal in three bands, a few of its samples exactly, and any per-window values the render
// recorded (a detector's state, say). Fresh renders are compared with the stored ones.
struct FingerprintSignal
{
    std::string label; // "L", "R", "analyser L", ...
    std::vector<float> samples;
};

struct FingerprintValues
{
    std::string label;
    std::vector<double> perWindow; // the value at the end of each window
};

struct Render
{
    std::string name;
    double sampleRate = 48000.0;
    int windows = 5;
    std::vector<FingerprintSignal> signals;
    std::vector<FingerprintValues> values;
    // Sample positions stored exactly, besides the default ones.
    std::vector<int> extraPositions;
};

// One labelled row of numbers; `positions` names the samples of a sample row.
struct FingerprintRow
{
    std::string label;
    std::vector<int> positions;
    std::vector<double> numbers;
};

struct Fingerprint
{
    std::string name;
    double sampleRate = 48000.0;
    int length = 0;
    int windows = 0;
    std::vector<FingerprintRow> rows;
};

// Mean square per window in the bands below 300 Hz, 300 Hz to 3 kHz and above 3 kHz (split by
// one-pole low-passes), in that order for each window.
std::vector<double> bandEnergies (const std::vector<float>& x, double sampleRate, int windows);

Fingerprint makeFingerprint (const Render& render);

std::string toText (const std::vector<Fingerprint>& fingerprints);
// False (and a reason) when the text is not a list of fingerprints.
bool parseFingerprints (const std::string& text, std::vector<Fingerprint>& out, std::string& error);

// Every difference beyond the tolerance, each naming the render, the row and the window or sample;
// empty when the fresh fingerprints match the stored ones. A render missing on either side counts.
std::vector<std::string> compareFingerprints (const std::vector<Fingerprint>& fresh, const std::vector<Fingerprint>& stored);

// The relative tolerance of the comparison (energies are stored to 1e-5 dB, about 2.3e-6).
inline constexpr double fingerprintTolerance = 4e-6;

bool readTextFile (const std::string& path, std::string& text);
bool writeTextFile (const std::string& path, const std::string& text);
} // namespace tarvel::test

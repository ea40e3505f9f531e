#pragma once

#include <vector>

namespace tarvel
{
// Radix-2 transform of a real sequence of power-of-two size N, computed as a complex transform of
// size N / 2. Bins 0..N/2 are returned unscaled; the inverse returns N times the inverse transform.
class RealFft
{
public:
    // Allocates the tables and the work buffers. N must be a power of two, at least 4.
    void prepare (int size);

    int getSize() const noexcept { return size; }

    // input: N samples; binRe, binIm: N/2 + 1 bins each.
    void forward (const double* input, double* binRe, double* binIm) noexcept;

    // binRe, binIm: N/2 + 1 bins of a Hermitian spectrum; output: N samples, N times the inverse.
    void inverse (const double* binRe, const double* binIm, double* output) noexcept;

private:
    // Gathers (a[k stride], b[k stride]) in bit-reversed order into (re, im), with the first two stages.
    void gatherFirstStages (const double* a, const double* b, int stride, double* re, double* im) const noexcept;
    // The stages of size 8 and up, in place.
    void laterStages (double* re, double* im) const noexcept;

    int size = 0;
    int half = 0;
    std::vector<int> bitReverse;          // half entries
    int bits = 0;                          // log2 (half)
    std::vector<double> twiddleCos, twiddleSin; // the stages of size 8 and up, one run per pass
    std::vector<double> splitCos, splitSin; // cos and sin of 2 pi k / N, k = 0..N/4
    std::vector<double> workRe, workIm, packedRe, packedIm;
};
} // namespace tarvel

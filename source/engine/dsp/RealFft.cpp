#include "engine/dsp/RealFft.h"

#include <cmath>
#include <numbers>

namespace tarvel
{
void RealFft::prepare (int fftSize)
{
    size = fftSize;
    half = fftSize / 2;

    bits = 0;
    while ((1 << bits) < half)
        ++bits;
    bitReverse.assign ((size_t) half, 0);
    for (int j = 0; j < half; ++j)
    {
        int r = 0;
        for (int b = 0; b < bits; ++b)
            r |= ((j >> b) & 1) << (bits - 1 - b);
        bitReverse[(size_t) j] = r;
    }

    // Stages of size 8 and up: one radix-2 stage when their number is odd, then radix-4 passes.
    // A pass combining the stages of sizes 2h and 4h stores, for j < h, W^j, W^2j and W^3j with W = e^(-2 pi i / 4h).
    twiddleCos.clear();
    twiddleSin.clear();
    twiddleCos.reserve ((size_t) (2 * half));
    twiddleSin.reserve ((size_t) (2 * half));
    auto addTwiddle = [this] (int j, int len)
    {
        const double angle = -2.0 * std::numbers::pi * j / len;
        twiddleCos.push_back (std::cos (angle));
        twiddleSin.push_back (std::sin (angle));
    };
    int len = 4;
    if (bits > 2 && (bits - 2) % 2 == 1)
    {
        len = 8;
        for (int j = 0; j < 4; ++j)
            addTwiddle (j, 8);
    }
    for (; len * 4 <= half; len *= 4)
    {
        const int h = len;
        for (int power = 1; power <= 3; ++power)
            for (int j = 0; j < h; ++j)
                addTwiddle (power * j, 4 * h);
    }

    splitCos.assign ((size_t) (half / 2 + 1), 0.0);
    splitSin.assign ((size_t) (half / 2 + 1), 0.0);
    for (int k = 0; k <= half / 2; ++k)
    {
        const double angle = 2.0 * std::numbers::pi * k / size;
        splitCos[(size_t) k] = std::cos (angle);
        splitSin[(size_t) k] = std::sin (angle);
    }

    workRe.assign ((size_t) half, 0.0);
    workIm.assign ((size_t) half, 0.0);
    packedRe.assign ((size_t) half + 1, 0.0);
    packedIm.assign ((size_t) half + 1, 0.0);
}

void RealFft::gatherFirstStages (const double* a, const double* b, int stride, double* re, double* im) const noexcept
{
    const int* rev = bitReverse.data();
    if (half < 4)
    {
        for (int i = 0; i + 1 < half; i += 2)
        {
            const double ar = a[rev[i] * stride], ai = b[rev[i] * stride];
            const double br = a[rev[i + 1] * stride], bi = b[rev[i + 1] * stride];
            re[i] = ar + br;
            im[i] = ai + bi;
            re[i + 1] = ar - br;
            im[i + 1] = ai - bi;
        }
        return;
    }

    // The bit-reversed gather and the stages of size 2 and 4 in one pass: a 4-point transform of
    // each bit-reversed quadruple.
    for (int i = 0; i < half; i += 4)
    {
        const int k0 = rev[i] * stride, k1 = rev[i + 1] * stride, k2 = rev[i + 2] * stride, k3 = rev[i + 3] * stride;
        const double s0r = a[k0] + a[k1], s0i = b[k0] + b[k1];
        const double d0r = a[k0] - a[k1], d0i = b[k0] - b[k1];
        const double s1r = a[k2] + a[k3], s1i = b[k2] + b[k3];
        const double d1r = a[k2] - a[k3], d1i = b[k2] - b[k3];
        re[i] = s0r + s1r;
        im[i] = s0i + s1i;
        re[i + 2] = s0r - s1r;
        im[i + 2] = s0i - s1i;
        // d0 + (-i) d1 and d0 - (-i) d1
        re[i + 1] = d0r + d1i;
        im[i + 1] = d0i - d1r;
        re[i + 3] = d0r - d1i;
        im[i + 3] = d0i + d1r;
    }
}

void RealFft::laterStages (double* re, double* im) const noexcept
{
    const int n = half;
    if (n < 8)
        return;

    const double* wr = twiddleCos.data();
    const double* wi = twiddleSin.data();
    int len = 4;
    if (bits % 2 == 1)
    {
        // One radix-2 stage of size 8 so that radix-4 passes finish the transform.
        for (int start = 0; start < n; start += 8)
            for (int j = 0; j < 4; ++j)
            {
                const int a = start + j, b = a + 4;
                const double tr = re[b] * wr[j] - im[b] * wi[j];
                const double ti = re[b] * wi[j] + im[b] * wr[j];
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        wr += 4;
        wi += 4;
        len = 8;
    }

    for (; len * 4 <= n; len *= 4)
    {
        const int h = len;
        const double* w1r = wr;
        const double* w1i = wi;
        const double* w2r = wr + h;
        const double* w2i = wi + h;
        const double* w3r = wr + 2 * h;
        const double* w3i = wi + 2 * h;
        for (int start = 0; start < n; start += 4 * h)
        {
            double* r0 = re + start;
            double* i0 = im + start;
            double* r1 = r0 + h;
            double* i1 = i0 + h;
            double* r2 = r1 + h;
            double* i2 = i1 + h;
            double* r3 = r2 + h;
            double* i3 = i2 + h;
#pragma GCC ivdep
            for (int j = 0; j < h; ++j)
            {
                // The quarters hold the sub-transforms in bit-reversed order: 0, 2, 1, 3.
                const double ar = r1[j] * w2r[j] - i1[j] * w2i[j], ai = r1[j] * w2i[j] + i1[j] * w2r[j];
                const double br = r2[j] * w1r[j] - i2[j] * w1i[j], bi = r2[j] * w1i[j] + i2[j] * w1r[j];
                const double cr = r3[j] * w3r[j] - i3[j] * w3i[j], ci = r3[j] * w3i[j] + i3[j] * w3r[j];
                const double er = r0[j] + ar, ei = i0[j] + ai;
                const double fr = r0[j] - ar, fi = i0[j] - ai;
                const double gr = br + cr, gi = bi + ci;
                const double kr = br - cr, ki = bi - ci;
                r0[j] = er + gr;
                i0[j] = ei + gi;
                r2[j] = er - gr;
                i2[j] = ei - gi;
                // f - i k and f + i k
                r1[j] = fr + ki;
                i1[j] = fi - kr;
                r3[j] = fr - ki;
                i3[j] = fi + kr;
            }
        }
        wr += 3 * h;
        wi += 3 * h;
    }
}

void RealFft::forward (const double* input, double* binRe, double* binIm) noexcept
{
    double* re = workRe.data();
    double* im = workIm.data();
    gatherFirstStages (input, input + 1, 2, re, im);
    laterStages (re, im);

    // Split the transform of the even and odd samples: X[k] = E + W^k O, X[N/2 - k] = conj (E - W^k O).
    binRe[0] = re[0] + im[0];
    binIm[0] = 0.0;
    binRe[half] = re[0] - im[0];
    binIm[half] = 0.0;
#pragma GCC ivdep
    for (int k = 1; k <= half / 2; ++k)
    {
        const int j = half - k;
        const double rk = re[k], ik = im[k], rj = re[j], ij = im[j];
        const double er = 0.5 * (rk + rj), ei = 0.5 * (ik - ij);
        const double orr = 0.5 * (ik + ij), oi = -0.5 * (rk - rj);
        const double c = splitCos[(size_t) k], s = splitSin[(size_t) k];
        const double tr = c * orr + s * oi, ti = c * oi - s * orr;
        binRe[k] = er + tr;
        binIm[k] = ei + ti;
        binRe[j] = er - tr;
        binIm[j] = ti - ei;
    }
}

void RealFft::inverse (const double* binRe, const double* binIm, double* output) noexcept
{
    double* re = workRe.data();
    double* im = workIm.data();

    // Rebuild the packed half-size spectrum Z[k] = E + iO from X[k] and conj X[N/2 - k] in natural
    // order; the transform gathers it in bit-reversed order.
    double* zr = packedRe.data();
    double* zi = packedIm.data();
#pragma GCC ivdep
    for (int k = 0; k <= half / 2; ++k)
    {
        const int j = half - k;
        const double xr = binRe[k], xi = binIm[k], yr = binRe[j], yi = -binIm[j];
        const double er = xr + yr, ei = xi + yi, dr = xr - yr, di = xi - yi;
        const double c = splitCos[(size_t) k], s = splitSin[(size_t) k];
        const double orr = dr * c - di * s, oi = dr * s + di * c;
        zr[k] = er - oi;
        zi[k] = ei + orr;
        zr[j] = er + oi;
        zi[j] = orr - ei;
    }

    // The inverse is the forward transform with real and imaginary parts exchanged.
    gatherFirstStages (zi, zr, 1, im, re);
    laterStages (im, re);
    for (int k = 0; k < half; ++k)
    {
        output[2 * k] = re[k];
        output[2 * k + 1] = im[k];
    }
}
} // namespace tarvel

#include "ui/components/sculpt/SpectrumTransform.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

// The four-lane kernel where the processor has AVX2, chosen as the program runs. Not in Windows builds:
// MinGW's GCC does not align the stack for 32-byte registers it may spill there.
// The kernels' helpers pass 32-byte vectors by value; they are always inlined, so no call ever passes
// one by the ABI the compiler warns about.
#if defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
 #define TARVEL_SPECTRUM_AVX2 1
 #define TARVEL_SPECTRUM_AVX2_TARGET __attribute__ ((target ("avx2")))
 #pragma GCC diagnostic ignored "-Wpsabi"
#else
 #define TARVEL_SPECTRUM_AVX2 0
#endif

namespace tarvel
{
namespace
{
constexpr double floorPower = 1.0e-12;

std::uint32_t reverseBits (std::size_t value, int bits) noexcept
{
    std::uint32_t reversed = 0;
    for (int b = 0; b < bits; ++b)
        if ((value >> b) & 1u)
            reversed |= 1u << (bits - 1 - b);
    return reversed;
}

// The first pass of the vector kernels takes the transform's first two stages, or three where log2 N is
// odd, so that the later passes each take two.
std::size_t firstGroup (std::size_t n) noexcept
{
    return (std::countr_zero (n) & 1) != 0 ? 8 : 4;
}

double plainDecibels (double power) noexcept
{
    return 10.0 * std::log10 (std::max (power, floorPower));
}

//==============================================================================
// The vector kernels, written once for W doubles to a register with the compiler's vector types: they
// compile to SSE2 or to AVX2 instructions as the function they are inlined into is built for. Every lane
// takes the same operations in the same order whatever W is, so both widths give the same figures.
template <int W>
struct Lanes
{
    typedef double V __attribute__ ((vector_size (8 * W)));
    typedef long long I __attribute__ ((vector_size (8 * W)));
    typedef unsigned long long U __attribute__ ((vector_size (8 * W)));
    typedef float F __attribute__ ((vector_size (4 * W)));
};

template <class V>
[[gnu::always_inline]] inline V load (const double* p) noexcept
{
    V v;
    std::memcpy (&v, p, sizeof (V));
    return v;
}

template <class V>
[[gnu::always_inline]] inline void store (double* p, V v) noexcept
{
    std::memcpy (p, &v, sizeof (V));
}

template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::V loadSamples (const float* p) noexcept
{
    typename Lanes<W>::F f;
    std::memcpy (&f, p, sizeof (f));
    return __builtin_convertvector (f, typename Lanes<W>::V);
}

template <class V>
[[gnu::always_inline]] inline V splat (double value) noexcept
{
    return V {} + value;
}

template <class V>
struct Complex
{
    V re, im;
};

template <class V>
[[gnu::always_inline]] inline Complex<V> operator+ (Complex<V> a, Complex<V> b) noexcept
{
    return { a.re + b.re, a.im + b.im };
}

template <class V>
[[gnu::always_inline]] inline Complex<V> operator- (Complex<V> a, Complex<V> b) noexcept
{
    return { a.re - b.re, a.im - b.im };
}

template <class V>
[[gnu::always_inline]] inline Complex<V> operator* (Complex<V> w, Complex<V> b) noexcept
{
    return { w.re * b.re - w.im * b.im, w.re * b.im + w.im * b.re };
}

// -i z, the twiddle of a quarter turn.
template <class V>
[[gnu::always_inline]] inline Complex<V> minusI (Complex<V> z) noexcept
{
    return { z.im, -z.re };
}

template <class V>
[[gnu::always_inline]] inline Complex<V> loadComplex (const double* re, const double* im, std::size_t at) noexcept
{
    return { load<V> (re + at), load<V> (im + at) };
}

template <class V>
[[gnu::always_inline]] inline void storeComplex (double* re, double* im, std::size_t at, Complex<V> z) noexcept
{
    store (re + at, z.re);
    store (im + at, z.im);
}

// The four-point transform of y[0..3].
template <class V>
[[gnu::always_inline]] inline void transform4 (const Complex<V>* y, Complex<V>* out) noexcept
{
    const auto a = y[0] + y[2], b = y[0] - y[2], c = y[1] + y[3], d = minusI (y[1] - y[3]);
    out[0] = a + c;
    out[1] = b + d;
    out[2] = a - c;
    out[3] = b - d;
}

// The eight-point transform of y[0..7]: the four-point transforms of the even and the odd points, the
// odd ones turned by exp(-2 pi i t / 8).
template <class V>
[[gnu::always_inline]] inline void transform8 (const Complex<V>* y, Complex<V>* out) noexcept
{
    const Complex<V> evenIn[4] = { y[0], y[2], y[4], y[6] }, oddIn[4] = { y[1], y[3], y[5], y[7] };
    Complex<V> even[4], odd[4];
    transform4 (evenIn, even);
    transform4 (oddIn, odd);
    const double r = std::numbers::sqrt2 / 2.0;
    odd[1] = { (odd[1].re + odd[1].im) * r, (odd[1].im - odd[1].re) * r };
    odd[2] = minusI (odd[2]);
    odd[3] = { (odd[3].im - odd[3].re) * r, -(odd[3].re + odd[3].im) * r };
    for (int t = 0; t < 4; ++t)
    {
        out[t] = even[t] + odd[t];
        out[t + 4] = even[t] - odd[t];
    }
}

// Lane l of rows[0..T) goes to base + positions[l] onwards: the rows transposed, W by W.
template <int W, int T>
[[gnu::always_inline]] inline void storeColumns (double* base, const std::uint32_t* positions, const typename Lanes<W>::V* rows) noexcept
{
    using V = typename Lanes<W>::V;
    using I = typename Lanes<W>::I;
    for (int t = 0; t < T; t += W)
    {
        if constexpr (W == 2)
        {
            store (base + positions[0] + t, __builtin_shuffle (rows[t], rows[t + 1], I { 0, 2 }));
            store (base + positions[1] + t, __builtin_shuffle (rows[t], rows[t + 1], I { 1, 3 }));
        }
        else
        {
            // Pairs within each half of the registers, each half stored where it belongs (a shuffle
            // across the halves costs more than the stores it saves).
            const V low01 = __builtin_shuffle (rows[t], rows[t + 1], I { 0, 4, 2, 6 });
            const V high01 = __builtin_shuffle (rows[t], rows[t + 1], I { 1, 5, 3, 7 });
            const V low23 = __builtin_shuffle (rows[t + 2], rows[t + 3], I { 0, 4, 2, 6 });
            const V high23 = __builtin_shuffle (rows[t + 2], rows[t + 3], I { 1, 5, 3, 7 });
            const auto storeHalf = [] (double* p, const V& v, int half)
            { std::memcpy (p, reinterpret_cast<const double*> (&v) + 2 * half, 2 * sizeof (double)); };
            storeHalf (base + positions[0] + t, low01, 0);
            storeHalf (base + positions[0] + t + 2, low23, 0);
            storeHalf (base + positions[1] + t, high01, 0);
            storeHalf (base + positions[1] + t + 2, high23, 0);
            storeHalf (base + positions[2] + t, low01, 1);
            storeHalf (base + positions[2] + t + 2, low23, 1);
            storeHalf (base + positions[3] + t, high01, 1);
            storeHalf (base + positions[3] + t + 2, high23, 1);
        }
    }
}

struct VectorPlan
{
    std::size_t n;
    const double* window;
    const std::uint32_t* positions;
    const double* twiddles;
    double* re;
    double* im;
};

// Windowing, the bit-reversed order and the first T-point transforms in one pass. With q = N / T, the
// group of T outputs at positions[j] (T times j reversed in log2 q bits) is the transform of the samples
// j, j + q, .. j + (T - 1) q, as the first log2 T stages of a decimation-in-time transform leave it.
template <int W, int T>
[[gnu::always_inline]] inline void firstPass (const VectorPlan& plan, const float* left, const float* right) noexcept
{
    using V = typename Lanes<W>::V;
    const std::size_t q = plan.n / T;
    for (std::size_t j = 0; j < q; j += W)
    {
        Complex<V> y[T], out[T];
        for (int s = 0; s < T; ++s)
        {
            const std::size_t at = j + (std::size_t) s * q;
            const V w = load<V> (plan.window + at);
            y[s] = { loadSamples<W> (left + at) * w, loadSamples<W> (right + at) * w };
        }
        if constexpr (T == 4)
            transform4 (y, out);
        else
            transform8 (y, out);

        V rows[T];
        for (int t = 0; t < T; ++t)
            rows[t] = out[t].re;
        storeColumns<W, T> (plan.re, plan.positions + j, rows);
        for (int t = 0; t < T; ++t)
            rows[t] = out[t].im;
        storeColumns<W, T> (plan.im, plan.positions + j, rows);
    }
}

// Two stages in one pass, those of half size h and 2h: in each block of 4h, the points i, h + i, 2h + i
// and 3h + i; twiddles w1 = exp(-2 pi i i / 2h) and w2 = exp(-2 pi i i / 4h) (the second stage's other
// twiddle is -i w2), laid out as h real parts of w1, h imaginary parts, then the same of w2.
template <int W>
[[gnu::always_inline]] inline void radix4Pass (const VectorPlan& plan, std::size_t h, const double* twiddles) noexcept
{
    using V = typename Lanes<W>::V;
    auto* re = plan.re;
    auto* im = plan.im;
    for (std::size_t block = 0; block < plan.n; block += 4 * h)
        for (std::size_t i = 0; i < h; i += W)
        {
            const Complex<V> w1 { load<V> (twiddles + i), load<V> (twiddles + h + i) };
            const Complex<V> w2 { load<V> (twiddles + 2 * h + i), load<V> (twiddles + 3 * h + i) };
            const std::size_t p0 = block + i, p1 = p0 + h, p2 = p1 + h, p3 = p2 + h;
            const auto a0 = loadComplex<V> (re, im, p0), a2 = loadComplex<V> (re, im, p2);
            const auto t = w1 * loadComplex<V> (re, im, p1), u = w1 * loadComplex<V> (re, im, p3);
            const auto b0 = a0 + t, b1 = a0 - t, b2 = a2 + u, b3 = a2 - u;
            const auto v = w2 * b2, z = minusI (w2 * b3);
            storeComplex (re, im, p0, b0 + v);
            storeComplex (re, im, p2, b0 - v);
            storeComplex (re, im, p1, b1 + z);
            storeComplex (re, im, p3, b1 - z);
        }
}

// The mean power of both channels per bin: with X = F[k] and Y = F[N - k], the channels are
// L = (X + conj Y) / 2 and R = (X - conj Y) / 2i, so (|L|^2 + |R|^2) / 2 = (|X|^2 + |Y|^2) / 4; scaled by
// (4 / N)^2 ((2 / N)^2 at DC and Nyquist), which undoes the one-sided spectrum and the window's gain.
template <int W>
[[gnu::always_inline]] inline void meanPowers (const VectorPlan& plan, double* out) noexcept
{
    using V = typename Lanes<W>::V;
    using I = typename Lanes<W>::I;
    const auto n = plan.n, half = n / 2;
    const double* re = plan.re;
    const double* im = plan.im;
    const double edge = 0.25 * (2.0 / (double) n) * (2.0 / (double) n), inner = 0.25 * (4.0 / (double) n) * (4.0 / (double) n);
    const auto one = [&] (std::size_t k, double factor)
    {
        const std::size_t m = (n - k) & (n - 1);
        out[k] = (re[k] * re[k] + im[k] * im[k] + re[m] * re[m] + im[m] * im[m]) * factor;
    };

    I backwards;
    if constexpr (W == 2)
        backwards = I { 1, 0 };
    else
        backwards = I { 3, 2, 1, 0 };
    const V factor = splat<V> (inner);
    std::size_t k = 1;
    for (; k + W <= half; k += W)
    {
        const V xr = load<V> (re + k), xi = load<V> (im + k);
        const V yr = __builtin_shuffle (load<V> (re + n - k - (W - 1)), backwards);
        const V yi = __builtin_shuffle (load<V> (im + n - k - (W - 1)), backwards);
        store (out + k, (xr * xr + xi * xi + yr * yr + yi * yi) * factor);
    }
    for (; k < half; ++k)
        one (k, inner);
    one (0, edge);
    one (half, edge);
}

// The logarithm's table: for c_i = 1 + (i + 1/2) / 128, the double nearest 1 / c_i and minus its own
// natural logarithm, side by side.
struct LogTable
{
    static constexpr int bits = 7;
    alignas (16) double entries[2 << bits];

    LogTable() noexcept
    {
        for (int i = 0; i < (1 << bits); ++i)
        {
            const double inverse = 1.0 / (1.0 + (i + 0.5) / (1 << bits));
            entries[2 * i] = inverse;
            entries[2 * i + 1] = -std::log (inverse);
        }
    }
};

const LogTable& logTable() noexcept
{
    static const LogTable table;
    return table;
}

// 10 log10 x for powers above the floor's and below 1e300, without a division: x = 2^e m with m in [1, 2)
// and the table's c_i nearest m, log x = e ln 2 + log c_i + log (1 + r) with r = m / c_i - 1 (|r| < 1/256,
// m times the table's inverse), log (1 + r) from its series to r^6. Within about 1e-13 dB of the true value.
// `x` is `source`'s values, or 1 in lanes whose value is out of that range; the table's index of each
// lane is taken from the source's bits (any index serves a lane of 1).
template <int W>
[[gnu::always_inline]] inline typename Lanes<W>::V decibelsOf (typename Lanes<W>::V x, const double* source, const LogTable& table) noexcept
{
    using V = typename Lanes<W>::V;
    using U = typename Lanes<W>::U;
    constexpr double ln2Hi = 6.93147180369123816490e-01, ln2Lo = 1.90821492927058770002e-10;
    constexpr double decibelsPerNeper = 4.342944819032518276511; // 10 / ln 10
    // 2^52 + 2^51: a small integer added to its bits reads as that much more.
    constexpr double integerMagic = 6755399441055744.0;
    constexpr int tableShift = 52 - LogTable::bits;

    const U bits = (U) x;
    const V m = (V) ((bits & 0x000fffffffffffffu) | 0x3ff0000000000000u);
    const V magic = splat<V> (integerMagic);
    const V e = (V) ((U) magic + ((bits >> 52) - 1023u)) - magic;

    V inverse, logC;
    for (int l = 0; l < W; ++l)
    {
        std::uint64_t sourceBits;
        std::memcpy (&sourceBits, source + l, sizeof (sourceBits));
        const auto* entry = table.entries + 2 * ((sourceBits >> tableShift) & ((1u << LogTable::bits) - 1));
        inverse[l] = entry[0];
        logC[l] = entry[1];
    }

    const V r = m * inverse - 1.0;
    const V r2 = r * r;
    const V series = r + r2 * (-0.5 + r * (1.0 / 3.0 + r * (-0.25 + r * (0.2 + r * (-1.0 / 6.0)))));
    return ((e * ln2Hi + logC) + (e * ln2Lo + series)) * decibelsPerNeper;
}

// W powers to dB in place: the floor for those at or below it. Checked, the plain form for those that are
// not finite numbers or 1e300 or more; unchecked, there must be none (as the power of finite samples).
template <int W, bool checked>
[[gnu::always_inline]] inline void decibelsOfGroup (double* values, const LogTable& table) noexcept
{
    using V = typename Lanes<W>::V;
    constexpr double largest = 1.0e300;
    const V x = load<V> (values);
    auto inRange = x > floorPower;
    if constexpr (checked)
        inRange &= x < largest;
    const V level = decibelsOf<W> (inRange ? x : splat<V> (1.0), values, table);
    store (values, inRange ? level : splat<V> (SpectrumTransform::floorDb));

    if constexpr (checked)
    {
        const auto plain = ~(inRange | (x <= floorPower));
        for (int l = 0; l < W; ++l)
            if (plain[l] != 0)
                values[l] = plainDecibels (x[l]);
    }
}

template <int W, bool checked>
[[gnu::always_inline]] inline void decibelsInPlace (double* values, std::size_t count) noexcept
{
    const auto& table = logTable();
    std::size_t i = 0;
    for (; i + W <= count; i += W)
        decibelsOfGroup<W, checked> (values + i, table);
    if (i < count)
    {
        // The last few through a group of their own, so that each value comes out as in a whole group.
        double group[W];
        std::fill (group, group + W, 1.0);
        std::copy (values + i, values + count, group);
        decibelsOfGroup<W, checked> (group, table);
        std::copy (group, group + (count - i), values + i);
    }
}

template <int W>
[[gnu::always_inline]] inline void levelsVector (const VectorPlan& plan, const float* left, const float* right, double* out) noexcept
{
    const std::size_t group = firstGroup (plan.n);
    if (group == 8)
        firstPass<W, 8> (plan, left, right);
    else
        firstPass<W, 4> (plan, left, right);
    const double* twiddles = plan.twiddles;
    for (std::size_t h = group; h < plan.n; h *= 4)
    {
        radix4Pass<W> (plan, h, twiddles);
        twiddles += 4 * h;
    }
    meanPowers<W> (plan, out);
    decibelsInPlace<W, false> (out, plan.n / 2 + 1);
}

#if TARVEL_SPECTRUM_AVX2
TARVEL_SPECTRUM_AVX2_TARGET void levelsAvx2 (const VectorPlan& plan, const float* left, const float* right, double* out) noexcept
{
    levelsVector<4> (plan, left, right, out);
}

TARVEL_SPECTRUM_AVX2_TARGET void decibelsAvx2 (double* values, std::size_t count) noexcept
{
    decibelsInPlace<4, true> (values, count);
}

bool useAvx2 (SpectrumKernel kernel) noexcept
{
    return kernel == SpectrumKernel::widest && SpectrumTransform::widestIsAvx2();
}
#endif
} // namespace

//==============================================================================
bool SpectrumTransform::widestIsAvx2() noexcept
{
#if TARVEL_SPECTRUM_AVX2
    static const bool has = __builtin_cpu_supports ("avx2");
    return has;
#else
    return false;
#endif
}

void SpectrumTransform::prepare (std::size_t size)
{
    n = size;
    const int bits = std::countr_zero (n);

    window.resize (n);
    bitReverse.resize (n);
    plainData.resize (n);
    twiddles.resize (n / 2);
    for (std::size_t j = 0; j < n; ++j)
    {
        window[j] = 0.5 - 0.5 * std::cos (2.0 * std::numbers::pi * (double) j / (double) n);
        bitReverse[j] = reverseBits (j, bits);
    }
    for (std::size_t k = 0; k < n / 2; ++k)
    {
        const double angle = -2.0 * std::numbers::pi * (double) k / (double) n;
        twiddles[k] = { std::cos (angle), std::sin (angle) };
    }

    // Both halves at a 32-byte boundary.
    work.assign (2 * n + 4, 0.0);
    const auto misalignment = reinterpret_cast<std::uintptr_t> (work.data()) % 32;
    real = work.data() + (32 - misalignment) % 32 / sizeof (double);
    imag = real + n;

    const std::size_t group = firstGroup (n);
    const int groupBits = bits - std::countr_zero (group);
    firstPositions.resize (n / group);
    for (std::size_t j = 0; j < n / group; ++j)
        firstPositions[j] = (std::uint32_t) group * reverseBits (j, groupBits);

    passTwiddles.clear();
    for (std::size_t h = group; h < n; h *= 4)
    {
        const auto w1 = [&] (std::size_t i) { return twiddles[i * (n / (2 * h))]; };
        const auto w2 = [&] (std::size_t i) { return twiddles[i * (n / (4 * h))]; };
        for (std::size_t i = 0; i < h; ++i)
            passTwiddles.push_back (w1 (i).real());
        for (std::size_t i = 0; i < h; ++i)
            passTwiddles.push_back (w1 (i).imag());
        for (std::size_t i = 0; i < h; ++i)
            passTwiddles.push_back (w2 (i).real());
        for (std::size_t i = 0; i < h; ++i)
            passTwiddles.push_back (w2 (i).imag());
    }
}

void SpectrumTransform::levels (const float* left, const float* right, double* out, SpectrumKernel kernel) noexcept
{
    if (kernel == SpectrumKernel::plain)
    {
        levelsPlain (left, right, out);
        return;
    }
    const VectorPlan plan { n, window.data(), firstPositions.data(), passTwiddles.data(), real, imag };
#if TARVEL_SPECTRUM_AVX2
    if (useAvx2 (kernel))
    {
        levelsAvx2 (plan, left, right, out);
        return;
    }
#endif
    levelsVector<2> (plan, left, right, out);
}

void SpectrumTransform::powerToDecibels (double* values, std::size_t count, SpectrumKernel kernel) noexcept
{
    if (kernel == SpectrumKernel::plain)
    {
        for (std::size_t i = 0; i < count; ++i)
            values[i] = plainDecibels (values[i]);
        return;
    }
#if TARVEL_SPECTRUM_AVX2
    if (useAvx2 (kernel))
    {
        decibelsAvx2 (values, count);
        return;
    }
#endif
    decibelsInPlace<2, true> (values, count);
}

// The standard iterative radix-2 decimation-in-time transform, then each bin's two channels apart.
void SpectrumTransform::levelsPlain (const float* left, const float* right, double* out) noexcept
{
    auto* x = plainData.data();
    for (std::size_t j = 0; j < n; ++j)
        x[j] = { window[j] * (double) left[j], window[j] * (double) right[j] };
    for (std::size_t i = 0; i < n; ++i)
        if (i < bitReverse[i])
            std::swap (x[i], x[bitReverse[i]]);

    for (std::size_t size = 2; size <= n; size *= 2)
    {
        const std::size_t half = size / 2, step = n / size;
        for (std::size_t block = 0; block < n; block += size)
            for (std::size_t i = 0; i < half; ++i)
            {
                const auto t = twiddles[i * step] * x[block + half + i];
                x[block + half + i] = x[block + i] - t;
                x[block + i] += t;
            }
    }

    for (std::size_t k = 0; k <= n / 2; ++k)
    {
        const auto a = x[k], b = std::conj (x[(n - k) & (n - 1)]);
        const auto l = (a + b) / 2.0, r = (a - b) / std::complex<double> (0.0, 2.0);
        const double power = (std::norm (l) + std::norm (r)) / 2.0;
        const double magnitude = std::sqrt (power) * ((k == 0 || k == n / 2) ? 2.0 : 4.0) / (double) n;
        out[k] = std::max (20.0 * std::log10 (std::max (magnitude, 1.0e-12)), floorDb);
    }
}
} // namespace tarvel

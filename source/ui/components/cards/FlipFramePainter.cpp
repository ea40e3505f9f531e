#include "ui/components/cards/FlipFramePainter.h"

#include "ui/components/look/OpaqueImageCopy.h"
#include "ui/components/look/TarvelTheme.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TARVEL_FLIP_SSE2 1
#else
 #define TARVEL_FLIP_SSE2 0
#endif

// A wider composition where the processor has AVX2, chosen as the program runs. Not in Windows builds:
// MinGW's GCC does not align the stack for 32-byte registers it may spill there.
#if TARVEL_FLIP_SSE2 && defined(__GNUC__) && defined(__x86_64__) && ! defined(_WIN32)
 #include <immintrin.h>
 #define TARVEL_FLIP_AVX2 1
 #define TARVEL_FLIP_AVX2_TARGET __attribute__ ((target ("avx2")))
#else
 #define TARVEL_FLIP_AVX2 0
#endif

namespace tarvel
{
namespace
{
void drawEdgeOnLine (juce::Graphics& g, float cardWidth, float cardHeight)
{
    if (cardHeight > 0.0f)
    {
        g.setColour (themeColour (0x59304e65, 0x596f9cbd));
        g.fillRect ((float) juce::roundToInt (cardWidth * 0.5f), 0.0f, 1.0f, cardHeight);
    }
}

// Weights of one strip column, as the blend reads them: the 16-bit channel weights (blue, green,
// red, alpha) of the left snapshot pixel, then of the right one. Colours carry the shading, alpha not.
struct alignas (16) ColumnTaps
{
    std::uint16_t weights[8];
};

// The same weights of eight columns in a row as the vectorised composition takes them (four or eight at a
// time): for the left pixels of the pairs, then for the right ones, the weights of the even bytes (blue,
// red: the colour's twice) and of the odd bytes (green, alpha: the colour's, then the alpha's) as two 16-bit
// halves of a word.
struct alignas (32) ColumnGroup
{
    std::uint32_t even0[8], odd0[8], even1[8], odd1[8];
};

struct StripColumns
{
    std::vector<int> left; // the left pixel of each column's pair; the right one follows it
    std::vector<ColumnTaps> taps;
    std::vector<ColumnGroup> groups; // columns 8g to 8g + 7 (lanes past the last column are not used)
};

StripColumns columnsFor (int snapshotWidth, float deviceScale, const FlipFrame& frame, int firstColumn, int count)
{
    StripColumns columns;
    columns.left.resize ((size_t) count);
    columns.taps.resize ((size_t) count);
    columns.groups.resize ((size_t) (count + 7) / 8);
    const auto imagePixelsPerLogical = (double) snapshotWidth / (double) frame.squeezedWidth;

    for (int j = 0; j < count; ++j)
    {
        const auto x = ((double) (firstColumn + j) + 0.5) / (double) deviceScale; // logical centre of the column
        const auto u = (x - (double) frame.left) * imagePixelsPerLogical - 0.5;
        const auto i = (int) std::floor (u);
        const auto right = juce::roundToInt ((u - (double) i) * 256.0);
        const auto through = juce::jlimit (0.0, 1.0, (x - (double) frame.left) / (double) frame.squeezedWidth);
        const auto shade = (double) frame.shade * (1.0 - 0.7 * through);
        const auto keep = juce::jlimit (0, 256, juce::roundToInt ((1.0 - shade) * 256.0));

        // The pair read is clamped into the image; a tap outside it weighs nothing (transparent).
        const auto pair = juce::jlimit (0, snapshotWidth - 2, i);
        const auto alphaFor = [&] (int pixel) { return pixel == i ? 256 - right : pixel == i + 1 ? right : 0; };
        auto& t = columns.taps[(size_t) j];
        for (int k = 0; k < 2; ++k)
        {
            const auto a = alphaFor (pair + k);
            const auto c = (a * keep) >> 8;
            t.weights[k * 4 + 0] = t.weights[k * 4 + 1] = t.weights[k * 4 + 2] = (std::uint16_t) c;
            t.weights[k * 4 + 3] = (std::uint16_t) a;
        }
        columns.left[(size_t) j] = pair;

        auto& group = columns.groups[(size_t) j / 8];
        const auto lane = (size_t) j % 8;
        const auto halves = [] (std::uint16_t low, std::uint16_t high) { return (std::uint32_t) low | ((std::uint32_t) high << 16); };
        group.even0[lane] = halves (t.weights[0], t.weights[0]);
        group.odd0[lane] = halves (t.weights[0], t.weights[3]);
        group.even1[lane] = halves (t.weights[4], t.weights[4]);
        group.odd1[lane] = halves (t.weights[4], t.weights[7]);
    }
    return columns;
}

void blendRowScalar (const std::uint32_t* source, std::uint32_t* dest, const StripColumns& columns)
{
    for (size_t j = 0; j < columns.left.size(); ++j)
    {
        const auto* pair = source + columns.left[j];
        const auto* w = columns.taps[j].weights;
        std::uint32_t out = 0;
        for (int channel = 0; channel < 4; ++channel)
        {
            const auto shift = channel * 8;
            const auto sum = ((pair[0] >> shift) & 0xffu) * w[channel] + ((pair[1] >> shift) & 0xffu) * w[4 + channel];
            out |= ((sum >> 8) & 0xffu) << shift;
        }
        dest[j] = out;
    }
}

// Opaque pixels of three bytes (blue, green, red), as the framework's RGB images hold them.
std::uint32_t loadRgb (const std::uint8_t* p) noexcept
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16);
}

void storeRgb (std::uint8_t* p, std::uint32_t rgb) noexcept
{
    p[0] = (std::uint8_t) rgb;
    p[1] = (std::uint8_t) (rgb >> 8);
    p[2] = (std::uint8_t) (rgb >> 16);
}

// Stores an opaque pixel (blue, green and red in the low three bytes) as an RGB pixel of three bytes or
// as an ARGB one.
template <int outBytes>
void storeOpaque (std::uint8_t* p, std::uint32_t rgb) noexcept
{
    if constexpr (outBytes == 3)
    {
        storeRgb (p, rgb);
    }
    else
    {
        const std::uint32_t word = rgb | 0xff000000u;
        std::memcpy (p, &word, 4);
    }
}

// Strip pixels over opaque backdrop pixels, per colour channel as the framework blends an image over an
// opaque one: strip + backdrop x (256 - strip alpha) / 256, saturated. `left` and `taps` are those of the
// first column composed.
template <int outBytes>
void composeColumnsScalar (const std::uint32_t* source, const std::uint8_t* under, std::uint8_t* dest, const int* left,
                           const ColumnTaps* taps, int count)
{
    for (int j = 0; j < count; ++j, under += 3, dest += outBytes)
    {
        const auto* pair = source + left[j];
        const auto* w = taps[j].weights;
        const auto alpha = ((((pair[0] >> 24) & 0xffu) * w[3] + ((pair[1] >> 24) & 0xffu) * w[7]) >> 8) & 0xffu;
        const auto keep = 256u - alpha;
        const auto below = loadRgb (under);
        std::uint32_t out = 0;
        for (int channel = 0; channel < 3; ++channel)
        {
            const auto shift = channel * 8;
            const auto strip = ((((pair[0] >> shift) & 0xffu) * w[channel] + ((pair[1] >> shift) & 0xffu) * w[4 + channel]) >> 8) & 0xffu;
            out |= std::min (strip + ((((below >> shift) & 0xffu) * keep) >> 8), 255u) << shift;
        }
        storeOpaque<outBytes> (dest, out);
    }
}

#if TARVEL_FLIP_SSE2
// The products of a column's two snapshot pixels with its weights: the left pixel's four 16-bit channels,
// then the right one's.
inline __m128i pairProducts (const std::uint32_t* pair, const ColumnTaps& taps, __m128i zero) noexcept
{
    return _mm_mullo_epi16 (_mm_unpacklo_epi8 (_mm_loadl_epi64 ((const __m128i*) pair), zero),
                            _mm_load_si128 ((const __m128i*) taps.weights));
}

// One column over its backdrop pixel, into the low four bytes of the result.
inline std::uint32_t composeColumnSse2 (const std::uint32_t* pair, const ColumnTaps& taps, const std::uint8_t* under) noexcept
{
    const auto zero = _mm_setzero_si128();
    const auto product = pairProducts (pair, taps, zero);
    const auto strip = _mm_srli_epi16 (_mm_add_epi16 (product, _mm_srli_si128 (product, 8)), 8);
    const auto keep = _mm_sub_epi16 (_mm_set1_epi16 (256), _mm_shufflelo_epi16 (strip, _MM_SHUFFLE (3, 3, 3, 3)));
    const auto below = _mm_unpacklo_epi8 (_mm_cvtsi32_si128 ((int) loadRgb (under)), zero);
    const auto sum = _mm_add_epi16 (strip, _mm_srli_epi16 (_mm_mullo_epi16 (below, keep), 8));
    return (std::uint32_t) _mm_cvtsi128_si32 (_mm_packus_epi16 (sum, zero));
}

// Four columns' strip pixels as ARGB bytes. The four left pixels of the pairs lie in one register and the
// four right ones in another; the even bytes (blue, red) and the odd ones (green, alpha) of each are
// weighted apart as 16-bit lanes, which leaves each sum where its byte belongs. `even` keeps the even
// channels' values and `odd` the odd channels' sums (times 256), for the blend over the backdrop.
inline __m128i fourStripPixels (const std::uint32_t* source, const int* left, const ColumnGroup& group, int lane, __m128i& even,
                                __m128i& odd) noexcept
{
    const auto lowBytes = _mm_set1_epi16 (0x00ff);
    const auto firstTwo = _mm_unpacklo_epi32 (_mm_loadl_epi64 ((const __m128i*) (source + left[0])),
                                              _mm_loadl_epi64 ((const __m128i*) (source + left[1])));
    const auto lastTwo = _mm_unpacklo_epi32 (_mm_loadl_epi64 ((const __m128i*) (source + left[2])),
                                             _mm_loadl_epi64 ((const __m128i*) (source + left[3])));
    const auto lefts = _mm_unpacklo_epi64 (firstTwo, lastTwo), rights = _mm_unpackhi_epi64 (firstTwo, lastTwo);
    even = _mm_srli_epi16 (_mm_add_epi16 (_mm_mullo_epi16 (_mm_and_si128 (lefts, lowBytes), _mm_load_si128 ((const __m128i*) (group.even0 + lane))),
                                          _mm_mullo_epi16 (_mm_and_si128 (rights, lowBytes), _mm_load_si128 ((const __m128i*) (group.even1 + lane)))),
                           8);
    odd = _mm_add_epi16 (_mm_mullo_epi16 (_mm_srli_epi16 (lefts, 8), _mm_load_si128 ((const __m128i*) (group.odd0 + lane))),
                         _mm_mullo_epi16 (_mm_srli_epi16 (rights, 8), _mm_load_si128 ((const __m128i*) (group.odd1 + lane))));
    return _mm_or_si128 (even, _mm_andnot_si128 (lowBytes, odd));
}

// Four strip pixels over their backdrop pixels (twelve bytes, read as two eight-byte runs from the first and
// third pixel: the fourth byte of each word read is the next pixel's), alpha set.
inline __m128i fourOverBackdrop (__m128i strip, __m128i even, __m128i odd, const std::uint8_t* under) noexcept
{
    const auto lowBytes = _mm_set1_epi16 (0x00ff);
    const auto first = _mm_loadl_epi64 ((const __m128i*) under), second = _mm_loadl_epi64 ((const __m128i*) (under + 6));
    const auto below = _mm_unpacklo_epi64 (_mm_unpacklo_epi32 (first, _mm_srli_epi64 (first, 24)),
                                           _mm_unpacklo_epi32 (second, _mm_srli_epi64 (second, 24)));
    const auto keep = _mm_sub_epi32 (_mm_set1_epi32 (256), _mm_srli_epi32 (strip, 24));
    const auto keeps = _mm_or_si128 (keep, _mm_slli_epi32 (keep, 16));
    const auto most = _mm_set1_epi16 (255);
    const auto evenSum = _mm_min_epi16 (_mm_add_epi16 (even, _mm_srli_epi16 (_mm_mullo_epi16 (_mm_and_si128 (below, lowBytes), keeps), 8)), most);
    const auto oddSum = _mm_min_epi16 (_mm_add_epi16 (_mm_srli_epi16 (odd, 8), _mm_srli_epi16 (_mm_mullo_epi16 (_mm_srli_epi16 (below, 8), keeps), 8)),
                                       most);
    return _mm_or_si128 (_mm_or_si128 (evenSum, _mm_slli_epi16 (oddSum, 8)), _mm_set1_epi32 ((int) 0xff000000u));
}

// Four ARGB pixels, opaque, into the destination: as they are, or as RGB pixels written as two runs of
// eight bytes (the last two of the second are the next pixel's, written after).
template <int outBytes>
inline void storeFour (std::uint8_t* dest, __m128i pixels) noexcept
{
    if constexpr (outBytes == 4)
    {
        _mm_storeu_si128 ((__m128i*) dest, pixels);
    }
    else
    {
        const auto rgb = _mm_or_si128 (_mm_and_si128 (pixels, _mm_set_epi32 (0, 0x00ffffff, 0, 0x00ffffff)),
                                       _mm_srli_epi64 (_mm_and_si128 (pixels, _mm_set_epi32 (0x00ffffff, 0, 0x00ffffff, 0)), 8));
        _mm_storel_epi64 ((__m128i*) dest, rgb);
        _mm_storel_epi64 ((__m128i*) (dest + 6), _mm_srli_si128 (rgb, 8));
    }
}

// Columns [j, count) of the strip from column `first` on, up to the last group of four that ends before the
// last column: groups of four columns go together; where all of them are opaque, nothing of the backdrop
// shows ((below x 1) >> 8 is 0). The loops over groups stop short of the last column, so that the bytes read
// and written past a group lie inside the columns composed. Returns the first column left.
template <int outBytes>
int composeFoursSse2 (const std::uint32_t* source, const std::uint8_t* under, std::uint8_t* dest, const StripColumns& columns,
                      int first, int j, int count)
{
    const auto* left = columns.left.data() + first;
    const auto opaque = [] (__m128i pixels) { return (_mm_movemask_epi8 (_mm_cmpeq_epi8 (pixels, _mm_set1_epi8 (-1))) & 0x8888) == 0x8888; };
    for (; j + 9 <= count; j += 8)
    {
        __m128i even0, odd0, even1, odd1;
        auto pixels0 = fourStripPixels (source, left + j, columns.groups[(size_t) (first + j) / 8], (first + j) % 8, even0, odd0);
        auto pixels1 = fourStripPixels (source, left + j + 4, columns.groups[(size_t) (first + j + 4) / 8], (first + j + 4) % 8, even1, odd1);
        if (! opaque (_mm_and_si128 (pixels0, pixels1)))
        {
            pixels0 = fourOverBackdrop (pixels0, even0, odd0, under + j * 3);
            pixels1 = fourOverBackdrop (pixels1, even1, odd1, under + j * 3 + 12);
        }
        storeFour<outBytes> (dest + j * outBytes, pixels0);
        storeFour<outBytes> (dest + (j + 4) * outBytes, pixels1);
    }
    for (; j + 5 <= count; j += 4)
    {
        __m128i even, odd;
        auto pixels = fourStripPixels (source, left + j, columns.groups[(size_t) (first + j) / 8], (first + j) % 8, even, odd);
        if (! opaque (pixels))
            pixels = fourOverBackdrop (pixels, even, odd, under + j * 3);
        storeFour<outBytes> (dest + j * outBytes, pixels);
    }
    return j;
}

#if TARVEL_FLIP_AVX2
// Eight columns' strip pixels as ARGB bytes, as fourStripPixels computes four.
TARVEL_FLIP_AVX2_TARGET inline __m256i eightStripPixels (const std::uint32_t* source, const int* left, const ColumnGroup& group,
                                                         __m256i& even, __m256i& odd) noexcept
{
    const auto lowBytes = _mm256_set1_epi16 (0x00ff);
    const auto pairs = [&] (int k)
    {
        return _mm_unpacklo_epi32 (_mm_loadl_epi64 ((const __m128i*) (source + left[k])), _mm_loadl_epi64 ((const __m128i*) (source + left[k + 1])));
    };
    // Columns 0, 1, 4, 5 and 2, 3, 6, 7: the unpacks work within each half.
    const auto first = _mm256_inserti128_si256 (_mm256_castsi128_si256 (pairs (0)), pairs (4), 1);
    const auto second = _mm256_inserti128_si256 (_mm256_castsi128_si256 (pairs (2)), pairs (6), 1);
    const auto lefts = _mm256_unpacklo_epi64 (first, second), rights = _mm256_unpackhi_epi64 (first, second);
    even = _mm256_srli_epi16 (_mm256_add_epi16 (_mm256_mullo_epi16 (_mm256_and_si256 (lefts, lowBytes), _mm256_load_si256 ((const __m256i*) group.even0)),
                                                _mm256_mullo_epi16 (_mm256_and_si256 (rights, lowBytes), _mm256_load_si256 ((const __m256i*) group.even1))),
                              8);
    odd = _mm256_add_epi16 (_mm256_mullo_epi16 (_mm256_srli_epi16 (lefts, 8), _mm256_load_si256 ((const __m256i*) group.odd0)),
                            _mm256_mullo_epi16 (_mm256_srli_epi16 (rights, 8), _mm256_load_si256 ((const __m256i*) group.odd1)));
    return _mm256_or_si256 (even, _mm256_andnot_si256 (lowBytes, odd));
}

template <int outBytes>
TARVEL_FLIP_AVX2_TARGET int composeEightsAvx2 (const std::uint32_t* source, const std::uint8_t* under, std::uint8_t* dest,
                                               const StripColumns& columns, int first, int j, int count)
{
    const auto* left = columns.left.data() + first;
    for (; j + 9 <= count; j += 8)
    {
        __m256i even, odd;
        const auto pixels = eightStripPixels (source, left + j, columns.groups[(size_t) (first + j) / 8], even, odd);
        const auto opaque = _mm256_movemask_epi8 (_mm256_cmpeq_epi8 (_mm256_or_si256 (pixels, _mm256_set1_epi32 (0x00ffffff)),
                                                                     _mm256_set1_epi8 (-1)))
                         == -1;
        auto low = _mm256_castsi256_si128 (pixels), high = _mm256_extracti128_si256 (pixels, 1);
        if (! opaque)
        {
            low = fourOverBackdrop (low, _mm256_castsi256_si128 (even), _mm256_castsi256_si128 (odd), under + j * 3);
            high = fourOverBackdrop (high, _mm256_extracti128_si256 (even, 1), _mm256_extracti128_si256 (odd, 1), under + j * 3 + 12);
        }
        storeFour<outBytes> (dest + j * outBytes, low);
        storeFour<outBytes> (dest + (j + 4) * outBytes, high);
    }
    return j;
}

bool hasAvx2()
{
    static const bool has = __builtin_cpu_supports ("avx2");
    return has;
}
#endif

// Columns [first, first + count) of the strip: single columns up to the first whole group, then groups of
// eight (with AVX2) or four, then the last columns.
template <int outBytes>
void composeColumnsSse2 (const std::uint32_t* source, const std::uint8_t* under, std::uint8_t* dest, const StripColumns& columns,
                         int first, int count, bool widest)
{
    const auto* left = columns.left.data() + first;
    const auto* taps = columns.taps.data() + first;
    const auto single = [&] (int j) { storeOpaque<outBytes> (dest + j * outBytes, composeColumnSse2 (source + left[j], taps[j], under + j * 3)); };
    int j = 0;
    for (; j < count && ((first + j) & 3) != 0; ++j)
        single (j);
#if TARVEL_FLIP_AVX2
    if (widest && hasAvx2())
    {
        if (((first + j) & 7) != 0 && j + 5 <= count)
            j = composeFoursSse2<outBytes> (source, under, dest, columns, first, j, j + 5); // four, to a group of eight
        j = composeEightsAvx2<outBytes> (source, under, dest, columns, first, j, count);
    }
#else
    juce::ignoreUnused (widest);
#endif
    j = composeFoursSse2<outBytes> (source, under, dest, columns, first, j, count);
    for (; j < count; ++j)
        single (j);
}

void blendRowSse2 (const std::uint32_t* source, std::uint32_t* dest, const StripColumns& columns)
{
    const auto zero = _mm_setzero_si128();
    const auto count = columns.left.size();
    for (size_t j = 0; j < count; ++j)
    {
        const auto pair = _mm_unpacklo_epi8 (_mm_loadl_epi64 ((const __m128i*) (source + columns.left[j])), zero);
        const auto product = _mm_mullo_epi16 (pair, _mm_load_si128 ((const __m128i*) columns.taps[j].weights));
        const auto sum = _mm_srli_epi16 (_mm_add_epi16 (product, _mm_srli_si128 (product, 8)), 8);
        dest[j] = (std::uint32_t) _mm_cvtsi128_si32 (_mm_packus_epi16 (sum, zero));
    }
}
#endif
} // namespace

namespace
{
// The rows of a frame over its backdrop, between two device columns: inside the strip's columns the
// squeezed snapshot blended over the backdrop, beside them the backdrop alone.
class FrameRows
{
public:
    FrameRows (const juce::Image& snapshot, const juce::Image& backdrop, float deviceScale, const FlipFrame& frame, int from, int to)
        : under (backdrop.convertedToFormat (juce::Image::RGB)), below (under, juce::Image::BitmapData::readOnly),
          stripStart (from), stripEnd (from)
    {
        const bool drawsStrip = snapshot.isValid() && snapshot.getWidth() >= 2 && snapshot.getHeight() == backdrop.getHeight()
                             && ! frame.edgeOn && frame.squeezedWidth > 0.0f && deviceScale > 0.0f;
        if (! drawsStrip)
            return;
        stripStart = juce::jlimit (from, to, (int) std::floor (frame.left * deviceScale));
        stripEnd = juce::jlimit (stripStart, to, (int) std::ceil ((frame.left + frame.squeezedWidth) * deviceScale));
        columns = columnsFor (snapshot.getWidth(), deviceScale, frame, stripStart, stripEnd - stripStart);
        source = snapshot.convertedToFormat (juce::Image::ARGB); // shares the pixels when already ARGB
        in.emplace (source, juce::Image::BitmapData::readOnly);
    }

    // Columns [from, to) of row y (inside the columns given at construction) into pixels of outBytes bytes,
    // from `dest` on: opaque RGB, or ARGB with the alpha set.
    template <int outBytes>
    void compose (int y, int from, int to, std::uint8_t* dest, FlipComposition composition) const
    {
        const auto* underRow = below.getLinePointer (y);
        const auto copy = [&] (int a, int b)
        {
            if (b <= a)
                return;
            if constexpr (outBytes == 3)
                std::memcpy (dest + (a - from) * 3, underRow + a * 3, (size_t) (b - a) * 3);
            else
                copyOpaqueRow (underRow + a * 3, reinterpret_cast<juce::PixelARGB*> (dest + (a - from) * 4), b - a);
        };
        const auto start = juce::jlimit (from, to, stripStart), end = juce::jlimit (start, to, stripEnd);
        copy (from, start);
        copy (end, to);
        if (end <= start)
            return;

        const auto* row = reinterpret_cast<const std::uint32_t*> (in->getLinePointer (y));
        const auto first = (size_t) (start - stripStart);
        const auto* left = columns.left.data() + first;
        const auto* taps = columns.taps.data() + first;
#if TARVEL_FLIP_SSE2
        if (composition != FlipComposition::plain)
        {
            composeColumnsSse2<outBytes> (row, underRow + start * 3, dest + (start - from) * outBytes, columns, (int) first, end - start,
                                          composition == FlipComposition::widest);
            return;
        }
#else
        juce::ignoreUnused (composition);
#endif
        composeColumnsScalar<outBytes> (row, underRow + start * 3, dest + (start - from) * outBytes, left, taps, end - start);
    }

private:
    juce::Image under, source;
    juce::Image::BitmapData below;
    std::optional<juce::Image::BitmapData> in;
    int stripStart, stripEnd;
    StripColumns columns;
};
} // namespace

void drawFlipFrame (juce::Graphics& g, const juce::Image& snapshot, float cardWidth, float cardHeight, double progress)
{
    if (! snapshot.isValid())
        return;

    const auto frame = flipFrameAt (progress, cardWidth);
    if (frame.edgeOn)
    {
        drawEdgeOnLine (g, cardWidth, cardHeight);
        return;
    }

    const auto transform = juce::AffineTransform::scale (frame.squeezedWidth / (float) snapshot.getWidth(),
                                                         cardHeight / (float) snapshot.getHeight())
                               .translated (frame.left, 0.0f);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (snapshot, transform);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (snapshot, transform);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (frame.shade), frame.left, 0.0f,
                                             juce::Colours::black.withAlpha (0.3f * frame.shade),
                                             frame.left + frame.squeezedWidth, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (frame.left, 0.0f, frame.squeezedWidth, cardHeight));
}

FlipStrip resampleFlipStrip (const juce::Image& snapshot, float deviceScale, const FlipFrame& frame,
                             juce::Image& buffer, bool vectorised)
{
    FlipStrip strip;
    if (! snapshot.isValid() || snapshot.getWidth() < 2 || frame.squeezedWidth <= 0.0f || deviceScale <= 0.0f)
        return strip;

    strip.firstColumn = (int) std::floor (frame.left * deviceScale);
    const auto end = (int) std::ceil ((frame.left + frame.squeezedWidth) * deviceScale);
    const auto count = juce::jmax (end - strip.firstColumn, 1);
    const auto height = snapshot.getHeight();

    if (! buffer.isValid() || buffer.getFormat() != juce::Image::ARGB || buffer.getWidth() < count || buffer.getHeight() < height)
        buffer = juce::Image (juce::Image::ARGB, juce::jmax (count, snapshot.getWidth()), height, false);

    const auto columns = columnsFor (snapshot.getWidth(), deviceScale, frame, strip.firstColumn, count);
    const auto source = snapshot.convertedToFormat (juce::Image::ARGB); // shares the pixels when already ARGB
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (buffer, 0, 0, count, height, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        const auto* row = reinterpret_cast<const std::uint32_t*> (in.getLinePointer (y));
        auto* target = reinterpret_cast<std::uint32_t*> (out.getLinePointer (y));
#if TARVEL_FLIP_SSE2
        if (vectorised)
        {
            blendRowSse2 (row, target, columns);
            continue;
        }
#else
        juce::ignoreUnused (vectorised);
#endif
        blendRowScalar (row, target, columns);
    }

    strip.pixels = buffer.getClippedImage ({ 0, 0, count, height });
    return strip;
}

void composeFlipFrame (const juce::Image& snapshot, const juce::Image& backdrop, float deviceScale, const FlipFrame& frame,
                       juce::Rectangle<int> area, juce::Image& out, FlipComposition composition)
{
    area = area.getIntersection (backdrop.getBounds()).getIntersection (out.getBounds());
    if (area.isEmpty() || (out.getFormat() != juce::Image::RGB && out.getFormat() != juce::Image::ARGB))
        return;

    const FrameRows rows (snapshot, backdrop, deviceScale, frame, area.getX(), area.getRight());
    const juce::Image::BitmapData target (out, juce::Image::BitmapData::writeOnly);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        auto* dest = target.getPixelPointer (area.getX(), y);
        if (target.pixelStride == 4)
            rows.compose<4> (y, area.getX(), area.getRight(), dest, composition);
        else
            rows.compose<3> (y, area.getX(), area.getRight(), dest, composition);
    }
}

namespace
{
// The device pixels of a paint's clip (logical pixels) on a card of this device size.
juce::Rectangle<int> deviceAreaOf (juce::Rectangle<int> clip, float scale, juce::Rectangle<int> deviceBounds) noexcept
{
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::floor ((float) clip.getX() * scale),
                                                     (int) std::floor ((float) clip.getY() * scale),
                                                     (int) std::ceil ((float) clip.getRight() * scale),
                                                     (int) std::ceil ((float) clip.getBottom() * scale))
        .getIntersection (deviceBounds);
}

const void* pixelsOf (const juce::Image& image) noexcept
{
    return image.getPixelData();
}
} // namespace

juce::Rectangle<int> flipFrameArea (double progress, int cardWidth, int cardHeight) noexcept
{
    const auto frame = flipFrameAt (progress, (float) cardWidth);
    if (frame.edgeOn)
        return { juce::roundToInt ((float) cardWidth * 0.5f), 0, 1, cardHeight };
    const auto left = (int) std::floor (frame.left) - 1;
    const auto right = (int) std::ceil (frame.left + frame.squeezedWidth) + 1;
    return juce::Rectangle<int>::leftTopRightBottom (left, 0, right, cardHeight).getIntersection ({ cardWidth, cardHeight });
}

bool FlipFrameRenderer::holdsFrame (const juce::Image& snapshot, const juce::Image& backdrop, float deviceScale,
                                    double progress) const noexcept
{
    return frameValid && ! isComposing() && ! frame.snapshotChanged && frame.snapshot == pixelsOf (snapshot)
        && frame.backdrop == pixelsOf (backdrop) && frame.scale == deviceScale && frame.progress == progress;
}

bool FlipFrameRenderer::isFrame (const FrameKey& key) const noexcept
{
    return frameValid && frame.snapshot == key.snapshot && frame.backdrop == key.backdrop && frame.scale == key.scale
        && frame.progress == key.progress && ! frame.snapshotChanged;
}

bool FlipFrameRenderer::prepare (const juce::Image& snapshot, const juce::Image& backdrop, float deviceScale, int cardWidth,
                                 int cardHeight, double progress, double budgetMs)
{
    const auto deviceBounds = juce::Rectangle<int> (juce::roundToInt ((float) cardWidth * deviceScale),
                                                    juce::roundToInt ((float) cardHeight * deviceScale));
    if (! backdrop.isValid() || deviceScale <= 0.0f || backdrop.getBounds() != deviceBounds
        || (snapshot.isValid() && snapshot.getBounds() != deviceBounds))
    {
        frameValid = false;
        return false;
    }
    if (holdsFrame (snapshot, backdrop, deviceScale, progress))
        return true;

    const FrameKey key { pixelsOf (snapshot), pixelsOf (backdrop), deviceScale, progress, false };
    if (! isFrame (key))
    {
        // Held as RGB, which the framework copies cheaply, but for a paint that copies it straight into
        // the window's four-byte pixels: then in their format, so that its rows are copied as they are.
        const auto format = paintsInPlace ? juce::Image::ARGB : juce::Image::RGB;
        if (! frameValid || frame.backdrop != key.backdrop || frame.scale != key.scale || ! composed.isValid()
            || composed.getBounds() != deviceBounds || composed.getFormat() != format)
        {
            if (! composed.isValid() || composed.getBounds() != deviceBounds || composed.getFormat() != format)
                composed = juce::Image (format, deviceBounds.getWidth(), deviceBounds.getHeight(), false);
            covered = { cardWidth, cardHeight }; // nothing of it is known
            frameValid = true;
        }
        // Beside what the frames composed before and the new one cover, all of them show the backdrop.
        covered = covered.getUnion (flipFrameArea (progress, cardWidth, cardHeight));
        area = deviceAreaOf (covered, deviceScale, deviceBounds);
        nextRow = area.getY();
        frame = key;
    }

    if (nextRow < area.getBottom())
    {
        const FrameRows rows (snapshot, backdrop, deviceScale, flipFrameAt (progress, (float) cardWidth), area.getX(), area.getRight());
        const juce::Image::BitmapData target (composed, juce::Image::BitmapData::writeOnly);
        const auto start = juce::Time::getMillisecondCounterHiRes();
        constexpr int rowsAtATime = 32;
        const auto argb = composed.getFormat() == juce::Image::ARGB;
        while (nextRow < area.getBottom())
        {
            for (const auto last = std::min (nextRow + rowsAtATime, area.getBottom()); nextRow < last; ++nextRow)
                if (argb)
                    rows.compose<4> (nextRow, area.getX(), area.getRight(), target.getPixelPointer (area.getX(), nextRow), FlipComposition::widest);
                else
                    rows.compose<3> (nextRow, area.getX(), area.getRight(), target.getPixelPointer (area.getX(), nextRow), FlipComposition::widest);
            if (budgetMs > 0.0 && juce::Time::getMillisecondCounterHiRes() - start >= budgetMs)
                break;
        }
    }
    if (! isComposing())
        covered = flipFrameArea (progress, cardWidth, cardHeight);
    return true;
}

bool FlipFrameRenderer::drawOverBackdrop (juce::Graphics& g, const juce::Image& snapshot, const juce::Image& backdrop,
                                          float cardWidth, float cardHeight, double progress)
{
    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();
    const auto deviceBounds = juce::Rectangle<int> (juce::roundToInt (cardWidth * scale), juce::roundToInt (cardHeight * scale));
    if (context.isVectorDevice() || backdrop.getBounds() != deviceBounds
        || (snapshot.isValid() && snapshot.getBounds() != deviceBounds))
        return false;

    // Only the pixels inside the clip are drawn; a frame not held yet is composed whole first.
    const auto clip = g.getClipBounds().getIntersection ({ 0, 0, (int) std::ceil (cardWidth), (int) std::ceil (cardHeight) });
    if (clip.isEmpty())
        return true;
    const auto inClip = deviceAreaOf (clip, scale, deviceBounds);
    const auto cardW = juce::roundToInt (cardWidth), cardH = juce::roundToInt (cardHeight);
    const auto shape = flipFrameAt (progress, cardWidth);

    // Where the framework's renderer lets the frame go straight into the window's pixels, a frame held (or
    // being composed) is copied there, and any other is composed there: nothing is composed ahead of such
    // a paint, and no frame image is copied.
    const auto onlyInside = [inClip] (int& x, int y, int& count, juce::PixelARGB*& destination)
    {
        const auto from = std::max (x, inClip.getX()), to = std::min (x + count, inClip.getRight());
        if (y < inClip.getY() || y >= inClip.getBottom() || to <= from)
            return false;
        destination += from - x;
        x = from;
        count = to - from;
        return true;
    };
    const auto toCard = juce::AffineTransform::scale (1.0f / scale);
    if (isFrame (FrameKey { pixelsOf (snapshot), pixelsOf (backdrop), scale, progress, false }))
    {
        prepare (snapshot, backdrop, scale, cardW, cardH, progress); // the rows not yet composed
        const juce::Image::BitmapData held (composed, juce::Image::BitmapData::readOnly);
        paintsInPlace = writeOpaqueRows (g, deviceBounds.getWidth(), deviceBounds.getHeight(), toCard,
                                         [&] (int x, int y, juce::PixelARGB* destination, int count)
                                         {
                                             if (! onlyInside (x, y, count, destination))
                                                 return;
                                             if (held.pixelFormat == juce::Image::ARGB)
                                                 std::memcpy (destination, held.getPixelPointer (x, y), (size_t) count * sizeof (juce::PixelARGB));
                                             else
                                                 copyOpaqueRow (held.getPixelPointer (x, y), destination, count);
                                         });
    }
    else
    {
        const FrameRows rows (snapshot, backdrop, scale, shape, 0, deviceBounds.getWidth());
        paintsInPlace = writeOpaqueRows (g, deviceBounds.getWidth(), deviceBounds.getHeight(), toCard,
                                         [&] (int x, int y, juce::PixelARGB* destination, int count)
                                         {
                                             if (onlyInside (x, y, count, destination))
                                                 rows.compose<4> (y, x, x + count, reinterpret_cast<std::uint8_t*> (destination), FlipComposition::widest);
                                         });
        if (paintsInPlace)
        {
            // Frames go on being composed here: the image of an earlier one is not needed again, but for a
            // large card, whose next frames are composed ahead into it.
            if (! isLarge (scale, cardW, cardH))
                composed = {};
            frameValid = false;
        }
    }

    if (! paintsInPlace)
    {
        if (! holdsFrame (snapshot, backdrop, scale, progress) && ! prepare (snapshot, backdrop, scale, cardW, cardH, progress))
            return false;
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (composed.getClippedImage (inClip), juce::AffineTransform::scale (1.0f / scale)
                                                                   .translated ((float) inClip.getX() / scale, (float) inClip.getY() / scale));
    }
    if (shape.edgeOn && snapshot.isValid())
        drawEdgeOnLine (g, cardWidth, cardHeight);
    return true;
}

void FlipFrameRenderer::draw (juce::Graphics& g, const juce::Image& snapshot, float cardWidth, float cardHeight, double progress,
                              const juce::Image& backdrop)
{
    if (backdrop.isValid())
    {
        if (drawOverBackdrop (g, snapshot, backdrop, cardWidth, cardHeight, progress))
            return;
        // Anywhere else the backdrop is drawn first, fitted to the card.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (backdrop, juce::AffineTransform::scale (cardWidth / (float) backdrop.getWidth(),
                                                                        cardHeight / (float) backdrop.getHeight()));
    }

    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();
    const auto rowsMatch = std::abs ((float) snapshot.getHeight() - cardHeight * scale) <= 1.0f;
    const auto shape = flipFrameAt (progress, cardWidth);

    if (! snapshot.isValid() || shape.edgeOn || context.isVectorDevice() || ! rowsMatch || snapshot.getWidth() < 2)
    {
        drawFlipFrame (g, snapshot, cardWidth, cardHeight, progress);
        return;
    }

    const auto strip = resampleFlipStrip (snapshot, scale, shape, buffer);
    if (! strip.pixels.isValid())
        return;

    // The strip is already in device pixels: it goes onto them one to one.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (strip.pixels, juce::AffineTransform::scale (1.0f / scale)
                                              .translated ((float) strip.firstColumn / scale, 0.0f));
}
} // namespace tarvel

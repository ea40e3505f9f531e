#include "ui/components/cards/FlipFramePainter.h"

#include "ui/components/render/OpaqueImageCopy.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/render/ComponentPicture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
 #include <emmintrin.h>
 #define TARVEL_FLIP_SSE2 1
#else
 #define TARVEL_FLIP_SSE2 0
#endif

namespace tarvel
{
namespace
{
void drawEdgeOnLine (juce::Graphics& g, const Theme& theme, float cardWidth, float cardHeight)
{
    if (cardHeight > 0.0f)
    {
        g.setColour (theme.colour (0x59304e65, 0x596f9cbd));
        g.fillRect ((float) juce::roundToInt (cardWidth * 0.5f), 0.0f, 1.0f, cardHeight);
    }
}

// Weights of one device column, as the blend reads them: the 16-bit channel weights (blue, green, red,
// alpha) of the left picture pixel, then of the right one. Colours carry the shading, alpha not.
struct alignas (16) ColumnTaps
{
    std::uint16_t weights[8];
};

// The same weights of eight columns in a row as the vectorised composition takes them, four at a time:
// for the left pixels of the pairs, then for the right ones, the weights of the even bytes (blue, red: the
// colour's twice) and of the odd bytes (green, alpha: the colour's, then the alpha's) as two 16-bit halves
// of a word.
struct alignas (16) ColumnGroup
{
    std::uint32_t even0[8], odd0[8], even1[8], odd1[8];
};

struct StripColumns
{
    std::vector<int> left; // the left pixel of each column's pair; the right one follows it
    std::vector<ColumnTaps> taps;
    std::vector<ColumnGroup> groups; // columns 8g to 8g + 7 (lanes past the last column are not used)
};

// The weights of device columns [firstColumn, firstColumn + count), counted from the picture's first
// column, which lies `fraction` of a device pixel before the card's origin.
StripColumns columnsFor (int pictureWidth, float deviceScale, float fraction, const FlipFrame& frame, int firstColumn, int count)
{
    StripColumns columns;
    columns.left.resize ((size_t) count);
    columns.taps.resize ((size_t) count);
    columns.groups.resize ((size_t) (count + 7) / 8);
    const auto cardWidth = 2.0 * (double) frame.left + (double) frame.squeezedWidth;
    const auto picturePixelsPerLogical = cardWidth * (double) deviceScale / (double) frame.squeezedWidth;

    for (int j = 0; j < count; ++j)
    {
        // The column's centre on the card, then the picture pixel the squeeze brings there.
        const auto x = ((double) (firstColumn + j) + 0.5 - (double) fraction) / (double) deviceScale;
        const auto u = (x - (double) frame.left) * picturePixelsPerLogical + (double) fraction - 0.5;
        const auto i = (int) std::floor (u);
        const auto right = juce::roundToInt ((u - (double) i) * 256.0);
        const auto through = juce::jlimit (0.0, 1.0, (x - (double) frame.left) / (double) frame.squeezedWidth);
        const auto shade = (double) frame.shade * (1.0 - 0.7 * through);
        const auto keep = juce::jlimit (0, 256, juce::roundToInt ((1.0 - shade) * 256.0));

        // The pair read is clamped into the image; a tap outside it weighs nothing (transparent).
        const auto pair = juce::jlimit (0, pictureWidth - 2, i);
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

// A picture pixel as an ARGB word: an ARGB pixel as it is, an RGB one opaque.
template <int sourceBytes>
std::uint32_t loadPixel (const std::uint8_t* p) noexcept
{
    if constexpr (sourceBytes == 3)
    {
        return loadRgb (p) | 0xff000000u;
    }
    else
    {
        std::uint32_t word;
        std::memcpy (&word, p, 4);
        return word;
    }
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
// opaque one: strip + backdrop x (256 - strip alpha) / 256, saturated. `source` is the picture's row, of
// pixels of sourceBytes bytes; `left` and `taps` are those of the first column composed.
template <int sourceBytes, int outBytes>
void composeColumnsScalar (const std::uint8_t* source, const std::uint8_t* under, std::uint8_t* dest, const int* left,
                           const ColumnTaps* taps, int count)
{
    for (int j = 0; j < count; ++j, under += 3, dest += outBytes)
    {
        const std::uint32_t pair[2] { loadPixel<sourceBytes> (source + left[j] * sourceBytes),
                                      loadPixel<sourceBytes> (source + (left[j] + 1) * sourceBytes) };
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
// Two neighbouring picture pixels as two ARGB words in the low half: ARGB pixels as they are, RGB ones
// opaque. RGB pixels are read as eight bytes (two more than theirs, which another row or the row's padding
// holds), or as their six alone where nothing may lie after them (the picture's last row).
template <int sourceBytes, bool exact = false>
inline __m128i loadPair (const std::uint8_t* p) noexcept
{
    if constexpr (sourceBytes == 3)
    {
        __m128i both;
        if constexpr (exact)
        {
            std::uint64_t bytes = 0;
            std::memcpy (&bytes, p, 6);
            both = _mm_loadl_epi64 ((const __m128i*) &bytes);
        }
        else
        {
            both = _mm_loadl_epi64 ((const __m128i*) p);
        }
        const auto pixels = _mm_unpacklo_epi32 (both, _mm_srli_epi64 (both, 24));
        return _mm_or_si128 (_mm_and_si128 (pixels, _mm_set_epi32 (0, 0, 0x00ffffff, 0x00ffffff)),
                             _mm_set_epi32 (0, 0, (int) 0xff000000u, (int) 0xff000000u));
    }
    else
    {
        return _mm_loadl_epi64 ((const __m128i*) p);
    }
}

// The products of a column's two picture pixels with its weights: the left pixel's four 16-bit channels,
// then the right one's.
inline __m128i pairProducts (__m128i pair, const ColumnTaps& taps, __m128i zero) noexcept
{
    return _mm_mullo_epi16 (_mm_unpacklo_epi8 (pair, zero), _mm_load_si128 ((const __m128i*) taps.weights));
}

// One column over its backdrop pixel, into the low four bytes of the result.
inline std::uint32_t composeColumnSse2 (__m128i pair, const ColumnTaps& taps, const std::uint8_t* under) noexcept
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
template <int sourceBytes, bool exact>
inline __m128i fourStripPixels (const std::uint8_t* source, const int* left, const ColumnGroup& group, int lane, __m128i& even,
                                __m128i& odd) noexcept
{
    const auto lowBytes = _mm_set1_epi16 (0x00ff);
    const auto pair = [source, left] (int k) { return loadPair<sourceBytes, exact> (source + left[k] * sourceBytes); };
    const auto firstTwo = _mm_unpacklo_epi32 (pair (0), pair (1));
    const auto lastTwo = _mm_unpacklo_epi32 (pair (2), pair (3));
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
template <int sourceBytes, bool exact, int outBytes>
int composeFoursSse2 (const std::uint8_t* source, const std::uint8_t* under, std::uint8_t* dest, const StripColumns& columns,
                      int first, int j, int count)
{
    const auto* left = columns.left.data() + first;
    const auto opaque = [] (__m128i pixels) { return (_mm_movemask_epi8 (_mm_cmpeq_epi8 (pixels, _mm_set1_epi8 (-1))) & 0x8888) == 0x8888; };
    for (; j + 9 <= count; j += 8)
    {
        __m128i even0, odd0, even1, odd1;
        auto pixels0 = fourStripPixels<sourceBytes, exact> (source, left + j, columns.groups[(size_t) (first + j) / 8], (first + j) % 8, even0, odd0);
        auto pixels1 = fourStripPixels<sourceBytes, exact> (source, left + j + 4, columns.groups[(size_t) (first + j + 4) / 8], (first + j + 4) % 8, even1, odd1);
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
        auto pixels = fourStripPixels<sourceBytes, exact> (source, left + j, columns.groups[(size_t) (first + j) / 8], (first + j) % 8, even, odd);
        if (! opaque (pixels))
            pixels = fourOverBackdrop (pixels, even, odd, under + j * 3);
        storeFour<outBytes> (dest + j * outBytes, pixels);
    }
    return j;
}

// Columns [first, first + count) of the strip: single columns up to the first whole group of four, then
// groups, then the last columns.
template <int sourceBytes, bool exact, int outBytes>
void composeColumnsSse2 (const std::uint8_t* source, const std::uint8_t* under, std::uint8_t* dest, const StripColumns& columns,
                         int first, int count)
{
    const auto* left = columns.left.data() + first;
    const auto* taps = columns.taps.data() + first;
    const auto single = [&] (int j)
    {
        storeOpaque<outBytes> (dest + j * outBytes,
                               composeColumnSse2 (loadPair<sourceBytes, exact> (source + left[j] * sourceBytes), taps[j], under + j * 3));
    };
    int j = 0;
    for (; j < count && ((first + j) & 3) != 0; ++j)
        single (j);
    j = composeFoursSse2<sourceBytes, exact, outBytes> (source, under, dest, columns, first, j, count);
    for (; j < count; ++j)
        single (j);
}
#endif
} // namespace

namespace
{
// The rows of a frame over its backdrop, between two device columns: inside the strip's columns the
// squeezed picture blended over the backdrop, beside them the backdrop alone.
class FrameRows
{
public:
    FrameRows (const juce::Image& picture, const juce::Image& backdrop, float deviceScale, juce::Point<float> fraction,
               const FlipFrame& frame, int from, int to, float cornerRadius)
        : under (backdrop.convertedToFormat (juce::Image::RGB)), below (under, juce::Image::BitmapData::readOnly),
          stripStart (from), stripEnd (from)
    {
        const bool drawsStrip = picture.isValid() && picture.getWidth() >= 2 && picture.getHeight() == backdrop.getHeight()
                             && ! frame.edgeOn && frame.squeezedWidth > 0.0f && deviceScale > 0.0f;
        if (! drawsStrip)
            return;
        stripStart = juce::jlimit (from, to, (int) std::floor (frame.left * deviceScale + fraction.x));
        stripEnd = juce::jlimit (stripStart, to, (int) std::ceil ((frame.left + frame.squeezedWidth) * deviceScale + fraction.x));
        columns = columnsFor (picture.getWidth(), deviceScale, fraction.x, frame, stripStart, stripEnd - stripStart);
        if (cornerRadius > 0.0f && picture.getWidth() > 0)
        {
            corners.radius = cornerRadius * deviceScale;
            corners.top = fraction.y;
            // The card's bottom edge, to half a device pixel (the picture reaches the last pixel it touches).
            corners.bottom = fraction.y + (float) picture.getHeight() - (fraction.y > 0.0f ? 1.0f : 0.0f);
            corners.left = frame.left * deviceScale + fraction.x;
            corners.right = (frame.left + frame.squeezedWidth) * deviceScale + fraction.x;
            corners.squeeze = frame.squeezedWidth * deviceScale / (float) picture.getWidth();
        }
        // An opaque picture is read as it is; any other as ARGB (which shares the pixels of an ARGB one).
        source = picture.getFormat() == juce::Image::RGB ? picture : picture.convertedToFormat (juce::Image::ARGB);
        in.emplace (source, juce::Image::BitmapData::readOnly);
        if (in->pixelStride != 3 && in->pixelStride != 4)
        {
            in.reset();
            stripEnd = stripStart;
        }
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
        auto start = juce::jlimit (from, to, stripStart), end = juce::jlimit (start, to, stripEnd);
        // In the rows of the face's rounded corners, the columns beyond the curve show what lies under it.
        if (const auto inset = corners.insetAt (y); inset > 0.0f)
        {
            start = juce::jlimit (from, to, std::max (start, (int) std::ceil (corners.left + inset - 0.5f)));
            end = juce::jlimit (start, to, std::min (end, (int) std::ceil (corners.right - inset - 0.5f)));
        }
        copy (from, start);
        copy (end, to);
        if (end <= start)
            return;

        if (in->pixelStride == 3)
            composeStrip<3, outBytes> (y, start, end, underRow, dest + (start - from) * outBytes, composition);
        else
            composeStrip<4, outBytes> (y, start, end, underRow, dest + (start - from) * outBytes, composition);
    }

private:
    template <int sourceBytes, int outBytes>
    void composeStrip (int y, int start, int end, const std::uint8_t* underRow, std::uint8_t* dest, FlipComposition composition) const
    {
        const auto* row = in->getLinePointer (y);
        const auto first = (size_t) (start - stripStart);
#if TARVEL_FLIP_SSE2
        if (composition == FlipComposition::sse2)
        {
            if (y == in->height - 1)
                composeColumnsSse2<sourceBytes, true, outBytes> (row, underRow + start * 3, dest, columns, (int) first, end - start);
            else
                composeColumnsSse2<sourceBytes, false, outBytes> (row, underRow + start * 3, dest, columns, (int) first, end - start);
            return;
        }
#else
        juce::ignoreUnused (composition);
#endif
        composeColumnsScalar<sourceBytes, outBytes> (row, underRow + start * 3, dest, columns.left.data() + first,
                                                     columns.taps.data() + first, end - start);
    }


    juce::Image under, source;
    juce::Image::BitmapData below;
    std::optional<juce::Image::BitmapData> in;
    int stripStart, stripEnd;
    StripColumns columns;

    // A face's rounded corners on the device rows (picture rows) and columns of the frame.
    struct Corners
    {
        float radius = 0.0f, top = 0.0f, bottom = 0.0f, left = 0.0f, right = 0.0f, squeeze = 1.0f;

        // How far in from each side of the squeezed face the curve lies at the centre of row y.
        float insetAt (int y) const noexcept
        {
            if (radius <= 0.0f)
                return 0.0f;
            const auto centre = (float) y + 0.5f;
            const auto past = centre < top + radius ? top + radius - centre : centre > bottom - radius ? centre - (bottom - radius) : 0.0f;
            if (past <= 0.0f)
                return 0.0f;
            if (past >= radius)
                return right - left;
            return (radius - std::sqrt (radius * radius - past * past)) * squeeze;
        }
    } corners;
};

// The device pixels of a paint's clip (logical pixels) in a picture of these bounds.
juce::Rectangle<int> deviceAreaOf (juce::Rectangle<int> clip, float scale, juce::Point<float> fraction, juce::Rectangle<int> bounds) noexcept
{
    return juce::Rectangle<int>::leftTopRightBottom ((int) std::floor ((float) clip.getX() * scale + fraction.x),
                                                     (int) std::floor ((float) clip.getY() * scale + fraction.y),
                                                     (int) std::ceil ((float) clip.getRight() * scale + fraction.x),
                                                     (int) std::ceil ((float) clip.getBottom() * scale + fraction.y))
        .getIntersection (bounds);
}
} // namespace

void drawFlipFrame (juce::Graphics& g, const Theme& theme, const juce::Image& picture, float cardWidth, float cardHeight, double progress,
                    juce::Point<float> fraction)
{
    if (! picture.isValid())
        return;

    const auto frame = flipFrameAt (progress, cardWidth);
    if (frame.edgeOn)
    {
        drawEdgeOnLine (g, theme, cardWidth, cardHeight);
        return;
    }

    // Without a fraction the picture is fitted to the card; with one it lies that far before the card's
    // origin at the context's scale, and reaches past the card's far edges.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto toCard = fraction.isOrigin() ? juce::AffineTransform::scale (cardWidth / (float) picture.getWidth(),
                                                                            cardHeight / (float) picture.getHeight())
                                            : juce::AffineTransform::translation (-fraction.x, -fraction.y).scaled (1.0f / scale);
    const auto transform = toCard.scaled (frame.squeezedWidth / cardWidth, 1.0f).translated (frame.left, 0.0f);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (picture, transform);

    const juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (picture, transform);
    g.setGradientFill (juce::ColourGradient (juce::Colours::black.withAlpha (frame.shade), frame.left, 0.0f,
                                             juce::Colours::black.withAlpha (0.3f * frame.shade),
                                             frame.left + frame.squeezedWidth, 0.0f, false));
    g.fillRect (juce::Rectangle<float> (frame.left, 0.0f, frame.squeezedWidth, cardHeight));
}

void composeFlipFrame (const juce::Image& picture, const juce::Image& backdrop, float deviceScale, const FlipFrame& frame,
                       juce::Rectangle<int> area, juce::Image& out, FlipComposition composition, juce::Point<float> fraction,
                       float cornerRadius)
{
    area = area.getIntersection (backdrop.getBounds()).getIntersection (out.getBounds());
    if (area.isEmpty() || (out.getFormat() != juce::Image::RGB && out.getFormat() != juce::Image::ARGB))
        return;

    const FrameRows rows (picture, backdrop, deviceScale, fraction, frame, area.getX(), area.getRight(), cornerRadius);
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

juce::Rectangle<int> flipFrameArea (double progress, int cardWidth, int cardHeight) noexcept
{
    const auto frame = flipFrameAt (progress, (float) cardWidth);
    if (frame.edgeOn)
        return { juce::roundToInt ((float) cardWidth * 0.5f), 0, 1, cardHeight };
    const auto left = (int) std::floor (frame.left) - 1;
    const auto right = (int) std::ceil (frame.left + frame.squeezedWidth) + 1;
    return juce::Rectangle<int>::leftTopRightBottom (left, 0, right, cardHeight).getIntersection ({ cardWidth, cardHeight });
}

bool FlipFrameRenderer::drawOverBackdrop (juce::Graphics& g, const Theme& theme, const juce::Image& picture, const juce::Image& backdrop,
                                          float cardWidth, float cardHeight, double progress, juce::Point<float> fraction,
                                          float cornerRadius)
{
    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();
    const auto bounds = pictureBoundsFor ({ cardWidth, cardHeight }, scale, fraction);
    inPlace = false;
    if (context.isVectorDevice() || backdrop.getBounds() != bounds || (picture.isValid() && picture.getBounds() != bounds))
        return false;

    // Only the pixels inside the clip are drawn.
    const auto clip = g.getClipBounds().getIntersection ({ 0, 0, (int) std::ceil (cardWidth), (int) std::ceil (cardHeight) });
    if (clip.isEmpty())
        return true;
    const auto inClip = deviceAreaOf (clip, scale, fraction, bounds);
    const auto shape = flipFrameAt (progress, cardWidth);
    // The picture's pixels onto the device pixels, one to one.
    const auto toCard = juce::AffineTransform::translation (-fraction.x, -fraction.y).scaled (1.0f / scale);

    // Where the framework's renderer lets the frame go straight into the window's pixels, it is composed
    // there; elsewhere it is composed into an image and drawn.
    const FrameRows rows (picture, backdrop, scale, fraction, shape, inClip.getX(), inClip.getRight(), cornerRadius);
    const auto straight = writeOpaqueRows (g, bounds.getWidth(), bounds.getHeight(), toCard,
                                           [&] (int x, int y, juce::PixelARGB* destination, int count)
                                           {
                                               const auto from = std::max (x, inClip.getX()), to = std::min (x + count, inClip.getRight());
                                               if (y >= inClip.getY() && y < inClip.getBottom() && to > from)
                                                   rows.compose<4> (y, from, to, reinterpret_cast<std::uint8_t*> (destination + (from - x)),
                                                                    FlipComposition::sse2);
                                           });
    inPlace = straight;
    if (! straight)
    {
        if (! buffer.isValid() || buffer.getBounds() != bounds)
            buffer = juce::Image (juce::Image::RGB, bounds.getWidth(), bounds.getHeight(), false);
        composeFlipFrame (picture, backdrop, scale, shape, inClip, buffer, FlipComposition::sse2, fraction, cornerRadius);
        const juce::Graphics::ScopedSaveState saved (g);
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImageTransformed (buffer.getClippedImage (inClip), juce::AffineTransform::translation ((float) inClip.getX(), (float) inClip.getY())
                                                                     .followedBy (toCard));
    }
    if (shape.edgeOn && picture.isValid())
        drawEdgeOnLine (g, theme, cardWidth, cardHeight);
    return true;
}

void FlipFrameRenderer::draw (juce::Graphics& g, const Theme& theme, const juce::Image& picture, float cardWidth, float cardHeight, double progress,
                              const juce::Image& backdrop, juce::Point<float> fraction, float cornerRadius)
{
    if (backdrop.isValid())
    {
        if (drawOverBackdrop (g, theme, picture, backdrop, cardWidth, cardHeight, progress, fraction, cornerRadius))
            return;
        // Anywhere else the backdrop is drawn first, fitted to the card.
        g.setOpacity (1.0f);
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImageTransformed (backdrop, juce::AffineTransform::scale (cardWidth / (float) backdrop.getWidth(),
                                                                        cardHeight / (float) backdrop.getHeight()));
    }
    drawFlipFrame (g, theme, picture, cardWidth, cardHeight, progress, fraction);
}
} // namespace tarvel

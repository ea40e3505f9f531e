#include "ui/components/cards/FlipFramePainter.h"

#include "ui/components/look/TarvelTheme.h"

#include <cmath>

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

struct StripColumns
{
    std::vector<int> left; // the left pixel of each column's pair; the right one follows it
    std::vector<ColumnTaps> taps;
};

StripColumns columnsFor (int snapshotWidth, float deviceScale, const FlipFrame& frame, int firstColumn, int count)
{
    StripColumns columns;
    columns.left.resize ((size_t) count);
    columns.taps.resize ((size_t) count);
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

#if TARVEL_FLIP_SSE2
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

    if (! buffer.isValid() || buffer.getWidth() < count || buffer.getHeight() < height)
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

void FlipFrameRenderer::draw (juce::Graphics& g, const juce::Image& snapshot, float cardWidth, float cardHeight, double progress)
{
    auto& context = g.getInternalContext();
    const auto scale = context.getPhysicalPixelScaleFactor();
    const auto rowsMatch = std::abs ((float) snapshot.getHeight() - cardHeight * scale) <= 1.0f;
    const auto frame = flipFrameAt (progress, cardWidth);

    if (! snapshot.isValid() || frame.edgeOn || context.isVectorDevice() || ! rowsMatch || snapshot.getWidth() < 2)
    {
        drawFlipFrame (g, snapshot, cardWidth, cardHeight, progress);
        return;
    }

    const auto strip = resampleFlipStrip (snapshot, scale, frame, buffer);
    if (! strip.pixels.isValid())
        return;

    // The strip is already in device pixels: it goes onto them one to one.
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    g.drawImageTransformed (strip.pixels, juce::AffineTransform::scale (1.0f / scale)
                                              .translated ((float) strip.firstColumn / scale, 0.0f));
}
} // namespace tarvel

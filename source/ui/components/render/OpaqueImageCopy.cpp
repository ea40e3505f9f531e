#include "ui/components/render/OpaqueImageCopy.h"

#include "ui/components/render/SoftwareRendererState.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace tarvel
{
namespace
{
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;
using RectangleListClip = juce::RenderingHelpers::ClipRegions<SavedState>::RectangleListRegion;

// One row of RGB pixels as opaque ARGB: each pixel's three bytes (blue, green, red) read as the low
// bytes of a word, which is the ARGB pixel's layout, with the alpha byte set.
void copyRow (const std::uint8_t* src, std::uint8_t* dst, int width) noexcept
{
    constexpr std::uint64_t alpha = 0xff000000ff000000ull, low = 0xffffffull;
    int x = 0;
    // Four pixels at a time from two overlapping 8-byte reads (which end inside the row's next pixels).
    for (; x + 5 <= width; x += 4)
    {
        std::uint64_t a, b;
        std::memcpy (&a, src + 3 * x, sizeof (a));
        std::memcpy (&b, src + 3 * x + 6, sizeof (b));
        const std::uint64_t first = (a & low) | ((a >> 24 & low) << 32) | alpha;
        const std::uint64_t second = (b & low) | ((b >> 24 & low) << 32) | alpha;
        std::memcpy (dst + 4 * x, &first, sizeof (first));
        std::memcpy (dst + 4 * x + 8, &second, sizeof (second));
    }
    for (; x < width; ++x) // the last pixels, whose wider reads would reach past the image's data
    {
        const std::uint32_t word = 0xff000000u | ((std::uint32_t) src[3 * x + 2] << 16) | ((std::uint32_t) src[3 * x + 1] << 8)
                                 | src[3 * x];
        std::memcpy (dst + 4 * x, &word, sizeof (word));
    }
}

// Whether the pixel formats lie in memory as copyRow takes them (as on little-endian machines but Apple's).
bool rowsCopyAsWords()
{
    static const bool matches = []
    {
        // A row long enough for both ways of copyRow.
        constexpr int width = 7;
        juce::PixelRGB row[width];
        juce::PixelARGB expected[width];
        for (int i = 0; i < width; ++i)
        {
            row[i].setARGB (255, (juce::uint8) (0x12 + 40 * i), (juce::uint8) (0x34 + 30 * i), (juce::uint8) (0x56 + 20 * i));
            expected[i].set (row[i]);
        }
        std::uint8_t copied[4 * width];
        copyRow (reinterpret_cast<const std::uint8_t*> (row), copied, width);
        return sizeof (row) == 3 * width && sizeof (expected) == 4 * width && std::memcmp (copied, expected, sizeof (copied)) == 0;
    }();
    return matches;
}

// The rows where the renderer would blit an image of this size: the rules of its own image blit (an offset
// within a tolerance of whole pixels, rounded as it rounds) over the rectangles of its clip.
bool writeOntoRenderer (SavedState& state, int width, int height, const juce::AffineTransform& transform,
                        const OpaqueRowWriter& writeRow)
{
    if (state.clip == nullptr)
        return true; // nothing to draw into
    const auto* rectangles = dynamic_cast<const RectangleListClip*> (state.clip.get());
    // ARGB pixels, or RGB ones kept in four bytes (an opaque window's on Windows), whose low three bytes
    // are the ARGB word's colour bytes and whose fourth the framework never reads.
    if (rectangles == nullptr || state.fillType.colour.getAlpha() != 255 || ! state.image.isValid()
        || state.image.getFormat() == juce::Image::SingleChannel)
        return false;

    const auto t = state.transform.getTransformWith (transform);
    if (! SavedState::isOnlyTranslationAllowingError (t, 0.002f))
        return false;
    int tx = (int) (t.getTranslationX() * 256.0f), ty = (int) (t.getTranslationY() * 256.0f);
    if (! (state.interpolationQuality == juce::Graphics::lowResamplingQuality || ((tx | ty) & 224) == 0))
        return false;
    tx = (tx + 128) >> 8;
    ty = (ty + 128) >> 8;

    const auto area = juce::Rectangle<int> (tx, ty, width, height).getIntersection (state.image.getBounds());
    if (area.isEmpty())
        return true;
    const juce::Image::BitmapData dst (state.image, juce::Image::BitmapData::readWrite);
    if (dst.pixelStride != 4)
        return false;
    for (const auto& r : rectangles->clip)
    {
        const auto part = r.getIntersection (area);
        for (int y = part.getY(); y < part.getBottom(); ++y)
            writeRow (part.getX() - tx, y - ty, reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (part.getX(), y)),
                      part.getWidth());
    }
    return true;
}
} // namespace

bool writeOpaqueRows (juce::Graphics& g, int width, int height, const juce::AffineTransform& transform,
                      const OpaqueRowWriter& writeRow)
{
    const juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    auto* state = softwareRendererState (g);
    return state != nullptr && rowsCopyAsWords() && writeOntoRenderer (*state, width, height, transform, writeRow);
}

void copyOpaqueRow (const std::uint8_t* rgb, juce::PixelARGB* destination, int count) noexcept
{
    copyRow (rgb, reinterpret_cast<std::uint8_t*> (destination), count);
}
} // namespace tarvel

// The embedded artwork: every image decodes to its fixed size with an alpha channel and is stored as
// an 8-bit RGBA, non-interlaced PNG; every engine badge parses through the framework's SVG reader and
// draws within its view box, calm on the left where the engine's name goes.

#include "TarvelArtwork.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
struct PngResource
{
    const char* name;
    const char* data;
    int size;
    int width, height;
};

const PngResource pngResources[] = {
    { "knob_large_base", TarvelArtwork::knob_large_base_png, TarvelArtwork::knob_large_base_pngSize, 768, 768 },
    { "knob_large_cap", TarvelArtwork::knob_large_cap_png, TarvelArtwork::knob_large_cap_pngSize, 768, 768 },
    { "knob_small_base", TarvelArtwork::knob_small_base_png, TarvelArtwork::knob_small_base_pngSize, 384, 384 },
    { "knob_small_cap", TarvelArtwork::knob_small_cap_png, TarvelArtwork::knob_small_cap_pngSize, 384, 384 },
    { "header_logo", TarvelArtwork::header_logo_png, TarvelArtwork::header_logo_pngSize, 857, 637 },
    { "header_wordmark", TarvelArtwork::header_wordmark_png, TarvelArtwork::header_wordmark_pngSize, 655, 166 },
};

struct SvgResource
{
    const char* engine;
    const char* data;
    int size;
};

const SvgResource badgeResources[] = {
    { "basilica", TarvelArtwork::badge_basilica_svg, TarvelArtwork::badge_basilica_svgSize },
    { "nimbus", TarvelArtwork::badge_nimbus_svg, TarvelArtwork::badge_nimbus_svgSize },
    { "drift", TarvelArtwork::badge_drift_svg, TarvelArtwork::badge_drift_svgSize },
    { "shimmer", TarvelArtwork::badge_shimmer_svg, TarvelArtwork::badge_shimmer_svgSize },
    { "atrium", TarvelArtwork::badge_atrium_svg, TarvelArtwork::badge_atrium_svgSize },
    { "alloy", TarvelArtwork::badge_alloy_svg, TarvelArtwork::badge_alloy_svgSize },
    { "coil", TarvelArtwork::badge_coil_svg, TarvelArtwork::badge_coil_svgSize },
    { "phantom", TarvelArtwork::badge_phantom_svg, TarvelArtwork::badge_phantom_svgSize },
    { "magnet", TarvelArtwork::badge_magnet_svg, TarvelArtwork::badge_magnet_svgSize },
    { "prism", TarvelArtwork::badge_prism_svg, TarvelArtwork::badge_prism_svgSize },
};

// Every element below the root, depth first.
void collectTagNames (const juce::XmlElement& element, juce::StringArray& names)
{
    for (auto* child : element.getChildIterator())
    {
        names.addIfNotAlreadyThere (child->getTagName());
        collectTagNames (*child, names);
    }
}

float meanBrightness (const juce::Image& image, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += image.getPixelAt (x, y).getPerceivedBrightness();
    return (float) (sum / (double) (area.getWidth() * area.getHeight()));
}

std::uint32_t bigEndian32 (const unsigned char* p)
{
    return (std::uint32_t (p[0]) << 24) | (std::uint32_t (p[1]) << 16) | (std::uint32_t (p[2]) << 8) | std::uint32_t (p[3]);
}

// Pixels whose alpha is below 8 and above 247: a layer drawn over others needs both.
std::pair<int, int> clearAndSolidPixels (const juce::Image& image)
{
    int clear = 0, solid = 0;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = data.getPixelColour (x, y).getAlpha();
            clear += a < 8 ? 1 : 0;
            solid += a > 247 ? 1 : 0;
        }
    return { clear, solid };
}

juce::Colour pixelAt (const juce::Image& image, float fx, float fy)
{
    return image.getPixelAt (juce::roundToInt (fx * (float) image.getWidth()), juce::roundToInt (fy * (float) image.getHeight()));
}
} // namespace

TEST (ArtworkResources, PngsAreEightBitRgbaNotInterlacedAtTheirSizes)
{
    for (const auto& resource : pngResources)
    {
        SCOPED_TRACE (resource.name);
        ASSERT_GT (resource.size, 33);
        const auto* bytes = reinterpret_cast<const unsigned char*> (resource.data);
        const unsigned char signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        EXPECT_EQ (0, std::memcmp (bytes, signature, sizeof (signature)));
        EXPECT_EQ (0, std::memcmp (bytes + 12, "IHDR", 4));
        EXPECT_EQ (bigEndian32 (bytes + 16), (std::uint32_t) resource.width);
        EXPECT_EQ (bigEndian32 (bytes + 20), (std::uint32_t) resource.height);
        EXPECT_EQ (bytes[24], 8) << "bit depth";
        EXPECT_EQ (bytes[25], 6) << "colour type (RGBA)";
        EXPECT_EQ (bytes[28], 0) << "interlace method";

        const auto image = juce::ImageCache::getFromMemory (resource.data, resource.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), resource.width);
        EXPECT_EQ (image.getHeight(), resource.height);
        EXPECT_TRUE (image.hasAlphaChannel());
        const auto [clear, solid] = clearAndSolidPixels (image);
        EXPECT_GT (clear, 0);
        EXPECT_GT (solid, 0);
    }
}

TEST (ArtworkResources, KnobLayersLeaveTheValueArcRingToTheArc)
{
    // The value arc is drawn at 0.575 of the radius between base and cap: the cap must be clear there,
    // and opaque at its centre; the base's corners are clear (it is a round body on any background).
    for (const auto& resource : pngResources)
    {
        const juce::String name (resource.name);
        if (! name.startsWith ("knob_"))
            continue;
        SCOPED_TRACE (resource.name);
        const auto image = juce::ImageCache::getFromMemory (resource.data, resource.size);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (pixelAt (image, 0.02f, 0.02f).getAlpha(), 0);
        EXPECT_EQ (pixelAt (image, 0.5f, 0.5f).getAlpha(), 255);
        if (name.endsWith ("_base"))
        {
            // The printed scale lies where the light theme draws its 37 tick dots (0.93 of the radius,
            // 1.25 pi to 2.75 pi), with clear gaps between the dots.
            for (int i = 0; i <= 36; ++i)
            {
                const float a = juce::MathConstants<float>::pi * (1.25f + 1.5f * (float) i / 36.0f);
                EXPECT_GT (pixelAt (image, 0.5f + 0.465f * std::sin (a), 0.5f - 0.465f * std::cos (a)).getAlpha(), 100) << "dot " << i;
                const float between = a + juce::MathConstants<float>::pi * 1.5f / 72.0f;
                if (i < 36)
                    EXPECT_LT (pixelAt (image, 0.5f + 0.465f * std::sin (between), 0.5f - 0.465f * std::cos (between)).getAlpha(), 60) << "gap " << i;
            }
        }
        if (name.endsWith ("_cap"))
        {
            for (const float angle : { 0.0f, 1.0f, 2.5f, 4.0f, 5.5f })
                EXPECT_LT (pixelAt (image, 0.5f + 0.2875f * std::sin (angle), 0.5f - 0.2875f * std::cos (angle)).getAlpha(), 8)
                    << "angle " << angle;
        }
    }
}

TEST (ArtworkResources, WordmarkInkLiesInTheStripTheHeaderDraws)
{
    // Only the sub-image at (60, 10) of size 523 x 51 is shown: the letters must fill it from end to end.
    const auto image = juce::ImageCache::getFromMemory (TarvelArtwork::header_wordmark_png, TarvelArtwork::header_wordmark_pngSize);
    ASSERT_TRUE (image.isValid());
    const juce::Rectangle<int> strip (60, 10, 523, 51);
    juce::Rectangle<int> ink;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 24)
                ink = ink.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : ink.getUnion ({ x, y, 1, 1 });
    EXPECT_TRUE (strip.contains (ink)) << ink.toString();
    EXPECT_GT (ink.getWidth(), strip.getWidth() * 9 / 10);
    EXPECT_GT (ink.getHeight(), strip.getHeight() * 8 / 10);
}

TEST (ArtworkResources, EngineBadgesAreSvgOfTheAllowedShapesWithinTheirViewBox)
{
    const juce::StringArray allowed { "defs", "g", "rect", "path", "circle", "linearGradient", "radialGradient", "stop" };
    const juce::Rectangle<float> viewBox (0.0f, 0.0f, 220.0f, 46.0f);
    for (const auto& badge : badgeResources)
    {
        SCOPED_TRACE (badge.engine);
        const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (badge.data, badge.size));
        ASSERT_NE (xml, nullptr);
        EXPECT_TRUE (xml->hasTagName ("svg"));
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 220 46");
        juce::StringArray tags;
        collectTagNames (*xml, tags);
        for (const auto& tag : tags)
            EXPECT_TRUE (allowed.contains (tag)) << tag;

        const auto drawable = juce::Drawable::createFromSVG (*xml);
        ASSERT_NE (drawable, nullptr);
        // The browser fits the drawable by its bounds: anything outside the view box would shift it.
        const auto bounds = drawable->getDrawableBounds();
        EXPECT_TRUE (bounds.expanded (0.01f).contains (viewBox) && viewBox.expanded (0.01f).contains (bounds)) << bounds.toString();

        // Drawn at twice the view box: opaque, with a motif brighter on the right than the calm left
        // 40 % that carries the engine's name.
        juce::Image image (juce::Image::ARGB, 440, 92, true);
        {
            juce::Graphics g (image);
            drawable->drawWithin (g, image.getBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
        }
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 255);
        EXPECT_EQ (image.getPixelAt (437, 89).getAlpha(), 255);
        const float left = meanBrightness (image, { 0, 12, 176, 68 });
        const float right = meanBrightness (image, { 264, 12, 176, 68 });
        EXPECT_LT (left, 0.06f);
        EXPECT_GT (right, left * 2.0f + 0.02f);
    }
}

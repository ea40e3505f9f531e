/*
 * Provides the float colour helpers and the raster steps the artwork tools share. shadePixels
 * renders a per-pixel colour function into an image with supersampling and composites it over what
 * is there. downscaled shrinks a rendering to its final size, and writePng saves it. Rgba values
 * are straight, not premultiplied, and may leave 0..1 while shading; shadePixels clamps them when
 * sampling.
 */
#include "PixelShading.h"

#include <algorithm>
#include <cmath>

namespace tarvel::artwork
{
Rgba rgba (juce::uint32 argb, float alpha)
{
    const juce::Colour c (argb);
    // alpha multiplies the colour's own alpha, so rgba (0x80ffffff, 0.5f) is about a
    // quarter-opaque white.
    return { c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha() * alpha };
}

Rgba mix (Rgba a, Rgba b, float t)
{
    // t is not clamped, so values outside 0..1 extrapolate.
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t };
}

Rgba scaled (Rgba c, float brightness)
{
    // Alpha is kept; brightness above 1 can push channels past 1.
    return { c.r * brightness, c.g * brightness, c.b * brightness, c.a };
}

Rgba over (Rgba top, Rgba bottom)
{
    // Source-over on straight colours: each channel is weighted by its layer's share of the result
    // alpha and divided back by it; with both layers transparent a default Rgba is returned
    // instead of dividing by zero.
    const float a = top.a + bottom.a * (1.0f - top.a);
    if (a <= 0.0f)
        return {};
    const auto channel = [&] (float t, float b) { return (t * top.a + b * bottom.a * (1.0f - top.a)) / a; };
    return { channel (top.r, bottom.r), channel (top.g, bottom.g), channel (top.b, bottom.b), a };
}

float smoothStep (float edge0, float edge1, float x)
{
    // Reversed edges give a falling step, as in smoothStep (1, 0.78, x); equal edges would divide
    // by zero. Edges 0..1 at x 0.25 give 0.15625.
    const float t = std::clamp ((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

void shadePixels (juce::Image& image, int grid, const Shader& shader)
{
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    // With grid 4 each pixel takes 16 samples at offsets 0.125, 0.375, 0.625 and 0.875 from its
    // top-left corner, in pixel units.
    const float step = 1.0f / (float) grid;
    const float samples = (float) (grid * grid);

    for (int y = 0; y < image.getHeight(); ++y)
    {
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Premultiplied sums, so that transparent samples carry no colour.
            float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
            for (int j = 0; j < grid; ++j)
                for (int i = 0; i < grid; ++i)
                {
                    const auto c = shader ((float) x + ((float) i + 0.5f) * step, (float) y + ((float) j + 0.5f) * step);
                    const float ca = std::clamp (c.a, 0.0f, 1.0f);
                    r += std::clamp (c.r, 0.0f, 1.0f) * ca;
                    g += std::clamp (c.g, 0.0f, 1.0f) * ca;
                    b += std::clamp (c.b, 0.0f, 1.0f) * ca;
                    a += ca;
                }
            r /= samples; g /= samples; b /= samples; a /= samples;

            // The averaged sample is laid over the pixel already stored with source-over, so
            // several passes can stack in one image.
            const auto existing = data.getPixelColour (x, y);
            const float ea = existing.getFloatAlpha();
            const float outA = a + ea * (1.0f - a);
            // Both transparent: written as transparent black, which also avoids dividing by zero.
            if (outA <= 0.0f)
            {
                data.setPixelColour (x, y, juce::Colours::transparentBlack);
                continue;
            }
            const auto blend = [&] (float premultiplied, float e) { return (premultiplied + e * ea * (1.0f - a)) / outA; };
            data.setPixelColour (x, y, juce::Colour::fromFloatRGBA (blend (r, existing.getFloatRed()),
                                                                    blend (g, existing.getFloatGreen()),
                                                                    blend (b, existing.getFloatBlue()),
                                                                    outA));
        }
    }
}

namespace
{
juce::Image halved (const juce::Image& source)
{
    // A 2x2 box average of the stored 8-bit premultiplied pixels, so transparent pixels add no
    // colour; odd sizes drop the last row or column, and the clamped indices only matter for 1 px
    // sides.
    const int w = std::max (1, source.getWidth() / 2), h = std::max (1, source.getHeight() / 2);
    juce::Image result (juce::Image::ARGB, w, h, true);
    const juce::Image::BitmapData in (source, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData out (result, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            int sum[4] = {};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i)
                {
                    const auto* p = reinterpret_cast<const juce::PixelARGB*> (in.getPixelPointer (std::min (2 * x + i, source.getWidth() - 1),
                                                                                                  std::min (2 * y + j, source.getHeight() - 1)));
                    sum[0] += p->getAlpha(); sum[1] += p->getRed(); sum[2] += p->getGreen(); sum[3] += p->getBlue();
                }
            auto* q = reinterpret_cast<juce::PixelARGB*> (out.getPixelPointer (x, y));
            // Adding 2 before dividing by 4 rounds to nearest.
            q->setARGB ((juce::uint8) ((sum[0] + 2) / 4), (juce::uint8) ((sum[1] + 2) / 4),
                        (juce::uint8) ((sum[2] + 2) / 4), (juce::uint8) ((sum[3] + 2) / 4));
        }
    return result;
}
} // namespace

juce::Image downscaled (const juce::Image& source, int width, int height)
{
    auto image = source.convertedToFormat (juce::Image::ARGB);
    // Halves while both halves stay at or above the target, ending below twice the target: 768 to
    // 96 is exact after three halvings, 768 to 100 stops at 192 and is resampled once.
    while (image.getWidth() / 2 >= width && image.getHeight() / 2 >= height)
        image = halved (image);
    if (image.getWidth() == width && image.getHeight() == height)
        return image;

    juce::Image result (juce::Image::ARGB, width, height, true);
    juce::Graphics g (result);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImage (image, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
    return result;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so any old file is deleted first.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    if (! stream.openedOk())
        return false;
    juce::PNGImageFormat png;
    return png.writeImageToStream (image.convertedToFormat (juce::Image::ARGB), stream);
}
} // namespace tarvel::artwork

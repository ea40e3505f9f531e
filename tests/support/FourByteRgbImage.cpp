/*
 * Builds a copy of an image whose pixels live in a private ImagePixelData subclass: four bytes per
 * RGB pixel, with image row 0 at the end of the buffer, so rows run upwards in memory.
 * fourByteRgbCopy fills it one pixel at a time through setPixelAt, and each of those writes goes
 * through initialiseBitmapData and its reversed row layout.
 */
#include "support/FourByteRgbImage.h"

#include <vector>

namespace tarvel::test
{
namespace
{
// RGB pixels kept in four bytes each, rows running upwards in memory: how the framework keeps an opaque
// window's pixels on Windows.
class FourByteRgbPixels : public juce::ImagePixelData
{
public:
    FourByteRgbPixels (int w, int h)
        : juce::ImagePixelData (juce::Image::RGB, w, h), bytes ((size_t) (4 * w * h)), rowBytes (4 * w)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        // Listeners of the image hear of the change before any drawing starts.
        sendDataChangeMessage();
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this));
    }

    void initialiseBitmapData (juce::Image::BitmapData& bitmap, int x, int y, juce::Image::BitmapData::ReadWriteMode mode) override
    {
        // Image row y is stored as buffer row height-1-y. With a height of 3, row 0 maps to buffer
        // row 2, and the negative lineStride below steps back one buffer row per image row.
        const int row = height - 1 - y;
        bitmap.data = bytes.data() + (size_t) (row * rowBytes + 4 * x);
        bitmap.size = (size_t) ((row + 1) * rowBytes - 4 * x);
        bitmap.pixelFormat = pixelFormat;
        bitmap.lineStride = -rowBytes;
        bitmap.pixelStride = 4;
        if (mode != juce::Image::BitmapData::readOnly)
            sendDataChangeMessage();
    }

    juce::ImagePixelData::Ptr clone() override
    {
        auto* copy = new FourByteRgbPixels (width, height);
        copy->bytes = bytes;
        // The reference-counted Ptr takes ownership of the new object.
        return *copy;
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

private:
    std::vector<juce::uint8> bytes;
    const int rowBytes;
};

} // namespace

juce::Image fourByteRgbCopy (const juce::Image& image)
{
    // The Image takes shared ownership of the new pixel data.
    juce::Image copy (new FourByteRgbPixels (image.getWidth(), image.getHeight()));
    // getPixelAt and setPixelAt convert each pixel from the source's format into RGB and write it
    // through the upward row layout.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            copy.setPixelAt (x, y, image.getPixelAt (x, y));
    return copy;
}
} // namespace tarvel::test

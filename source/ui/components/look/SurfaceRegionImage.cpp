#include "ui/components/look/SurfaceRegionImage.h"

#include <cstdint>

namespace tarvel
{
namespace
{
// Pixel data as wide and high as the surface up to the region's far corner, whose bitmap of any point
// points into the region's own pixels. The renderer is clipped to the region and never reaches outside it.
class RegionPixelData : public juce::ImagePixelData
{
public:
    RegionPixelData (juce::Image regionPixels, juce::Rectangle<int> surfaceRegion)
        : juce::ImagePixelData (juce::Image::ARGB, surfaceRegion.getRight(), surfaceRegion.getBottom()),
          pixels (std::move (regionPixels)),
          region (surfaceRegion),
          bitmap (pixels, juce::Image::BitmapData::readWrite)
    {
    }

    std::unique_ptr<juce::LowLevelGraphicsContext> createLowLevelContext() override
    {
        return std::make_unique<juce::LowLevelGraphicsSoftwareRenderer> (juce::Image (this), juce::Point<int>(),
                                                                         juce::RectangleList<int> (region));
    }

    juce::ImagePixelData::Ptr clone() override
    {
        jassertfalse; // a view of another image's pixels: never copied
        return juce::SoftwareImageType().create (juce::Image::ARGB, width, height, true);
    }

    std::unique_ptr<juce::ImageType> createType() const override { return std::make_unique<juce::SoftwareImageType>(); }

    void initialiseBitmapData (juce::Image::BitmapData& data, int x, int y, juce::Image::BitmapData::ReadWriteMode) override
    {
        // The address of surface pixel (x, y) in the region's rows; only points inside the region are ever read or written.
        const auto offset = (std::intptr_t) (y - region.getY()) * bitmap.lineStride
                          + (std::intptr_t) (x - region.getX()) * bitmap.pixelStride;
        data.data = reinterpret_cast<juce::uint8*> (reinterpret_cast<std::uintptr_t> (bitmap.data) + (std::uintptr_t) offset);
        data.size = offset >= 0 ? bitmap.size - (size_t) offset : 0;
        data.pixelFormat = juce::Image::ARGB;
        data.lineStride = bitmap.lineStride;
        data.pixelStride = bitmap.pixelStride;
    }

private:
    juce::Image pixels;
    juce::Rectangle<int> region;
    juce::Image::BitmapData bitmap;
};
} // namespace

SurfaceRegionImage::SurfaceRegionImage (juce::Rectangle<int> regionInDevicePixels, bool clear)
    : region (regionInDevicePixels),
      pixels (juce::Image::ARGB, std::max (1, region.getWidth()), std::max (1, region.getHeight()), clear,
              juce::SoftwareImageType())
{
}

std::unique_ptr<juce::LowLevelGraphicsContext> SurfaceRegionImage::createContext()
{
    const juce::ImagePixelData::Ptr data (new RegionPixelData (pixels, region)); // the context keeps it alive
    return data->createLowLevelContext();
}
} // namespace tarvel

/*
 * Looks up a named resource in the embedded artwork when its header is present and decodes it
 * through the image cache; otherwise it gives an invalid image.
 */
#include "ui/components/look/EmbeddedImage.h"

#if __has_include(<TarvelArtwork.h>)
 #include <TarvelArtwork.h>
 #define TARVEL_HAS_ARTWORK 1
#else
 #define TARVEL_HAS_ARTWORK 0
#endif

namespace tarvel
{
juce::Image embeddedImage ([[maybe_unused]] const char* resourceName)
{
#if TARVEL_HAS_ARTWORK
    int size = 0;
    if (const auto* data = TarvelArtwork::getNamedResource (resourceName, size); data != nullptr && size > 0)
        return juce::ImageCache::getFromMemory (data, size);
#endif
    return {};
}
} // namespace tarvel

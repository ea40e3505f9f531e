/*
 * Holds the table of engine badges, finds a badge's position by engine id, parses a badge's SVG
 * text into a drawable, and keeps one parsed drawable per badge in a process-wide singleton that
 * copyParsedBadge hands out copies of. BadgeImageCache then rasterises a drawable into an image
 * per badge position, all images sharing one pixel size.
 */
#include "ui/editor/browser/EngineBadges.h"

#if __has_include(<TarvelArtwork.h>)
 #include <TarvelArtwork.h>
 // With the artwork header present, each entry pairs the id's text with that header's SVG data and
 // size; without it, every entry carries null and 0, so createBadgeDrawable and copyParsedBadge
 // give null.
 #define TARVEL_BADGE(id) { #id, TarvelArtwork::badge_##id##_svg, TarvelArtwork::badge_##id##_svgSize }
#else
 #define TARVEL_BADGE(id) { #id, nullptr, 0 }
#endif

namespace tarvel
{
const std::array<EngineBadge, 10> engineBadges { {
    TARVEL_BADGE (basilica),
    TARVEL_BADGE (nimbus),
    TARVEL_BADGE (drift),
    TARVEL_BADGE (shimmer),
    TARVEL_BADGE (atrium),
    TARVEL_BADGE (alloy),
    TARVEL_BADGE (coil),
    TARVEL_BADGE (phantom),
    TARVEL_BADGE (magnet),
    TARVEL_BADGE (prism),
} };

// Linear search by exact string compare; -1 when no entry matches.
int findEngineBadge (const juce::String& engineId) noexcept
{
    for (size_t i = 0; i < engineBadges.size(); ++i)
        if (engineId == engineBadges[i].engineId)
            return (int) i;
    return -1;
}

std::unique_ptr<juce::Drawable> createBadgeDrawable (const EngineBadge& badge)
{
    // A badge without artwork gives null rather than parsing empty text.
    if (badge.svg == nullptr || badge.svgSize <= 0)
        return {};
    const auto xml = juce::XmlDocument::parse (juce::String::fromUTF8 (badge.svg, badge.svgSize));
    // Text that is not well-formed XML also gives null.
    return xml != nullptr ? juce::Drawable::createFromSVG (*xml) : nullptr;
}

namespace
{
// The parsed badges, kept for every browser that opens: parsing the artwork costs far more than copying it.
class ParsedBadges : public juce::DeletedAtShutdown
{
public:
    // Runs on the first getInstance call; badges whose text gives null stay null here.
    ParsedBadges()
    {
        for (size_t i = 0; i < engineBadges.size(); ++i)
            drawables[i] = createBadgeDrawable (engineBadges[i]);
    }

    // Resets the singleton pointer when DeletedAtShutdown deletes the instance, so a later
    // getInstance builds a new one.
    ~ParsedBadges() override { clearSingletonInstance(); }

    std::array<std::unique_ptr<juce::Drawable>, engineBadges.size()> drawables;

    JUCE_DECLARE_SINGLETON_SINGLETHREADED_MINIMAL (ParsedBadges)
};

JUCE_IMPLEMENT_SINGLETON (ParsedBadges)
} // namespace

std::unique_ptr<juce::Drawable> copyParsedBadge (size_t badge)
{
    // An out-of-range position gives null without creating the singleton.
    if (badge >= engineBadges.size())
        return {};
    const auto& parsed = ParsedBadges::getInstance()->drawables[badge];
    return parsed != nullptr ? parsed->createCopy() : nullptr;
}

juce::Image BadgeImageCache::get (int badge, const juce::Drawable& drawable, int newWidth, int newHeight)
{
    // An unknown position or a zero or negative size gives an invalid image.
    if (! juce::isPositiveAndBelow (badge, (int) images.size()) || newWidth < 1 || newHeight < 1)
        return {};

    // A new size drops every cached image, so each badge is rendered again on its next request.
    if (newWidth != width || newHeight != height)
    {
        images.fill ({});
        width = newWidth;
        height = newHeight;
    }

    auto& image = images[(size_t) badge];
    if (! image.isValid())
    {
        image = juce::Image (juce::Image::ARGB, width, height, true);
        // Placed by the view box, not by what the shapes happen to cover.
        auto area = drawable.getDrawableBounds();
        if (const auto* composite = dynamic_cast<const juce::DrawableComposite*> (&drawable))
            if (! composite->getContentArea().isEmpty())
                area = composite->getContentArea();
        // Nothing to place: the transparent image stays cached and is not redrawn until the size
        // changes.
        if (area.isEmpty())
            return image;

        juce::Graphics g (image);
        // fillDestination scales by the larger ratio so the area covers every pixel, and centred
        // crops the overflow evenly: a 220x46 area into 440x100 scales by about 2.17, giving 478
        // wide with about 19 cut from each side.
        const juce::RectanglePlacement fill (juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination);
        drawable.draw (g, 1.0f, fill.getTransformToFit (area, { 0.0f, 0.0f, (float) width, (float) height }));
    }
    return image;
}
} // namespace tarvel

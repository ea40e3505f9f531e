/*
 * Keeps RGB copies of the window's pixels, of card faces drawn over them and of per-owner overlays
 * drawn over a face, and copies them back onto paints scaled by 1/scale. Window and face drawings
 * are made in bands of rows by drawBands, which sizes each band from the measured time per row; a
 * Bands record lets prepareWindowFor and prepareFaceFor resume a drawing across calls. Each band
 * is rendered on a SurfaceRegionImage, and keepRows keeps its ARGB rows as RGB. The order matters:
 * a face copies the held window's pixels as its background, and an overlay copies a face's pixels.
 * Generation numbers let an overlay see that its face was redrawn.
 */
#include "ui/editor/window/WindowBackdrop.h"

#include "ui/components/look/OpaqueImageCopy.h"
#include "ui/components/look/SurfaceRegionImage.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
// Puts rows [top, bottom) of the ARGB drawing of `region` into the same rows of the RGB image of `into`,
// copied faster than ARGB and kept in three quarters of the memory. Its pixels are opaque but where the
// window's painting skips what opaque panels cover (they turn black here and are never shown).
void keepRows (const juce::Image& argb, juce::Rectangle<int> region, juce::Image& rgb, juce::Rectangle<int> into, int top, int bottom)
{
    // Rows are indexed from each image's own top (y - region.getY() in the source, y - into.getY()
    // in the target).
    const juce::Image::BitmapData src (argb, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (rgb, juce::Image::BitmapData::writeOnly);
    for (int y = top; y < bottom; ++y)
    {
        const auto* from = reinterpret_cast<const juce::PixelARGB*> (src.getLinePointer (y - region.getY()));
        // Columns shift by region's left edge relative to into's; in every call in this file the
        // two share left edge and width, so the shift is 0.
        auto* to = dst.getLinePointer (y - into.getY()) + (region.getX() - into.getX()) * dst.pixelStride;
        for (int x = 0; x < region.getWidth(); ++x, to += dst.pixelStride)
            reinterpret_cast<juce::PixelRGB*> (to)->set (from[x]);
    }
}

// Puts the RGB pixels of `from` (lying at fromRegion) that fall in `to`'s region into `to` (ARGB).
void copyPixels (const juce::Image& from, juce::Rectangle<int> fromRegion, juce::Image& to, juce::Rectangle<int> toRegion)
{
    // Only the overlap of the two regions is copied, each side offset from its own region's
    // top-left; this seeds an ARGB surface with pixels already held so new drawing lands on them.
    const auto area = fromRegion.getIntersection (toRegion);
    const juce::Image::BitmapData src (from, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (to, juce::Image::BitmapData::readWrite);
    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        const auto* s = src.getPixelPointer (area.getX() - fromRegion.getX(), y - fromRegion.getY());
        auto* d = reinterpret_cast<juce::PixelARGB*> (dst.getPixelPointer (area.getX() - toRegion.getX(), y - toRegion.getY()));
        // The source is stepped by its own pixelStride, while the destination is indexed as an
        // array of ARGB pixels.
        for (int x = 0; x < area.getWidth(); ++x, s += src.pixelStride)
            d[x].set (*reinterpret_cast<const juce::PixelRGB*> (s));
    }
}

// Used only by drawBands to time bands against a budget.
double nowMs() noexcept
{
    return juce::Time::getMillisecondCounterHiRes();
}

// A budget is spent in bands of about this long, and a band is not begun for fewer rows than this.
constexpr double bandMs = 2.0;
constexpr int minimumRows = 4;
// Rows drawn past each side of a band and then discarded; only the band's own rows are kept.
constexpr int bandMarginRows = 2;
} // namespace

bool WindowBackdrop::copiesOnto (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    const float scale = context.getPhysicalPixelScaleFactor();
    // The scale must be exactly 1 or 2, so a display at 1.5 or 1.25 falls back to drawing the
    // vectors.
    return (scale == 1.0f || scale == 2.0f) && ! context.isVectorDevice();
}

bool WindowBackdrop::prepareWindow (juce::Graphics& g, const Key& key)
{
    // A context whose scale differs from the key's would take the copy at the wrong size, so it is
    // refused before the held check.
    if (! enabled || ! copiesOnto (g) || key.width <= 0 || key.height <= 0
        || key.scale != g.getInternalContext().getPhysicalPixelScaleFactor())
        return false;
    if (holdsWindow (key))
        return true;
    // Only a missing copy for an acceptable key is recorded; refused cases leave wanted untouched.
    wanted = key;
    return false;
}

WindowBackdrop::Bands WindowBackdrop::beginBands (const Key& key, int id, juce::Rectangle<int> bounds, juce::Rectangle<int> region)
{
    Bands bands;
    // The RGB image spans the whole region and is not cleared, since every row is written once its
    // band is drawn; generation stays 0 until the drawing is kept.
    bands.layer = { key, id, bounds, region, juce::Image (juce::Image::RGB, region.getWidth(), region.getHeight(), false,
                                                          juce::SoftwareImageType()), 0 };
    bands.nextRow = region.getY();
    bands.active = true;
    return bands;
}

bool WindowBackdrop::drawBands (Bands& bands, double budgetMs, const std::function<void (juce::Rectangle<int>)>& drawRows)
{
    auto& layer = bands.layer;
    const auto start = nowMs();
    // first marks the first band of each call, which is drawn even when the budget is already
    // spent, so every call makes progress.
    for (bool first = true; bands.nextRow < layer.region.getBottom(); first = false)
    {
        const auto rowsLeft = layer.region.getBottom() - bands.nextRow;
        auto rows = rowsLeft;
        // With a budget of 0 no sizing happens: rows stays rowsLeft and the rest is drawn as one
        // band.
        if (budgetMs > 0.0)
        {
            // Bands of about bandMs at the slower of the last band's pace and the mean pace (rows cost
            // unalike: a band that takes longer than foreseen overruns the budget by little).
            const auto left = budgetMs - (nowMs() - start);
            // For example 1.5 ms left at 0.1 ms per row gives floor(1.5 / 0.1) = 15 rows; with no
            // pace measured yet, a 600-row region gives a first probe of 600 / 32 = 18 rows.
            rows = bands.msPerRow > 0.0 ? (int) std::floor (std::min (left, bandMs) / bands.msPerRow)
                                        : std::max (1, layer.region.getHeight() / 32);
            // A later band of fewer than minimumRows is left for the next call rather than begun.
            if (rows < minimumRows && ! first)
                break;
            // A spent or negative remainder yields 0 or fewer rows, so at least 1 is drawn; no
            // band passes the region's bottom.
            rows = juce::jlimit (1, rowsLeft, rows);
        }
        const auto bandStart = nowMs();
        drawRows (layer.region.withTop (bands.nextRow).withHeight (rows));
        ++bandDraws;
        // rows is at least 1 here, so the division is defined.
        const auto pace = (nowMs() - bandStart) / rows;
        // The mean halves the weight of older bands: mean 0.2 and pace 0.1 give 0.15, and msPerRow
        // takes the slower 0.15.
        bands.meanMsPerRow = bands.meanMsPerRow > 0.0 ? 0.5 * (bands.meanMsPerRow + pace) : pace;
        bands.msPerRow = std::max (pace, bands.meanMsPerRow);
        bands.nextRow += rows;
        if (budgetMs > 0.0 && nowMs() - start >= budgetMs)
            break;
    }
    return bands.nextRow >= layer.region.getBottom();
}

WindowBackdrop::Progress WindowBackdrop::prepareWindowFor (const Key& key, double budgetMs, const BandPainter& paintRows)
{
    // No Graphics is at hand here, so the key's own scale is checked against 1 and 2 instead of
    // copiesOnto.
    if (! enabled || key.width <= 0 || key.height <= 0 || ! (key.scale == 1.0f || key.scale == 2.0f))
        return Progress::impossible;
    if (holdsWindow (key))
        return Progress::held;
    // A band run already going for this key resumes where it stopped; any other key starts over.
    if (! (windowBands.active && windowBands.layer.key == key))
    {
        // What is held for another key is never copied again.
        window = {};
        faces.clear();
        overlays.clear();
        faceBands = {};
        // The region is the window in device pixels: 400 by 300 at scale 2 gives 800 by 600.
        const juce::Rectangle<int> region (0, 0, juce::roundToInt ((float) key.width * key.scale),
                                           juce::roundToInt ((float) key.height * key.scale));
        windowBands = beginBands (key, -1, { 0, 0, key.width, key.height }, region);
        // The ARGB surface covers the whole window and lives across calls, because paintRows draws
        // onto a context of the whole window.
        windowBands.surface = std::make_unique<SurfaceRegionImage> (region);
    }
    auto& surface = *windowBands.surface;
    const auto drawn = drawBands (windowBands, budgetMs, [&] (juce::Rectangle<int> band)
    {
        // With a row or two more above and below, drawn afresh and let go (as a face's bands are).
        const auto withMargin = band.withTop (std::max (0, band.getY() - bandMarginRows))
                                    .withBottom (std::min (surface.getRegion().getBottom(), band.getBottom() + bandMarginRows));
        auto pixels = surface.getPixels();
        // Only the band and its margins are cleared before being painted again; the rest of the
        // surface keeps earlier bands.
        pixels.clear (withMargin);
        {
            const auto context = surface.createContext();
            juce::Graphics g (*context);
            // The context works in device pixels, so window coordinates are scaled up by the key's
            // scale.
            if (key.scale != 1.0f)
                g.addTransform (juce::AffineTransform::scale (key.scale));
            paintRows (g, withMargin);
        }
        // Only the band's own rows reach the RGB layer; margin rows are kept by the neighbouring
        // band, which redraws them as its own.
        keepRows (surface.getPixels(), surface.getRegion(), windowBands.layer.pixels, windowBands.layer.region, band.getY(),
                  band.getBottom());
    });
    // windowBands stays active, so the next call with this key continues from nextRow.
    if (! drawn)
        return Progress::partial;

    // The finished layer becomes the held window, and resetting windowBands frees its surface and
    // ends the run.
    window = std::move (windowBands.layer);
    window.generation = ++generations;
    windowBands = {};
    // wanted is cleared only when it names this key, so a request for another key stays for the
    // caller.
    if (wanted == key)
        wanted.reset();
    ++windowDraws;
    return Progress::held;
}

void WindowBackdrop::drawWindow (juce::Graphics& g) const
{
    // Nothing is drawn until a window layer has been finished; it is copied at the window's
    // origin.
    if (window.pixels.isValid())
        copyOnto (g, window, {});
}

bool WindowBackdrop::drawFace (juce::Graphics& g, const Key& key, int id, juce::Rectangle<int> bounds, const Painter& paintFace)
{
    // prepareFace draws with a budget of 0, so a face not yet held is drawn whole within this
    // paint.
    if (! prepareFace (g, key, id, bounds, paintFace))
        return false;
    copyFace (g, id, bounds.getPosition());
    return true;
}

const WindowBackdrop::Layer* WindowBackdrop::faceLayer (int id) const
{
    // Faces are found by id alone; keepFace keeps at most one face per id.
    const auto found = std::find_if (faces.begin(), faces.end(), [id] (const Layer& f) { return f.id == id; });
    return found != faces.end() ? &*found : nullptr;
}

bool WindowBackdrop::holdsFace (const Key& key, int id, juce::Rectangle<int> bounds) const noexcept
{
    const auto found = std::find_if (faces.begin(), faces.end(), [id] (const Layer& f) { return f.id == id; });
    // A face counts as held only while the window under it is held for the same key, since it was
    // drawn over that window's pixels.
    return found != faces.end() && found->key == key && found->bounds == bounds && holdsWindow (key);
}

WindowBackdrop::Progress WindowBackdrop::beginFace (const Key& key, int id, juce::Rectangle<int> bounds)
{
    if (! enabled || ! holdsWindow (key) || bounds.isEmpty())
        return Progress::impossible;
    if (holdsFace (key, id, bounds))
        return Progress::held;
    // The same face already begun in bands resumes; any other replaces faceBands below, letting
    // the earlier run go.
    if (faceBands.active && faceBands.layer.key == key && faceBands.layer.id == id && faceBands.layer.bounds == bounds)
        return Progress::partial;
    // Bounds are scaled to device pixels, rounded outward and cut to the window: bounds (10, 10,
    // 20, 5) at scale 2 give region (20, 20, 40, 10).
    const auto region = (bounds.toFloat() * key.scale).getSmallestIntegerContainer().getIntersection (window.region);
    if (region.isEmpty())
        return Progress::impossible;
    faceBands = beginBands (key, id, bounds, region);
    return Progress::partial;
}

void WindowBackdrop::keepFace (Bands& bands)
{
    const auto id = bands.layer.id;
    // Replacing a face drops its old layer and the overlays drawn over it, which copied the old
    // pixels.
    std::erase_if (faces, [id] (const Layer& f) { return f.id == id; });
    std::erase_if (overlays, [id] (const Overlay& o) { return o.faceId == id; });
    bands.layer.generation = ++generations;
    faces.push_back (std::move (bands.layer));
    // Resetting the bands marks the run inactive, so hasBandsBegun no longer counts it.
    bands = {};
}

namespace
{
// The steps a paint of the window takes to a card's face: its scale (set up by the caller), the card's clip and origin.
WindowBackdrop::Painter facePainter (juce::Rectangle<int> bounds, const WindowBackdrop::Painter& paintFace)
{
    // paintFace is captured by reference, so the returned painter must not outlive it; in this
    // file it is used only within prepareFaceFor's call.
    return [bounds, &paintFace] (juce::Graphics& fg)
    {
        fg.reduceClipRegion (bounds);
        fg.setOrigin (bounds.getPosition());
        // Once the origin sits at the card, bounds.withZeroOrigin() is the same area in the card's
        // own coordinates.
        fg.reduceClipRegion (bounds.withZeroOrigin());
        paintFace (fg);
    };
}
} // namespace

WindowBackdrop::Progress WindowBackdrop::prepareFaceFor (const Key& key, int id, juce::Rectangle<int> bounds, double budgetMs,
                                                         const Painter& paintFace)
{
    const auto begun = beginFace (key, id, bounds);
    // held and impossible return straight away; only partial goes on to draw.
    if (begun != Progress::partial)
        return begun;
    const auto drawFace = facePainter (bounds, paintFace);
    const auto region = faceBands.layer.region;
    const auto drawn = drawBands (faceBands, budgetMs, [&] (juce::Rectangle<int> band)
    {
        // Each band of rows over the window's pixels there, drawn with a row or two more above and below
        // that are let go: the renderer fills a shape that a clip cuts to one row otherwise than a taller one.
        const auto withMargin = band.withTop (std::max (region.getY(), band.getY() - bandMarginRows))
                                    .withBottom (std::min (region.getBottom(), band.getBottom() + bandMarginRows));
        // Each band gets a fresh surface of the band and its margins, seeded from the window's
        // pixels, so the face is drawn over the background it covers.
        SurfaceRegionImage surface (withMargin);
        auto pixels = surface.getPixels();
        copyPixels (window.pixels, window.region, pixels, withMargin);
        {
            const auto context = surface.createContext();
            juce::Graphics g (*context);
            if (key.scale != 1.0f)
                g.addTransform (juce::AffineTransform::scale (key.scale));
            drawFace (g);
        }
        // Rows land at their place in the face's image because its region is the face's whole
        // device area.
        keepRows (surface.getPixels(), withMargin, faceBands.layer.pixels, region, band.getY(), band.getBottom());
    });
    if (! drawn)
        return Progress::partial;
    keepFace (faceBands);
    return Progress::held;
}

bool WindowBackdrop::prepareFace (juce::Graphics& g, const Key& key, int id, juce::Rectangle<int> bounds, const Painter& paintFace)
{
    if (! copiesOnto (g) || key.scale != g.getInternalContext().getPhysicalPixelScaleFactor())
        return false;
    // A budget of 0 draws every row left in one band, finishing a face with the same id and bounds
    // that prepareFaceFor had begun.
    return prepareFaceFor (key, id, bounds, 0.0, paintFace) == Progress::held;
}

void WindowBackdrop::copyFace (juce::Graphics& g, int id, juce::Point<int> origin) const
{
    // An unknown id draws nothing; origin is where g's origin lies in the window.
    if (const auto* face = faceLayer (id))
        copyOnto (g, *face, origin);
}

bool WindowBackdrop::prepareOverlay (const Key& key, int faceId, const void* owner, juce::Rectangle<int> bounds,
                                     std::uint64_t state, const Painter& paintOver)
{
    const auto* face = faceLayer (faceId);
    // An overlay sits only on a face already held for the same key.
    if (! enabled || face == nullptr || face->key != key || bounds.isEmpty())
        return false;
    const auto region = (bounds.toFloat() * key.scale).getSmallestIntegerContainer();
    // The overlay must lie wholly within the face's pixels, which it copies as its background.
    if (! face->region.contains (region))
        return false;

    // Entries are keyed by owner: a change of face, state or bounds replaces the owner's entry
    // rather than adding one.
    auto found = std::find_if (overlays.begin(), overlays.end(), [owner] (const Overlay& o) { return o.owner == owner; });
    // Reused only while the face has not been redrawn (same generation) and the state and bounds
    // match.
    if (found != overlays.end() && found->faceId == faceId && found->faceGeneration == face->generation
        && found->state == state && found->layer.bounds == bounds)
        return true;

    // Drawn whole at once with no margin rows, unlike the banded window and faces.
    SurfaceRegionImage surface (region);
    auto pixels = surface.getPixels();
    copyPixels (face->pixels, face->region, pixels, region);
    {
        const auto context = surface.createContext();
        juce::Graphics og (*context);
        if (key.scale != 1.0f)
            og.addTransform (juce::AffineTransform::scale (key.scale));
        paintOver (og);
    }
    juce::Image rgb (juce::Image::RGB, region.getWidth(), region.getHeight(), false, juce::SoftwareImageType());
    keepRows (surface.getPixels(), region, rgb, region, region.getY(), region.getBottom());
    // The overlay's layer takes id -1 and a generation of its own.
    Overlay overlay { owner, faceId, face->generation, state, { key, -1, bounds, region, std::move (rgb), ++generations } };
    ++overlayDraws;
    if (found == overlays.end())
        overlays.push_back (std::move (overlay));
    else
        *found = std::move (overlay);
    return true;
}

void WindowBackdrop::copyOverlay (juce::Graphics& g, const void* owner, juce::Point<int> origin) const
{
    const auto found = std::find_if (overlays.begin(), overlays.end(), [owner] (const Overlay& o) { return o.owner == owner; });
    if (found != overlays.end())
        copyOnto (g, found->layer, origin);
}

void WindowBackdrop::copyOnto (juce::Graphics& g, const Layer& layer, juce::Point<int> origin)
{
    const float scale = layer.key.scale;
    // The image is shrunk by 1/scale and placed at region/scale minus origin: at scale 2, region x
    // 20 and origin x 10 put it at 20 / 2 - 10 = 0 in g.
    drawOpaqueImage (g, layer.pixels, juce::AffineTransform::scale (1.0f / scale)
                                          .translated ((float) layer.region.getX() / scale - (float) origin.x,
                                                       (float) layer.region.getY() / scale - (float) origin.y));
}

void WindowBackdrop::clear()
{
    // Drops every held layer, the pending request and both band runs; enabled and the draw
    // counters stay as they are.
    window = {};
    faces.clear();
    overlays.clear();
    wanted.reset();
    cancelBands();
}

void WindowBackdrop::cancelBands()
{
    // Resetting windowBands also frees its whole-window surface.
    windowBands = {};
    faceBands = {};
}
} // namespace tarvel

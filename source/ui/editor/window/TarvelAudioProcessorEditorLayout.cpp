/*
 * Lays out and paints the editor window. resized asks layoutSections for the section rectangles,
 * fits one title scale per section and hands each section to placeSection. placeSection sizes the
 * section's flip card and its knob row in card coordinates or, while the card does not exist, puts
 * the section's main knobs straight on the editor. paintBackground draws the frame, each section
 * the clip touches and the footer; a section that has a card draws at most its bare panel there.
 * paintCardPanel and backgroundUnder give a turning card the background pixels that lie under it.
 * titleScales, filled in resized, is read back by paintFaceHeader so that face headers use the
 * scale chosen at layout time.
 */
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "ui/editor/window/EditorPainting.h"
#include "ui/components/render/ComponentPicture.h"
#include "ui/components/look/TarvelTheme.h"

#include <algorithm>
#include <utility>

using tarvel::EditorSection;
using tarvel::SectionKind;

namespace
{
// The main knob table's section number for a section kind (SPACE 0, SIGNAL 1, CHARACTER 2, MODULATION 3).
int tableSectionOf (SectionKind kind)
{
    switch (kind)
    {
        case SectionKind::Space:      return 0;
        case SectionKind::Signal:     return 1;
        case SectionKind::Character:  return 2;
        case SectionKind::Modulation: return 3;
        case SectionKind::Shimmer:
        case SectionKind::ShimmerPitch: break;
    }
    // Shimmer and ShimmerPitch have no section in the main knob table and fall through to -1.
    return -1;
}

// The face header rectangles of a card whose section is given, in the card's coordinates, for titles in
// the row's size and narrowing (SCULPT, which the Sculpt view draws, on its own).
std::pair<juce::Rectangle<int>, juce::Rectangle<int>> faceHeaderBounds (const EditorSection& section, bool shimmerLayout,
                                                                        tarvel::SectionTitleScale titleScale)
{
    // The copy gets a zero origin so the hit areas come out in card coordinates; its title is then
    // swapped for the back title so the same helper measures the back header.
    EditorSection local = section;
    local.bounds = section.bounds.withZeroOrigin();
    const auto front = tarvel::sectionTitleHitArea (local, shimmerLayout, titleScale);
    local.title = tarvel::backFaceTitle (section.kind);
    // The SPACE back face keeps the default scale, since its title is drawn by the Sculpt view and
    // not fitted to the row.
    const auto backScale = section.kind == SectionKind::Space ? tarvel::SectionTitleScale() : titleScale;
    return { front, tarvel::sectionTitleHitArea (local, shimmerLayout, backScale) };
}

// Stores the card's layout; a running flip takes new pictures only when something moved.
template <typename Card, size_t N>
void placeFaces (Card& card, const std::array<juce::Rectangle<int>, N>& rects,
                 std::pair<juce::Rectangle<int>, juce::Rectangle<int>> headers)
{
    // The comparison must run before the fields are overwritten; facesChanged is skipped when
    // nothing moved, so a resize to the same layout leaves a running flip's pictures alone.
    const bool moved = card.childBounds != rects || card.frontHeaderBounds != headers.first
                    || card.backHeaderBounds != headers.second;
    card.childBounds = rects;
    card.frontHeaderBounds = headers.first;
    card.backHeaderBounds = headers.second;
    if (moved)
        card.facesChanged();
}
} // namespace

void TarvelAudioProcessorEditor::resized()
{
    // Negative sizes are clamped to zero before the size is stored on the processor.
    processorRef.setEditorSize (std::max (0, getWidth()), std::max (0, getHeight()));
    background.setBounds (getLocalBounds());
    // The header is a fixed 64-pixel strip across the top of the window.
    header.setBounds (0, 0, getWidth(), 64);
    // The footer link rectangle depends on both width and height, so it is worked out again on
    // every resize.
    footerLinkArea = footerLinkBounds();
    // Another engine's layout changes the background at the same size (a new size repaints it anyway), and
    // with it what lies under the cards' corners.
    if (const bool shimmerLayout = isShimmerEngine(); shimmerLayout != backgroundShimmerLayout)
    {
        // The new engine layout is recorded first, so the repaint happens once per engine switch
        // and not on every resize.
        backgroundShimmerLayout = shimmerLayout;
        background.repaint();
        for (auto* card : getCards())
            if (card != nullptr)
                card->repaintPanel();
    }

    // A layout of six sections is the shimmer layout, so layout.count == 6 is what placeSection
    // receives as shimmerLayout.
    const auto layout = tarvel::layoutSections (getLocalBounds(), isShimmerEngine());
    // Kinds missing from this layout keep a default-constructed scale and never a stale one.
    titleScales = {};
    for (const auto& section : layout)
    {
        const auto scale = tarvel::fitSectionTitleRow (layout, section);
        titleScales[(size_t) section.kind] = scale;
        placeSection (section, layout.count == 6, scale);
    }
    // Caption fits are worked out again only after every section has been placed.
    shareKnobCaptions();
}

void TarvelAudioProcessorEditor::shareKnobCaptions()
{
    // The knobs seen side by side (one face of a card) share one caption size and one narrowing.
    const auto share = [theme = lookAndFeel.getTheme()] (std::initializer_list<tarvel::TarvelKnob*> knobs)
    {
        // The pointers are copied into a vector of const pointers, the form fitKnobCaptions takes.
        const std::vector<const tarvel::TarvelKnob*> row (knobs.begin(), knobs.end());
        const auto fit = tarvel::fitKnobCaptions (theme, row);
        for (auto* knob : knobs)
            knob->setCaptionFit (fit);
    };
    // Each call covers one face: mainKnobs[3..7] are the five SPACE knobs that placeSection puts
    // on the Sculpt card; the other groups match the three-, two- and five-knob faces.
    share ({ &mainKnobs[3], &mainKnobs[4], &mainKnobs[5], &mainKnobs[6], &mainKnobs[7] });
    share ({ &mainKnobs[8], &mainKnobs[9], &mainKnobs[10] });
    share ({ &granularKnobs[0], &granularKnobs[1], &granularKnobs[2] });
    share ({ &mainKnobs[0], &mainKnobs[1], &mainKnobs[2] });
    share ({ &textureKnobs[0], &textureKnobs[1], &textureKnobs[2] });
    share ({ &mainKnobs[11], &mainKnobs[12] });
    share ({ &movementKnobs[0], &movementKnobs[1] });
    share ({ &shimmerKnobs[0], &shimmerKnobs[1], &shimmerKnobs[2], &shimmerKnobs[3], &shimmerKnobs[4] });
    share ({ &harmonicsKnobs[0], &harmonicsKnobs[1], &harmonicsKnobs[2], &harmonicsKnobs[3], &harmonicsKnobs[4] });
}

void TarvelAudioProcessorEditor::placeSection (const EditorSection& section, bool shimmerLayout,
                                               tarvel::SectionTitleScale titleScale)
{
    // ShimmerPitch has no knob row: only the shimmer panel is sized from it.
    if (section.kind == SectionKind::ShimmerPitch)
    {
        if (shimmerPanel != nullptr)
            shimmerPanel->setBounds (tarvel::shimmerPanelBounds (section));
        return;
    }

    const auto area = tarvel::sectionKnobArea (section);
    // Knob count per kind: SPACE and SHIMMER 5, MODULATION 2, SIGNAL and CHARACTER 3.
    const int knobCount = section.kind == SectionKind::Space || section.kind == SectionKind::Shimmer ? 5
                        : section.kind == SectionKind::Modulation                                   ? 2
                                                                                                     : 3;
    // The knob area is moved into card coordinates; a section at (400, 80) with its knob area at
    // (420, 120) gives a row starting at (20, 40).
    const auto row = tarvel::layoutKnobRow (area.translated (-section.bounds.getX(), -section.bounds.getY()), knobCount);
    const auto headers = faceHeaderBounds (section, shimmerLayout, titleScale);

    // Copies the first N row rectangles into a fixed array and leaves the rest empty; MODULATION's
    // two knobs leave the third of three slots empty.
    const auto rects = [&row] <size_t N> ()
    {
        std::array<juce::Rectangle<int>, N> r {};
        for (size_t i = 0; i < N && i < row.size(); ++i)
            r[i] = row[i];
        return r;
    };

    switch (section.kind)
    {
        case SectionKind::Space:
            if (sculptCard != nullptr)
            {
                sculptCard->setBounds (section.bounds);
                // The SPACE knobs take the same card-local rectangles that the card's layout
                // stores.
                placeFaces (*sculptCard, rects.operator()<5>(), headers);
                for (size_t i = 0; i < 5; ++i)
                    mainKnobs[3 + i].setBounds (row[i]);
                return;
            }
            break;
        case SectionKind::Shimmer:
            if (harmonicsCard != nullptr)
            {
                // The shimmer and harmonics knobs share each rectangle, one set per face of the
                // card.
                harmonicsCard->setBounds (section.bounds);
                placeFaces (*harmonicsCard, rects.operator()<5>(), headers);
                for (size_t i = 0; i < 5; ++i)
                {
                    shimmerKnobs[i].setBounds (row[i]);
                    harmonicsKnobs[i].setBounds (row[i]);
                }
            }
            // SHIMMER returns even without a card, because no main-knob table section maps to it.
            return;
        case SectionKind::Character:
        case SectionKind::Signal:
        case SectionKind::Modulation:
        {
            auto* card = section.kind == SectionKind::Character ? characterCard.get()
                       : section.kind == SectionKind::Signal    ? signalCard.get()
                                                                : modulationCard.get();
            if (card != nullptr)
            {
                card->setBounds (section.bounds);
                // CHARACTER, SIGNAL and MODULATION cards take three slots plus both header
                // rectangles directly.
                card->setLayout (rects.operator()<3>(), headers.first, headers.second);
                return;
            }
            break;
        }
        case SectionKind::ShimmerPitch:
            return;
    }

    // No card yet: the section's main knobs sit straight on the editor.
    const auto absolute = tarvel::layoutKnobRow (area, knobCount);
    size_t next = 0;
    // Walks the main knob table in order and hands out rectangles to the knobs of this section
    // until the row runs out.
    for (size_t r = 0; r < tarvel::mainKnobSpecs.size(); ++r)
        if (tarvel::mainKnobSpecs[r].section == tableSectionOf (section.kind) && next < absolute.size())
            mainKnobs[r].setBounds (absolute[next++]);
}

void TarvelAudioProcessorEditor::paint (juce::Graphics&)
{
    // The background, a child of its own, paints the whole window.
}

std::array<tarvel::TarvelFlipCard*, 5> TarvelAudioProcessorEditor::getCards() const noexcept
{
    // Entries are null for cards not yet made; prepareTurns steps round-robin through this fixed
    // order.
    return { sculptCard.get(), characterCard.get(), signalCard.get(), modulationCard.get(), harmonicsCard.get() };
}

void TarvelAudioProcessorEditor::placeOnBackground (tarvel::TarvelFlipCard& card, SectionKind kind)
{
    // The card's panel and backdrop are painted by the editor, so the panel matches the background
    // it sits on and the corner radius of its section.
    card.setPanelPainter ([this, &card, kind] (juce::Graphics& g) { paintCardPanel (g, card, kind); });
    card.setBackdrop ([this, &card] (float scale, juce::Point<float> position, juce::Point<int> size)
                      { return backgroundUnder (card, scale, position, size); },
                      sectionCornerOf (kind));
}

void TarvelAudioProcessorEditor::paintCardPanel (juce::Graphics& g, const tarvel::TarvelFlipCard& card, SectionKind kind)
{
    const auto theme = lookAndFeel.getTheme();
    const bool space = kind == SectionKind::Space;
    const auto bounds = card.getLocalBounds().toFloat();
    const auto corner = sectionCornerOf (kind);
    {
        // The background shows only around the panel's opaque inside: there it is left to be painted for
        // what lies under the card while it turns.
        juce::RectangleList<int> rim (card.getBounds());
        // The rim is the card's rectangle in editor coordinates minus the opaque inside of the
        // panel, shifted to the same coordinates.
        for (const auto& inside : tarvel::sectionPanelOpaqueArea (bounds, corner))
            rim.subtract (inside + card.getPosition());
        const juce::Graphics::ScopedSaveState save (g);
        // Moving the origin back by the card's position lets the rim, given in editor coordinates,
        // land on the card.
        g.setOrigin (-card.getPosition());
        background.getPicture().drawArea (g, rim);
    }
    // Each face shows its section's panel over the background (which holds the SPACE and MODULATION panels
    // as well, to show beside a turning card: their antialiased edges are drawn twice, as ever).
    tarvel::drawSectionPanel (g, theme, bounds, corner, space, false, kind != SectionKind::Shimmer);
}

juce::Image TarvelAudioProcessorEditor::backgroundUnder (const tarvel::TarvelFlipCard& card, float scale, juce::Point<float> devicePosition,
                                                        juce::Point<int> size)
{
    // The background lies at the window's origin, the card where it is in the window.
    const auto backgroundPosition = devicePosition - card.getPosition().toFloat() * scale;
    const auto& image = background.getPicture().render (scale, backgroundPosition, juce::RectangleList<int> (card.getBounds()));
    // corner is the pixel offset of the card inside the rendered image; an image that does not
    // cover the whole card area yields an empty image.
    const auto corner = tarvel::picturePositionOf (devicePosition).pixel - tarvel::picturePositionOf (backgroundPosition).pixel;
    const juce::Rectangle<int> area (corner.x, corner.y, size.x, size.y);
    return image.getBounds().contains (area) ? image.getClippedImage (area) : juce::Image();
}

void TarvelAudioProcessorEditor::paintBackground (juce::Graphics& g)
{
    const auto theme = lookAndFeel.getTheme();
    const auto W = (float) getWidth(), H = (float) getHeight();
    tarvel::drawEditorFrame (g, theme, W, H);

    const auto layout = tarvel::layoutSections (getLocalBounds(), isShimmerEngine());
    // Sections with no area, or that lie outside the clip even with a margin of 2 pixels sideways
    // and 4 up and down, are not painted.
    const auto clip = g.getClipBounds();
    for (const auto& section : layout)
        if (section.bounds.getWidth() > 0 && section.bounds.getHeight() > 0 && clip.intersects (section.bounds.expanded (2, 4)))
            paintSection (g, section, layout);

    tarvel::drawEditorFooter (g, theme, W, H);
}

void TarvelAudioProcessorEditor::paintSection (juce::Graphics& g, const EditorSection& section, const tarvel::SectionLayout& layout)
{
    const auto theme = lookAndFeel.getTheme();
    const auto bounds = section.bounds.toFloat();
    // Draws the bare section panel clipped to the section's rectangle.
    const auto clippedPanel = [&] (float corner, bool primary)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (section.bounds);
        tarvel::drawSectionPanel (g, theme, bounds, corner, primary, false, true);
    };

    switch (section.kind)
    {
        // The MODULATION and SPACE panels are still drawn under their cards (corners 8 and 10);
        // the other carded sections draw nothing on the background.
        case SectionKind::Modulation:
            if (modulationCard != nullptr)
                return clippedPanel (8, false);
            break;
        case SectionKind::Space:
            if (sculptCard != nullptr)
                return clippedPanel (10, true);
            break;
        case SectionKind::Shimmer:
            if (harmonicsCard != nullptr)
                return;
            break;
        case SectionKind::Character:
            if (characterCard != nullptr)
                return;
            break;
        case SectionKind::Signal:
            if (signalCard != nullptr)
                return;
            break;
        case SectionKind::ShimmerPitch:
            break;
    }

    // ShimmerPitch is drawn as a strip and gets no title.
    const bool strip = section.kind == SectionKind::ShimmerPitch;
    tarvel::drawSectionPanel (g, theme, bounds, sectionCornerOf (section.kind), section.primary, strip,
                              ! strip && section.kind != SectionKind::Shimmer);
    if (strip)
        return;
    // The title uses the same row scale that resized chose for it.
    const auto style = tarvel::sectionTitleStyle (section.kind, layout.count == 6);
    tarvel::drawSectionTitle (g, theme, tarvel::sectionTitleArea (section.bounds).toFloat(), section.title, section.primary,
                              style.compact, bounds, style.leftPad, style.rightPad,
                              tarvel::fitSectionTitleRow (layout, section));
}

void TarvelAudioProcessorEditor::paintFaceHeader (juce::Graphics& g, juce::Rectangle<float> face, bool back, SectionKind kind)
{
    const auto theme = lookAndFeel.getTheme();
    const bool space = kind == SectionKind::Space;
    if (space && back)
        return; // the Sculpt view draws its own title

    // A temporary section built from the face rectangle lets the title-area helpers measure the
    // header; SPACE counts as primary.
    const EditorSection section { face.toNearestInt(), "", kind, space };
    const auto title = back ? tarvel::backFaceTitle (kind) : tarvel::frontFaceTitle (kind);
    const auto style = tarvel::sectionTitleStyle (kind, isShimmerEngine());
    tarvel::drawSectionTitle (g, theme, tarvel::sectionTitleArea (section.bounds).toFloat(), title, space, style.compact, face,
                              style.leftPad, style.rightPad, titleScales[(size_t) kind]);
}

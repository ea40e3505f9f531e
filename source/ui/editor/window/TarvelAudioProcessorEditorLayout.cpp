#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "ui/editor/window/EditorPainting.h"
#include "ui/editor/header/HeaderPainting.h"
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
    return -1;
}

// The face header rectangles of a card whose section is given, in the card's coordinates, for titles in
// the row's size and narrowing (SCULPT, which the Sculpt view draws, on its own).
std::pair<juce::Rectangle<int>, juce::Rectangle<int>> faceHeaderBounds (const EditorSection& section, bool shimmerLayout,
                                                                        tarvel::SectionTitleScale titleScale)
{
    EditorSection local = section;
    local.bounds = section.bounds.withZeroOrigin();
    const auto front = tarvel::sectionTitleHitArea (local, shimmerLayout, titleScale);
    local.title = tarvel::backFaceTitle (section.kind);
    const auto backScale = section.kind == SectionKind::Space ? tarvel::SectionTitleScale() : titleScale;
    return { front, tarvel::sectionTitleHitArea (local, shimmerLayout, backScale) };
}

// Stores the card's layout; a running flip takes new snapshots only when something moved.
template <typename Card, size_t N>
void placeFaces (Card& card, const std::array<juce::Rectangle<int>, N>& rects,
                 std::pair<juce::Rectangle<int>, juce::Rectangle<int>> headers)
{
    const bool moved = card.childBounds != rects || card.frontHeaderBounds != headers.first
                    || card.backHeaderBounds != headers.second;
    card.childBounds = rects;
    card.frontHeaderBounds = headers.first;
    card.backHeaderBounds = headers.second;
    if (moved)
        card.facesChanged();
}
// Whether the component's paint in its parent is its own paint (a watch of its repaints changes nothing).
bool paintsItself (const juce::Component& c)
{
    const auto* cached = c.getCachedComponentImage();
    return cached == nullptr || dynamic_cast<const tarvel::RepaintWatch*> (cached) != nullptr;
}

// Which of the window's copies a card's face is (the header's panel is another).
int faceCopyId (SectionKind kind, bool back)
{
    return 2 * (int) kind + (back ? 1 : 0);
}

// Whether the shown face's knobs at rest may be copied with the face's copy: nothing between the face
// and the window changes how they are painted.
bool copiesChildrenWithFace (const tarvel::TarvelFlipCard& card, const juce::Component& face)
{
    return paintsItself (face) && paintsItself (card) && ! face.isTransformed() && ! card.isTransformed()
        && face.getAlpha() == 1.0f && card.getAlpha() == 1.0f;
}

// The header's panel, as its copy is drawn.
tarvel::WindowBackdrop::Painter headerPanelPainter (const juce::Component& header)
{
    const auto w = (float) header.getWidth(), h = (float) header.getHeight();
    return [w, h] (juce::Graphics& hg) { tarvel::drawHeaderPanel (hg, w, h); };
}
} // namespace

void TarvelAudioProcessorEditor::resized()
{
    const tarvel::ScopedTheme theme (lookAndFeel.getTheme());
    processorRef.setEditorSize (std::max (0, getWidth()), std::max (0, getHeight()));
    header.setBounds (0, 0, getWidth(), 64);

    const auto layout = tarvel::layoutSections (getLocalBounds(), isShimmerEngine());
    titleScales = {};
    for (const auto& section : layout)
    {
        const auto scale = tarvel::fitSectionTitleRow (layout, section);
        titleScales[(size_t) section.kind] = scale;
        placeSection (section, layout.count == 6, scale);
    }
    shareKnobCaptions();
}

void TarvelAudioProcessorEditor::shareKnobCaptions()
{
    // The knobs seen side by side (one face of a card) share one caption size and one narrowing.
    const auto share = [] (std::initializer_list<tarvel::TarvelKnob*> knobs)
    {
        const std::vector<const tarvel::TarvelKnob*> row (knobs.begin(), knobs.end());
        const auto fit = tarvel::fitKnobCaptions (row);
        for (auto* knob : knobs)
            knob->setCaptionFit (fit);
    };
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
    if (section.kind == SectionKind::ShimmerPitch)
    {
        if (shimmerPanel != nullptr)
            shimmerPanel->setBounds (tarvel::shimmerPanelBounds (section));
        return;
    }

    const auto area = tarvel::sectionKnobArea (section);
    const int knobCount = section.kind == SectionKind::Space || section.kind == SectionKind::Shimmer ? 5
                        : section.kind == SectionKind::Modulation                                   ? 2
                                                                                                     : 3;
    const auto row = tarvel::layoutKnobRow (area.translated (-section.bounds.getX(), -section.bounds.getY()), knobCount);
    const auto headers = faceHeaderBounds (section, shimmerLayout, titleScale);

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
                placeFaces (*sculptCard, rects.operator()<5>(), headers);
                for (size_t i = 0; i < 5; ++i)
                    mainKnobs[3 + i].setBounds (row[i]);
                return;
            }
            break;
        case SectionKind::Shimmer:
            if (harmonicsCard != nullptr)
            {
                harmonicsCard->setBounds (section.bounds);
                placeFaces (*harmonicsCard, rects.operator()<5>(), headers);
                for (size_t i = 0; i < 5; ++i)
                {
                    shimmerKnobs[i].setBounds (row[i]);
                    harmonicsKnobs[i].setBounds (row[i]);
                }
            }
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
    for (size_t r = 0; r < tarvel::mainKnobSpecs.size(); ++r)
        if (tarvel::mainKnobSpecs[r].section == tableSectionOf (section.kind) && next < absolute.size())
            mainKnobs[r].setBounds (absolute[next++]);
}

void TarvelAudioProcessorEditor::paint (juce::Graphics& g)
{
    // Where the editor is a window of its own (no parent to paint it through its themed painting),
    // its own paint comes first and its children paint after it in the same pass.
    tarvel::currentTheme = lookAndFeel.getTheme();
    paintingWindow = true;
    windowCopied = false;
    copiedComponents.clear();
    windowKey = { getWidth(), getHeight(), g.getInternalContext().getPhysicalPixelScaleFactor(), tarvel::isLightTheme(),
                  isShimmerEngine() };
    footerLinkArea = footerLinkBounds();

    // While a card turns, the window below it is not the one held.
    const auto cards = { static_cast<tarvel::TarvelFlipCard*> (sculptCard.get()), static_cast<tarvel::TarvelFlipCard*> (characterCard.get()),
                         static_cast<tarvel::TarvelFlipCard*> (signalCard.get()), static_cast<tarvel::TarvelFlipCard*> (modulationCard.get()),
                         static_cast<tarvel::TarvelFlipCard*> (harmonicsCard.get()) };
    const bool turning = std::any_of (cards.begin(), cards.end(), [] (const auto* card) { return card != nullptr && card->animating; });
    const bool held = backdrop.prepareWindow (g, windowKey);
    if (turning || ! held)
    {
        // Until the window's pixels are drawn, in messages of their own, the window is drawn as vectors.
        if (! held && backdrop.getWantedWindow().has_value())
            copiesWork.triggerAsyncUpdate();
        return paintWindowVectors (g, true);
    }

    windowCopied = true;
    const juce::Graphics::ScopedSaveState save (g);
    // Each shown card copies its face over the window's pixels, and the header its panel (where the held
    // pixels are black: they are drawn as the vector window is, without what is covered).
    for (const auto* card : cards)
        if (card != nullptr && card->isVisible())
            g.excludeClipRegion (card->getBounds());
    if (header.isVisible())
        g.excludeClipRegion (header.getBounds());
    if (! g.isClipEmpty())
        backdrop.drawWindow (g);
}

bool TarvelAudioProcessorEditor::copyHeaderPanel (juce::Graphics& g)
{
    if (! (paintingWindow && windowCopied))
        return false;
    return backdrop.drawFace (g, windowKey, headerPanelCopy, header.getBounds(), headerPanelPainter (header));
}

void TarvelAudioProcessorEditor::paintOverChildren (juce::Graphics&)
{
    paintingWindow = false;
    windowCopied = false;
    copiedComponents.clear();
}

void TarvelAudioProcessorEditor::paintBelowChildren (juce::Graphics& g)
{
    const juce::ScopedValueSetter<bool> painting (paintingWindow, paintingWindow), copied (windowCopied, windowCopied);
    auto components = std::exchange (copiedComponents, {}); // the paint clears them
    paint (g);
    copiedComponents = std::move (components);
}

bool TarvelAudioProcessorEditor::hasCopied (const juce::Component& component) const
{
    return paintingWindow && ! drawingComponentCopy
        && std::find (copiedComponents.begin(), copiedComponents.end(), &component) != copiedComponents.end();
}

bool TarvelAudioProcessorEditor::prepareCopyOverFace (juce::Component& component, const tarvel::TarvelFlipCard& card,
                                                      const juce::Component& face, int faceId)
{
    const auto* copyable = dynamic_cast<const tarvel::CopyablePaint*> (&component);
    const auto state = copyable != nullptr ? copyable->copyState() : std::nullopt;
    if (! state.has_value() || ! component.isVisible() || component.isTransformed() || ! paintsItself (component)
        || ! face.getLocalBounds().contains (component.getBounds()))
        return false;

    // Copied with the face, before the face's other children paint: none of those painted before it may
    // reach into it, and nothing opaque above it may cut its clip.
    const auto bounds = component.getBounds();
    for (const auto* sibling : face.getChildren())
    {
        if (sibling == &component)
            break;
        if (sibling->isVisible() && sibling->getBounds().intersects (bounds))
            return false;
    }
    const auto coveredAbove = [] (const juce::Component& c, juce::Rectangle<int> area)
    {
        const auto& siblings = c.getParentComponent()->getChildren();
        for (auto i = siblings.indexOf (const_cast<juce::Component*> (&c)) + 1; i > 0 && i < siblings.size(); ++i)
            if (const auto* s = siblings.getUnchecked (i); s->isOpaque() && s->isVisible() && ! s->isTransformed()
                                                           && s->getBounds().intersects (area))
                return true;
        return false;
    };
    const auto inCard = bounds + face.getPosition();
    const auto inWindow = inCard + card.getPosition();
    if (coveredAbove (component, bounds) || coveredAbove (face, inCard) || coveredAbove (card, inWindow))
        return false;

    return backdrop.prepareOverlay (windowKey, faceId, &component, inWindow, *state,
                                    [this, &component, &face, &card] (juce::Graphics& cg)
                                    {
                                        // The steps a paint of the window takes down to the component.
                                        const juce::ScopedValueSetter<bool> drawing (drawingComponentCopy, true);
                                        for (const auto* c : std::initializer_list<const juce::Component*> { &card, &face, &component })
                                        {
                                            cg.reduceClipRegion (c->getBounds());
                                            cg.setOrigin (c->getPosition());
                                        }
                                        component.paintEntireComponent (cg, false);
                                    });
}

void TarvelAudioProcessorEditor::prepareCopiesStep()
{
    // The window as the last paint found it: once its size, layout or theme changed, the work waits for
    // the next paint (which asks for the new window's pixels).
    const tarvel::ScopedTheme theme (lookAndFeel.getTheme());
    auto key = backdrop.getWantedWindow().value_or (windowKey);
    if (key.width != getWidth() || key.height != getHeight() || key.light != tarvel::isLightTheme()
        || key.shimmerLayout != isShimmerEngine())
    {
        backdrop.cancelBands();
        return;
    }

    using Progress = tarvel::WindowBackdrop::Progress;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto elapsed = [start] { return juce::Time::getMillisecondCounterHiRes() - start; };
    const auto later = [this] { copiesWork.triggerAsyncUpdate(); };
    if (! backdrop.holdsWindow (key))
    {
        const auto made = backdrop.prepareWindowFor (key, copiesStepBudgetMs, [this] (juce::Graphics& wg, juce::Rectangle<int> rows)
                                                     { paintWindowCopyRows (wg, rows); });
        if (made == Progress::partial)
            return later();
        if (made == Progress::impossible)
            return;
    }
    windowKey = key;

    // The faces a card turns to first, then the faces shown and the header's panel: each with its knobs.
    struct Wanted
    {
        tarvel::TarvelFlipCard* card;
        SectionKind kind;
        bool back;
    };
    std::vector<Wanted> wanted;
    const std::pair<tarvel::TarvelFlipCard*, SectionKind> cards[] = {
        { sculptCard.get(), SectionKind::Space },         { characterCard.get(), SectionKind::Character },
        { signalCard.get(), SectionKind::Signal },        { modulationCard.get(), SectionKind::Modulation },
        { harmonicsCard.get(), SectionKind::Shimmer }
    };
    for (const auto& [card, kind] : cards)
        if (card != nullptr && card->isVisible() && (card->animating || card->isPreparingTurn()))
            wanted.push_back ({ card, kind, ! card->showingBack });
    for (const auto& [card, kind] : cards)
        if (card != nullptr && card->isVisible() && ! card->animating)
            wanted.push_back ({ card, kind, card->showingBack });

    for (const auto& [card, kind, back] : wanted)
    {
        if (elapsed() >= 0.5 * copiesStepBudgetMs)
            return later();
        const int id = faceCopyId (kind, back);
        const auto face = card->getLocalBounds().toFloat();
        const auto origin = card->getPosition();
        const auto made = backdrop.prepareFaceFor (key, id, card->getBounds(), copiesStepBudgetMs - elapsed(),
                                                   [this, face, back, kind, origin] (juce::Graphics& fg)
                                                   { paintFaceVectors (fg, face, back, kind, origin); });
        if (made == Progress::partial)
            return later();
        auto& shownFace = back ? card->backFace : card->frontFace;
        if (made != Progress::held || ! copiesChildrenWithFace (*card, shownFace))
            continue;
        for (auto* child : shownFace.getChildren())
        {
            // A knob's copy is drawn whole (a few milliseconds at scale 2): begun early in a message only.
            if (elapsed() >= 0.25 * copiesStepBudgetMs)
                return later();
            prepareCopyOverFace (*child, *card, shownFace, id);
        }
    }
    if (header.isVisible()
        && (elapsed() >= 0.5 * copiesStepBudgetMs
            || backdrop.prepareFaceFor (key, headerPanelCopy, header.getBounds(), copiesStepBudgetMs - elapsed(),
                                        headerPanelPainter (header))
                   == Progress::partial))
        return later();
}

void TarvelAudioProcessorEditor::paintWindowVectors (juce::Graphics& g, bool skipCovered, bool asAtRest,
                                                     std::optional<juce::Rectangle<int>> deviceRows)
{
    const auto W = (float) getWidth(), H = (float) getHeight();
    // The band's clip in device pixels (under a scale of 2 through its exact inverse), cut from the clip
    // the whole paint has at that point: the renderer draws some edges a level apart where its clip was
    // split by areas cut out elsewhere, and a band cut first would not have the splits.
    const auto clipToRows = [&g, &deviceRows]
    {
        if (! deviceRows.has_value())
            return;
        const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        if (scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (1.0f / scale));
        g.reduceClipRegion (*deviceRows);
        if (scale != 1.0f)
            g.addTransform (juce::AffineTransform::scale (scale));
    };

    // A card showing a face paints an opaque panel over its whole inside, and so does the header's
    // panel: nothing below them is seen.
    const auto skipCoveredAreas = [this, &g, skipCovered, asAtRest]
    {
        if (! skipCovered)
            return;
        const auto skipBelow = [&g, asAtRest] (const juce::Component* card, bool animating, float corner)
        {
            if (card != nullptr && card->isVisible() && (asAtRest || ! animating))
                for (const auto& covered : tarvel::sectionPanelOpaqueArea (card->getBounds().toFloat(), corner))
                    g.excludeClipRegion (covered);
        };
        if (sculptCard != nullptr)
            skipBelow (sculptCard.get(), sculptCard->animating, 10);
        for (auto* card : { characterCard.get(), signalCard.get(), modulationCard.get() })
            if (card != nullptr)
                skipBelow (card, card->animating, 8);
        if (harmonicsCard != nullptr)
            skipBelow (harmonicsCard.get(), harmonicsCard->animating, 8);
        if (header.isVisible())
            for (const auto& covered : tarvel::headerPanelOpaqueArea ((float) header.getWidth(), (float) header.getHeight()))
                g.excludeClipRegion (covered + header.getPosition());
    };

    {
        juce::Graphics::ScopedSaveState save (g);
        skipCoveredAreas();
        clipToRows();
        tarvel::drawEditorFrameFace (g, W, H);
    }
    {
        // The outline runs along the window's edge, clear of the cards, and where the header covers its
        // inner lines the header paints over them: it is drawn without the skipped areas, whose holes would
        // only cost time for each of its strokes.
        juce::Graphics::ScopedSaveState save (g);
        clipToRows();
        tarvel::drawEditorFrameOutline (g, W, H);
    }
    skipCoveredAreas();
    clipToRows();

    const auto layout = tarvel::layoutSections (getLocalBounds(), isShimmerEngine());
    const auto clip = g.getClipBounds();
    for (const auto& section : layout)
        if (section.bounds.getWidth() > 0 && section.bounds.getHeight() > 0 && clip.intersects (section.bounds.expanded (2, 4)))
            paintSection (g, section, layout, asAtRest);

    tarvel::drawEditorFooter (g, W, H);
}

void TarvelAudioProcessorEditor::paintSection (juce::Graphics& g, const EditorSection& section,
                                               const tarvel::SectionLayout& layout, bool asAtRest)
{
    const auto bounds = section.bounds.toFloat();
    // The panel below a card, seen while the card turns, is its face's panel: copied from the same pixels,
    // drawn where the card's face is.
    const auto clippedPanel = [&] (const tarvel::TarvelFlipCard& card, float corner, bool primary)
    {
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (section.bounds);
        if (asAtRest || ! card.animating)
            return panelCache.draw (g, { bounds, corner, primary, false, true });
        g.setOrigin (section.bounds.getPosition());
        panelCache.draw (g, { section.bounds.withZeroOrigin().toFloat(), corner, primary, false, true },
                         section.bounds.getPosition());
    };

    switch (section.kind)
    {
        case SectionKind::Modulation:
            if (modulationCard != nullptr)
                return clippedPanel (*modulationCard, 8, false);
            break;
        case SectionKind::Space:
            if (sculptCard != nullptr)
                return clippedPanel (*sculptCard, 10, true);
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

    const bool strip = section.kind == SectionKind::ShimmerPitch;
    panelCache.draw (g, { bounds, section.primary ? 10.0f : 8.0f, section.primary, strip,
                          ! strip && section.kind != SectionKind::Shimmer });
    if (strip)
        return;
    const auto style = tarvel::sectionTitleStyle (section.kind, layout.count == 6);
    tarvel::drawSectionTitle (g, tarvel::sectionTitleArea (section.bounds).toFloat(), section.title, section.primary,
                              style.compact, bounds, style.leftPad, style.rightPad,
                              tarvel::fitSectionTitleRow (layout, section));
}

void TarvelAudioProcessorEditor::paintFaceHeader (juce::Graphics& g, juce::Rectangle<float> face, bool back, SectionKind kind)
{
    const bool space = kind == SectionKind::Space;
    const tarvel::TarvelFlipCard* card = nullptr;
    switch (kind)
    {
        case SectionKind::Space:      card = sculptCard.get(); break;
        case SectionKind::Shimmer:    card = harmonicsCard.get(); break;
        case SectionKind::Character:  card = characterCard.get(); break;
        case SectionKind::Signal:     card = signalCard.get(); break;
        case SectionKind::Modulation: card = modulationCard.get(); break;
        case SectionKind::ShimmerPitch: break;
    }
    // A face is drawn where its card sits in the window, or alone into a flip's snapshot.
    const bool inWindow = card != nullptr && ! card->isTakingSnapshots();
    const auto origin = inWindow ? card->getPosition() : juce::Point<int>();
    const auto paintVectors = [this, face, back, kind, origin] (juce::Graphics& fg) { paintFaceVectors (fg, face, back, kind, origin); };
    // Over the window's pixels copied in this paint, the face's own copy lies on the same pixels below.
    if (inWindow && windowCopied && paintingWindow && ! card->animating && face == card->getLocalBounds().toFloat())
    {
        const juce::Graphics::ScopedSaveState save (g);
        // The Sculpt view's graph covers what lies below it with its opaque background: each new frame of
        // the spectrum repaints the graph, and copies of the face only around it. Not in the last column of
        // the clip, where the renderer fills a shape that crosses it a level short of opaque.
        if (space && back && sculptView != nullptr && sculptView->isVisible() && sculptView->getParentComponent() == &card->backFace)
        {
            const auto clip = g.getClipBounds().withTrimmedRight (1);
            for (const auto& covered : tarvel::sectionPanelOpaqueArea (sculptView->getLayout().graphBounds
                                                                          + sculptView->getPosition().toFloat(), 4))
                g.excludeClipRegion (covered.getIntersection (clip));
        }
        const int id = faceCopyId (kind, back);
        if (g.isClipEmpty())
            return;
        if (backdrop.prepareFace (g, windowKey, id, card->getBounds(), paintVectors))
        {
            // The face's copy with the copies of its knobs at rest, each pixel copied once.
            const auto& shownFace = back ? card->backFace : card->frontFace;
            const auto faceOrigin = card->getPosition() + shownFace.getPosition();
            const auto firstCopied = copiedComponents.size();
            if (copiesChildrenWithFace (*card, shownFace))
                for (auto* child : shownFace.getChildren())
                    if (g.clipRegionIntersects (child->getBounds()) && prepareCopyOverFace (*child, *card, shownFace, id))
                        copiedComponents.push_back (child);
            {
                const juce::Graphics::ScopedSaveState saveFace (g);
                for (auto i = firstCopied; i < copiedComponents.size(); ++i)
                    g.excludeClipRegion (copiedComponents[i]->getBounds());
                if (! g.isClipEmpty())
                    backdrop.copyFace (g, id, faceOrigin);
            }
            for (auto i = firstCopied; i < copiedComponents.size(); ++i)
                backdrop.copyOverlay (g, copiedComponents[i], faceOrigin);
            return;
        }
    }
    paintVectors (g);
}

void TarvelAudioProcessorEditor::paintFaceVectors (juce::Graphics& g, juce::Rectangle<float> face, bool back, SectionKind kind,
                                                   juce::Point<int> origin)
{
    ++faceVectorDraws;
    const bool space = kind == SectionKind::Space;
    panelCache.draw (g, { face, space ? 10.0f : 8.0f, space, false, kind != SectionKind::Shimmer }, origin);
    if (space && back)
        return; // the Sculpt view draws its own title

    const EditorSection section { face.toNearestInt(), "", kind, space };
    const auto title = back ? tarvel::backFaceTitle (kind) : tarvel::frontFaceTitle (kind);
    const auto style = tarvel::sectionTitleStyle (kind, isShimmerEngine());
    tarvel::drawSectionTitle (g, tarvel::sectionTitleArea (section.bounds).toFloat(), title, space, style.compact, face,
                              style.leftPad, style.rightPad, titleScales[(size_t) kind]);
}

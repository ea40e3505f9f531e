/*
 * Keeps the editor in step with the processor and runs its periodic work. changeListenerCallback
 * reacts to broadcasts from the processor or its preset library: it turns each flip card to the
 * face its UI flag bit asks for, updates the header and calls syncFromProcessor, which brings lock
 * marks in line and refreshes only the cards holding a changed mark. timerCallback drives the
 * Sculpt view's visibility and the freeze display, then prepareTurns, which paints at most one
 * card's hidden face or the background under it per tick while the window rests; areTurnsReady
 * asks the same questions without painting. The rest handles preset lists, the context help
 * window, theme turning, the footer link and clicks on section titles.
 */
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "state/ParameterIDs.h"
#include "ui/components/shimmer/FollowState.h"
#include "ui/components/shimmer/TarvelFollowModeSegmented.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/render/ComponentPicture.h"
#include "ui/components/look/MakerLink.h"
#include "ui/editor/window/UiPreferences.h"

#include <algorithm>
#include <vector>

using tarvel::SectionKind;

namespace
{
// Brings a knob's lock mark in line with the processor's list; repaints only on a change, and says whether
// there was one.
bool syncLock (tarvel::TarvelKnob& knob, bool locked)
{
    if (knob.locked == locked)
        return false;
    knob.locked = locked;
    knob.repaint();
    return true;
}

// Shows the face the flag asks for unless the card already shows it or is turning to it.
template <typename Card>
void showFace (Card* card, bool back)
{
    if (card == nullptr)
        return;
    // target is the face the card ends on: a running flip is heading to the opposite of
    // showingBack, so a card animating with showingBack true is turning to the front and a request
    // for the front changes nothing.
    const bool target = card->animating ? ! card->showingBack : card->showingBack;
    if (target != back)
        card->setShowingBack (back);
}

template <typename Card>
void refreshFaces (Card* card)
{
    if (card != nullptr)
        card->refreshFaces();
}

// A card's faces are refreshed (and a running flip's pictures taken again) only when a lock mark on them
// changed: a refresh that changes nothing on a card leaves its flip alone.
void refreshFacesOf (tarvel::TarvelFlipCard* card, const std::vector<const juce::Component*>& changed)
{
    // isParentOf checks the whole ancestry, so a changed knob anywhere inside the card counts.
    if (card != nullptr && std::any_of (changed.begin(), changed.end(), [card] (auto* c) { return card->isParentOf (c); }))
        card->refreshFaces();
}
} // namespace

bool TarvelAudioProcessorEditor::sculptFaceOnScreen()
{
    // Shown all the way up to the window; whether the window is minimised is a question to the window
    // system (a round trip to the X server on Linux), asked when the face comes up and then every 15th
    // tick (half a second) while it stays up.
    const juce::Component* top = nullptr;
    // Walks up from the card to the top; any hidden ancestor hides the face.
    for (const juce::Component* c = sculptCard.get(); c != nullptr; c = c->getParentComponent())
    {
        if (! c->isVisible())
            return sculptFaceWasUp = false;
        top = c;
    }
    auto* peer = top != nullptr ? top->getPeer() : nullptr;
    if (peer == nullptr)
        return sculptFaceWasUp = false;
    // The minimised state is asked again when the face has just come up, when the window's peer is
    // a different one, or after 15 ticks; otherwise the cached answer stands.
    if (! sculptFaceWasUp || peer != minimisedPeer || ++ticksSinceMinimisedCheck >= 15)
    {
        minimisedPeer = peer;
        windowMinimised = peer->isMinimised();
        ticksSinceMinimisedCheck = 0;
    }
    sculptFaceWasUp = true;
    return ! windowMinimised;
}

void TarvelAudioProcessorEditor::timerCallback()
{
    updateContextHelpWindow();

    if (sculptView != nullptr && sculptCard != nullptr)
    {
        // The face counts as up only once the back is shown and no flip is running; clearing
        // sculptFaceWasUp forces a fresh minimise check when it comes up again.
        const bool faceUp = sculptCard->showingBack && ! sculptCard->animating;
        if (! faceUp)
            sculptFaceWasUp = false;
        const bool inUse = faceUp && sculptFaceOnScreen();
        sculptView->setSculptVisible (inUse);
        sculptView->refresh (false);
    }

    showFreezeState();
    prepareTurns();
}

bool TarvelAudioProcessorEditor::prepareBackgroundUnder (tarvel::TarvelFlipCard& card, bool paint)
{
    auto& picture = background.getPicture();
    // A painted scale of zero or below means the picture has never been painted.
    if (picture.getPaintedScale() <= 0.0f)
        return false; // not painted yet: where its pixels go is not known
    const juce::RectangleList<int> under (card.getBounds());
    if (picture.isUpToDate (picture.getPaintedScale(), picture.getPaintedPosition(), under))
        return false;
    // With paint false the call only reports whether work is pending, as areTurnsReady needs.
    if (paint)
        picture.render (picture.getPaintedScale(), picture.getPaintedPosition(), under);
    return true;
}

void TarvelAudioProcessorEditor::prepareTurns()
{
    // At rest (the same size as at the last tick, no card turning), what a card's turn starts from is painted
    // where it is not up to date: its face that is not shown, then the background under it; one of them a
    // tick, so that each tick stays short.
    const auto size = getLocalBounds().getBottomRight();
    const bool resting = size == sizeAtLastTick;
    sizeAtLastTick = size;
    const auto cards = getCards();
    if (! resting || std::any_of (cards.begin(), cards.end(), [] (const auto* card) { return card != nullptr && card->animating; }))
        return;
    for (size_t i = 0; i < cards.size(); ++i)
    {
        // The search starts at nextCardToPrepare and then moves past the card that got work: with
        // the start at 3 and work found at i = 2, card 0 is prepared and the next tick starts at
        // 1.
        auto* card = cards[(nextCardToPrepare + i) % cards.size()];
        // The background is only painted when the hidden face had nothing to do, keeping each tick
        // to one job.
        if (card != nullptr && card->isVisible() && (card->prepareFaceNotShown() || prepareBackgroundUnder (*card, true)))
        {
            nextCardToPrepare = (nextCardToPrepare + i + 1) % cards.size();
            return;
        }
    }
}

bool TarvelAudioProcessorEditor::areTurnsReady()
{
    for (auto* card : getCards())
        if (card != nullptr && card->isVisible() && (! card->isFaceNotShownReady() || prepareBackgroundUnder (*card, false)))
            return false;
    return true;
}

void TarvelAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Another instance on the same library changed a preset, a favourite or a rating.
    if (source == static_cast<juce::ChangeBroadcaster*> (&processorRef.getPresetLibrary()))
    {
        refreshPresetLists (false);
        return;
    }
    // Only the processor's own broadcasts go on from here.
    if (source != static_cast<juce::ChangeBroadcaster*> (&processorRef))
        return;

    updateContextHelpWindow();

    const int faceFlags = processorRef.getUiFlagBits();
    // Each UiFlag is one bit of the flag word.
    const auto flag = [faceFlags] (tarvel::UiFlag f) { return (faceFlags & (1 << (int) f)) != 0; };
    showFace (sculptCard.get(), flag (tarvel::SpaceShowsSculpt));
    if (sculptView != nullptr)
        sculptView->refresh (false);
    showFace (harmonicsCard.get(), flag (tarvel::ShimmerShowsHarmonics));
    showFace (characterCard.get(), flag (tarvel::CharacterShowsGranular));
    showFace (signalCard.get(), flag (tarvel::SignalShowsTexture));
    showFace (modulationCard.get(), flag (tarvel::ModulationShowsMovement));

    header.setEngineId (processorRef.getCurrentEngineId());
    showRestoredPreset();
    showFreezeState();

    updateEngineVisibility (false);
    syncFromProcessor();
}

void TarvelAudioProcessorEditor::syncFromProcessor()
{
    const auto isLocked = [this] (const juce::String& id) { return processorRef.isParameterLocked (id); };
    std::vector<const juce::Component*> changed; // the controls whose lock mark changed
    // Knob i is matched to spec i, and each knob whose mark changed is recorded.
    const auto syncGroup = [&isLocked, &changed] (auto& knobs, const auto& specs)
    {
        for (size_t i = 0; i < knobs.size(); ++i)
            if (syncLock (knobs[i], isLocked (specs[i].parameterId)))
                changed.push_back (&knobs[i]);
    };

    syncGroup (mainKnobs, tarvel::mainKnobSpecs);
    syncGroup (shimmerKnobs, tarvel::shimmerKnobSpecs);
    syncGroup (granularKnobs, tarvel::granularKnobSpecs);
    // Each card is refreshed right after its own group is synced; the changed list keeps growing,
    // but isParentOf limits each refresh to the card's own children.
    refreshFacesOf (characterCard.get(), changed);
    syncGroup (textureKnobs, tarvel::textureKnobSpecs);
    refreshFacesOf (signalCard.get(), changed);
    syncGroup (movementKnobs, tarvel::movementKnobSpecs);
    refreshFacesOf (modulationCard.get(), changed);
    syncGroup (harmonicsKnobs, tarvel::harmonicsKnobSpecs);
    refreshFacesOf (harmonicsCard.get(), changed);

    if (sculptView != nullptr)
    {
        const bool locked = isLocked (tarvel::ParamIDs::sculptEnabled);
        if (sculptView->sculptLocked != locked)
        {
            sculptView->sculptLocked = locked;
            sculptView->repaint (sculptView->getLayout().titleBounds);
            changed.push_back (sculptView.get());
        }
    }
    // The Sculpt card is refreshed last, so both its SPACE knobs and the Sculpt view's mark are
    // taken into account.
    refreshFacesOf (sculptCard.get(), changed);
    if (sculptView != nullptr)
        sculptView->refresh (false);

    if (shimmerPanel != nullptr)
        shimmerPanel->repaint();
}

void TarvelAudioProcessorEditor::refreshPresetLists (bool rescan)
{
    auto& store = processorRef.getUserPresetStore();
    if (rescan)
        processorRef.getPresetLibrary().refresh();

    // The snapshot of names and files is rebuilt only when the store's change count or preset
    // count differs from what was shown.
    if (store.getListsChangeCount() != shownUserPresetLists || shownUserPresetFiles.size() != store.getNumPresets())
    {
        shownUserPresetLists = store.getListsChangeCount();
        shownUserPresetNames = store.getPresetNames();
        shownUserPresetFiles.clearQuick();
        for (int i = 0; i < store.getNumPresets(); ++i)
            shownUserPresetFiles.add (store.getPresetFile (i));
    }

    header.setLibraryStatus (processorRef.getPresetLibrary().getStatus());
    header.setPresetLists ({ store.getPresetNames(), processorRef.getUserPresetInfos(),
                             processorRef.getFavoriteFactoryPresetNames(), processorRef.getFavoriteUserPresetNames(),
                             processorRef.getFactoryPresetRatings(), processorRef.getUserPresetRatings() });
}

int TarvelAudioProcessorEditor::listedUserPresetIndex (int shownIndex) const
{
    // A shown index maps back to the store only if the name still exists there and still refers to
    // the same file; otherwise -1.
    if (! juce::isPositiveAndBelow (shownIndex, shownUserPresetNames.size()))
        return -1;
    const auto& store = processorRef.getUserPresetStore();
    const int index = store.indexOfPreset (shownUserPresetNames[shownIndex]);
    return index >= 0 && store.getPresetFile (index) == shownUserPresetFiles[shownIndex] ? index : -1;
}

void TarvelAudioProcessorEditor::showRestoredPreset()
{
    // A host state restore sets the current preset to the one the state was at: the header shows it.
    const int restores = processorRef.getPresetRestoreCount();
    // The header is updated once per change of the restore count.
    if (restores == shownPresetRestores)
        return;
    shownPresetRestores = restores;

    if (const auto name = processorRef.getCurrentUserPresetName(); name.isNotEmpty())
        header.setUserPreset (name, processorRef.getCurrentEngineId());
    else
        header.setFactoryPresetIndex (processorRef.getCurrentFactoryPresetIndex());
}

void TarvelAudioProcessorEditor::updateContextHelpWindow()
{
    const bool on = processorRef.isContextHelpEnabled();
    header.setContextHelpShown (on);

    bool legacy = false;
    // An older follow state keeps the help window alive even while context help is off.
    if (shimmerPanel != nullptr && isShimmerEngine())
    {
        const auto state = shimmerPanel->getFollowModeControl().getFollowState();
        legacy = tarvel::isLegacyFollowState (state);
    }

    if (! on && ! legacy)
    {
        contextHelpWindow.reset();
        return;
    }

    if (contextHelpWindow == nullptr)
    {
        // The window is created once and kept until both reasons for it are gone.
        contextHelpWindow = std::make_unique<tarvel::TarvelContextHelpWindow> (this, this, tarvel::isLegacyFollowControl);
        contextHelpWindow->contextHelpEnabled = on;
        contextHelpWindow->showingLegacyFollowTip = false;
        contextHelpWindow->setName ("tarvelContextHelpTooltip");
        contextHelpWindow->setInterceptsMouseClicks (false, false);
    }

    if (on != contextHelpWindow->contextHelpEnabled)
    {
        contextHelpWindow->contextHelpEnabled = on;
        // Turning help off hides the tip unless it is the older-follow-state tip.
        if (! on && ! contextHelpWindow->showingLegacyFollowTip)
            contextHelpWindow->hideTip();
    }
}

void TarvelAudioProcessorEditor::toggleContextHelp()
{
    // The pointer is checked after the processor call, so the window is not updated for an editor
    // that is gone.
    const juce::Component::SafePointer<TarvelAudioProcessorEditor> safe (this);
    processorRef.setContextHelpEnabled (! processorRef.isContextHelpEnabled());
    if (safe != nullptr)
        updateContextHelpWindow();
}

void TarvelAudioProcessorEditor::toggleTheme()
{
    // This window's own theme turns over; other windows keep theirs.
    const tarvel::Theme turned (! lookAndFeel.getTheme().isLight());
    lookAndFeel.setTheme (turned);
    shareKnobCaptions(); // the light theme narrows captions where the dark one may not
    tarvel::saveUiPreferences (turned.isLight());

    // Everything in the window is painted again, every buffered picture with it.
    sendLookAndFeelChange();
    // Turning the theme also paints each card's buffered face pictures again.
    refreshFaces (characterCard.get());
    refreshFaces (signalCard.get());
    refreshFaces (modulationCard.get());
    refreshFaces (harmonicsCard.get());
    refreshFaces (sculptCard.get());
    if (sculptView != nullptr)
        sculptView->refresh (false);
}

juce::Rectangle<int> TarvelAudioProcessorEditor::footerLinkBounds() const
{
    const int W = getWidth(), H = getHeight();
    if (W <= 0 || H <= 0)
        return {};

    // f is the footer height (3% of the window height, at least 12), m the side margin (1% of the
    // width, at least 10), and the font 46% of f, clamped to 9–12; for 900×600 this gives f = 18,
    // m = 10 and font 9.
    const int f = std::max (12, juce::roundToInt ((float) H * 0.03f));
    const int m = std::max (10, juce::roundToInt ((float) W * 0.01f));
    const int fontHeight = juce::roundToInt (juce::jlimit (9.0f, 12.0f, (float) f * 0.46f));
    // The link text width is measured again only when the font height changes.
    if (fontHeight != linkFontHeight)
    {
        linkTextWidth = tarvel::textWidth (tarvel::makeCaptionFont ((float) fontHeight), tarvel::makerWebDomain);
        linkFontHeight = fontHeight;
    }
    const int tw = linkTextWidth;

    // Right-aligned link: for W 900, m 10 and text width 80, x = 806, y = 585 and the rectangle is
    // 88 × 12.
    const int x = std::max (m, W - m - std::max (1, tw) - 4);
    const int y = H - f + f / 6;
    return { x, y, std::max (1, std::min (W - m + 4, W) - x), std::max (1, f - 2 * (f / 6)) };
}

void TarvelAudioProcessorEditor::mouseMove (const juce::MouseEvent& e)
{
    footerLinkArea = footerLinkBounds();
    // The hand cursor also shows over every section title except the ShimmerPitch strip.
    bool over = footerLinkArea.contains (e.getPosition());
    const auto layout = tarvel::layoutSections (getLocalBounds(), isShimmerEngine());
    for (const auto& section : layout)
        if (! over && section.kind != SectionKind::ShimmerPitch)
            over = tarvel::sectionTitleHitArea (section, layout.count == 6, tarvel::fitSectionTitleRow (layout, section))
                       .contains (e.getPosition());

    // The cursor is set only when the hover state changes.
    if (over != linkCursorShown)
    {
        linkCursorShown = over;
        setMouseCursor (over ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);
    }
}

void TarvelAudioProcessorEditor::mouseExit (const juce::MouseEvent&)
{
    if (linkCursorShown)
    {
        linkCursorShown = false;
        setMouseCursor (juce::MouseCursor::NormalCursor);
    }
}

void TarvelAudioProcessorEditor::mouseUp (const juce::MouseEvent& e)
{
    if (e.mouseWasDraggedSinceMouseDown())
        return;

    const auto layout = tarvel::layoutSections (getLocalBounds(), isShimmerEngine());
    const auto pressed = tarvel::hitTestSectionTitle (layout, e.mouseDownPosition.roundToInt());
    const auto released = tarvel::hitTestSectionTitle (layout, e.getPosition());
    // A lock group toggles only when the press and the release land on the same section title.
    if (pressed.has_value() && pressed == released)
    {
        toggleLockGroup (*pressed);
        return;
    }

    footerLinkArea = footerLinkBounds();
    // The link opens only if an opener has been set.
    if (footerLinkArea.contains (e.getPosition()) && webAddressOpener)
        webAddressOpener (juce::URL (tarvel::makerWebAddress));
}

void TarvelAudioProcessorEditor::setWebAddressOpener (std::function<void (const juce::URL&)> opener)
{
    // A copy is kept here and the original is moved on to the header.
    webAddressOpener = opener;
    header.setWebAddressOpener (std::move (opener));
}

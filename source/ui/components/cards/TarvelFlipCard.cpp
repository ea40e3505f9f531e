#include "ui/components/cards/TarvelFlipCard.h"

#include "ui/components/cards/FlipCardRules.h"
#include "ui/components/look/PaintCopyHost.h"
#include "ui/components/look/SurfaceRegionImage.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"

#include <cmath>

namespace tarvel
{
namespace
{
FaceMouseState mouseStateOf (const juce::MouseEvent& e, bool animating)
{
    return { e.mods.isLeftButtonDown(), e.mouseWasDraggedSinceMouseDown(), animating };
}

bool sameScale (float a, float b) noexcept
{
    return std::abs (a - b) < 1.0e-3f;
}

// Copies rows [top, bottom) of ARGB pixels into the same rows of an RGB image of their size while every
// pixel is opaque (the same pixels as the framework's conversion gives); false at the first that is not.
bool copyOpaqueRows (const juce::Image& argb, juce::Image& rgb, int top, int bottom)
{
    if (! argb.isValid() || ! rgb.isValid())
        return false;
    const juce::Image::BitmapData src (argb, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData dst (rgb, juce::Image::BitmapData::writeOnly);
    for (int y = std::max (0, top); y < std::min (bottom, src.height); ++y)
    {
        const auto* from = reinterpret_cast<const juce::PixelARGB*> (src.getLinePointer (y));
        auto* to = dst.getLinePointer (y);
        for (int x = 0; x < src.width; ++x, to += dst.pixelStride)
        {
            if (from[x].getAlpha() != 255)
                return false;
            reinterpret_cast<juce::PixelRGB*> (to)->set (from[x]);
        }
    }
    return true;
}

// Each tick of the turn's first half paints about this much of the snapshot of the face it turns to.
constexpr double targetSnapshotBudgetMs = 4.0;
// A tick (or the message after it) composes about this long of a frame.
constexpr double frameBudgetMs = 5.0;
constexpr double targetSnapshotMostMsPerTick = 7.0;
// Each message of a held turn paints for about this long.
constexpr double holdStepBudgetMs = 4.0;
} // namespace

TarvelFlipCard::Face::Face (TarvelFlipCard& owner, int index, const juce::String& defaultTooltip)
    : card (owner), faceIndex (index)
{
    setTooltip (defaultTooltip);
}

TarvelFlipCard::Face::~Face() = default;

juce::Rectangle<int> TarvelFlipCard::Face::headerBounds() const noexcept
{
    return faceIndex == 1 ? card.backHeaderBounds : card.frontHeaderBounds;
}

void TarvelFlipCard::Face::mouseMove (const juce::MouseEvent& e)
{
    // The pointer on a face may soon double-click it: its picture is made ready while the pointer rests.
    if (&card.frontFace == this ? ! card.showingBack : card.showingBack)
        card.schedulePicture();
    setMouseCursor (headerBounds().contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                              : juce::MouseCursor::NormalCursor);
}

void TarvelFlipCard::Face::mouseUp (const juce::MouseEvent& e)
{
    // A click where a double-click turns the card may be the first of one: the turn's start is made ready.
    const auto shownHeader = card.showingBack ? card.backHeaderBounds : card.frontHeaderBounds;
    if (e.getNumberOfClicks() == 1
        && doubleClickFlips (e.position, card.getLocalBounds(), shownHeader, card.childRectangles(), mouseStateOf (e, card.animating)))
        card.prepareTurnAhead();
    if (headerClicked (e.getMouseDownPosition(), e.position, headerBounds(), mouseStateOf (e, card.animating))
        && card.onFaceHeaderClicked)
        card.onFaceHeaderClicked (faceIndex == 1);
}

void TarvelFlipCard::Face::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto shownHeader = card.showingBack ? card.backHeaderBounds : card.frontHeaderBounds;
    if (doubleClickFlips (e.position, card.getLocalBounds(), shownHeader, card.childRectangles(),
                          mouseStateOf (e, card.animating)))
        card.startFlip();
}

void TarvelFlipCard::Face::paint (juce::Graphics& g)
{
    card.paintScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (card.paintFaceHeader)
        card.paintFaceHeader (g, getLocalBounds().toFloat(), faceIndex == 1);
}

TarvelFlipCard::TarvelFlipCard (const juce::String& defaultTooltip,
                                FaceHeaderPainter painter,
                                FaceCallback headerClicked,
                                const juce::String& tooltip)
    : frontFace (*this, 0, defaultTooltip),
      backFace (*this, 1, defaultTooltip),
      paintFaceHeader (std::move (painter)),
      onFaceHeaderClicked (std::move (headerClicked))
{
    addAndMakeVisible (frontFace);
    addChildComponent (backFace);
    frontFace.setTooltip (tooltip);
    backFace.setTooltip (tooltip);
    // The faces own their watches.
    frontFace.setCachedComponentImage (new RepaintWatch (frontFace, [this] { faceRepainted (0); }));
    backFace.setCachedComponentImage (new RepaintWatch (backFace, [this] { faceRepainted (1); }));
}

TarvelFlipCard::~TarvelFlipCard()
{
    stopTimer();
    pictureTimer.stopTimer();
    targetBands.cancelPendingUpdate();
    frameRest.cancelPendingUpdate();
    turnPreparation.cancelPendingUpdate();
    // Their controls leave the faces (and repaint them) after the card's own members are gone.
    frontFace.setCachedComponentImage (nullptr);
    backFace.setCachedComponentImage (nullptr);
}

void TarvelFlipCard::faceRepainted (int faceIndex)
{
    if (showingFaces || (preparingTurn && clock() - holdStartMs > holdRestartsForMs))
        return;
    lastFaceRepaintMs = clock();
    if (faceIndex == keptFace)
        releasePictureOfShownFace();
    if (faceIndex == nextPictureFace)
    {
        nextPicture = {}; // painted over: begun again once the face is left alone
        nextPictureFace = -1;
    }
}

void TarvelFlipCard::schedulePicture()
{
    lastPointerMs = clock();
    if (! animating && ! preparingTurn && ! keptSnapshot.isValid() && ! pictureTimer.isTimerRunning())
        pictureTimer.startTimer (pictureTickMs);
}

void TarvelFlipCard::preparePictureOfShownFace()
{
    auto& shown = showingBack ? backFace : frontFace;
    if (animating || preparingTurn || keptSnapshot.isValid() || getWidth() < 1 || getHeight() < 1)
    {
        pictureTimer.stopTimer();
        return;
    }
    if (! isVisible() || ! shown.isVisible() || clock() - lastFaceRepaintMs < quietMsBeforePicture)
    {
        // Tried again on the next ticks, for a while after the pointer last moved on the face.
        if (nextPictureFace < 0 && clock() - lastPointerMs > pointerWaitMs)
            pictureTimer.stopTimer();
        return;
    }
    if (prepareTurnFor (targetSnapshotBudgetMs))
        pictureTimer.stopTimer();
}

bool TarvelFlipCard::holdsPictureOfShownFace (float scale) const noexcept
{
    return keptSnapshot.isValid() && keptFace == (showingBack ? 1 : 0) && keptBounds == getLocalBounds()
        && sameScale (keptScale, scale);
}

bool TarvelFlipCard::turnIsReady() const
{
    const auto scale = displayScale();
    const auto* parent = getParentComponent();
    return holdsPictureOfShownFace (scale)
        && (parent == nullptr
            || backdropKey == BackdropKey { getBounds(), parent->getLocalBounds().getBottomRight(), scale, themeOf (*this) });
}

bool TarvelFlipCard::prepareTurnFor (double budgetMs)
{
    // The backdrop first (once for each place, size, scale and theme), then the face a band at a time, each
    // begun in a call of its own: neither paints its first band on what the other left of the budget.
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto scale = displayScale();
    {
        // What lies under the card as its parent paints it while the card turns (a parent may leave out
        // what a shown face covers), a band at a time.
        const juce::ScopedValueSetter<bool> turning (animating, true);
        if (! paintBackdropFor (scale, budgetMs) || juce::Time::getMillisecondCounterHiRes() - start >= 0.5 * budgetMs)
            return false;
    }
    if (holdsPictureOfShownFace (scale))
        return true;

    auto& shown = showingBack ? backFace : frontFace;
    const auto shownIndex = showingBack ? 1 : 0;
    const juce::Rectangle<int> size (juce::roundToInt (scale * (float) getWidth()), juce::roundToInt (scale * (float) getHeight()));
    if (nextPictureFace != shownIndex || nextPicture.getImage().getBounds() != size)
    {
        nextPicture = FaceSnapshot (shown, scale);
        nextPictureFace = shownIndex;
        if (juce::Time::getMillisecondCounterHiRes() - start >= 0.5 * budgetMs)
            return false;
    }
    {
        const ScopedTheme theme (themeOf (*this));
        const juce::ScopedValueSetter<bool> taking (takingSnapshots, true);
        nextPicture.paintFor (budgetMs - (juce::Time::getMillisecondCounterHiRes() - start));
    }
    if (! nextPicture.isComplete())
        return false;
    keptSnapshot = nextPicture.getImage();
    keptFace = shownIndex;
    keptScale = scale;
    keptBounds = getLocalBounds();
    nextPicture = {};
    nextPictureFace = -1;
    return true;
}

void TarvelFlipCard::releasePictureOfShownFace()
{
    keptSnapshot = {};
    keptFace = -1;
    keptScale = 0.0f;
    keptBounds = {};
}

void TarvelFlipCard::addToFace (Face& face, juce::Component* child)
{
    if (child != nullptr)
        face.addAndMakeVisible (child);
}

void TarvelFlipCard::resized()
{
    frontFace.setBounds (getLocalBounds());
    backFace.setBounds (getLocalBounds());
    if (animating && getLocalBounds() != snapshotBounds)
        facesChanged();
}

float TarvelFlipCard::displayScale() const
{
    if (paintScale > 0.0f)
        return paintScale;

    auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        scale *= (float) display->scale;
    return scale > 0.0f ? scale : 1.0f;
}

void TarvelFlipCard::snapshotFaces()
{
    // Painted outside the editor's own paint: in the card's theme, not the last one painted.
    const ScopedTheme theme (themeOf (*this));
    const auto scale = displayScale();
    const juce::ScopedValueSetter<bool> taking (takingSnapshots, true);
    ++snapshotCount;
    frameRenderer.snapshotChanged();
    frontSnapshot = FaceSnapshot::take (frontFace, scale);
    backSnapshot = FaceSnapshot::take (backFace, scale);
    targetSnapshot = {};
    targetPending = false;
    snapshotScale = scale;
    snapshotBounds = getLocalBounds();
    snapshotsStale = false;
}

void TarvelFlipCard::beginSnapshots()
{
    // The face shown is what the last turn's snapshot of it shows while nothing on it was repainted
    // since; otherwise it is painted now. The face turned to is only drawn from the turn's half on: its
    // snapshot is painted a band at a time on the ticks before.
    const ScopedTheme theme (themeOf (*this));
    const auto scale = displayScale();
    const juce::ScopedValueSetter<bool> taking (takingSnapshots, true);
    ++snapshotCount;
    const auto shownIndex = showingBack ? 1 : 0;
    auto& shown = showingBack ? backFace : frontFace;
    auto& target = showingBack ? frontFace : backFace;

    const auto kept = keptFace == shownIndex && keptBounds == getLocalBounds() && sameScale (keptScale, scale);
    // A picture begun in idle time and not yet done is finished rather than begun again.
    const auto begun = ! kept && nextPictureFace == shownIndex
                    && nextPicture.getImage().getBounds()
                           == juce::Rectangle<int> (juce::roundToInt (scale * (float) getWidth()), juce::roundToInt (scale * (float) getHeight()));
    if (begun)
        nextPicture.finish();
    auto shownImage = kept ? keptSnapshot : begun ? nextPicture.getImage() : FaceSnapshot::take (shown, scale);
    nextPicture = {};
    nextPictureFace = -1;
    pictureTimer.stopTimer();
    releasePictureOfShownFace();
    frameRenderer.forgetFrame(); // a new turn
    targetSnapshot = FaceSnapshot (target, scale);
    targetPending = true;
    (showingBack ? backSnapshot : frontSnapshot) = std::move (shownImage);
    (showingBack ? frontSnapshot : backSnapshot) = targetSnapshot.getImage(); // the same pixels, filled in later
    snapshotScale = scale;
    snapshotBounds = getLocalBounds();
    snapshotsStale = false;
}

void TarvelFlipCard::paintTargetSnapshot (bool whole)
{
    if (! targetPending)
        return;
    const ScopedTheme theme (themeOf (*this));
    const juce::ScopedValueSetter<bool> taking (takingSnapshots, true);
    frameRenderer.snapshotChanged (targetSnapshot.getImage()); // its pixels change in place
    if (whole)
    {
        targetSnapshot.finish();
    }
    else
    {
        targetSnapshot.paintFor (targetSnapshotBudgetMs);
    }
    targetPending = ! targetSnapshot.isComplete();
}

void TarvelFlipCard::takeBackdrop (float scale)
{
    paintBackdropFor (scale, 0.0);
}

bool TarvelFlipCard::paintBackdropFor (float scale, double budgetMs)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
    {
        backdrop = {};
        backdropKey = {};
        nextBackdrop = {};
        return true;
    }

    const BackdropKey key { getBounds(), parent->getLocalBounds().getBottomRight(), scale, themeOf (*this) };
    if (key == backdropKey)
        return true;

    // The parent's own drawing under the card, at the device pixels the parent's paint gives it there. The
    // renderer treats pixels along a clip's edge apart: the drawing reaches a margin beyond the card, which
    // is cut off again, so that every pixel kept is the one a paint of the whole parent gives. Given a
    // budget, it is painted a band of rows at a time (bands of rows are the drawing painted whole).
    const juce::Rectangle<int> place { juce::roundToInt ((float) getX() * scale), juce::roundToInt ((float) getY() * scale),
                                       juce::roundToInt ((float) getWidth() * scale), juce::roundToInt ((float) getHeight() * scale) };
    const auto margin = juce::Rectangle<int>::leftTopRightBottom (std::max (0, place.getX() - 4), std::max (0, place.getY() - 4),
                                                                  place.getRight() + 4, place.getBottom() + 4);
    if (nextBackdrop.region == nullptr || ! (nextBackdrop.key == key))
        nextBackdrop = { key, std::make_unique<SurfaceRegionImage> (margin), margin.getY(), 0.0,
                         juce::Image (juce::Image::RGB, place.getWidth(), place.getHeight(), false), true };

    const ScopedTheme theme (key.theme);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (nextBackdrop.nextRow < margin.getBottom())
    {
        const auto rowsLeft = margin.getBottom() - nextBackdrop.nextRow;
        auto rows = rowsLeft;
        if (budgetMs > 0.0)
        {
            const auto left = budgetMs - (juce::Time::getMillisecondCounterHiRes() - start);
            // As a picture's bands: aimed at no more than half the budget, rows differing in cost.
            rows = nextBackdrop.msPerRow > 0.0
                     ? (int) std::floor (std::min (left, 0.5 * budgetMs) / nextBackdrop.msPerRow)
                     : std::max (1, std::min (margin.getHeight() / 16, FaceSnapshot::firstBandPixels / margin.getWidth()));
            if (rows < 1 && nextBackdrop.nextRow > margin.getY())
                break;
            rows = juce::jlimit (1, rowsLeft, rows);
        }
        const auto bandStart = juce::Time::getMillisecondCounterHiRes();
        {
            const auto context = nextBackdrop.region->createContext();
            juce::Graphics g (*context);
            g.reduceClipRegion (margin.withTop (nextBackdrop.nextRow).withHeight (rows));
            g.addTransform (juce::AffineTransform::scale (scale));
            g.reduceClipRegion (getBounds().expanded (4));
            if (auto* host = dynamic_cast<PaintCopyHost*> (parent))
                host->paintBelowChildren (g);
            else
                parent->paint (g);
        }
        // The rows of the card's place in the band, kept as RGB while every pixel under the card is opaque.
        if (nextBackdrop.opaque)
            nextBackdrop.opaque = copyOpaqueRows (nextBackdrop.region->getPixels().getClippedImage (place - margin.getPosition()),
                                                  nextBackdrop.rgb, nextBackdrop.nextRow - place.getY(),
                                                  nextBackdrop.nextRow + rows - place.getY());
        const auto perRow = (juce::Time::getMillisecondCounterHiRes() - bandStart) / rows;
        nextBackdrop.msPerRow = nextBackdrop.msPerRow > 0.0 ? 0.5 * (nextBackdrop.msPerRow + perRow) : perRow;
        nextBackdrop.nextRow += rows;
        if (budgetMs > 0.0 && juce::Time::getMillisecondCounterHiRes() - start >= budgetMs)
            break;
    }
    if (nextBackdrop.nextRow < margin.getBottom())
        return false;

    frameRenderer.forgetFrame();
    // Only a parent that covers the card's whole place leaves nothing under the card to show through.
    backdrop = nextBackdrop.opaque ? nextBackdrop.rgb : juce::Image();
    backdropKey = key;
    nextBackdrop = {};
    return true;
}

juce::Rectangle<int> TarvelFlipCard::frameArea (double progress) const noexcept
{
    return flipFrameArea (progress, getWidth(), getHeight());
}

void TarvelFlipCard::facesChanged()
{
    if (! animating)
        return;
    snapshotsStale = true;
    repaint();
}

void TarvelFlipCard::releaseSnapshots()
{
    frontSnapshot = {};
    backSnapshot = {};
    targetSnapshot = {};
    targetPending = false;
    targetBands.cancelPendingUpdate();
    frameRest.cancelPendingUpdate();
    snapshotScale = 0.0f;
    snapshotBounds = {};
    snapshotsStale = false;
    frameRenderer.release();
    setOpaque (false);
}

void TarvelFlipCard::showFaceFor (bool back)
{
    const juce::ScopedValueSetter<bool> showing (showingFaces, true);
    frontFace.setVisible (! back);
    backFace.setVisible (back);
}

bool TarvelFlipCard::startFlip()
{
    if (animating || preparingTurn || getWidth() < 1 || getHeight() < 1)
        return false;

    // The turn starts from a picture of the face shown, over what lies under the card. Where they are not
    // ready (the first turn after a change of size, scale or theme), they are painted for a moment here, and
    // the rest in short messages of their own while the face stays shown; the turn starts once they are done.
    pictureTimer.stopTimer();
    preparingAhead = false;
    if (! turnIsReady())
    {
        preparingTurn = true;
        holdStartMs = clock();
        turnPreparation.triggerAsyncUpdate();
        return true;
    }
    beginTurn();
    return true;
}

void TarvelFlipCard::prepareTurnAhead()
{
    if (animating || preparingTurn || getWidth() < 1 || getHeight() < 1 || turnIsReady())
        return;
    if (! preparingAhead)
        aheadStartMs = clock();
    preparingAhead = true;
    turnPreparation.triggerAsyncUpdate();
}

void TarvelFlipCard::prepareTurnStep()
{
    if (! preparingTurn)
    {
        // Made ready ahead of a double-click, for a while (a face that keeps changing is never done).
        if (! preparingAhead)
            return;
        if (animating || getWidth() < 1 || getHeight() < 1 || clock() - aheadStartMs > pointerWaitMs
            || prepareTurnFor (holdStepBudgetMs))
            preparingAhead = false;
        else
            turnPreparation.triggerAsyncUpdate();
        return;
    }
    preparingAhead = false;
    if (getWidth() < 1 || getHeight() < 1)
    {
        preparingTurn = false; // an empty card does not turn
        return;
    }
    if (! prepareTurnFor (holdStepBudgetMs))
    {
        turnPreparation.triggerAsyncUpdate();
        return;
    }
    preparingTurn = false;
    beginTurn();
}

void TarvelFlipCard::beginTurn()
{
    beginSnapshots();
    animating = true;
    flipProgress = 0.0;
    // Taken while it turns (its parent may leave out what a shown face covers). Over its backdrop the card
    // draws every pixel of its own: nothing under it is painted while it turns.
    takeBackdrop (snapshotScale);
    setOpaque (backdrop.isValid());
    flipStartMs = clock();
    frameRest.triggerAsyncUpdate(); // the first frame is composed by a message of its own
    frontFace.setVisible (false);
    backFace.setVisible (false);
    startTimer (flipTimerIntervalMs);
    repaint();

    if (onFaceChanged)
        onFaceChanged (! showingBack);
}

void TarvelFlipCard::timerCallback()
{
    const auto previous = flipProgress;
    flipProgress = flipProgressAt (clock(), flipStartMs);
    if (flipProgress >= 1.0)
    {
        stopTimer();
        animating = false;
        showingBack = ! showingBack;
        // The snapshot of the face now shown is kept for the next turn, until something on it is repainted.
        auto& shownImage = showingBack ? backSnapshot : frontSnapshot;
        if (! targetPending && shownImage.isValid())
        {
            keptSnapshot = shownImage;
            keptFace = showingBack ? 1 : 0;
            keptScale = snapshotScale;
            keptBounds = snapshotBounds;
        }
        showFaceFor (showingBack);
        releaseSnapshots();
        repaint();
        return;
    }
    if (flipShowsTargetFace (flipProgress))
        paintTargetSnapshot (true);
    prepareFrame();
    if (targetPending)
        targetBands.triggerAsyncUpdate();
    // Only what the last frame covered and what this one covers changes.
    repaint (frameArea (previous).getUnion (frameArea (flipProgress)));
}

const juce::Image& TarvelFlipCard::snapshotShownAt (double progress) const noexcept
{
    const auto back = flipShowsTargetFace (progress) ? ! showingBack : showingBack;
    return back ? backSnapshot : frontSnapshot;
}

void TarvelFlipCard::prepareFrame()
{
    // Composed ahead of the paint, which then only copies it onto the window; what is left after a while
    // is composed by a message of its own (or by the paint, should it come first). A paint that draws the
    // frame straight into the window's pixels composes it there instead, but for a large card's.
    if (animating && isOpaque() && ! snapshotsStale && ! (flipShowsTargetFace (flipProgress) && targetPending)
        && frameRenderer.composesAhead (snapshotScale, getWidth(), getHeight())
        && frameRenderer.prepare (snapshotShownAt (flipProgress), backdrop, snapshotScale, getWidth(), getHeight(), flipProgress,
                                  frameBudgetMs)
        && frameRenderer.isComposing())
        frameRest.triggerAsyncUpdate();
}

void TarvelFlipCard::paintBandIfDue()
{
    if (! animating || flipShowsTargetFace (flipProgress))
        return;
    paintTargetSnapshot (false);
    // Enough bands before the next tick to be done by the half of the turn: one more message while behind.
    const auto ticksLeft = std::max (1.0, std::floor ((0.5 - flipProgress) * flipDurationMs / flipTimerIntervalMs));
    if (targetPending && targetSnapshot.estimatedMsLeft() / ticksLeft > targetSnapshotBudgetMs)
        targetBands.triggerAsyncUpdate();
}

void TarvelFlipCard::setShowingBack (bool back)
{
    if (! animating && ! preparingTurn && back == showingBack)
        return;

    stopTimer();
    preparingTurn = preparingAhead = false; // a held turn is cancelled too
    turnPreparation.cancelPendingUpdate();
    if (back != showingBack)
        releasePictureOfShownFace(); // a hidden face is not watched
    showingBack = back;
    animating = false;
    flipProgress = 0.0;
    showFaceFor (back);
    releaseSnapshots();
    repaint();
}

void TarvelFlipCard::refreshFaces()
{
    facesChanged();
    frontFace.repaint();
    backFace.repaint();
    repaint();
}

void TarvelFlipCard::paint (juce::Graphics& g)
{
    if (! animating)
        return;

    // Snapshots are made for the pixels they land on: a new display or host scale takes new ones.
    const auto scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! sameScale (scale, snapshotScale))
        paintScale = scale;
    if (snapshotsStale || ! sameScale (scale, snapshotScale))
    {
        snapshotFaces();
        if (isOpaque())
            takeBackdrop (snapshotScale);
    }

    if (flipShowsTargetFace (flipProgress))
        paintTargetSnapshot (true);
    frameRenderer.draw (g, snapshotShownAt (flipProgress), (float) getWidth(), (float) getHeight(), flipProgress,
                        isOpaque() ? backdrop : juce::Image());
}
} // namespace tarvel

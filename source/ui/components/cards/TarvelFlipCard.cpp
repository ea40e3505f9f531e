#include "ui/components/cards/TarvelFlipCard.h"

#include "ui/components/cards/FlipCardRules.h"
#include "ui/components/controls/PlaceWatch.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/render/ComponentPicture.h"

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

void giveAwayFocusFrom (juce::Component& face)
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent(); focused != nullptr && face.isParentOf (focused))
        focused->giveAwayKeyboardFocus();
}
} // namespace

TarvelFlipCard::Face::Face (TarvelFlipCard& owner, int index, const juce::String& defaultTooltip)
    : card (owner), faceIndex (index), picture (ComponentPicture::bufferComponent (*this))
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
    // The pointer on the card may soon double-click it: the face under this one is painted if it is not yet.
    if (card.isFaceShown (*this) && ! card.isFaceNotShownReady())
        card.facePreparation.triggerAsyncUpdate();
    setMouseCursor (headerBounds().contains (e.getPosition()) ? juce::MouseCursor::PointingHandCursor
                                                              : juce::MouseCursor::NormalCursor);
}

void TarvelFlipCard::Face::mouseUp (const juce::MouseEvent& e)
{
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
    // The panel lies where the face does: its picture is the face's background.
    if (card.facesAreOpaque())
        card.panelPicture.drawArea (g, juce::RectangleList<int> (getLocalBounds()));
    if (card.paintFaceHeader)
        card.paintFaceHeader (g, getLocalBounds().toFloat(), faceIndex == 1);
}

void TarvelFlipCard::Panel::paint (juce::Graphics& g)
{
    if (painter)
        painter (g);
}

TarvelFlipCard::TarvelFlipCard (const juce::String& defaultTooltip,
                                FaceHeaderPainter painter,
                                FaceCallback headerClicked,
                                const juce::String& tooltip)
    : frontFace (*this, 0, defaultTooltip),
      backFace (*this, 1, defaultTooltip),
      paintFaceHeader (std::move (painter)),
      onFaceHeaderClicked (std::move (headerClicked)),
      panelPicture (ComponentPicture::bufferComponent (panel))
{
    // Never shown itself (the faces draw its picture), the panel is repainted only when asked.
    panel.setInterceptsMouseClicks (false, false);
    addChildComponent (panel);
    addAndMakeVisible (frontFace);
    addChildComponent (backFace);
    addChildComponent (turn);
    frontFace.setTooltip (tooltip);
    backFace.setTooltip (tooltip);
}

TarvelFlipCard::~TarvelFlipCard()
{
    stopTimer();
    facePreparation.cancelPendingUpdate();
}

void TarvelFlipCard::addToFace (Face& face, juce::Component* child)
{
    if (child != nullptr)
        face.addAndMakeVisible (child);
}

void TarvelFlipCard::setPanelPainter (PanelPainter painter)
{
    panel.painter = std::move (painter);
    const bool opaque = facesAreOpaque();
    panel.setOpaque (opaque);
    frontFace.setOpaque (opaque);
    backFace.setOpaque (opaque);
    if (! animating)
    {
        setOpaque (opaque);
        showFace (showingBack);
    }
    repaintPanel();
}

void TarvelFlipCard::repaintPanel()
{
    panelPicture.invalidateAll();
    frontFace.repaint();
    backFace.repaint();
}

bool TarvelFlipCard::isFaceShown (const Face& face) const noexcept
{
    return ! animating && &face == (showingBack ? &backFace : &frontFace);
}

void TarvelFlipCard::showFace (bool back)
{
    auto& shown = back ? backFace : frontFace;
    auto& other = back ? frontFace : backFace;
    // Out of sight first: what is open on it closes, and typing on it is not taken for a choice.
    PlaceWatch::leaveSight (other);
    giveAwayFocusFrom (other);
    PlaceWatch::returnToSight (shown);
    shown.setVisible (true);
    shown.setAccessible (true);
    shown.setInterceptsMouseClicks (true, true);
    // An opaque face hides the one under it; the one under keeps its picture up to date for the next turn.
    other.setVisible (facesAreOpaque());
    other.setAccessible (false);
    other.setInterceptsMouseClicks (false, false);
    other.toBehind (&shown);
    shown.getPicture().setCovered (false);
    other.getPicture().setCovered (facesAreOpaque());
    turn.setVisible (false);
}

void TarvelFlipCard::resized()
{
    for (auto* child : std::initializer_list<juce::Component*> { &panel, &frontFace, &backFace, &turn })
        child->setBounds (getLocalBounds());
    if (animating && getLocalBounds() != turnPictureBounds)
        facesChanged();
}

void TarvelFlipCard::moved()
{
    // The panel shows what lies under the card's corners, which is elsewhere now.
    repaintPanel();
    facesChanged();
}

std::pair<float, juce::Point<float>> TarvelFlipCard::picturePlacement() const
{
    const auto& shown = showingBack ? backFace : frontFace;
    if (const auto scale = shown.getPicture().getPaintedScale(); scale > 0.0f)
        return { scale, shown.getPicture().getPaintedPosition() };

    // Before the first paint: the display's scale where the card is.
    auto scale = juce::Component::getApproximateScaleFactorForComponent (this);
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()))
        scale *= (float) display->scale;
    return { scale > 0.0f ? scale : 1.0f, {} };
}

bool TarvelFlipCard::isFaceNotShownReady() const
{
    const auto& under = showingBack ? frontFace : backFace;
    if (animating || ! facesAreOpaque())
        return true;
    const auto [scale, position] = picturePlacement();
    return under.getPicture().isUpToDate (scale, position);
}

bool TarvelFlipCard::prepareFaceNotShown()
{
    if (animating || ! facesAreOpaque() || getWidth() < 1 || getHeight() < 1)
        return false;
    const auto& shownPicture = shownFace().getPicture();
    if (shownPicture.getPaintedScale() <= 0.0f)
        return false; // not painted yet: where its pictures go is not known
    auto& picture = faceNotShown().getPicture();
    if (picture.isUpToDate (shownPicture.getPaintedScale(), shownPicture.getPaintedPosition()))
        return false;
    picture.render (shownPicture.getPaintedScale(), shownPicture.getPaintedPosition());
    return true;
}

void TarvelFlipCard::takeTurnPictures (float scale, juce::Point<float> devicePosition)
{
    ++turnPictureCount;
    // The faces' own pictures, not copies: while the card turns, the faces are out of sight and their pictures
    // are painted again only here.
    frontTurnPicture = frontFace.getPicture().render (scale, devicePosition);
    backTurnPicture = backFace.getPicture().render (scale, devicePosition);
    turnPictureScale = scale;
    turnPicturePosition = devicePosition;
    turnPictureBounds = getLocalBounds();
    turnPicturesStale = false;

    // Only an owner that knows what lies under the card gives it a backdrop, of the pictures' size.
    backdrop = backdropSource != nullptr ? backdropSource (scale, devicePosition, frontTurnPicture.getBounds().getBottomRight())
                                         : juce::Image();
    if (backdrop.isValid() && (backdrop.getBounds() != frontTurnPicture.getBounds() || backdrop.getFormat() != juce::Image::RGB))
        backdrop = {};
}

void TarvelFlipCard::retakeTurnPictures()
{
    if (animating)
        takeTurnPictures (turnPictureScale, turnPicturePosition);
}

juce::Rectangle<int> TarvelFlipCard::frameArea (double progress) const noexcept
{
    return flipFrameArea (progress, getWidth(), getHeight());
}

void TarvelFlipCard::facesChanged()
{
    if (! animating)
        return;
    turnPicturesStale = true;
    repaint();
}

void TarvelFlipCard::releaseTurnPictures()
{
    frontTurnPicture = {};
    backTurnPicture = {};
    backdrop = {};
    turnPictureScale = 0.0f;
    turnPictureBounds = {};
    turnPicturesStale = false;
    frameRenderer.release();
}

bool TarvelFlipCard::startFlip()
{
    if (animating || getWidth() < 1 || getHeight() < 1)
        return false;

    // Both pictures as the faces' buffered pictures have them: painted now only where they are not up to date.
    const auto [scale, position] = picturePlacement();
    takeTurnPictures (scale, position);
    animating = true;
    flipProgress = 0.0;
    flipStartMs = clock();

    for (auto* face : { &frontFace, &backFace })
    {
        PlaceWatch::leaveSight (*face);
        giveAwayFocusFrom (*face);
        face->setAccessible (false);
        face->setInterceptsMouseClicks (false, false);
    }
    coverFaces();
    turn.setVisible (true);
    turn.toFront (false);
    startTimer (flipTimerIntervalMs);
    repaint();

    if (onFaceChanged)
        onFaceChanged (! showingBack);
    return true;
}

void TarvelFlipCard::coverFaces()
{
    // The faces are hidden: under the turn, which draws every pixel over its backdrop, or else taken away.
    const bool opaque = backdrop.isValid();
    for (auto* face : { &frontFace, &backFace })
    {
        if (! opaque)
            face->setVisible (false);
        face->getPicture().setCovered (opaque);
    }
    turn.setOpaque (opaque);
    setOpaque (opaque);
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
        showFace (showingBack);
        releaseTurnPictures();
        setOpaque (facesAreOpaque());
        repaint();
        return;
    }
    // Only what the last frame covered and what this one covers changes.
    repaint (frameArea (previous).getUnion (frameArea (flipProgress)));
}

const juce::Image& TarvelFlipCard::turnPictureShownAt (double progress) const noexcept
{
    const auto back = flipShowsTargetFace (progress) ? ! showingBack : showingBack;
    return back ? backTurnPicture : frontTurnPicture;
}

void TarvelFlipCard::setShowingBack (bool back)
{
    if (! animating && back == showingBack)
        return;

    stopTimer();
    showingBack = back;
    animating = false;
    flipProgress = 0.0;
    showFace (back);
    releaseTurnPictures();
    setOpaque (facesAreOpaque());
    repaint();
}

void TarvelFlipCard::refreshFaces()
{
    facesChanged();
    repaintPanel();
    repaint();
}

void TarvelFlipCard::paint (juce::Graphics&)
{
    // The faces paint themselves; while the card turns, its turn draws the frames over them.
}

void TarvelFlipCard::paintTurn (juce::Graphics& g)
{
    if (! animating)
        return;

    // The pictures are made for the pixels they land on: another scale or place takes new ones.
    const auto placement = devicePlacementOf (g);
    const auto scale = placement.has_value() ? placement->scale : g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto position = placement.has_value() ? placement->position : turnPicturePosition;
    // A whole number of device pixels elsewhere is the same picture (a window paints each repaint into
    // an image of its own, which moves the origin by whole pixels).
    const auto moved = picturePositionOf (position).fraction != picturePositionOf (turnPicturePosition).fraction;
    if (turnPicturesStale || ! sameScale (scale, turnPictureScale) || moved)
    {
        const bool hadBackdrop = backdrop.isValid();
        takeTurnPictures (scale, position);
        if (backdrop.isValid() != hadBackdrop)
        {
            // Without what lies under it, the card shows its parent's paint beside the frame: from the next paint on.
            coverFaces();
            repaint();
        }
    }

    frameRenderer.draw (g, themeOf (*this), turnPictureShownAt (flipProgress), (float) getWidth(), (float) getHeight(), flipProgress, backdrop,
                        picturePositionOf (turnPicturePosition).fraction, cornerRadius);
}
} // namespace tarvel

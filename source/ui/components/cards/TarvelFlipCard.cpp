#include "ui/components/cards/TarvelFlipCard.h"

#include "ui/components/cards/FlipCardRules.h"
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
}

TarvelFlipCard::~TarvelFlipCard()
{
    stopTimer();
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
    frontSnapshot = frontFace.createComponentSnapshot (frontFace.getLocalBounds(), true, scale);
    backSnapshot = backFace.createComponentSnapshot (backFace.getLocalBounds(), true, scale);
    snapshotScale = scale;
    snapshotBounds = getLocalBounds();
    snapshotsStale = false;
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
    snapshotScale = 0.0f;
    snapshotBounds = {};
    snapshotsStale = false;
    frameRenderer.release();
}

void TarvelFlipCard::showFaceFor (bool back)
{
    frontFace.setVisible (! back);
    backFace.setVisible (back);
}

bool TarvelFlipCard::startFlip()
{
    if (animating || getWidth() < 1 || getHeight() < 1)
        return false;

    snapshotFaces();
    animating = true;
    flipProgress = 0.0;
    flipStartMs = clock();
    frontFace.setVisible (false);
    backFace.setVisible (false);
    startTimer (flipTimerIntervalMs);
    repaint();

    if (onFaceChanged)
        onFaceChanged (! showingBack);
    return true;
}

void TarvelFlipCard::timerCallback()
{
    flipProgress = flipProgressAt (clock(), flipStartMs);
    if (flipProgress >= 1.0)
    {
        stopTimer();
        animating = false;
        showingBack = ! showingBack;
        showFaceFor (showingBack);
        releaseSnapshots();
    }
    repaint();
}

void TarvelFlipCard::setShowingBack (bool back)
{
    if (! animating && back == showingBack)
        return;

    stopTimer();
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
        snapshotFaces();

    const auto targetBack = ! showingBack;
    const auto showsBack = flipShowsTargetFace (flipProgress) ? targetBack : showingBack;
    frameRenderer.draw (g, showsBack ? backSnapshot : frontSnapshot, (float) getWidth(), (float) getHeight(), flipProgress);
}
} // namespace tarvel

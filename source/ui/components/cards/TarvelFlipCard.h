#pragma once

#include "ui/components/cards/FaceSnapshot.h"
#include "ui/components/cards/FlipFramePainter.h"
#include "ui/components/cards/FlipMotion.h"
#include "ui/components/look/SurfaceRegionImage.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <span>

namespace tarvel
{
// A card with two faces. A double-click on the empty background of the shown face turns it over
// in 300 ms, drawn from snapshots of both faces taken at the start; while it turns, the faces
// and their controls are hidden. The card knows nothing of parameters: its owner passes the
// controls, paints the faces through paintFaceHeader and records which face is shown.
class TarvelFlipCard : public juce::Component, public juce::Timer
{
public:
    // Paints a whole face; the bool is true for the back face.
    using FaceHeaderPainter = std::function<void (juce::Graphics&, juce::Rectangle<float>, bool)>;
    // Called with true for the back face.
    using FaceCallback = std::function<void (bool)>;

    class Face : public juce::Component, public juce::SettableTooltipClient
    {
    public:
        Face (TarvelFlipCard& owner, int faceIndex, const juce::String& defaultTooltip);
        ~Face() override;

        void mouseMove (const juce::MouseEvent& e) override;
        void mouseUp (const juce::MouseEvent& e) override;
        void mouseDoubleClick (const juce::MouseEvent& e) override;
        void paint (juce::Graphics& g) override;

        int getFaceIndex() const noexcept { return faceIndex; }

    private:
        juce::Rectangle<int> headerBounds() const noexcept;

        TarvelFlipCard& card;
        const int faceIndex; // 0 front, 1 back
    };

    ~TarvelFlipCard() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override;

    // Shows a face at once, cancelling a flip; does not report a face change.
    void setShowingBack (bool back);
    void setOnFaceChanged (FaceCallback callback) { onFaceChanged = std::move (callback); }
    // Repaints the faces and, during a flip, has new snapshots taken before its next frame (after a lock
    // or theme change).
    void refreshFaces();
    // The faces or their controls moved or changed: a running flip takes new snapshots before its next
    // frame, once however often this is called in between.
    void facesChanged();
    // Renders both faces into the snapshots at the scale they are drawn at.
    void snapshotFaces();
    // True while the snapshot of the face the card turns to is still being painted, a band of rows after
    // each tick of the first half of the turn (it is drawn only from the half on).
    bool isPaintingTargetSnapshot() const noexcept { return targetPending; }
    // A tick composes the frame for a while and leaves the rest of it to a message of its own; this runs
    // that message now if it is due.
    void composeRestOfFrame() { frameRest.handleUpdateNowIfNeeded(); }
    // True while rows of the next frame are still to be composed (by that message, which posts itself
    // again while some are left).
    bool isComposingFrame() const noexcept { return frameRenderer.isComposing(); }
    // Paints the band a tick of the first half asked for, if it is still due. Each band is a message of its
    // own, apart from the tick that composes the frame: neither holds the message thread long. A band
    // posts another while the bands are behind what the ticks left before the half need.
    void paintDueBand() { targetBands.handleUpdateNowIfNeeded(); }
    bool isBandDue() const noexcept { return targetBands.isUpdatePending(); }
    // True while the card holds a picture of the face it shows that is still the face as it is (nothing
    // on the face asked to be repainted since): the next turn starts from it instead of painting it again.
    bool hasPictureOfShownFace() const noexcept { return keptSnapshot.isValid(); }
    // While it has none and the pointer moves over the shown face (a double-click may follow), the card
    // takes what lies under it and paints the face's picture a band at a time, once nothing on the face
    // was repainted for a moment; this ticks that along (its own timer calls it).
    void preparePictureOfShownFace();
    static constexpr int pictureTickMs = 40;     // the timer's interval while a picture is due
    static constexpr double quietMsBeforePicture = 150.0;
    static constexpr double pointerWaitMs = 2000.0; // how long after the pointer's last move on the face
    // True while a double-clicked card holds its turn back, its face still shown, until what the turn starts
    // from is painted (the first turn after the card's size, display scale or theme changed): the face's picture
    // and what lies under the card, a few milliseconds at a time in messages of their own.
    bool isPreparingTurn() const noexcept { return preparingTurn; }
    // Runs the hold's next message now if one is due.
    void prepareDueTurnStep() { turnPreparation.handleUpdateNowIfNeeded(); }
    bool isTurnStepDue() const noexcept { return turnPreparation.isUpdatePending(); }
    // A click where a double-click would turn the card may be the first of one: what the turn starts from
    // is painted in the same short messages from then on (without holding anything back), so that a
    // double-click that follows finds it ready or nearly so.
    void prepareTurnAhead();
    bool isPreparingTurnAhead() const noexcept { return preparingAhead; }
    // While a hold is younger than this, a repaint of the face begins its picture again; later ones leave the
    // picture to be finished as begun, so that a face that keeps changing (a live analyser) holds no longer.
    static constexpr double holdRestartsForMs = 100.0;
    // True while snapshotFaces paints the faces (into images of their own, not into the window).
    bool isTakingSnapshots() const noexcept { return takingSnapshots; }
    // How many times snapshotFaces ran since the card was made.
    int getSnapshotCount() const noexcept { return snapshotCount; }

    // The animation's time base in milliseconds; the framework's high-resolution counter unless replaced.
    void setClock (FlipClock newClock)
    {
        clock = std::move (newClock);
        lastFaceRepaintMs = lastPointerMs = clock(); // times kept on the old clock mean nothing on the new one
    }

    // The pixel scale of the snapshots (0 when none are held).
    float getSnapshotScale() const noexcept { return snapshotScale; }
    // What lies under the card in its parent, as device pixels of the snapshots' size, taken when a flip
    // starts and kept for later flips while the card's place, its parent's size, the scale and the theme
    // stay; null when the card has no parent. While it turns over that backdrop, the card is opaque.
    const juce::Image& getBackdrop() const noexcept { return backdrop; }
    // The part of the card a frame at this progress covers: the squeezed snapshot, or the edge-on line.
    juce::Rectangle<int> frameArea (double progress) const noexcept;

    Face frontFace, backFace;
    FaceHeaderPainter paintFaceHeader;
    FaceCallback onFaceHeaderClicked;
    FaceCallback onFaceChanged;
    juce::Rectangle<int> frontHeaderBounds, backHeaderBounds;
    juce::Image frontSnapshot, backSnapshot;
    bool showingBack = false;
    bool animating = false;
    double flipProgress = 0.0;
    double flipStartMs = 0.0;

protected:
    TarvelFlipCard (const juce::String& defaultTooltip,
                    FaceHeaderPainter painter,
                    FaceCallback headerClicked,
                    const juce::String& tooltip);

    // Adds a control to a face and shows it; null is skipped.
    static void addToFace (Face& face, juce::Component* child);

    // Starts a flip (snapshots, hidden faces, timer, face-change report) unless one runs or the
    // card is empty, at once or after a hold (isPreparingTurn); returns whether it started.
    bool startFlip();

    // Where the face controls sit: a double-click there does not flip.
    virtual std::span<const juce::Rectangle<int>> childRectangles() const noexcept = 0;

private:
    void showFaceFor (bool back);
    void beginTurn();
    void prepareTurnStep();
    // Paints what a turn starts from for about budgetMs: what lies under the card, then the shown face's
    // picture; true once both are held.
    bool prepareTurnFor (double budgetMs);
    bool holdsPictureOfShownFace (float scale) const noexcept;
    bool turnIsReady() const;
    void releaseSnapshots();
    void beginSnapshots();
    void paintTargetSnapshot (bool whole);
    void faceRepainted (int faceIndex);
    void releasePictureOfShownFace();
    void schedulePicture(); // the pointer is on the shown face
    void takeBackdrop (float scale);
    // Paints the backdrop for about budgetMs (all of it when 0); true once it is held.
    bool paintBackdropFor (float scale, double budgetMs);
    float displayScale() const;
    const juce::Image& snapshotShownAt (double progress) const noexcept;
    void prepareFrame();
    struct Messages : juce::AsyncUpdater
    {
        Messages (TarvelFlipCard& c, void (TarvelFlipCard::*f)()) : card (c), task (f) {}
        void handleAsyncUpdate() override { (card.*task)(); }
        TarvelFlipCard& card;
        void (TarvelFlipCard::*task)();
    };
    void paintBandIfDue();

    struct BackdropKey
    {
        juce::Rectangle<int> bounds;
        juce::Point<int> parentSize;
        float scale = 0.0f;
        int theme = -1;

        bool operator== (const BackdropKey& other) const noexcept
        {
            return bounds == other.bounds && parentSize == other.parentSize && scale == other.scale && theme == other.theme;
        }
    };

    FlipClock clock = highResolutionFlipClock();
    FlipFrameRenderer frameRenderer;
    float paintScale = 0.0f;    // physical pixel scale of the last face or card paint
    float snapshotScale = 0.0f;
    juce::Rectangle<int> snapshotBounds; // the card's size when the snapshots were taken
    juce::Image backdrop;
    BackdropKey backdropKey;
    struct BackdropInBands
    {
        BackdropKey key;
        std::unique_ptr<SurfaceRegionImage> region;
        int nextRow = 0;
        double msPerRow = 0.0;
        juce::Image rgb;     // the rows painted under the card, while they are all opaque
        bool opaque = true;
    };
    BackdropInBands nextBackdrop; // painted in idle time, a band at a time
    FaceSnapshot targetSnapshot; // the face turned to, painted in bands
    bool targetPending = false;
    juce::Image keptSnapshot;    // the shown face as the last turn's snapshot of it has it
    int keptFace = -1;
    float keptScale = 0.0f;
    juce::Rectangle<int> keptBounds;
    bool showingFaces = false;   // the card itself shows or hides a face: not a change on it
    FaceSnapshot nextPicture;    // the shown face's picture being painted in idle time
    int nextPictureFace = -1;
    double lastFaceRepaintMs = 0.0;
    double lastPointerMs = 0.0;
    struct PictureTimer : juce::Timer
    {
        explicit PictureTimer (TarvelFlipCard& c) : card (c) {}
        void timerCallback() override { card.preparePictureOfShownFace(); }
        TarvelFlipCard& card;
    };
    PictureTimer pictureTimer { *this };
    Messages targetBands { *this, &TarvelFlipCard::paintBandIfDue };
    Messages frameRest { *this, &TarvelFlipCard::prepareFrame };
    Messages turnPreparation { *this, &TarvelFlipCard::prepareTurnStep };
    bool preparingTurn = false;
    double holdStartMs = 0.0;
    bool preparingAhead = false;
    double aheadStartMs = 0.0;
    bool snapshotsStale = false;
    bool takingSnapshots = false;
    int snapshotCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelFlipCard)
};

// A card with the same number of controls on both faces; control i of either face sits in childBounds[i].
template <size_t numChildren>
class TarvelPairedFlipCard : public TarvelFlipCard
{
public:
    using Children = std::array<juce::Component*, numChildren>;

    Children frontChildren {};
    Children backChildren {};
    std::array<juce::Rectangle<int>, numChildren> childBounds {};

protected:
    TarvelPairedFlipCard (Children front, Children back, const juce::String& defaultTooltip,
                          FaceHeaderPainter painter, FaceCallback headerClicked, const juce::String& tooltip)
        : TarvelFlipCard (defaultTooltip, std::move (painter), std::move (headerClicked), tooltip),
          frontChildren (front),
          backChildren (back)
    {
        for (auto* child : frontChildren)
            addToFace (frontFace, child);
        for (auto* child : backChildren)
            addToFace (backFace, child);
    }

    std::span<const juce::Rectangle<int>> childRectangles() const noexcept override { return childBounds; }
};
} // namespace tarvel

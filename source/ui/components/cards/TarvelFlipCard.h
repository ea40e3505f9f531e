#pragma once

#include "ui/components/cards/FlipFramePainter.h"
#include "ui/components/cards/FlipMotion.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <span>

namespace tarvel
{
class ComponentPicture;

// A card with two faces. A double-click on the empty background of the shown face turns it over in
// 300 ms, drawn from pictures of both faces taken at the start; while it turns, the faces and their
// controls are out of sight (covered, or hidden). The card knows nothing of parameters: its owner passes the
// controls, paints the faces through paintFaceHeader and records which face is shown.
//
// Each face is a buffered component: its picture is kept by the framework's repaints, and a turn starts
// from the pictures as they are. Given a panel painter, which paints every pixel of the card below the
// faces' own drawing, the faces and the card are opaque, and the face not shown lies under the shown one
// (out of sight, of the mouse, of the keyboard and of accessibility; what was open on it closes), so that
// its picture is kept up to date too: it is painted once, in one message, when its owner finds the window
// at rest or the pointer rests on the card, or else by the turn's first message. Given a backdrop (what
// lies under the card), the card is opaque while it turns as well, and its frames are composed over the
// backdrop.
class TarvelFlipCard : public juce::Component, public juce::Timer
{
public:
    // Paints a whole face; the bool is true for the back face.
    using FaceHeaderPainter = std::function<void (juce::Graphics&, juce::Rectangle<float>, bool)>;
    // Called with true for the back face.
    using FaceCallback = std::function<void (bool)>;
    // Paints the card's panel: every pixel of the card, below the faces' own drawing.
    using PanelPainter = std::function<void (juce::Graphics&)>;
    // What lies under the card as device pixels: `size` of them from the device pixel `devicePosition`
    // lies in, at this scale (the position of the card's origin on the window's device pixels); an opaque
    // RGB image, or a null one where there is none.
    using BackdropSource = std::function<juce::Image (float scale, juce::Point<float> devicePosition, juce::Point<int> size)>;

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
        ComponentPicture& getPicture() const noexcept { return picture; }

    private:
        juce::Rectangle<int> headerBounds() const noexcept;

        TarvelFlipCard& card;
        const int faceIndex; // 0 front, 1 back
        ComponentPicture& picture;
    };

    ~TarvelFlipCard() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;
    void timerCallback() override;

    // Shows a face at once, cancelling a flip; does not report a face change.
    void setShowingBack (bool back);
    void setOnFaceChanged (FaceCallback callback) { onFaceChanged = std::move (callback); }
    // Repaints the faces and, during a flip, has new pictures taken before its next frame (after a lock
    // or theme change).
    void refreshFaces();
    // The faces or their controls moved or changed: a running flip takes new pictures before its next
    // frame, once however often this is called in between.
    void facesChanged();
    // Brings both faces' pictures up to date at the scale and place they are drawn at.
    void retakeTurnPictures();

    // The panel below both faces; the faces and the card are opaque from then on.
    void setPanelPainter (PanelPainter painter);
    // What lies under the card, and the radius of the panel's rounded corners, beyond which a turning face
    // shows it.
    void setBackdrop (BackdropSource source, float panelCornerRadius = 0.0f)
    {
        backdropSource = std::move (source);
        cornerRadius = panelCornerRadius;
    }
    float getPanelCornerRadius() const noexcept { return cornerRadius; }
    // Repaints the panel (and the faces, which show it).
    void repaintPanel();
    // Paints the face that is not shown, where it lies under the shown one and its picture is not up to
    // date (its owner calls this when the window rests; the pointer on the card posts it as a message of its
    // own); returns whether it painted anything.
    bool prepareFaceNotShown();
    bool isFaceNotShownReady() const;
    // Runs the message the pointer posted, if it is due.
    void prepareDueFace() { facePreparation.handleUpdateNowIfNeeded(); }
    bool isFacePreparationDue() const noexcept { return facePreparation.isUpdatePending(); }
    // True while the face is the one shown at rest (not one lying under it, nor one of a turning card).
    bool isFaceShown (const Face& face) const noexcept;

    // How many times the pictures were taken for a turn since the card was made.
    int getTurnPictureCount() const noexcept { return turnPictureCount; }

    // The animation's time base in milliseconds; the framework's high-resolution counter unless replaced.
    void setClock (FlipClock newClock) { clock = std::move (newClock); }

    // The pixel scale of the pictures (0 when none are held).
    float getTurnPictureScale() const noexcept { return turnPictureScale; }
    // What lies under the card while it turns, as device pixels of the pictures' size; null when there is
    // none (the card is then not opaque while it turns).
    const juce::Image& getBackdrop() const noexcept { return backdrop; }
    // The part of the card a frame at this progress covers: the squeezed picture, or the edge-on line.
    juce::Rectangle<int> frameArea (double progress) const noexcept;

    Face frontFace, backFace;
    FaceHeaderPainter paintFaceHeader;
    FaceCallback onFaceHeaderClicked;
    FaceCallback onFaceChanged;
    juce::Rectangle<int> frontHeaderBounds, backHeaderBounds;
    juce::Image frontTurnPicture, backTurnPicture;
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

    // Starts a flip (pictures, hidden faces, timer, face-change report) unless one runs or the card is
    // empty; returns whether it started.
    bool startFlip();

    // Where the face controls sit: a double-click there does not flip.
    virtual std::span<const juce::Rectangle<int>> childRectangles() const noexcept = 0;

private:
    // The panel: the card's background below both faces, buffered, painted by the owner; never shown itself
    // (the faces draw its picture).
    struct Panel : juce::Component
    {
        void paint (juce::Graphics& g) override;
        PanelPainter painter;
    };
    // Covers the card while it turns and draws its frames.
    struct Turn : juce::Component
    {
        explicit Turn (TarvelFlipCard& c) : card (c) {}
        void paint (juce::Graphics& g) override { card.paintTurn (g); }
        TarvelFlipCard& card;
    };
    struct Messages : juce::AsyncUpdater
    {
        Messages (TarvelFlipCard& c, void (TarvelFlipCard::*f)()) : card (c), task (f) {}
        void handleAsyncUpdate() override { (card.*task)(); }
        TarvelFlipCard& card;
        void (TarvelFlipCard::*task)();
    };

    Face& shownFace() noexcept { return showingBack ? backFace : frontFace; }
    Face& faceNotShown() noexcept { return showingBack ? frontFace : backFace; }
    bool facesAreOpaque() const noexcept { return panel.painter != nullptr; }
    // Shows a face at rest: on top, with the other one under it (or hidden where the faces are not opaque).
    void showFace (bool back);
    void paintTurn (juce::Graphics& g);
    void coverFaces();
    void paintPreparedFace() { prepareFaceNotShown(); }
    // Where the pictures are made: the scale and device position of the shown face's last paint, or the
    // display's scale at the card's origin before the first.
    std::pair<float, juce::Point<float>> picturePlacement() const;
    void takeTurnPictures (float scale, juce::Point<float> devicePosition);
    void releaseTurnPictures();
    const juce::Image& turnPictureShownAt (double progress) const noexcept;

    Panel panel;
    ComponentPicture& panelPicture;
    Turn turn { *this };
    FlipClock clock = highResolutionFlipClock();
    FlipFrameRenderer frameRenderer;
    BackdropSource backdropSource;
    float turnPictureScale = 0.0f;
    juce::Point<float> turnPicturePosition; // the device position of the card's origin the pictures were made for
    juce::Rectangle<int> turnPictureBounds; // the card's size when the pictures were taken
    juce::Image backdrop;
    float cornerRadius = 0.0f;
    bool turnPicturesStale = false;
    int turnPictureCount = 0;
    Messages facePreparation { *this, &TarvelFlipCard::paintPreparedFace };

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

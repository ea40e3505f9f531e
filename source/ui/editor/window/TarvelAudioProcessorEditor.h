#pragma once

#include "processor/TarvelAudioProcessor.h"
#include "ui/components/cards/TarvelCharacterCard.h"
#include "ui/components/cards/TarvelContextHelpWindow.h"
#include "ui/components/cards/TarvelHarmonicsCard.h"
#include "ui/components/controls/TarvelKnob.h"
#include "ui/components/look/PaintCopyHost.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/cards/TarvelSculptCard.h"
#include "ui/components/sculpt/TarvelSculptView.h"
#include "ui/components/shimmer/TarvelShimmerPanel.h"
#include "ui/editor/window/EditorKnobTables.h"
#include "ui/editor/window/EditorLayout.h"
#include "ui/editor/window/SectionPanelCache.h"
#include "ui/editor/window/WindowBackdrop.h"
#include "ui/editor/header/TarvelHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>
#include <optional>
#include <vector>

// The plug-in's window: header, the five flip cards with their knobs, the shimmer panel and the Sculpt
// view, all wired to the processor. Message thread only.
class TarvelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener,
                                   public juce::Timer,
                                   public tarvel::PaintCopyHost
{
public:
    explicit TarvelAudioProcessorEditor (TarvelAudioProcessor&);
    ~TarvelAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void timerCallback() override;
    // Knobs at rest on a card's face are copied with the face.
    bool hasCopied (const juce::Component& component) const override;
    bool isPaintingWindow() const override { return paintingWindow && ! drawingComponentCopy; }
    void paintBelowChildren (juce::Graphics& g) override;

    bool isShimmerEngine() const;
    void updateEngineVisibility (bool restoreSize);
    void syncFromProcessor();
    void refreshPresetLists (bool rescan);
    void updateContextHelpWindow();
    void toggleTheme();
    void toggleContextHelp();
    juce::Rectangle<int> footerLinkBounds() const;

    // Opens the maker's web address, from the footer link and the header's logo (the default browser
    // unless replaced).
    void setWebAddressOpener (std::function<void (const juce::URL&)> opener);

    // What the window is made of, for tests and for the host's accessibility tree.
    tarvel::TarvelHeader& getHeader() noexcept { return header; }
    tarvel::TarvelContextHelpWindow* getContextHelpWindow() const noexcept { return contextHelpWindow.get(); }
    tarvel::TarvelShimmerPanel* getShimmerPanel() const noexcept { return shimmerPanel.get(); }
    tarvel::TarvelSculptView* getSculptView() const noexcept { return sculptView.get(); }
    tarvel::TarvelSculptCard* getSculptCard() const noexcept { return sculptCard.get(); }
    tarvel::TarvelCharacterCard* getCharacterCard() const noexcept { return characterCard.get(); }
    tarvel::TarvelCharacterCard* getSignalCard() const noexcept { return signalCard.get(); }
    tarvel::TarvelCharacterCard* getModulationCard() const noexcept { return modulationCard.get(); }
    tarvel::TarvelHarmonicsCard* getHarmonicsCard() const noexcept { return harmonicsCard.get(); }
    tarvel::TarvelKnob& getMainKnob (int row) noexcept { return mainKnobs[(size_t) row]; }
    tarvel::TarvelKnob& getShimmerKnob (int i) noexcept { return shimmerKnobs[(size_t) i]; }
    juce::ComponentBoundsConstrainer& getSizeConstrainer() noexcept { return constrainer; }
    tarvel::SectionPanelCache& getPanelCache() noexcept { return panelCache; }
    tarvel::WindowBackdrop& getBackdrop() noexcept { return backdrop; }
    // How many times a card's face was drawn as vectors, into the window or into its copy.
    int getFaceVectorDrawCount() const noexcept { return faceVectorDraws; }
    // The window's pixels, the copies of the faces a card turns to and of the faces shown (with their knobs
    // at rest) are drawn a few milliseconds at a time in messages of the editor's own, after a paint that
    // found the window's pixels missing and when a card turns; no paint draws the window's pixels. This
    // runs the next of those messages now if one is due.
    void prepareDueCopiesStep() { copiesWork.handleUpdateNowIfNeeded(); }
    bool isCopiesStepDue() const noexcept { return copiesWork.isUpdatePending(); }
    static constexpr double copiesStepBudgetMs = 4.0;
    // What the window's copy is drawn with: its device rows in the band, on a context of the whole window
    // (a WindowBackdrop::BandPainter).
    void paintWindowCopyRows (juce::Graphics& g, juce::Rectangle<int> deviceRows)
    {
        paintWindowVectors (g, true, true, deviceRows);
    }

private:
    using AttachmentHolder = std::unique_ptr<juce::SliderParameterAttachment>;

    void wireHeader();
    void attach (AttachmentHolder& holder, tarvel::TarvelKnob& knob, const juce::String& parameterId);
    std::function<void()> lockToggleFor (const juce::String& parameterId);
    template <size_t N>
    void setupCardKnobs (std::array<tarvel::TarvelKnob, N>& knobs, std::array<AttachmentHolder, N>& holders,
                         const std::array<tarvel::CardKnobSpec, N>& specs);
    void setupShimmerKnob (tarvel::TarvelKnob& knob, const juce::String& label, const juce::String& parameterId,
                           AttachmentHolder& holder);
    void toggleLockGroup (tarvel::PresetLockGroup group);
    // The store's position now of the user preset shown at that position of the pushed list, or -1 when
    // the store no longer lists that preset (same name, same file) anywhere.
    int listedUserPresetIndex (int shownIndex) const;
    void showRestoredPreset();
    void showFreezeState();
    void placeSection (const tarvel::EditorSection& section, bool shimmerLayout, tarvel::SectionTitleScale titleScale);
    void shareKnobCaptions();
    // asAtRest: as the window is painted while no card turns (its copy is drawn so). With deviceRows, only
    // those device rows are drawn, each step clipped to them after it cut its clip as the whole paint does.
    void paintWindowVectors (juce::Graphics& g, bool skipCovered, bool asAtRest = false,
                             std::optional<juce::Rectangle<int>> deviceRows = std::nullopt);
    // One message's work of copiesWork; posts the next while work is left.
    void prepareCopiesStep();
    bool copyHeaderPanel (juce::Graphics& g);
    void paintSection (juce::Graphics& g, const tarvel::EditorSection& section, const tarvel::SectionLayout& layout,
                       bool asAtRest);
    void paintFaceHeader (juce::Graphics& g, juce::Rectangle<float> face, bool back, tarvel::SectionKind kind);
    // Makes the copy of a child of a card's shown face ready, where it can be copied with the face (id faceId).
    bool prepareCopyOverFace (juce::Component& component, const tarvel::TarvelFlipCard& card, const juce::Component& face,
                              int faceId);
    void paintFaceVectors (juce::Graphics& g, juce::Rectangle<float> face, bool back, tarvel::SectionKind kind,
                           juce::Point<int> origin);
    bool freezeAvailable() const;
    // Whether the SCULPT face can be seen: the card and everything above it shown, the window not minimised.
    bool sculptFaceOnScreen();

    TarvelAudioProcessor& processorRef;
    tarvel::TarvelLookAndFeel lookAndFeel;
    juce::ComponentBoundsConstrainer constrainer;
    tarvel::TarvelHeader header;
    std::unique_ptr<tarvel::TarvelContextHelpWindow> contextHelpWindow;

    std::array<tarvel::TarvelKnob, tarvel::numMainKnobs> mainKnobs;
    std::array<AttachmentHolder, tarvel::numMainKnobs> mainKnobAttachments;
    std::array<tarvel::TarvelKnob, 3> granularKnobs;
    std::array<AttachmentHolder, 3> granularAttachments;
    std::unique_ptr<tarvel::TarvelCharacterCard> characterCard;
    std::array<tarvel::TarvelKnob, 3> textureKnobs;
    std::array<AttachmentHolder, 3> textureAttachments;
    std::unique_ptr<tarvel::TarvelCharacterCard> signalCard;
    std::array<tarvel::TarvelKnob, 2> movementKnobs;
    std::array<AttachmentHolder, 2> movementAttachments;
    std::unique_ptr<tarvel::TarvelCharacterCard> modulationCard;
    std::array<tarvel::TarvelKnob, 5> harmonicsKnobs;
    std::array<AttachmentHolder, 5> harmonicsAttachments;
    std::unique_ptr<tarvel::TarvelHarmonicsCard> harmonicsCard;
    std::unique_ptr<tarvel::TarvelSculptView> sculptView;
    std::unique_ptr<tarvel::TarvelSculptCard> sculptCard;
    std::unique_ptr<tarvel::TarvelShimmerPanel> shimmerPanel;
    std::array<tarvel::TarvelKnob, 5> shimmerKnobs;
    std::array<AttachmentHolder, 5> shimmerAttachments;

    // The user presets as last pushed into the header (names and their files): the browser and the
    // header act by these positions, which a rescan of the store may since have moved.
    juce::StringArray shownUserPresetNames;
    juce::Array<juce::File> shownUserPresetFiles;
    juce::uint64 shownUserPresetLists = ~juce::uint64 (0); // the store's list count they were taken at
    int shownPresetRestores = 0;

    // The section panels' pixels, for this size, layout, theme and display scale.
    tarvel::SectionPanelCache panelCache;
    // The window's unchanging pixels with the cards' faces over them, copied by the window's paint and
    // the faces'. While the window paints itself and its children, paintingWindow is set, windowCopied
    // when it copied its pixels (for windowKey): only then do the faces copy theirs.
    tarvel::WindowBackdrop backdrop;
    tarvel::WindowBackdrop::Key windowKey;
    bool paintingWindow = false;
    bool windowCopied = false;
    // The components this paint of the window copied with the faces below them, and whether a component's
    // copy is being drawn.
    std::vector<const juce::Component*> copiedComponents;
    bool drawingComponentCopy = false;
    int faceVectorDraws = 0;
    struct CopiesWork : juce::AsyncUpdater
    {
        explicit CopiesWork (TarvelAudioProcessorEditor& e) : editor (e) {}
        void handleAsyncUpdate() override { editor.prepareCopiesStep(); }
        TarvelAudioProcessorEditor& editor;
    };
    static constexpr int headerPanelCopy = 100; // the header's panel among the copies (the faces count from 0)

    // The title size and narrowing of each section kind's row, as the last layout placed the face headers.
    std::array<tarvel::SectionTitleScale, 6> titleScales {};

    // The window system's last answer whether the window (of that peer) is minimised, and the ticks since.
    const juce::ComponentPeer* minimisedPeer = nullptr;
    bool windowMinimised = false;
    bool sculptFaceWasUp = false;
    int ticksSinceMinimisedCheck = 0;

    juce::Rectangle<int> footerLinkArea;
    // The link text's width in the font of the last footer height asked for (0: none yet): each paint
    // stores the link's area, which changes only with the size.
    mutable int linkFontHeight = 0, linkTextWidth = 0;
    bool linkCursorShown = false;
    // What the current engine's id says, read once for each engine index (each paint and tick asks).
    struct EngineTraits
    {
        int index = -1;
        bool shimmer = false, freezes = true;
    };
    const EngineTraits& engineTraits() const;
    mutable EngineTraits shownEngine;
    std::function<void (const juce::URL&)> webAddressOpener { [] (const juce::URL& url) { url.launchInDefaultBrowser(); } };
    CopiesWork copiesWork { *this }; // last: gone first, with no message left to run

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelAudioProcessorEditor)
};

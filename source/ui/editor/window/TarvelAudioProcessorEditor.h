#pragma once

#include "processor/TarvelAudioProcessor.h"
#include "ui/components/cards/TarvelCharacterCard.h"
#include "ui/components/cards/TarvelContextHelpWindow.h"
#include "ui/components/cards/TarvelHarmonicsCard.h"
#include "ui/components/controls/TarvelKnob.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/cards/TarvelSculptCard.h"
#include "ui/components/sculpt/TarvelSculptView.h"
#include "ui/components/shimmer/TarvelShimmerPanel.h"
#include "ui/editor/window/EditorKnobTables.h"
#include "ui/editor/window/EditorLayout.h"
#include "ui/editor/window/WindowBackground.h"
#include "ui/editor/header/TarvelHeader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

// The plug-in's window: header, the five flip cards with their knobs, the shimmer panel and the Sculpt
// view, all wired to the processor. Message thread only.
class TarvelAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::ChangeListener,
                                   public juce::Timer
{
public:
    explicit TarvelAudioProcessorEditor (TarvelAudioProcessor&);
    ~TarvelAudioProcessorEditor() override;

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    // The refresh tick; once the window rests (its size as at the tick before, no card turning), each tick
    // also paints one piece of what a card's turn starts from, where it is not up to date: the picture of
    // its face that is not shown, or the window's background under it.
    void timerCallback() override;
    // Whether every card on show can start a turn without painting anything.
    bool areTurnsReady();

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
    tarvel::WindowBackground& getBackground() noexcept { return background; }
    // The five cards, SPACE first.
    std::array<tarvel::TarvelFlipCard*, 5> getCards() const noexcept;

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
    // The window's background: its frame, the section panels and titles, the footer.
    void paintBackground (juce::Graphics& g);
    void paintSection (juce::Graphics& g, const tarvel::EditorSection& section, const tarvel::SectionLayout& layout);
    // A card's panel: the window's background where the card lies, with the card's section panel over it.
    void paintCardPanel (juce::Graphics& g, const tarvel::TarvelFlipCard& card, tarvel::SectionKind kind);
    // What lies under a card while it turns: the window's background there, as device pixels.
    juce::Image backgroundUnder (const tarvel::TarvelFlipCard& card, float scale, juce::Point<float> devicePosition,
                                 juce::Point<int> size);
    // The face's title (the Sculpt view draws SCULPT's).
    void paintFaceHeader (juce::Graphics& g, juce::Rectangle<float> face, bool back, tarvel::SectionKind kind);
    void prepareTurns();
    // Whether the background's picture under a card is not up to date (painted now when asked).
    bool prepareBackgroundUnder (tarvel::TarvelFlipCard& card, bool paint);
    // Gives a card the window's panel painter and backdrop.
    void placeOnBackground (tarvel::TarvelFlipCard& card, tarvel::SectionKind kind);
    bool freezeAvailable() const;
    // Whether the SCULPT face can be seen: the card and everything above it shown, the window not minimised.
    bool sculptFaceOnScreen();

    TarvelAudioProcessor& processorRef;
    tarvel::TarvelLookAndFeel lookAndFeel;
    juce::ComponentBoundsConstrainer constrainer;
    tarvel::WindowBackground background { [this] (juce::Graphics& g) { paintBackground (g); } };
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

    // The title size and narrowing of each section kind's row, as the last layout placed the face headers.
    std::array<tarvel::SectionTitleScale, 6> titleScales {};

    // The window's size at the last refresh tick, and the card whose face not shown was looked at last.
    juce::Point<int> sizeAtLastTick;
    bool backgroundShimmerLayout = false;
    size_t nextCardToPrepare = 0;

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

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelAudioProcessorEditor)
};

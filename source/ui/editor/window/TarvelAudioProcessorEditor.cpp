/*
 * Builds the plug-in window and keeps it wired to the processor in both directions. The
 * constructor adds the background first and the header next, then the main knobs, the Sculpt view
 * and five flip cards. Each card borrows knobs: main knobs by row on its front, and its own knob
 * group on its back. Every knob is attached to its parameter by id, and its lock button toggles
 * that parameter's lock and then resyncs. Each card's shown face is read from the processor's UI
 * flag bits and written back whenever it turns. The destructor tears things down in a fixed order:
 * the timer and listeners go first, then the cards before the Sculpt view they point to, and
 * finally the constrainer and look-and-feel.
 */
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "state/ParameterIDs.h"
#include "engine/core/EngineDefinition.h"
#include "processor/TarvelStatusView.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/EditorSize.h"
#include "ui/components/render/ComponentPicture.h"

using tarvel::PresetLockGroup;
using tarvel::SectionKind;
using tarvel::UiFlag;

namespace
{
// Collects the address of each knob of a group as a Component pointer, in order, for handing the
// group to a card face.
template <size_t N>
std::array<juce::Component*, N> componentsOf (std::array<tarvel::TarvelKnob, N>& knobs)
{
    std::array<juce::Component*, N> pointers {};
    for (size_t i = 0; i < N; ++i)
        pointers[i] = &knobs[i];
    return pointers;
}

// Picks main knobs by row for a card face; a negative row gives nullptr, an empty slot. For
// example, {11, 12, -1} gives knobs 11 and 12 and an empty third slot. Every non-negative row must
// be below numMainKnobs.
template <size_t N>
std::array<juce::Component*, N> mainKnobsOf (std::array<tarvel::TarvelKnob, tarvel::numMainKnobs>& knobs,
                                             std::array<int, N> rows)
{
    std::array<juce::Component*, N> pointers {};
    for (size_t i = 0; i < N; ++i)
        pointers[i] = rows[i] < 0 ? nullptr : &knobs[(size_t) rows[i]];
    return pointers;
}

// The flag's value is its bit position in the packed word: flag 2 tests mask 1 << 2 = 4.
bool isUiFlagSet (int bits, UiFlag flag) { return (bits & (1 << (int) flag)) != 0; }
} // namespace

// Children are stacked in the order they are added, so the background, added first, lies under
// everything else.
TarvelAudioProcessorEditor::TarvelAudioProcessorEditor (TarvelAudioProcessor& p)
    : AudioProcessorEditor (p), processorRef (p)
{
    // Every new window opens dark (its look-and-feel's first theme), whatever an earlier one chose.
    setLookAndFeel (&lookAndFeel);
    // The background covers the whole window: nothing below it is painted.
    setOpaque (true);
    addAndMakeVisible (background);
    addAndMakeVisible (header);
    tarvel::ComponentPicture::bufferComponent (header);
    header.applyLookAndFeel (&lookAndFeel);
    header.setEngineId (processorRef.getCurrentEngineId());
    header.setFactoryPresetIndex (processorRef.getCurrentFactoryPresetIndex());
    // Records the processor's current preset restore count as the one already shown.
    shownPresetRestores = processorRef.getPresetRestoreCount();
    wireHeader();

    // Both subscriptions are removed in the destructor.
    processorRef.addChangeListener (this);
    processorRef.getPresetLibrary().addChangeListener (this);
    // A 33 ms period gives about 30 refresh ticks per second.
    startTimer (33);

    const juce::Component::SafePointer<TarvelAudioProcessorEditor> safe (this);
    // Each main knob's caption is its spec label in upper case. The knob is added to the window
    // here, before any card is given it.
    for (size_t row = 0; row < mainKnobs.size(); ++row)
    {
        const auto& knobSpec = tarvel::mainKnobSpecs[row];
        auto& knob = mainKnobs[row];
        knob.applyLookAndFeel (&lookAndFeel);
        knob.setup (juce::String (knobSpec.label).toUpperCase(), knobSpec.suffix, knobSpec.decimals, knobSpec.showPlusSign, knobSpec.large);
        addAndMakeVisible (knob);
        attach (mainKnobAttachments[row], knob, knobSpec.parameterId);
        knob.setOnLockClicked (lockToggleFor (knobSpec.parameterId));
    }

    auto& parameters = processorRef.getParameterState();
    // The Sculpt view reads and writes its UI state through the processor, so the state lives with
    // the processor rather than with the view.
    sculptView = std::make_unique<tarvel::TarvelSculptView> (
        parameters, &processorRef.getAnalyserFifo(), &processorRef.getSculptSnapshot(),
        [this] { return processorRef.getSculptUiState(); },
        [this] (int value) { processorRef.setSculptUiState (value); });

    // Read once here; each card takes its starting face from its own bit of this word.
    const int faceFlags = processorRef.getUiFlagBits();
    // A card's face is kept with the processor.
    const auto reportFace = [this] (UiFlag flag)
    {
        return [this, flag] (bool back) { processorRef.setUiFlag (flag, back); };
    };
    // The SPACE card shows main knob rows 3 to 7 on its front and the Sculpt view on its back. A
    // title click toggles the Sculpt lock group on the back and the Space group on the front.
    sculptCard = std::make_unique<tarvel::TarvelSculptCard> (
        mainKnobsOf<5> (mainKnobs, { 3, 4, 5, 6, 7 }), sculptView.get(),
        [this] (juce::Graphics& g, juce::Rectangle<float> face, bool back) { paintFaceHeader (g, face, back, SectionKind::Space); },
        [this] (bool back) { toggleLockGroup (back ? PresetLockGroup::Sculpt : PresetLockGroup::Space); },
        "Double-click the SPACE header stripes to switch SPACE / SCULPT.");
    sculptCard->setShowingBack (isUiFlagSet (faceFlags, tarvel::SpaceShowsSculpt));
    sculptCard->onFaceChanged = reportFace (tarvel::SpaceShowsSculpt);
    // The null check matters because the destructor resets sculptCard before sculptView, so the
    // view can outlive the card briefly.
    sculptView->onReturnToSpace = [this] { if (sculptCard != nullptr) sculptCard->flip(); };
    sculptView->onTitleClicked = [this] { toggleLockGroup (PresetLockGroup::Sculpt); };
    // While the analyser draws on every frame, the SCULPT face paints straight into the window; its picture
    // is painted when a turn needs it.
    sculptView->onAnalyserRunning = [this] (bool running)
    {
        if (sculptCard != nullptr)
            sculptCard->backFace.getPicture().setPaintedThrough (running);
    };
    // Called once now so the back face's painted-through setting matches the analyser's current
    // state, not only its next change.
    sculptView->onAnalyserRunning (sculptView->isAnalyserRunning());
    placeOnBackground (*sculptCard, SectionKind::Space);
    addAndMakeVisible (*sculptCard);

    // The steps shared by the three cards built from this helper; faceFlags and reportFace are
    // captured by value.
    const auto makeCharacterCard = [this, faceFlags, reportFace] (std::array<juce::Component*, 3> front, std::array<juce::Component*, 3> back,
                                                  SectionKind kind, PresetLockGroup frontGroup, PresetLockGroup backGroup,
                                                  UiFlag flag, const char* tooltip)
    {
        auto card = std::make_unique<tarvel::TarvelCharacterCard> (
            front, back,
            [this, kind] (juce::Graphics& g, juce::Rectangle<float> face, bool showingBack) { paintFaceHeader (g, face, showingBack, kind); },
            [this, frontGroup, backGroup] (bool showingBack) { toggleLockGroup (showingBack ? backGroup : frontGroup); },
            tooltip);
        card->setShowingBack (isUiFlagSet (faceFlags, flag));
        card->setOnFaceChanged (reportFace (flag));
        placeOnBackground (*card, kind);
        addAndMakeVisible (*card);
        return card;
    };

    // The card knobs are configured and attached before the card that receives them is built.
    setupCardKnobs (granularKnobs, granularAttachments, tarvel::granularKnobSpecs);
    characterCard = makeCharacterCard (mainKnobsOf<3> (mainKnobs, { 8, 9, 10 }), componentsOf (granularKnobs),
                                       SectionKind::Character, PresetLockGroup::Character, PresetLockGroup::Granular,
                                       tarvel::CharacterShowsGranular,
                                       "Double-click the empty panel background to switch CHARACTER / GRANULAR.");

    setupCardKnobs (textureKnobs, textureAttachments, tarvel::textureKnobSpecs);
    // The third texture knob shows its value as semitones instead of the spec's plain number.
    textureKnobs[2].valueToText = [] (double value) { return tarvel::semitoneValueText (value); };
    signalCard = makeCharacterCard (mainKnobsOf<3> (mainKnobs, { 0, 1, 2 }), componentsOf (textureKnobs),
                                    SectionKind::Signal, PresetLockGroup::Signal, PresetLockGroup::Texture,
                                    tarvel::SignalShowsTexture,
                                    "Double-click the empty header stripes/background to switch SIGNAL / TEXTURE.");

    setupCardKnobs (movementKnobs, movementAttachments, tarvel::movementKnobSpecs);
    // MODULATION has only two knobs on each face; the third slot is empty on both.
    modulationCard = makeCharacterCard (mainKnobsOf<3> (mainKnobs, { 11, 12, -1 }),
                                        { &movementKnobs[0], &movementKnobs[1], nullptr },
                                        SectionKind::Modulation, PresetLockGroup::Modulation, PresetLockGroup::Movement,
                                        tarvel::ModulationShowsMovement,
                                        "Double-click the empty header stripes/background to switch MODULATION / MOVEMENT.");

    // Runs once the character, signal and modulation cards exist; the shimmer panel and harmonics
    // card are built after it.
    syncFromProcessor();

    // The panel's lock toggle goes straight to the processor, so unlike toggleLockGroup it is not
    // followed by syncFromProcessor.
    shimmerPanel = std::make_unique<tarvel::TarvelShimmerPanel> (
        parameters,
        [this] { processorRef.toggleLockGroup ((int) PresetLockGroup::ShimmerPitch); },
        [this] (const juce::String& id) { return processorRef.isParameterLocked (id); },
        [this] { return tarvel::unpackStatusWord (processorRef.getStatusWord()); });
    tarvel::ComponentPicture::bufferComponent (*shimmerPanel);
    // Added hidden; updateEngineVisibility shows it only for the shimmer engine.
    addChildComponent (*shimmerPanel);

    // Shimmer knobs are also added hidden, each with a " %" suffix and one decimal place.
    for (size_t i = 0; i < shimmerKnobs.size(); ++i)
        setupShimmerKnob (shimmerKnobs[i], tarvel::shimmerKnobSpecs[i].label, tarvel::shimmerKnobSpecs[i].parameterId,
                          shimmerAttachments[i]);

    setupCardKnobs (harmonicsKnobs, harmonicsAttachments, tarvel::harmonicsKnobSpecs);
    // SHIMMER's front holds the shimmer knobs and HARMONICS' back holds the harmonics knobs.
    harmonicsCard = std::make_unique<tarvel::TarvelHarmonicsCard> (
        componentsOf (shimmerKnobs), componentsOf (harmonicsKnobs),
        [this] (juce::Graphics& g, juce::Rectangle<float> face, bool back) { paintFaceHeader (g, face, back, SectionKind::Shimmer); },
        [this] (bool back) { toggleLockGroup (back ? PresetLockGroup::Harmonics : PresetLockGroup::Shimmer); },
        "Double-click the empty panel background to switch SHIMMER / HARMONICS.");
    harmonicsCard->setShowingBack (isUiFlagSet (faceFlags, tarvel::ShimmerShowsHarmonics));
    harmonicsCard->onFaceChanged = reportFace (tarvel::ShimmerShowsHarmonics);
    placeOnBackground (*harmonicsCard, SectionKind::Shimmer);
    addAndMakeVisible (*harmonicsCard);

    // In the smallest windows some captions do not fit even at the smallest font: every knob may
    // narrow its caption then rather than cut it short.
    const auto allowSqueeze = [] (auto& knobs) { for (auto& knob : knobs) knob.squeezeLabel = true; };
    allowSqueeze (mainKnobs);
    allowSqueeze (granularKnobs);
    allowSqueeze (textureKnobs);
    allowSqueeze (movementKnobs);
    allowSqueeze (harmonicsKnobs);
    allowSqueeze (shimmerKnobs);
    // Resizable with a corner handle, within the limits and aspect ratio that
    // updateEngineVisibility sets on the constrainer.
    setResizable (true, true);
    setConstrainer (&constrainer);

    // Passing true restores the size the processor stored, and also lays the window out for the
    // current engine.
    updateEngineVisibility (true);
    updateContextHelpWindow();
}

// The timer stops first so that no tick runs on a window being taken apart. The cards are reset
// before sculptView because the SPACE card holds a raw pointer to it. The look-and-feel and
// constrainer are detached because both are members destroyed along with the editor.
TarvelAudioProcessorEditor::~TarvelAudioProcessorEditor()
{
    stopTimer();
    contextHelpWindow.reset();
    processorRef.removeChangeListener (this);
    processorRef.getPresetLibrary().removeChangeListener (this);
    header.closeOverlays();
    if (sculptView != nullptr)
        sculptView->setSculptVisible (false);

    sculptCard.reset();
    sculptView.reset();
    harmonicsCard.reset();
    modulationCard.reset();
    signalCard.reset();
    characterCard.reset();

    setConstrainer (nullptr);
    setLookAndFeel (nullptr);
}

// The traits are recomputed only when the engine index differs from the cached one; the initial
// index of -1 forces the first read. "shimmer" must match exactly, while only an id equal to
// "phantom" in any case turns freezing off.
const TarvelAudioProcessorEditor::EngineTraits& TarvelAudioProcessorEditor::engineTraits() const
{
    if (const int index = processorRef.getCurrentEngineIndex(); index != shownEngine.index)
    {
        const juce::String id (tarvel::engineTable[(size_t) index].id);
        shownEngine = { index, id == "shimmer", ! id.equalsIgnoreCase ("phantom") };
    }
    return shownEngine;
}

bool TarvelAudioProcessorEditor::isShimmerEngine() const
{
    return engineTraits().shimmer;
}

bool TarvelAudioProcessorEditor::freezeAvailable() const
{
    return engineTraits().freezes;
}

// When the engine cannot freeze, the button is disabled and shown off, even if the processor
// reports freeze on.
void TarvelAudioProcessorEditor::showFreezeState()
{
    const bool available = freezeAvailable();
    header.setFreezeEnabled (available);
    header.setFreezeActive (available && processorRef.isFreezeOn());
}

// Dropping the old attachment first means a knob is never attached twice. An unknown id leaves the
// holder empty and the knob unattached.
void TarvelAudioProcessorEditor::attach (AttachmentHolder& holder, tarvel::TarvelKnob& knob, const juce::String& parameterId)
{
    holder.reset();
    if (auto* parameter = processorRef.getParameterState().getParameter (parameterId))
        holder = std::make_unique<juce::SliderParameterAttachment> (*parameter, knob.slider, nullptr);
}

// The id is captured by value, and the lock state is read when the button is clicked, so each
// click flips whatever state is current then.
std::function<void()> TarvelAudioProcessorEditor::lockToggleFor (const juce::String& parameterId)
{
    return [this, parameterId]
    {
        processorRef.setParameterLocked (parameterId, ! processorRef.isParameterLocked (parameterId));
        syncFromProcessor();
    };
}

void TarvelAudioProcessorEditor::toggleLockGroup (PresetLockGroup group)
{
    processorRef.toggleLockGroup ((int) group);
    syncFromProcessor();
}

// Configures and attaches a card's knobs without adding them to the window; the card that receives
// them does that. Card knobs are never large.
template <size_t N>
void TarvelAudioProcessorEditor::setupCardKnobs (std::array<tarvel::TarvelKnob, N>& knobs,
                                                 std::array<AttachmentHolder, N>& holders,
                                                 const std::array<tarvel::CardKnobSpec, N>& knobSpecs)
{
    for (size_t i = 0; i < N; ++i)
    {
        const auto& knobSpec = knobSpecs[i];
        auto& knob = knobs[i];
        knob.applyLookAndFeel (&lookAndFeel);
        knob.setup (knobSpec.label, knobSpec.suffix, knobSpec.decimals, knobSpec.showPlusSign, false);
        attach (holders[i], knob, knobSpec.parameterId);
        knob.slider.setTooltip (knobSpec.helpText);
        knob.setOnLockClicked (lockToggleFor (knobSpec.parameterId));
    }
}

// Adds the knob hidden, like the shimmer panel; updateEngineVisibility decides whether it shows.
void TarvelAudioProcessorEditor::setupShimmerKnob (tarvel::TarvelKnob& knob, const juce::String& label,
                                                   const juce::String& parameterId, AttachmentHolder& holder)
{
    knob.applyLookAndFeel (&lookAndFeel);
    knob.setup (label, " %", 1, false, false);
    addChildComponent (knob);
    attach (holder, knob, parameterId);
    knob.setOnLockClicked (lockToggleFor (parameterId));
}

void TarvelAudioProcessorEditor::wireHeader()
{
    using SafeEditor = juce::Component::SafePointer<TarvelAudioProcessorEditor>;
    auto& store = processorRef.getUserPresetStore();

    // Loading a preset tells the host of every parameter change; the host may close the window meanwhile.
    header.onFactoryPresetChosen = [this] (int index)
    {
        const SafeEditor safe (this);
        processorRef.loadFactoryPreset (index);
        if (safe == nullptr)
            return;
        header.setFactoryPresetIndex (index);
        refreshPresetLists (false);
    };

    // Fills the header's lists once before any callback can fire.
    refreshPresetLists (false);
    if (const auto name = processorRef.getCurrentUserPresetName(); name.isNotEmpty())
        header.setUserPreset (name, processorRef.getCurrentEngineId());

    // The browser and the header name user presets by their position in the list last pushed in; a
    // rescan may have moved them since, so each is found again by name and file before anything acts.
    header.onUserPresetChosen = [this] (int index)
    {
        const int listed = listedUserPresetIndex (index);
        if (listed < 0)
        {
            refreshPresetLists (false);
            return;
        }
        const SafeEditor safe (this);
        processorRef.loadUserPreset (listed);
        if (safe == nullptr)
            return;
        header.setUserPreset (processorRef.getCurrentUserPresetName(), processorRef.getCurrentEngineId());
        refreshPresetLists (false);
    };
    // Every save, replace, rename or delete may have rescanned the store, whether it worked or not: the
    // lists are pushed in again either way.
    header.onSaveUserPreset = [this] (const juce::String& name)
    {
        // An empty name back from the processor means the save failed; the lists are pushed again
        // even so.
        const auto stored = processorRef.saveUserPreset (name);
        refreshPresetLists (false);
        if (stored.isEmpty())
            return false;
        header.setUserPreset (stored, processorRef.getCurrentEngineId());
        return true;
    };
    header.onReplaceUserPreset = [this, &store] (const juce::String& name)
    {
        // A blank name, or one the store does not list, is refused before asking the processor to
        // overwrite.
        if (name.trim().isEmpty() || ! store.getPresetNames().contains (name))
        {
            refreshPresetLists (false);
            return false;
        }
        const bool replaced = processorRef.overwriteUserPreset (name);
        refreshPresetLists (false);
        if (! replaced)
            return false;
        header.setUserPreset (name, processorRef.getCurrentEngineId());
        return true;
    };
    header.onRenameCurrentUserPreset = [this] (const juce::String& newName)
    {
        // The store is rescanned only when the rename went through.
        const auto stored = processorRef.renameCurrentUserPreset (newName);
        refreshPresetLists (stored.isNotEmpty());
        if (stored.isEmpty())
            return juce::String();
        header.setUserPreset (stored, processorRef.getCurrentEngineId());
        return stored;
    };
    header.onDeleteUserPreset = [this, &store] (int index)
    {
        const int listed = listedUserPresetIndex (index);
        if (listed < 0)
        {
            refreshPresetLists (false);
            return false;
        }
        // The name is taken before deletion, because afterwards the position no longer names this
        // preset. The header is cleared only if it was showing the deleted preset.
        const auto name = store.getPresetName (listed);
        const bool deleted = processorRef.deleteUserPreset (listed);
        refreshPresetLists (deleted);
        if (! deleted)
            return false;
        if (header.getUserPresetName() == name)
            header.setUserPreset ({}, {});
        return true;
    };
    header.onDeleteCurrentUserPreset = [this]
    {
        // With no current user preset there is nothing to delete, and nothing is refreshed.
        if (processorRef.getCurrentUserPresetName().isEmpty())
            return false;
        const bool deleted = processorRef.deleteCurrentUserPreset();
        refreshPresetLists (deleted);
        if (! deleted)
            return false;
        header.setUserPreset ({}, {});
        return true;
    };
    header.onToggleCurrentFavorite = [this]
    {
        // The library tells every open editor of the change (this one too): the lists come in from there.
        if (! processorRef.toggleCurrentPresetFavorite())
            header.showNotice ("Favorite not saved.");
    };
    // Favourites and ratings: the library tells every open editor of each change (this one too).
    const auto forListedUserPreset = [this] (int index, const std::function<bool (int)>& act)
    {
        const int listed = listedUserPresetIndex (index);
        if (listed >= 0)
            return act (listed);
        refreshPresetLists (false);
        return false;
    };
    header.onToggleFactoryFavorite = [this] (int index) { return processorRef.toggleFactoryPresetFavorite (index); };
    header.onToggleUserFavorite = [this, forListedUserPreset] (int index)
    {
        return forListedUserPreset (index, [this] (int listed) { return processorRef.toggleUserPresetFavorite (listed); });
    };
    header.onRateFactoryPreset = [this] (int index, int stars) { return processorRef.setFactoryPresetRating (index, stars); };
    header.onRateUserPreset = [this, forListedUserPreset] (int index, int stars)
    {
        return forListedUserPreset (index, [this, stars] (int listed) { return processorRef.setUserPresetRating (listed, stars); });
    };
    header.onToggleFreeze = [this]
    {
        // Toggling freeze may close the window, so the button is updated only while the editor
        // still exists.
        const SafeEditor safe (this);
        processorRef.toggleFreeze();
        if (safe != nullptr)
            showFreezeState();
    };
    header.onToggleContextHelp = [this] { toggleContextHelp(); };
    header.onToggleTheme = [this] { toggleTheme(); };

    showFreezeState();

    // A tip is hidden while an overlay opens unless it is the legacy follow tip, and the store is
    // rescanned so the overlay lists what is on disk now.
    header.onOverlayOpening = [this]
    {
        if (contextHelpWindow != nullptr && ! contextHelpWindow->showingLegacyFollowTip)
            contextHelpWindow->hideTip();
        refreshPresetLists (true);
    };
}

// The constrainer's ratio and limits are set again on every call. resized and repaint are called
// directly because setSize to an unchanged size triggers neither.
void TarvelAudioProcessorEditor::updateEngineVisibility (bool restoreSize)
{
    const bool shimmer = isShimmerEngine();
    if (shimmerPanel != nullptr)
        shimmerPanel->setVisible (shimmer);
    for (auto& knob : shimmerKnobs)
        knob.setVisible (shimmer);
    if (harmonicsCard != nullptr)
        harmonicsCard->setVisible (shimmer);

    using S = tarvel::EditorSize;
    constrainer.setFixedAspectRatio (S::aspectRatio);
    constrainer.setSizeLimits (S::minWidth, S::minHeight, S::maxWidth, S::maxHeight);

    if (restoreSize)
    {
        const auto [storedWidth, storedHeight] = processorRef.getEditorSize();
        const auto size = tarvel::restoredEditorSize (storedWidth, storedHeight);
        setSize (size.x, size.y);
    }

    resized();
    repaint();
}

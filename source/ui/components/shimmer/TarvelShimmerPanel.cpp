/*
 * Builds the shimmer panel: a follow-mode switch, selects for interval, key, scale and harmony, a
 * segmented voices control and a key readout. Attachments on both follow parameters call
 * updateModeVisibility. It shows either the interval select or the key, scale, harmony and voices
 * controls, records intervalMode and lays the panel out again. resized places the children from
 * layoutShimmerPanel, and paint draws the title and captions from that stored layout. The "SCALE"
 * title is clickable and calls onTitleClicked; captions dim when their parameter reports locked.
 */
#include "ui/components/shimmer/TarvelShimmerPanel.h"

#include "engine/shimmer/ScaleTable.h"
#include "state/ParameterIDs.h"
#include "ui/components/shimmer/AutoReadoutStatus.h"
#include "ui/components/controls/ChoiceValue.h"
#include "ui/components/shimmer/TarvelAutoReadout.h"
#include "ui/components/shimmer/TarvelFollowModeSegmented.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/controls/TarvelSegmented.h"
#include "ui/components/controls/TarvelSelect.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"

namespace tarvel
{
namespace
{
// Both the layout's width measure and paint use this text, so the hit area matches what is drawn.
const juce::String titleText { "SCALE" };
} // namespace

juce::StringArray shimmerIntervalChoiceNames()
{
    return { "Octave Down", "Fifth Down", "Fourth Down", "Fourth", "Fifth", "Octave", "Octave + Fifth", "Two Octaves" };
}

juce::StringArray shimmerKeyChoiceNames()
{
    juce::StringArray names;
    // Built from readoutKeyName, so the key select and the readout spell keys alike.
    for (int key = 0; key < 12; ++key)
        names.add (readoutKeyName (key));
    return names;
}

juce::StringArray shimmerScaleChoiceNames() { return { scaleNames().data(), numScales }; }
juce::StringArray shimmerHarmonyChoiceNames() { return { harmonyNames().data(), numHarmonies }; }

TarvelShimmerPanel::TarvelShimmerPanel (juce::AudioProcessorValueTreeState& parameters,
                                        std::function<void()> titleClicked,
                                        std::function<bool (juce::String)> parameterLocked,
                                        std::function<TarvelStatusView()> getStatus)
    : onTitleClicked (std::move (titleClicked)), queryParameterLocked (std::move (parameterLocked))
{
    // getParameter gives nullptr for an unknown ID; the follow state then reads that parameter as
    // 0.
    auto* scaleFollow = parameters.getParameter (ParamIDs::shimmerScaleFollow);
    auto* midiFollow = parameters.getParameter (ParamIDs::shimmerMidiFollow);
    followModeControl = std::make_unique<TarvelFollowModeSegmented> (scaleFollow, midiFollow);
    addAndMakeVisible (*followModeControl);

    intervalSelect = std::make_unique<TarvelSelect> (parameters.getParameter (ParamIDs::shimmerInterval), shimmerIntervalChoiceNames());
    keySelect = std::make_unique<TarvelSelect> (parameters.getParameter (ParamIDs::shimmerKey), shimmerKeyChoiceNames());
    scaleSelect = std::make_unique<TarvelSelect> (parameters.getParameter (ParamIDs::shimmerScale), shimmerScaleChoiceNames());
    harmonySelect = std::make_unique<TarvelSelect> (parameters.getParameter (ParamIDs::shimmerHarmony), shimmerHarmonyChoiceNames());
    voicesControl = std::make_unique<TarvelSegmented> (parameters.getParameter (ParamIDs::shimmerVoices),
                                                       juce::StringArray { "1", "2", "3" });
    // Added hidden; updateModeVisibility decides which of these show.
    for (auto* control : std::initializer_list<juce::Component*> { intervalSelect.get(), keySelect.get(), scaleSelect.get(),
                                                                   harmonySelect.get(), voicesControl.get() })
        addChildComponent (control);

    keyReadout = std::make_unique<TarvelAutoReadout> (std::move (getStatus));
    addChildComponent (*keyReadout);

    // Either callback derives the state again from both parameters, so one handler serves both.
    scaleFollowAttachment = attachIfPresent (scaleFollow, [this] (float) { updateModeVisibility(); });
    midiFollowAttachment = attachIfPresent (midiFollow, [this] (float) { updateModeVisibility(); });
    // With neither attachment no callback can run, so visibility is set once here.
    if (scaleFollowAttachment == nullptr && midiFollowAttachment == nullptr)
        updateModeVisibility();
}

TarvelShimmerPanel::~TarvelShimmerPanel()
{
    // Attachments go first, so no callback can reach a control that is already destroyed.
    scaleFollowAttachment.reset();
    midiFollowAttachment.reset();
    keyReadout.reset();
    harmonySelect.reset();
    scaleSelect.reset();
    keySelect.reset();
    intervalSelect.reset();
    voicesControl.reset();
    followModeControl.reset();
}

void TarvelShimmerPanel::updateModeVisibility()
{
    // The state is read from the parameters, not from the value passed to the callback.
    const auto state = followModeControl->getFollowState();
    const auto visibility = shimmerPanelVisibilityFor (state);
    intervalMode = state == FollowState::Off;
    intervalSelect->setVisible (visibility.interval);
    keySelect->setVisible (visibility.key);
    scaleSelect->setVisible (visibility.scale);
    harmonySelect->setVisible (visibility.harmony);
    voicesControl->setVisible (visibility.voices);
    // The readout is kept hidden in every state.
    keyReadout->setVisible (false);
    // Laid out again because intervalMode decides which control the second caption sits over.
    resized();
    repaint();
}

void TarvelShimmerPanel::closePopups()
{
    for (auto* select : { intervalSelect.get(), keySelect.get(), scaleSelect.get(), harmonySelect.get() })
        select->closePopup();
}

void TarvelShimmerPanel::resized()
{
    auto next = layoutShimmerPanel (getWidth(), getHeight(), intervalMode,
                                    [] (float size) { return makeHeadingFont (size).getStringWidthFloat (titleText); });
    // A size below 1 keeps the previous layout and only closes popups.
    if (next.empty)
    {
        closePopups();
        return;
    }

    layout = next;
    followModeControl->setBounds (layout.followBounds);
    // Interval and key selects are both placed, shown or not, so a mode change only moves a
    // caption.
    intervalSelect->setBounds (layout.intervalBounds);
    keySelect->setBounds (layout.keyBounds);
    scaleSelect->setBounds (layout.scaleBounds);
    harmonySelect->setBounds (layout.harmonyBounds);
    voicesControl->setBounds (layout.voicesBounds);
}

void TarvelShimmerPanel::moved()
{
    closePopups();
}

void TarvelShimmerPanel::paint (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    if (layout.titleColumn.getWidth() > 0 && layout.titleColumn.getHeight() > 0)
    {
        g.setColour (theme.colour (0xeb304e65, 0xeb6f9cbd));
        g.setFont (makeHeadingFont (layout.titleFontSize));
        g.drawText (titleText, layout.titleBounds, juce::Justification::centredLeft, false);
    }

    // Caption font is 85% of the caption height, clamped to 9 to 11: height 18 gives 11.
    g.setFont (makeLabelFont (juce::jlimit (9.0f, 11.0f, (float) layout.captionHeight * 0.85f)));
    const auto& captions = layout.captionBounds;
    drawLockableCaption (g, captions[followCaption], "SCALE FOLLOW", ParamIDs::shimmerScaleFollow, true);
    // In interval mode the scale, harmony and voices captions are not drawn.
    if (intervalMode)
    {
        drawLockableCaption (g, captions[intervalOrKeyCaption], "INTERVAL", ParamIDs::shimmerInterval, false);
        return;
    }
    drawLockableCaption (g, captions[intervalOrKeyCaption], "KEY", ParamIDs::shimmerKey, true);
    drawLockableCaption (g, captions[scaleCaption], "SCALE", ParamIDs::shimmerScale, true);
    drawLockableCaption (g, captions[harmonyCaption], "HARMONY", ParamIDs::shimmerHarmony, true);
    drawLockableCaption (g, captions[voicesCaption], "VOICES", ParamIDs::shimmerVoices, true);
}

void TarvelShimmerPanel::drawLockableCaption (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text,
                                              const juce::String& parameterId, bool indent) const
{
    if (bounds.getWidth() < 1 || bounds.getHeight() < 1)
        return;

    if (indent)
    {
        // Indents by 2 px, never to a negative width.
        const auto width = bounds.getWidth() - 2;
        bounds = { bounds.getX() + 2, bounds.getY(), width < 1 ? 0 : width, bounds.getHeight() };
    }

    auto locked = queryParameterLocked && queryParameterLocked (parameterId);
    // The follow switch writes both follow parameters, so its caption dims only when MIDI follow
    // is locked too; scale follow locked alone leaves it undimmed.
    if (locked && parameterId == ParamIDs::shimmerScaleFollow)
        locked = queryParameterLocked (ParamIDs::shimmerMidiFollow);

    const auto theme = themeOf (*this);
    g.setColour (locked ? theme.colour (0xff304e65, 0xeba7b5b9) : theme.colour (0xfa23303b, 0xf5edf6f7));
    g.drawText (text, bounds, juce::Justification::centredLeft, false);
}

void TarvelShimmerPanel::mouseMove (const juce::MouseEvent& e)
{
    // Pointing hand over the title's hit area only.
    setMouseCursor (layout.titleHitBounds.contains (e.position) ? juce::MouseCursor::PointingHandCursor
                                                                : juce::MouseCursor::NormalCursor);
}

void TarvelShimmerPanel::mouseExit (const juce::MouseEvent&)
{
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void TarvelShimmerPanel::mouseDown (const juce::MouseEvent& e)
{
    // Remembers whether the press started on the title, so a click needs both press and release
    // there.
    titlePressed = e.mods.isLeftButtonDown() && layout.titleHitBounds.contains (e.position);
}

void TarvelShimmerPanel::mouseUp (const juce::MouseEvent& e)
{
    const auto clicked = titlePressed && ! e.mouseWasDraggedSinceMouseDown() && layout.titleHitBounds.contains (e.position);
    titlePressed = false;
    if (! clicked || ! onTitleClicked)
        return;

    // onTitleClicked may delete the panel, so repaint runs only if it still exists.
    const juce::Component::SafePointer<TarvelShimmerPanel> safeThis (this);
    onTitleClicked();
    if (safeThis != nullptr)
        repaint();
}
} // namespace tarvel

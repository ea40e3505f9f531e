/*
 * A two-segment switch that reads its state from both follow parameters each time and writes them
 * through parameter attachments. Attachment callbacks refresh the tooltip and repaint. A click
 * first clears MIDI follow and then sets the scale follow choice, so any legacy state is left.
 */
#include "ui/components/shimmer/TarvelFollowModeSegmented.h"

#include "ui/components/controls/ChoiceValue.h"
#include "ui/components/look/SegmentRow.h"
#include "ui/components/look/ShimmerControlPainters.h"
#include "ui/components/look/TarvelLookAndFeel.h"

namespace tarvel
{
TarvelFollowModeSegmented::TarvelFollowModeSegmented (juce::RangedAudioParameter* scaleFollow,
                                                      juce::RangedAudioParameter* midiFollow)
    : scaleFollowParameter (scaleFollow), midiFollowParameter (midiFollow)
{
    // Set once up front, so the tooltip is right even when no attachment is created.
    updateFollowTooltip();
    scaleFollowAttachment = attachIfPresent (scaleFollowParameter, [this] (float) { updateFollowTooltip(); });
    midiFollowAttachment = attachIfPresent (midiFollowParameter, [this] (float) { updateFollowTooltip(); });
}

TarvelFollowModeSegmented::~TarvelFollowModeSegmented() = default;

FollowState TarvelFollowModeSegmented::getFollowState() const noexcept
{
    return followStateFor (scaleFollowParameter, midiFollowParameter);
}

void TarvelFollowModeSegmented::setFollowChoice (int choice)
{
    // Does nothing without the scale follow attachment; otherwise choiceValue turns the segment
    // index into the parameter's value.
    if (scaleFollowAttachment != nullptr)
        scaleFollowAttachment->setValueAsCompleteGesture (choiceValue (*scaleFollowParameter, choice));
}

void TarvelFollowModeSegmented::clearMidiFollow()
{
    if (midiFollowAttachment != nullptr)
        midiFollowAttachment->setValueAsCompleteGesture (midiFollowParameter->convertFrom0to1 (0.0f));
}

void TarvelFollowModeSegmented::updateFollowTooltip()
{
    switch (getFollowState())
    {
        case FollowState::LegacyMidi: setTooltip ("Legacy MIDI active; select OFF or SCALE to change."); break;
        case FollowState::LegacyAuto: setTooltip ("Legacy Auto active; select OFF or SCALE to change."); break;
        case FollowState::Off:
        case FollowState::Scale: setTooltip ("Select OFF for fixed intervals, or SCALE for Scale Follow."); break;
    }
    // Repaints because the highlighted segment depends on the same state.
    repaint();
}

void TarvelFollowModeSegmented::mouseUp (const juce::MouseEvent& e)
{
    if (! e.mods.isLeftButtonDown() || e.mouseWasDraggedSinceMouseDown()
        || ! getLocalBounds().toFloat().contains (e.position))
        return;

    const auto choice = segmentIndexAt (e.position.x, getWidth(), 2);
    // Clearing MIDI follow notifies listeners; if that deletes this control, the second write is
    // skipped.
    const juce::Component::SafePointer<TarvelFollowModeSegmented> safeThis (this);
    // MIDI is cleared first, so a scale follow of 1 afterwards reads as Scale rather than
    // LegacyMidi.
    clearMidiFollow();
    if (safeThis == nullptr)
        return;
    setFollowChoice (choice);
}

void TarvelFollowModeSegmented::paint (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    const auto row = makeSegmentRow (getWidth(), getHeight(), 2);
    const auto state = getFollowState();
    const auto selected = state == FollowState::Off ? 0 : state == FollowState::Scale ? 1 : -1;
    drawSegmentFrame (g, theme, row);
    drawSegments (g, theme, row, selected, [&] (int index, bool isSelected)
                  { drawSegmentText (g, theme, row, index, isSelected, index == 0 ? "OFF" : "SCALE"); });
}

bool isLegacyFollowControl (juce::Component& c)
{
    // Any component that is not this control gives false.
    auto* follow = dynamic_cast<TarvelFollowModeSegmented*> (&c);
    return follow != nullptr && isLegacyFollowState (follow->getFollowState());
}
} // namespace tarvel

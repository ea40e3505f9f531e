/*
 * Shows a stepped parameter as a row of dotted segments and sets it by click; attachChoiceIndex
 * binds the parameter to selectedIndex, which paint draws as the selected segment.
 */
#include "ui/components/controls/TarvelSegmented.h"

#include "ui/components/controls/ChoiceValue.h"
#include "ui/components/look/SegmentRow.h"
#include "ui/components/look/ShimmerControlPainters.h"
#include "ui/components/look/TarvelLookAndFeel.h"

namespace tarvel
{
TarvelSegmented::TarvelSegmented (juce::RangedAudioParameter* parameterToUse, juce::StringArray segmentLabels)
    : parameter (parameterToUse), labels (std::move (segmentLabels))
{
    attachment = attachChoiceIndex (parameter, selectedIndex, *this);
}

TarvelSegmented::~TarvelSegmented() = default;

void TarvelSegmented::mouseUp (const juce::MouseEvent& e)
{
    if (attachment == nullptr || e.mouseWasDraggedSinceMouseDown())
        return;

    const auto segment = segmentIndexAt (e.position.x, getWidth(), getNumSegments());
    // The click is clamped to the parameter's steps, so with four labels but three steps the
    // fourth segment picks index 2, and it is sent as one complete gesture.
    const auto index = juce::jlimit (0, choiceStepCount (*parameter) - 1, segment);
    attachment->setValueAsCompleteGesture (choiceValue (*parameter, index));
}

void TarvelSegmented::paint (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    const auto row = makeSegmentRow (getWidth(), getHeight(), getNumSegments());
    drawSegmentFrame (g, theme, row);
    drawSegments (g, theme, row, selectedIndex, [&] (int index, bool selected) { drawSegmentDots (g, theme, row, index, selected); });
}
} // namespace tarvel

/*
 * Maps a stepped parameter's real values to choice indices and back through its normalised range.
 * It also wraps parameter attachments so that a missing parameter yields no attachment.
 * attachChoiceIndex builds on that to keep an int index in step with the parameter.
 */
#include "ui/components/controls/ChoiceValue.h"

namespace tarvel
{
int choiceStepCount (const juce::RangedAudioParameter& parameter)
{
    return juce::jmax (parameter.getNumSteps(), 1);
}

float choiceValue (const juce::RangedAudioParameter& parameter, int index)
{
    const auto steps = parameter.getNumSteps();
    // With n steps, choice i sits at i/(n-1): for 5 steps, index 2 gives 0.5 and index 9 clamps to
    // 4, giving 1.0; with fewer than two steps every index maps to 0.
    const auto normalised = steps < 2 ? 0.0f
                                      : (float) juce::jlimit (0, steps - 1, index) / (float) (steps - 1);
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (normalised));
}

int choiceIndexFor (const juce::RangedAudioParameter& parameter, float value)
{
    const auto steps = choiceStepCount (parameter);
    const auto& range = parameter.getNormalisableRange();
    // The value is snapped onto a legal step before it is normalised and rounded. For example, 4
    // steps at position 0.6 give round(1.8) = 2.
    const auto position = range.convertTo0to1 (range.snapToLegalValue (value));
    return juce::jlimit (0, steps - 1, juce::roundToInt ((float) (steps - 1) * position));
}

std::unique_ptr<juce::ParameterAttachment> attachIfPresent (juce::RangedAudioParameter* parameter,
                                                            std::function<void (float)> onChange)
{
    if (parameter == nullptr)
        return nullptr;
    auto attachment = std::make_unique<juce::ParameterAttachment> (*parameter, std::move (onChange));
    // onChange runs at once with the current value, so the caller's state is set before any later
    // change arrives.
    attachment->sendInitialUpdate();
    return attachment;
}

std::unique_ptr<juce::ParameterAttachment> attachChoiceIndex (juce::RangedAudioParameter* parameter, int& index,
                                                              juce::Component& owner)
{
    // index and owner are captured by reference, so both must outlive the returned attachment.
    return attachIfPresent (parameter, [parameter, &index, &owner] (float value)
    {
        index = choiceIndexFor (*parameter, value);
        owner.repaint();
    });
}
} // namespace tarvel

/*
 * Tests choiceValue, which gives the real value of a stepped parameter's nth choice, and
 * choiceIndexFor, which maps a real value back to the nearest choice index. Both are checked for
 * choice, int and bool parameters, including input outside the range.
 */
#include "ui/components/controls/ChoiceValue.h"

#include <gtest/gtest.h>

namespace
{
using tarvel::choiceIndexFor;
using tarvel::choiceValue;

struct ChoiceCase
{
    int index;
    float value;
};

// Checks each pair in both directions, so a mapping that is right one way only still fails.
void expectBothWays (const juce::RangedAudioParameter& parameter, std::initializer_list<ChoiceCase> cases)
{
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << parameter.getName (32) << " choice " << c.index);
        EXPECT_FLOAT_EQ (choiceValue (parameter, c.index), c.value);
        EXPECT_EQ (choiceIndexFor (parameter, c.value), c.index);
    }
}
} // namespace

TEST (ChoiceValue, MapsChoicesToValuesAndBackForEachSteppedKind)
{
    const juce::AudioParameterChoice follow ({ "follow", 1 }, "Follow", { "Off", "Manual", "Auto" }, 0);
    expectBothWays (follow, { { 0, 0.0f }, { 1, 1.0f }, { 2, 2.0f } });

    const juce::AudioParameterInt voices ({ "voices", 1 }, "Voices", 1, 3, 1);
    // An int parameter counts its choices from its minimum: index 0 of 1..3 is 1, and index 2 is
    // 3.
    expectBothWays (voices, { { 0, 1.0f }, { 1, 2.0f }, { 2, 3.0f } });

    const juce::AudioParameterBool midi ({ "midi", 1 }, "Midi", false);
    expectBothWays (midi, { { 0, 0.0f }, { 1, 1.0f } });

    juce::StringArray eight;
    for (int i = 0; i < 8; ++i)
        eight.add (juce::String (i));
    const juce::AudioParameterChoice interval ({ "interval", 1 }, "Interval", eight, 5);
    expectBothWays (interval, { { 0, 0.0f }, { 3, 3.0f }, { 7, 7.0f } });
}

TEST (ChoiceValue, ClampsIndicesAndValuesOutsideTheChoices)
{
    const juce::AudioParameterInt voices ({ "voices", 1 }, "Voices", 1, 3, 1);
    // Indices clamp to the first and last choice: −4 gives index 0, value 1; 9 gives index 2,
    // value 3.
    EXPECT_FLOAT_EQ (choiceValue (voices, -4), 1.0f);
    EXPECT_FLOAT_EQ (choiceValue (voices, 9), 3.0f);
    EXPECT_EQ (choiceIndexFor (voices, -10.0f), 0);
    EXPECT_EQ (choiceIndexFor (voices, 99.0f), 2);
    // 2.4 lies nearest the real value 2, which is index 1.
    EXPECT_EQ (choiceIndexFor (voices, 2.4f), 1); // between choices: the nearest

    // A single choice has one step: every index is that choice, every value maps to it.
    const juce::AudioParameterChoice single ({ "single", 1 }, "Single", { "Only" }, 0);
    // With one choice both ends of the clamp are index 0, whose value is 0.
    EXPECT_FLOAT_EQ (choiceValue (single, 3), 0.0f);
    EXPECT_EQ (choiceIndexFor (single, 0.0f), 0);
}

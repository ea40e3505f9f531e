/*
 * Checks the processor's parameter list against the table from the expected-layout support header.
 * The comparison covers count, order, ids, names, parameter class, range, skew, snapped default,
 * label, version hint and optional default text. Further cases check a few fixed positions and
 * band default texts, the choice lists, and the semitone formatter and parser.
 */
#include "state/ParameterIDs.h"
#include "processor/ParameterLayout.h"
#include "support/ParameterExpectations.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace tarvel;
using tarvel::test::Expected;

namespace
{
// Gives one letter per JUCE parameter class, to compare with Expected::kind. Any other class
// yields '?', so the comparison fails.
char kindOf (juce::AudioProcessorParameter* p)
{
    if (dynamic_cast<juce::AudioParameterFloat*> (p) != nullptr) return 'f';
    if (dynamic_cast<juce::AudioParameterChoice*> (p) != nullptr) return 'c';
    if (dynamic_cast<juce::AudioParameterInt*> (p) != nullptr) return 'i';
    if (dynamic_cast<juce::AudioParameterBool*> (p) != nullptr) return 'b';
    return '?';
}

void expectParameter (juce::AudioProcessorParameter* raw, const juce::String& id, const juce::String& name,
                      const Expected& e, float defaultValue, int position)
{
    SCOPED_TRACE (("position " + juce::String (position) + " " + id).toStdString());
    auto* p = dynamic_cast<juce::RangedAudioParameter*> (raw);
    ASSERT_NE (p, nullptr);
    EXPECT_EQ (p->getParameterID(), id);
    EXPECT_EQ (p->getName (100), name);
    EXPECT_EQ (kindOf (p), e.kind);
    const auto& range = p->getNormalisableRange();
    EXPECT_FLOAT_EQ (range.start, e.start);
    EXPECT_FLOAT_EQ (range.end, e.end);
    EXPECT_FLOAT_EQ (range.interval, e.step);
    // Skew is compared within a small tolerance, unlike the exact float checks before it.
    EXPECT_NEAR (range.skew, e.skew, 2e-5);
    EXPECT_FALSE (range.symmetricSkew);
    // Read back through the 0..1 form, the default is snapped to the step.
    EXPECT_NEAR (p->convertFrom0to1 (p->getDefaultValue()), defaultValue, 0.5f * e.step + 1e-4f * std::abs (defaultValue));
    // The free lookup parameterDefaultValue must agree with the default the layout holds.
    EXPECT_FLOAT_EQ (parameterDefaultValue (id), defaultValue);
    EXPECT_EQ (p->getLabel(), e.label);
    EXPECT_EQ (p->getVersionHint(), e.version);
    // A null defaultText skips the text check for that parameter.
    if (e.defaultText != nullptr)
        EXPECT_EQ (p->getCurrentValueAsText(), e.defaultText);
}
} // namespace

TEST (ParameterLayout, HoldsThe201ParametersInLayoutOrderWithTheirShapes)
{
    TarvelAudioProcessor processor;
    const auto& all = processor.getParameters();
    ASSERT_EQ (all.size(), numParameters);

    const auto expected = tarvel::test::expectedLayout();
    ASSERT_EQ ((int) expected.size(), numParameters);
    for (int i = 0; i < numParameters; ++i)
    {
        const auto& e = expected[(size_t) i];
        // Passes i + 1 so that failure traces count positions from 1, matching the positions
        // checked below.
        expectParameter (all[i], e.id, e.name, e.shape, e.defaultValue, i + 1);
    }

    // Positions the layout promises (counted from 1).
    auto idAt = [&] (int p) { return dynamic_cast<juce::RangedAudioParameter*> (all[p - 1])->getParameterID(); };
    // sculptPostB1Enabled sits 40 positions after sculptPreB1Enabled, and the dynamic entries
    // start 40 positions later again and end at 201.
    EXPECT_EQ (idAt (42), "sculptPreB1Enabled");
    EXPECT_EQ (idAt (82), "sculptPostB1Enabled");
    EXPECT_EQ (idAt (122), "sculptPreB1DynamicEnabled");
    EXPECT_EQ (idAt (201), "sculptPostB8DynamicRelease");
    // The band frequency defaults read back as text with two decimals: band 8 at 16000 and band 1
    // at 35.
    EXPECT_EQ (processor.getParameterState().getParameter ("sculptPostB8Frequency")->getCurrentValueAsText(), "16000.00");
    EXPECT_EQ (processor.getParameterState().getParameter ("sculptPostB1Frequency")->getCurrentValueAsText(), "35.00");
}

TEST (ParameterLayout, ChoiceLists)
{
    TarvelAudioProcessor processor;
    auto choices = [&] (const juce::String& id) {
        return dynamic_cast<juce::AudioParameterChoice*> (processor.getParameterState().getParameter (id))->choices.joinIntoString ("|");
    };
    EXPECT_EQ (choices ("shimmerInterval"), "-12 st|-7 st|-5 st|+5 st|+7 st|+12 st|+19 st|+24 st");
    EXPECT_EQ (choices ("shimmerScaleFollow"), "Off|Manual|Auto");
    EXPECT_EQ (choices ("shimmerKey"), "C|C#|D|D#|E|F|F#|G|G#|A|A#|B");
    EXPECT_EQ (choices ("shimmerHarmony"), "+1 Octave|Fifth|Fourth|Third|Sixth|Seventh|Ninth|+2 Octaves|-1 Octave|-2 Octaves");
    EXPECT_EQ (choices ("sculptRouting"), "PRE|POST|BOTH");
    EXPECT_EQ (choices ("sculptPreB3Type"), "Bell|Low Shelf|High Shelf|Low Cut 12dB|High Cut 12dB|Notch");

    auto* scale = dynamic_cast<juce::AudioParameterChoice*> (processor.getParameterState().getParameter ("shimmerScale"));
    // Only the count, the first name and the last name of the 36 scales are checked.
    ASSERT_EQ (scale->choices.size(), 36);
    EXPECT_EQ (scale->choices[0], "Chromatic");
    EXPECT_EQ (scale->choices[35], "Messiaen 7");
}

TEST (ParameterLayout, SemitoneTexts)
{
    struct Format { int value; const char* text; };
    // Positive values get a '+', zero gets no sign, and each value gets an " st" suffix.
    for (auto [value, text] : { Format { 0, "0 st" }, Format { 5, "+5 st" }, Format { -12, "-12 st" }, Format { 12, "+12 st" } })
        EXPECT_EQ (formatSemitones (value, 2), text);

    struct Parse { const char* text; int value; };
    // The parser reads an optional sign and the leading digits, skips leading spaces and ignores
    // what follows. "st", empty input, a lone "-" and "x5" give 0. "12.9" stops at the dot and
    // gives 12. An overlong number is held at 1000000000.
    for (auto [text, value] : { Parse { "+7 st", 7 }, Parse { "-3", -3 }, Parse { "st", 0 }, Parse { "", 0 },
                                Parse { "  4st", 4 }, Parse { "-", 0 }, Parse { "12.9", 12 }, Parse { "x5", 0 },
                                Parse { "99999999999999999999", 1000000000 } })
        EXPECT_EQ (parseSemitones (text), value) << text;

    // Through the parameter, the range clamps what the text gives.
    TarvelAudioProcessor processor;
    auto* pitch = processor.getParameterState().getParameter ("texturePitch");
    // The parser gives 40, and the parameter's range clamps it to its maximum of 12. The value -5
    // lies inside the range and is kept.
    EXPECT_FLOAT_EQ (pitch->convertFrom0to1 (pitch->getValueForText ("+40 st")), 12.0f);
    EXPECT_FLOAT_EQ (pitch->convertFrom0to1 (pitch->getValueForText ("-5 st")), -5.0f);
    EXPECT_EQ (pitch->getText (pitch->convertTo0to1 (7.0f), 0), "+7 st");
}

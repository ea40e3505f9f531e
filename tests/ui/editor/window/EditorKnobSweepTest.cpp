#include "ui/editor/EditorFixture.h"

#include "ui/components/controls/PlaceWatch.h"
#include "ui/editor/window/EditorKnobTables.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace
{
using tarvel::TarvelKnob;
using tarvel::test::DesktopWindow;
using tarvel::test::EditorFixture;

void collectShownKnobs (juce::Component& parent, std::vector<TarvelKnob*>& knobs)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* knob = dynamic_cast<TarvelKnob*> (child))
        {
            if (knob->isShowing() && tarvel::PlaceWatch::isInSight (*knob)) // not on a face under the shown one
                knobs.push_back (knob);
            continue;
        }
        collectShownKnobs (*child, knobs);
    }
}

std::map<juce::String, float> parameterValues (TarvelAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            values[withId->paramID] = withId->getValue();
    return values;
}

// Every caption the tables give a parameter, by parameter id.
std::map<juce::String, juce::String> expectedCaptions()
{
    std::map<juce::String, juce::String> captions;
    for (const auto& knobSpec : tarvel::mainKnobSpecs)
        captions[knobSpec.parameterId] = juce::String (knobSpec.label).toUpperCase();
    auto add = [&captions] (const auto& table)
    {
        for (const auto& knobSpec : table)
            captions[knobSpec.parameterId] = juce::String (knobSpec.label).toUpperCase();
    };
    add (tarvel::granularKnobSpecs);
    add (tarvel::textureKnobSpecs);
    add (tarvel::movementKnobSpecs);
    add (tarvel::shimmerKnobSpecs);
    add (tarvel::harmonicsKnobSpecs);
    return captions;
}

// Every knob of the window, on both faces of every card, dragged with the mouse through the window as
// a person would: each moves its own parameter and no other, and together they reach all 31.
TEST (EditorKnobSweep, EveryKnobTurnsItsParameter)
{
    if (! tarvel::test::hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    const auto captions = expectedCaptions();
    ASSERT_EQ (captions.size(), 31u);
    std::set<juce::String> turned;

    for (const bool backFaces : { false, true })
    {
        SCOPED_TRACE (backFaces ? "back faces" : "front faces");
        EditorFixture f;
        f.processor->setEngine ("shimmer"); // the SHIMMER card shows only with its engine
        for (const auto flag : { tarvel::SpaceShowsSculpt, tarvel::CharacterShowsGranular, tarvel::SignalShowsTexture,
                                 tarvel::ModulationShowsMovement, tarvel::ShimmerShowsHarmonics })
            f.processor->setUiFlag (flag, backFaces);
        f.deliverChanges();
        auto& editor = f.open();
        editor.setSize (880, 560);
        DesktopWindow window (editor, { 0, 0 });
        tarvel::test::pumpMessages (50);

        std::vector<TarvelKnob*> knobs;
        collectShownKnobs (editor, knobs);
        EXPECT_EQ (knobs.size(), backFaces ? 13u : 18u); // SCULPT has fields, not knobs
        for (auto* knob : knobs)
        {
            SCOPED_TRACE (knob->getLabel());
            const auto before = parameterValues (*f.processor);
            auto& slider = knob->slider;
            const auto centre = slider.getLocalBounds().getCentre().toFloat();
            // Up raises the value; from the top of the range the drag goes down.
            const float step = slider.getValue() >= slider.getMaximum() - 1.0e-6 ? 8.0f : -8.0f;
            window.move (slider, centre);
            window.press (slider, centre);
            for (int i = 1; i <= 6; ++i)
                window.drag (slider, centre.translated (0.0f, step * (float) i));
            window.release (slider, centre.translated (0.0f, step * 6.0f));

            const auto after = parameterValues (*f.processor);
            juce::StringArray moved;
            for (const auto& [id, value] : after)
                if (value != before.at (id))
                    moved.add (id);
            ASSERT_EQ (moved.size(), 1) << moved.joinIntoString (", ");
            EXPECT_GT (std::abs (after.at (moved[0]) - before.at (moved[0])), 0.01f);
            ASSERT_EQ (captions.count (moved[0]), 1u) << moved[0];
            EXPECT_EQ (captions.at (moved[0]), knob->getLabel()) << moved[0];
            EXPECT_TRUE (turned.insert (moved[0]).second) << moved[0] << " turned by two knobs";
        }
    }
    EXPECT_EQ (turned.size(), captions.size());
}
} // namespace

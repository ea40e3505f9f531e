#include "engine/core/EngineDefinition.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>

using namespace tarvel;
using tarvel::test::allFinite;

namespace
{
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// A loud, partly broken input: a tone with NaN, infinities and huge values in it.
void fillHostile (juce::AudioBuffer<float>& buffer, int offset)
{
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const int n = offset + i;
            float v = 0.8f * (float) std::sin (0.05 * n + ch);
            if (n % 97 == 5) v = nan;
            if (n % 89 == 7) v = inf;
            if (n % 83 == 9) v = -inf;
            if (n % 79 == 11) v = 1.0e30f;
            buffer.setSample (ch, i, v);
        }
}

void setEveryParameter (TarvelAudioProcessor& processor, float (*pick) (const juce::NormalisableRange<float>&))
{
    for (auto* p : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
        tarvel::test::forceRawValue (processor, ranged->getParameterID(), pick (ranged->getNormalisableRange()));
    }
}

// Notes, pedal, controller resets, bends, system exclusive and events past the end of the block,
// on all channels: what a host may send in one block.
void fillMidi (juce::MidiBuffer& midi, int numSamples, int offset)
{
    midi.clear();
    const int n = std::max (numSamples, 1);
    const auto note = 36 + offset % 60;
    const juce::uint8 sysex[] = { 0x7e, 0x7f, 0x09, 0x01 };
    midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::noteOn (16, note + 7, (juce::uint8) 127), n / 3);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), n / 2);
    midi.addEvent (juce::MidiMessage::noteOff (1, note), n / 2);
    midi.addEvent (juce::MidiMessage::noteOn (2, note + 4, (juce::uint8) 0), n / 2);
    midi.addEvent (juce::MidiMessage::pitchWheel (3, 16383), n / 2);
    midi.addEvent (juce::MidiMessage::channelPressureChange (4, 90), n - 1);
    midi.addEvent (juce::MidiMessage::createSysExMessage (sysex, (int) sizeof (sysex)), n - 1);
    midi.addEvent (juce::MidiMessage::controllerEvent (5, 121, 0), n - 1);
    midi.addEvent (juce::MidiMessage::allNotesOff (6), n - 1);
    midi.addEvent (juce::MidiMessage::noteOn (7, note + 12, (juce::uint8) 64), n + 100);
}

using Pick = float (*) (const juce::NormalisableRange<float>&);
const Pick extremes[] = {
    [] (const juce::NormalisableRange<float>& r) { return r.start; },
    [] (const juce::NormalisableRange<float>& r) { return r.end; },
    [] (const juce::NormalisableRange<float>& r) { return r.start - 1000.0f * (r.end - r.start); },
    [] (const juce::NormalisableRange<float>& r) { return r.end + 1000.0f * (r.end - r.start); },
    [] (const juce::NormalisableRange<float>& r) { return r.end * 1.0e30f + 1.0e30f; },
    [] (const juce::NormalisableRange<float>&) { return nan; },
    [] (const juce::NormalisableRange<float>&) { return inf; },
    [] (const juce::NormalisableRange<float>&) { return -inf; },
    // The middle: among others, scale follow with MIDI follow on, so held notes steer the harmonies.
    [] (const juce::NormalisableRange<float>& r) { return 0.5f * (r.start + r.end); },
};
} // namespace

// The counter sees the C library's allocation functions as well as the allocation operators (where it
// counts them: not on Windows).
TEST (ProcessorRobustness, TheAllocationCounterSeesEveryKindOfHeapAllocation)
{
    std::size_t counted = 0;
    {
        tarvel::test::AllocationScope scope;
        void* volatile m = std::malloc (24);
        void* volatile c = std::calloc (3, 8);
        void* volatile r = std::realloc (m, 4096);
        std::free (r);
        std::free (c);
        delete new volatile int (1);
        counted = scope.count();
    }
    EXPECT_EQ (counted, tarvel::test::countsCAllocations() ? 4u : 1u);
}

// Every engine, mono and stereo, awkward block sizes (and blocks larger than the prepared size),
// hostile input, MIDI in every block and every parameter at and beyond its ends: the output stays
// finite and the audio thread never allocates.
TEST (ProcessorRobustness, EveryEngineSurvivesHostileBlocksWithoutAllocating)
{
    for (const auto& row : engineTable)
        for (int channels : { 1, 2 })
        {
            SCOPED_TRACE (juce::String (row.id) + (channels == 1 ? " mono" : " stereo"));
            TarvelAudioProcessor processor;
            const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            ASSERT_TRUE (processor.setBusesLayout (layout));
            processor.setEngine (row.id);
            constexpr int prepared = 2048;
            processor.prepareToPlay (48000.0, prepared);

            juce::AudioBuffer<float> buffers[] = { { channels, 0 }, { channels, 1 }, { channels, 7 },
                                                   { channels, prepared }, { channels, 3 * prepared - 144 } };
            juce::MidiBuffer midi;
            midi.ensureSize (1024);
            int offset = 0;
            for (auto pick : extremes)
            {
                setEveryParameter (processor, pick);
                for (auto& buffer : buffers)
                {
                    fillHostile (buffer, offset);
                    fillMidi (midi, buffer.getNumSamples(), offset);
                    offset += buffer.getNumSamples();
                    std::size_t allocations = 0;
                    {
                        tarvel::test::AllocationScope scope;
                        processor.processBlock (buffer, midi);
                        allocations = scope.count();
                    }
                    EXPECT_EQ (allocations, 0u);
                    ASSERT_TRUE (allFinite (buffer)) << "block of " << buffer.getNumSamples();
                }
            }
            // The middle values, set last, leave freeze on: an endless tail unless the engine refuses it.
            const double tail = processor.getTailLengthSeconds();
            EXPECT_GT (tail, 0.0);
            EXPECT_EQ (std::isfinite (tail), ! processor.isFreezeActive()) << tail;
        }
}

TEST (ProcessorRobustness, SampleRatesFrom8To384Kilohertz)
{
    for (const char* engine : { "basilica", "nimbus", "shimmer" })
        for (double rate : { 8000.0, 11025.0, 22050.0, 44100.0, 88200.0, 192000.0, 384000.0 })
        {
            SCOPED_TRACE (juce::String (engine) + " at " + juce::String (rate));
            TarvelAudioProcessor processor;
            processor.setEngine (engine);
            processor.prepareToPlay (rate, 512);
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            for (int b = 0, offset = 0; b < 40; ++b, offset += 512)
            {
                fillHostile (buffer, offset);
                processor.processBlock (buffer, midi);
                ASSERT_TRUE (allFinite (buffer));
            }
        }
}

TEST (ProcessorRobustness, NonFiniteParametersNeverReachTheEngine)
{
    TarvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    setEveryParameter (processor, extremes[5]);
    tarvel::test::processConstant (processor, 0.25f, 64, 64);

    // Each value fell back to its default.
    const auto& engine = processor.getEngine();
    EXPECT_DOUBLE_EQ (engine.getHoldTarget(), 0.0);
    EXPECT_DOUBLE_EQ (engine.getShimmerAmountTarget(), 1.0);
    EXPECT_DOUBLE_EQ (engine.getShimmerRegenTarget(), 1.0);
    EXPECT_NEAR (processor.getTailLengthSeconds(), 2.52, 1e-6); // the default decay after the default pre-delay
}

#include "engine/core/EngineDefinition.h"
#include "support/Measure.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace tarvel;
using tarvel::test::setParameter;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 512;

// The wet response (channel 0) of the processor to a unit impulse, over the given time.
std::vector<double> impulseResponse (TarvelAudioProcessor& processor, double seconds)
{
    std::vector<double> response;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    const int total = (int) (seconds * rate);
    response.reserve ((size_t) total);
    for (int done = 0; done < total; done += block)
    {
        buffer.clear();
        if (done == 0)
            buffer.setSample (0, 0, 1.0f), buffer.setSample (1, 0, 1.0f);
        processor.processBlock (buffer, midi);
        response.insert (response.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    return response;
}
} // namespace

// Hosts that stop processing after the reported tail (offline export, sleep on silence) must not cut
// the reverb off: the tail covers the measured decay to -60 dB after the pre-delay, on every engine,
// and tracks it on the default core's tunings, whose definitions lengthen the decay.
TEST (ProcessorTail, CoversTheMeasuredDecayOfEveryEngine)
{
    constexpr double preDelaySeconds = 0.1;
    for (const auto& row : engineTable)
    {
        SCOPED_TRACE (row.id);
        TarvelAudioProcessor processor;
        processor.setEngine (row.id);
        setParameter (processor, "mix", 100.0f);
        setParameter (processor, "preDelay", (float) (preDelaySeconds * 1000.0));
        processor.prepareToPlay (rate, block);

        // Long enough for the slowest engine at the default decay (nimbus, about 12 s) to fall past -25 dB.
        const double measured = tarvel::test::rt60 (impulseResponse (processor, 9.0), rate);
        ASSERT_GT (measured, 0.05);
        const double tail = processor.getTailLengthSeconds();
        EXPECT_GE (tail, measured + preDelaySeconds) << "measured RT60 " << measured;
        if (engineDefinitionFor (row.id).modelType == EngineModel::Default)
            EXPECT_LE (tail, 1.5 * measured + preDelaySeconds) << "measured RT60 " << measured;
    }
}

// While two engines hand over, the longer tail counts; a freeze holds the sound for as long as it is on.
TEST (ProcessorTail, IsTheLongerEngineDuringAHandoverAndInfiniteWhileFrozen)
{
    TarvelAudioProcessor processor;
    processor.setEngine ("nimbus");
    processor.prepareToPlay (rate, block);
    const double nimbus = processor.getTailLengthSeconds();

    processor.setEngine ("basilica");
    ASSERT_NE (processor.getHandoverState(), HandoverState::Idle);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), nimbus);

    // Faded out, swapped, faded in: basilica alone.
    tarvel::test::processConstant (processor, 0.0f, processor.getHandoverFadeLength() + block, block);
    processor.timerCallback();
    tarvel::test::processConstant (processor, 0.0f, processor.getHandoverFadeLength() + block, block);
    processor.timerCallback();
    ASSERT_EQ (processor.getHandoverState(), HandoverState::Idle);
    const double basilica = processor.getTailLengthSeconds();
    EXPECT_LT (basilica, nimbus / 3.0);

    processor.setEngine ("nimbus");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), nimbus);

    setParameter (processor, "freeze", 1.0f);
    EXPECT_EQ (processor.getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    setParameter (processor, "freeze", 0.0f);
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), nimbus);

    // The phantom engine refuses to freeze, so its tail stays finite.
    TarvelAudioProcessor phantom;
    phantom.setEngine ("phantom");
    setParameter (phantom, "freeze", 1.0f);
    EXPECT_TRUE (std::isfinite (phantom.getTailLengthSeconds()));
}

/*
 * Tests the processor's host-facing behaviour: accepted bus layouts, fixed overrides, tail length,
 * freeze handling and the packed status word, plus one check that the first block after
 * prepareToPlay starts its ramps at the parameter values. Each test builds its own
 * TarvelAudioProcessor. Parameters are changed through the harness helpers setParameter and
 * forceRawValue, and a block is run with processConstant or processBlock before reading results.
 * Freeze and status checks read state that only processing updates, so they process a block
 * between each change and each check.
 */
#include "processor/StatusWord.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace tarvel;
using tarvel::test::forceRawValue;
using tarvel::test::processConstant;
using tarvel::test::setParameter;

TEST (Processor, BusLayouts)
{
    using Set = juce::AudioChannelSet;
    struct Case { Set in, out; bool supported; };
    // Each case gives an input set, an output set and whether the layout is accepted; only
    // mono-to-mono and stereo-to-stereo pass.
    const Case cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::disabled(), Set::disabled(), false },
    };
    TarvelAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        // The streamed descriptions name the failing case, since the loop alone would not show
        // which one failed.
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    // The buses a host sees first.
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (Processor, SmallOverrides)
{
    TarvelAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tarvel");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    // A null bypass parameter means the processor exposes no bypass parameter of its own to the
    // host.
    EXPECT_EQ (processor.getBypassParameter(), nullptr);
    EXPECT_EQ (processor.getCurrentEngineId(), "basilica");
}

TEST (Processor, TailLengthIsTheDecayAfterThePreDelayAndIgnoresValuesThatAreNotFinite)
{
    TarvelAudioProcessor processor;
    // The default tail is the default decay of 2.5 s plus a default pre-delay of 20 ms, so 2.52 s.
    EXPECT_NEAR (processor.getTailLengthSeconds(), 2.52, 1e-6);
    setParameter (processor, "decay", 7.0f);
    setParameter (processor, "preDelay", 250.0f);
    // Decay 7 s plus pre-delay 250 ms (0.25 s) gives 7.25 s.
    EXPECT_NEAR (processor.getTailLengthSeconds(), 7.25, 1e-6);
    for (float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
    {
        forceRawValue (processor, "decay", bad);
        forceRawValue (processor, "preDelay", bad);
        // A NaN or an infinity falls back to the defaults rather than being clamped, so even an
        // infinite decay gives 2.52 s again.
        EXPECT_NEAR (processor.getTailLengthSeconds(), 2.52, 1e-6);
    }
    // Values forced past their ranges count as the ends.
    forceRawValue (processor, "decay", 1.0e30f);
    forceRawValue (processor, "preDelay", -1.0e30f);
    // Decay is clamped to its 20 s top and pre-delay to its 0 ms bottom, so the tail is 20 + 0 =
    // 20 s.
    EXPECT_NEAR (processor.getTailLengthSeconds(), 20.0, 1e-6);
}

TEST (Processor, FreezeHoldsTheEngineAndReleasesSlowlyOrQuickly)
{
    TarvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    setParameter (processor, "freeze", 1.0f);
    // The freeze parameter only reaches the engine during processing, so a block is run before the
    // state is read.
    processConstant (processor, 0.0f, 256, 256);
    EXPECT_TRUE (processor.isFreezeRequested());
    EXPECT_TRUE (processor.isFreezeActive());
    EXPECT_DOUBLE_EQ (processor.getEngine().getHoldTarget(), 1.0);

    // Switched off by the user: the slow release, 0.3 x decay (2.5 s) = 0.75 s.
    setParameter (processor, "freeze", 0.0f);
    processConstant (processor, 0.0f, 256, 256);
    EXPECT_FALSE (processor.isFreezeRequested());
    EXPECT_DOUBLE_EQ (processor.getEngine().getHoldTarget(), 0.0);
    // At 48 kHz a 0.75 s release is 0.75 x 48000 = 36000 samples.
    EXPECT_EQ (processor.getEngine().getHoldRampLength(), 36000);

    // Cleared by a preset load, a state restore or an engine change: the quick release.
    processor.requestFreeze (true);
    EXPECT_TRUE (processor.isFreezeOn());
    processConstant (processor, 0.0f, 256, 256);
    processor.clearFreeze();
    EXPECT_FALSE (processor.isFreezeOn());
    processConstant (processor, 0.0f, 256, 256);
    // The quick release is 1440 samples, 30 ms at 48 kHz, and does not depend on decay the way the
    // slow one does.
    EXPECT_EQ (processor.getEngine().getHoldRampLength(), 1440);
}

TEST (Processor, FreezeIsRefusedOnPhantom)
{
    TarvelAudioProcessor processor;
    processor.setEngine ("phantom");
    processor.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (processor.isFreezeAvailable());

    setParameter (processor, "freeze", 1.0f);
    processConstant (processor, 0.0f, 256, 256);
    // On phantom the parameter itself stays on, but freeze is neither requested nor active, and
    // the hold target stays at 0.
    EXPECT_TRUE (processor.isFreezeOn());
    EXPECT_FALSE (processor.isFreezeActive());
    EXPECT_FALSE (processor.isFreezeRequested());
    EXPECT_DOUBLE_EQ (processor.getEngine().getHoldTarget(), 0.0);

    processor.requestFreeze (true);
    // On phantom, requestFreeze (true) leaves isFreezeOn false even though the parameter was on
    // just before, and toggleFreeze cannot turn it on either.
    EXPECT_FALSE (processor.isFreezeOn());
    processor.toggleFreeze();
    EXPECT_FALSE (processor.isFreezeOn());
    EXPECT_FALSE (processor.isFreezeRequested());
}

TEST (Processor, SetFreezeTouchesTheParameterOnlyWhenItChanges)
{
    TarvelAudioProcessor processor;
    struct Counter : juce::AudioProcessorParameter::Listener
    {
        int values = 0, gestures = 0;
        void parameterValueChanged (int, float) override { ++values; }
        void parameterGestureChanged (int, bool) override { ++gestures; }
    } counter;
    auto* freeze = processor.getParameterState().getParameter ("freeze");
    freeze->addListener (&counter);

    // Setting the value it already holds sends no notification at all.
    processor.setFreeze (false, true);
    EXPECT_EQ (counter.values, 0);
    // A true second argument wraps the change in a gesture begin and end, so one value change
    // brings two gesture calls.
    processor.setFreeze (true, true);
    EXPECT_EQ (counter.values, 1);
    EXPECT_EQ (counter.gestures, 2);
    // A false second argument changes the value without any gesture calls.
    processor.setFreeze (false, false);
    EXPECT_EQ (counter.values, 2);
    EXPECT_EQ (counter.gestures, 2);
    freeze->removeListener (&counter);
}

TEST (Processor, StatusWordPacking)
{
    struct Case { int follow, state, key, mode, word; };
    // From these cases, bits 0-1 hold the follow mode, bit 2 is set for states 2 and 4, bits 3-5
    // hold the state, bits 6-9 the key and bit 10 the mode. For A minor this is 2 + 4 + 16 + 576 +
    // 1024 = 1622.
    const Case cases[] = {
        { 0, 2, 5, 1, 0 },                                        // key fields only in automatic follow
        { 1, 4, 11, 1, 1 },
        { 2, 0, 0, 0, 2 },                                        // warming up: no key yet
        { 2, 2, 9, 1, 2 | 4 | (2 << 3) | (9 << 6) | (1 << 10) },  // locked on A minor
        { 2, 4, 3, 0, 2 | 4 | (4 << 3) | (3 << 6) },              // holding E flat major
        { 2, 5, 7, 0, 2 | (5 << 3) | (7 << 6) },                  // idle: no key available
    };
    for (const auto& c : cases)
        EXPECT_EQ (packStatusWord (c.follow, c.state, c.key, c.mode), c.word);
}

TEST (Processor, StatusWordCarriesTheFollowMode)
{
    TarvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    struct Case { float follow, midi; int word; };
    for (auto c : { Case { 1.0f, 1.0f, 1 }, Case { 0.0f, 1.0f, 0 }, Case { 2.0f, 0.0f, 2 } })
    {
        setParameter (processor, "shimmerScaleFollow", c.follow);
        setParameter (processor, "shimmerMidiFollow", c.midi);
        processConstant (processor, 0.0f, 64, 64);
        // Only the low two bits are checked. In these cases they equal shimmerScaleFollow whatever
        // shimmerMidiFollow is set to.
        EXPECT_EQ (processor.getStatusWord() & 0x3, c.word);
    }
}

// A processor prepared for the first time starts its ramps at the parameters' values: nothing of an
// impulse reaches the output between the dry sample and the end of the pre-delay (a pre-delay gliding
// up from 0 would drag the impulse along with it).
TEST (Processor, TheFirstBlockAfterPrepareStartsAtTheParameterValues)
{
    for (double rate : { 44100.0, 96000.0 })
    {
        TarvelAudioProcessor processor;
        setParameter (processor, "preDelay", 50.0f);
        setParameter (processor, "mix", 80.0f);
        // Both parameters are set before prepareToPlay, so the prepared ramps start from them
        // rather than gliding toward them.
        processor.prepareToPlay (rate, 256);

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // A 50 ms pre-delay is 2205 samples at 44.1 kHz and 4800 at 96 kHz. The loop processes
        // whole 256-sample blocks until it passes that count: 9 blocks and 19 blocks.
        const int preDelaySamples = (int) (0.05 * rate);
        std::vector<float> out;
        for (int done = 0; done < preDelaySamples; done += 256)
        {
            buffer.clear();
            if (done == 0)
            {
                buffer.setSample (0, 0, 1.0f);
                buffer.setSample (1, 0, 1.0f);
            }
            processor.processBlock (buffer, midi);
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + 256);
        }
        // At mix 80 the dry impulse comes out scaled by cos (0.8 x pi/2), about 0.309.
        EXPECT_NEAR (out[0], std::cos (0.8 * juce::MathConstants<double>::halfPi), 1e-6) << rate;
        float leak = 0.0f;
        // Samples from 1 up to four before the end of the pre-delay must be exactly zero; the last
        // four samples are not checked.
        for (int i = 1; i < preDelaySamples - 4; ++i)
            leak = std::max (leak, std::abs (out[(size_t) i]));
        EXPECT_EQ (leak, 0.0f) << rate;
    }
}

/*
 * Tests the engine switch. setEngine starts a fade-out, and audio blocks carry it down to silence.
 * A timer tick swaps the engine while the output is muted, and blocks then carry the fade-in back
 * to Idle. A later tick sees Idle and stops the timer. With mix at 0 the output is the input times
 * the switch gain, so each sample is checked against a raised-cosine curve. Other cases cover
 * requests queued during a switch, prepare during a switch, requests before the first prepare,
 * ticks with no audio, and invalid sample rates.
 */
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using namespace tarvel;
using tarvel::test::processConstant;
using tarvel::test::setParameter;

namespace
{
constexpr float input = 0.5f;
constexpr int block = 256;

// Gain goes from 0 at counter 0 to 1 at counter == length, and is clamped outside that span. For
// example, at half the length cos(pi/2) is 0, so the gain is 0.5.
double raisedCosine (int counter, int length)
{
    return (1.0 - std::cos (std::numbers::pi * std::clamp ((double) counter / length, 0.0, 1.0))) / 2.0;
}

// A prepared processor whose output is its input (mix 0), so the output shows the switch gain.
struct DryProcessor
{
    explicit DryProcessor (double sampleRate)
    {
        setParameter (processor, "mix", 0.0f);
        processor.prepareToPlay (sampleRate, block);
        // Plays 100 ms of input before any switch is measured, which is 4800 samples at 48 kHz in
        // 256-sample blocks.
        processConstant (processor, input, (int) (sampleRate * 0.1), block);
    }

    // Plays the fade-out through, swaps with one timer tick, plays the fade-in through, then lets
    // the timer see the end of the switch.
    void runSwitch()
    {
        const int length = processor.getHandoverFadeLength();
        // One block past the fade length lets the state leave the fade even when the fade ends
        // partway through a block.
        processConstant (processor, input, length + block, block);
        processor.timerCallback();
        processConstant (processor, input, length + block, block);
        processor.timerCallback();
    }

    TarvelAudioProcessor processor;
};

struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

juce::String engineName (const TarvelAudioProcessor& p) { return p.getEngine().getDefinition().name; }
} // namespace

TEST (EngineHandover, FadesOutAndInWithARaisedCosineAtEveryRate)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        DryProcessor dry (rate);
        auto& p = dry.processor;
        const int length = p.getHandoverFadeLength();
        // The fade is 35 ms rounded to whole samples. At 44100 Hz, 1543.5 rounds to 1544; at 48000
        // Hz it is 1680; at 96000 Hz it is 3360.
        EXPECT_EQ (length, (int) std::lround (rate * 0.035));

        p.setEngine ("nimbus");
        EXPECT_EQ (p.getHandoverState(), HandoverState::FadingOut);
        EXPECT_TRUE (p.isTimerRunning());

        // Out: the first sample is unchanged, then down to silence, which lasts until the swap.
        const auto out = processConstant (p, input, length + 3 * block, block);
        for (int n = 0; n < (int) out.size(); ++n)
        {
            // Uses length - n so that sample 0 gets raisedCosine(length, length) = 1, which leaves
            // it unchanged. Sample length-1 is close to 0, and every later sample is silent.
            const double gain = n < length ? raisedCosine (length - n, length) : 0.0;
            ASSERT_NEAR (out[(size_t) n], input * gain, 1e-6) << "fade-out sample " << n;
        }
        EXPECT_EQ (p.getHandoverState(), HandoverState::Muted);
        // The old engine is still installed after the fade-out, because only the timer tick below
        // performs the swap.
        EXPECT_EQ (engineName (p), "BASILICA");

        p.timerCallback();
        EXPECT_EQ (p.getHandoverState(), HandoverState::FadingIn);
        EXPECT_EQ (engineName (p), "NIMBUS");

        // In: from silence up to unity; the rest of the block that ends the fade is unchanged.
        const auto in = processConstant (p, input, length + block, block);
        for (int n = 0; n < (int) in.size(); ++n)
        {
            // Here the counter runs forward, so the gain at sample 0 is 0 and it reaches 1 at
            // sample length.
            const double gain = n < length ? raisedCosine (n, length) : 1.0;
            ASSERT_NEAR (in[(size_t) n], input * gain, 1e-6) << "fade-in sample " << n;
        }
        EXPECT_EQ (p.getHandoverState(), HandoverState::Idle);
        EXPECT_EQ (p.getCurrentEngineId(), "nimbus");

        // The fade-in blocks already made the state Idle. This tick is what notices that and stops
        // the timer.
        p.timerCallback();
        EXPECT_FALSE (p.isTimerRunning());
    }
}

TEST (EngineHandover, FadeLengthBeforeTheFirstPrepare)
{
    TarvelAudioProcessor processor;
    // 1680 is 35 ms at 48000 Hz, so before any prepare the fade length is the one for a 48 kHz
    // rate.
    EXPECT_EQ (processor.getHandoverFadeLength(), 1680);
}

TEST (EngineHandover, TheNinthTickGoesOnWhenTheHostStopsProcessing)
{
    DryProcessor dry (48000.0);
    auto& p = dry.processor;
    p.setEngine ("drift");
    // With no audio blocks, timer ticks alone move the fade-out on. Eight ticks still leave it
    // fading out, the ninth mutes, and the tenth swaps the engine.
    for (int tick = 1; tick <= 8; ++tick)
        p.timerCallback();
    EXPECT_EQ (p.getHandoverState(), HandoverState::FadingOut);
    p.timerCallback();
    EXPECT_EQ (p.getHandoverState(), HandoverState::Muted);
    p.timerCallback();
    EXPECT_EQ (p.getHandoverState(), HandoverState::FadingIn);
    EXPECT_EQ (engineName (p), "DRIFT");

    // Without blocks the fade-in waits, and so does the timer.
    p.timerCallback();
    EXPECT_EQ (p.getHandoverState(), HandoverState::FadingIn);
    EXPECT_TRUE (p.isTimerRunning());

    // Fade length plus one block of audio is enough to finish the fade-in, so the next tick finds
    // Idle and stops the timer.
    processConstant (p, input, p.getHandoverFadeLength() + block, block);
    p.timerCallback();
    EXPECT_EQ (p.getHandoverState(), HandoverState::Idle);
    EXPECT_FALSE (p.isTimerRunning());
}

TEST (EngineHandover, ARequestDuringASwitchRunsWhenItEnds)
{
    struct Case { const char* first; const char* second; const char* engineAfterFirst; const char* finalEngine; bool secondSwitch; };
    // The second request is reported at once by getCurrentEngineId, but the running switch still
    // installs the first engine. A second switch follows only when the requested engine differs
    // from the one just installed.
    const Case cases[] = {
        { "nimbus", "drift", "NIMBUS", "DRIFT", true },       // the latest request wins
        { "nimbus", "basilica", "NIMBUS", "BASILICA", true }, // back to where it started
        { "nimbus", "nimbus", "NIMBUS", "NIMBUS", false },    // the running switch already goes there
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.first) + " then " + c.second);
        DryProcessor dry (48000.0);
        auto& p = dry.processor;
        p.setEngine (c.first);
        processConstant (p, input, 960, block); // 20 ms into the fade-out
        p.setEngine (c.second);
        EXPECT_EQ (p.getCurrentEngineId(), c.second);

        dry.runSwitch();
        EXPECT_EQ (engineName (p), c.engineAfterFirst);
        EXPECT_EQ (p.getCurrentEngineId(), c.second);
        // After the first switch, a differing request has already started its own fade-out with
        // the timer running; otherwise the state is Idle.
        EXPECT_EQ (p.getHandoverState(), c.secondSwitch ? HandoverState::FadingOut : HandoverState::Idle);
        EXPECT_EQ (p.isTimerRunning(), c.secondSwitch);

        if (c.secondSwitch)
            dry.runSwitch();
        EXPECT_EQ (engineName (p), c.finalEngine);
        EXPECT_EQ (p.getHandoverState(), HandoverState::Idle);
        EXPECT_FALSE (p.isTimerRunning());
    }
}

TEST (EngineHandover, PrepareEndsASwitchWithTheLatestEngineInstalled)
{
    DryProcessor dry (48000.0);
    auto& p = dry.processor;
    p.setEngine ("coil");
    processConstant (p, input, 512, block);
    p.setEngine ("prism"); // queued behind the running switch
    // releaseResources stops the timer in the middle of the switch.
    p.releaseResources();
    EXPECT_FALSE (p.isTimerRunning());

    // Prepare ends the switch at once with the queued engine installed. The fade length is
    // recomputed for the new rate: 44100 × 0.035 = 1543.5, which rounds to 1544.
    p.prepareToPlay (44100.0, block);
    EXPECT_EQ (p.getHandoverState(), HandoverState::Idle);
    EXPECT_EQ (engineName (p), "PRISM");
    EXPECT_EQ (p.getHandoverFadeLength(), 1544);
    // A stray tick after prepare leaves the installed engine as it is.
    p.timerCallback();
    EXPECT_EQ (engineName (p), "PRISM");
}

TEST (EngineHandover, BeforeTheFirstPrepareTheEngineSwapsAtOnce)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    TarvelAudioProcessor processor;
    ChangeCounter changes;
    processor.addChangeListener (&changes);

    // Before any prepare the swap happens at once with no fade and no timer. The dispatch loop
    // then lets the change notification arrive, and it arrives exactly once.
    processor.setEngine ("shimmer");
    EXPECT_EQ (processor.getCurrentEngineId(), "shimmer");
    EXPECT_EQ (processor.getHandoverState(), HandoverState::Idle);
    EXPECT_FALSE (processor.isTimerRunning());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (changes.count, 1);

    processor.prepareToPlay (48000.0, block);
    EXPECT_EQ (engineName (processor), "SHIMMER");

    // An id outside the table means basilica, which a switch then installs.
    processor.setEngine ("Phantom");
    EXPECT_EQ (processor.getCurrentEngineId(), "basilica");
    processor.removeChangeListener (&changes);
}

TEST (EngineHandover, RequestingTheCurrentEngineChangesNothing)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    TarvelAudioProcessor processor;
    processor.prepareToPlay (48000.0, block);
    processor.requestFreeze (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    ChangeCounter changes;
    processor.addChangeListener (&changes);
    // Requesting the engine already installed sends no change notification and keeps freeze on.
    processor.setEngine ("basilica");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (changes.count, 0);
    EXPECT_TRUE (processor.isFreezeOn());
    EXPECT_EQ (processor.getHandoverState(), HandoverState::Idle);

    // Another engine clears freeze (for a quick release) and announces the change.
    processor.setEngine ("alloy");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_FALSE (processor.isFreezeOn());
    EXPECT_GE (changes.count, 1);
    processor.removeChangeListener (&changes);
}

TEST (EngineHandover, TheSwapPreparesTheEngineAsPrepareToPlayDid)
{
    // Invalid rates of zero, negative and NaN. The rate the engine was given at prepare is
    // recorded, and the swapped-in engine must get that same rate.
    for (double rate : { 0.0, -1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        SCOPED_TRACE (rate);
        TarvelAudioProcessor p;
        p.prepareToPlay (rate, block);
        const double engineRate = p.getEngine().getSampleRate();
        p.setEngine ("atrium");
        // Ten ticks are enough to reach the swap without audio, as the ninth-tick test shows.
        for (int tick = 0; tick < 10; ++tick)
            p.timerCallback();
        EXPECT_EQ (engineName (p), "ATRIUM");
        EXPECT_EQ (p.getEngine().getSampleRate(), engineRate);
        processConstant (p, input, 2 * block, block);
        EXPECT_EQ (p.getHandoverState(), HandoverState::Idle);
    }
}

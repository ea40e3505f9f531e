#include "support/ParameterHost.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>

#if JUCE_LINUX
namespace
{
// The message loop on a thread of its own, as the VST3 wrapper runs it on Linux until a host's run
// loop is attached; the thread that made the test is the message thread again afterwards.
class MessageLoopThread : juce::Thread
{
public:
    MessageLoopThread() : Thread ("message loop")
    {
        startThread();
        running.wait (10000);
    }

    ~MessageLoopThread() override
    {
        signalThreadShouldExit();
        stopThread (10000);
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    }

private:
    void run() override
    {
        juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
        running.signal();
        while (! threadShouldExit())
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    juce::WaitableEvent running;
};

// Signals once it has run on the message thread.
struct ProbeTimer : juce::Timer
{
    void timerCallback() override
    {
        stopTimer();
        fired.signal();
    }

    juce::WaitableEvent fired;
};

// A parameter whose default, read when the parameter state takes it in, is given only once a timer
// started then has run on the message thread: every timer already running by then (the state's own
// flush timer, due earlier) has had its turn while the state was still being built.
struct WaitingParameter : juce::AudioParameterFloat
{
    WaitingParameter (ProbeTimer& probeToWaitFor)
        : AudioParameterFloat (juce::ParameterID { "waiting", 1 }, "Waiting", 0.0f, 1.0f, 0.25f), probe (probeToWaitFor)
    {
    }

    float getDefaultValue() const override
    {
        if (! waited)
        {
            waited = true;
            probe.startTimer (100);
            probeRan = probe.fired.wait (10000);
        }
        return 0.25f;
    }

    ProbeTimer& probe;
    mutable bool waited = false;
    mutable bool probeRan = false;
};

// Builds a parameter state on this thread while another thread runs the message loop; true where every
// parameter's value is in the state it gives.
bool everyValueIsInAStateBuiltBesideAMessageLoopElsewhere()
{
    // Shut down again before the process ends, timer thread included.
    const juce::ScopedJuceInitialiser_GUI framework;
    ProbeTimer probe;
    std::unique_ptr<tarvel::test::ParameterHost> host;
    {
        MessageLoopThread loop;
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "first", 1 }, "First", 0.0f, 1.0f, 0.5f));
        auto waitingParameter = std::make_unique<WaitingParameter> (probe);
        const auto& waiting = *waitingParameter;
        layout.add (std::move (waitingParameter));
        host = std::make_unique<tarvel::test::ParameterHost> (std::move (layout));
        if (! waiting.probeRan)
        {
            std::cerr << "the message loop never ran the probe\n";
            return false;
        }
        // The state's own timer, started at the end, has its turn too before the loop stops.
        probe.startTimer (150);
        if (! probe.fired.wait (10000))
            return false;
    }

    const auto tree = host->state.copyState();
    bool every = tree.getNumChildren() == 2;
    for (const auto& child : tree)
        if (! child.hasProperty ("value"))
        {
            std::cerr << "no value for " << child.getProperty ("id").toString() << "\n";
            every = false;
        }
    host.reset();
    return every;
}
} // namespace

// A parameter state built on the host's thread while another thread runs the message loop: its flush
// timer leaves the parameters alone until all of them are in, so every parameter's value is in the
// state it gives (a flush while it was built took the first parameter's pending value and left it
// out). In a process of its own, where the framework has run no message loop before.
TEST (ParameterState, FlushesNothingWhileItIsBuiltBesideAMessageLoopElsewhere)
{
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (std::exit (everyValueIsInAStateBuiltBesideAMessageLoopElsewhere() ? 0 : 1),
                 ::testing::ExitedWithCode (0), "");
}
#endif

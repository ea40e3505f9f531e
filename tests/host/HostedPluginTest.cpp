/*
 * Checks the plug-in as a host loads it, through the fixture that creates a fresh instance for
 * each test: its description, buses, published parameters, value texts, audio behaviour, state
 * round trip and engine switch. Audio tests set parameters first, then call prepareToPlay, push
 * blocks through run() or processBlock directly, and end with releaseResources. The plug-in's own
 * state is read with getComponentState and readXmlFromStateBlob, edited as XML attributes, packed
 * again with copyXmlToBinary and handed back through setComponentState.
 */
#include "HostedPluginFixture.h"
#include "Vst3Host.h"
#include "processor/StateBlob.h"
#include "support/ParameterExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>

using tarvel::host::findParameter;
using tarvel::host::hostedParameterId;

namespace
{
using tarvel::test::HostedPlugin;
using tarvel::test::block;
using tarvel::test::rate;

double rms (const juce::AudioBuffer<float>& b, int ch, int begin, int end)
{
    double sum = 0.0;
    for (int i = begin; i < end; ++i)
        sum += (double) b.getSample (ch, i) * b.getSample (ch, i);
    return std::sqrt (sum / std::max (1, end - begin));
}

// Largest absolute sample difference over both channels from begin to the end of a; b must have
// two channels and at least as many samples as a. Returns 0 when begin is at or past the end.
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int begin)
{
    float worst = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        for (int i = begin; i < a.getNumSamples(); ++i)
            worst = std::max (worst, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
    return worst;
}
} // namespace

TEST_F (HostedPlugin, DescribesItself)
{
    const auto& d = loaded.description;
    EXPECT_EQ (d.name, "Tarvel");
    EXPECT_EQ (d.manufacturerName, "Drovix");
    EXPECT_EQ (d.category, "Fx|Reverb");
    EXPECT_EQ (d.version, "1.0.0");
    EXPECT_EQ (d.pluginFormatName, "VST3");
    EXPECT_FALSE (d.isInstrument);
    EXPECT_EQ (d.numInputChannels, 2);
    EXPECT_EQ (d.numOutputChannels, 2);
    EXPECT_TRUE (plugin().acceptsMidi());
    EXPECT_FALSE (plugin().producesMidi());
    EXPECT_EQ (plugin().getName(), "Tarvel");
    // One program, with a name a host can list.
    EXPECT_EQ (tarvel::host::programNames (plugin()).joinIntoString (" | ").toStdString(), "0.0: Default");
}

// One input bus and one output bus, each of two channels, then which single-bus layouts the
// plug-in accepts.
TEST_F (HostedPlugin, BusesAndLayouts)
{
    EXPECT_EQ (plugin().getBusCount (true), 1);
    EXPECT_EQ (plugin().getBusCount (false), 1);
    EXPECT_EQ (plugin().getMainBusNumInputChannels(), 2);
    EXPECT_EQ (plugin().getMainBusNumOutputChannels(), 2);

    using Set = juce::AudioChannelSet;
    // One layout to try: mono to mono and stereo to stereo must be accepted, mono to stereo and
    // 5.1 must be refused.
    struct Case { Set in, out; bool supported; };
    for (const auto& c : { Case { Set::stereo(), Set::stereo(), true }, Case { Set::mono(), Set::mono(), true },
                           Case { Set::mono(), Set::stereo(), false },
                           Case { Set::create5point1(), Set::create5point1(), false } })
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (plugin().checkBusesLayoutSupported (layout), c.supported)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST_F (HostedPlugin, PublishesTheLayoutInOrderThenTheWrappersBypass)
{
    const auto automatable = tarvel::host::automatableParameters (plugin());
    const auto expected = tarvel::test::expectedLayout();
    // The one extra parameter is the bypass that the wrapper appends after the plug-in's own list,
    // checked at the end.
    ASSERT_EQ (automatable.size(), (int) expected.size() + 1);

    for (int i = 0; i < (int) expected.size(); ++i)
    {
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE ((juce::String (i + 1) + " " + e.id).toStdString());
        auto* p = automatable[i];
        // Only this parameter type carries an id. A failed ASSERT here returns from the whole
        // test, not just from this iteration.
        auto* withId = dynamic_cast<juce::HostedAudioProcessorParameter*> (p);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getParameterID(), hostedParameterId (e.id));
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.shape.label);
        // A null default text means the default's text is not checked for that parameter; shapes
        // of kind 'b' must show exactly two steps.
        if (e.shape.defaultText != nullptr)
            EXPECT_EQ (p->getText (p->getDefaultValue(), 100), e.shape.defaultText);
        if (e.shape.kind == 'b')
            EXPECT_EQ (p->getNumSteps(), 2);
    }

    auto* bypass = automatable.getLast();
    EXPECT_EQ (bypass, plugin().getBypassParameter());
    EXPECT_EQ (bypass->getName (100), "Bypass");
}

TEST_F (HostedPlugin, ParsesAndShowsValueTexts)
{
    struct Case { const char* id; const char* text; const char* shown; };
    // Each case sets a text and expects the shown text: "-40" on the pitch comes back as "-12 st",
    // the lower end of its range, and "1" on freeze shows "On".
    for (const auto& c : { Case { "decay", "5", "5.000" }, Case { "texturePitch", "+7 st", "+7 st" },
                           Case { "texturePitch", "-40", "-12 st" }, Case { "sculptRouting", "POST", "POST" },
                           Case { "shimmerScale", "Dorian", "Dorian" }, Case { "freeze", "1", "On" } })
    {
        auto* p = findParameter (plugin(), c.id);
        ASSERT_NE (p, nullptr) << c.id;
        tarvel::host::setParameterFromText (*p, c.text);
        EXPECT_EQ (p->getCurrentValueAsText(), c.shown) << c.id;
    }
}

TEST_F (HostedPlugin, AnImpulseGivesAFiniteDecayingTail)
{
    plugin().prepareToPlay (rate, block);
    EXPECT_NEAR (plugin().getTailLengthSeconds(), 2.52, 1.0 / rate); // the decay after the pre-delay, in samples

    // Three seconds, 144000 samples, silent but for a full-scale impulse on both channels at
    // sample 0; run() feeds it in 512-sample blocks.
    juce::AudioBuffer<float> input (2, (int) (3.0 * rate));
    input.clear();
    input.setSample (0, 0, 1.0f);
    input.setSample (1, 0, 1.0f);
    const auto out = run (input);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < out.getNumSamples(); ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (ch, i)));

    // Seconds to sample indices: at (0.05) is 2400 and at (0.5) is 24000. Each later window's
    // level must be under half the earlier one's, so the tail must keep falling.
    auto at = [] (double s) { return (int) (s * rate); };
    const double early = rms (out, 0, at (0.05), at (0.5));
    const double middle = rms (out, 0, at (1.0), at (1.5));
    const double late = rms (out, 0, at (2.5), at (3.0));
    EXPECT_GT (early, 1e-4);
    EXPECT_LT (middle, early * 0.5);
    EXPECT_LT (late, middle * 0.5);
    plugin().releaseResources();
}

TEST_F (HostedPlugin, ReportsTheEnginesTailAndAnEndlessOneWhileFrozen)
{
    auto component = tarvel::host::getComponentState (plugin());
    auto xml = tarvel::readXmlFromStateBlob (component.getData(), (int) component.getSize());
    ASSERT_NE (xml, nullptr);
    // The engine is changed in the component state before prepareToPlay, so the reported tail
    // belongs to the new engine, here 6 x 2.5 + 0.02 = 15.02 seconds.
    xml->setAttribute ("engine", "nimbus");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    const auto switchStarted = juce::Time::getMillisecondCounterHiRes();
    tarvel::host::setComponentState (plugin(), edited);
    plugin().prepareToPlay (rate, block);
    EXPECT_NEAR (plugin().getTailLengthSeconds(), 6 * 2.5 + 0.02, 1.0 / rate); // nimbus lengthens the decay six times

    // With freeze on, the tail is reported as infinite, since the sound holds until freeze is
    // released.
    tarvel::host::setParameterFromText (*findParameter (plugin(), "freeze"), "1");
    EXPECT_EQ (plugin().getTailLengthSeconds(), std::numeric_limits<double>::infinity());
    plugin().releaseResources();
}

TEST_F (HostedPlugin, MixAtZeroPassesTheInput)
{
    // Mix is set before prepareToPlay. The comparison starts at 0.1 s (sample 4800), well past the
    // ramp, and allows 1e-6.
    tarvel::host::setParameterFromText (*findParameter (plugin(), "mix"), "0");
    plugin().prepareToPlay (rate, block);
    const auto input = noise ((int) (0.3 * rate));
    const auto out = run (input);
    // After the 20 ms mix ramp the output is the dry input.
    EXPECT_LT (largestDifference (input, out, (int) (0.1 * rate)), 1e-6f);
    plugin().releaseResources();
}

TEST_F (HostedPlugin, BypassPassesTheInputExactly)
{
    // Unlike mix, bypass must pass the input bit for bit from sample 0 on: no ramp and no
    // difference at all.
    plugin().getBypassParameter()->setValueNotifyingHost (1.0f);
    plugin().prepareToPlay (rate, block);
    const auto input = noise ((int) (0.2 * rate));
    const auto out = run (input);
    EXPECT_EQ (largestDifference (input, out, 0), 0.0f);
    plugin().releaseResources();
}

TEST_F (HostedPlugin, StateTravelsIntoASecondInstance)
{
    // Parameters through the host's parameter objects.
    const std::pair<const char*, const char*> values[] = { { "decay", "7.5" }, { "mix", "60" }, { "shimmerScale", "Dorian" },
                                                           { "texturePitch", "+5 st" }, { "sculptPostB3Gain", "-4.5" } };
    for (const auto& [id, text] : values)
        tarvel::host::setParameterFromText (*findParameter (plugin(), id), text);

    // Engine, locks and UI values have no parameter: they travel in the plug-in's own state.
    auto component = tarvel::host::getComponentState (plugin());
    auto xml = tarvel::readXmlFromStateBlob (component.getData(), (int) component.getSize());
    ASSERT_NE (xml, nullptr);
    const std::pair<const char*, const char*> attributes[] = {
        { "engine", "prism" }, { "presetLockedParams", "size|mix" }, { "mixPresetLock", "1" },
        { "signalShowsTexture", "1" }, { "spaceShowsSculpt", "1" }, { "sculptUi", "35" }, { "sculptDynamicDetails", "1" },
        { "showContextHelp", "1" }, { "editorWidth", "1000" }, { "editorHeight", "720" },
    };
    for (const auto& [name, value] : attributes)
        xml->setAttribute (name, value);
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    const auto switchStarted = juce::Time::getMillisecondCounterHiRes();
    tarvel::host::setComponentState (plugin(), edited);

    // Reading the state back shows that every edited attribute survived the restore in the first
    // instance.
    const auto first = tarvel::host::getComponentState (plugin());
    const auto firstXml = tarvel::readXmlFromStateBlob (first.getData(), (int) first.getSize());
    ASSERT_NE (firstXml, nullptr);
    for (const auto& [name, value] : attributes)
        EXPECT_EQ (firstXml->getStringAttribute (name), value) << name;

    // A second instance restored from the first one's host state holds the same.
    auto second = tarvel::host::loadVst3 (juce::File (TARVEL_VST3_BUNDLE), rate, block);
    ASSERT_NE (second.instance, nullptr) << second.error;
    // The second instance is restored from the host-level state, not from the component state, so
    // the whole path a host saves and loads is covered.
    juce::MemoryBlock hostState;
    plugin().getStateInformation (hostState);
    second.instance->setStateInformation (hostState.getData(), (int) hostState.getSize());

    const auto secondState = tarvel::host::getComponentState (*second.instance);
    const auto secondXml = tarvel::readXmlFromStateBlob (secondState.getData(), (int) secondState.getSize());
    ASSERT_NE (secondXml, nullptr);
    // Both the XML and the raw bytes must match, so the restore may not even reorder attributes.
    EXPECT_TRUE (secondXml->isEquivalentTo (firstXml.get(), false));
    EXPECT_TRUE (secondState == first) << "the restored state is not the same bytes";

    const auto mine = tarvel::host::automatableParameters (plugin());
    const auto theirs = tarvel::host::automatableParameters (*second.instance);
    ASSERT_EQ (mine.size(), theirs.size());
    // Normalised values are compared by index, which holds because both instances publish their
    // parameters in the same order.
    for (int i = 0; i < mine.size(); ++i)
        EXPECT_EQ (mine[i]->getValue(), theirs[i]->getValue()) << mine[i]->getName (100);
    for (const auto& [id, text] : values)
        EXPECT_EQ (findParameter (*second.instance, id)->getCurrentValueAsText(),
                   findParameter (plugin(), id)->getCurrentValueAsText()) << id;
    // The decay set as "7.5" must come back in its three-decimal form.
    EXPECT_EQ (findParameter (*second.instance, "decay")->getCurrentValueAsText(), "7.500");
}

TEST_F (HostedPlugin, AnEngineSwitchFadesOutAndBackIn)
{
    tarvel::host::setParameterFromText (*findParameter (plugin(), "mix"), "0"); // output = input, to show the gain
    plugin().prepareToPlay (rate, block);
    constexpr float level = 0.5f;
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    // Both channels are filled with a constant 0.5 before each block, so with mix at zero each
    // output sample is level times the switch's gain.
    auto processBlock = [&] {
        for (int ch = 0; ch < 2; ++ch)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), level, block);
        plugin().processBlock (buffer, midi);
    };
    for (int i = 0; i < 20; ++i) // past the mix ramp
        processBlock();

    // A state naming another engine starts the switch.
    const auto component = tarvel::host::getComponentState (plugin());
    auto xml = tarvel::readXmlFromStateBlob (component.getData(), (int) component.getSize());
    ASSERT_NE (xml, nullptr);
    xml->setAttribute ("engine", "nimbus");
    juce::MemoryBlock edited;
    juce::AudioProcessor::copyXmlToBinary (*xml, edited);
    const auto switchStarted = juce::Time::getMillisecondCounterHiRes();
    tarvel::host::setComponentState (plugin(), edited);

    // The fade lasts round (48000 x 0.035) = 1680 samples.
    const int length = (int) std::lround (rate * 0.035);
    // Raised cosine from 0 to 1: gainAt (0) is 0, gainAt (840) is 0.5, gainAt (1680) is 1. The
    // fade-out reads it backwards, so gainAt (length - 0) gives 1 at the first sample.
    auto gainAt = [&] (int counter) { return (1.0 - std::cos (juce::MathConstants<double>::pi * counter / length)) / 2.0; };

    // Out over 35 ms from the first sample on, then silence until the plug-in's timer has swapped the
    // engine (on its own thread on Linux, in the host's message loop on Windows), then in again.
    std::vector<float> out;
    // At least length + 2 blocks, 2704 samples, are gathered, which takes six blocks, 3072
    // samples.
    while ((int) out.size() < length + 2 * block)
    {
        processBlock();
        out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    // The swap happens between blocks, on the timer's next tick after the fade: when this thread was
    // slower than that tick, the fade-in has begun in one of the blocks after the fade-out.
    std::vector<float> in;
    // Scanning starts at the first block boundary at or past the fade's end, (1680 + 511) / 512 x
    // 512 = 2048. The first block holding signal and everything after it become the fade-in; out
    // is cut back to the fade-out and the silence after it.
    for (int start = (length + block - 1) / block * block; start < (int) out.size(); start += block)
        if (std::any_of (out.begin() + start, out.begin() + start + block, [] (float x) { return x != 0.0f; }))
        {
            in.assign (out.begin() + start, out.end());
            out.resize ((size_t) start);
            break;
        }
    // The timer stops waiting for the fade after about 80 ms and mutes at once, as it should when a
    // host stops calling; a loaded machine can stall this thread that long (and the timer's ticks may
    // come late and then together), so once the blocks took more than a moment the fade may end early.
    const bool timerMayHaveMuted = juce::Time::getMillisecondCounterHiRes() - switchStarted > 20.0;
    for (int n = 0; n < (int) out.size(); ++n)
    {
        // Once the timer may have muted early, the first zero sample must be followed by zeros
        // only.
        if (timerMayHaveMuted && out[(size_t) n] == 0.0f)
        {
            for (int m = n; m < (int) out.size(); ++m)
                ASSERT_EQ (out[(size_t) m], 0.0f) << "muted fade-out sample " << m;
            break;
        }
        // Before sample length the expected value follows the falling cosine; from there up to the
        // swap, silence.
        ASSERT_NEAR (out[(size_t) n], level * (n < length ? gainAt (length - n) : 0.0), 1e-6) << "fade-out sample " << n;
    }

    // Otherwise the blocks stay silent until the swap.
    const auto deadline = juce::Time::getMillisecondCounter() + 5000;
    // Blocks are pushed until one carries signal or five seconds pass. That whole block becomes
    // the start of the fade-in, so the fade must begin at its first sample.
    while (in.empty() && juce::Time::getMillisecondCounter() < deadline)
    {
        processBlock();
        if (buffer.getMagnitude (0, block) > 0.0f)
            in.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        else // on Windows the plug-in's timer runs in this thread's message loop
            juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
    }
    ASSERT_FALSE (in.empty()) << "the switch never faded back in";
    // Enough fade-in samples are gathered to cover the 35 ms ramp and at least one block at unity
    // after it.
    while ((int) in.size() < length + block)
    {
        processBlock();
        in.insert (in.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
    }
    // In from silence over 35 ms, then unity.
    for (int n = 0; n < (int) in.size(); ++n)
        ASSERT_NEAR (in[(size_t) n], level * (n < length ? gainAt (n) : 1.0), 1e-6) << "fade-in sample " << n;

    // After the fades the state must still name the engine that was asked for.
    const auto after = tarvel::host::getComponentState (plugin());
    EXPECT_EQ (tarvel::readXmlFromStateBlob (after.getData(), (int) after.getSize())->getStringAttribute ("engine"), "nimbus");
    plugin().releaseResources();
}

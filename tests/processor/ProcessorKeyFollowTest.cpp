/*
 * Tests how key follow passes from the processor's parameters to the shimmer engine and to the
 * packed status word. play() feeds a mono signal through the processor in full 512-sample blocks,
 * with an empty MIDI buffer, and unpacks the status word after each block. setFollow sets the
 * follow mode and the MIDI follow switch together. The cases cover automatic detection for stereo,
 * mono and cancelling channels, a detector that holds its lock outside automatic mode and restarts
 * on prepare, and held MIDI notes setting the harmony intervals without allocating on the audio
 * thread.
 */
#include "processor/TarvelStatusView.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorHarness.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <vector>

using tarvel::test::setParameter;

namespace
{
constexpr double fs = 48000.0;
constexpr int blockSize = 512;

// The values of the shimmerScaleFollow parameter; they are also compared directly with the
// unpacked followMode.
enum Follow
{
    off = 0,
    manual = 1,
    automatic = 2
};

// Both parameters are always written, so no MIDI switch is left over from an earlier call.
void setFollow (TarvelAudioProcessor& p, Follow follow, bool midi)
{
    setParameter (p, "shimmerScaleFollow", (float) follow);
    setParameter (p, "shimmerMidiFollow", midi ? 1.0f : 0.0f);
}

// Plays x through the processor in blocks; the right channel (when there is one) gets rightGain x.
// Returns the unpacked status word after each block.
std::vector<tarvel::TarvelStatusView> play (TarvelAudioProcessor& p, const std::vector<double>& x, int channels = 2,
                                            float rightGain = 1.0f)
{
    std::vector<tarvel::TarvelStatusView> status;
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    // Only whole blocks are played, so a trailing remainder is dropped: 3.0 s is 144000 samples,
    // giving 281 blocks with 128 left over. 0.02 s is 960 samples, giving a single block.
    for (size_t start = 0; start + blockSize <= x.size(); start += blockSize)
    {
        for (int i = 0; i < blockSize; ++i)
        {
            buffer.setSample (0, i, (float) x[start + (size_t) i]);
            if (channels > 1)
                buffer.setSample (1, i, rightGain * (float) x[start + (size_t) i]);
        }
        // The same empty MIDI buffer is passed every block.
        p.processBlock (buffer, midi);
        status.push_back (tarvel::unpackStatusWord (p.getStatusWord()));
    }
    return status;
}

std::vector<double> triad (int root, bool minor, double seconds)
{
    // 57 is A and C is key 0, so the expected detected key is 9; a major triad adds 4 and 7
    // semitones, a minor one 3 and 7.
    return tarvel::test::chord ({ root, root + (minor ? 3 : 4), root + 7 }, fs, (int) (seconds * fs));
}

std::vector<double> silence (double seconds) { return std::vector<double> ((size_t) (seconds * fs), 0.0); }
} // namespace

TEST (ProcessorKeyFollow, TheDetectedKeyReachesTheEngineAndTheStatusWord)
{
    struct Case
    {
        const char* name;
        int channels;
        float rightGain;
        bool locks;
    };
    const Case cases[] = {
        { "stereo", 2, 1.0f, true },
        { "mono feeds its one channel", 1, 0.0f, true },
        { "left and right are mixed: opposite channels cancel", 2, -1.0f, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TarvelAudioProcessor p;
        if (c.channels == 1)
        {
            juce::AudioProcessor::BusesLayout mono;
            mono.inputBuses.add (juce::AudioChannelSet::mono());
            mono.outputBuses.add (juce::AudioChannelSet::mono());
            // The mono layout must be accepted, or the rest of this case would run on stereo.
            ASSERT_TRUE (p.setBusesLayout (mono));
        }
        p.prepareToPlay (fs, blockSize);
        setFollow (p, automatic, false);

        const auto status = play (p, triad (57, false, 3.0), c.channels, c.rightGain);
        const auto& last = status.back();
        const auto& follow = p.getEngine().getScaleFollowState();
        EXPECT_EQ (last.followMode, 2);
        if (! c.locks)
        {
            EXPECT_EQ (last.detectorState, (int) tarvel::KeyLockState::Warmup);
            EXPECT_FALSE (last.keyAvailable);
            EXPECT_FALSE (follow.detectionLocked);
            continue;
        }
        EXPECT_TRUE (last.keyAvailable);
        EXPECT_EQ (last.detectorState, (int) tarvel::KeyLockState::Locked);
        EXPECT_EQ (last.key, 9);
        EXPECT_FALSE (last.minor);
        EXPECT_TRUE (follow.detectionLocked);
        EXPECT_EQ (follow.detectedKey, 9);
        // Quality 1 is major here and 2 is minor below.
        EXPECT_EQ (follow.detectedQuality, 1);
        EXPECT_GE (follow.detectionConfidence, 0.62f);

        // The same processor continues with A minor; the key stays 9 and only the quality changes.
        const auto minor = play (p, triad (57, true, 4.0), c.channels, c.rightGain).back();
        EXPECT_EQ (minor.key, 9);
        EXPECT_TRUE (minor.minor);
        EXPECT_EQ (p.getEngine().getScaleFollowState().detectedQuality, 2);
    }
}

TEST (ProcessorKeyFollow, TheDetectorRunsOnlyInAutomaticFollow)
{
    TarvelAudioProcessor p;
    p.prepareToPlay (fs, blockSize);
    setFollow (p, automatic, false);
    // The lock is reached first, so the silences below test whether the detector kept running.
    play (p, triad (57, false, 3.0));

    // Silence this long would take a running detector out of its lock.
    for (auto [follow, midi] : { std::pair { manual, true }, std::pair { off, false } })
    {
        setFollow (p, follow, midi);
        for (const auto& s : play (p, silence (3.0)))
        {
            ASSERT_EQ (s.followMode, (int) follow);
            ASSERT_FALSE (s.keyAvailable);
            ASSERT_EQ (s.detectorState, 0);
            ASSERT_EQ (s.key, 0);
        }
    }
    setFollow (p, automatic, false);
    // The first block after returning to automatic already reports the lock on A, so the lock
    // survived 6 s of silence outside automatic mode.
    const auto resumed = play (p, triad (57, false, 0.02)).front();
    EXPECT_EQ (resumed.detectorState, (int) tarvel::KeyLockState::Locked);
    EXPECT_EQ (resumed.key, 9);

    // A new prepare starts the detection again.
    p.prepareToPlay (fs, blockSize);
    // After a second prepare, the same first block reports warmup instead.
    EXPECT_EQ (play (p, triad (57, false, 0.02)).front().detectorState, (int) tarvel::KeyLockState::Warmup);
}

TEST (ProcessorKeyFollow, HeldNotesDriveTheHarmonyVoicesInMidiFollow)
{
    TarvelAudioProcessor p;
    p.prepareToPlay (fs, blockSize);
    setParameter (p, "shimmerKey", 0.0f);     // C
    setParameter (p, "shimmerScale", 1.0f);   // Major
    setParameter (p, "shimmerHarmony", 3.0f); // Third
    setParameter (p, "shimmerVoices", 3.0f);

    juce::AudioBuffer<float> buffer (2, blockSize);
    // Plays one silent block with the given events and expects no heap allocation inside
    // processBlock, and that the MIDI buffer comes back empty. It returns whether the engine is in
    // MIDI follow, together with the held intervals up to the engine's count.
    auto run = [&] (std::vector<std::pair<int, juce::MidiMessage>> events) {
        juce::MidiBuffer midi;
        for (const auto& [position, message] : events)
            midi.addEvent (message, position);
        buffer.clear();
        size_t allocations = 0;
        {
            tarvel::test::AllocationScope scope;
            p.processBlock (buffer, midi);
            allocations = scope.count();
        }
        EXPECT_EQ (allocations, 0u);
        EXPECT_TRUE (midi.isEmpty());
        const auto& e = p.getEngine();
        std::vector<int> intervals (e.getMidiIntervals().begin(), e.getMidiIntervals().begin() + e.getMidiIntervalCount());
        return std::pair { e.isMidiFollow(), intervals };
    };
    using Result = std::pair<bool, std::vector<int>>;
    const auto on = [] (int note, int channel = 1) { return juce::MidiMessage::noteOn (channel, note, (juce::uint8) 90); };
    const auto noteOff = [] (int note, int channel = 1) { return juce::MidiMessage::noteOff (channel, note); };

    setFollow (p, manual, true);
    // C and E held, E on channel 16, give C major thirds of 4 (C to E) and 3 (E to G), so notes
    // from any channel count.
    EXPECT_EQ (run ({ { 100, on (60) }, { 100, on (64, 16) } }), (Result { true, { 4, 3 } }));
    // Releasing the notes keeps the last chord's intervals.
    EXPECT_EQ (run ({ { 0, noteOff (60) }, { 0, noteOff (64, 16) } }), (Result { true, { 4, 3 } }));

    setFollow (p, off, false);
    EXPECT_EQ (run ({}), (Result { false, {} }));
    setFollow (p, manual, true);
    EXPECT_EQ (run ({}), (Result { true, {} })); // switching follow off forgot the last chord

    // G alone gives 4, the major third G to B.
    EXPECT_EQ (run ({ { 10, on (67) } }), (Result { true, { 4 } }));
    setFollow (p, automatic, true);
    // With automatic follow the MIDI switch has no effect: MIDI follow is off and no intervals are
    // reported.
    EXPECT_EQ (run ({}), (Result { false, {} }));

    setFollow (p, manual, true);
    p.prepareToPlay (fs, blockSize); // forgets the held G
    EXPECT_EQ (run ({}), (Result { true, {} }));
}

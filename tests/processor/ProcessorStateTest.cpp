/*
 * Checks how the processor saves and restores its state: the blob layout, round trips, rejection
 * of unreadable or hostile blobs, defaults for missing or non-finite values, lock handling, UI
 * setters and which restores name the current preset. Notifications counts change messages and
 * host notifications of non-parameter state, and its take() must be called to flush and reset them
 * between steps. Snapshot captures everything a restore may touch except freeze, so a test can
 * compare a processor before and after. makeEdited builds a frozen processor far from its
 * defaults, and ScopedJuceInitialiser_GUI supplies the message thread that change messages need.
 */
#include "processor/TarvelAudioProcessor.h"

#include "presets/PresetLockGroups.h"
#include "state/ParameterIDs.h"
#include "support/BlobMutator.h"
#include "support/ProcessorHarness.h"
#include "support/StateFixtures.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>

using tarvel::test::ids;
using tarvel::test::makeXmlBlob;
using tarvel::test::setParameter;

namespace
{
// Counts the change messages and the host notifications of non-parameter state.
struct Notifications : juce::ChangeListener, juce::AudioProcessorListener
{
    // Registers for both change broadcasts and processor callbacks; the reference means a
    // Notifications must not outlive the processor it watches.
    explicit Notifications (TarvelAudioProcessor& p) : processor (p)
    {
        processor.addChangeListener (this);
        processor.addListener (this);
    }
    ~Notifications() override
    {
        // Unregisters in the reverse order of registration so the processor never calls back into
        // a destroyed listener.
        processor.removeListener (this);
        processor.removeChangeListener (this);
    }

    // Delivers what is pending and returns the counts since the last call.
    std::pair<int, int> take()
    {
        // Change messages are delivered asynchronously, so pending ones are dispatched first;
        // otherwise the counts would miss them.
        processor.dispatchPendingMessages();
        // std::exchange returns each count and resets it to zero, so each call reports only what
        // happened since the previous one.
        return { std::exchange (changes, 0), std::exchange (hostMarks, 0) };
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Only notifications flagged as non-parameter state changes are counted; other details are
        // ignored.
        hostMarks += details.nonParameterStateChanged ? 1 : 0;
    }
    // Parameter changes are deliberately not counted, so parameter moves never affect the tallies.
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

    TarvelAudioProcessor& processor;
    int changes = 0, hostMarks = 0;
};

juce::MemoryBlock stateOf (TarvelAudioProcessor& processor)
{
    juce::MemoryBlock blob;
    processor.getStateInformation (blob);
    return blob;
}

void restore (TarvelAudioProcessor& processor, const juce::MemoryBlock& blob)
{
    processor.setStateInformation (blob.getData(), (int) blob.getSize());
}

float valueOf (TarvelAudioProcessor& processor, const juce::String& id)
{
    // The raw value is in the parameter's own units (decay 7.5 rather than a normalised 0 to 1),
    // which is what the expectations below use.
    return processor.getParameterState().getRawParameterValue (id)->load();
}

// Everything a restore may change except freeze, for before-and-after comparisons.
struct Snapshot
{
    std::vector<float> values;
    juce::String engine;
    juce::StringArray locks;
    // flags holds the UI flag bits as one integer, and sculpt holds the sculpt UI state after the
    // processor's masking.
    int flags, sculpt;
    bool help;
    std::pair<int, int> editor;

    static Snapshot of (TarvelAudioProcessor& p)
    {
        Snapshot s { {}, p.getCurrentEngineId(), p.getLockedParameters(), p.getUiFlagBits(), p.getSculptUiState(),
                     p.isContextHelpEnabled(), p.getEditorSize() };
        // Freeze is left out because a restore always switches it off, so it would never match the
        // state from before the restore.
        for (auto* parameter : p.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter); ranged->getParameterID() != "freeze")
                s.values.push_back (ranged->getValue());
        return s;
    }

    // The defaulted comparison is member by member, so one differing parameter, lock or flag makes
    // two snapshots unequal.
    bool operator== (const Snapshot&) const = default;
};

class ProcessorState : public ::testing::Test
{
protected:
    // A processor far from its defaults in every part of its state, frozen.
    static std::unique_ptr<TarvelAudioProcessor> makeEdited()
    {
        auto p = std::make_unique<TarvelAudioProcessor>();
        setParameter (*p, "decay", 7.5f);
        setParameter (*p, "mix", 60.0f);
        setParameter (*p, "size", 80.0f);
        setParameter (*p, "shimmerKey", 7.0f);
        setParameter (*p, "texturePitch", -3.0f);
        setParameter (*p, "sculptPostB3Gain", -4.5f);
        p->setEngine ("coil");
        p->setLockedParameters (ids ({ "size", "mix" }));
        p->setUiFlag (tarvel::SignalShowsTexture, true);
        p->setUiFlag (tarvel::SpaceShowsSculpt, true);
        p->setSculptUiState (0x123);
        p->setContextHelpEnabled (true);
        p->setEditorSize (900, 640);
        // Freeze is set after everything else, so the saved blob records freeze at 1, which the
        // round-trip test then finds in the XML text.
        setParameter (*p, "freeze", 1.0f);
        return p;
    }

    // Provides the message manager that change broadcasting and dispatchPendingMessages depend on.
    juce::ScopedJuceInitialiser_GUI messageThread;
};
} // namespace

TEST_F (ProcessorState, BlobIsTheFrameworksXmlWrapperAroundTarvelState)
{
    TarvelAudioProcessor processor;
    const auto blob = stateOf (processor);
    const auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    // The blob needs at least the 8-byte header and the terminating zero, which is nine bytes.
    ASSERT_GT (blob.getSize(), 9u);

    // The first four bytes are a fixed magic number.
    EXPECT_EQ (bytes[0], 0x56);
    EXPECT_EQ (bytes[1], 0x43);
    EXPECT_EQ (bytes[2], 0x32);
    EXPECT_EQ (bytes[3], 0x21);
    // The little-endian length counts the XML text and its terminating zero, which is the blob
    // size minus the 8-byte header, minus one more byte.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    // The text starts after the 8-byte header, and its length of size minus 9 leaves out the
    // trailing zero byte.
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (bytes + 8), (int) blob.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <TarvelState stateVersion=\"2\" engine=\"basilica\" "));
    // The XML is written on a single line with no carriage returns or line feeds.
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    juce::StringArray attributes;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        attributes.add (xml->getAttributeName (i) + "=" + xml->getAttributeValue (i));
    // The attributes are compared as an ordered list, so their order in the saved text is part of
    // what is checked.
    EXPECT_EQ (attributes, ids ({ "stateVersion=2", "engine=basilica", "characterShowsGranular=0", "signalShowsTexture=0",
                                  "modulationShowsMovement=0", "shimmerShowsHarmonics=0", "spaceShowsSculpt=0", "sculptUi=0",
                                  "sculptDynamicDetails=0", "showContextHelp=0", "paramLayoutVersion=15" }));

    ASSERT_EQ (xml->getNumChildElements(), 1);
    const auto* tree = xml->getFirstChildElement();
    EXPECT_EQ (tree->getTagName(), "TarvelParameters");
    std::set<juce::String> stored;
    for (auto* param : tree->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_TRUE (param->hasAttribute ("value"));
        stored.insert (param->getStringAttribute ("id"));
    }
    std::set<juce::String> expected;
    for (auto* parameter : processor.getParameters())
        expected.insert (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID());
    // Exactly one PARAM element per parameter, and the id set below must match the processor's
    // parameters one for one.
    EXPECT_EQ (tree->getNumChildElements(), tarvel::numParameters);
    EXPECT_EQ (stored, expected);
}

TEST_F (ProcessorState, RoundTripRestoresEverythingButFreezeIntoANewProcessor)
{
    auto source = makeEdited();
    const auto blob = stateOf (*source);
    EXPECT_TRUE (juce::String::fromUTF8 ((const char*) blob.getData() + 8, (int) blob.getSize() - 9)
                     .contains ("<PARAM id=\"freeze\" value=\"1.0\"/>"));

    TarvelAudioProcessor restored;
    restore (restored, blob);
    // Restoring a blob that stored freeze at 1 leaves the processor neither frozen nor waiting on
    // a freeze request.
    EXPECT_FALSE (restored.isFreezeOn());
    EXPECT_FALSE (restored.isFreezeRequested());

    // The source is unfrozen so that the byte comparison on the last line can match; Snapshot
    // ignores freeze, but the blob does not.
    source->clearFreeze();
    EXPECT_TRUE (Snapshot::of (restored) == Snapshot::of (*source));
    EXPECT_EQ (restored.getCurrentEngineId(), "coil");
    EXPECT_EQ (restored.getLockedParameters(), ids ({ "size", "mix" }));
    // Bit 4 is SpaceShowsSculpt (shown in the UI setter test) and bit 1 is SignalShowsTexture, the
    // two flags makeEdited sets.
    EXPECT_EQ (restored.getUiFlagBits(), 0b10010);
    EXPECT_EQ (restored.getSculptUiState(), 0x123);
    EXPECT_EQ (restored.getEditorSize(), std::make_pair (900, 640));
    EXPECT_FLOAT_EQ (valueOf (restored, "decay"), 7.5f);
    EXPECT_FLOAT_EQ (valueOf (restored, "sculptPostB3Gain"), -4.5f);
    // A second save from the restored processor is byte for byte the same as the source's, so
    // nothing is lost or reordered.
    EXPECT_TRUE (stateOf (restored) == stateOf (*source));
}

TEST_F (ProcessorState, AStateSavedWhileFrozenRestoresUnfrozenOnTheSameEngine)
{
    TarvelAudioProcessor frozen;
    setParameter (frozen, "freeze", 1.0f);
    setParameter (frozen, "decay", 9.0f);
    const auto blob = stateOf (frozen);

    auto fresh = std::make_unique<TarvelAudioProcessor>();
    // Both the processor the blob came from and a fresh one are tested, and each requests a freeze
    // first, to show that a restore also cancels a pending request.
    for (auto* target : { &frozen, fresh.get() })
    {
        target->requestFreeze (true);
        restore (*target, blob);
        EXPECT_FALSE (target->isFreezeOn());
        EXPECT_FALSE (target->isFreezeRequested());
        EXPECT_FLOAT_EQ (valueOf (*target, "decay"), 9.0f);
    }
}

// Each bad blob is restored onto an edited processor; freeze must go off while the snapshot stays
// as it was, except the editor size named in the case.
TEST_F (ProcessorState, UnreadableBlobsSwitchFreezeOffAndChangeNothingElse)
{
    const auto valid = stateOf (*makeEdited());
    // Cut at half its length, the blob no longer matches the length stored in its header.
    juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    auto badMagic = valid;
    static_cast<char*> (badMagic.getData())[0] = 'X';
    auto zeroLength = valid;
    // Zeroes the four length bytes that follow the magic.
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    const struct
    {
        const char* name;
        juce::MemoryBlock blob;
        std::pair<int, int> editor; // {-1, -1}: unchanged
    } cases[] = {
        { "empty", {}, { -1, -1 } },
        { "truncated", truncated, { -1, -1 } },
        { "bad magic", badMagic, { -1, -1 } },
        { "zero length", zeroLength, { -1, -1 } },
        { "not XML", makeXmlBlob ("TarvelState"), { -1, -1 } },
        { "document type", makeXmlBlob ("<!DOCTYPE a [<!ENTITY e \"&e;\">]><TarvelState stateVersion=\"&e;\"/>"), { -1, -1 } },
        { "deep", makeXmlBlob (juce::String::repeatedString ("<a>", 50000)), { -1, -1 } },
        { "other root", makeXmlBlob ("<TarvelPreset editorWidth=\"1000\" editorHeight=\"700\"><TarvelParameters/></TarvelPreset>"), { 0, 0 } },
        { "version 0", makeXmlBlob ("<TarvelState stateVersion=\"0\" editorWidth=\"1000\" editorHeight=\"700\" engine=\"prism\" "
                                    "showContextHelp=\"0\"><TarvelParameters><PARAM id=\"mix\" value=\"5\"/></TarvelParameters></TarvelState>"),
          { 1000, 700 } },
        { "no parameter tree", makeXmlBlob ("<TarvelState stateVersion=\"2\" editorWidth=\"1000\" editorHeight=\"700\" engine=\"prism\"/>"),
          { 1000, 700 } },
    };
    for (const auto& c : cases)
    {
        auto processor = makeEdited();
        auto before = Snapshot::of (*processor);
        restore (*processor, c.blob);

        EXPECT_FALSE (processor->isFreezeOn()) << c.name;
        // For roots or versions that are rejected but still carry an editor size, that size is
        // applied, or reset to 0 by 0 for the other root, and it becomes the expected value.
        if (c.editor.first >= 0)
            before.editor = c.editor;
        EXPECT_TRUE (Snapshot::of (*processor) == before) << c.name;
    }

    auto processor = makeEdited();
    // A null pointer with a non-zero size must be rejected without reading memory, and it also
    // leaves the editor size alone.
    processor->setStateInformation (nullptr, 100);
    EXPECT_FALSE (processor->isFreezeOn());
    EXPECT_EQ (processor->getEditorSize(), std::make_pair (900, 640));
}

TEST_F (ProcessorState, MissingAndNonFiniteValuesTakeTheirDefaults)
{
    // Starting from edited values shows that each missing or unreadable value falls back to its
    // default instead of keeping the value it had before.
    auto processor = makeEdited(); // size at 80, mix at 60
    restore (*processor, makeXmlBlob ("<TarvelState stateVersion=\"2\" engine=\"alloy\"><TarvelParameters>"
                                      "<PARAM id=\"decay\" value=\"nan\"/><PARAM id=\"mix\" value=\"inf\"/>"
                                      "<PARAM id=\"tone\" value=\"-1e999\"/><PARAM id=\"width\" value=\"150\"/>"
                                      "<PARAM id=\"freeze\" value=\"1\"/></TarvelParameters></TarvelState>"));
    EXPECT_EQ (processor->getCurrentEngineId(), "alloy");
    // nan, inf and -1e999, which overflows to minus infinity, each give way to the default: decay
    // 2.5, mix 35, tone 0.
    EXPECT_FLOAT_EQ (valueOf (*processor, "decay"), 2.5f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "mix"), 35.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "tone"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "width"), 150.0f);
    // Size is absent from the blob, so it returns to its default of 50 rather than staying at 80.
    EXPECT_FLOAT_EQ (valueOf (*processor, "size"), 50.0f);
    EXPECT_FLOAT_EQ (valueOf (*processor, "sculptPostB3Gain"), 0.0f);
    EXPECT_FALSE (processor->isFreezeOn());
    EXPECT_TRUE (processor->getLockedParameters().isEmpty());
    // The blob has no editor size attributes, so the size becomes 0 by 0, and the locks clear
    // because none are listed.
    EXPECT_EQ (processor->getEditorSize(), std::make_pair (0, 0));
}

TEST_F (ProcessorState, MutatedBlobsLeaveEveryParameterFinite)
{
    const auto valid = stateOf (*makeEdited());
    TarvelAudioProcessor processor;
    // A fixed seed of 7 makes the 3000 mutations the same on every run, so a failure can be
    // reproduced by its iteration number.
    tarvel::test::BlobMutator mutator (7u);
    for (int n = 0; n < 3000; ++n)
    {
        const auto bytes = mutator.mutate (valid);
        // One processor is reused across all mutations, so a bad state left by one blob would show
        // up in the iterations after it.
        processor.setStateInformation (bytes.data(), (int) bytes.size());
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            ASSERT_TRUE (std::isfinite (valueOf (processor, ranged->getParameterID()))) << n << " " << ranged->getParameterID();
        }
        ASSERT_FALSE (processor.isFreezeOn()) << n;
    }
}

TEST_F (ProcessorState, LocksKeepPresetIdsAndToggleWholeGroups)
{
    TarvelAudioProcessor processor;
    Notifications notified (processor);

    // Freeze cannot be locked, and ids are case-sensitive, so neither call changes anything or
    // sends a notification.
    processor.setParameterLocked ("freeze", true);
    processor.setParameterLocked ("Mix", true);
    EXPECT_TRUE (processor.getLockedParameters().isEmpty());
    EXPECT_EQ (notified.take(), std::make_pair (0, 0));

    processor.setParameterLocked ("mix", true);
    processor.setParameterLocked ("size", true);
    // Two real lock changes before a dispatch arrive as one change message, because pending change
    // messages are merged until they are delivered.
    EXPECT_EQ (notified.take().first, 1);
    processor.setParameterLocked ("mix", true);
    EXPECT_EQ (notified.take().first, 0);
    EXPECT_TRUE (processor.isParameterLocked ("mix"));
    EXPECT_FALSE (processor.isParameterLocked ("MIX"));

    // Partly locked: the rest is locked; then all of it is unlocked; mix stays.
    processor.toggleLockGroup ((int) tarvel::PresetLockGroup::Space);
    EXPECT_EQ (processor.getLockedParameters(), ids ({ "mix", "preDelay", "size", "decay", "diffusion", "erLevel" }));
    processor.toggleLockGroup ((int) tarvel::PresetLockGroup::Space);
    EXPECT_EQ (processor.getLockedParameters(), ids ({ "mix" }));

    // The same ids in another order are a change.
    processor.setLockedParameters (ids ({ "mix", "decay" }));
    notified.take();
    // freeze is dropped from the list; the result is decay then mix, which differs in order from
    // mix then decay, so one change is posted, but the host is not told.
    processor.setLockedParameters (ids ({ "decay", "freeze", "mix" }));
    EXPECT_EQ (processor.getLockedParameters(), ids ({ "decay", "mix" }));
    EXPECT_EQ (notified.take(), std::make_pair (1, 0));
    processor.setLockedParameters (ids ({ "decay", "mix" }));
    EXPECT_EQ (notified.take().first, 0);
}

TEST_F (ProcessorState, UiSettersNotifyOncePerRealChange)
{
    TarvelAudioProcessor processor;
    Notifications notified (processor);

    const struct
    {
        const char* name;
        std::function<void()> action;
        int changes;
    } steps[] = {
        { "flag on", [&] { processor.setUiFlag (tarvel::ModulationShowsMovement, true); }, 1 },
        { "flag on again", [&] { processor.setUiFlag (tarvel::ModulationShowsMovement, true); }, 0 },
        { "flag 7 is bit 4", [&] { processor.setUiFlag ((tarvel::UiFlag) 7, true); }, 1 },
        { "bit 4 again", [&] { processor.setUiFlag (tarvel::SpaceShowsSculpt, true); }, 0 },
        { "flag off", [&] { processor.setUiFlag (tarvel::ModulationShowsMovement, false); }, 1 },
        { "sculpt value", [&] { processor.setSculptUiState (0x7ff); }, 1 },
        { "same after the mask", [&] { processor.setSculptUiState (0x1ff); }, 0 },
        { "context help", [&] { processor.setContextHelpEnabled (true); }, 1 },
        { "context help again", [&] { processor.setContextHelpEnabled (true); }, 0 },
        { "editor size", [&] { processor.setEditorSize (-5, 700); }, 0 },
    };
    // Each step expects the same number of change messages and host notifications, so every real
    // UI change both posts a message and marks the host.
    for (const auto& step : steps)
    {
        step.action();
        EXPECT_EQ (notified.take(), std::make_pair (step.changes, step.changes)) << step.name;
    }
    // Only SpaceShowsSculpt is still on after the steps (bit 4, 0b10000); ModulationShowsMovement
    // was switched back off.
    EXPECT_EQ (processor.getUiFlagBits(), 0b10000);
    EXPECT_EQ (processor.getUiFlags(), (std::array<bool, 5> { false, false, false, false, true }));
    // 0x7ff is stored as 0x1ff, so only the low nine bits are kept, and setting 0x1ff afterwards
    // is no change.
    EXPECT_EQ (processor.getSculptUiState(), 0x1ff);
    // A negative width is clamped to 0, and the editor size never notifies, even when it changes.
    EXPECT_EQ (processor.getEditorSize(), std::make_pair (0, 700));
}

TEST_F (ProcessorState, RestorePostsOnlyForWhatItChangesAndNeverMarksTheHost)
{
    TarvelAudioProcessor processor;
    processor.setUiFlag (tarvel::CharacterShowsGranular, true);
    processor.setContextHelpEnabled (true);
    processor.setLockedParameters (ids ({ "mix" }));
    Notifications notified (processor);
    notified.take();

    const auto same = stateOf (processor);
    // Restoring the state the processor already holds posts nothing.
    restore (processor, same);
    EXPECT_EQ (notified.take(), std::make_pair (0, 0));

    processor.setContextHelpEnabled (false);
    notified.take();
    restore (processor, same);
    EXPECT_TRUE (processor.isContextHelpEnabled());
    // Restoring the context help setting posts one change message, but a restore never marks the
    // host.
    EXPECT_EQ (notified.take(), std::make_pair (1, 0));

    // A bare parameter tree clears the UI flags, the context help and the locks.
    restore (processor, makeXmlBlob ("<TarvelParameters sculptUi=\"9\"/>"));
    EXPECT_EQ (processor.getUiFlagBits(), 0);
    EXPECT_FALSE (processor.isContextHelpEnabled());
    EXPECT_TRUE (processor.getLockedParameters().isEmpty());
    EXPECT_EQ (processor.getSculptUiState(), 9);
    EXPECT_EQ (notified.take().second, 0);
}

// The state carries the preset it was at, and a restore makes that the current preset (or none): a
// state saved at INIT or at a factory preset does not leave "Mine" reported after it.
TEST_F (ProcessorState, RestoreSetsTheCurrentPresetToTheOneTheStateWasAt)
{
    // The processors take the temporary folder as their settings location, so user presets and
    // favourites live there and are shared across the processors in this test.
    tarvel::test::TempFolder settings;
    TarvelAudioProcessor saved (settings.get());
    const auto atInit = stateOf (saved);
    saved.loadFactoryPreset (1); // a basilica preset
    const auto atFactory = stateOf (saved);
    ASSERT_EQ (saved.saveUserPreset ("Mine"), "Mine");
    const auto atMine = stateOf (saved);
    saved.loadFactoryPreset (15); // another engine's
    const auto atOtherEngine = stateOf (saved);

    const struct
    {
        const char* name;
        const juce::MemoryBlock& state;
        int factory;
        juce::String user;
    } cases[] = {
        { "saved at INIT", atInit, -1, {} },
        { "saved at a factory preset", atFactory, 1, {} },
        { "saved at a user preset", atMine, -1, "Mine" },
        { "saved at a preset of another engine", atOtherEngine, 15, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts with the user preset "Mine" loaded, so only a restore to a different
        // preset should change what is current.
        TarvelAudioProcessor processor (settings.get());
        ASSERT_GE (processor.getUserPresetStore().indexOfPreset ("Mine"), 0);
        processor.loadUserPreset (processor.getUserPresetStore().indexOfPreset ("Mine"));
        ASSERT_EQ (processor.getCurrentUserPresetName(), "Mine");
        Notifications notified (processor);
        const int restores = processor.getPresetRestoreCount();

        restore (processor, c.state);
        EXPECT_EQ (processor.getCurrentFactoryPresetIndex(), c.factory);
        EXPECT_EQ (processor.getCurrentUserPresetName(), c.user);
        // Another preset is news for the editor.
        EXPECT_EQ (processor.getPresetRestoreCount() != restores, c.user != "Mine");
        EXPECT_GE (notified.take().first, c.user != "Mine" ? 1 : 0);
    }
}

// A state names the user preset it was at, but the preset may since have been changed, renamed, deleted
// or replaced by another of that name, and a state may be made by anyone: the name counts only where
// the library lists a preset of that name that holds the restored sound (locked parameters aside).
TEST_F (ProcessorState, ARestoredUserPresetNameCountsOnlyWhereThatPresetHoldsTheSound)
{
    tarvel::test::TempFolder settings;
    const auto folder = tarvel::getUserPresetFolder (settings.get());
    juce::MemoryBlock atMine, edited, editedWhereLocked, renamedAway, named, deleted;
    {
        TarvelAudioProcessor saved (settings.get());
        setParameter (saved, "decay", 6.0f);
        ASSERT_EQ (saved.saveUserPreset ("Mine"), "Mine");
        atMine = stateOf (saved);
        setParameter (saved, "decay", 6.5f);
        edited = stateOf (saved);
        setParameter (saved, "decay", 6.0f);
        saved.setLockedParameters (ids ({ "mix" }));
        // With mix locked, editing mix should not stop the state from matching "Mine", whose mix
        // is at its default.
        setParameter (saved, "mix", 12.0f);
        editedWhereLocked = stateOf (saved);
        saved.setLockedParameters ({});

        ASSERT_EQ (saved.saveUserPreset ("Kept"), "Kept");
        ASSERT_EQ (saved.saveUserPreset ("Doomed"), "Doomed");
        deleted = stateOf (saved);
        // The file is deleted directly rather than through the processor, so the library no longer
        // lists "Doomed".
        ASSERT_TRUE (folder.getChildFile ("Doomed.tarvelpreset").deleteFile());

        // "Old" is renamed to "Moved", and a new "Old" of another sound is saved.
        ASSERT_EQ (saved.saveUserPreset ("Old"), "Old");
        renamedAway = stateOf (saved);
        ASSERT_EQ (saved.renameCurrentUserPreset ("Moved"), "Moved");
        setParameter (saved, "decay", 2.0f);
        // The new "Old" has decay 2.0, unlike the 6.0 that renamedAway holds, so the name exists
        // but the sound differs.
        ASSERT_EQ (saved.saveUserPreset ("Old"), "Old");
    }
    // The same state under a name of its making.
    const auto renamedTo = [&atMine] (const juce::String& name)
    {
        // Rewrites only the userPreset attribute of the saved XML, so the sound stays that of
        // "Mine" while the name changes.
        auto xml = juce::AudioProcessor::getXmlFromBinary (atMine.getData(), (int) atMine.getSize());
        xml->setAttribute ("userPreset", name);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        return blob;
    };

    const struct
    {
        const char* what;
        juce::MemoryBlock state;
        juce::String current;
    } cases[] = {
        { "the preset as saved", atMine, "Mine" },
        { "edited since", edited, {} },
        { "edited only where locked", editedWhereLocked, "Mine" },
        { "the preset deleted", deleted, {} },
        { "renamed, another saved under its name", renamedAway, {} },
        { "a name outside the folder", renamedTo ("a/../../etc"), {} },
        { "a name with a separator", renamedTo ("Kept/..\\Mine"), {} },
        { "a name no preset has", renamedTo ("Nobody"), {} },
        { "another preset's name, another sound", renamedTo ("Kept"), {} },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        TarvelAudioProcessor processor (settings.get());
        restore (processor, c.state);
        EXPECT_EQ (processor.getCurrentUserPresetName(), c.current);
        if (c.current.isNotEmpty())
            continue;

        // No preset current: the heart marks nothing and a delete removes nothing.
        const auto before = settings.listFiles();
        EXPECT_FALSE (processor.isCurrentPresetFavorite());
        EXPECT_FALSE (processor.toggleCurrentPresetFavorite());
        EXPECT_FALSE (processor.deleteCurrentUserPreset());
        EXPECT_EQ (settings.listFiles(), before);
        EXPECT_FALSE ((settings / "favorites.xml").exists());
    }
}

// Several instances on one settings folder: in one process (a host with many instances) and in two
// processes (two hosts, or a host that runs each plug-in in a process of its own).

#include "processor/TarvelAudioProcessor.h"

#include "presets/FactoryPreset.h"
#include "presets/PresetFile.h"
#include "support/ProcessorHarness.h"
#include "support/TempFolder.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using tarvel::test::setParameter;

namespace
{
const char* const peerVariable = "TARVEL_TEST_PRESET_PEER";

// What the files hold, read as another process would read them.
std::unique_ptr<tarvel::PresetLibrary> filesOf (const juce::File& settings)
{
    return tarvel::PresetLibrary::readOnItsOwn (settings);
}

int userRating (TarvelAudioProcessor& processor, const juce::String& name)
{
    return processor.getUserPresetRatings()[processor.getUserPresetStore().indexOfPreset (name)];
}

float valueOf (TarvelAudioProcessor& processor, const juce::String& id)
{
    return processor.getParameterState().getRawParameterValue (id)->load();
}

// One action of the peer process, by a line of its script: what it did ("ok", "failed" or the name a
// save stored under).
juce::String act (TarvelAudioProcessor& processor, const juce::String& line)
{
    auto words = juce::StringArray::fromTokens (line, "\t", "");
    const auto verb = words[0];
    auto& store = processor.getUserPresetStore();
    const auto done = [] (bool ok) { return juce::String (ok ? "ok" : "failed"); };
    if (verb == "favorite-factory")
        return done (processor.toggleFactoryPresetFavorite (words[1].getIntValue()));
    if (verb == "rate-factory")
        return done (processor.setFactoryPresetRating (words[1].getIntValue(), words[2].getIntValue()));
    if (verb == "favorite-user")
        return done (processor.toggleUserPresetFavorite (store.indexOfPreset (words[1])));
    if (verb == "rate-user")
        return done (processor.setUserPresetRating (store.indexOfPreset (words[1]), words[2].getIntValue()));
    if (verb == "set")
    {
        setParameter (processor, words[1], (float) words[2].getDoubleValue());
        return "ok";
    }
    if (verb == "save")
        return processor.saveUserPreset (words[1]);
    return "unknown";
}

// The other process: this test binary again, running only the peer test below. It reads the library,
// says so, waits to be told to go, then acts on what it read back then (as a long-open instance would).
class Peer
{
public:
    Peer (const juce::File& settingsFolder, const juce::StringArray& script)
    {
        (control / "settings").replaceWithText (settingsFolder.getFullPathName());
        (control / "script").replaceWithText (script.joinIntoString ("\n"));
        tarvel::test::setEnvironmentVariable (peerVariable, control.get().getFullPathName().toStdString());
        // A sharded run (as under Wine) must not shard the peer's one test away.
        const ScopedUnset shards[] { ScopedUnset ("GTEST_TOTAL_SHARDS"), ScopedUnset ("GTEST_SHARD_INDEX") };
        const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
        started = process.start (juce::StringArray { self, "--gtest_filter=PresetLibraryPeer.ActsOnTheSharedFolder" });
        tarvel::test::setEnvironmentVariable (peerVariable, "");
    }

    // True once the peer has read the library; false at once if it ended without doing so.
    bool waitUntilReady()
    {
        const auto ready = control.get().getChildFile ("ready");
        for (int i = 0; started && i < 6000 && ! ready.exists() && process.isRunning(); ++i)
            juce::Thread::sleep (10);
        if (! ready.exists() && started && ! process.isRunning())
            output = process.readAllProcessOutput();
        return ready.exists();
    }

    // Lets the peer act and waits for it to end: one line of results per line of the script.
    juce::StringArray go()
    {
        (control / "go").create();
        if (! started || ! process.waitForProcessToFinish (60000))
            return {};
        output = process.readAllProcessOutput();
        return juce::StringArray::fromLines ((control / "results").loadFileAsString().trimEnd());
    }

    const juce::String& getOutput() const noexcept { return output; }

    static bool waitFor (const juce::File& file)
    {
        for (int i = 0; i < 6000 && ! file.exists(); ++i)
            juce::Thread::sleep (10);
        return file.exists();
    }

private:
    struct ScopedUnset
    {
        explicit ScopedUnset (const char* variableName) : name (variableName)
        {
            if (const auto* value = std::getenv (name))
                saved = value;
            tarvel::test::unsetEnvironmentVariable (name);
        }
        ~ScopedUnset()
        {
            if (! saved.empty())
                tarvel::test::setEnvironmentVariable (name, saved);
        }
        const char* name;
        std::string saved;
    };

    tarvel::test::TempFolder control;
    juce::ChildProcess process;
    bool started = false;
    juce::String output;
};

struct PresetLibrarySharing : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    tarvel::test::TempFolder settings;
};
} // namespace

// Not a test of its own: the peer process of the tests below, run by them.
TEST (PresetLibraryPeer, ActsOnTheSharedFolder)
{
    const auto* controlPath = std::getenv (peerVariable);
    if (controlPath == nullptr || *controlPath == 0)
        GTEST_SKIP() << "runs only as the other process of the PresetLibrarySharing tests";

    const juce::ScopedJuceInitialiser_GUI messageThread;
    const juce::File control (juce::String::fromUTF8 (controlPath));
    TarvelAudioProcessor processor (juce::File (control.getChildFile ("settings").loadFileAsString()));
    control.getChildFile ("ready").create();
    ASSERT_TRUE (Peer::waitFor (control.getChildFile ("go")));

    juce::StringArray results;
    for (const auto& line : juce::StringArray::fromLines (control.getChildFile ("script").loadFileAsString()))
        if (line.isNotEmpty())
            results.add (act (processor, line));
    control.getChildFile ("results").replaceWithText (results.joinIntoString ("\n"));
}

// Two instances in one process: what one changes, the other shows at once, and each change keeps the
// other's. The last one to go leaves the library working for the one that stays.
TEST_F (PresetLibrarySharing, InstancesInOneProcessShareEveryChange)
{
    auto a = std::make_unique<TarvelAudioProcessor> (settings.get());
    TarvelAudioProcessor b (settings.get());

    ASSERT_EQ (a->saveUserPreset ("Alpha"), "Alpha");
    EXPECT_EQ (b.getUserPresetStore().getPresetNames(), juce::StringArray ("Alpha"));

    ASSERT_TRUE (a->toggleFactoryPresetFavorite (3));
    ASSERT_TRUE (b.toggleFactoryPresetFavorite (5));
    ASSERT_TRUE (a->setUserPresetRating (0, 4));
    ASSERT_TRUE (b.toggleUserPresetFavorite (0));
    const juce::StringArray bothFactory { tarvel::getFactoryPresetName (3), tarvel::getFactoryPresetName (5) };
    for (auto* p : { a.get(), &b })
    {
        EXPECT_EQ (p->getFavoriteFactoryPresetNames(), bothFactory);
        EXPECT_EQ (p->getFavoriteUserPresetNames(), juce::StringArray ("Alpha"));
        EXPECT_EQ (userRating (*p, "Alpha"), 4);
    }
    EXPECT_EQ (filesOf (settings.get())->getFavoriteFactoryPresetNames(), bothFactory);

    // The heart of the current preset, in one instance, is lit in the other.
    b.loadUserPreset (0);
    a->loadUserPreset (0);
    ASSERT_TRUE (a->toggleCurrentPresetFavorite());
    EXPECT_FALSE (b.isCurrentPresetFavorite());

    // A rename in one moves the marks for both; a delete in one is gone from both.
    ASSERT_EQ (b.renameCurrentUserPreset ("Beta"), "Beta");
    EXPECT_EQ (a->getUserPresetStore().getPresetNames(), juce::StringArray ("Beta"));
    EXPECT_EQ (userRating (*a, "Beta"), 4);

    a.reset();
    ASSERT_EQ (b.saveUserPreset ("Gamma"), "Gamma");
    ASSERT_TRUE (b.setUserPresetRating (b.getUserPresetStore().indexOfPreset ("Gamma"), 2));
    ASSERT_TRUE (b.deleteUserPreset (b.getUserPresetStore().indexOfPreset ("Beta")));
    const auto files = filesOf (settings.get());
    EXPECT_EQ (files->getUserPresets().getPresetNames(), juce::StringArray ("Gamma"));
    EXPECT_EQ (files->getUserPresetRatings(), juce::Array<int> ({ 2 }));
    EXPECT_EQ (files->getFavoriteFactoryPresetNames(), bothFactory);
}

// Instances on other folders keep their own presets; instances on one folder read it once.
TEST_F (PresetLibrarySharing, EachFolderHasItsOwnLibrary)
{
    tarvel::test::TempFolder elsewhere;
    TarvelAudioProcessor a (settings.get()), b (settings.get()), c (elsewhere.get());
    EXPECT_EQ (&a.getPresetLibrary(), &b.getPresetLibrary());
    EXPECT_NE (&a.getPresetLibrary(), &c.getPresetLibrary());

    ASSERT_EQ (a.saveUserPreset ("Here"), "Here");
    ASSERT_TRUE (c.toggleFactoryPresetFavorite (1));
    EXPECT_EQ (b.getUserPresetStore().getPresetNames(), juce::StringArray ("Here"));
    EXPECT_TRUE (c.getUserPresetStore().getPresetNames().isEmpty());
    EXPECT_TRUE (a.getFavoriteFactoryPresetNames().isEmpty());
    EXPECT_EQ (c.getFavoriteFactoryPresetNames(), juce::StringArray (tarvel::getFactoryPresetName (1)));
}

// Every change is told to the listeners (the open editors) before the call returns.
TEST_F (PresetLibrarySharing, EveryChangeIsToldAtOnce)
{
    TarvelAudioProcessor a (settings.get()), b (settings.get());
    struct Counter : juce::ChangeListener
    {
        int count = 0;
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    } counter;
    b.getPresetLibrary().addChangeListener (&counter);

    ASSERT_EQ (a.saveUserPreset ("Told"), "Told");
    EXPECT_EQ (counter.count, 1);
    ASSERT_TRUE (a.toggleFactoryPresetFavorite (0));
    EXPECT_EQ (counter.count, 2);
    ASSERT_TRUE (a.setUserPresetRating (0, 3));
    EXPECT_EQ (counter.count, 3);
    b.getPresetLibrary().removeChangeListener (&counter);
}

// Two processes on one folder, each having read it before the other wrote: no favourite or rating is
// lost, whichever writes last.
TEST_F (PresetLibrarySharing, TwoProcessesLoseNoMark)
{
    TarvelAudioProcessor a (settings.get());
    ASSERT_EQ (a.saveUserPreset ("Alpha"), "Alpha");
    ASSERT_EQ (a.saveUserPreset ("Beta"), "Beta");

    Peer peer (settings.get(), { "favorite-factory\t3", "rate-user\tAlpha\t4", "favorite-user\tBeta", "rate-factory\t9\t5" });
    ASSERT_TRUE (peer.waitUntilReady()) << peer.getOutput();

    // This process writes after the peer read; the peer writes after this process did.
    ASSERT_TRUE (a.toggleFactoryPresetFavorite (5));
    ASSERT_TRUE (a.setUserPresetRating (a.getUserPresetStore().indexOfPreset ("Beta"), 2));
    EXPECT_EQ (peer.go(), juce::StringArray ({ "ok", "ok", "ok", "ok" })) << peer.getOutput();

    // And now this process writes again, having not read what the peer wrote.
    ASSERT_TRUE (a.toggleFactoryPresetFavorite (7));
    const juce::StringArray threeFactory { tarvel::getFactoryPresetName (3), tarvel::getFactoryPresetName (5), tarvel::getFactoryPresetName (7) };
    const auto files = filesOf (settings.get());
    for (auto* library : { &a.getPresetLibrary(), files.get() })
    {
        library->refresh();
        EXPECT_EQ (library->getFavoriteFactoryPresetNames(), threeFactory);
        EXPECT_EQ (library->getFavoriteUserPresetNames(), juce::StringArray ("Beta"));
        EXPECT_EQ (library->getUserPresetRatings(), juce::Array<int> ({ 4, 2 }));
        EXPECT_EQ (library->getFactoryPresetRatings()[9], 5);
    }
}

// Two processes saving one name: the later save takes the next free name and replaces nothing.
TEST_F (PresetLibrarySharing, TwoProcessesSavingOneNameKeepBothPresets)
{
    const auto folder = tarvel::getUserPresetFolder (settings.get());
    TarvelAudioProcessor a (settings.get());
    setParameter (a, "decay", 4.0f);

    {
        Peer peer (settings.get(), { "set\tdecay\t9", "save\tAlpha" });
        ASSERT_TRUE (peer.waitUntilReady()) << peer.getOutput();
        EXPECT_EQ (peer.go(), juce::StringArray ({ "ok", "Alpha" })) << peer.getOutput();
    }
    const auto peersAlpha = folder.getChildFile ("Alpha.tarvelpreset").loadFileAsString();
    ASSERT_TRUE (peersAlpha.isNotEmpty());
    EXPECT_EQ (a.saveUserPreset ("Alpha"), "Alpha 2");
    EXPECT_EQ (folder.getChildFile ("Alpha.tarvelpreset").loadFileAsString(), peersAlpha);

    // The other way round: the peer read the folder before this process saved.
    Peer peer (settings.get(), { "set\tdecay\t9", "save\tBeta" });
    ASSERT_TRUE (peer.waitUntilReady()) << peer.getOutput();
    ASSERT_EQ (a.saveUserPreset ("Beta"), "Beta");
    const auto ownBeta = folder.getChildFile ("Beta.tarvelpreset").loadFileAsString();
    EXPECT_EQ (peer.go(), juce::StringArray ({ "ok", "Beta 2" })) << peer.getOutput();
    EXPECT_EQ (folder.getChildFile ("Beta.tarvelpreset").loadFileAsString(), ownBeta);

    a.getPresetLibrary().refresh();
    EXPECT_EQ (a.getUserPresetStore().getPresetNames(), juce::StringArray ({ "Alpha", "Alpha 2", "Beta", "Beta 2" }));
    ASSERT_TRUE (a.loadUserPreset (a.getUserPresetStore().indexOfPreset ("Beta 2")));
    EXPECT_FLOAT_EQ (valueOf (a, "decay"), 9.0f);
}

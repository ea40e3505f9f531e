// A large library: the index that spares a start reading every preset file, and the first scan on the
// library's reader thread, with the lists filling in as it reads.

#include "processor/TarvelAudioProcessor.h"

#include "presets/PresetFile.h"
#include "presets/PresetIndex.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using tarvel::PresetLibrary;

namespace juce
{
// The names, not the bytes of the array, in a failure.
inline void PrintTo (const StringArray& texts, std::ostream* out)
{
    *out << "{ " << texts.joinIntoString (", ").toStdString() << " }";
}
} // namespace juce

namespace
{
// Lower limits for the libraries made in the scope: a few files make a large folder.
struct ScopedReadLimits
{
    ScopedReadLimits (int scannedAtOnce, int readAtOnce)
        : oldScanned (PresetLibrary::getFilesScannedAtOnce()), oldRead (PresetLibrary::getFilesReadAtOnce())
    {
        PresetLibrary::setFilesScannedAtOnce (scannedAtOnce);
        PresetLibrary::setFilesReadAtOnce (readAtOnce);
    }
    ~ScopedReadLimits()
    {
        PresetLibrary::setFilesScannedAtOnce (oldScanned);
        PresetLibrary::setFilesReadAtOnce (oldRead);
    }
    int oldScanned, oldRead;
};

// Whether a message posted from another thread reaches the message thread here: not under Wine without
// an X display (a run outside xvfb-run), where the reader's reads would never arrive.
bool messagesFromOtherThreadsArrive()
{
    struct Arrival : juce::AsyncUpdater
    {
        std::atomic<bool> arrived { false };
        void handleAsyncUpdate() override { arrived = true; }
    } arrival;
    // Posted while the message thread waits for messages, as the reader's are.
    std::thread poster ([&arrival]
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        arrival.triggerAsyncUpdate();
    });
    for (int i = 0; i < 300 && ! arrival.arrived; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    poster.join();
    arrival.cancelPendingUpdate();
    return arrival.arrived;
}

struct PresetLibraryReading : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    tarvel::test::TempFolder settings;
    juce::File folder = tarvel::getUserPresetFolder (settings.get());

    // A preset file as a library grown over the years holds it: written long ago.
    juce::File writePreset (const juce::String& fileName, const juce::String& name)
    {
        folder.createDirectory();
        const auto file = folder.getChildFile (fileName + ".tarvelpreset");
        EXPECT_TRUE (tarvel::writeTreeToFile (file, tarvel::createPresetFileTree (name, "nimbus", juce::ValueTree ("TarvelParameters"))));
        file.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::days (365));
        return file;
    }

    void writePresets (int n)
    {
        for (int i = 0; i < n; ++i)
            writePreset ("Preset " + juce::String (i), "Preset " + juce::String (i));
    }

    static juce::StringArray namesOf (TarvelAudioProcessor& processor)
    {
        return processor.getUserPresetStore().getPresetNames();
    }

    // Runs the message loop until the library has read everything (false if it never does).
    static bool waitForReading (TarvelAudioProcessor& processor)
    {
        for (int i = 0; i < 3000 && processor.getPresetLibrary().isReading(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        return ! processor.getPresetLibrary().isReading();
    }
};
} // namespace

// The index holds what the last scan read of each file: a start takes the entry of every file whose
// stamp is the same (the file is not read), and reads the files that changed. An index that is damaged,
// or of another folder, is not used at all.
TEST_F (PresetLibraryReading, AStartReadsOnlyTheFilesThatChangedSinceTheIndex)
{
    writePreset ("Alpha", "Alpha");
    writePreset ("Beta", "Beta");
    writePreset ("Gamma", "Gamma");
    const auto indexFile = PresetLibrary::indexFileIn (settings.get());
    {
        TarvelAudioProcessor first (settings.get());
        EXPECT_EQ (namesOf (first), juce::StringArray ({ "Alpha", "Beta", "Gamma" }));
    }
    auto entries = tarvel::readPresetIndex (indexFile, folder);
    ASSERT_EQ (entries.size(), 3u);
    EXPECT_EQ (entries[1].fileName, "Beta.tarvelpreset");
    EXPECT_EQ (entries[1].engineId, "nimbus");

    // An entry for Beta that its file does not hold: it is taken while Beta's stamp stays.
    entries[1].name = "Beta As Indexed";
    ASSERT_TRUE (tarvel::writePresetIndex (indexFile, folder, entries));
    juce::MemoryBlock forged;
    ASSERT_TRUE (indexFile.loadFileAsData (forged));
    {
        TarvelAudioProcessor second (settings.get());
        EXPECT_EQ (namesOf (second), juce::StringArray ({ "Alpha", "Beta As Indexed", "Gamma" }));
    }

    // Gamma changed since: read again, and the index follows.
    ASSERT_TRUE (indexFile.replaceWithData (forged.getData(), forged.getSize()));
    writePreset ("Gamma", "Gamma Changed");
    {
        TarvelAudioProcessor third (settings.get());
        EXPECT_EQ (namesOf (third), juce::StringArray ({ "Alpha", "Beta As Indexed", "Gamma Changed" }));
    }
    EXPECT_EQ (tarvel::readPresetIndex (indexFile, folder)[2].name, "Gamma Changed");

    // Indexes not to be used: every file is read.
    juce::MemoryBlock good;
    ASSERT_TRUE (indexFile.loadFileAsData (good));
    const auto damaged = [&good] (size_t at)
    {
        auto bytes = good;
        static_cast<char*> (bytes.getData())[at] ^= 0x20;
        return bytes;
    };
    juce::MemoryBlock ofAnotherFolder;
    {
        tarvel::test::TempFolder elsewhere;
        ASSERT_TRUE (tarvel::writePresetIndex (elsewhere / "index", tarvel::getUserPresetFolder (elsewhere.get()),
                                               tarvel::readPresetIndex (indexFile, folder)));
        ASSERT_TRUE ((elsewhere / "index").loadFileAsData (ofAnotherFolder));
    }
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
    } unusable[] = {
        { "cut short", juce::MemoryBlock (good.getData(), good.getSize() - 9) },
        { "a byte changed halfway", damaged (good.getSize() / 2) },
        { "a byte changed in the checksum", damaged (good.getSize() - 1) },
        { "empty", juce::MemoryBlock() },
        { "of another folder", ofAnotherFolder },
    };
    for (const auto& index : unusable)
    {
        SCOPED_TRACE (index.what);
        writePreset ("Gamma", "Gamma");
        ASSERT_TRUE (indexFile.replaceWithData (index.bytes.getData(), index.bytes.getSize()));
        // Beta's forged entry would show if the index were used.
        auto indexed = tarvel::readPresetIndex (indexFile, folder);
        EXPECT_TRUE (indexed.empty());
        TarvelAudioProcessor processor (settings.get());
        EXPECT_EQ (namesOf (processor), juce::StringArray ({ "Alpha", "Beta", "Gamma" }));
    }
}

// A folder of many files is scanned on the reader thread: the instance is made at once, and the library
// says it is still reading until the lists hold every preset. Marks are kept while it reads, a save
// meanwhile stays, a state's preset counts while its file is still unread, and an instance may go at
// any time.
TEST_F (PresetLibraryReading, ALargeFolderIsReadElsewhereAndFillsIn)
{
    if (! messagesFromOtherThreadsArrive())
        GTEST_SKIP() << "messages posted from another thread never arrive here (Wine without a display)";
    writePresets (40);
    juce::MemoryBlock atPreset7;
    {
        TarvelAudioProcessor before (settings.get());
        ASSERT_TRUE (before.loadUserPreset (before.getUserPresetStore().indexOfPreset ("Preset 7")));
        before.getStateInformation (atPreset7);
    }
    ASSERT_TRUE (PresetLibrary::indexFileIn (settings.get()).deleteFile());
    const auto favourites = settings / "favorites.xml";
    ASSERT_TRUE (favourites.replaceWithText (R"(<TarvelFavorites>
  <Favorite kind="user" name="user:Preset 3.tarvelpreset"/>
  <Favorite kind="user" name="user:Gone.tarvelpreset"/>
</TarvelFavorites>)"));

    {
        // Four files read at once, the rest left to the reader thread: the lists hold some presets,
        // and still no prune.
        const ScopedReadLimits partly (1000, 4);
        TarvelAudioProcessor processor (settings.get());
        ASSERT_TRUE (processor.getPresetLibrary().isReading());
        EXPECT_EQ (namesOf (processor).size(), 4);
        processor.getPresetLibrary().refresh();
        EXPECT_TRUE (favourites.loadFileAsString().contains ("Gone")) << "a prune while reading in part";
    }
    PresetLibrary::indexFileIn (settings.get()).deleteFile();

    const ScopedReadLimits limits (10, 4);
    for (int i = 0; i < 3; ++i)
        TarvelAudioProcessor goneAtOnce (settings.get()); // made and gone while it scans

    TarvelAudioProcessor processor (settings.get());
    auto& library = processor.getPresetLibrary();
    EXPECT_TRUE (library.isReading());
    EXPECT_EQ (library.getStatus(), juce::String (juce::CharPointer_UTF8 ("Reading presets\xe2\x80\xa6")));
    EXPECT_LT (namesOf (processor).size(), 40);

    processor.setStateInformation (atPreset7.getData(), (int) atPreset7.getSize());
    EXPECT_EQ (processor.getCurrentUserPresetName(), "Preset 7");
    ASSERT_EQ (processor.saveUserPreset ("Saved Meanwhile"), "Saved Meanwhile");
    library.refresh();
    EXPECT_TRUE (favourites.loadFileAsString().contains ("Gone")) << "a prune while reading";
    {
        TarvelAudioProcessor another (settings.get());
        EXPECT_TRUE (another.getPresetLibrary().isReading());
    }

    ASSERT_TRUE (waitForReading (processor));
    EXPECT_TRUE (library.getStatus().isEmpty());
    const auto names = namesOf (processor);
    EXPECT_EQ (names.size(), 41);
    EXPECT_TRUE (names.contains ("Saved Meanwhile"));
    EXPECT_TRUE (names.contains ("Preset 39"));
    EXPECT_EQ (processor.getFavoriteUserPresetNames(), juce::StringArray ("Preset 3"));
    EXPECT_EQ (tarvel::readPresetIndex (PresetLibrary::indexFileIn (settings.get()), folder).size(), 40u)
        << "every settled file";

    // Read in full, a prune may drop what is gone.
    library.refresh();
    EXPECT_FALSE (favourites.loadFileAsString().contains ("Gone"));
    EXPECT_TRUE (favourites.loadFileAsString().contains ("Preset 3"));
}

#include "processor/TarvelAudioProcessor.h"

#include "presets/PresetFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/socket.h>
 #include <sys/stat.h>
 #include <sys/un.h>
 #include <unistd.h>
#endif

// What a preset folder or a settings folder may hold beside the files the plug-in writes: things that
// are not regular files, links to them, a folder named like a preset, a file far too large. None is
// opened, none hangs the plug-in's load, and the presets and marks beside them work as ever.
namespace
{
enum class Entry
{
    fifo,
    linkToFifo,
    linkToDevice,
    socket,
    danglingLink,
    folder,
    oversized
};

struct Hostile
{
    const char* path; // in the settings folder
    Entry entry;
};

const Hostile hostileEntries[] = {
#if ! JUCE_WINDOWS
    { "Presets/User/fifo.tarvelpreset", Entry::fifo },
    { "Presets/User/fifolink.tarvelpreset", Entry::linkToFifo },
    { "Presets/User/null.tarvelpreset", Entry::linkToDevice },
    { "Presets/User/socket.tarvelpreset", Entry::socket },
    { "Presets/User/dangling.tarvelpreset", Entry::danglingLink },
    { "favorites.xml", Entry::fifo },
    { "ratings.xml", Entry::linkToFifo },
    { "Presets/legacy.tarvelpreset", Entry::fifo },
#endif
    { "Presets/User/dir.tarvelpreset", Entry::folder },
    { "Presets/User/huge.tarvelpreset", Entry::oversized },
};

// Opens the FIFOs for writing once the test has taken a while, as often as a reader waits on one:
// a reader that opened one gets its end instead of waiting for ever, and the test learns of it.
class FifoRelease
{
public:
    explicit FifoRelease (juce::StringArray fifoPaths)
        : paths (std::move (fifoPaths)), thread ([this] { run(); })
    {
    }

    ~FifoRelease()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }

    int releases() const noexcept { return released.load(); }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock (mutex);
        if (wake.wait_for (lock, std::chrono::seconds (3), [this] { return done; }))
            return;
        while (! done)
        {
#if ! JUCE_WINDOWS
            for (const auto& path : paths)
                if (const int handle = open (path.toRawUTF8(), O_WRONLY | O_NONBLOCK); handle >= 0)
                {
                    close (handle);
                    ++released;
                }
#endif
            wake.wait_for (lock, std::chrono::milliseconds (50), [this] { return done; });
        }
    }

    juce::StringArray paths;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<int> released { 0 };
    std::thread thread;
};

// Makes the entry; the FIFOs it made (a link's target among them) are added to fifos.
void make (const juce::File& at, Entry entry, juce::StringArray& fifos)
{
    at.getParentDirectory().createDirectory();
    const auto path = at.getFullPathName();
#if ! JUCE_WINDOWS
    const auto fifoAt = [&fifos] (const juce::File& file)
    {
        ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0) << file.getFullPathName();
        fifos.add (file.getFullPathName());
    };
    switch (entry)
    {
        case Entry::fifo: fifoAt (at); return;
        case Entry::linkToFifo:
        {
            const auto target = at.getSiblingFile ("fifo-elsewhere");
            fifoAt (target);
            ASSERT_EQ (symlink (target.getFullPathName().toRawUTF8(), path.toRawUTF8()), 0);
            return;
        }
        case Entry::linkToDevice: ASSERT_EQ (symlink ("/dev/null", path.toRawUTF8()), 0); return;
        case Entry::danglingLink: ASSERT_EQ (symlink ("/nowhere/at/all", path.toRawUTF8()), 0); return;
        case Entry::socket:
        {
            const int handle = ::socket (AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            ASSERT_LT (path.getNumBytesAsUTF8(), sizeof (address.sun_path));
            std::strcpy (address.sun_path, path.toRawUTF8());
            ASSERT_EQ (bind (handle, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
            close (handle);
            return;
        }
        default: break;
    }
#endif
    if (entry == Entry::folder)
        ASSERT_TRUE (at.createDirectory());
    if (entry == Entry::oversized)
    {
        // Past the largest preset file read, as a hole: nothing of it is written to the disk.
        juce::FileOutputStream out (at);
        ASSERT_TRUE (out.openedOk());
        out.writeText ("<TarvelPreset presetVersion=\"1\" name=\"Huge\">", false, false, nullptr);
        ASSERT_TRUE (out.setPosition (17 * 1024 * 1024));
        out.writeText ("<TarvelParameters/></TarvelPreset>", false, false, nullptr);
    }
}
} // namespace

TEST (PresetFolderEntries, OnlyRegularFilesAreReadAndNothingHangs)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    juce::ValueTree parameters;
    {
        tarvel::test::TempFolder scratch;
        TarvelAudioProcessor blank (scratch.get());
        parameters = blank.createPresetTree ("x").getChild (0).createCopy();
    }

    for (const auto& hostile : hostileEntries)
    {
        SCOPED_TRACE (hostile.path);
        tarvel::test::TempFolder settings;
        const bool legacy = juce::String (hostile.path).startsWith ("Presets/legacy");
        const auto keepFolder = legacy ? settings / "Presets" : tarvel::getUserPresetFolder (settings.get());
        keepFolder.createDirectory();
        ASSERT_TRUE (tarvel::writeTreeToFile (keepFolder.getChildFile ("Keep.tarvelpreset"),
                                              tarvel::createPresetFileTree ("Keep", "nimbus", parameters)));
        juce::StringArray fifos;
        make (settings / hostile.path, hostile.entry, fifos);
        if (testing::Test::HasFatalFailure())
            return;

        const FifoRelease release (fifos);
        {
            TarvelAudioProcessor processor (settings.get());
            EXPECT_EQ (processor.getUserPresetStore().getPresetNames(), juce::StringArray ("Keep"));
            ASSERT_TRUE (processor.loadUserPreset (0));
            EXPECT_EQ (processor.getCurrentEngineId(), "nimbus");
            EXPECT_EQ (processor.saveUserPreset ("dir"), "dir");
            EXPECT_TRUE (processor.toggleUserPresetFavorite (processor.getUserPresetStore().indexOfPreset ("Keep")));
            EXPECT_TRUE (processor.setUserPresetRating (processor.getUserPresetStore().indexOfPreset ("Keep"), 4));
        }

        // What was written is read back by the next start, and nothing was copied aside.
        TarvelAudioProcessor again (settings.get());
        EXPECT_EQ (again.getUserPresetStore().getPresetNames(), juce::StringArray ({ "dir", "Keep" }));
        EXPECT_EQ (again.getFavoriteUserPresetNames(), juce::StringArray ("Keep"));
        EXPECT_EQ (again.getUserPresetRatings()[again.getUserPresetStore().indexOfPreset ("Keep")], 4);
        EXPECT_FALSE ((settings / "favorites.xml.bak").exists());
        EXPECT_FALSE ((settings / "ratings.xml.bak").exists());
        EXPECT_EQ (release.releases(), 0) << "something waited on a FIFO";
    }
}

#include "presets/UserPresetStore.h"

#include "presets/PresetFile.h"
#include "state/XmlIdentifiers.h"
#include "support/TempFolder.h"
#include "support/Unprivileged.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

namespace
{
juce::ValueTree presetTree (const juce::String& engine = "basilica")
{
    return tarvel::createPresetFileTree ({}, engine, juce::ValueTree ("TarvelParameters"));
}

// A preset file written straight into a folder, as another program (or an older version) would.
void writePresetFile (const juce::File& file, const juce::String& name)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (tarvel::writeTreeToFile (file, tarvel::createPresetFileTree (name, "drift", juce::ValueTree ("TarvelParameters"))));
}

struct UserPresetStoreTest : ::testing::Test
{
    tarvel::test::TempFolder temp;
    tarvel::UserPresetStore store { temp.get() };
    juce::File folder = tarvel::getUserPresetFolder (temp.get());

    // The preset files in the folder, sorted, joined by "|".
    juce::String fileNames() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.tarvelpreset"))
            names.add (f.getFileName());
        names.sort (false);
        return names.joinIntoString ("|");
    }

    juce::String listed() const { return store.getPresetNames().joinIntoString ("|"); }
};
} // namespace

TEST_F (UserPresetStoreTest, SavesTrimmedUniqueNamesIntoMatchingFiles)
{
    EXPECT_EQ (store.getFolder(), folder);
    EXPECT_EQ (store.save ("  Pad  ", presetTree()), "Pad");
    EXPECT_EQ (store.save ("Pad", presetTree()), "Pad 2");
    EXPECT_EQ (store.save ("Hall #1 @home", presetTree()), "Hall #1 @home");
    EXPECT_EQ (store.save ("@@@", presetTree()), "@@@");

    EXPECT_EQ (fileNames(), "Hall 1 home.tarvelpreset|Pad 2.tarvelpreset|Pad.tarvelpreset|preset.tarvelpreset");
    EXPECT_EQ (listed(), "@@@|Hall #1 @home|Pad|Pad 2");
    EXPECT_EQ (tarvel::readPresetName (folder.getChildFile ("Pad 2.tarvelpreset")), "Pad 2");

    // A second name whose file name would clash gets a numbered file.
    EXPECT_EQ (store.save ("@", presetTree()), "@");
    EXPECT_TRUE (folder.getChildFile ("preset_2.tarvelpreset").existsAsFile());

    EXPECT_EQ (store.getPresetKey ("Pad"), "user:Pad.tarvelpreset");
    EXPECT_EQ (store.getPresetKey ("Not Listed: #1"), "user:Not Listed 1");
    EXPECT_TRUE (store.getPresetName (-1).isEmpty());
    EXPECT_TRUE (store.getPresetName (store.getNumPresets()).isEmpty());
    EXPECT_EQ (store.getPresetFile (store.getNumPresets()), juce::File());
}

TEST_F (UserPresetStoreTest, RefusesInvalidNamesAndKeepsHostileOnesInsideTheFolder)
{
    for (const char* bad : { "", "   ", "a/b", "a\\b", "a\tb", "line\nbreak", "x:y", "what?", "a|b", "<b>", "\"q\"", "*" })
    {
        EXPECT_FALSE (tarvel::isValidPresetName (juce::String::fromUTF8 (bad))) << bad;
        EXPECT_TRUE (store.save (juce::String::fromUTF8 (bad), presetTree()).isEmpty()) << bad;
    }

    const juce::String longName = juce::String::repeatedString ("x", 400);
    const juce::String longEmoji = juce::String::repeatedString (juce::String::fromUTF8 ("\xf0\x9f\x8e\xb9"), 120);
    for (const auto& hostile : { juce::String (".."), juce::String ("."), juce::String ("~"), juce::String ("~root"),
                                 juce::String ("~evil"), juce::String (".hidden"),
                                 juce::String ("... ~ ..."), longName, longEmoji, juce::String::fromUTF8 ("caf\xc3\xa9") })
    {
        const auto stored = store.save (hostile, presetTree());
        ASSERT_FALSE (stored.isEmpty()) << hostile;
        const auto file = store.getPresetFile (store.indexOfPreset (stored));
        EXPECT_EQ (file.getParentDirectory(), folder) << hostile;
        EXPECT_FALSE (file.getFileName().startsWithChar ('.')) << hostile;
        EXPECT_LE (file.getFileName().getNumBytesAsUTF8(), 255u) << hostile;
        EXPECT_EQ (tarvel::readPresetName (file), stored) << hostile;
    }

    // Nothing was written anywhere but the user preset folder.
    for (const auto& path : temp.listFiles())
        EXPECT_TRUE (path.startsWith ("Presets/User/")) << path;
}

TEST_F (UserPresetStoreTest, ListsInCaseInsensitiveOrderWithNumberedDuplicatesStableAcrossRescans)
{
    writePresetFile (folder.getChildFile ("b.tarvelpreset"), "Pad");
    writePresetFile (folder.getChildFile ("a.tarvelpreset"), "Pad");
    writePresetFile (folder.getChildFile ("cherry.tarvelpreset"), "cherry");
    writePresetFile (folder.getChildFile ("x.tarvelpreset"), "Banana");
    writePresetFile (folder.getChildFile ("apple.tarvelpreset"), "");
    writePresetFile (folder.getChildFile ("Apple.tarvelpreset"), "");
    folder.getChildFile ("bare.tarvelpreset").replaceWithText ("<TarvelParameters/>");
    folder.getChildFile ("broken.tarvelpreset").replaceWithText ("not xml");
    folder.getChildFile ("note.txt").replaceWithText ("<TarvelPreset presetVersion=\"1\" name=\"txt\"/>");
    folder.getChildFile ("sub.tarvelpreset").createDirectory();
    folder.getChildFile ("v0.tarvelpreset").replaceWithText ("<TarvelPreset presetVersion=\"0\" name=\"Zero\"/>");

    store.rescan();
    // Where the file system does not tell case apart (Windows), "Apple" replaced "apple".
    const bool twoApples = juce::File::areFileNamesCaseSensitive();
    const juce::String expected = twoApples ? "Apple|apple|Banana|cherry|Pad|Pad (2)|Zero" : "Apple|Banana|cherry|Pad|Pad (2)|Zero";
    EXPECT_EQ (listed(), expected);
    EXPECT_EQ (store.getPresetFile (twoApples ? 4 : 3).getFileName(), "a.tarvelpreset");
    EXPECT_EQ (store.getPresetFile (twoApples ? 5 : 4).getFileName(), "b.tarvelpreset");

    for (int i = 0; i < 5; ++i)
    {
        store.rescan();
        EXPECT_EQ (listed(), expected);
    }
    EXPECT_TRUE (store.lastScanSucceeded());
}

TEST_F (UserPresetStoreTest, RenamesOverwritesAndFailsWithoutLosingTheOldFile)
{
    ASSERT_EQ (store.save ("pad", presetTree()), "pad");
    ASSERT_EQ (store.save ("Lead", presetTree()), "Lead");

    // Same name after trimming: nothing is written.
    folder.getChildFile ("pad.tarvelpreset").setLastModificationTime (juce::Time (2001, 0, 1, 0, 0));
    EXPECT_EQ (store.rename ("pad", " pad "), "pad");
    EXPECT_EQ (folder.getChildFile ("pad.tarvelpreset").getLastModificationTime(), juce::Time (2001, 0, 1, 0, 0));

    // A change of case only leaves one file behind.
    EXPECT_EQ (store.rename ("pad", "Pad"), "Pad");
    EXPECT_EQ (fileNames(), "Lead.tarvelpreset|Pad.tarvelpreset");

    EXPECT_EQ (store.rename ("Pad", "Lead"), "Lead 2");
    EXPECT_EQ (fileNames(), "Lead 2.tarvelpreset|Lead.tarvelpreset");

    EXPECT_TRUE (store.rename ("Lead 2", "bad/name").isEmpty());
    EXPECT_TRUE (store.rename ("Missing", "Other").isEmpty());
    EXPECT_EQ (listed(), "Lead|Lead 2");

    // An unreadable old file is not renamed and stays where it is.
    const auto leadFile = folder.getChildFile ("Lead.tarvelpreset");
    leadFile.replaceWithText ("not xml");
    EXPECT_TRUE (store.rename ("Lead", "Renamed").isEmpty());
    EXPECT_TRUE (leadFile.existsAsFile());

    EXPECT_FALSE (store.overwrite ("Missing", presetTree()));
    EXPECT_FALSE (folder.getChildFile ("Missing.tarvelpreset").exists());
    EXPECT_TRUE (store.overwrite ("Lead 2", presetTree ("prism")));
    EXPECT_EQ (tarvel::loadTreeFromFile (folder.getChildFile ("Lead 2.tarvelpreset")).getProperty (tarvel::PresetFileIDs::engine),
               "prism");
}

TEST_F (UserPresetStoreTest, CopiesLegacyPresetsOnceIntoAnEmptyUserFolder)
{
    const auto legacy = folder.getParentDirectory();
    writePresetFile (legacy.getChildFile ("Old Hall.tarvelpreset"), "Old Hall");
    writePresetFile (legacy.getChildFile ("Old Room.tarvelpreset"), "Old Room");
    folder.createDirectory();

    store.rescan();
    EXPECT_EQ (listed(), "Old Hall|Old Room");

    // While the user folder holds presets, nothing more is copied.
    writePresetFile (legacy.getChildFile ("Later.tarvelpreset"), "Later");
    store.rescan();
    EXPECT_EQ (store.getNumPresets(), 2);

    // Deleting every user preset does not bring the legacy ones back.
    for (int i = store.getNumPresets(); --i >= 0;)
        ASSERT_TRUE (store.getPresetFile (i).deleteFile());
    store.rescan();
    EXPECT_EQ (store.getNumPresets(), 0);
    EXPECT_TRUE (legacy.getChildFile ("Old Hall.tarvelpreset").existsAsFile());
}

TEST (UserPresetStore, AFolderThatCannotBeCreatedLeavesTheListEmptyAndSavesFail)
{
    tarvel::test::TempFolder temp;
    const auto blocker = temp / "settings";
    blocker.replaceWithText ("a file where the folder should be");

    tarvel::UserPresetStore store (blocker);
    store.rescan();
    EXPECT_FALSE (store.lastScanSucceeded());
    EXPECT_EQ (store.getNumPresets(), 0);
    EXPECT_TRUE (store.save ("Pad", presetTree()).isEmpty());
}

// A folder that exists but cannot be listed says nothing about the presets in it: the scan fails, and
// no legacy preset is copied into it.
TEST_F (UserPresetStoreTest, AFolderThatCannotBeListedIsAFailedScan)
{
    writePresetFile (folder.getChildFile ("Pad.tarvelpreset"), "Pad");
    writePresetFile (folder.getParentDirectory().getChildFile ("Old Hall.tarvelpreset"), "Old Hall");
    // Writable and searchable, not readable: it cannot be listed.
    ASSERT_EQ (chmod (folder.getFullPathName().toRawUTF8(), 0300), 0);
    auto restore = [this] { chmod (folder.getFullPathName().toRawUTF8(), 0755); };

    {
        tarvel::test::ScopedUnprivileged unprivileged;
        if (! unprivileged.permissionsApply())
        {
            restore();
            GTEST_SKIP() << "permissions cannot be made to bind here (root without the right to drop privileges, or Windows)";
        }
        store.rescan();
    }
    restore();

    EXPECT_FALSE (store.lastScanSucceeded());
    EXPECT_EQ (store.getNumPresets(), 0);
    EXPECT_FALSE (folder.getChildFile ("Old Hall.tarvelpreset").exists());

    store.rescan();
    EXPECT_TRUE (store.lastScanSucceeded());
    EXPECT_EQ (listed(), "Pad");
}

// Once the copy step has looked at both folders, deleting every user preset never brings legacy
// presets in: neither when the user folder held presets then, nor when the legacy folder held none.
TEST (UserPresetStore, LegacyPresetsStayOutOnceTheCopyStepHasRun)
{
    for (bool userFolderHeldPresets : { true, false })
    {
        SCOPED_TRACE (userFolderHeldPresets ? "user folder held a preset" : "legacy folder was empty");
        tarvel::test::TempFolder temp;
        tarvel::UserPresetStore store (temp.get());
        const auto folder = tarvel::getUserPresetFolder (temp.get());
        const auto legacy = folder.getParentDirectory();
        legacy.createDirectory();
        if (userFolderHeldPresets)
        {
            writePresetFile (legacy.getChildFile ("Old Hall.tarvelpreset"), "Old Hall");
            writePresetFile (folder.getChildFile ("Mine.tarvelpreset"), "Mine");
        }

        store.rescan();
        EXPECT_EQ (store.getNumPresets(), userFolderHeldPresets ? 1 : 0);

        writePresetFile (legacy.getChildFile ("Later.tarvelpreset"), "Later");
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.tarvelpreset"))
            ASSERT_TRUE (file.deleteFile());
        store.rescan();
        EXPECT_EQ (store.getNumPresets(), 0);
    }
}

// Names that differ only by case are two presets; on a file system that ignores case their files would
// be one. The store chooses as such a file system would see it, on either kind: a file that holds
// another preset under another spelling is never taken, nor one that holds this very name (a preset
// saved meanwhile by another instance, which only a question may replace).
TEST_F (UserPresetStoreTest, NamesDifferingByCaseNeverShareAFileOnEitherKindOfFileSystem)
{
    ASSERT_EQ (store.save ("Pad", presetTree()), "Pad");
    ASSERT_EQ (store.save ("pad", presetTree()), "pad");
    EXPECT_EQ (listed(), "Pad|pad");
    EXPECT_EQ (fileNames(), "Pad.tarvelpreset|pad_2.tarvelpreset");

    // Renamed to another spelling of its own name: a file of its own, the old one gone.
    ASSERT_EQ (store.rename ("pad", "PAD"), "PAD");
    EXPECT_EQ (listed(), "Pad|PAD");
    EXPECT_EQ (fileNames(), "PAD_2.tarvelpreset|Pad.tarvelpreset");

    // A file that holds the name under another spelling of the file name is another preset's too.
    const auto other = folder.getChildFile ("echo.tarvelpreset");
    writePresetFile (other, "Echo");
    EXPECT_EQ (store.getFileForName ("Echo"), folder.getChildFile ("Echo_2.tarvelpreset"));
    EXPECT_EQ (store.getFileForName ("ECHO"), folder.getChildFile ("ECHO_2.tarvelpreset"));
}

namespace
{
// Every listed name is found at its own position with the key of its own file; other names are not.
void expectIndexAgreesWithList (const tarvel::UserPresetStore& store)
{
    for (int i = 0; i < store.getNumPresets(); ++i)
    {
        const auto name = store.getPresetName (i);
        EXPECT_EQ (store.indexOfPreset (name), i) << name;
        EXPECT_EQ (store.getPresetKey (name), "user:" + store.getPresetFile (i).getFileName()) << name;
    }
    EXPECT_EQ (store.indexOfPreset ("Nowhere"), -1);
    EXPECT_EQ (store.getPresetKey ("No/where"), "user:Nowhere");
}

// Files dated back, as a library saved long ago lies on disk: their stamps count as settled.
void settle (const juce::File& folder)
{
    for (const auto& f : folder.findChildFiles (juce::File::findFiles, false, "*.tarvelpreset"))
        f.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
}
} // namespace

TEST_F (UserPresetStoreTest, TheNameIndexAndKeysFollowEveryRescanRenameAndDelete)
{
    for (const char* name : { "Pad", "pad", "Air", "Pad", "Zed" })
        ASSERT_TRUE (store.save (name, presetTree()).isNotEmpty());
    writePresetFile (folder.getChildFile ("twin.tarvelpreset"), "Air");
    store.rescan();
    EXPECT_EQ (listed(), "Air|Air (2)|Pad|pad|Pad 2|Zed");
    expectIndexAgreesWithList (store);

    ASSERT_EQ (store.rename ("Pad", "Bloom"), "Bloom");
    EXPECT_EQ (store.indexOfPreset ("Pad"), -1);
    expectIndexAgreesWithList (store);

    ASSERT_TRUE (store.getPresetFile (store.indexOfPreset ("Air")).deleteFile());
    store.rescan();
    EXPECT_EQ (listed(), "Air|Bloom|pad|Pad 2|Zed");
    EXPECT_EQ (store.getPresetFile (store.indexOfPreset ("Air")).getFileName(), "twin.tarvelpreset");
    expectIndexAgreesWithList (store);

    EXPECT_EQ (store.save ("Air", presetTree()), "Air 2");
    expectIndexAgreesWithList (store);
}

// A file the last rescan read is read again whenever the file system tells of any change to it: new
// content even at the same size and date, another file moved in under its name, or its removal.
TEST_F (UserPresetStoreTest, ARescanSeesEveryChangeOfAFileItReadBefore)
{
    for (const char* name : { "Aaaa", "Bbbb", "Cccc", "Dddd" })
        ASSERT_TRUE (store.save (name, presetTree()).isNotEmpty());
    settle (folder);
    store.rescan();
    store.rescan();
    ASSERT_EQ (listed(), "Aaaa|Bbbb|Cccc|Dddd");

    // Rewritten in place with the same length and dated back to its old date.
    const auto a = folder.getChildFile ("Aaaa.tarvelpreset");
    const auto date = a.getLastModificationTime();
    const auto text = a.loadFileAsString();
    {
        juce::FileOutputStream out (a);
        ASSERT_TRUE (out.openedOk());
        out.setPosition (0);
        out.writeText (text.replace ("name=\"Aaaa\"", "name=\"Eeee\""), false, false, nullptr);
    }
    ASSERT_EQ (a.loadFileAsString().length(), text.length());
    a.setLastModificationTime (date);

    // Another file moved in under an old name, then dated back.
    const auto b = folder.getChildFile ("Bbbb.tarvelpreset");
    const auto moved = temp / "moved.tarvelpreset";
    ASSERT_TRUE (b.copyFileTo (moved));
    moved.replaceWithText (b.loadFileAsString().replace ("name=\"Bbbb\"", "name=\"Ffff\""));
    ASSERT_TRUE (moved.moveFileTo (b));
    b.setLastModificationTime (date);

    ASSERT_TRUE (folder.getChildFile ("Cccc.tarvelpreset").deleteFile());
    folder.getChildFile ("Dddd.tarvelpreset").replaceWithText ("not xml");
    writePresetFile (folder.getChildFile ("new.tarvelpreset"), "Gggg");

    store.rescan();
    EXPECT_EQ (listed(), "Eeee|Ffff|Gggg");
    EXPECT_EQ (store.getUnreadableFiles().size(), 1);
    EXPECT_EQ (store.getPresetEngines().joinIntoString ("|"), "basilica|basilica|drift");
    expectIndexAgreesWithList (store);

    // And the same again, now from what it read.
    settle (folder);
    store.rescan();
    store.rescan();
    EXPECT_EQ (listed(), "Eeee|Ffff|Gggg");
    EXPECT_EQ (store.getUnreadableFiles().size(), 1);
}

namespace
{
// What the store lists, as a store that never scanned the folder before lists it now.
void expectListsOfAFreshStore (const tarvel::UserPresetStore& store, const juce::File& settings)
{
    tarvel::UserPresetStore fresh (settings);
    fresh.rescan();
    EXPECT_EQ (store.getPresetNames(), fresh.getPresetNames());
    EXPECT_EQ (store.getPresetEngines(), fresh.getPresetEngines());
    EXPECT_EQ (store.getPresetKeys(), fresh.getPresetKeys());
    EXPECT_EQ (store.getUnreadableFiles(), fresh.getUnreadableFiles());
    for (int i = 0; i < fresh.getNumPresets(); ++i)
    {
        EXPECT_EQ (store.getPresetFile (i), fresh.getPresetFile (i));
        EXPECT_TRUE (store.isListedKey (fresh.getPresetKeys()[i]));
    }
    EXPECT_FALSE (store.isListedKey ("user:Nowhere.tarvelpreset"));
    expectIndexAgreesWithList (store);
}
} // namespace

// A rescan that finds the same files unchanged keeps its lists; any one change, also one that leaves
// the number of files the same, makes them anew.
TEST (UserPresetStore, ARescanKeepsItsListsOnlyWhileEveryFileIsUnchanged)
{
    const struct
    {
        const char* change;
        std::function<void (const juce::File&)> apply;
        const char* listed;
    } changes[] = {
        { "nothing", [] (const juce::File&) {}, "Aaaa|Bbbb|Cccc|Dddd" },
        { "a file moved to another name",
          [] (const juce::File& f) { ASSERT_TRUE (f.getChildFile ("Bbbb.tarvelpreset").moveFileTo (f.getChildFile ("Other.tarvelpreset"))); },
          "Aaaa|Bbbb|Cccc|Dddd" },
        { "one file removed, another added",
          [] (const juce::File& f)
          {
              ASSERT_TRUE (f.getChildFile ("Bbbb.tarvelpreset").deleteFile());
              writePresetFile (f.getChildFile ("Eeee.tarvelpreset"), "Eeee");
          },
          "Aaaa|Cccc|Dddd|Eeee" },
        { "a file rewritten just now", [] (const juce::File& f) { writePresetFile (f.getChildFile ("Cccc.tarvelpreset"), "Zzzz"); },
          "Aaaa|Bbbb|Dddd|Zzzz" },
        { "a file that no longer reads", [] (const juce::File& f) { f.getChildFile ("Dddd.tarvelpreset").replaceWithText ("<x"); },
          "Aaaa|Bbbb|Cccc" },
        { "a file that holds no preset", [] (const juce::File& f) { f.getChildFile ("Aaaa.tarvelpreset").replaceWithText ("<Other/>"); },
          "Bbbb|Cccc|Dddd" },
    };

    for (const auto& c : changes)
    {
        SCOPED_TRACE (c.change);
        tarvel::test::TempFolder temp;
        const auto folder = tarvel::getUserPresetFolder (temp.get());
        tarvel::UserPresetStore store (temp.get());
        for (const char* name : { "Aaaa", "Bbbb", "Cccc", "Dddd" })
            ASSERT_TRUE (store.save (name, presetTree()).isNotEmpty());
        settle (folder);
        store.rescan();
        store.rescan(); // now from what it read
        expectListsOfAFreshStore (store, temp.get());

        c.apply (folder);
        store.rescan();
        EXPECT_EQ (store.getPresetNames().joinIntoString ("|"), c.listed);
        expectListsOfAFreshStore (store, temp.get());

        // Settled, read once more, and then kept.
        settle (folder);
        store.rescan();
        store.rescan();
        EXPECT_EQ (store.getPresetNames().joinIntoString ("|"), c.listed);
        expectListsOfAFreshStore (store, temp.get());
    }
}

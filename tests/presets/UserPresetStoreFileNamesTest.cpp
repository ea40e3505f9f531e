#include "presets/UserPresetStore.h"

#include "presets/PresetFile.h"
#include "presets/PresetFileNames.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Names the Windows file system folds together (case), reserves for devices (CON, NUL, COM1, ...,
// also with an extension), trims (a trailing dot or blank) or cannot hold in a path of the classic
// length: saving and renaming must never replace, lose or silently drop a preset. The same cases run
// on Linux and, in the Windows build, under Wine.
namespace
{
// A preset tree that carries its own number, so a file can be told apart from any other.
juce::ValueTree numberedPreset (int number)
{
    juce::ValueTree parameters ("TarvelParameters");
    parameters.setProperty ("number", number, nullptr);
    return tarvel::createPresetFileTree ({}, "basilica", parameters);
}

int numberIn (const juce::File& file)
{
    return tarvel::loadTreeFromFile (file).getChildWithName ("TarvelParameters").getProperty ("number", -1);
}

struct Saved
{
    juce::String name;
    int number;
};

// Every preset saved so far is listed under its name, in a file of its own that holds its own number.
void expectAllKept (const tarvel::UserPresetStore& store, const std::vector<Saved>& saved)
{
    ASSERT_EQ (store.getNumPresets(), (int) saved.size());
    juce::Array<juce::File> files;
    for (const auto& s : saved)
    {
        const int index = store.indexOfPreset (s.name);
        ASSERT_GE (index, 0) << s.name << " is not listed";
        const auto file = store.getPresetFile (index);
        EXPECT_FALSE (files.contains (file)) << s.name << " shares " << file.getFullPathName();
        files.add (file);
        EXPECT_EQ (tarvel::readPresetName (file), s.name) << file.getFullPathName();
        EXPECT_EQ (numberIn (file), s.number) << s.name << " in " << file.getFullPathName();
    }
}

const char* const awkwardNames[] = {
    "Pad", "pad", "PAD", "CON", "con", "Con.txt", "CON .mid", "PRN", "AUX", "NUL", "nul.tarvelpreset", "COM1", "com9.wav",
    "LPT1", "Lpt9.x", "COM10", "CONSOLE", "Pad.", "Pad..", "Hall. ", "Dots...", "Room .", "\xc3\x9c" "ber Nacht", "Nacht \xe9\x9b\xa8",
};
} // namespace

TEST (UserPresetStoreFileNames, SavesOfNamesWindowsFoldsOrReservesKeepEveryPreset)
{
    tarvel::test::TempFolder temp;
    tarvel::UserPresetStore store (temp.get());
    std::vector<Saved> saved;
    for (const char* raw : awkwardNames)
    {
        const auto name = juce::String::fromUTF8 (raw);
        SCOPED_TRACE (name.toStdString());
        const int number = (int) saved.size();
        const auto stored = store.save (name, numberedPreset (number));
        ASSERT_FALSE (stored.isEmpty());
        EXPECT_EQ (stored, name.trim());
        saved.push_back ({ stored, number });
        expectAllKept (store, saved);
    }

    // A new store (the next start of the host) lists the same.
    tarvel::UserPresetStore again (temp.get());
    again.rescan();
    expectAllKept (again, saved);
}

// Every name Windows keeps for a device, alone and before an extension: each preset gets a file of its
// own beside the devices (under Wine, opening one of these names opens the device).
TEST (UserPresetStoreFileNames, EveryDeviceNameIsSavedAsAFileOfItsOwn)
{
    juce::StringArray devices { "CON", "PRN", "AUX", "NUL", "CONIN$", "conout$", "ConIn$" };
    for (int n = 1; n <= 9; ++n)
        devices.addArray ({ "COM" + juce::String (n), "lpt" + juce::String (n) });

    tarvel::test::TempFolder temp;
    tarvel::UserPresetStore store (temp.get());
    std::vector<Saved> saved;
    for (const auto& device : devices)
        for (const char* extension : { "", ".txt" })
        {
            const auto name = device + extension;
            const auto stored = store.save (name, numberedPreset ((int) saved.size()));
            ASSERT_EQ (stored, name);
            saved.push_back ({ stored, (int) saved.size() });
            const auto file = store.getPresetFile (store.indexOfPreset (stored));
            EXPECT_FALSE (tarvel::isReservedDeviceName (file.getFileName())) << file.getFullPathName();
            EXPECT_TRUE (file.isAChildOf (temp.get())) << file.getFullPathName();
        }
    expectAllKept (store, saved);

    tarvel::UserPresetStore again (temp.get());
    again.rescan();
    expectAllKept (again, saved);
}

TEST (UserPresetStoreFileNames, DeviceNamesAreKnownInAnyCaseWithOrWithoutAnExtension)
{
    for (const char* name : { "CON", "con.txt", "Nul .mid", "COM7", "lpt1.x", "CONIN$", "conin$.txt", "CONOUT$", "ConOut$ .x" })
        EXPECT_TRUE (tarvel::isReservedDeviceName (name)) << name;
    for (const char* name : { "CONSOLE", "COM10", "CONIN", "CONIN$$", "CONOUT$X", "xCONIN$", "_CONIN$" })
        EXPECT_FALSE (tarvel::isReservedDeviceName (name)) << name;
}

// A name whose every numbered file is taken (by other presets, or by a device Windows answers for
// every such name) is refused after a few hundred files, never searched for ever.
TEST (UserPresetStoreFileNames, ANameWhoseFilesAreAllTakenFailsToSave)
{
    tarvel::test::TempFolder temp;
    tarvel::UserPresetStore store (temp.get());
    ASSERT_EQ (store.save ("Keep", numberedPreset (0)), "Keep");
    const auto folder = store.getFolder();
    auto other = numberedPreset (1);
    other.setProperty ("name", "Other", nullptr);
    for (int n = 1; n <= tarvel::maxPresetFileNumber; ++n)
        ASSERT_TRUE (tarvel::writeTreeToFile (folder.getChildFile ("Pad" + (n == 1 ? juce::String() : "_" + juce::String (n)) + ".tarvelpreset"), other));
    const auto before = temp.listFiles();

    EXPECT_EQ (store.save ("Pad", numberedPreset (2)), juce::String());
    EXPECT_EQ (store.rename ("Keep", "Pad"), juce::String());
    EXPECT_EQ (temp.listFiles(), before);
    store.rescan();
    EXPECT_EQ (store.getNumPresets(), tarvel::maxPresetFileNumber + 1);
    EXPECT_EQ (numberIn (store.getPresetFile (store.indexOfPreset ("Keep"))), 0);
}

// Only the device names themselves are mapped (a "_" before them): COM1 to COM9 and LPT1 to LPT9 with
// their superscript forms, CON, PRN, AUX, NUL, CONIN$ and CONOUT$, in any case, alone or before a dot.
// The names around them (COM0, LPT0, COM10, CON1, CONSOLE, CONIN) keep their plain file names.
TEST (UserPresetStoreFileNames, OnlyTheDeviceNamesThemselvesAreMapped)
{
    const struct
    {
        const char* name;
        const char* fileName;
    } cases[] = {
        { "COM0", "COM0" },         { "LPT0", "LPT0" },        { "COM10", "COM10" },     { "LPT10", "LPT10" },
        { "CON1", "CON1" },         { "CONSOLE", "CONSOLE" },  { "NUL0", "NUL0" },       { "AUXX", "AUXX" },
        { "PRN1", "PRN1" },         { "COM", "COM" },          { "LPT", "LPT" },         { "XCOM1", "XCOM1" },
        { "COM0.mid", "COM0.mid" }, { "COM1x", "COM1x" },      { "LPT1 2", "LPT1 2" },
        { "COM1", "_COM1" },        { "COM9", "_COM9" },       { "LPT1", "_LPT1" },      { "LPT9", "_LPT9" },
        { "com5", "_com5" },        { "Lpt3", "_Lpt3" },       { "COM1.mid", "_COM1.mid" }, { "LPT9 .x", "_LPT9 .x" },
        { "CON", "_CON" },          { "prn", "_prn" },         { "Aux.txt", "_Aux.txt" }, { "NUL", "_NUL" },
        { "COM\xc2\xb9", "_COM\xc2\xb9" }, { "LPT\xc2\xb3", "_LPT\xc2\xb3" }, // superscript 1 and 3
        { "COM\xc2\xb4", "COM\xc2\xb4" },   // an acute accent, no digit
        { "CONIN$", "_CONIN$" },    { "conout$.x", "_conout$.x" }, { "CONIN", "CONIN" },
    };

    tarvel::test::TempFolder temp;
    tarvel::UserPresetStore store (temp.get());
    for (const auto& c : cases)
    {
        const auto name = juce::String::fromUTF8 (c.name);
        const auto expected = juce::String::fromUTF8 (c.fileName);
        SCOPED_TRACE (name.toStdString());
        EXPECT_EQ (tarvel::isReservedDeviceName (name), expected != name);
        const auto stored = store.save (name, numberedPreset (0));
        ASSERT_EQ (stored, name);
        EXPECT_EQ (store.getPresetFile (store.indexOfPreset (stored)).getFileName(), expected + ".tarvelpreset");
    }
}

TEST (UserPresetStoreFileNames, RenamesToNamesWindowsFoldsOrReservesKeepEveryPreset)
{
    tarvel::test::TempFolder temp;
    tarvel::UserPresetStore store (temp.get());
    std::vector<Saved> saved;
    for (const char* raw : { "Pad", "Lead", "Keys" })
    {
        saved.push_back ({ store.save (raw, numberedPreset ((int) saved.size())), (int) saved.size() });
        ASSERT_EQ (saved.back().name, raw);
    }

    // Each rename takes the first preset's name to the next one: its file changes, the others stay.
    for (const char* raw : { "pad", "PAD", "CON", "nul.txt", "Com1", "LPT9.mid", "CONIN$.x", "conOUT$", "Lead.", "Keys ", "lead", "KEYS" })
    {
        const auto name = juce::String::fromUTF8 (raw);
        SCOPED_TRACE (name.toStdString());
        const auto stored = store.rename (saved[0].name, name);
        ASSERT_FALSE (stored.isEmpty());
        saved[0].name = stored;
        expectAllKept (store, saved);
    }
}

// Windows opens a path of at most 259 characters without its long-path prefix, which the framework
// does not use: a preset folder deep down (a long user name, a synced folder) still takes long names,
// and a folder too deep for any preset file makes the save fail, not vanish.
TEST (UserPresetStoreFileNames, LongNamesInADeepFolderAreSavedOrRefusedNeverLost)
{
    tarvel::test::TempFolder temp;
    auto deep = temp.get();
    while (deep.getFullPathName().length() < 150)
        deep = deep.getChildFile ("a rather long folder name");
    ASSERT_TRUE (deep.createDirectory());
    tarvel::UserPresetStore store (deep);
    std::vector<Saved> saved;
    const auto longName = juce::String::repeatedString ("Long Hall ", 12).trim();
    for (int i = 0; i < 3; ++i)
    {
        const auto stored = store.save (longName, numberedPreset (i));
        ASSERT_FALSE (stored.isEmpty()) << i;
        saved.push_back ({ stored, i });
        expectAllKept (store, saved);
        const auto file = store.getPresetFile (store.indexOfPreset (stored));
        EXPECT_LE (file.getFullPathName().length(), tarvel::longestPresetPath()) << file.getFullPathName();
    }

    auto tooDeep = deep;
    while (tooDeep.getFullPathName().length() < tarvel::longestPresetPath() - 20)
        tooDeep = tooDeep.getChildFile ("a rather long folder name");
    tarvel::UserPresetStore cramped (tooDeep);
    const auto stored = cramped.save (longName, numberedPreset (9));
    cramped.rescan();
    SCOPED_TRACE ("folder of " + std::to_string (tooDeep.getFullPathName().length()) + " characters, scan "
                  + (cramped.lastScanSucceeded() ? "listed it" : "failed") + ", "
                  + std::to_string (cramped.getUnreadableFiles().size()) + " unreadable, saved as \""
                  + stored.toStdString() + "\"");
    if (stored.isEmpty())
        EXPECT_EQ (cramped.getNumPresets(), 0);
    else
        expectAllKept (cramped, { { stored, 9 } });
}

// Text beyond ASCII in the folder (a user name such as "Jörg") and in the names: the listing reads
// the folder through the C++ library, whose narrow paths are the ANSI code page on Windows.
TEST (UserPresetStoreFileNames, AFolderAndNamesBeyondAsciiAreListed)
{
    tarvel::test::TempFolder temp;
    const auto settings = temp.get().getChildFile (juce::String::fromUTF8 ("J\xc3\xb6rg \xe9\x9b\xa8"));
    tarvel::UserPresetStore store (settings);
    std::vector<Saved> saved;
    for (const char* raw : { "\xc3\x9c" "ber Nacht", "Nacht \xe9\x9b\xa8", "\xf0\x9f\x8e\xb9 Keys", "Plain" })
    {
        const auto name = juce::String::fromUTF8 (raw);
        saved.push_back ({ store.save (name, numberedPreset ((int) saved.size())), (int) saved.size() });
        ASSERT_EQ (saved.back().name, name);
    }
    ASSERT_TRUE (store.lastScanSucceeded());
    expectAllKept (store, saved);
    EXPECT_TRUE (store.getUnreadableFiles().isEmpty());
}

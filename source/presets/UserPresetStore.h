#pragma once

#include "presets/FileStamp.h"
#include "presets/TextHash.h"

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tarvel
{
// Drovix/Tarvel in the user's application-data folder: favourites, ratings and the preset folders live here.
juce::File getSettingsFolder();

// Presets/User in the given settings folder.
juce::File getUserPresetFolder (const juce::File& settingsFolder = getSettingsFolder());

// Not empty after trimming, no control character, none of / \ : * ? " < > |.
bool isValidPresetName (const juce::String& name);

struct PresetEntry
{
    juce::String name;
    juce::File file;
    juce::String engineId; // the engine the file names; empty when it names none
};

// List order: names without regard to case, then file names the same way, then file names exactly.
int comparePresetEntries (const PresetEntry& a, const PresetEntry& b);

// How the store reads its folder when it scans it. The default reads the file system; a test puts in
// its own to make a listing or a read fail where permissions cannot (a process run as root reads anything).
class PresetFolderReader
{
public:
    virtual ~PresetFolderReader() = default;

    // The files (not folders) directly in the folder whose names match the pattern; nothing when the
    // folder cannot be listed.
    virtual std::optional<juce::Array<juce::File>> listFiles (const juce::File& folder, const juce::String& pattern) const;

    // The file as a value tree; invalid when it cannot be read or holds no XML this program reads.
    virtual juce::ValueTree readTree (const juce::File& file) const;
};

// The user preset folder: the sorted list of display names and their files, and the writes into it.
// Every change of the lists goes through rescan. Message thread only.
class UserPresetStore
{
public:
    explicit UserPresetStore (const juce::File& settingsFolder = getSettingsFolder());

    const juce::File& getFolder() const noexcept { return folder; }

    // Null puts the file-system reader back. Files the file-system reader found unchanged since the last
    // rescan (same stamp) are not read again; another reader is asked for every file at every rescan.
    void setFolderReader (std::shared_ptr<const PresetFolderReader> newReader);

    void ensureFolder();
    // Lists the folder and reads what changed (every file whose stamp is new, up to getFilesReadAtOnce:
    // the rest wait in getPendingReads for takeReads).
    void rescan();
    // A rescan when an entry of the folder was added, removed or renamed since the last one (or when
    // the folder's stamp cannot say); whether it rescanned.
    bool rescanIfFolderChanged();
    void migrateLegacyPresets();

    // False when the last rescan could not list the folder, so its empty list says nothing.
    bool lastScanSucceeded() const noexcept { return scanOk; }
    // True from a scan that had to create the folder until a preset is first written into it: a folder
    // that was away (a drive not yet mounted, a profile not yet synced) comes back empty, or with the
    // legacy copies, and says nothing of the presets that were in it.
    bool hasCreatedFolder() const noexcept { return createdFolder; }
    // The preset files the last rescan found but could not read: they are not listed, yet not gone.
    const juce::Array<juce::File>& getUnreadableFiles() const noexcept { return unreadableFiles; }

    int getNumPresets() const noexcept { return names.size(); }
    const juce::StringArray& getPresetNames() const noexcept { return names; }
    juce::String getPresetName (int index) const;
    juce::File getPresetFile (int index) const;
    // The engine id each listed preset names, read from its file by the last rescan (so nothing is
    // parsed again to list them): empty where the file names none, "basilica" for an unknown id.
    const juce::StringArray& getPresetEngines() const noexcept { return engines; }
    // Counts every change of the lists: what was read from them holds while the count stays.
    juce::uint64 getListsChangeCount() const noexcept { return listsChangeCount; }

    // The key of each listed preset ("user:" and its file name), in list order.
    const juce::StringArray& getPresetKeys() const noexcept { return keys; }
    // The position of the listed name (exact), or -1.
    int indexOfPreset (const juce::String& name) const;
    // Whether a listed preset has this key (exact).
    bool isListedKey (const juce::String& key) const { return keyIndex.count (key) != 0; }

    juce::String getPresetKey (const juce::String& name) const;

    // Save takes a name no preset holds, in the list or on disk; overwrite and rename refuse a read-only
    // file (they would replace or remove it).
    juce::String save (const juce::String& name, juce::ValueTree presetTree);
    bool overwrite (const juce::String& listedName, juce::ValueTree presetTree);
    juce::String rename (const juce::String& listedOldName, const juce::String& newName);

    // A file inside the folder for a preset of that name. Invalid (empty) when no safe name exists or
    // every numbered file up to maxPresetFileNumber is taken. A file holding another preset is never
    // chosen, also where its name differs only by case (one file where the file system ignores case),
    // so the choice is the same on either kind of file system.
    juce::File getFileForName (const juce::String& name, const juce::File& fileBeingReplaced = {}) const;
    juce::String makeUniqueName (const juce::String& name, const juce::String& nameToIgnore) const;
    // The file name, without extension, that a preset of that name takes first (empty: none).
    juce::String getFileBaseForName (const juce::String& name) const;

    // True when the file sits directly in the user preset folder.
    bool isInsideFolder (const juce::File& file) const;

    // Reading a large folder elsewhere (another thread): a rescan reads at most this many files itself
    // (all of them unless set); the others are listed here, in listing order, and are not listed as
    // presets until their reads come back through takeReads.
    struct PendingRead
    {
        juce::File file;
        std::optional<FileStamp> stamp; // as the rescan found it
    };
    // What reading one file gave; readable is false for a file that could not be read or parsed.
    struct FileRead
    {
        bool readable = false;
        bool isPreset = false; // a `TarvelPreset` root
        juce::String name;     // its name attribute
        juce::String engineId; // empty where the file names none
    };
    static FileRead readPresetFile (const PresetFolderReader& reader, const juce::File& file);

    void setFilesReadAtOnce (int limit) noexcept { filesReadAtOnce = juce::jmax (0, limit); }
    int getFilesReadAtOnce() const noexcept { return filesReadAtOnce; }
    const std::vector<PendingRead>& getPendingReads() const noexcept { return pendingReads; }
    std::shared_ptr<const PresetFolderReader> getFolderReader() const { return reader; }
    // The reads of pending files, each for the stamp it was listed with (one that changed since counts
    // for nothing): the lists are made again from the last listing.
    void takeReads (const std::vector<std::pair<PendingRead, FileRead>>& reads);

    // Takes over the lists, the reads and the files of another store of the same folder (one that
    // scanned it on another thread), as if this one had made that scan.
    void takeScanFrom (UserPresetStore&& other);

    // The index that spares a start reading every file (see PresetIndex.h): read when it is set, and
    // written by writeIndexIfChanged when the scans have read something it lacks (with what they have
    // read so far, while reads are pending).
    void setIndexFile (const juce::File& file);
    bool writeIndexIfChanged();

private:
    juce::File folder;
    juce::File legacyFolder;
    std::shared_ptr<const PresetFolderReader> reader;
    juce::StringArray names;
    juce::Array<juce::File> files;
    juce::Array<juce::File> unreadableFiles;
    juce::StringArray engines;
    juce::StringArray keys;  // the key of each listed preset
    TextMap<int> nameIndex; // position of each listed name
    TextSet keyIndex;       // the keys of the listed presets
    bool scanOk = false;
    bool createdFolder = false;
    std::optional<FileStamp> scannedFolderStamp; // the folder's stamp when the last rescan began

    // What the last rescans read from each preset file of the file-system reader, by path.
    struct ScannedFile
    {
        FileStamp stamp;
        bool isPreset = false; // a `TarvelPreset` root
        juce::String name;     // its name attribute
        juce::String engineId; // empty where the file names none
    };
    TextMap<ScannedFile> scannedFiles;
    TextMap<FileStamp> unreadableStamps; // files found unreadable, by path, while their stamp stays
    TextMap<std::pair<std::optional<FileStamp>, FileRead>> freshReads; // reads handed in, until the lists are made
    struct ListedFile
    {
        juce::File file;
        std::optional<FileStamp> stamp;
    };
    std::vector<ListedFile> listed; // the last listing, with the stamps it found
    std::vector<PendingRead> pendingReads;
    int filesReadAtOnce = std::numeric_limits<int>::max();
    juce::File indexFile;
    bool indexChanged = false; // scannedFiles holds what the index does not
    bool readingFileSystem = true;
    // The lists were made from exactly the files in scannedFiles (every listed file was read whole and
    // had settled): a rescan that finds those files again, unchanged, keeps the lists as they are.
    bool listsMirrorScannedFiles = false;
    juce::uint64 listsChangeCount = 0;

    void clearLists();
    void resolveListing (bool mayRead);
};
} // namespace tarvel

#include "presets/UserPresetStore.h"

#include "presets/CaseFold.h"
#include "presets/PresetFile.h"
#include "presets/PresetFileNames.h"
#include "presets/PresetIndex.h"
#include "presets/PresetMarkStores.h"
#include "state/FileAccess.h"
#include "state/XmlIdentifiers.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace tarvel
{
namespace
{
const juce::String extension = juce::String (".") + presetFileExtension;
const juce::String filePattern = juce::String ("*") + extension;

// Written into the user folder once the copy step has run, so legacy presets are copied at most once.
const char* const legacyCopiedMarker = ".legacy-presets-copied";

// Linux limits a file name to 255 bytes. Leave room for "_99999", the extension and the framework's
// temporary sibling (".", the name, "_temp" and a hex number) that every write goes through.
constexpr size_t maxBaseBytes = 200;
// The same parts that a full path must leave room for, beside the folder and the base: the separator,
// "_99999", the temporary sibling's "." and "_temp" with eight hex digits, and the extension.
const int pathRoomBesideBase = 1 + 6 + 14 + extension.length();

// The framework's legal file name, made safe as a single name inside the folder: no leading dots or
// blanks (no hidden files, no "." or ".."), no leading "~" (which the framework reads as a home
// folder), no device name of Windows, and short enough for the file system, also as a full path;
// empty when the folder leaves no room for one.
juce::String safeFileBase (const juce::String& name, const juce::File& folder)
{
    auto base = juce::File::createLegalFileName (name);
    base = base.trimCharactersAtStart (". ~").trimEnd();
    base = base.removeCharacters (juce::String::charToString (0x7f));

    // One unit kept for the "_" before a device name.
    const int room = longestPresetPath() - presetPathLength (folder.getFullPathName()) - pathRoomBesideBase - 1;
    while (base.isNotEmpty() && (base.getNumBytesAsUTF8() > maxBaseBytes || presetPathLength (base) > room))
        base = base.dropLastCharacters (1);

    base = base.trimEnd().isEmpty() ? juce::String ("preset") : base.trimEnd();
    if (presetPathLength (base) > room)
        return {}; // the folder is too deep for any preset file
    return isReservedDeviceName (base) ? "_" + base : base;
}

} // namespace

// The framework's listing gives an empty list for a folder it cannot read; this one reports the failure.
std::optional<juce::Array<juce::File>> PresetFolderReader::listFiles (const juce::File& folder,
                                                                     const juce::String& pattern) const
{
    namespace fs = std::filesystem;
    std::error_code error;
    // Paths go to and from the library as UTF-8: narrow text means the ANSI code page on Windows.
    const auto folderPath = folder.getFullPathName().toStdString();
    fs::directory_iterator it (fs::path (std::u8string (folderPath.begin(), folderPath.end())), error);
    if (error)
        return std::nullopt;

    // "*" and a plain ending (the preset pattern) is tested as an ending: thousands of names are listed.
    const bool ignoreCase = ! juce::File::areFileNamesCaseSensitive();
    const auto ending = pattern.substring (1);
    const bool byEnding = pattern.startsWithChar ('*') && ! ending.containsAnyOf ("*?");
    const auto prefix = folder.getFullPathName() + juce::File::getSeparatorString();

    juce::Array<juce::File> found;
    for (; it != fs::directory_iterator(); it.increment (error))
    {
        if (error)
            return std::nullopt;
        std::error_code ignored;
        if (it->is_directory (ignored))
            continue;
        const auto fileName = it->path().filename().u8string();
        const auto name = juce::String::fromUTF8 (reinterpret_cast<const char*> (fileName.data()), (int) fileName.size());
        const bool matches = byEnding ? (ignoreCase ? name.endsWithIgnoreCase (ending) : name.endsWith (ending))
                                      : name.matchesWildcard (pattern, ignoreCase);
        // A name the folder listed is a plain file name: its path needs no parsing.
        if (matches)
            found.add (juce::File::createFileWithoutCheckingPath (prefix + name));
    }
    if (error)
        return std::nullopt;
    return found;
}

juce::ValueTree PresetFolderReader::readTree (const juce::File& file) const
{
    return loadTreeFromFile (file);
}

juce::File getSettingsFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Drovix")
        .getChildFile ("Tarvel");
}

juce::File getUserPresetFolder (const juce::File& settingsFolder)
{
    return settingsFolder.getChildFile ("Presets").getChildFile ("User");
}

bool isValidPresetName (const juce::String& name)
{
    const auto trimmed = name.trim();
    if (trimmed.isEmpty())
        return false;
    for (auto p = trimmed.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 32)
            return false;
    return ! trimmed.containsAnyOf ("/\\:*?\"<>|");
}

int comparePresetEntries (const PresetEntry& a, const PresetEntry& b)
{
    if (const int byName = a.name.compareIgnoreCase (b.name); byName != 0)
        return byName;
    const auto fileA = a.file.getFileName(), fileB = b.file.getFileName();
    if (const int byFile = fileA.compareIgnoreCase (fileB); byFile != 0)
        return byFile;
    return fileA.compare (fileB);
}

UserPresetStore::UserPresetStore (const juce::File& settingsFolder)
    : folder (getUserPresetFolder (settingsFolder)),
      legacyFolder (folder.getParentDirectory()),
      reader (std::make_shared<PresetFolderReader>())
{
}

void UserPresetStore::setFolderReader (std::shared_ptr<const PresetFolderReader> newReader)
{
    readingFileSystem = newReader == nullptr;
    reader = newReader != nullptr ? std::move (newReader) : std::make_shared<PresetFolderReader>();
    scannedFiles.clear();
    unreadableStamps.clear();
    freshReads.clear();
    listsMirrorScannedFiles = false;
}

void UserPresetStore::ensureFolder()
{
    if (! folder.isDirectory() && folder.createDirectory().wasOk() && folder.isDirectory())
        createdFolder = true;
    migrateLegacyPresets();
}

void UserPresetStore::migrateLegacyPresets()
{
    if (legacyFolder.getFullPathName().equalsIgnoreCase (folder.getFullPathName()) || ! legacyFolder.isDirectory()
        || ! folder.isDirectory())
        return;

    // A folder that cannot be listed may hold presets already.
    const auto marker = folder.getChildFile (legacyCopiedMarker);
    if (marker.exists())
        return;
    const auto present = reader->listFiles (folder, filePattern);
    if (! present.has_value())
        return;

    // Only regular files: copying a FIFO would wait for a writer for ever.
    if (present->isEmpty())
        for (const auto& source : legacyFolder.findChildFiles (juce::File::findFiles, false, filePattern))
            if (const auto target = folder.getChildFile (source.getFileName()); ! target.exists() && isRegularFile (source))
                source.copyFileTo (target);

    // The copy step has had its one chance: deleting every user preset later brings nothing back,
    // whether it copied presets, found the user folder holding its own or found nothing to copy.
    marker.create();
}

void UserPresetStore::clearLists()
{
    names.clear();
    files.clear();
    engines.clear();
    keys.clear();
    nameIndex.clear();
    keyIndex.clear();
    listsMirrorScannedFiles = false;
    ++listsChangeCount;
}

bool UserPresetStore::rescanIfFolderChanged()
{
    // Entries added, removed or renamed change the folder's stamp; a stamp too fresh to trust (or none)
    // means a rescan.
    const auto stamp = readFolderStamp (folder);
    if (scannedFolderStamp.has_value() && stamp == scannedFolderStamp && isSettled (*stamp))
        return false;
    rescan();
    return true;
}

UserPresetStore::FileRead UserPresetStore::readPresetFile (const PresetFolderReader& reader, const juce::File& file)
{
    FileRead read;
    const auto tree = reader.readTree (file);
    if (! tree.isValid())
        return read;
    read.readable = true;
    read.isPreset = tree.hasType (PresetFileIDs::TarvelPreset);
    if (read.isPreset)
    {
        read.name = tree.getProperty (PresetFileIDs::name).toString();
        const auto parsed = parsePresetTree (tree, ParameterTreeIDs::TarvelParameters);
        read.engineId = parsed.valid && parsed.hasEngine ? parsed.engineId : juce::String();
    }
    return read;
}

void UserPresetStore::rescan()
{
    scanOk = false;

    ensureFolder();
    scannedFolderStamp = readFolderStamp (folder);
    const auto listing = folder.isDirectory() ? reader->listFiles (folder, filePattern) : std::nullopt;
    if (! listing.has_value())
    {
        listed.clear();
        pendingReads.clear();
        unreadableFiles.clear();
        clearLists();
        return;
    }
    scanOk = true;

    // Every file is stamped first, before it is read: a change during the read shows as a new stamp
    // next time. The same files as last time, each unchanged, give the same lists.
    const FolderStampReader stampReader (folder);
    std::vector<ListedFile> newListing;
    newListing.reserve ((size_t) listing->size());
    bool unchanged = listsMirrorScannedFiles && readingFileSystem && (size_t) listing->size() == scannedFiles.size();
    for (const auto& file : *listing)
    {
        const auto& entry = newListing.emplace_back (ListedFile { file, readingFileSystem ? stampReader.read (file) : std::nullopt });
        if (unchanged)
        {
            const auto& stamp = entry.stamp;
            const auto known = stamp.has_value() ? scannedFiles.find (file.getFullPathName()) : scannedFiles.end();
            unchanged = known != scannedFiles.end() && known->second.stamp == *stamp && isSettled (*stamp);
        }
    }
    if (unchanged)
        return;
    listed = std::move (newListing);
    resolveListing (true);
}

void UserPresetStore::takeReads (const std::vector<std::pair<PendingRead, FileRead>>& reads)
{
    // Files read elsewhere, each for the stamp it had when it was listed: the lists are made again from
    // the last listing, without listing the folder again.
    for (const auto& [pending, read] : reads)
        freshReads[pending.file.getFullPathName()] = { pending.stamp, read };
    if (scanOk)
        resolveListing (false);
}

void UserPresetStore::resolveListing (bool mayRead)
{
    unreadableFiles.clear();
    pendingReads.clear();
    // Files read at once, up to the limit: the rest are left to whoever reads them elsewhere.
    int readsLeft = mayRead ? filesReadAtOnce : 0;

    bool everyFileKept = true; // every listed file read and settled, so kept in scanned
    bool scannedChanged = false;
    TextMap<ScannedFile> scanned;
    TextMap<FileStamp> unreadable;
    std::vector<PresetEntry> entries;
    entries.reserve (listed.size());
    for (const auto& [file, stamp] : listed)
    {
        const auto path = file.getFullPathName();
        const auto known = stamp.has_value() ? scannedFiles.find (path) : scannedFiles.end();

        ScannedFile scan;
        if (known != scannedFiles.end() && known->second.stamp == *stamp)
        {
            scan = known->second;
        }
        else if (const auto knownUnreadable = stamp.has_value() ? unreadableStamps.find (path) : unreadableStamps.end();
                 knownUnreadable != unreadableStamps.end() && knownUnreadable->second == *stamp)
        {
            unreadable.emplace (path, *stamp);
            unreadableFiles.add (file);
            everyFileKept = false;
            continue;
        }
        else
        {
            FileRead read;
            if (const auto fresh = freshReads.find (path); fresh != freshReads.end() && fresh->second.first == stamp)
            {
                read = fresh->second.second;
            }
            else if (readsLeft > 0)
            {
                --readsLeft;
                read = readPresetFile (*reader, file);
            }
            else
            {
                pendingReads.push_back ({ file, stamp });
                everyFileKept = false;
                continue;
            }
            scannedChanged = true;
            if (! read.readable)
            {
                // Known unreadable while the stamp stays: a file whose content or permissions change gets a new one.
                if (stamp.has_value() && isSettled (*stamp))
                    unreadable.emplace (path, *stamp);
                unreadableFiles.add (file);
                everyFileKept = false;
                continue;
            }
            scan.isPreset = read.isPreset;
            scan.name = read.name;
            scan.engineId = read.engineId;
        }

        if (stamp.has_value() && isSettled (*stamp))
        {
            scan.stamp = *stamp;
            scanned.emplace (path, scan);
        }
        else
        {
            everyFileKept = false;
        }
        if (scan.isPreset)
            entries.push_back ({ scan.name.isNotEmpty() ? scan.name : file.getFileNameWithoutExtension(), file, scan.engineId });
    }
    indexChanged = indexChanged || scannedChanged || scanned.size() != scannedFiles.size();
    scannedFiles.swap (scanned);
    unreadableStamps.swap (unreadable);
    freshReads.clear();

    clearLists();
    std::sort (entries.begin(), entries.end(),
               [] (const PresetEntry& a, const PresetEntry& b) { return comparePresetEntries (a, b) < 0; });

    names.ensureStorageAllocated ((int) entries.size());
    files.ensureStorageAllocated ((int) entries.size());
    engines.ensureStorageAllocated ((int) entries.size());
    keys.ensureStorageAllocated ((int) entries.size());
    nameIndex.reserve (entries.size());
    keyIndex.reserve (entries.size());
    for (const auto& entry : entries)
    {
        auto name = entry.name;
        for (int n = 2; nameIndex.count (name) != 0; ++n)
            name = entry.name + " (" + juce::String (n) + ")";
        nameIndex.emplace (name, names.size());
        names.add (name);
        files.add (entry.file);
        engines.add (entry.engineId);
        keys.add (userPresetKey (entry.file.getFileName()));
        keyIndex.insert (keys.getReference (keys.size() - 1));
    }
    listsMirrorScannedFiles = everyFileKept && readingFileSystem;
}

void UserPresetStore::takeScanFrom (UserPresetStore&& other)
{
    // The count only grows: what was read from the lists before must not seem to hold still.
    const auto count = juce::jmax (listsChangeCount, other.listsChangeCount) + 1;
    *this = std::move (other);
    listsChangeCount = count;
}

void UserPresetStore::setIndexFile (const juce::File& file)
{
    indexFile = file;
    if (! readingFileSystem || indexFile == juce::File())
        return;
    // Entries the scans have read themselves stay; the index adds the rest.
    const auto prefix = folder.getFullPathName() + juce::File::getSeparatorString();
    for (const auto& entry : readPresetIndex (indexFile, folder))
        scannedFiles.emplace (prefix + entry.fileName, ScannedFile { entry.stamp, entry.isPreset, entry.name, entry.engineId });
    listsMirrorScannedFiles = false;
}

bool UserPresetStore::writeIndexIfChanged()
{
    if (! indexChanged || ! readingFileSystem || indexFile == juce::File())
        return false;
    std::vector<PresetIndexEntry> entries;
    entries.reserve (scannedFiles.size());
    const auto prefixLength = folder.getFullPathName().length() + 1;
    for (const auto& [path, scan] : scannedFiles)
        entries.push_back ({ path.substring (prefixLength), scan.stamp, scan.isPreset, scan.name, scan.engineId });
    // In file-name order, so an unchanged folder writes the same bytes.
    std::sort (entries.begin(), entries.end(), [] (const PresetIndexEntry& a, const PresetIndexEntry& b) { return a.fileName.compare (b.fileName) < 0; });
    if (! writePresetIndex (indexFile, folder, entries))
        return false;
    indexChanged = false;
    return true;
}

juce::String UserPresetStore::getPresetName (int index) const
{
    return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
}

juce::File UserPresetStore::getPresetFile (int index) const
{
    return juce::isPositiveAndBelow (index, files.size()) ? files.getReference (index) : juce::File();
}

int UserPresetStore::indexOfPreset (const juce::String& name) const
{
    const auto found = nameIndex.find (name);
    return found != nameIndex.end() ? found->second : -1;
}

juce::String UserPresetStore::getPresetKey (const juce::String& name) const
{
    const int index = indexOfPreset (name);
    if (index >= 0)
        return keys[index];
    return userPresetKey (juce::File::createLegalFileName (name));
}

bool UserPresetStore::isInsideFolder (const juce::File& file) const
{
    return file != juce::File() && file.getParentDirectory() == folder;
}

juce::File UserPresetStore::getFileForName (const juce::String& name, const juce::File& fileBeingReplaced) const
{
    // A candidate is taken by anything of its name (a file, a folder, a device), or of a name that
    // differs from it only by case (the same entry where the file system ignores case). The file that
    // the write replaces anyway (a rename's old file) is no obstacle. A file that holds a preset of the
    // same name is taken too: it is another preset (another instance saved it meanwhile), never one to
    // replace without being asked.
    auto present = reader->listFiles (folder, "*").value_or (juce::Array<juce::File>());
    present.addArray (folder.findChildFiles (juce::File::findDirectories, false, "*"));
    auto isTaken = [&present, &fileBeingReplaced] (const juce::File& candidate)
    {
        if (candidate.exists())
            return candidate != fileBeingReplaced;
        const auto folded = foldCase (candidate.getFileName());
        for (const auto& file : present)
            if (file != fileBeingReplaced && foldCase (file.getFileName()) == folded)
                return true;
        return false;
    };

    const auto base = safeFileBase (name, folder);
    if (base.isEmpty())
        return {};
    // Every candidate may be taken (a device answers for every name on Windows): a bounded search.
    auto candidate = folder.getChildFile (base + extension);
    for (int n = 2; isTaken (candidate); ++n)
    {
        if (n > maxPresetFileNumber)
            return {};
        candidate = folder.getChildFile (base + "_" + juce::String (n) + extension);
    }

    // A name that still escaped the folder gets no file at all.
    return isInsideFolder (candidate) && ! candidate.isDirectory() ? candidate : juce::File();
}

juce::String UserPresetStore::getFileBaseForName (const juce::String& name) const
{
    return safeFileBase (name, folder);
}

juce::String UserPresetStore::makeUniqueName (const juce::String& name, const juce::String& nameToIgnore) const
{
    auto trimmed = name.trim();
    if (trimmed.isEmpty())
        trimmed = "User Preset";

    auto isFree = [&] (const juce::String& candidate) { return candidate == nameToIgnore || indexOfPreset (candidate) < 0; };
    if (isFree (trimmed))
        return trimmed;

    for (int n = 2; n <= 99999; ++n)
        if (const auto candidate = trimmed + " " + juce::String (n); isFree (candidate))
            return candidate;

    return trimmed;
}

juce::String UserPresetStore::save (const juce::String& name, juce::ValueTree presetTree)
{
    ensureFolder();
    if (! isValidPresetName (name))
        return {};
    // What others saved since the last scan takes its name too.
    rescanIfFolderChanged();

    const auto stored = makeUniqueName (name, {});
    presetTree.setProperty (PresetFileIDs::name, stored, nullptr);

    const auto file = getFileForName (stored);
    if (file == juce::File() || ! writeTreeToFile (file, presetTree))
        return {};

    createdFolder = false;
    rescan();
    return stored;
}

bool UserPresetStore::overwrite (const juce::String& listedName, juce::ValueTree presetTree)
{
    const int index = indexOfPreset (listedName);
    if (index < 0)
        return false;

    presetTree.setProperty (PresetFileIDs::name, listedName, nullptr);
    const auto file = files[index];
    const bool ok = isInsideFolder (file) && ! isReadOnlyFile (file) && writeTreeToFile (file, presetTree);
    rescan();
    return ok;
}

juce::String UserPresetStore::rename (const juce::String& listedOldName, const juce::String& newName)
{
    const int index = indexOfPreset (listedOldName);
    if (index < 0)
        return {};

    const auto trimmed = newName.trim();
    if (trimmed == listedOldName)
        return listedOldName;
    if (! isValidPresetName (trimmed))
        return {};

    const auto stored = makeUniqueName (trimmed, listedOldName);
    const auto oldFile = files[index];
    auto tree = loadTreeFromFile (oldFile);
    // A read-only file is neither replaced nor deleted.
    if (! tree.isValid() || isReadOnlyFile (oldFile))
        return {};

    tree.setProperty (PresetFileIDs::name, stored, nullptr);
    const auto newFile = getFileForName (stored, oldFile);
    if (newFile == juce::File() || ! writeTreeToFile (newFile, tree))
        return {};
    createdFolder = false;

    // Compared as the file system does: "pad" and "Pad" are two files where case matters.
    if (newFile != oldFile && isInsideFolder (oldFile))
        oldFile.deleteFile();

    rescan();
    return stored;
}
} // namespace tarvel

#include "presets/PresetLibrary.h"

#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "state/FileAccess.h"

#include <atomic>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

namespace tarvel
{
namespace
{
bool isFactoryIndex (int index) { return (unsigned) index < (unsigned) numFactoryPresets; }

std::atomic<int> filesReadAtOnce { 64 };
std::atomic<int> filesScannedAtOnce { 1000 };

// More entries than the limit in the folder (an unreadable folder has none), without naming them.
bool holdsMoreEntriesThan (const juce::File& folder, int limit)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const auto path = folder.getFullPathName().toStdString();
    int count = 0;
    for (fs::directory_iterator it (fs::path (std::u8string (path.begin(), path.end())), error);
         ! error && it != fs::directory_iterator(); it.increment (error))
        if (++count > limit)
            return true;
    return false;
}

juce::String libraryKey (const juce::File& settingsFolder)
{
    const auto path = settingsFolder.getFullPathName();
    return juce::File::areFileNamesCaseSensitive() ? path : path.toLowerCase();
}
} // namespace

//==============================================================================
// Reads the preset files a scan left unread, one after the other, and hands the reads to the message
// thread in batches (at most a few a second, so merging them costs the message thread little).
class PresetLibrary::Reader : private juce::Thread
{
public:
    using PendingRead = UserPresetStore::PendingRead;
    using Reads = std::vector<std::pair<PendingRead, UserPresetStore::FileRead>>;

    explicit Reader (PresetLibrary& ownerToTell) : juce::Thread ("Tarvel preset reader"), owner (ownerToTell) {}

    ~Reader() override
    {
        // Waited for however long the file it reads takes: a thread killed mid-read may hold a lock of
        // the file system or the heap for ever. Between two files it stops at once.
        signalThreadShouldExit();
        notify();
        stopThread (-1);
    }

    // The files to read from now on, in order (those a scan found unread); the ones read but not yet
    // taken still come back.
    void setQueue (const std::vector<PendingRead>& reads, std::shared_ptr<const PresetFolderReader> folderReader)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            queue.assign (reads.begin(), reads.end());
            fileReader = std::move (folderReader);
        }
        if (! isThreadRunning())
            startThread (juce::Thread::Priority::low);
        notify();
    }

    Reads takeReads()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return std::exchange (done, {});
    }

    // Scans the folder in a store of its own, with the index and without reading a file (those it finds
    // new are left pending), for takeScan.
    void scanFolder (const juce::File& settingsFolder)
    {
        {
            const std::lock_guard<std::mutex> guard (mutex);
            scanOf = settingsFolder;
        }
        if (! isThreadRunning())
            startThread (juce::Thread::Priority::normal);
        notify();
    }

    // The least time between two batches: ten times what the last merge took, so merging costs the
    // message thread a tenth of its time at most, however large the folder.
    void mergeTook (double milliseconds) noexcept
    {
        gapMs = (juce::uint32) juce::jlimit (250.0, 5000.0, 10.0 * milliseconds);
    }

    std::unique_ptr<UserPresetStore> takeScan()
    {
        const std::lock_guard<std::mutex> guard (mutex);
        return std::move (scanned);
    }

private:
    void run() override
    {
        auto lastHanded = juce::Time::getMillisecondCounter();
        while (! threadShouldExit())
        {
            juce::File settingsFolder;
            {
                const std::lock_guard<std::mutex> guard (mutex);
                settingsFolder = std::exchange (scanOf, juce::File());
            }
            if (settingsFolder != juce::File())
            {
                auto store = std::make_unique<UserPresetStore> (settingsFolder);
                store->setIndexFile (indexFileIn (settingsFolder));
                store->setFilesReadAtOnce (0);
                store->rescan();
                {
                    const std::lock_guard<std::mutex> guard (mutex);
                    scanned = std::move (store);
                }
                owner.triggerAsyncUpdate();
                continue;
            }

            PendingRead next;
            std::shared_ptr<const PresetFolderReader> folderReader;
            {
                const std::lock_guard<std::mutex> guard (mutex);
                if (! queue.empty())
                {
                    next = queue.front();
                    queue.pop_front();
                    folderReader = fileReader;
                }
            }
            if (folderReader == nullptr)
            {
                wait (-1);
                continue;
            }

            auto read = UserPresetStore::readPresetFile (*folderReader, next.file);
            bool last = false;
            {
                const std::lock_guard<std::mutex> guard (mutex);
                done.emplace_back (std::move (next), std::move (read));
                last = queue.empty();
            }
            if (const auto now = juce::Time::getMillisecondCounter(); last || now - lastHanded >= gapMs)
            {
                lastHanded = now;
                owner.triggerAsyncUpdate();
            }
        }
    }

    PresetLibrary& owner;
    std::mutex mutex;
    std::deque<PendingRead> queue;
    std::shared_ptr<const PresetFolderReader> fileReader;
    Reads done;
    std::atomic<juce::uint32> gapMs { 250 };
    juce::File scanOf;                         // a folder to scan, once
    std::unique_ptr<UserPresetStore> scanned; // its scan, until taken
};

//==============================================================================
juce::File PresetLibrary::indexFileIn (const juce::File& settingsFolder)
{
    return settingsFolder.getChildFile ("preset-index.dat");
}

void PresetLibrary::setFilesReadAtOnce (int limit)
{
    filesReadAtOnce = juce::jmax (0, limit);
}

int PresetLibrary::getFilesReadAtOnce()
{
    return filesReadAtOnce;
}

void PresetLibrary::setFilesScannedAtOnce (int limit)
{
    filesScannedAtOnce = juce::jmax (0, limit);
}

int PresetLibrary::getFilesScannedAtOnce()
{
    return filesScannedAtOnce;
}

std::shared_ptr<PresetLibrary> PresetLibrary::forFolder (const juce::File& settingsFolder)
{
    static std::mutex mutex;
    static std::map<juce::String, std::weak_ptr<PresetLibrary>> libraries;

    const std::lock_guard<std::mutex> guard (mutex);
    auto& held = libraries[libraryKey (settingsFolder)];
    if (auto library = held.lock())
        return library;
    std::shared_ptr<PresetLibrary> library (new PresetLibrary (settingsFolder));
    held = library;
    return library;
}

std::unique_ptr<PresetLibrary> PresetLibrary::readOnItsOwn (const juce::File& settingsFolder)
{
    return std::unique_ptr<PresetLibrary> (new PresetLibrary (settingsFolder));
}

PresetLibrary::PresetLibrary (const juce::File& folder)
    : settingsFolder (folder), userPresets (folder), favorites (folder), ratings (folder)
{
    const juce::ScopedLock sl (lock);
    if (holdsMoreEntriesThan (userPresets.getFolder(), filesScannedAtOnce))
    {
        // Scanned elsewhere; a save meanwhile scans here without reading a file.
        scanning = true;
        userPresets.setFilesReadAtOnce (0);
        reader = std::make_unique<Reader> (*this);
        reader->scanFolder (folder);
    }
    else
    {
        userPresets.setIndexFile (indexFileIn (folder));
        userPresets.setFilesReadAtOnce (filesReadAtOnce);
        userPresets.rescan();
        afterScan();
    }
    refreshFavorites();
    refreshRatings();
}

PresetLibrary::~PresetLibrary()
{
    // The reader ends first (it tells this library); what the scans read so far spares the next start.
    const juce::ScopedLock sl (lock);
    reader.reset();
    cancelPendingUpdate();
    if (! scanning)
        userPresets.writeIndexIfChanged();
}

bool PresetLibrary::isReading() const
{
    const juce::ScopedLock sl (lock);
    return scanning || ! userPresets.getPendingReads().empty();
}

juce::String PresetLibrary::getStatus() const
{
    return isReading() ? juce::String (juce::CharPointer_UTF8 ("Reading presets\xe2\x80\xa6")) : juce::String();
}

void PresetLibrary::rescanIfFolderChanged()
{
    if (! scanning && userPresets.rescanIfFolderChanged())
        afterScan();
}

void PresetLibrary::afterScan()
{
    // The first scan, still running elsewhere, will be taken over in full.
    if (scanning)
    {
        changedWhileScanning = true;
        return;
    }
    const auto& pending = userPresets.getPendingReads();
    if (pending.empty())
    {
        // Read in full: scans read themselves again, up to the limit.
        userPresets.setFilesReadAtOnce (filesReadAtOnce);
        userPresets.writeIndexIfChanged();
        if (reader != nullptr)
            reader->setQueue ({}, nullptr);
        return;
    }
    // While the reader reads, scans read nothing themselves: they would read the same files again.
    userPresets.setFilesReadAtOnce (0);
    if (reader == nullptr)
        reader = std::make_unique<Reader> (*this);
    reader->setQueue (pending, userPresets.getFolderReader());
}

void PresetLibrary::handleAsyncUpdate()
{
    bool took = false;
    {
        const juce::ScopedLock sl (lock);
        if (reader == nullptr)
            return;
        if (auto scan = reader->takeScan(); scan != nullptr && scanning)
        {
            userPresets.takeScanFrom (std::move (*scan));
            scanning = false;
            // A save meanwhile went into the folder after (or while) it was listed there.
            if (std::exchange (changedWhileScanning, false))
                userPresets.rescan();
            afterScan();
            refreshFavorites();
            refreshRatings();
            took = true;
        }
        if (const auto reads = scanning ? Reader::Reads() : reader->takeReads(); ! reads.empty())
        {
            const auto start = juce::Time::getMillisecondCounterHiRes();
            userPresets.takeReads (reads);
            reader->mergeTook (juce::Time::getMillisecondCounterHiRes() - start);
            // What is still unread stays queued as it is: handing the queue over again would read again
            // the files read since these reads were taken.
            if (userPresets.getPendingReads().empty())
                afterScan();
            took = true;
        }
    }
    if (took)
        changed();
}

void PresetLibrary::changed()
{
    // The open editors show a change at once; one made on another thread reaches them with the next
    // message.
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendSynchronousChangeMessage();
    else
        sendChangeMessage();
}

//==============================================================================
bool PresetLibrary::isFactoryKeyOrName (const juce::String& name)
{
    // The key and the plain name of every factory preset, made once.
    static const auto names = []
    {
        TextSet set;
        for (int i = 0; i < numFactoryPresets; ++i)
        {
            set.insert (getFactoryPresetKey (i));
            set.insert (getFactoryPresetName (i));
        }
        return set;
    }();
    return names.count (name) != 0;
}

PresetNameTest PresetLibrary::userKeyOrNameTest() const
{
    // A file that could not be read is still there: its marks stay under its key.
    TextSet unreadable;
    for (const auto& file : userPresets.getUnreadableFiles())
        unreadable.insert (userPresetKey (file.getFileName()));
    return [this, unreadable] (const juce::String& name)
    {
        return userPresets.isListedKey (name) || userPresets.indexOfPreset (name) >= 0 || unreadable.count (name) != 0;
    };
}

UserListScope PresetLibrary::userListScope() const
{
    // A preset folder that could not be listed says nothing about which user presets still exist, nor
    // does one that had to be created or that holds no preset (a folder away for a while comes back
    // empty, or with the legacy copies), nor one whose files are still being read. An unreadable file
    // hides the display name that older entries use.
    if (scanning || ! userPresets.lastScanSucceeded() || userPresets.hasCreatedFolder() || ! userPresets.getPendingReads().empty()
        || (userPresets.getNumPresets() == 0 && userPresets.getUnreadableFiles().isEmpty()))
        return UserListScope::Unknown;
    return userPresets.getUnreadableFiles().isEmpty() ? UserListScope::Complete : UserListScope::FilesOnly;
}

void PresetLibrary::refresh()
{
    {
        const juce::ScopedLock sl (lock);
        if (! scanning)
        {
            userPresets.rescan();
            afterScan();
        }
        refreshFavorites();
        refreshRatings();
    }
    changed();
}

void PresetLibrary::refreshFavorites()
{
    const juce::ScopedLock sl (lock);
    favorites.load();
    favorites.pruneFavorites (isFactoryKeyOrName, userKeyOrNameTest(), userListScope());
}

void PresetLibrary::refreshRatings()
{
    const juce::ScopedLock sl (lock);
    ratings.load();
    ratings.pruneRatings (isFactoryKeyOrName, userKeyOrNameTest(), userListScope());
}

//==============================================================================
bool PresetLibrary::isFavorite (PresetKind kind, const juce::String& key, const juce::String& plainName) const
{
    const juce::ScopedLock sl (lock);
    return favorites.indexOfFavorite (kind, key) >= 0 || favorites.indexOfFavorite (kind, plainName) >= 0;
}

int PresetLibrary::getRating (PresetKind kind, const juce::String& key, const juce::String& plainName) const
{
    const juce::ScopedLock sl (lock);
    const int rating = ratings.getRating (kind, key);
    return rating >= 1 ? rating : ratings.getRating (kind, plainName);
}

const juce::StringArray& PresetLibrary::getFavoriteUserPresetNames() const
{
    const juce::ScopedLock sl (lock);
    // Listed names are unique: each is added once.
    return keptFavoriteUserNames.get (favorites.getChangeCount(), userPresets.getListsChangeCount(), [this]
    {
        juce::StringArray names;
        const auto& listed = userPresets.getPresetNames();
        const auto& keys = userPresets.getPresetKeys();
        for (int i = 0; i < listed.size(); ++i)
            if (isFavorite (PresetKind::User, keys[i], listed[i]))
                names.add (listed[i]);
        return names;
    });
}

const juce::StringArray& PresetLibrary::getFavoriteFactoryPresetNames() const
{
    const juce::ScopedLock sl (lock);
    return keptFavoriteFactoryNames.get (favorites.getChangeCount(), 0, [this]
    {
        juce::StringArray names;
        for (int i = 0; i < numFactoryPresets; ++i)
            if (isFavorite (PresetKind::Factory, getFactoryPresetKey (i), getFactoryPresetName (i)))
                names.addIfNotAlreadyThere (getFactoryPresetName (i));
        return names;
    });
}

const juce::Array<int>& PresetLibrary::getUserPresetRatings() const
{
    const juce::ScopedLock sl (lock);
    return keptUserRatings.get (ratings.getChangeCount(), userPresets.getListsChangeCount(), [this]
    {
        juce::Array<int> stars;
        const auto& listed = userPresets.getPresetNames();
        const auto& keys = userPresets.getPresetKeys();
        stars.ensureStorageAllocated (listed.size());
        for (int i = 0; i < listed.size(); ++i)
            stars.add (getRating (PresetKind::User, keys[i], listed[i]));
        return stars;
    });
}

const juce::Array<int>& PresetLibrary::getFactoryPresetRatings() const
{
    const juce::ScopedLock sl (lock);
    return keptFactoryRatings.get (ratings.getChangeCount(), 0, [this]
    {
        juce::Array<int> stars;
        for (int i = 0; i < numFactoryPresets; ++i)
            stars.add (getRating (PresetKind::Factory, getFactoryPresetKey (i), getFactoryPresetName (i)));
        return stars;
    });
}

const juce::StringArray& PresetLibrary::getUserPresetEngines() const
{
    const juce::ScopedLock sl (lock);
    // The store read each file's engine when it scanned the folder (an unknown id already reads as
    // basilica there): listing them parses nothing.
    return keptUserEngines.get (0, userPresets.getListsChangeCount(), [this]
    {
        juce::StringArray engines;
        engines.ensureStorageAllocated (userPresets.getNumPresets());
        for (const auto& id : userPresets.getPresetEngines())
            engines.add (id.isNotEmpty() ? id : juce::String ("basilica"));
        return engines;
    });
}

//==============================================================================
bool PresetLibrary::marksOnlyOwnPreset (const juce::String& key, const juce::String& name) const
{
    // Listed names and keys are each unique; a name spelt like a key (or a key like a name) would let
    // the entries of one preset answer for another.
    return userPresets.indexOfPreset (key) < 0 && ! userPresets.isListedKey (name);
}

void PresetLibrary::keepListsAfterUserMark (bool rating, int index, const juce::String& key, const juce::String& name,
                                            juce::uint64 before, juce::uint64 after, bool reloaded)
{
    // The entries of one user preset changed: the factory lists still hold, and the user list is mended
    // at that preset alone (made again at the next call otherwise). After a load that took what another
    // process wrote, every list is made again.
    if (after == before || reloaded)
        return;
    const auto presets = userPresets.getListsChangeCount();
    const bool own = juce::isPositiveAndBelow (index, userPresets.getNumPresets()) && marksOnlyOwnPreset (key, name);

    if (rating)
    {
        keptFactoryRatings.carriesOver (before, after, 0);
        if (own && keptUserRatings.list.size() == userPresets.getNumPresets() && keptUserRatings.carriesOver (before, after, presets))
            keptUserRatings.list.set (index, getRating (PresetKind::User, key, name));
        return;
    }

    keptFavoriteFactoryNames.carriesOver (before, after, 0);
    if (! own || ! keptFavoriteUserNames.carriesOver (before, after, presets))
        return;
    // The kept names are in list order: the preset's place among them is found by its position.
    auto& names = keptFavoriteUserNames.list;
    int place = 0;
    for (int end = names.size(); place < end;)
    {
        const int middle = (place + end) / 2;
        if (userPresets.indexOfPreset (names[middle]) < index)
            place = middle + 1;
        else
            end = middle;
    }
    const bool listed = place < names.size() && names[place] == name;
    const bool favourite = isFavorite (PresetKind::User, key, name);
    if (favourite && ! listed)
        names.insert (place, name);
    else if (! favourite && listed)
        names.remove (place);
}

void PresetLibrary::keepListsAfterFactoryMark (bool rating, juce::uint64 before, juce::uint64 after, bool reloaded)
{
    // Entries of a factory preset changed: the user lists still hold.
    if (after == before || reloaded)
        return;
    if (rating)
        keptUserRatings.carriesOver (before, after, userPresets.getListsChangeCount());
    else
        keptFavoriteUserNames.carriesOver (before, after, userPresets.getListsChangeCount());
}

bool PresetLibrary::setUserFavoriteState (const juce::String& listedName, bool on)
{
    const int index = userPresets.indexOfPreset (listedName);
    if (index < 0)
        return false;
    const auto key = userPresets.getPresetKey (listedName);
    const auto before = favorites.getChangeCount();
    const auto loads = favorites.getLoadCount();
    const bool done = favorites.setFavorite (PresetKind::User, key, on, listedName);
    keepListsAfterUserMark (false, index, key, listedName, before, favorites.getChangeCount(), favorites.getLoadCount() != loads);
    return done;
}

bool PresetLibrary::toggleUserFavorite (const juce::String& listedName)
{
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        // The state shown before anything is read again is the one the click turns over.
        const auto key = userPresets.getPresetKey (listedName);
        const bool on = ! isFavorite (PresetKind::User, key, listedName);
        rescanIfFolderChanged();
        done = setUserFavoriteState (listedName, on);
    }
    changed();
    return done;
}

bool PresetLibrary::toggleFactoryFavorite (int factoryIndex)
{
    if (! isFactoryIndex (factoryIndex))
        return false;
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        const auto key = getFactoryPresetKey (factoryIndex);
        const auto name = getFactoryPresetName (factoryIndex);
        const auto before = favorites.getChangeCount();
        const auto loads = favorites.getLoadCount();
        done = favorites.setFavorite (PresetKind::Factory, key, ! isFavorite (PresetKind::Factory, key, name), name);
        keepListsAfterFactoryMark (false, before, favorites.getChangeCount(), favorites.getLoadCount() != loads);
    }
    changed();
    return done;
}

bool PresetLibrary::setUserRating (const juce::String& listedName, int stars)
{
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        rescanIfFolderChanged();
        if (const int index = userPresets.indexOfPreset (listedName); index >= 0)
        {
            const auto key = userPresets.getPresetKey (listedName);
            const auto before = ratings.getChangeCount();
            const auto loads = ratings.getLoadCount();
            done = ratings.setRating (PresetKind::User, key, stars, listedName);
            keepListsAfterUserMark (true, index, key, listedName, before, ratings.getChangeCount(), ratings.getLoadCount() != loads);
        }
    }
    changed();
    return done;
}

bool PresetLibrary::setFactoryRating (int factoryIndex, int stars)
{
    if (! isFactoryIndex (factoryIndex))
        return false;
    bool done = false;
    {
        const juce::ScopedLock sl (lock);
        const auto before = ratings.getChangeCount();
        const auto loads = ratings.getLoadCount();
        done = ratings.setRating (PresetKind::Factory, getFactoryPresetKey (factoryIndex), stars, getFactoryPresetName (factoryIndex));
        keepListsAfterFactoryMark (true, before, ratings.getChangeCount(), ratings.getLoadCount() != loads);
    }
    changed();
    return done;
}

//==============================================================================
void PresetLibrary::clearStaleUserMarks (const juce::String& key, const juce::String& plainName)
{
    // Marks are not pruned while the folder's listing proves nothing, so a preset that is gone may have
    // left some under a key or name that a new preset now takes: they are not the new preset's.
    favorites.setFavorite (PresetKind::User, key, false, plainName);
    ratings.setRating (PresetKind::User, key, 0, plainName);
}

juce::String PresetLibrary::save (const juce::String& name, const juce::ValueTree& presetTree)
{
    juce::String stored;
    {
        const juce::ScopedLock sl (lock);
        stored = userPresets.save (name, presetTree);
        afterScan();
        if (stored.isNotEmpty())
            clearStaleUserMarks (userPresets.getPresetKey (stored), stored);
    }
    changed();
    return stored;
}

bool PresetLibrary::overwrite (const juce::String& listedName, const juce::ValueTree& presetTree)
{
    bool ok = false;
    {
        const juce::ScopedLock sl (lock);
        rescanIfFolderChanged();
        ok = userPresets.indexOfPreset (listedName) >= 0 && userPresets.overwrite (listedName, presetTree);
        afterScan();
    }
    changed();
    return ok;
}

juce::String PresetLibrary::rename (const juce::String& listedOldName, const juce::String& newName)
{
    juce::String stored;
    {
        const juce::ScopedLock sl (lock);
        rescanIfFolderChanged();
        if (userPresets.indexOfPreset (listedOldName) < 0)
            return {};
        const auto oldKey = userPresets.getPresetKey (listedOldName);
        stored = userPresets.rename (listedOldName, newName);
        afterScan();
        if (stored.isNotEmpty() && stored != listedOldName)
        {
            const auto newKey = userPresets.getPresetKey (stored);
            if (newKey != oldKey)
                clearStaleUserMarks (newKey, stored);
            favorites.renameUserFavorite (oldKey, newKey);
            favorites.renameUserFavorite (listedOldName, stored);
            ratings.renameUserRating (oldKey, newKey);
            ratings.renameUserRating (listedOldName, stored);
        }
    }
    changed();
    return stored;
}

bool PresetLibrary::remove (const juce::String& listedName)
{
    bool deleted = false;
    {
        const juce::ScopedLock sl (lock);
        if (userPresets.indexOfPreset (listedName) < 0)
            return false;
        const auto shownKey = userPresets.getPresetKey (listedName);
        const auto shownFile = userPresets.getPresetFile (userPresets.indexOfPreset (listedName));
        rescanIfFolderChanged();
        const int index = userPresets.indexOfPreset (listedName);
        const auto key = index >= 0 ? userPresets.getPresetKey (listedName) : shownKey;
        if (index >= 0)
        {
            const auto file = userPresets.getPresetFile (index);
            deleted = userPresets.isInsideFolder (file) && ! isReadOnlyFile (file) && file.deleteFile();
        }
        else
        {
            // Another program removed it already: it is gone as asked, and its marks go with it.
            deleted = ! shownFile.exists();
        }
        userPresets.rescan();
        afterScan();
        if (deleted)
        {
            favorites.setFavorite (PresetKind::User, key, false, listedName);
            ratings.setRating (PresetKind::User, key, 0, listedName);
        }
    }
    changed();
    return deleted;
}
} // namespace tarvel

/*
 * Keeps favourites and ratings as XML files of kind/name entries, each mirrored in a ValueTree.
 * PresetMarkStore keeps three caches in step with the tree through its listener callbacks: a
 * name-to-position index for each kind, the XML text of each entry reused when writing, and the
 * stamp and byte hash of the file the tree last matched. Every edit goes through change().
 * loadFile reads the file again only when its stamp or bytes differ, the edit is made under a
 * local UndoManager, saveStore writes the file, and the edit is undone if the write fails.
 * FavoritesStore and RatingsStore fix the file name and the root and entry types; RatingsStore
 * also keeps only stars from 1 to 5.
 */
#include "presets/PresetMarkStores.h"

#include "presets/TreeXmlText.h"
#include "state/PlainXml.h"
#include "state/FileAccess.h"
#include "state/XmlIdentifiers.h"

#include <string_view>


namespace tarvel
{
namespace
{
// Both files hold a few entries per preset; anything far larger is not read into memory.
constexpr juce::int64 maxStoreFileBytes = 16 * 1024 * 1024;

// User entries whose names start with this prefix are file keys; a FilesOnly prune may drop these
// but not plain names.
const char* const userKeyPrefix = "user:";

// Compares the file's bytes with what was last read or written without keeping a copy of them;
// equal hashes are taken as equal content.
size_t hashOf (const void* data, size_t numBytes)
{
    return std::hash<std::string_view>() (std::string_view (static_cast<const char*> (data), numBytes));
}

// A missing value reads as 0, so an entry without stars counts as invalid, just like one outside
// 1..5.
bool isValidStars (const juce::ValueTree& entry)
{
    const int stars = entry.getProperty (RatingsIDs::value, 0);
    return stars >= 1 && stars <= 5;
}
} // namespace

juce::String presetKindText (PresetKind kind)
{
    // Any kind other than Factory is spelt "user".
    return kind == PresetKind::Factory ? "factory" : "user";
}

juce::String userPresetKey (const juce::String& fileName)
{
    // For example, the file name "Hall.xml" gives "user:Hall.xml".
    return userKeyPrefix + fileName;
}

bool isUserPresetKey (const juce::String& name)
{
    return name.startsWith (userKeyPrefix);
}

// The tree starts as an empty root. Listening to it lets the index and the text cache follow every
// edit, including undos.
PresetMarkStore::PresetMarkStore (juce::File storeFile, juce::Identifier root, juce::Identifier entry)
    : file (std::move (storeFile)), rootType (root), entryType (entry), tree (root)
{
    tree.addListener (this);
}

PresetMarkStore::~PresetMarkStore()
{
    tree.removeListener (this);
}

int PresetMarkStore::indexOf (PresetKind kind, const juce::String& name) const
{
    // The index is rebuilt lazily, only when something has marked it stale since the last rebuild.
    if (indexStale)
        rebuildIndex();
    // Gives the position of the first entry of that kind and name, or -1 when there is none.
    const auto& index = kind == PresetKind::Factory ? factoryIndex : userIndex;
    const auto found = index.find (name);
    return found != index.end() ? found->second : -1;
}

// Walks every child in order. Because emplace keeps the first position of a name, a later copy
// never replaces it.
void PresetMarkStore::rebuildIndex() const
{
    factoryIndex.clear();
    userIndex.clear();
    indexHasDuplicates = false;
    for (int i = 0; i < tree.getNumChildren(); ++i)
        addToIndex (tree.getChild (i), i);
    indexStale = false;
}

TextMap<int>* PresetMarkStore::indexOfKind (const juce::ValueTree& entry) const
{
    // FavoritesIDs and RatingsIDs spell kind and name the same.
    static const juce::String factoryText = presetKindText (PresetKind::Factory), userText = presetKindText (PresetKind::User);
    // An entry whose kind is neither text is in no index, although it still takes up a position in
    // the tree.
    const auto kind = entry.getProperty (FavoritesIDs::kind).toString();
    return kind == factoryText ? &factoryIndex : kind == userText ? &userIndex : nullptr;
}

void PresetMarkStore::addToIndex (const juce::ValueTree& entry, int position) const
{
    auto* index = indexOfKind (entry);
    // Once a duplicate is seen, dropFromIndex refuses to patch the index until the next rebuild
    // clears the flag.
    if (index != nullptr && ! index->emplace (entry.getProperty (FavoritesIDs::name).toString(), position).second)
        indexHasDuplicates = true; // the first entry stays
}

bool PresetMarkStore::dropFromIndex (const juce::ValueTree& removed, int position)
{
    // Without two entries of one name, the removed entry was the first of its name and none takes its
    // place: it leaves the index, and the entries after it move up one.
    if (indexHasDuplicates)
        return false;
    if (auto* index = indexOfKind (removed))
    {
        const auto found = index->find (removed.getProperty (FavoritesIDs::name).toString());
        // The removed entry may not be the one the index holds, for example when it is unknown;
        // patching is then refused and the index stays stale.
        if (found == index->end() || found->second != position)
            return false;
        index->erase (found);
    }
    // Entries of both kinds shift. For example, removing position 2 moves an entry at 5 to 4,
    // whichever kind either has.
    for (auto* each : { &factoryIndex, &userIndex })
        for (auto& entry : *each)
            if (entry.second > position)
                --entry.second;
    return true;
}

void PresetMarkStore::entryTextChanged (const juce::ValueTree& node)
{
    // The entry is the node's ancestor (or the node itself) directly under the root.
    auto entry = node;
    // A change deep inside an entry still belongs to one top-level entry, and only that entry's
    // cached text goes.
    while (entry.isValid() && entry.getParent() != tree)
        entry = entry.getParent();
    const int position = entry.isValid() ? tree.indexOf (entry) : -1;
    // A position the cache cannot match drops the whole cache, so writeTree builds every text
    // again.
    if (entryTextsKnown && juce::isPositiveAndBelow (position, (int) entryTexts.size()))
        entryTexts[(size_t) position].clear();
    else
        entryTextsKnown = false;
}

void PresetMarkStore::valueTreePropertyChanged (juce::ValueTree& changed, const juce::Identifier& property)
{
    // Any edit means the tree no longer matches the file, so the next loadFile compares bytes
    // instead of trusting the stamp.
    treeMirrorsFile = false;
    ++changeCount;
    if (changed != tree) // the root's own attributes are written anew every time
        entryTextChanged (changed);
    // A changed kind or name moves the entry's key, so the index is rebuilt on next use.
    if (property == FavoritesIDs::kind || property == FavoritesIDs::name)
        indexStale = true;
}

void PresetMarkStore::valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index)
{
    // Whether the index was current is captured before entriesChanged, so indexStale is set back
    // to false only when dropFromIndex has patched the index.
    const bool indexWasCurrent = ! indexStale;
    entriesChanged();
    if (parent == tree && indexWasCurrent && dropFromIndex (child, index))
        indexStale = false;
    // A removal inside an entry only changes that entry's text; a removal of an entry erases its
    // cache slot, so the slots stay aligned with the children.
    if (parent != tree)
        entryTextChanged (parent);
    else if (entryTextsKnown && juce::isPositiveAndBelow (index, (int) entryTexts.size()))
        entryTexts.erase (entryTexts.begin() + index);
    else
        entryTextsKnown = false;
}

void PresetMarkStore::valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child)
{
    treeMirrorsFile = false;
    ++changeCount;
    // For example, appending to three entries gives last = 3: an empty slot is inserted at 3 and
    // the index gains name → 3.
    const int last = tree.getNumChildren() - 1;
    const bool appended = parent == tree && tree.getChild (last) == child;

    // The slot is inserted empty, so writeTree builds its text. A position equal to the size
    // inserts at the end.
    if (parent != tree)
        entryTextChanged (parent);
    else if (const int position = appended ? last : tree.indexOf (child);
             entryTextsKnown && position >= 0 && position <= (int) entryTexts.size())
        entryTexts.insert (entryTexts.begin() + position, std::string());
    else
        entryTextsKnown = false;

    // An entry appended to the store joins the index; anything else is looked at again.
    if (indexStale)
        return;
    // An insertion before the end shifts every later position, so the index is simply rebuilt.
    if (! appended)
    {
        indexStale = true;
        return;
    }
    addToIndex (child, last);
}

void PresetMarkStore::loadFile()
{
    lastSaveOk = true;
    // Stamped before it is read: a change during the read shows as a new stamp next time.
    const auto stamp = readFileStamp (file);
    // Fast path: the tree has not changed since it matched the file, the stamp is the same and
    // isSettled accepts it, so nothing is read.
    if (treeMirrorsFile && stamp.has_value() && stamp == mirroredStamp && isSettled (*stamp))
        return;

    // A stamp too fresh to trust (or none): the bytes tell whether the file is what the tree mirrors.
    juce::MemoryBlock data;
    // If the read fails, or the file exceeds maxStoreFileBytes, there is no hash, so the bytes
    // cannot match and the tree is rebuilt.
    const bool read = readRegularFile (file, maxStoreFileBytes, data);
    const auto hash = read ? std::optional<size_t> (hashOf (data.getData(), data.getSize())) : std::nullopt;
    // The bytes are still the ones mirrored: the tree and its caches stay, and only the stamp is
    // taken up.
    if (treeMirrorsFile && hash.has_value() && hash == mirroredHash)
    {
        mirroredStamp = stamp;
        return;
    }

    tree = juce::ValueTree (rootType);
    unusableFileOnDisk = false;
    // A missing file leaves an empty store that is not marked unusable, so the first write makes
    // no backup.
    if (file.exists())
    {
        // A file cut short keeps the entries before the break; the whole of it is kept aside at the
        // next write.
        auto outcome = XmlFileRead::unreadable;
        const auto xml = read ? parseXmlFileText (data.getData(), data.getSize(), &outcome) : nullptr;
        // A root of another type leaves the tree empty but marks the file unusable, so saveStore
        // keeps a copy before overwriting it.
        if (xml != nullptr && xml->getTagName() == rootType.toString())
            tree = juce::ValueTree::fromXml (*xml);
        unusableFileOnDisk = xml == nullptr || outcome != XmlFileRead::whole || xml->getTagName() != rootType.toString();
    }
    mirroredStamp = stamp;
    mirroredHash = hash;
    treeMirrorsFile = true;
    // loadCount grows only when the tree is replaced, not on either early return.
    ++loadCount;
}

bool PresetMarkStore::saveStore()
{
    bool ok = file.getParentDirectory().createDirectory().wasOk();

    // Keep what could not be read before replacing it (a FIFO or a device holds nothing to keep).
    if (ok && unusableFileOnDisk && isRegularFile (file))
    {
        // For example, "favorites.xml.bak"; getNonexistentSibling picks another unused name when
        // that one exists.
        const auto backup = file.getSiblingFile (file.getFileName() + ".bak").getNonexistentSibling();
        ok = file.copyFileTo (backup);
    }

    std::optional<size_t> writtenHash;
    if (ok)
        ok = writeTree (writtenHash);

    if (ok)
        unusableFileOnDisk = false;
    // On failure the mirror is cleared, so the next loadFile reads and parses the file again.
    mirroredStamp = ok ? readFileStamp (file) : std::nullopt;
    mirroredHash = ok ? writtenHash : std::nullopt;
    treeMirrorsFile = ok;
    lastSaveOk = ok;
    return ok;
}

bool PresetMarkStore::change (const std::function<bool (juce::UndoManager&)>& makeChange)
{
    loadFile();
    juce::UndoManager undo;
    undo.beginNewTransaction();
    // An edit that changes nothing writes nothing and still counts as success.
    if (! makeChange (undo))
        return true;
    if (saveStore())
        return true;

    // Not written: the entries go back to what the file holds, so the change never comes back later.
    undo.undo();
    treeMirrorsFile = false;
    return false;
}

bool PresetMarkStore::removeEntries (PresetKind kind, const juce::String& name, juce::UndoManager& undo, int first)
{
    // Without two entries of one name, the index knows the only one: nothing else is looked at.
    if (const int only = indexOf (kind, name); ! indexHasDuplicates)
    {
        // With no duplicates, only is the single entry, or -1 when none exists, which is below any
        // first of 0 or more.
        if (only < first)
            return false;
        tree.removeChild (only, &undo);
        return true;
    }
    const auto kindText = presetKindText (kind);
    bool removed = false;
    // The loop counts down, so a removal never shifts an entry that has not been visited yet.
    for (int i = tree.getNumChildren(); --i >= first;)
    {
        const auto entry = tree.getChild (i);
        if (entry.getProperty (FavoritesIDs::kind).toString() == kindText && entry.getProperty (FavoritesIDs::name).toString() == name)
        {
            tree.removeChild (i, &undo);
            removed = true;
        }
    }
    return removed;
}

bool PresetMarkStore::writeTree (std::optional<size_t>& writtenHash)
{
    const auto n = (size_t) tree.getNumChildren();
    // Cached texts are kept only when they line up one-to-one with the children; otherwise every
    // slot is built again.
    if (! entryTextsKnown || entryTexts.size() != n)
        entryTexts.assign (n, std::string());
    entryTextsKnown = true;

    bool textsMade = true;
    for (size_t i = 0; i < n && textsMade; ++i)
        if (entryTexts[i].empty())
            textsMade = appendElementXmlText (tree.getChild ((int) i), 2, entryTexts[i]);

    std::string text;
    // The hash covers exactly the bytes written, so the next loadFile matches them without
    // parsing.
    if (textsMade && appendDocumentXmlText (tree, entryTexts, text))
    {
        writtenHash = hashOf (text.data(), text.size());
        return writeTextFileSafely (text, file);
    }
    // With no hash, the next loadFile cannot match on bytes and parses the file unless the stamp
    // path applies.
    writtenHash.reset();
    return writeTreeXmlFile (tree, file); // binary data: left to the framework's writer
}

void PresetMarkStore::prune (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                             UserListScope userScope)
{
    const auto factory = makeTextSet (factoryNames), user = makeTextSet (userNames);
    // The sets give one lookup per entry instead of a search of each name list.
    prune ([&factory] (const juce::String& name) { return factory.count (name) != 0; },
           [&user] (const juce::String& name) { return user.count (name) != 0; }, userScope);
}

void PresetMarkStore::prune (const PresetNameTest& isFactoryName, const PresetNameTest& isUserName, UserListScope userScope)
{
    const auto factoryText = presetKindText (PresetKind::Factory), userText = presetKindText (PresetKind::User);
    bool removed = false;
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        const auto kind = child.getProperty (FavoritesIDs::kind).toString();
        const auto name = child.getProperty (FavoritesIDs::name).toString();

        // An entry of unknown kind is always dropped. A factory entry is dropped when its name is
        // not listed.
        bool drop = true;
        if (kind == factoryText)
            drop = ! isFactoryName (name);
        else if (kind == userText)
            drop = ! isUserName (name)
                && (userScope == UserListScope::Complete
                    || (userScope == UserListScope::FilesOnly && isUserPresetKey (name)));

        // For example, with FilesOnly, an unlisted "user:Gone.xml" is dropped, while an unlisted
        // plain "Gone" stays. Any other scope keeps every user entry.
        if (drop)
        {
            tree.removeChild (i, nullptr);
            removed = true;
        }
    }
    // The prune is not undoable, and it writes only when something went.
    if (removed)
        saveStore();
}

bool PresetMarkStore::renameUserEntry (const juce::String& oldName, const juce::String& newName)
{
    return change ([&] (juce::UndoManager& undo)
    {
        // Nothing changes when the old name has no entry or when the names are equal.
        const int oldIndex = indexOf (PresetKind::User, oldName);
        if (oldIndex < 0 || oldName == newName)
            return false;
        // The entry of the new name stays where there is one; later copies of the old one go too.
        removeEntries (PresetKind::User, oldName, undo, oldIndex + 1);
        // When the new name already has an entry, that entry and its value win and the old entry
        // is removed rather than renamed.
        if (indexOf (PresetKind::User, newName) < 0)
            tree.getChild (oldIndex).setProperty (FavoritesIDs::name, newName, &undo);
        else
            tree.removeChild (oldIndex, &undo);
        return true;
    });
}

// The properties are set before appending and outside the undo manager, because undoing the append
// removes the whole entry. The append itself updates the index through valueTreeChildAdded.
juce::ValueTree PresetMarkStore::appendEntry (PresetKind kind, const juce::String& name, juce::UndoManager* undo)
{
    juce::ValueTree entry (entryType);
    entry.setProperty (FavoritesIDs::kind, presetKindText (kind), nullptr);
    entry.setProperty (FavoritesIDs::name, name, nullptr);
    tree.appendChild (entry, undo);
    return entry;
}

FavoritesStore::FavoritesStore (const juce::File& settingsFolder)
    : PresetMarkStore (settingsFolder.getChildFile ("favorites.xml"), FavoritesIDs::TarvelFavorites,
                       FavoritesIDs::Favorite)
{
    // The file is read at construction, so the store reflects the disk before its first query.
    load();
}

void FavoritesStore::load() { loadFile(); }

bool FavoritesStore::setFavorite (PresetKind kind, const juce::String& name, bool on, const juce::String& alsoRemove)
{
    return change ([&] (juce::UndoManager& undo)
    {
        // Turning a mark off removes every entry of the name. Turning it on appends only when the
        // name is non-empty and not present yet.
        bool changed = false;
        if (! on)
            changed = removeEntries (kind, name, undo);
        else if (name.isNotEmpty() && indexOf (kind, name) < 0)
        {
            appendEntry (kind, name, &undo);
            changed = true;
        }
        // alsoRemove drops another name's entries, such as an older plain-name entry. The removal
        // comes before || so it always runs.
        if (alsoRemove.isNotEmpty() && alsoRemove != name)
            changed = removeEntries (kind, alsoRemove, undo) || changed;
        return changed;
    });
}

bool FavoritesStore::renameUserFavorite (const juce::String& oldName, const juce::String& newName)
{
    return renameUserEntry (oldName, newName);
}

void FavoritesStore::pruneFavorites (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                                     UserListScope userScope)
{
    prune (factoryNames, userNames, userScope);
}

void FavoritesStore::pruneFavorites (const PresetNameTest& isFactoryName, const PresetNameTest& isUserName,
                                     UserListScope userScope)
{
    prune (isFactoryName, isUserName, userScope);
}

RatingsStore::RatingsStore (const juce::File& settingsFolder)
    : PresetMarkStore (settingsFolder.getChildFile ("ratings.xml"), RatingsIDs::TarvelPresetRatings,
                       RatingsIDs::Rating)
{
    load();
}

void RatingsStore::load()
{
    // Invalid ratings are dropped right after reading, which may write the file.
    loadFile();
    dropInvalidRatings();
}

int RatingsStore::getRating (PresetKind kind, const juce::String& name) const
{
    // The first entry of the name decides, and its value is clamped to 0..5. A name with no entry
    // rates 0.
    const int index = indexOf (kind, name);
    if (index < 0)
        return 0;
    const int stars = tree.getChild (index).getProperty (RatingsIDs::value, 0);
    return juce::jlimit (0, 5, stars);
}

bool RatingsStore::setRating (PresetKind kind, const juce::String& name, int stars, const juce::String& alsoRemove)
{
    return change ([&] (juce::UndoManager& undo)
    {
        bool changed = false;
        // An empty name sets nothing, although alsoRemove is still applied.
        if (name.isNotEmpty())
        {
            const int index = indexOf (kind, name);
            // Zero or negative stars remove the rating, and stars above 5 are capped: for example,
            // 7 is stored as 5.
            if (stars <= 0)
                changed = removeEntries (kind, name, undo);
            else if (index < 0)
            {
                appendEntry (kind, name, &undo).setProperty (RatingsIDs::value, juce::jmin (stars, 5), nullptr);
                changed = true;
            }
            else
            {
                // One entry per preset: copies after the first go.
                changed = removeEntries (kind, name, undo, index + 1);
                // Copies after the first go, and the value is written only when it differs, so
                // setting the same stars writes no file.
                auto entry = tree.getChild (index);
                if ((int) entry.getProperty (RatingsIDs::value, 0) != juce::jmin (stars, 5))
                {
                    entry.setProperty (RatingsIDs::value, juce::jmin (stars, 5), &undo);
                    changed = true;
                }
            }
        }
        if (alsoRemove.isNotEmpty() && alsoRemove != name)
            changed = removeEntries (kind, alsoRemove, undo) || changed;
        return changed;
    });
}

bool RatingsStore::renameUserRating (const juce::String& oldName, const juce::String& newName)
{
    return renameUserEntry (oldName, newName);
}

void RatingsStore::pruneRatings (const juce::StringArray& factoryNames, const juce::StringArray& userNames,
                                 UserListScope userScope)
{
    // Invalid stars never stay in the tree: load drops them and setRating writes only 1 to 5.
    prune (factoryNames, userNames, userScope);
}

void RatingsStore::pruneRatings (const PresetNameTest& isFactoryName, const PresetNameTest& isUserName,
                                 UserListScope userScope)
{
    prune (isFactoryName, isUserName, userScope);
}

void RatingsStore::dropInvalidRatings()
{
    bool removed = false;
    // Counts down so that removals keep the unvisited positions valid, and the file is written
    // only when something was dropped.
    for (int i = tree.getNumChildren(); --i >= 0;)
        if (! isValidStars (tree.getChild (i)))
        {
            tree.removeChild (i, nullptr);
            removed = true;
        }
    if (removed)
        saveStore();
}
} // namespace tarvel

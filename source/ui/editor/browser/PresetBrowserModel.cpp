#include "ui/editor/browser/PresetBrowserModel.h"

#include "engine/core/EngineDefinition.h"
#include "presets/CaseFold.h"
#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"
#include "presets/TextHash.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace tarvel
{
namespace
{
struct FactoryEntry
{
    juce::String name, engineId;
    std::string foldedName; // foldCase of the name, as UTF-8
};

std::string foldedUtf8 (const juce::String& text)
{
    const auto folded = foldCase (text);
    return { folded.toRawUTF8(), folded.getNumBytesAsUTF8() };
}

// The factory table's names and engines as strings, made once: the list is rebuilt on every keystroke.
const std::array<FactoryEntry, numFactoryPresets>& factoryEntries()
{
    static const auto entries = []
    {
        std::array<FactoryEntry, numFactoryPresets> e;
        for (int i = 0; i < numFactoryPresets; ++i)
            e[(size_t) i] = { getFactoryPresetName (i), getFactoryPresetEngine (i), foldedUtf8 (getFactoryPresetName (i)) };
        return e;
    }();
    return entries;
}

int ratingAt (const juce::Array<int>& ratings, int index) noexcept
{
    // The lists come from elsewhere and may be shorter than the rows.
    return juce::isPositiveAndBelow (index, ratings.size()) ? juce::jlimit (0, 5, ratings.getUnchecked (index)) : 0;
}

// Name and query come folded (foldCase): names match it the same way in every locale. Both are whole
// UTF-8 texts, so the query's characters lie in the name exactly where its bytes do.
bool matches (std::string_view foldedName, const std::string& foldedQuery)
{
    return foldedName.find (foldedQuery) != std::string_view::npos;
}

PresetRow userRow (const PresetBrowserData& data, const TextSet& favourites, int i)
{
    PresetRow row;
    row.kind = PresetKind::User;
    row.index = i;
    row.name = data.userPresetNames[i];
    const auto engine = juce::isPositiveAndBelow (i, data.userPresetEngines.size()) ? data.userPresetEngines[i] : juce::String();
    row.engineId = isKnownEngine (engine) ? engine : juce::String ("basilica");
    row.isFavorite = favourites.count (row.name) != 0;
    row.rating = ratingAt (data.userPresetRatings, i);
    return row;
}
} // namespace

juce::String presetRowKey (const PresetRow& row)
{
    juce::String key;
    key.preallocateBytes (16 + row.name.getNumBytesAsUTF8());
    key << (row.kind == PresetKind::User ? "U:" : "F:") << row.index << ":" << row.name;
    return key;
}

bool isKnownEngine (const juce::String& engineId)
{
    return engineId.isNotEmpty() && findEngine (engineId.toRawUTF8()) != nullptr;
}

juce::String engineDisplayName (const juce::String& engineId)
{
    if (engineId.isEmpty())
        return {};
    const auto* row = findEngine (engineId.toRawUTF8());
    return row != nullptr ? juce::String (row->displayName) : juce::String();
}

const std::vector<std::string_view>& FoldedNames::get (const juce::StringArray& names)
{
    // Names that are the same text as before (most often the very same string) keep their fold.
    const bool sameLength = source.size() == names.size();
    bool changed = ! sameLength || views.size() != (size_t) names.size();
    if (! sameLength)
        folded.assign ((size_t) names.size(), {});
    for (int i = 0; i < names.size(); ++i)
        if (! sameLength || source.getReference (i) != names.getReference (i))
        {
            folded[(size_t) i] = foldedUtf8 (names.getReference (i));
            changed = true;
        }
    source = names;
    if (! changed)
        return views;

    size_t bytes = 0;
    for (const auto& fold : folded)
        bytes += fold.size();
    buffer.clear();
    buffer.reserve (bytes);
    for (const auto& fold : folded)
        buffer += fold;
    views.clear();
    views.reserve (folded.size());
    size_t at = 0;
    for (const auto& fold : folded)
    {
        views.emplace_back (buffer.data() + at, fold.size());
        at += fold.size();
    }
    return views;
}

juce::Array<PresetRow> buildPresetRows (const PresetBrowserData& data, const RowFilter& rowFilter)
{
    FoldedNames userNames;
    return buildPresetRows (data, rowFilter, userNames);
}

juce::Array<PresetRow> buildPresetRows (const PresetBrowserData& data, const RowFilter& filter, FoldedNames& userNameFolds)
{
    juce::Array<PresetRow> rows;
    const auto query = foldedUtf8 (filter.query);
    const bool everyName = query.empty();
    static const std::vector<std::string_view> noNames;
    const auto& foldedUsers = everyName ? noNames : userNameFolds.get (data.userPresetNames);
    const auto userMatches = [&] (int i) { return everyName || matches (foldedUsers[(size_t) i], query); };
    // Every row asks whether it is a favourite.
    const auto favouriteUsers = makeTextSet (data.favoriteUserPresetNames);

    if (filter.section == BrowserSection::User)
    {
        rows.ensureStorageAllocated (data.userPresetNames.size());
        for (int i = 0; i < data.userPresetNames.size(); ++i)
            if (userMatches (i))
                rows.add (userRow (data, favouriteUsers, i));
    }
    else
    {
        rows.ensureStorageAllocated (numFactoryPresets);
        const auto& entries = factoryEntries();
        const auto favouriteFactory = makeTextSet (data.favoriteFactoryPresetNames);
        for (int i = 0; i < numFactoryPresets; ++i)
        {
            const auto& entry = entries[(size_t) i];
            if (filter.section == BrowserSection::Engine && entry.engineId != filter.sectionEngineId)
                continue;
            const bool favourite = favouriteFactory.count (entry.name) != 0;
            if (filter.section == BrowserSection::Favorites && ! favourite)
                continue;
            if (! everyName && ! matches (entry.foldedName, query))
                continue;
            rows.add ({ PresetKind::Factory, i, entry.name, entry.engineId, favourite, ratingAt (data.factoryPresetRatings, i) });
        }

        if (filter.section == BrowserSection::Favorites)
            for (int i = 0; i < data.userPresetNames.size(); ++i)
                if (favouriteUsers.count (data.userPresetNames[i]) != 0 && userMatches (i))
                    rows.add (userRow (data, favouriteUsers, i));
    }

    if (filter.topRated)
        std::stable_sort (rows.begin(), rows.end(), [] (const PresetRow& a, const PresetRow& b) { return a.rating > b.rating; });

    return rows;
}

void refreshRowRatings (juce::Array<PresetRow>& rows, const PresetBrowserData& data) noexcept
{
    for (auto& row : rows)
        row.rating = ratingAt (row.kind == PresetKind::User ? data.userPresetRatings : data.factoryPresetRatings, row.index);
}

bool isCurrentPresetRow (const PresetRow& row, const PresetBrowserData& data) noexcept
{
    if (row.kind == PresetKind::User)
        // Byte by byte: every rebuild asks each of thousands of rows.
        return data.userPresetName.isNotEmpty() && TextEqual() (row.name, data.userPresetName);
    return data.userPresetName.isEmpty() && row.index == data.factoryPresetIndex;
}

int findCurrentPresetRow (const juce::Array<PresetRow>& rows, const PresetBrowserData& data) noexcept
{
    for (int i = 0; i < rows.size(); ++i)
        if (isCurrentPresetRow (rows.getReference (i), data))
            return i;
    return -1;
}

namespace
{
using RowId = RowShuffle::RowId;

bool sameId (const RowId& a, const RowId& b) noexcept
{
    return a.kind == b.kind && a.index == b.index && TextEqual() (a.name, b.name);
}

// A total order of ids, quickest on the numbers: used only to compare sets and to pair equal ids.
bool idBefore (const RowId& a, const RowId& b) noexcept
{
    if (a.kind != b.kind)
        return a.kind < b.kind;
    if (a.index != b.index)
        return a.index < b.index;
    return std::strcmp (a.name.toRawUTF8(), b.name.toRawUTF8()) < 0;
}

bool sameIds (const std::vector<RowId>& a, const std::vector<RowId>& b) noexcept
{
    return a.size() == b.size() && std::equal (a.begin(), a.end(), b.begin(), sameId);
}

void permute (juce::Array<PresetRow>& rows, const std::vector<int>& from)
{
    juce::Array<PresetRow> ordered;
    ordered.ensureStorageAllocated (rows.size());
    for (const int i : from)
        ordered.add (std::move (rows.getReference (i))); // each position comes once
    rows.swapWith (ordered);
}
} // namespace

void RowShuffle::stop()
{
    shuffleOn = false;
    reshuffleRequested = false;
    shuffleKeySet.clear();
    shuffleOrder.clear();
    lastInput.clear();
    lastPermutation.clear();
    lastInputUnique = false;
}

juce::StringArray RowShuffle::getOrderKeys() const
{
    juce::StringArray keys;
    for (const auto& id : shuffleOrder)
        keys.add (presetRowKey ({ id.kind, id.index, id.name, {}, false, 0 }));
    return keys;
}

void RowShuffle::apply (juce::Array<PresetRow>& rows)
{
    const auto n = (size_t) rows.size();
    std::vector<RowId> ids;
    ids.reserve (n);
    for (const auto& row : rows)
        ids.push_back ({ row.kind, row.index, row.name });

    // The rows given last time, in the same order, each with an id of its own: the stored order maps
    // them exactly as it did then.
    if (! reshuffleRequested && lastInputUnique && lastPermutation.size() == n && sameIds (ids, lastInput))
    {
        permute (rows, lastPermutation);
        return;
    }

    auto sortedIds = ids;
    std::sort (sortedIds.begin(), sortedIds.end(), idBefore);
    const bool unique = std::adjacent_find (sortedIds.begin(), sortedIds.end(), sameId) == sortedIds.end();

    std::vector<int> order (n);
    for (size_t i = 0; i < n; ++i)
        order[i] = (int) i;

    if (! reshuffleRequested && n == shuffleOrder.size() && sameIds (sortedIds, shuffleKeySet))
    {
        // The stored order: the k-th place of an id in it takes the k-th row with that id. Both sides
        // sorted by id (stably, so equal ids keep their order) pair up place for place.
        std::vector<int> rowsById = order, placesById = order;
        std::stable_sort (rowsById.begin(), rowsById.end(), [&ids] (int a, int b) { return idBefore (ids[(size_t) a], ids[(size_t) b]); });
        std::stable_sort (placesById.begin(), placesById.end(),
                          [this] (int a, int b) { return idBefore (shuffleOrder[(size_t) a], shuffleOrder[(size_t) b]); });
        for (size_t j = 0; j < n; ++j)
            order[(size_t) placesById[j]] = rowsById[j];
        permute (rows, order);
        lastInput = std::move (ids);
        lastPermutation = std::move (order);
        lastInputUnique = unique;
        return;
    }

    // The passes move positions and compare the ids they put in place with the previous order.
    const auto differsFromPrevious = [&]
    {
        if (n != shuffleOrder.size())
            return true;
        for (size_t k = 0; k < n; ++k)
            if (! sameId (ids[(size_t) order[k]], shuffleOrder[k]))
                return true;
        return false;
    };

    if (n > 1)
    {
        bool differs = false;
        for (int pass = 0; pass < 8 && ! differs; ++pass)
        {
            for (int i = (int) n - 1; i >= 1; --i)
                if (const int j = random.nextInt (i + 1); j != i)
                    std::swap (order[(size_t) i], order[(size_t) j]);
            differs = differsFromPrevious();
        }
        if (! differs)
            std::rotate (order.begin(), order.begin() + 1, order.end());
    }

    permute (rows, order);
    shuffleOrder.clear();
    shuffleOrder.reserve (n);
    for (const int i : order)
        shuffleOrder.push_back (ids[(size_t) i]);
    shuffleKeySet = std::move (sortedIds);
    lastInput = std::move (ids);
    lastPermutation = std::move (order);
    lastInputUnique = unique;
    reshuffleRequested = false;
}
} // namespace tarvel

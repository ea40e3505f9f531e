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
};

// The factory table's names and engines as strings, made once: the list is rebuilt on every keystroke.
const std::array<FactoryEntry, numFactoryPresets>& factoryEntries()
{
    static const auto entries = []
    {
        std::array<FactoryEntry, numFactoryPresets> e;
        for (int i = 0; i < numFactoryPresets; ++i)
            e[(size_t) i] = { getFactoryPresetName (i), getFactoryPresetEngine (i) };
        return e;
    }();
    return entries;
}

int ratingAt (const juce::Array<int>& ratings, int index) noexcept
{
    // The lists come from elsewhere and may be shorter than the rows.
    return juce::isPositiveAndBelow (index, ratings.size()) ? juce::jlimit (0, 5, ratings.getUnchecked (index)) : 0;
}

// The query comes folded (foldCase): names match it the same way in every locale.
bool matches (const juce::String& name, const juce::String& foldedQuery)
{
    return foldedQuery.isEmpty() || foldCase (name).contains (foldedQuery);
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

juce::Array<PresetRow> buildPresetRows (const PresetBrowserData& data, const RowFilter& rowFilter)
{
    juce::Array<PresetRow> rows;
    auto filter = rowFilter;
    filter.query = foldCase (filter.query);
    // Every row asks whether it is a favourite.
    const auto favouriteUsers = makeTextSet (data.favoriteUserPresetNames);

    if (filter.section == BrowserSection::User)
    {
        rows.ensureStorageAllocated (data.userPresetNames.size());
        for (int i = 0; i < data.userPresetNames.size(); ++i)
            if (matches (data.userPresetNames[i], filter.query))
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
            if (! matches (entry.name, filter.query))
                continue;
            rows.add ({ PresetKind::Factory, i, entry.name, entry.engineId, favourite, ratingAt (data.factoryPresetRatings, i) });
        }

        if (filter.section == BrowserSection::Favorites)
            for (int i = 0; i < data.userPresetNames.size(); ++i)
                if (favouriteUsers.count (data.userPresetNames[i]) != 0 && matches (data.userPresetNames[i], filter.query))
                    rows.add (userRow (data, favouriteUsers, i));
    }

    if (filter.topRated)
        std::stable_sort (rows.begin(), rows.end(), [] (const PresetRow& a, const PresetRow& b) { return a.rating > b.rating; });

    return rows;
}

bool isCurrentPresetRow (const PresetRow& row, const PresetBrowserData& data) noexcept
{
    if (row.kind == PresetKind::User)
        return data.userPresetName.isNotEmpty() && row.name == data.userPresetName;
    return data.userPresetName.isEmpty() && row.index == data.factoryPresetIndex;
}

int findCurrentPresetRow (const juce::Array<PresetRow>& rows, const PresetBrowserData& data) noexcept
{
    for (int i = 0; i < rows.size(); ++i)
        if (isCurrentPresetRow (rows.getReference (i), data))
            return i;
    return -1;
}

void RowShuffle::stop()
{
    shuffleOn = false;
    reshuffleRequested = false;
    shuffleKeySet.clear();
    shuffleOrderKeys.clear();
}

void RowShuffle::apply (juce::Array<PresetRow>& rows)
{
    juce::StringArray keys;
    keys.ensureStorageAllocated (rows.size());
    for (const auto& row : rows)
        keys.add (presetRowKey (row));
    // Sorted only to compare the set of keys with the last one: by bytes, the quickest total order.
    auto sortedKeys = keys;
    std::sort (sortedKeys.begin(), sortedKeys.end(),
               [] (const juce::String& a, const juce::String& b) { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) < 0; });

    if (! reshuffleRequested && sortedKeys == shuffleKeySet && rows.size() == shuffleOrderKeys.size())
    {
        // The stored order: each key takes the first remaining row with that key; rows without one follow.
        TextMap<std::vector<int>> rowsByKey ((size_t) rows.size());
        for (int i = rows.size(); --i >= 0;)
            rowsByKey[keys[i]].push_back (i); // the first row of a key last, taken first

        juce::Array<PresetRow> ordered;
        ordered.ensureStorageAllocated (rows.size());
        std::vector<bool> used ((size_t) rows.size(), false);
        for (const auto& key : shuffleOrderKeys)
        {
            const auto found = rowsByKey.find (key);
            if (found == rowsByKey.end() || found->second.empty())
                continue;
            const int i = found->second.back();
            found->second.pop_back();
            used[(size_t) i] = true;
            ordered.add (rows.getReference (i));
        }
        for (int i = 0; i < rows.size(); ++i)
            if (! used[(size_t) i])
                ordered.add (rows.getReference (i));
        rows.swapWith (ordered);
        return;
    }

    // The passes move positions; the keys follow them instead of being made again after each pass.
    std::vector<int> order ((size_t) rows.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = (int) i;
    auto orderedKeys = [&keys, &order]
    {
        juce::StringArray k;
        k.ensureStorageAllocated ((int) order.size());
        for (const int i : order)
            k.add (keys[i]);
        return k;
    };

    if (rows.size() > 1)
    {
        bool differs = false;
        for (int pass = 0; pass < 8 && ! differs; ++pass)
        {
            for (int i = rows.size() - 1; i >= 1; --i)
                if (const int j = random.nextInt (i + 1); j != i)
                    std::swap (order[(size_t) i], order[(size_t) j]);
            differs = orderedKeys() != shuffleOrderKeys;
        }
        if (! differs)
            std::rotate (order.begin(), order.begin() + 1, order.end());
    }

    juce::Array<PresetRow> shuffled;
    shuffled.ensureStorageAllocated (rows.size());
    for (const int i : order)
        shuffled.add (rows.getReference (i));
    rows.swapWith (shuffled);

    shuffleKeySet = sortedKeys;
    shuffleOrderKeys = orderedKeys();
    reshuffleRequested = false;
}
} // namespace tarvel

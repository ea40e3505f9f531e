#include "ui/editor/browser/PresetBrowserModel.h"

#include "engine/core/EngineDefinition.h"
#include "presets/CaseFold.h"
#include "presets/FactoryPreset.h"
#include "presets/FactoryPresetTable.h"

#include <algorithm>
#include <array>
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

PresetRow userRow (const PresetBrowserData& data, int i)
{
    PresetRow row;
    row.kind = PresetKind::User;
    row.index = i;
    row.name = data.userPresetNames[i];
    const auto engine = juce::isPositiveAndBelow (i, data.userPresetEngines.size()) ? data.userPresetEngines[i] : juce::String();
    row.engineId = isKnownEngine (engine) ? engine : juce::String ("basilica");
    row.isFavorite = data.favoriteUserPresetNames.contains (row.name);
    row.rating = ratingAt (data.userPresetRatings, i);
    return row;
}
} // namespace

juce::String presetRowKey (const PresetRow& row)
{
    return (row.kind == PresetKind::User ? "U:" : "F:") + juce::String (row.index) + ":" + row.name;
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

    if (filter.section == BrowserSection::User)
    {
        rows.ensureStorageAllocated (data.userPresetNames.size());
        for (int i = 0; i < data.userPresetNames.size(); ++i)
            if (matches (data.userPresetNames[i], filter.query))
                rows.add (userRow (data, i));
    }
    else
    {
        rows.ensureStorageAllocated (numFactoryPresets);
        const auto& entries = factoryEntries();
        for (int i = 0; i < numFactoryPresets; ++i)
        {
            const auto& entry = entries[(size_t) i];
            if (filter.section == BrowserSection::Engine && entry.engineId != filter.sectionEngineId)
                continue;
            const bool favourite = data.favoriteFactoryPresetNames.contains (entry.name);
            if (filter.section == BrowserSection::Favorites && ! favourite)
                continue;
            if (! matches (entry.name, filter.query))
                continue;
            rows.add ({ PresetKind::Factory, i, entry.name, entry.engineId, favourite, ratingAt (data.factoryPresetRatings, i) });
        }

        if (filter.section == BrowserSection::Favorites)
            for (int i = 0; i < data.userPresetNames.size(); ++i)
                if (data.favoriteUserPresetNames.contains (data.userPresetNames[i]) && matches (data.userPresetNames[i], filter.query))
                    rows.add (userRow (data, i));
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
    auto sortedKeys = keys;
    sortedKeys.sort (false);

    if (! reshuffleRequested && sortedKeys == shuffleKeySet && rows.size() == shuffleOrderKeys.size())
    {
        // The stored order: each key takes the first remaining row with that key; rows without one follow.
        juce::Array<PresetRow> ordered;
        ordered.ensureStorageAllocated (rows.size());
        std::vector<bool> used ((size_t) rows.size(), false);
        for (const auto& key : shuffleOrderKeys)
            for (int i = 0; i < rows.size(); ++i)
                if (! used[(size_t) i] && keys[i] == key)
                {
                    used[(size_t) i] = true;
                    ordered.add (rows.getReference (i));
                    break;
                }
        for (int i = 0; i < rows.size(); ++i)
            if (! used[(size_t) i])
                ordered.add (rows.getReference (i));
        rows.swapWith (ordered);
        return;
    }

    auto currentKeys = [&rows]
    {
        juce::StringArray k;
        k.ensureStorageAllocated (rows.size());
        for (const auto& row : rows)
            k.add (presetRowKey (row));
        return k;
    };

    if (rows.size() > 1)
    {
        bool differs = false;
        for (int pass = 0; pass < 8 && ! differs; ++pass)
        {
            for (int i = rows.size() - 1; i >= 1; --i)
                if (const int j = random.nextInt (i + 1); j != i)
                    rows.swap (i, j);
            differs = currentKeys() != shuffleOrderKeys;
        }
        if (! differs)
            rows.move (0, rows.size() - 1);
    }

    shuffleKeySet = sortedKeys;
    shuffleOrderKeys = currentKeys();
    reshuffleRequested = false;
}
} // namespace tarvel

#pragma once

#include "presets/PresetMarkStores.h"
#include "ui/editor/browser/PresetBrowserOverlay.h"

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>
#include <vector>

namespace tarvel
{
enum class BrowserSection
{
    All = 0,
    Engine = 1,
    Favorites = 2,
    User = 3
};

enum class BrowserDialog
{
    None = 0,
    Save = 1,
    Replace = 2,
    Delete = 3
};

// One entry of the browser's list.
struct PresetRow
{
    PresetKind kind = PresetKind::Factory;
    int index = -1; // factory index 0..199, or position in the user preset list
    juce::String name;
    juce::String engineId;
    bool isFavorite = false;
    int rating = 0; // 0..5, 0 = none

    bool operator== (const PresetRow& other) const noexcept
    {
        return kind == other.kind && index == other.index && name == other.name && engineId == other.engineId
            && isFavorite == other.isFavorite && rating == other.rating;
    }
};

// "F:" or "U:", the index, ":" and the name: what the shuffle remembers a row by.
juce::String presetRowKey (const PresetRow& row);

// The names of a list with their case folded (foldCase), as UTF-8, kept between rebuilds of the rows
// and made again only for names that changed: a keystroke matches thousands of names.
class FoldedNames
{
public:
    // One view per name, valid until the next call. The folds lie one after the other in one buffer, so
    // a search walks memory in order however the heap was used before.
    const std::vector<std::string_view>& get (const juce::StringArray& names);

private:
    juce::StringArray source;
    std::vector<std::string> folded;
    std::string buffer;
    std::vector<std::string_view> views;
};

// The engine table's display name of an id ("BASILICA"), empty for an id the table does not hold.
juce::String engineDisplayName (const juce::String& engineId);
bool isKnownEngine (const juce::String& engineId);

// What the list shows: a section, the search text and the order.
struct RowFilter
{
    BrowserSection section = BrowserSection::All;
    juce::String sectionEngineId; // only with Engine
    juce::String query;           // matched against names ignoring case; trimmed by the caller
    bool topRated = false;        // stable sort by rating, highest first
};

// The rows of the section that match the query, in table and list order (or by rating). The folded user
// names are taken from the given cache, or made for this call alone.
juce::Array<PresetRow> buildPresetRows (const PresetBrowserData& data, const RowFilter& filter);
juce::Array<PresetRow> buildPresetRows (const PresetBrowserData& data, const RowFilter& filter, FoldedNames& userNames);

// Gives each row the stars the data's lists hold for it now.
void refreshRowRatings (juce::Array<PresetRow>& rows, const PresetBrowserData& data) noexcept;

// Whether a row is the current preset: a user row whose name is the current user preset, or, while no
// user preset is current, the factory row of the current factory index.
bool isCurrentPresetRow (const PresetRow& row, const PresetBrowserData& data) noexcept;

// The position of the current preset among the rows, or -1.
int findCurrentPresetRow (const juce::Array<PresetRow>& rows, const PresetBrowserData& data) noexcept;

// The shuffle order of the list. An order once drawn is kept while the set of rows stays the same (a
// refresh after a rating or a load); any other set of rows, or a request, draws a new one that differs
// from the previous whenever eight passes can find one.
class RowShuffle
{
public:
    RowShuffle() { random.setSeedRandomly(); }

    void setSeed (juce::int64 seed) { random.setSeed (seed); }

    bool isOn() const noexcept { return shuffleOn; }
    // Turns shuffle on (or keeps it on) and asks for a new order at the next apply.
    void start() noexcept { shuffleOn = reshuffleRequested = true; }
    void requestReshuffle() noexcept { reshuffleRequested = shuffleOn; }
    bool isReshuffleRequested() const noexcept { return reshuffleRequested; }
    void stop();

    // Reorders the rows by the stored order, or by a newly drawn one.
    void apply (juce::Array<PresetRow>& rows);

    // The keys (presetRowKey) of the rows in the order last drawn.
    juce::StringArray getOrderKeys() const;

    // What a row is known by: the parts of its key.
    struct RowId
    {
        PresetKind kind;
        int index;
        juce::String name;
    };

private:
    bool shuffleOn = false;
    bool reshuffleRequested = false;
    std::vector<RowId> shuffleKeySet; // the ids of the rows last shuffled, sorted
    std::vector<RowId> shuffleOrder;  // their ids in the shuffled order
    // The rows last given, as given, and the position each row of the result came from: the same rows
    // again (each a row of its own) take the same order without matching ids.
    std::vector<RowId> lastInput;
    std::vector<int> lastPermutation;
    bool lastInputUnique = false;
    juce::Random random;
};
} // namespace tarvel

#include "ui/editor/browser/BrowserFixture.h"
#include "ui/editor/browser/PresetBrowserModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

using namespace tarvel;
using tarvel::test::factoryName;
using tarvel::test::keysOf;
using tarvel::test::sampleData;

namespace
{
juce::Array<PresetRow> rowsOf (const PresetBrowserData& data, BrowserSection section, const juce::String& engine = {},
                               const juce::String& query = {}, bool topRated = false)
{
    return buildPresetRows (data, { section, engine, query, topRated });
}

juce::StringArray namesOf (const juce::Array<PresetRow>& rows)
{
    juce::StringArray names;
    for (const auto& row : rows)
        names.add (row.name);
    return names;
}

} // namespace

TEST (PresetBrowserRows, SectionsHoldTheirPresetsInTableAndListOrder)
{
    const auto data = sampleData();

    const auto all = rowsOf (data, BrowserSection::All);
    ASSERT_EQ (all.size(), 200);
    EXPECT_EQ (all[0], (PresetRow { PresetKind::Factory, 0, factoryName (0), "basilica", false, 0 }));
    EXPECT_EQ (all[2], (PresetRow { PresetKind::Factory, 2, factoryName (2), "basilica", true, 4 }));
    EXPECT_EQ (presetRowKey (all[0]), "F:0:" + factoryName (0));

    // An engine's section: its twenty presets from both passes of the table.
    const auto coil = rowsOf (data, BrowserSection::Engine, "coil");
    ASSERT_EQ (coil.size(), 20);
    for (const auto& row : coil)
        EXPECT_EQ (row.engineId, "coil");
    EXPECT_EQ (coil[0].index, 60);
    EXPECT_EQ (coil[10].index, 160);
    EXPECT_TRUE (rowsOf (data, BrowserSection::Engine, "Coil").isEmpty()); // engine ids match exactly

    // Favourites: factory presets in table order (not the order of the favourites list), then user presets.
    const auto favourites = rowsOf (data, BrowserSection::Favorites);
    juce::StringArray expected;
    expected.addArray ({ factoryName (2), factoryName (12), juce::String ("Bloom") });
    EXPECT_EQ (namesOf (favourites), expected);
    EXPECT_EQ (favourites[2], (PresetRow { PresetKind::User, 1, "Bloom", "coil", true, 5 }));

    const auto user = rowsOf (data, BrowserSection::User);
    EXPECT_EQ (namesOf (user), juce::StringArray ({ "Air", "Bloom", "Cave" }));
    EXPECT_EQ (presetRowKey (user[2]), "U:2:Cave");
}

TEST (PresetBrowserRows, SearchIgnoresCaseAndAnEmptyResultIsAnEmptyList)
{
    auto data = sampleData();
    const auto name = factoryName (0);
    const auto part = name.substring (1, 4).toUpperCase();

    const auto found = rowsOf (data, BrowserSection::All, {}, part);
    ASSERT_FALSE (found.isEmpty());
    for (const auto& row : found)
        EXPECT_TRUE (row.name.containsIgnoreCase (part)) << row.name;
    EXPECT_EQ (found[0].index, 0);

    EXPECT_EQ (namesOf (rowsOf (data, BrowserSection::User, {}, "bLo")), juce::StringArray ("Bloom"));
    EXPECT_TRUE (rowsOf (data, BrowserSection::All, {}, "zzqx no such preset").isEmpty());

    // Favourites match names exactly, the search ignores case.
    data.favoriteUserPresetNames = { "bloom" };
    EXPECT_FALSE (rowsOf (data, BrowserSection::User)[1].isFavorite);
}

TEST (PresetBrowserRows, ListsShorterThanTheRowsAndStrangeValuesAreReadSafely)
{
    auto data = sampleData();
    data.factoryPresetRatings = { 9, -3, 3 };
    data.userPresetRatings = { 2 };
    data.userPresetEngines = { "Drift", "" };

    const auto all = rowsOf (data, BrowserSection::All);
    EXPECT_EQ (all[0].rating, 5);
    EXPECT_EQ (all[1].rating, 0);
    EXPECT_EQ (all[2].rating, 3);
    EXPECT_EQ (all[199].rating, 0);

    const auto user = rowsOf (data, BrowserSection::User);
    EXPECT_EQ (user[0].rating, 2);
    EXPECT_EQ (user[2].rating, 0);
    for (const auto& row : user) // unknown, empty and missing engines are basilica
        EXPECT_EQ (row.engineId, "basilica");
}

TEST (PresetBrowserRows, TopRatedIsAStableSortByRating)
{
    auto data = sampleData();
    data.factoryPresetRatings.clearQuick();
    EXPECT_EQ (keysOf (rowsOf (data, BrowserSection::All, {}, {}, true)), keysOf (rowsOf (data, BrowserSection::All)));

    for (int i = 0; i < 200; ++i)
        data.factoryPresetRatings.add (i % 7 == 0 ? 3 : 0);
    data.factoryPresetRatings.set (150, 5);
    data.factoryPresetRatings.set (20, 1);

    const auto rows = rowsOf (data, BrowserSection::All, {}, {}, true);
    EXPECT_EQ (rows[0].index, 150);
    int previous = -1, i = 1;
    for (; rows[i].rating == 3; ++i) // the 3s keep table order among themselves
    {
        EXPECT_GT (rows[i].index, previous);
        previous = rows[i].index;
    }
    EXPECT_EQ (i, 1 + 29);
    EXPECT_EQ (rows[i].index, 20);
    EXPECT_EQ (rows[i + 1].index, 1); // then the unrated ones in table order
}

TEST (PresetBrowserRows, TheCurrentPresetRowIsTheUserPresetWhenOneIsCurrent)
{
    auto data = sampleData();
    const auto favourites = rowsOf (data, BrowserSection::Favorites);
    EXPECT_EQ (findCurrentPresetRow (rowsOf (data, BrowserSection::All), data), 3);
    EXPECT_EQ (findCurrentPresetRow (favourites, data), -1);

    data.userPresetName = "Bloom";
    EXPECT_EQ (findCurrentPresetRow (favourites, data), 2);
    EXPECT_EQ (findCurrentPresetRow (rowsOf (data, BrowserSection::All), data), -1);
}

TEST (PresetBrowserShuffle, AnOrderStaysWhileTheRowsStayAndChangesWithThem)
{
    const auto data = sampleData();
    RowShuffle shuffle;
    shuffle.setSeed (7);
    shuffle.start();

    auto rows = rowsOf (data, BrowserSection::All);
    shuffle.apply (rows);
    const auto first = keysOf (rows);
    EXPECT_NE (first, keysOf (rowsOf (data, BrowserSection::All)));
    auto sorted = first;
    sorted.sort (false);
    auto natural = keysOf (rowsOf (data, BrowserSection::All));
    natural.sort (false);
    EXPECT_EQ (sorted, natural); // the same rows, reordered

    // A refresh with new ratings keeps the order.
    auto rated = data;
    rated.factoryPresetRatings.set (50, 5);
    auto again = rowsOf (rated, BrowserSection::All, {}, {}, true);
    shuffle.apply (again);
    EXPECT_EQ (keysOf (again), first);

    // Another set of rows draws a new order; coming back draws yet another.
    auto engine = rowsOf (data, BrowserSection::Engine, "nimbus");
    shuffle.apply (engine);
    auto back = rowsOf (data, BrowserSection::All);
    shuffle.apply (back);
    EXPECT_NE (keysOf (back), first);

    // A request always draws anew.
    const auto before = keysOf (back);
    shuffle.start();
    shuffle.apply (back);
    EXPECT_NE (keysOf (back), before);

    shuffle.stop();
    EXPECT_FALSE (shuffle.isOn());
    EXPECT_TRUE (shuffle.getOrderKeys().isEmpty());
}

TEST (PresetBrowserShuffle, EveryRequestGivesAnotherOrderEvenOfTwoRows)
{
    PresetBrowserData data;
    data.userPresetNames = { "A", "B" };
    // Eight passes over two rows all give the previous order for one seed in 256: then the first row
    // moves to the end.
    for (int seed = 0; seed < 2000; ++seed)
    {
        RowShuffle shuffle;
        shuffle.setSeed (seed);
        auto rows = rowsOf (data, BrowserSection::User);
        shuffle.start();
        shuffle.apply (rows);
        const auto first = keysOf (rows);
        shuffle.start();
        shuffle.apply (rows);
        ASSERT_NE (keysOf (rows), first) << "seed " << seed;
    }

    // One row and none: nothing to reorder, nothing breaks.
    RowShuffle shuffle;
    shuffle.start();
    data.userPresetNames = { "A" };
    auto one = rowsOf (data, BrowserSection::User);
    shuffle.apply (one);
    EXPECT_EQ (one.size(), 1);
    juce::Array<PresetRow> none;
    shuffle.start();
    shuffle.apply (none);
    EXPECT_TRUE (none.isEmpty());
}

// Case is folded the same way whatever locale the host runs in (the C locale folds ASCII alone).
TEST (PresetBrowserRows, SearchFoldsCaseTheSameInEveryLocale)
{
    auto data = sampleData();
    data.userPresetNames = { juce::String::fromUTF8 ("\xc3\x89" "cho"),          // Écho
                             juce::String::fromUTF8 ("\xd0\x97\xd0\xb0\xd0\xbb"), // Зал
                             juce::String::fromUTF8 ("\xce\x91\xce\xaf\xce\xb8\xcf\x81\xce\xb9\xce\xbf") }; // Αίθριο
    data.userPresetEngines = { "drift", "coil", "prism" };

    const struct
    {
        const char* query;
        int found;
    } searches[] = {
        { "\xc3\xa9" "cho", 0 },             // écho
        { "\xd0\xb7\xd0\x90\xd0\x9b", 1 },   // зАЛ
        { "\xce\x98\xce\xa1\xce\x99", 2 },   // ΘΡΙ
    };

    const juce::String previous (std::setlocale (LC_ALL, nullptr));
    for (const char* locale : { "C", "C.UTF-8", "en_US.UTF-8" })
    {
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;
        for (const auto& s : searches)
        {
            SCOPED_TRACE (juce::String (locale) + " " + juce::String::fromUTF8 (s.query));
            const auto rows = rowsOf (data, BrowserSection::User, {}, juce::String::fromUTF8 (s.query));
            ASSERT_EQ (rows.size(), 1);
            EXPECT_EQ (rows[0].index, s.found);
        }
    }
    std::setlocale (LC_ALL, previous.toRawUTF8());
}

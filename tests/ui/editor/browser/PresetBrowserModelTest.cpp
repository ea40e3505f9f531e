/*
 * Tests the preset model without a browser component. buildPresetRows turns PresetBrowserData and
 * a RowFilter into the rows of a section. findCurrentPresetRow finds the current preset among
 * those rows. RowShuffle keeps a drawn order while the same set of row keys comes back and draws a
 * new one when the set changes or a shuffle is requested. FoldedNames caches case folds between
 * builds, and the rows built with it must equal those built without it. KeyTextShuffle is a
 * reference shuffle in plain code; a long scripted run requires RowShuffle to hand out the same
 * rows in the same order.
 */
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
// Fills a RowFilter in its field order (section, engine id, search text, top-rated), so tests need
// to give only the fields they care about.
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
    // ALL lists the 200 factory presets only; none of the three user presets appears in it.
    ASSERT_EQ (all.size(), 200);
    // A row is kind, index, name, engine id, favourite flag and rating. Factory 2 is a favourite
    // with rating 4 in the sample data.
    EXPECT_EQ (all[0], (PresetRow { PresetKind::Factory, 0, factoryName (0), "basilica", false, 0 }));
    EXPECT_EQ (all[2], (PresetRow { PresetKind::Factory, 2, factoryName (2), "basilica", true, 4 }));
    EXPECT_EQ (presetRowKey (all[0]), "F:0:" + factoryName (0));

    // An engine's section: its twenty presets from both passes of the table.
    const auto coil = rowsOf (data, BrowserSection::Engine, "coil");
    ASSERT_EQ (coil.size(), 20);
    for (const auto& row : coil)
        EXPECT_EQ (row.engineId, "coil");
    // Coil's first pass holds indices 60 to 69 and its second pass starts 100 later, so the
    // section's eleventh row is index 160.
    EXPECT_EQ (coil[0].index, 60);
    EXPECT_EQ (coil[10].index, 160);
    EXPECT_TRUE (rowsOf (data, BrowserSection::Engine, "Coil").isEmpty()); // engine ids match exactly

    // Favourites: factory presets in table order (not the order of the favourites list), then user presets.
    const auto favourites = rowsOf (data, BrowserSection::Favorites);
    juce::StringArray expected;
    expected.addArray ({ factoryName (2), factoryName (12), juce::String ("Bloom") });
    EXPECT_EQ (namesOf (favourites), expected);
    // The user row keeps the user preset's own index (1), engine id and rating (5).
    EXPECT_EQ (favourites[2], (PresetRow { PresetKind::User, 1, "Bloom", "coil", true, 5 }));

    const auto user = rowsOf (data, BrowserSection::User);
    EXPECT_EQ (namesOf (user), juce::StringArray ({ "Air", "Bloom", "Cave" }));
    EXPECT_EQ (presetRowKey (user[2]), "U:2:Cave");
}

TEST (PresetBrowserRows, SearchIgnoresCaseAndAnEmptyResultIsAnEmptyList)
{
    auto data = sampleData();
    const auto name = factoryName (0);
    // Characters 1 to 3 of the name, upper-cased, so a match requires case to be ignored.
    const auto part = name.substring (1, 4).toUpperCase();

    const auto found = rowsOf (data, BrowserSection::All, {}, part);
    ASSERT_FALSE (found.isEmpty());
    for (const auto& row : found)
        EXPECT_TRUE (row.name.containsIgnoreCase (part)) << row.name;
    // Search results keep table order, so factory 0, whose name supplied the text, comes first.
    EXPECT_EQ (found[0].index, 0);

    EXPECT_EQ (namesOf (rowsOf (data, BrowserSection::User, {}, "bLo")), juce::StringArray ("Bloom"));
    EXPECT_TRUE (rowsOf (data, BrowserSection::All, {}, "zzqx no such preset").isEmpty());

    // Favourites match names exactly, the search ignores case.
    data.favoriteUserPresetNames = { "bloom" };
    // The favourites list now holds "bloom", which differs from "Bloom" by case only, and that row
    // is not marked as a favourite.
    EXPECT_FALSE (rowsOf (data, BrowserSection::User)[1].isFavorite);
}

TEST (PresetBrowserRows, ListsShorterThanTheRowsAndStrangeValuesAreReadSafely)
{
    auto data = sampleData();
    // Out-of-range ratings are clamped to 0..5 (9 gives 5, -3 gives 0), and any index past the end
    // of a list reads as 0.
    data.factoryPresetRatings = { 9, -3, 3 };
    data.userPresetRatings = { 2 };
    // "Drift" is not an engine id, because ids match exactly. Together with the empty engine and
    // the missing third entry, it falls back to basilica.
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
    // With no ratings at all, top-rated keeps the plain table order.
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
    // Row 0 is the single 5, then 29 rows of 3, then the single 1 (index 20). Index 1 comes next,
    // as the first unrated row in table order.
    EXPECT_EQ (i, 1 + 29);
    EXPECT_EQ (rows[i].index, 20);
    EXPECT_EQ (rows[i + 1].index, 1); // then the unrated ones in table order
}

TEST (PresetBrowserRows, TheCurrentPresetRowIsTheUserPresetWhenOneIsCurrent)
{
    auto data = sampleData();
    const auto favourites = rowsOf (data, BrowserSection::Favorites);
    // Factory index 3 is row 3 of ALL. It is not a favourite, so the favourites section has no
    // current row.
    EXPECT_EQ (findCurrentPresetRow (rowsOf (data, BrowserSection::All), data), 3);
    EXPECT_EQ (findCurrentPresetRow (favourites, data), -1);

    data.userPresetName = "Bloom";
    // A current user preset takes over: "Bloom" is found in favourites, and ALL, which has no user
    // rows, now reports -1 even though the factory index is still 3.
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
    // With seed 7, the drawn order differs from the table order while holding exactly the same
    // rows.
    EXPECT_NE (first, keysOf (rowsOf (data, BrowserSection::All)));
    auto sorted = first;
    sorted.sort (false);
    auto natural = keysOf (rowsOf (data, BrowserSection::All));
    natural.sort (false);
    EXPECT_EQ (sorted, natural); // the same rows, reordered

    // A refresh with new ratings keeps the order.
    auto rated = data;
    rated.factoryPresetRatings.set (50, 5);
    // Ratings are not part of the keys. The top-rated rows carry the same key set, so the stored
    // order is applied again unchanged.
    auto again = rowsOf (rated, BrowserSection::All, {}, {}, true);
    shuffle.apply (again);
    EXPECT_EQ (keysOf (again), first);

    // Another set of rows draws a new order; coming back draws yet another.
    auto engine = rowsOf (data, BrowserSection::Engine, "nimbus");
    // Nimbus's rows form a different key set, so a new order is drawn and the stored one is
    // replaced. Going back to ALL then draws afresh instead of recovering the first order.
    shuffle.apply (engine);
    auto back = rowsOf (data, BrowserSection::All);
    shuffle.apply (back);
    EXPECT_NE (keysOf (back), first);

    // A request always draws anew.
    const auto before = keysOf (back);
    // start asks for a new draw even though the key set is unchanged.
    shuffle.start();
    shuffle.apply (back);
    EXPECT_NE (keysOf (back), before);

    shuffle.stop();
    EXPECT_FALSE (shuffle.isOn());
    // stop turns the shuffle off and forgets the stored order.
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
        // Two rows have only two orders, so every second request must produce the swap.
        auto rows = rowsOf (data, BrowserSection::User);
        shuffle.start();
        shuffle.apply (rows);
        const auto first = keysOf (rows);
        // The second start is a request on the same rows, and each of the 2000 seeds must give the
        // other order.
        shuffle.start();
        shuffle.apply (rows);
        ASSERT_NE (keysOf (rows), first) << "seed " << seed;
    }

    // One row and none: nothing to reorder, nothing breaks.
    RowShuffle shuffle;
    // No seed is set here; the checks need only the sizes, not a particular order.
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

    // The locale is saved to be restored at the end, so later tests in the same process run under
    // the original locale.
    const juce::String previous (std::setlocale (LC_ALL, nullptr));
    for (const char* locale : { "C", "C.UTF-8", "en_US.UTF-8" })
    {
        // Locales that the system does not provide are skipped rather than failed.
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
    // Restores the locale saved before the loop.
    std::setlocale (LC_ALL, previous.toRawUTF8());
}

// The order a seed draws, and the stored order applied row for row (a key held by two rows gives them
// out in the order they come), stay what they were for a long list as for a short one.
TEST (PresetBrowserShuffle, AFixedSeedDrawsTheSameOrderAndTheStoredOrderTakesRowsInTurn)
{
    PresetBrowserData data;
    for (int i = 0; i < 40; ++i)
    {
        data.userPresetNames.add ("P" + juce::String (i));
        // The ratings i % 6 do not matter to the draw; they let the top-rated build below produce
        // another row order with the same keys.
        data.userPresetRatings.add (i % 6);
    }
    RowShuffle shuffle;
    shuffle.setSeed (7);
    shuffle.start();
    auto rows = rowsOf (data, BrowserSection::User);
    shuffle.apply (rows);
    // Fixed for seed 7, so any change to how RowShuffle draws shows up here.
    EXPECT_EQ (keysOf (rows).joinIntoString (" "),
               "U:28:P28 U:5:P5 U:9:P9 U:35:P35 U:38:P38 U:26:P26 U:10:P10 U:19:P19 U:14:P14 U:3:P3 U:11:P11 U:27:P27 "
               "U:25:P25 U:17:P17 U:8:P8 U:12:P12 U:16:P16 U:7:P7 U:36:P36 U:34:P34 U:2:P2 U:23:P23 U:18:P18 U:6:P6 "
               "U:1:P1 U:37:P37 U:33:P33 U:24:P24 U:30:P30 U:15:P15 U:31:P31 U:29:P29 U:22:P22 U:20:P20 U:39:P39 "
               "U:13:P13 U:21:P21 U:32:P32 U:4:P4 U:0:P0");

    auto rated = rowsOf (data, BrowserSection::User, {}, {}, true);
    shuffle.apply (rated);
    // The top-rated rows hold the same key set in another order, and the stored order puts them
    // back exactly as the rows above.
    EXPECT_EQ (keysOf (rated), keysOf (rows));

    shuffle.start();
    shuffle.apply (rated);
    EXPECT_EQ (keysOf (rated).joinIntoString (" "),
               "U:14:P14 U:34:P34 U:33:P33 U:32:P32 U:39:P39 U:24:P24 U:25:P25 U:27:P27 U:36:P36 U:15:P15 U:19:P19 "
               "U:9:P9 U:6:P6 U:12:P12 U:35:P35 U:4:P4 U:17:P17 U:20:P20 U:2:P2 U:38:P38 U:10:P10 U:7:P7 U:29:P29 "
               "U:5:P5 U:31:P31 U:1:P1 U:13:P13 U:3:P3 U:16:P16 U:21:P21 U:28:P28 U:11:P11 U:23:P23 U:18:P18 "
               "U:30:P30 U:26:P26 U:0:P0 U:37:P37 U:22:P22 U:8:P8");

    // Rows that share a key.
    juce::Array<PresetRow> twins;
    for (int i = 0; i < 12; ++i)
        twins.add ({ PresetKind::User, i % 4, "T" + juce::String (i % 4), "basilica", false, i % 6 });
    RowShuffle twinShuffle;
    twinShuffle.setSeed (3);
    twinShuffle.start();
    twinShuffle.apply (twins);
    juce::StringArray drawn;
    for (const auto& row : twins)
        drawn.add (presetRowKey (row) + "=" + juce::String (row.rating));
    EXPECT_EQ (drawn.joinIntoString (" "), "U:3:T3=3 U:3:T3=5 U:2:T2=4 U:1:T1=1 U:3:T3=1 U:0:T0=4 U:0:T0=2 U:1:T1=3 "
                                           "U:2:T2=0 U:1:T1=5 U:2:T2=2 U:0:T0=0");
    juce::Array<PresetRow> again;
    for (int i = 11; i >= 0; --i)
        again.add ({ PresetKind::User, i % 4, "T" + juce::String (i % 4), "basilica", false, i % 6 });
    // The same keys arrive in reversed order, so each stored key takes the first matching row of
    // the reversed list. The first T3 slot gets i = 11 (rating 5) instead of i = 3 (rating 3).
    twinShuffle.apply (again);
    juce::StringArray kept;
    for (const auto& row : again)
        kept.add (presetRowKey (row) + "=" + juce::String (row.rating));
    EXPECT_EQ (kept.joinIntoString (" "), "U:3:T3=5 U:3:T3=1 U:2:T2=4 U:1:T1=3 U:3:T3=3 U:0:T0=2 U:0:T0=4 U:1:T1=5 "
                                          "U:2:T2=0 U:1:T1=1 U:2:T2=2 U:0:T0=0");
}

namespace
{
// The shuffle as it first was, by key texts: the order kept, drawn and handed out must stay exactly its.
struct KeyTextShuffle
{
    // A request forces the next apply to draw. keySet is the sorted keys of the rows last handed
    // out, and orderKeys is their keys in the order handed out.
    bool reshuffleRequested = false;
    juce::StringArray keySet, orderKeys;
    juce::Random random;

    void apply (juce::Array<PresetRow>& rows)
    {
        const auto keys = keysOf (rows);
        auto sorted = keys;
        sorted.sort (false);
        // The stored order is reused only when no draw was requested and the rows carry exactly
        // the stored multiset of keys.
        if (! reshuffleRequested && sorted == keySet && rows.size() == orderKeys.size())
        {
            juce::Array<PresetRow> ordered;
            std::vector<bool> used ((size_t) rows.size(), false);
            // Each stored key takes the first unused row with that key. Rows sharing a key are
            // therefore handed out in the order they arrive.
            for (const auto& key : orderKeys)
                for (int i = 0; i < rows.size(); ++i)
                    if (! used[(size_t) i] && keys[i] == key)
                    {
                        used[(size_t) i] = true;
                        ordered.add (rows[i]);
                        break;
                    }
            // Rows whose keys were not matched are added at the end in their incoming order.
            for (int i = 0; i < rows.size(); ++i)
                if (! used[(size_t) i])
                    ordered.add (rows[i]);
            rows = ordered;
            return;
        }

        auto shuffled = rows;
        if (rows.size() > 1)
        {
            bool differs = false;
            // Up to eight full passes of a backwards swap shuffle, each pass drawn over the
            // previous one, stopping as soon as the key order differs from the stored one.
            for (int pass = 0; pass < 8 && ! differs; ++pass)
            {
                for (int i = shuffled.size() - 1; i >= 1; --i)
                    if (const int j = random.nextInt (i + 1); j != i)
                        shuffled.swap (i, j);
                differs = keysOf (shuffled) != orderKeys;
            }
            // If all eight passes repeat the stored order, moving the first row to the end still
            // changes it, because the shuffle branch runs only for more than one row.
            if (! differs)
                shuffled.move (0, -1);
        }
        rows = shuffled;
        // The new key set and order are stored and the request is cleared, so the next apply with
        // the same keys reuses this order.
        keySet = sorted;
        orderKeys = keysOf (rows);
        reshuffleRequested = false;
    }
};

// Adds rating and favourite mark to each key, so the comparison checks which of several rows
// sharing a key landed in each place, not just the keys.
juce::StringArray rowsWithRatings (const juce::Array<PresetRow>& rows)
{
    juce::StringArray out;
    for (const auto& row : rows)
        out.add (presetRowKey (row) + "=" + juce::String (row.rating) + (row.isFavorite ? "*" : ""));
    return out;
}
} // namespace

// Refreshes, reorders, other sets, rows sharing a key, requests and stops in a long random run: the
// shuffle hands out the very rows in the very order that the first one did.
TEST (PresetBrowserShuffle, KeepsAndDrawsOrdersExactlyAsTheKeyTextShuffle)
{
    // A separately seeded generator picks the steps, so both shuffles see the same script without
    // taking numbers from each other's generators.
    juce::Random script (99);
    for (int run = 0; run < 20; ++run)
    {
        RowShuffle shuffle;
        KeyTextShuffle reference;
        // Both start from the same seed, so the draws match only while RowShuffle takes random
        // numbers exactly as the reference does.
        shuffle.setSeed (run);
        reference.random.setSeed (run);
        shuffle.start();
        reference.reshuffleRequested = true;

        juce::Array<PresetRow> pool;
        for (int i = 0; i < 30; ++i)
            pool.add ({ i % 3 == 0 ? PresetKind::Factory : PresetKind::User, i, "P" + juce::String (i), "basilica", false, i % 6 });
        auto last = pool;

        for (int step = 0; step < 60; ++step)
        {
            juce::Array<PresetRow> rows;
            switch (script.nextInt (9))
            {
                case 0: rows = last; break;                                  // a refresh of the same rows
                // Ratings change but keys do not, so the stored order must come back.
                case 1: rows = last; for (auto& r : rows) r.rating = script.nextInt (6); break;
                // Reversed rows have the same key set, so the stored order is applied regardless
                // of the incoming order.
                case 2: rows = last; std::reverse (rows.begin(), rows.end()); break;
                case 3:                                                      // another set
                    for (const auto& r : pool)
                        if (script.nextBool())
                            rows.add (r);
                    break;
                case 4:                                                      // rows sharing keys
                    for (int i = 0; i < 10; ++i)
                        rows.add ({ PresetKind::User, i % 3, "T" + juce::String (i % 3), "basilica", i % 2 == 0, i % 6 });
                    break;
                case 5: shuffle.start(); reference.reshuffleRequested = true; rows = last; break;
                case 6: shuffle.requestReshuffle(); reference.reshuffleRequested = true; rows = last; break;
                case 7:
                    shuffle.stop();
                    shuffle.start();
                    // The reference is reset to an empty state with a pending request. It keeps
                    // its generator, so its draws continue from where they were, as RowShuffle's
                    // are expected to.
                    reference = KeyTextShuffle { true, {}, {}, reference.random };
                    rows = last;
                    break;
                // Swaps the first and last rows; with the same key set, the stored order is
                // expected back.
                default: rows = last; if (rows.size() > 1) rows.swap (0, rows.size() - 1); break;
            }
            auto ours = rows, theirs = rows;
            shuffle.apply (ours);
            reference.apply (theirs);
            ASSERT_EQ (rowsWithRatings (ours), rowsWithRatings (theirs)) << "run " << run << " step " << step;
            // The stored order keys must match too, not just the rows handed out.
            ASSERT_EQ (shuffle.getOrderKeys(), reference.orderKeys);
            // The next step starts from the incoming rows, not from the shuffled output.
            last = rows;
        }
    }
}

// The folds a browser keeps between rebuilds follow each push of new names: renamed in place, added,
// removed, reordered, or the same again.
TEST (PresetBrowserRows, KeptFoldsFollowEveryNewListOfNames)
{
    // In turn the lists rename in place (with a case change), add, reorder, remove, empty the
    // list, hold three spellings of one word, and repeat a list unchanged.
    const juce::StringArray lists[] = {
        { "Air", "Bloom", "Cave" },
        { "Air", "bLOOM Hall", "Cave" },
        { "Air", "bLOOM Hall", "Cave", juce::String::fromUTF8 ("\xc3\x89" "cho Hall") },
        { juce::String::fromUTF8 ("\xc3\x89" "cho Hall"), "Cave", "Air" },
        { "Cave" },
        {},
        { "Hall", "HALL", "hall" },
        { "Hall", "HALL", "hall" },
    };
    const char* queries[] = { "", "hall", "A", "\xc3\xa9" "cho", "ll", "zzz" };

    auto data = sampleData();
    // One FoldedNames object lives across every list, query and section, so stale folds from an
    // earlier list would show up as a mismatch.
    FoldedNames kept;
    for (const auto& names : lists)
    {
        data.userPresetNames = names;
        // The lists change length while the engines and ratings would not, so both are cleared and
        // every row reads basilica and rating 0.
        data.userPresetEngines.clear();
        data.userPresetRatings.clear();
        for (const auto& query : queries)
            for (const auto section : { BrowserSection::User, BrowserSection::Favorites, BrowserSection::All })
            {
                SCOPED_TRACE (names.joinIntoString (",") + " / " + juce::String::fromUTF8 (query));
                const RowFilter filter { section, {}, juce::String::fromUTF8 (query), false };
                // The same filter is built with the kept folds and without, and the two must give
                // identical keys.
                EXPECT_EQ (keysOf (buildPresetRows (data, filter, kept)), keysOf (buildPresetRows (data, filter)));
            }
    }
    // The lists above as the search sees them, spelled out for one case.
    data.userPresetNames = { "Air", "bLOOM Hall", "Cave" };
    // After the empty and three-spelling lists, the folds still follow this name list, and "hall"
    // finds only "bLOOM Hall".
    EXPECT_EQ (namesOf (buildPresetRows (data, { BrowserSection::User, {}, "hall", false }, kept)), juce::StringArray ({ "bLOOM Hall" }));
}

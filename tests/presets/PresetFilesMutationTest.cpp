/*
 * Fuzzes the preset, favourites and ratings file readers by starting from one valid file text,
 * applying seeded byte mutations drawn partly from a list of hostile tokens, writing the result to
 * disk and reading it back thousands of times. The first test checks that any preset the parser
 * accepts is consistent with itself, and that a rescan of the store never lists more than the one
 * file in its folder. The second test checks several things after each mutated load: the stores
 * keep a tree of their own root type, ratings stay in range, and the stores can still write a
 * change and read it back. The mutator seeds are fixed, so each run repeats the same cases.
 */
#include "presets/PresetFile.h"
#include "presets/PresetMarkStores.h"
#include "presets/UserPresetStore.h"

#include "engine/core/EngineDefinition.h"
#include "support/ByteMutator.h"
#include "support/TempFolder.h"
#include "support/TestPlatform.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Each case writes and reads its files again. Under Wine every file operation is a round trip to the
// Wine server (about 10 ms a case, against 0.5 ms on Linux), so the Windows run takes the first tenth
// of the same cases (the seeds are fixed); the parsers are the same code, run on every case on Linux
// and in the sanitizer build.
constexpr int casesPerFile = tarvel::test::onWindows ? 1000 : 10000;

// Tokens the mutator can splice into a file: numbers that strain a numeric parse, fragments of
// markup and entity references, the root and attribute names the readers look for, and attribute
// values shaped like paths or versions.
const std::initializer_list<const char*> hostileTokens = {
    "nan", "inf", "-1", "99999999999999999999", "&#x", "&", "<", "</", ">", "/>", "\"", "\xff", "\xe2\x82", "<a>",
    "<!DOCTYPE", "<!--", "TarvelPreset", "TarvelParameters", "TarvelFavorites", "TarvelPresetRatings", "kind=\"user\"",
    "value=\"7\"", "name=\"..\"", "engine=\"../x\"", "presetVersion=\"0\"", "\0"
};

// Serialises a tree through JUCE's XML writer into a std::string, so the mutator works on exactly
// the bytes the program itself would write.
std::string textOf (const juce::ValueTree& tree) { return tree.createXml()->toString().toStdString(); }

// Replaces the whole file so no byte of the previous case remains; a fatal assertion inside a void
// helper only leaves this helper, so a failed write is recorded but the calling loop goes on.
void writeBytes (const juce::File& file, const std::string& bytes)
{
    ASSERT_TRUE (file.replaceWithData (bytes.data(), bytes.size()));
}
} // namespace

TEST (PresetFilesMutation, MutatedPresetFilesNeverCrashAndParseConsistently)
{
    tarvel::test::TempFolder temp;
    // The store is scanned once while its folder is still empty; later rescans see only the one
    // file this test writes.
    tarvel::UserPresetStore store (temp.get());
    store.rescan();

    // Three PARAM children give the valid text numeric values and ids for the mutations to hit.
    juce::ValueTree parameters ("TarvelParameters");
    for (const char* id : { "mix", "decay", "size" })
    {
        juce::ValueTree param ("PARAM");
        param.setProperty ("id", id, nullptr);
        param.setProperty ("value", 0.5f, nullptr);
        parameters.appendChild (param, nullptr);
    }
    const auto valid = textOf (tarvel::createPresetFileTree ("Pad", "nimbus", parameters));
    // The preset extension makes the file one the store's rescan picks up.
    const auto file = store.getFolder().getChildFile ("Pad.tarvelpreset");

    tarvel::test::ByteMutator mutator (7u, hostileTokens);
    int parsed = 0;
    for (int n = 0; n < casesPerFile; ++n)
    {
        // Each case mutates a fresh copy of the valid text, so damage does not pile up from case
        // to case.
        auto bytes = valid;
        mutator.mutate (bytes);
        writeBytes (file, bytes);

        // The parser is given the expected parameters root type; a file whose tree is missing or
        // wrong must come back with valid false rather than crash.
        const auto preset = tarvel::parsePresetTree (tarvel::loadTreeFromFile (file), "TarvelParameters");
        if (preset.valid)
        {
            ++parsed;
            // For every accepted preset: the parameters keep their root type, hasEngine agrees
            // with a non-empty engine id, and any engine id must name a known engine, so a mangled
            // engine attribute has to make the preset invalid or drop the engine.
            ASSERT_TRUE (preset.parameters.hasType ("TarvelParameters")) << n;
            ASSERT_EQ (preset.hasEngine, preset.engineId.isNotEmpty()) << n;
            if (preset.hasEngine)
                ASSERT_NE (tarvel::findEngine (preset.engineId.toStdString()), nullptr) << n;
        }
        // Every 500 cases (20 rescans at 10000 cases) the store rescans; with one file in the
        // folder it may list it or not, but never more.
        if (n % 500 == 0)
        {
            store.rescan();
            ASSERT_LE (store.getNumPresets(), 1) << n;
        }
    }
    // More than a twentieth must parse (over 500 of 10000, over 50 of 1000), so the checks inside
    // the valid branch are really exercised.
    EXPECT_GT (parsed, casesPerFile / 20);
}

TEST (PresetFilesMutation, MutatedFavouritesAndRatingsFilesLoadAsUsableStores)
{
    tarvel::test::TempFolder temp;
    std::string validFavorites, validRatings;
    {
        tarvel::FavoritesStore favorites (temp.get());
        tarvel::RatingsStore ratings (temp.get());
        for (const char* key : { "factory:basilica:Grand Hall", "user:Pad.tarvelpreset", "Old Name" })
        {
            favorites.setFavorite (tarvel::PresetKind::User, key, true);
            ratings.setRating (tarvel::PresetKind::Factory, key, 4);
        }
        validFavorites = (temp / "favorites.xml").loadFileAsString().toStdString();
        validRatings = (temp / "ratings.xml").loadFileAsString().toStdString();
    }

    // These two stores live through the whole loop, so each load follows whatever the previous
    // case left in memory.
    tarvel::FavoritesStore favorites (temp.get());
    tarvel::RatingsStore ratings (temp.get());
    // One mutator mutates both texts in turn, so the two files receive different mutations in each
    // case.
    tarvel::test::ByteMutator mutator (11u, hostileTokens);
    for (int n = 0; n < casesPerFile; ++n)
    {
        auto favoritesBytes = validFavorites, ratingsBytes = validRatings;
        mutator.mutate (favoritesBytes);
        mutator.mutate (ratingsBytes);
        writeBytes (temp / "favorites.xml", favoritesBytes);
        writeBytes (temp / "ratings.xml", ratingsBytes);

        favorites.load();
        ratings.load();
        // Whatever the bytes, a load leaves a tree of the store's own root type.
        ASSERT_TRUE (favorites.getTree().hasType ("TarvelFavorites")) << n;
        ASSERT_TRUE (ratings.getTree().hasType ("TarvelPresetRatings")) << n;
        // Every rating that survives a load lies in 1..5; values outside that range go at load.
        for (const auto& entry : ratings.getTree())
        {
            const int stars = entry.getProperty ("value");
            ASSERT_TRUE (stars >= 1 && stars <= 5) << n;
        }
        for (const char* key : { "factory:basilica:Grand Hall", "Old Name" })
        {
            // getRating answers 0 for an absent rating, so 0..5 covers every outcome.
            const int stars = ratings.getRating (tarvel::PresetKind::Factory, key);
            ASSERT_TRUE (stars >= 0 && stars <= 5) << n;
        }

        // The stores stay usable: a change after any load is written and read back.
        if (n % 100 == 0)
        {
            // A new key is used, so the result does not depend on what the mutation left in the
            // files; reloading from disk proves the written files parse.
            ratings.setRating (tarvel::PresetKind::User, "user:New.tarvelpreset", 2);
            favorites.setFavorite (tarvel::PresetKind::User, "user:New.tarvelpreset", true);
            ASSERT_TRUE (ratings.lastSaveSucceeded() && favorites.lastSaveSucceeded()) << n;
            ratings.load();
            favorites.load();
            ASSERT_EQ (ratings.getRating (tarvel::PresetKind::User, "user:New.tarvelpreset"), 2) << n;
            ASSERT_GE (favorites.indexOfFavorite (tarvel::PresetKind::User, "user:New.tarvelpreset"), 0) << n;
        }
    }
}

/*
 * Tests the favourites and ratings stores, which mirror an XML marks file in a folder. A store
 * reads its file when it is constructed and on each load. It writes the whole tree back only after
 * a change that changes something, and keeps a lookup from kind and name to the first matching
 * entry. A file it could not read whole is copied to a .bak before the first write replaces it.
 * The tests cover round trips, no-op changes, clamping and removal of ratings, renames, pruning
 * under each user-list scope, failed writes, lookups after changes from inside or outside,
 * reloads, exact file text and files in other encodings or cut short.
 */
#include "presets/PresetMarkStores.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

using tarvel::PresetKind;

namespace
{
// Each test gets its own empty folder; the two paths are where the stores keep their files in that
// folder.
struct PresetMarkStoresTest : ::testing::Test
{
    tarvel::test::TempFolder temp;
    juce::File favoritesFile = temp / "favorites.xml";
    juce::File ratingsFile = temp / "ratings.xml";
};
} // namespace

TEST_F (PresetMarkStoresTest, FavouritesRoundTripThroughTheirFile)
{
    {
        // The inner block ends this store before another store reads the same file.
        tarvel::FavoritesStore favorites (temp.get());
        favorites.setFavorite (PresetKind::Factory, "factory:basilica:Grand Hall", true);
        favorites.setFavorite (PresetKind::User, "user:Pad.tarvelpreset", true);
        favorites.setFavorite (PresetKind::User, "Old Plain Name", true);
        // Unsetting removes the entry, so the user key moves up to index 1, right after the
        // factory one.
        favorites.setFavorite (PresetKind::User, "Old Plain Name", false);
        EXPECT_TRUE (favorites.lastSaveSucceeded());
    }

    tarvel::FavoritesStore reloaded (temp.get());
    EXPECT_EQ (reloaded.indexOfFavorite (PresetKind::Factory, "factory:basilica:Grand Hall"), 0);
    EXPECT_EQ (reloaded.indexOfFavorite (PresetKind::User, "user:Pad.tarvelpreset"), 1);
    // Lookups match kind as well as name: the user key is not found as a factory entry.
    EXPECT_EQ (reloaded.indexOfFavorite (PresetKind::Factory, "user:Pad.tarvelpreset"), -1);
    EXPECT_EQ (reloaded.indexOfFavorite (PresetKind::User, "Old Plain Name"), -1);
    EXPECT_TRUE (favoritesFile.loadFileAsString().contains ("<TarvelFavorites>"));
}

TEST_F (PresetMarkStoresTest, ChangesThatChangeNothingWriteNothing)
{
    tarvel::FavoritesStore favorites (temp.get());
    tarvel::RatingsStore ratings (temp.get());
    favorites.setFavorite (PresetKind::User, "user:A.tarvelpreset", true);
    ratings.setRating (PresetKind::User, "user:A.tarvelpreset", 3);
    // Dated long ago: a write would replace them with files of today.
    const juce::Time longAgo (2020, 0, 1, 0, 0);
    // Without the older date, an unneeded write could not be told apart from no write.
    ASSERT_TRUE (favoritesFile.setLastModificationTime (longAgo) && ratingsFile.setLastModificationTime (longAgo));

    // Each of these calls is a no-op: a repeat of an existing mark, an empty name, unsetting an
    // absent key, renaming a missing key, an unchanged rating, and rating 0 for an unrated key.
    favorites.setFavorite (PresetKind::User, "user:A.tarvelpreset", true);
    favorites.setFavorite (PresetKind::User, "", true);
    favorites.setFavorite (PresetKind::User, "user:B.tarvelpreset", false);
    favorites.renameUserFavorite ("user:Missing.tarvelpreset", "user:C.tarvelpreset");
    ratings.setRating (PresetKind::User, "user:A.tarvelpreset", 3);
    ratings.setRating (PresetKind::User, "", 4);
    ratings.setRating (PresetKind::User, "user:B.tarvelpreset", 0);

    // A change that writes nothing still counts as a successful save.
    EXPECT_TRUE (favorites.lastSaveSucceeded() && ratings.lastSaveSucceeded());
    EXPECT_EQ (favoritesFile.getLastModificationTime(), longAgo);
    EXPECT_EQ (ratingsFile.getLastModificationTime(), longAgo);
}

TEST_F (PresetMarkStoresTest, RatingsClampRemoveAndReadLeniently)
{
    tarvel::RatingsStore ratings (temp.get());
    // 7 is clamped to the top of the range, 5.
    ratings.setRating (PresetKind::Factory, "f", 7);
    EXPECT_EQ (ratings.getRating (PresetKind::Factory, "f"), 5);
    ratings.setRating (PresetKind::Factory, "f", 2);
    EXPECT_EQ (ratings.getRating (PresetKind::Factory, "f"), 2);
    // A rating of 0 or below removes the entry instead of storing it, so its index is -1.
    for (int stars : { 0, -3 })
    {
        ratings.setRating (PresetKind::Factory, "f", 4);
        ratings.setRating (PresetKind::Factory, "f", stars);
        EXPECT_EQ (ratings.indexOfRating (PresetKind::Factory, "f"), -1) << stars;
    }
    EXPECT_EQ (ratings.getRating (PresetKind::User, "never rated"), 0);

    // Out-of-range values go at load, and the file is written back at once; a value that is no number reads 0.
    ratingsFile.replaceWithText (R"(<TarvelPresetRatings>
  <Rating kind="user" name="zero" value="0"/>
  <Rating kind="user" name="three" value="3"/>
  <Rating kind="user" name="nine" value="9"/>
</TarvelPresetRatings>)");
    ratings.load();
    // Of the three entries, zero and nine fall outside 1..5 and are dropped; only three is kept.
    EXPECT_EQ (ratings.getTree().getNumChildren(), 1);
    EXPECT_EQ (ratings.getRating (PresetKind::User, "three"), 3);
    EXPECT_FALSE (ratingsFile.loadFileAsString().contains ("nine"));
}

TEST_F (PresetMarkStoresTest, RenamesAndPrunesUserEntries)
{
    tarvel::FavoritesStore favorites (temp.get());
    favorites.setFavorite (PresetKind::User, "old", true);
    favorites.setFavorite (PresetKind::User, "new", true);
    // Renaming onto a name that is already marked merges them into a single entry.
    favorites.renameUserFavorite ("old", "new");
    EXPECT_EQ (favorites.getTree().getNumChildren(), 1);
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::User, "new"), 0);

    tarvel::RatingsStore ratings (temp.get());
    ratings.setRating (PresetKind::User, "a", 4);
    // The rating moves to the new name and the old name is gone.
    ratings.renameUserRating ("a", "b");
    EXPECT_EQ (ratings.getRating (PresetKind::User, "b"), 4);
    EXPECT_EQ (ratings.indexOfRating (PresetKind::User, "a"), -1);

    // Seven entries: a listed factory key, an unlisted factory name, a kind in the wrong case, the
    // plain names Pad and Deleted, and two user file keys.
    favoritesFile.replaceWithText (R"(<TarvelFavorites>
  <Favorite kind="factory" name="factory:basilica:Grand Hall"/>
  <Favorite kind="factory" name="Gone"/>
  <Favorite kind="User" name="Pad"/>
  <Favorite kind="user" name="Pad"/>
  <Favorite kind="user" name="Deleted"/>
  <Favorite kind="user" name="user:Unreadable.tarvelpreset"/>
  <Favorite kind="user" name="user:Deleted.tarvelpreset"/>
</TarvelFavorites>)");
    favorites.load();

    // A preset list that could not be read leaves user entries alone.
    const juce::StringArray factory { "factory:basilica:Grand Hall", "Grand Hall" };
    // With Unknown scope, user entries stay; the unlisted factory name and the wrongly cased kind
    // go, leaving 5.
    favorites.pruneFavorites (factory, {}, tarvel::UserListScope::Unknown);
    EXPECT_EQ (favorites.getTree().getNumChildren(), 5);

    // A list with files that could not be read: keys of files that are gone go, plain names stay.
    favorites.pruneFavorites (factory, { "user:Unreadable.tarvelpreset" }, tarvel::UserListScope::FilesOnly);
    EXPECT_EQ (favorites.getTree().getNumChildren(), 4);
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::User, "user:Deleted.tarvelpreset"), -1);
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::User, "Deleted"), 2);

    // With the scope left out, user entries not in the list also go, including Deleted and the
    // unreadable key, leaving the factory key and Pad.
    favorites.pruneFavorites ({ "factory:basilica:Grand Hall", "Grand Hall" }, { "user:Pad.tarvelpreset", "Pad" });
    EXPECT_EQ (favorites.getTree().getNumChildren(), 2);
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::Factory, "factory:basilica:Grand Hall"), 0);
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::User, "Pad"), 1);

    // Pruning writes the file, so a fresh store reads the same two entries.
    tarvel::FavoritesStore reloaded (temp.get());
    EXPECT_EQ (reloaded.getTree().getNumChildren(), 2);
}

TEST_F (PresetMarkStoresTest, AnUnusableFileIsKeptAsABackupBeforeItIsReplaced)
{
    favoritesFile.replaceWithText ("<TarvelFavorites><Favorite kind=");
    tarvel::FavoritesStore favorites (temp.get());
    // An unreadable file loads as an empty tree and is not rewritten by the load itself.
    EXPECT_EQ (favorites.getTree().getNumChildren(), 0);
    EXPECT_EQ (favoritesFile.loadFileAsString(), "<TarvelFavorites><Favorite kind=");

    // The first write copies the original bytes to favorites.xml.bak and then replaces the file.
    favorites.setFavorite (PresetKind::User, "user:A.tarvelpreset", true);
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::User, "user:A.tarvelpreset"), 0);
    EXPECT_EQ ((temp / "favorites.xml.bak").loadFileAsString(), "<TarvelFavorites><Favorite kind=");

    // A file of another root is unusable too.
    ratingsFile.replaceWithText ("<TarvelFavorites/>");
    tarvel::RatingsStore ratings (temp.get());
    ratings.setRating (PresetKind::User, "x", 2);
    EXPECT_EQ ((temp / "ratings.xml.bak").loadFileAsString(), "<TarvelFavorites/>");
}

// A change that could not be written is taken back: it never shows, and never reaches the file with a
// later write.
TEST (PresetMarkStores, AFailedWriteIsReportedAndTakenBack)
{
    tarvel::test::TempFolder temp;
    const auto blocker = temp / "not-a-folder";
    // A plain file where the store's folder should go makes every write under it fail.
    blocker.replaceWithText ("x");

    tarvel::RatingsStore ratings (blocker.getChildFile ("Tarvel"));
    // A failed write makes setRating return false, and the rating is taken out of memory again.
    EXPECT_FALSE (ratings.setRating (PresetKind::User, "a", 3));
    EXPECT_FALSE (ratings.lastSaveSucceeded());
    EXPECT_EQ (ratings.getRating (PresetKind::User, "a"), 0);
    EXPECT_EQ (ratings.getTree().getNumChildren(), 0);
    EXPECT_FALSE (ratings.setRating (PresetKind::User, "a", 3)); // still a write to make, still failing

    tarvel::FavoritesStore favorites (blocker.getChildFile ("Tarvel"));
    // Favourites behave the same way: the mark that failed to write is not kept.
    EXPECT_FALSE (favorites.setFavorite (PresetKind::Factory, "f", true));
    EXPECT_FALSE (favorites.lastSaveSucceeded());
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::Factory, "f"), -1);

    // Once the folder can be written, a later change writes only itself.
    ASSERT_TRUE (blocker.deleteFile());
    // After the blocker is gone, the next write succeeds and holds only g, because the failed f
    // was removed from the tree.
    EXPECT_TRUE (favorites.setFavorite (PresetKind::Factory, "g", true));
    tarvel::FavoritesStore reloaded (blocker.getChildFile ("Tarvel"));
    EXPECT_EQ (reloaded.indexOfFavorite (PresetKind::Factory, "f"), -1);
    EXPECT_EQ (reloaded.indexOfFavorite (PresetKind::Factory, "g"), 0);
}

namespace
{
// Every entry of a known kind is found at the first position that holds its kind and name.
void expectIndexAgreesWithTree (const tarvel::PresetMarkStore& store)
{
    const auto& tree = store.getTree();
    for (int i = 0; i < tree.getNumChildren(); ++i)
    {
        // Entries of an unknown kind are skipped, because only factory and user entries are looked
        // up by kind.
        const auto kindText = tree.getChild (i).getProperty ("kind").toString();
        const auto name = tree.getChild (i).getProperty ("name").toString();
        if (kindText != "factory" && kindText != "user")
            continue;
        const auto kind = kindText == "user" ? PresetKind::User : PresetKind::Factory;
        // A plain scan for the first earlier entry with the same kind and name, against which the
        // store's lookup is compared.
        int first = i;
        for (int j = 0; j < i; ++j)
            if (tree.getChild (j).getProperty ("kind").toString() == kindText && tree.getChild (j).getProperty ("name").toString() == name)
                first = std::min (first, j);
        EXPECT_EQ (store.indexOf (kind, name), first) << kindText << " " << name;
    }
}
} // namespace

// The lookup by name agrees with the entries after every kind of change: loads, additions, removals,
// renames, prunes, and changes made to the tree from outside the store.
TEST_F (PresetMarkStoresTest, LookupsFollowEveryChangeOfTheEntries)
{
    // Two user entries named a (2 then 5), a factory a, a wrongly cased kind, an out-of-range c
    // and a valid d.
    ratingsFile.replaceWithText (R"(<TarvelPresetRatings>
  <Rating kind="user" name="a" value="2"/>
  <Rating kind="user" name="a" value="5"/>
  <Rating kind="factory" name="a" value="3"/>
  <Rating kind="User" name="b" value="3"/>
  <Rating kind="user" name="c" value="9"/>
  <Rating kind="user" name="d" value="1"/>
</TarvelPresetRatings>)");
    tarvel::RatingsStore ratings (temp.get());
    expectIndexAgreesWithTree (ratings);
    // The first entry of a name wins: user a reads 2, not 5.
    EXPECT_EQ (ratings.getRating (PresetKind::User, "a"), 2);
    // c's value of 9 is out of range, so c is dropped at load and reads 0.
    EXPECT_EQ (ratings.getRating (PresetKind::User, "c"), 0);

    ratings.setRating (PresetKind::User, "e", 4);
    ratings.setRating (PresetKind::User, "a", 0); // both entries of a
    expectIndexAgreesWithTree (ratings);
    EXPECT_EQ (ratings.getRating (PresetKind::User, "a"), 0);
    ratings.renameUserRating ("d", "f");
    // a no longer exists, so renaming it changes nothing and e keeps its rating of 4; d renamed to
    // f keeps 1.
    ratings.renameUserRating ("a", "e");
    expectIndexAgreesWithTree (ratings);
    EXPECT_EQ (ratings.indexOfRating (PresetKind::User, "a"), -1);
    EXPECT_EQ (ratings.getRating (PresetKind::User, "f"), 1);

    // Factory list {a}, user list {e}: f is not listed and goes, e stays, and factory a stays.
    ratings.pruneRatings ({ "a" }, { "e" });
    expectIndexAgreesWithTree (ratings);
    EXPECT_EQ (ratings.indexOfRating (PresetKind::User, "f"), -1);
    EXPECT_EQ (ratings.getRating (PresetKind::User, "e"), 4);

    // getTree shares the store's tree, so renaming an entry and inserting one at the front from
    // outside must both reach the lookup.
    auto tree = ratings.getTree();
    tree.getChild (0).setProperty ("name", "renamed outside", nullptr);
    tree.addChild (juce::ValueTree ("Rating").setProperty ("kind", "user", nullptr).setProperty ("name", "first", nullptr)
                       .setProperty ("value", 3, nullptr), 0, nullptr);
    expectIndexAgreesWithTree (ratings);
    EXPECT_EQ (ratings.getRating (PresetKind::User, "first"), 3);
}

// Removals keep the lookup current without reading every entry again: the entries after a removed one
// move up, and where a name has two entries the second takes the place of the first.
TEST_F (PresetMarkStoresTest, LookupsFollowRemovalsOfEntriesInAnyPlace)
{
    ratingsFile.replaceWithText (R"(<TarvelPresetRatings>
  <Rating kind="user" name="a" value="2"/>
  <Rating kind="factory" name="a" value="3"/>
  <Rating kind="other" name="b" value="3"/>
  <Rating kind="user" name="c" value="4"/>
  <Rating kind="factory" name="d" value="1"/>
  <Rating kind="user" name="e" value="5"/>
</TarvelPresetRatings>)");
    tarvel::RatingsStore ratings (temp.get());

    // Each step: a rating set (0 removes it), then every lookup checked against the entries.
    struct Step
    {
        PresetKind kind;
        const char* name;
        int stars;
    };
    // The steps remove entries from the middle, the front and the end, append new ones, and bring
    // a removed name back; the last state is other b plus user a.
    const Step steps[] = { { PresetKind::User, "c", 0 },    { PresetKind::User, "a", 0 },    { PresetKind::User, "e", 0 },
                           { PresetKind::User, "f", 2 },    { PresetKind::Factory, "a", 0 }, { PresetKind::User, "g", 3 },
                           { PresetKind::Factory, "d", 0 }, { PresetKind::User, "f", 0 },    { PresetKind::User, "a", 1 },
                           { PresetKind::User, "g", 0 } };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.name) + " " + juce::String (step.stars));
        ratings.getRating (PresetKind::User, "a"); // the lookup is current before the change
        ratings.setRating (step.kind, step.name, step.stars);
        expectIndexAgreesWithTree (ratings);
        // Setting 0 removes the entry, and getRating then reads 0, so the read always equals the
        // stars set.
        EXPECT_EQ (ratings.getRating (step.kind, step.name), step.stars);
    }

    // An entry of the same name appended from outside the store: one call removes both.
    auto tree = ratings.getTree();
    // The appended entry is written to disk and loaded, giving a file that holds two user entries
    // named a.
    tree.appendChild (juce::ValueTree ("Rating").setProperty ("kind", "user", nullptr).setProperty ("name", "a", nullptr)
                          .setProperty ("value", 4, nullptr), nullptr);
    ASSERT_TRUE (tree.createXml()->writeTo (ratingsFile));
    ratings.load();
    expectIndexAgreesWithTree (ratings);
    // One rating of 0 removes both a entries, leaving only the entry of kind other.
    ratings.setRating (PresetKind::User, "a", 0);
    expectIndexAgreesWithTree (ratings);
    EXPECT_EQ (ratings.getRating (PresetKind::User, "a"), 0);
    EXPECT_EQ (ratings.getTree().getNumChildren(), 1); // "other" b
}

// A store reloads what another program (or another instance) wrote, even when the file keeps its
// length and date; a file it mirrors unchanged comes back as it was.
TEST_F (PresetMarkStoresTest, ALoadSeesEveryChangeOfTheFile)
{
    tarvel::FavoritesStore favorites (temp.get());
    tarvel::FavoritesStore other (temp.get());
    favorites.setFavorite (PresetKind::User, "user:Aaaa.tarvelpreset", true);
    const juce::Time longAgo (2020, 0, 1, 0, 0);
    // Both stores then load a file with this older date.
    favoritesFile.setLastModificationTime (longAgo);
    favorites.load();
    other.load();
    EXPECT_EQ (other.indexOfFavorite (PresetKind::User, "user:Aaaa.tarvelpreset"), 0);

    // The same length and date, other content.
    const auto text = favoritesFile.loadFileAsString();
    {
        juce::FileOutputStream out (favoritesFile);
        ASSERT_TRUE (out.openedOk());
        // The stream opens at the end of the file; writing from position 0 overwrites in place,
        // and since Bbbb is as long as Aaaa the file keeps its length.
        out.setPosition (0);
        out.writeText (text.replace ("Aaaa", "Bbbb"), false, false, nullptr);
    }
    // With length and date restored, only the content shows the change, and the load still picks
    // it up.
    favoritesFile.setLastModificationTime (longAgo);
    favorites.load();
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::User, "user:Aaaa.tarvelpreset"), -1);
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::User, "user:Bbbb.tarvelpreset"), 0);

    // Written by the other store.
    other.load();
    other.setFavorite (PresetKind::Factory, "factory:basilica:Grand Hall", true);
    favorites.load();
    EXPECT_EQ (favorites.indexOfFavorite (PresetKind::Factory, "factory:basilica:Grand Hall"), 1);

    // A change held in memory only is dropped by the next load, as before.
    favoritesFile.setLastModificationTime (longAgo);
    favorites.load();
    auto tree = favorites.getTree();
    tree.removeAllChildren (nullptr);
    favorites.load();
    EXPECT_EQ (favorites.getTree().getNumChildren(), 2);

    // A missing file loads as an empty tree.
    ASSERT_TRUE (favoritesFile.deleteFile());
    favorites.load();
    EXPECT_EQ (favorites.getTree().getNumChildren(), 0);
}

// The store keeps the text of each entry between writes: after every kind of change, made through the
// store or to its tree from outside, the file holds exactly what the framework's writer makes of the tree.
TEST_F (PresetMarkStoresTest, EveryWriteHoldsTheWholeTreeAsTheFrameworkWritesIt)
{
    tarvel::RatingsStore ratings (temp.get());
    tarvel::FavoritesStore favorites (temp.get());
    const auto expectFilesMatchTrees = [&] (const juce::String& step)
    {
        SCOPED_TRACE (step);
        // Each file must equal, as text, what JUCE's XML writer makes of the store's current tree.
        EXPECT_EQ (ratingsFile.loadFileAsString(), ratings.getTree().createXml()->toString());
        EXPECT_EQ (favoritesFile.loadFileAsString(), favorites.getTree().createXml()->toString());
    };
    // A change that writes, so that whatever changed before is written with it.
    const auto write = [&]
    {
        const juce::String toggle ("factory:toggle");
        // The rating cycles 0 to 1, 5 to 1 and otherwise up one, and the favourite toggles, so
        // every call is a real change that writes.
        ratings.setRating (PresetKind::Factory, toggle, ratings.getRating (PresetKind::Factory, toggle) % 5 + 1);
        favorites.setFavorite (PresetKind::Factory, toggle, favorites.indexOfFavorite (PresetKind::Factory, toggle) < 0);
    };

    // A fixed seed makes the 200 random steps the same on every run.
    juce::Random random (5);
    for (int i = 0; i < 40; ++i)
    {
        // Keys P0 to P39 get ratings 1..5 in turn and a favourite on every third key.
        const auto key = "user:P" + juce::String (i) + ".tarvelpreset";
        ratings.setRating (PresetKind::User, key, i % 5 + 1);
        favorites.setFavorite (PresetKind::User, key, i % 3 == 0);
    }
    expectFilesMatchTrees ("appended");

    for (int step = 0; step < 200; ++step)
    {
        // Keys are drawn from 50, so some steps name keys that have no entries.
        const auto key = "user:P" + juce::String (random.nextInt (50)) + ".tarvelpreset";
        auto outside = ratings.getTree(); // the same tree, as any holder of it may change it
        auto outsideFavorites = favorites.getTree();
        // The child count is read before the step and is the range for the random child picked
        // from outside.
        const int n = outside.getNumChildren();
        juce::String what;
        switch (random.nextInt (12))
        {
            // Values from -1 to 5 cover removal by 0 and by a negative rating as well as ordinary
            // ratings.
            case 0: what = "rated"; ratings.setRating (PresetKind::User, key, random.nextInt (7) - 1); break;
            case 1: what = "marked"; favorites.setFavorite (PresetKind::User, key, random.nextBool()); break;
            case 2:
                what = "renamed";
                ratings.renameUserRating (key, "user:Q" + juce::String (step) + ".tarvelpreset");
                favorites.renameUserFavorite (key, "user:P" + juce::String (random.nextInt (50)) + ".tarvelpreset");
                break;
            case 3: what = "value set from outside"; outside.getChild (random.nextInt (n)).setProperty ("value", "4", nullptr); write(); break;
            // The note holds quotes, angle brackets and an ampersand, and is long enough that the
            // writer must escape it and wrap the line.
            case 4: what = "attribute added from outside"; outside.getChild (random.nextInt (n)).setProperty ("note", "a \"long\" <note> & " + juce::String (step) + " to wrap the line past sixty columns", nullptr); write(); break;
            case 5: what = "attribute removed from outside"; outside.getChild (random.nextInt (n)).removeProperty ("note", nullptr); write(); break;
            case 6:
                what = "entry inserted from outside";
                outsideFavorites.addChild (juce::ValueTree ("Favorite").setProperty ("kind", "user", nullptr).setProperty ("name", key, nullptr),
                                           random.nextInt (outsideFavorites.getNumChildren() + 1), nullptr);
                write();
                break;
            case 7: what = "entries moved from outside"; outside.moveChild (random.nextInt (n), random.nextInt (n), nullptr); write(); break;
            case 8:
            {
                what = "nested element changed from outside";
                auto entry = outside.getChild (random.nextInt (n));
                if (entry.getNumChildren() == 0)
                    entry.appendChild (juce::ValueTree ("Note"), nullptr);
                else if (random.nextBool())
                    entry.getChild (0).setProperty ("text", juce::String (step), nullptr);
                else
                    entry.removeChild (0, nullptr);
                write();
                break;
            }
            case 9: what = "root attribute set from outside"; outside.setProperty ("version", step, nullptr); write(); break;
            case 10:
                what = "pruned";
                // The prune runs under Complete or Unknown scope at random.
                ratings.pruneRatings (juce::StringArray ("factory:toggle"), juce::StringArray ("user:P1.tarvelpreset", "user:P2.tarvelpreset"),
                                      random.nextBool() ? tarvel::UserListScope::Complete : tarvel::UserListScope::Unknown);
                write();
                break;
            default:
                what = "reloaded after another program wrote";
                juce::Thread::sleep (2);
                // The file is replaced with the store's own text with every 3 turned into 2, and
                // the load must show that text.
                ratingsFile.replaceWithText (ratings.getTree().createXml()->toString().replace ("value=\"3\"", "value=\"2\""));
                ratings.load();
                write();
                break;
        }
        expectFilesMatchTrees (juce::String (step) + " " + what);
        // The loop stops at the first failing step, so the trace names it.
        if (HasFailure())
            break;
    }
}

namespace
{
// Makes UTF-16 little-endian bytes with a byte-order mark; this works only for ASCII input, each
// character followed by a zero byte.
std::string utf16LittleEndian (const std::string& ascii)
{
    std::string bytes = "\xff\xfe";
    for (const char c : ascii)
        bytes += { c, '\0' };
    return bytes;
}
} // namespace

// Marks files as the framework writes them, as editors save them, and cut short: every entry that can
// be read is kept, and a file that was not read whole is kept aside before the next write replaces it.
TEST (PresetMarkStores, EveryReadableEntryOfAMarksFileIsKept)
{
    // Text in the framework writer's form, with an XML declaration and CRLF line ends.
    const std::string written = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TarvelFavorites>\r\n"
                                "  <Favorite kind=\"user\" name=\"a\"/>\r\n  <Favorite kind=\"factory\" name=\"b\"/>\r\n"
                                "</TarvelFavorites>\r\n";
    // One case: its label, the file bytes, the names expected after loading, and whether the next
    // write must leave a .bak.
    struct Text
    {
        const char* label;
        std::string bytes;
        std::vector<const char*> names;
        bool keptAside;
    };
    // Whole files in any supported form keep every entry and leave no backup. Cut files keep the
    // entries read before the cut and are set aside. A document type, another root or undeclared
    // non-UTF-8 bytes give no entries and are set aside.
    const Text texts[] = {
        { "as written", written, { "a", "b" }, false },
        { "byte-order mark", "\xef\xbb\xbf" + written, { "a", "b" }, false },
        { "UTF-16", utf16LittleEndian (written), { "a", "b" }, false },
        { "comments", "<?xml version='1.0' encoding='utf-8' standalone='yes'?>\n<!-- by hand -->\n<TarvelFavorites>\n"
                      " <!-- first --> <Favorite kind=\"user\" name=\"a\"/>\n<Favorite kind=\"factory\" name=\"b\"/><!-- last -->\n"
                      "</TarvelFavorites>\n<!-- after -->\n", { "a", "b" }, false },
        { "character data and instructions", "<TarvelFavorites><?editor x?>text<![CDATA[ <not> & one ]]>"
                                             "<Favorite kind=\"user\" name=\"a\"/><?pi?>more<Favorite kind=\"factory\" name=\"b\"/></TarvelFavorites>",
          { "a", "b" }, false },
        { "ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><TarvelFavorites><Favorite kind=\"user\" name=\"caf\xe9\"/></TarvelFavorites>",
          { "caf\xc3\xa9" }, false },
        { "cut after two entries", written.substr (0, written.find ("</TarvelFavorites>")) + "  <Favorite kind=\"us", { "a", "b" }, true },
        { "cut after one entry", written.substr (0, written.find ("<Favorite kind=\"factory\"") + 12), { "a" }, true },
        { "cut in the root", written.substr (0, written.find ("<TarvelFavorites>") + 8), {}, true },
        { "document type", "<!DOCTYPE x [<!ENTITY e \"a\">]><TarvelFavorites><Favorite kind=\"user\" name=\"&e;\"/></TarvelFavorites>", {}, true },
        { "another root", "<TarvelPresetRatings/>", {}, true },
        { "not UTF-8", "<TarvelFavorites><Favorite kind=\"user\" name=\"caf\xe9\"/></TarvelFavorites>", {}, true },
    };

    for (const auto& text : texts)
    {
        SCOPED_TRACE (text.label);
        tarvel::test::TempFolder temp;
        const auto file = temp / "favorites.xml";
        ASSERT_TRUE (file.replaceWithData (text.bytes.data(), text.bytes.size()));

        // A fresh folder and store for each case, so no backup or entry carries over from the case
        // before.
        tarvel::FavoritesStore favorites (temp.get());
        juce::StringArray names;
        for (const auto& entry : favorites.getTree())
            names.add (entry.getProperty ("name").toString());
        juce::StringArray expected;
        for (const char* name : text.names)
            expected.add (juce::String::fromUTF8 (name));
        EXPECT_EQ (names, expected);

        // A write after loading each case shows whether the loaded file was kept aside first.
        ASSERT_TRUE (favorites.setFavorite (PresetKind::User, "new", true));
        const auto backup = temp / "favorites.xml.bak";
        ASSERT_EQ (backup.exists(), text.keptAside);
        if (text.keptAside)
        {
            juce::MemoryBlock kept;
            ASSERT_TRUE (backup.loadFileAsData (kept));
            // The backup holds the original bytes exactly, byte for byte.
            EXPECT_EQ (std::string (static_cast<const char*> (kept.getData()), kept.getSize()), text.bytes);
        }
        // The rewritten file holds every entry read at load plus the new one.
        tarvel::FavoritesStore reloaded (temp.get());
        expected.add ("new");
        names.clear();
        for (const auto& entry : reloaded.getTree())
            names.add (entry.getProperty ("name").toString());
        EXPECT_EQ (names, expected);
    }
}

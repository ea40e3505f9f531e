#include "processor/TarvelAudioProcessor.h"

#include "presets/FactoryPreset.h"
#include "presets/PresetFile.h"
#include "state/ParameterIDs.h"
#include "state/XmlIdentifiers.h"
#include "support/ProcessorHarness.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using tarvel::PresetKind;
using tarvel::test::setParameter;

namespace
{
struct ChangeCounter : juce::ChangeListener
{
    int count = 0;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
};

struct PresetOperations : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    tarvel::test::TempFolder settings;
    std::unique_ptr<TarvelAudioProcessor> processor = std::make_unique<TarvelAudioProcessor> (settings.get());
    juce::File userFolder = tarvel::getUserPresetFolder (settings.get());

    float value (const juce::String& id) { return processor->getParameterState().getRawParameterValue (id)->load(); }
    void set (const juce::String& id, float v) { setParameter (*processor, id, v); }

    // The first factory preset whose engine is (or is not) the given one.
    static int firstFactoryPreset (const juce::String& engine, bool sameEngine)
    {
        for (int i = 0; i < 200; ++i)
            if ((tarvel::getFactoryPresetEngine (i) == engine) == sameEngine)
                return i;
        return -1;
    }

    // A user preset file written as another program (or an older version) would leave it.
    juce::File writeUserPreset (const juce::String& fileName, const juce::String& text)
    {
        userFolder.createDirectory();
        const auto file = userFolder.getChildFile (fileName);
        file.replaceWithText (text);
        processor->getUserPresetStore().rescan();
        return file;
    }

    void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }
};
} // namespace

TEST_F (PresetOperations, FactoryPresetsLoadTheirValuesAndKeepLockedOnes)
{
    const int index = 12;
    set ("mix", 77.0f);
    set ("freeze", 1.0f);
    processor->setParameterLocked ("mix", true);
    const auto expected = tarvel::buildFactoryPreset (index, processor->getParameterState().copyState());

    processor->loadFactoryPreset (index);
    EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), index);
    EXPECT_FLOAT_EQ (value ("mix"), 77.0f);
    EXPECT_FLOAT_EQ (value ("freeze"), 0.0f);
    for (const auto& id : tarvel::reverbSectionIds())
        if (id != "mix")
            EXPECT_NEAR (value (id), (float) expected.parameters.getChildWithProperty ("id", id).getProperty ("value"), 1e-4f) << id;

    // The current preset again, or an index outside the table: nothing happens, even after edits.
    set ("decay", 11.0f);
    for (int i : { index, -1, 200 })
    {
        processor->loadFactoryPreset (i);
        EXPECT_FLOAT_EQ (value ("decay"), 11.0f) << i;
    }
    EXPECT_EQ (processor->getFactoryPresetKey (0), "factory:basilica:Grand Hall");
    EXPECT_TRUE (processor->getFactoryPresetKey (200).isEmpty());
}

TEST_F (PresetOperations, AFactoryPresetOfAnotherEngineSwitchesAndPostsAChange)
{
    ChangeCounter changes;
    processor->addChangeListener (&changes);

    processor->loadFactoryPreset (firstFactoryPreset ("basilica", true));
    pumpMessages();
    EXPECT_EQ (processor->getCurrentEngineId(), "basilica");
    EXPECT_EQ (changes.count, 0);

    const int other = firstFactoryPreset ("basilica", false);
    processor->loadFactoryPreset (other);
    pumpMessages();
    EXPECT_EQ (processor->getCurrentEngineId(), tarvel::getFactoryPresetEngine (other));
    EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), other);
    EXPECT_GE (changes.count, 1);
    processor->removeChangeListener (&changes);
}

TEST_F (PresetOperations, UserPresetsSaveLoadAndFillWhatTheirFileLacks)
{
    processor->setEngine ("drift");
    set ("decay", 9.0f);
    set ("freeze", 1.0f);
    EXPECT_EQ (processor->saveUserPreset ("  Pad "), "Pad");
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Pad");
    EXPECT_EQ (processor->getCurrentFactoryPresetIndex(), -1);
    EXPECT_EQ (processor->getUserPresetInfos(), juce::StringArray ("drift"));

    const auto saved = tarvel::loadTreeFromFile (userFolder.getChildFile ("Pad.tarvelpreset"));
    EXPECT_EQ (saved.getProperty (tarvel::PresetFileIDs::engine).toString(), "drift");
    EXPECT_EQ ((float) saved.getChild (0).getChildWithProperty ("id", "freeze").getProperty ("value"), 0.0f);

    processor->setEngine ("prism");
    set ("decay", 1.0f);
    ASSERT_TRUE (processor->loadUserPreset (0));
    EXPECT_FLOAT_EQ (value ("decay"), 9.0f);
    EXPECT_EQ (processor->getCurrentEngineId(), "drift");

    // No engine: the engine stays. An unknown engine: basilica. Missing and non-finite values take their
    // defaults, not the live ones; out-of-range ones the nearer end of their range.
    set ("size", 90.0f);
    set ("mix", 90.0f);
    set ("preDelay", 90.0f);
    writeUserPreset ("b.tarvelpreset", R"(<TarvelPreset presetVersion="1" name="B"><TarvelParameters>
        <PARAM id="decay" value="4"/><PARAM id="mix" value="nan"/><PARAM id="preDelay" value="1e9"/></TarvelParameters></TarvelPreset>)");
    ASSERT_TRUE (processor->loadUserPreset (processor->getUserPresetStore().indexOfPreset ("B")));
    EXPECT_EQ (processor->getCurrentEngineId(), "drift");
    EXPECT_FLOAT_EQ (value ("decay"), 4.0f);
    const auto defaults = processor->getDefaultParameterValues();
    for (const char* id : { "size", "mix" })
        for (const auto& d : defaults)
            if (d.id == id)
                EXPECT_FLOAT_EQ (value (id), d.value) << id;
    EXPECT_FLOAT_EQ (value ("preDelay"), 250.0f);

    writeUserPreset ("c.tarvelpreset", R"(<TarvelPreset presetVersion="1" name="C" engine="Cathedral"><TarvelParameters/></TarvelPreset>)");
    ASSERT_TRUE (processor->loadUserPreset (processor->getUserPresetStore().indexOfPreset ("C")));
    EXPECT_EQ (processor->getCurrentEngineId(), "basilica");
    EXPECT_EQ (processor->getUserPresetInfos(), juce::StringArray ({ "basilica", "basilica", "drift" }));
}

TEST_F (PresetOperations, UserPresetEnginesComeFromTheLastScanNotFromTheFiles)
{
    const auto file = writeUserPreset ("a.tarvelpreset", R"(<TarvelPreset presetVersion="1" name="A" engine="coil"><TarvelParameters/></TarvelPreset>)");
    writeUserPreset ("b.tarvelpreset", R"(<TarvelPreset presetVersion="1" name="B"><TarvelParameters/></TarvelPreset>)");
    EXPECT_EQ (processor->getUserPresetInfos(), juce::StringArray ({ "coil", "basilica" }));
    EXPECT_EQ (processor->getUserPresetStore().getPresetEngines(), juce::StringArray ({ "coil", "" }));

    // Listing them again reads no file: a change on disk shows with the next scan, names and engines alike.
    file.replaceWithText (R"(<TarvelPreset presetVersion="1" name="A" engine="prism"><TarvelParameters/></TarvelPreset>)");
    EXPECT_EQ (processor->getUserPresetInfos(), juce::StringArray ({ "coil", "basilica" }));
    processor->getUserPresetStore().rescan();
    EXPECT_EQ (processor->getUserPresetInfos(), juce::StringArray ({ "prism", "basilica" }));
}

TEST_F (PresetOperations, FailuresChangeNothing)
{
    ASSERT_EQ (processor->saveUserPreset ("Keep"), "Keep");
    EXPECT_TRUE (processor->saveUserPreset ("   ").isEmpty());
    EXPECT_TRUE (processor->saveUserPreset ("a/b").isEmpty());
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Keep");

    EXPECT_FALSE (processor->overwriteUserPreset ("Not Listed"));
    EXPECT_FALSE (processor->overwriteUserPreset ("  "));
    EXPECT_FALSE (userFolder.getChildFile ("Not Listed.tarvelpreset").exists());

    // A listed file that can no longer be read is not loaded and does not become current.
    const auto broken = writeUserPreset ("broken.tarvelpreset", R"(<TarvelPreset presetVersion="1" name="Broken"/>)");
    const int brokenIndex = processor->getUserPresetStore().indexOfPreset ("Broken");
    broken.replaceWithText ("not xml");
    set ("decay", 6.0f);
    EXPECT_FALSE (processor->loadUserPreset (brokenIndex));
    EXPECT_FALSE (processor->loadUserPreset (99));
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Keep");
    EXPECT_FLOAT_EQ (value ("decay"), 6.0f);

    // A readable preset the parser refuses changes no parameter.
    writeUserPreset ("zero.tarvelpreset", R"(<TarvelPreset presetVersion="0" name="Zero"><TarvelParameters><PARAM id="decay" value="1"/></TarvelParameters></TarvelPreset>)");
    processor->loadUserPreset (processor->getUserPresetStore().indexOfPreset ("Zero"));
    EXPECT_FLOAT_EQ (value ("decay"), 6.0f);

    EXPECT_TRUE (processor->renameCurrentUserPreset ("bad:name").isEmpty());
    EXPECT_FALSE (processor->deleteUserPreset (-1));
    EXPECT_FALSE (processor->toggleUserPresetFavorite (99));
    EXPECT_FALSE (processor->toggleFactoryPresetFavorite (-1));
    EXPECT_FALSE (processor->setFactoryPresetRating (200, 3));
}

TEST_F (PresetOperations, RenamingCarriesFavouritesAndRatingsUnderKeysAndPlainNames)
{
    ASSERT_EQ (processor->saveUserPreset ("Pad"), "Pad");
    ASSERT_TRUE (processor->toggleUserPresetFavorite (0));
    ASSERT_TRUE (processor->setUserPresetRating (0, 4));

    EXPECT_EQ (processor->renameCurrentUserPreset ("Lead"), "Lead");
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Lead");
    EXPECT_TRUE (processor->isCurrentPresetFavorite());
    EXPECT_EQ (processor->getFavoriteUserPresetNames(), juce::StringArray ("Lead"));
    EXPECT_EQ (processor->getUserPresetRatings(), juce::Array<int> ({ 4 }));
    EXPECT_EQ (processor->getFavoritesStore().indexOfFavorite (PresetKind::User, "user:Lead.tarvelpreset"), 0);

    // Plain-name entries are moved to the key by the next change.
    const auto ratingsFile = settings / "ratings.xml";
    ratingsFile.replaceWithText (R"(<TarvelPresetRatings><Rating kind="user" name="Lead" value="2"/></TarvelPresetRatings>)");
    (settings / "favorites.xml").replaceWithText (R"(<TarvelFavorites><Favorite kind="user" name="Lead"/></TarvelFavorites>)");
    processor->refreshRatings();
    processor->refreshFavorites();
    EXPECT_EQ (processor->getUserPresetRatings(), juce::Array<int> ({ 2 }));
    EXPECT_TRUE (processor->isCurrentPresetFavorite());

    ASSERT_TRUE (processor->setUserPresetRating (0, 5));
    EXPECT_EQ (processor->getRatingsStore().getRating (PresetKind::User, "user:Lead.tarvelpreset"), 5);
    EXPECT_EQ (processor->getRatingsStore().indexOfRating (PresetKind::User, "Lead"), -1);

    ASSERT_TRUE (processor->toggleUserPresetFavorite (0)); // a favourite only by its plain name: off
    EXPECT_FALSE (processor->isCurrentPresetFavorite());
    EXPECT_EQ (processor->getFavoritesStore().getTree().getNumChildren(), 0);
}

TEST_F (PresetOperations, FactoryFavouritesAndRatingsUseTheirKeys)
{
    EXPECT_EQ (processor->getFactoryPresetRatings().size(), 200);
    EXPECT_EQ (processor->getFactoryPresetRatings().getLast(), 0);

    ASSERT_TRUE (processor->toggleFactoryPresetFavorite (0));
    ASSERT_TRUE (processor->setFactoryPresetRating (0, 9));
    EXPECT_EQ (processor->getFavoriteFactoryPresetNames(), juce::StringArray ("Grand Hall"));
    EXPECT_EQ (processor->getFactoryPresetRatings()[0], 5);
    EXPECT_FALSE (processor->isCurrentPresetFavorite());

    processor->loadFactoryPreset (0);
    EXPECT_TRUE (processor->isCurrentPresetFavorite());
    processor->toggleCurrentPresetFavorite();
    EXPECT_FALSE (processor->isCurrentPresetFavorite());

    // A new processor (once the library is gone with the last one) reads both files back.
    processor->toggleFactoryPresetFavorite (1);
    processor.reset();
    TarvelAudioProcessor second (settings.get());
    EXPECT_EQ (second.getFavoriteFactoryPresetNames(), juce::StringArray (tarvel::getFactoryPresetName (1)));
    EXPECT_EQ (second.getFactoryPresetRatings()[0], 5);
}

TEST_F (PresetOperations, DeletingRemovesTheFileItsMarksAndTheCurrentName)
{
    ASSERT_EQ (processor->saveUserPreset ("Gone"), "Gone");
    ASSERT_EQ (processor->saveUserPreset ("Stays"), "Stays");
    processor->toggleUserPresetFavorite (0);
    processor->setUserPresetRating (0, 3);
    processor->loadUserPreset (0);
    ASSERT_EQ (processor->getCurrentUserPresetName(), "Gone");

    EXPECT_TRUE (processor->deleteCurrentUserPreset());
    EXPECT_TRUE (processor->getCurrentUserPresetName().isEmpty());
    EXPECT_FALSE (userFolder.getChildFile ("Gone.tarvelpreset").exists());
    EXPECT_EQ (processor->getUserPresetStore().getPresetNames(), juce::StringArray ("Stays"));
    EXPECT_EQ (processor->getFavoritesStore().getTree().getNumChildren(), 0);
    EXPECT_EQ (processor->getRatingsStore().getTree().getNumChildren(), 0);
    EXPECT_FALSE (processor->deleteCurrentUserPreset());

    // A file another program removed already: the delete succeeds and its marks go.
    processor->setUserPresetRating (0, 2);
    ASSERT_TRUE (userFolder.getChildFile ("Stays.tarvelpreset").deleteFile());
    EXPECT_TRUE (processor->deleteUserPreset (0));
    EXPECT_EQ (processor->getRatingsStore().getTree().getNumChildren(), 0);
}

TEST_F (PresetOperations, AUserPresetOfAnotherEngineSwitchesThroughTheHandover)
{
    processor->setEngine ("nimbus");
    ASSERT_EQ (processor->saveUserPreset ("Cloud"), "Cloud");
    processor->setEngine ("basilica");
    processor->prepareToPlay (48000.0, 512);

    ASSERT_TRUE (processor->loadUserPreset (0));
    EXPECT_EQ (processor->getCurrentEngineId(), "nimbus");
    EXPECT_EQ (processor->getHandoverState(), tarvel::HandoverState::FadingOut);
    // The switch clears the current preset, and the load then records its own.
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Cloud");
}

TEST (PresetOperationsFiles, UnwritableAndUnreadableFoldersAreReportedAndPruneNothing)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    tarvel::test::TempFolder temp;

    // The settings folder is a file: nothing can be written.
    const auto blocked = temp / "blocked";
    blocked.replaceWithText ("x");
    {
        TarvelAudioProcessor processor (blocked);
        EXPECT_FALSE (processor.toggleFactoryPresetFavorite (0));
        EXPECT_FALSE (processor.setFactoryPresetRating (0, 3));
        EXPECT_TRUE (processor.saveUserPreset ("Pad").isEmpty());
    }

    // The preset folder cannot be made: user favourites and ratings survive the prune.
    const auto settings = temp / "settings";
    settings.createDirectory();
    settings.getChildFile ("Presets").replaceWithText ("x");
    settings.getChildFile ("favorites.xml").replaceWithText (R"(<TarvelFavorites><Favorite kind="user" name="user:Pad.tarvelpreset"/></TarvelFavorites>)");
    settings.getChildFile ("ratings.xml").replaceWithText (R"(<TarvelPresetRatings><Rating kind="user" name="Pad" value="4"/></TarvelPresetRatings>)");
    TarvelAudioProcessor processor (settings);
    EXPECT_EQ (processor.getFavoritesStore().getTree().getNumChildren(), 1);
    EXPECT_EQ (processor.getRatingsStore().getTree().getNumChildren(), 1);
}

namespace
{
// Reads the preset folder as the file system would, except that the listing or chosen files fail.
struct FailingFolderReader : tarvel::PresetFolderReader
{
    bool listingFails = false;
    juce::StringArray unreadableFiles;

    std::optional<juce::Array<juce::File>> listFiles (const juce::File& folder, const juce::String& pattern) const override
    {
        if (listingFails)
            return std::nullopt;
        return PresetFolderReader::listFiles (folder, pattern);
    }

    juce::ValueTree readTree (const juce::File& file) const override
    {
        return unreadableFiles.contains (file.getFileName()) ? juce::ValueTree() : PresetFolderReader::readTree (file);
    }
};
} // namespace

// Favourites and ratings go only with the file of their preset: a folder that cannot be listed prunes
// nothing, and a file that cannot be read (permissions, too large, refused as XML) keeps its marks.
TEST_F (PresetOperations, UnreadablePresetsKeepTheirFavouritesAndRatings)
{
    for (const char* name : { "Pad", "Big", "Doctype", "Gone", "Kept" })
    {
        ASSERT_EQ (processor->saveUserPreset (name), name);
        const int index = processor->getUserPresetStore().indexOfPreset (name);
        ASSERT_TRUE (processor->toggleUserPresetFavorite (index));
        ASSERT_TRUE (processor->setUserPresetRating (index, 4));
    }
    const auto favoritesFile = settings / "favorites.xml", ratingsFile = settings / "ratings.xml";
    const auto favoritesText = favoritesFile.loadFileAsString(), ratingsText = ratingsFile.loadFileAsString();
    auto refresh = [this] {
        processor->getUserPresetStore().rescan();
        processor->refreshFavorites();
        processor->refreshRatings();
    };

    auto reader = std::make_shared<FailingFolderReader>();
    processor->getUserPresetStore().setFolderReader (reader);
    reader->listingFails = true;
    refresh();
    EXPECT_FALSE (processor->getUserPresetStore().lastScanSucceeded());
    EXPECT_EQ (favoritesFile.loadFileAsString(), favoritesText);
    EXPECT_EQ (ratingsFile.loadFileAsString(), ratingsText);

    // One file refused by permissions, one over the size cap, one refused by the XML check; one really gone.
    reader->listingFails = false;
    reader->unreadableFiles.add ("Pad.tarvelpreset");
    std::filesystem::resize_file (userFolder.getChildFile ("Big.tarvelpreset").getFullPathName().toStdString(),
                                  std::uintmax_t (64) << 20);
    userFolder.getChildFile ("Doctype.tarvelpreset").replaceWithText ("<!DOCTYPE x><TarvelPreset presetVersion=\"1\"/>");
    ASSERT_TRUE (userFolder.getChildFile ("Gone.tarvelpreset").deleteFile());
    refresh();
    EXPECT_TRUE (processor->getUserPresetStore().lastScanSucceeded());
    EXPECT_EQ (processor->getUserPresetStore().getPresetNames(), juce::StringArray ("Kept"));

    for (const char* name : { "Pad", "Big", "Doctype", "Kept" })
    {
        const auto key = juce::String ("user:") + name + ".tarvelpreset";
        EXPECT_GE (processor->getFavoritesStore().indexOfFavorite (PresetKind::User, key), 0) << name;
        EXPECT_EQ (processor->getRatingsStore().getRating (PresetKind::User, key), 4) << name;
    }
    EXPECT_EQ (processor->getFavoritesStore().indexOfFavorite (PresetKind::User, "user:Gone.tarvelpreset"), -1);
    EXPECT_EQ (processor->getRatingsStore().indexOfRating (PresetKind::User, "user:Gone.tarvelpreset"), -1);

    // Read back from the files, not only held in memory.
    processor.reset();
    TarvelAudioProcessor second (settings.get());
    EXPECT_EQ (second.getFavoritesStore().getTree().getNumChildren(), 4);
    EXPECT_EQ (second.getRatingsStore().getTree().getNumChildren(), 4);
}

// A setter reports what its own call did, not what an earlier write did: a failed write is taken back,
// and after a mended folder a call whose write works (or that needs none) reports success.
TEST_F (PresetOperations, MarkSettersReportTheirOwnCall)
{
    (settings / "favorites.xml").replaceWithText (R"(<TarvelFavorites><Favorite kind="factory" name="Grand Hall"/></TarvelFavorites>)");
    processor->refreshFavorites();

    // A file where the settings folder was: writes fail, and nothing of them stays.
    ASSERT_TRUE (settings.get().deleteRecursively());
    ASSERT_TRUE (settings.get().replaceWithText ("in the way"));
    EXPECT_FALSE (processor->toggleFactoryPresetFavorite (1));
    EXPECT_FALSE (processor->setFactoryPresetRating (0, 3));
    EXPECT_TRUE (processor->getFavoriteFactoryPresetNames().isEmpty());
    EXPECT_EQ (processor->getFactoryPresetRatings()[0], 0);
    ASSERT_TRUE (settings.get().deleteFile() && settings.get().createDirectory());

    EXPECT_TRUE (processor->toggleFactoryPresetFavorite (1));
    EXPECT_EQ (processor->getFavoriteFactoryPresetNames(), juce::StringArray (tarvel::getFactoryPresetName (1)));
    EXPECT_TRUE (processor->setFactoryPresetRating (0, 3));
    // The same stars again: nothing to write.
    const juce::Time longAgo (2020, 0, 1, 0, 0);
    ASSERT_TRUE ((settings / "ratings.xml").setLastModificationTime (longAgo));
    EXPECT_TRUE (processor->setFactoryPresetRating (0, 3));
    EXPECT_EQ ((settings / "ratings.xml").getLastModificationTime(), longAgo);
}

// Host states and presets hand their values to the parameters by one rule: a value that is not finite
// takes its default, one outside its range the nearer end. What is saved afterwards is what the
// parameters hold.
TEST_F (PresetOperations, StoredValuesFollowOneRuleAndSaveWhatTheParametersHold)
{
    const std::pair<const char*, const char*> stored[] = { { "decay", "1000" }, { "preDelay", "-5" }, { "mix", "nan" } };
    const std::pair<const char*, float> held[] = { { "decay", 20.0f }, { "preDelay", 0.0f }, { "mix", 35.0f } };
    auto expectHeld = [this, &held] (const juce::ValueTree& parameters, const char* where) {
        for (const auto& [id, expected] : held)
        {
            EXPECT_FLOAT_EQ (value (id), expected) << where << " " << id;
            if (parameters.isValid())
                EXPECT_FLOAT_EQ ((float) parameters.getChildWithProperty ("id", id).getProperty ("value"), expected)
                    << where << " " << id;
        }
    };
    auto parametersOf = [] (const juce::XmlElement& xml) {
        return juce::ValueTree::fromXml (xml).getChildWithName ("TarvelParameters");
    };

    // A host state: decay already at its end, so restoring the out-of-range text leaves it unchanged.
    set ("decay", 20.0f);
    set ("preDelay", 0.0f);
    juce::MemoryBlock blob;
    processor->getStateInformation (blob);
    auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    ASSERT_NE (xml, nullptr);
    for (const auto& [id, text] : stored)
        for (auto* param : xml->getChildByName ("TarvelParameters")->getChildIterator())
            if (param->getStringAttribute ("id") == id)
                param->setAttribute ("value", text);
    juce::AudioProcessor::copyXmlToBinary (*xml, blob);
    processor->setStateInformation (blob.getData(), (int) blob.getSize());

    juce::MemoryBlock saved;
    processor->getStateInformation (saved);
    const auto savedState = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
    ASSERT_NE (savedState, nullptr);
    expectHeld (parametersOf (*savedState), "host state");

    ASSERT_EQ (processor->saveUserPreset ("Saved"), "Saved");
    const auto presetFile = userFolder.getChildFile ("Saved.tarvelpreset");
    expectHeld (tarvel::loadTreeFromFile (presetFile).getChildWithName ("TarvelParameters"), "saved preset");
    set ("decay", 3.0f);
    ASSERT_TRUE (processor->loadUserPreset (processor->getUserPresetStore().indexOfPreset ("Saved")));
    expectHeld ({}, "loaded preset");

    // A preset file with the same values loads by the same rule.
    set ("decay", 3.0f);
    writeUserPreset ("hand.tarvelpreset", R"(<TarvelPreset presetVersion="1" name="Hand"><TarvelParameters>
        <PARAM id="decay" value="1000"/><PARAM id="preDelay" value="-5"/><PARAM id="mix" value="nan"/></TarvelParameters></TarvelPreset>)");
    ASSERT_TRUE (processor->loadUserPreset (processor->getUserPresetStore().indexOfPreset ("Hand")));
    expectHeld (processor->getParameterState().copyState(), "preset file");
}

// A preset folder that is away for a while (a drive not yet mounted, a profile not yet synced) proves
// nothing about the presets in it: a scan that had to create the folder, or that finds it empty, prunes
// no user favourite or rating, also when the legacy presets are copied into the new folder.
TEST (PresetOperationsFiles, AFolderAwayForAWhileKeepsEveryUserMark)
{
    juce::ScopedJuceInitialiser_GUI messageThread;

    const struct
    {
        const char* name;
        bool removeFolder, legacyPresets;
    } cases[] = {
        { "folder moved away", true, false },
        { "folder moved away, legacy presets present", true, true },
        { "folder emptied", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        tarvel::test::TempFolder settings;
        const auto folder = tarvel::getUserPresetFolder (settings.get());
        const auto away = settings / "away";
        {
            TarvelAudioProcessor processor (settings.get());
            ASSERT_EQ (processor.saveUserPreset ("Mine"), "Mine");
            ASSERT_TRUE (processor.toggleUserPresetFavorite (0));
            ASSERT_TRUE (processor.setUserPresetRating (0, 4));
        }
        if (c.legacyPresets)
            tarvel::writeTreeToFile (folder.getParentDirectory().getChildFile ("Old.tarvelpreset"),
                                     tarvel::createPresetFileTree ("Old", "basilica", juce::ValueTree ("TarvelParameters")));

        if (c.removeFolder)
            ASSERT_TRUE (folder.moveFileTo (away));
        else
        {
            away.createDirectory();
            for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*.tarvelpreset"))
                ASSERT_TRUE (file.moveFileTo (away.getChildFile (file.getFileName())));
        }

        {
            // Started while the folder is away, then scanned again (an opened browser).
            TarvelAudioProcessor processor (settings.get());
            processor.getUserPresetStore().rescan();
            processor.refreshFavorites();
            processor.refreshRatings();
            EXPECT_TRUE (processor.getFavoriteUserPresetNames().isEmpty());
        }

        // The folder is back.
        if (c.removeFolder)
        {
            ASSERT_TRUE (folder.deleteRecursively());
            ASSERT_TRUE (away.moveFileTo (folder));
        }
        else
            for (const auto& file : away.findChildFiles (juce::File::findFiles, false, "*.tarvelpreset"))
                ASSERT_TRUE (file.moveFileTo (folder.getChildFile (file.getFileName())));

        TarvelAudioProcessor processor (settings.get());
        const int mine = processor.getUserPresetStore().indexOfPreset ("Mine");
        ASSERT_GE (mine, 0);
        EXPECT_TRUE (processor.getFavoriteUserPresetNames().contains ("Mine"));
        EXPECT_EQ (processor.getUserPresetRatings()[mine], 4);
    }
}

// Marks kept while the folder proved nothing never go to another preset: one saved, or renamed, under
// the name and file of a preset that is gone starts without them.
TEST (PresetOperationsFiles, MarksOfAPresetThatIsGoneNeverReachANewOne)
{
    juce::ScopedJuceInitialiser_GUI messageThread;
    tarvel::test::TempFolder settings;
    TarvelAudioProcessor processor (settings.get());
    ASSERT_EQ (processor.saveUserPreset ("Mine"), "Mine");
    ASSERT_TRUE (processor.toggleUserPresetFavorite (0));
    ASSERT_TRUE (processor.setUserPresetRating (0, 4));

    // Removed by another program: the empty folder keeps the marks, and shows none of them.
    ASSERT_TRUE (processor.getUserPresetStore().getPresetFile (0).deleteFile());
    processor.getUserPresetStore().rescan();
    processor.refreshFavorites();
    processor.refreshRatings();
    EXPECT_TRUE (processor.getFavoriteUserPresetNames().isEmpty());
    EXPECT_TRUE (processor.getUserPresetRatings().isEmpty());

    ASSERT_EQ (processor.saveUserPreset ("Mine"), "Mine");
    EXPECT_TRUE (processor.getFavoriteUserPresetNames().isEmpty());
    EXPECT_EQ (processor.getUserPresetRatings(), juce::Array<int> ({ 0 }));

    // The same for a rename onto a name whose marks were left behind.
    ASSERT_TRUE (processor.toggleUserPresetFavorite (0));
    ASSERT_TRUE (processor.getUserPresetStore().getPresetFile (0).deleteFile());
    processor.getUserPresetStore().rescan();
    ASSERT_EQ (processor.saveUserPreset ("Other"), "Other");
    ASSERT_EQ (processor.renameCurrentUserPreset ("Mine"), "Mine");
    EXPECT_TRUE (processor.getFavoriteUserPresetNames().isEmpty());
}

// The user lists the editor asks for after every change are kept between changes: each kind of change
// of the marks or of the presets, made through the processor, on disk or to a store's tree from
// outside, shows in the next lists.
TEST_F (PresetOperations, KeptUserListsFollowEveryChangeOfMarksAndPresets)
{
    const auto expectListsAsTheStoresSay = [this] (const char* step)
    {
        SCOPED_TRACE (step);
        const auto& store = processor->getUserPresetStore();
        const auto& favourites = processor->getFavoritesStore();
        const auto& ratings = processor->getRatingsStore();
        juce::StringArray favouriteNames, engines;
        juce::Array<int> stars;
        for (int i = 0; i < store.getNumPresets(); ++i)
        {
            const auto name = store.getPresetName (i), key = store.getPresetKey (name);
            if (favourites.indexOfFavorite (PresetKind::User, key) >= 0 || favourites.indexOfFavorite (PresetKind::User, name) >= 0)
                favouriteNames.add (name);
            const int byKey = ratings.getRating (PresetKind::User, key);
            stars.add (byKey >= 1 ? byKey : ratings.getRating (PresetKind::User, name));
            engines.add (store.getPresetEngines()[i].isNotEmpty() ? store.getPresetEngines()[i] : juce::String ("basilica"));
        }
        EXPECT_EQ (processor->getFavoriteUserPresetNames(), favouriteNames);
        EXPECT_EQ (processor->getUserPresetRatings(), stars);
        EXPECT_EQ (processor->getUserPresetInfos(), engines);
    };

    for (const char* name : { "Air", "Bloom", "Cave" })
        ASSERT_EQ (processor->saveUserPreset (name), name);
    expectListsAsTheStoresSay ("saved");

    ASSERT_TRUE (processor->setUserPresetRating (1, 4));
    expectListsAsTheStoresSay ("rated");
    ASSERT_TRUE (processor->toggleUserPresetFavorite (2));
    expectListsAsTheStoresSay ("marked");
    ASSERT_TRUE (processor->setUserPresetRating (1, 2));
    ASSERT_TRUE (processor->toggleUserPresetFavorite (0));
    expectListsAsTheStoresSay ("rated and marked again");

    processor->loadUserPreset (1);
    ASSERT_EQ (processor->renameCurrentUserPreset ("Alpha"), "Alpha");
    expectListsAsTheStoresSay ("renamed");

    auto ratingsTree = processor->getRatingsStore().getTree();
    ratingsTree.getChild (0).setProperty ("value", 5, nullptr);
    auto favouritesTree = processor->getFavoritesStore().getTree();
    favouritesTree.removeAllChildren (nullptr);
    expectListsAsTheStoresSay ("trees changed from outside");

    juce::Thread::sleep (5);
    (settings / "ratings.xml").replaceWithText (R"(<TarvelPresetRatings><Rating kind="user" name="Cave" value="3"/></TarvelPresetRatings>)");
    (settings / "favorites.xml").replaceWithText (R"(<TarvelFavorites><Favorite kind="user" name="user:Air.tarvelpreset"/></TarvelFavorites>)");
    processor->refreshRatings();
    processor->refreshFavorites();
    expectListsAsTheStoresSay ("files written by another program");

    writeUserPreset ("Zed.tarvelpreset", tarvel::createPresetFileTree ("Zed", "coil", juce::ValueTree ("TarvelParameters")).toXmlString());
    expectListsAsTheStoresSay ("a preset added on disk");
    ASSERT_TRUE (processor->deleteUserPreset (0));
    expectListsAsTheStoresSay ("deleted");
}

// A read-only preset file is never replaced, renamed or deleted; the failures say so, and it stays as
// it was, listed and loadable.
TEST_F (PresetOperations, AReadOnlyPresetFileIsLeftAlone)
{
    ASSERT_EQ (processor->saveUserPreset ("Fixed"), "Fixed");
    const auto file = userFolder.getChildFile ("Fixed.tarvelpreset");
    const auto text = file.loadFileAsString();
    ASSERT_TRUE (file.setReadOnly (true));
    set (tarvel::ParamIDs::mix, 12.0f);

    EXPECT_FALSE (processor->overwriteUserPreset ("Fixed"));
    EXPECT_EQ (processor->renameCurrentUserPreset ("Moved"), juce::String());
    EXPECT_FALSE (processor->deleteCurrentUserPreset());
    EXPECT_FALSE (processor->deleteUserPreset (processor->getUserPresetStore().indexOfPreset ("Fixed")));

    EXPECT_EQ (file.loadFileAsString(), text);
    EXPECT_EQ (processor->getUserPresetStore().getPresetNames(), juce::StringArray ("Fixed"));
    EXPECT_EQ (processor->getCurrentUserPresetName(), "Fixed");
    EXPECT_TRUE (processor->loadUserPreset (0));
    EXPECT_TRUE (file.setReadOnly (false));
}

// A favourite written twice into the file (by hand, or by an older version) goes with one click.
TEST_F (PresetOperations, ADuplicatedFavouriteGoesWithOneClick)
{
    ASSERT_EQ (processor->saveUserPreset ("Twice"), "Twice");
    (settings / "favorites.xml").replaceWithText (R"(<TarvelFavorites>
  <Favorite kind="user" name="user:Twice.tarvelpreset"/>
  <Favorite kind="user" name="Twice"/>
  <Favorite kind="user" name="user:Twice.tarvelpreset"/>
</TarvelFavorites>)");
    processor->refreshFavorites();
    ASSERT_TRUE (processor->isCurrentPresetFavorite());

    EXPECT_TRUE (processor->toggleUserPresetFavorite (0));
    EXPECT_FALSE (processor->isCurrentPresetFavorite());
    EXPECT_TRUE (processor->getFavoriteUserPresetNames().isEmpty());
    processor.reset();
    TarvelAudioProcessor again (settings.get());
    EXPECT_EQ (again.getFavoritesStore().getTree().getNumChildren(), 0);
}

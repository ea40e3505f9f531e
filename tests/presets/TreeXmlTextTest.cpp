/*
 * Checks that tarvel::appendTreeXmlText and tarvel::writeTreeXmlFile give exactly the text and
 * file bytes that the framework's own createXml()->toString() and writeTo give. storeTrees builds
 * the sample trees with entry, shaped like stored ratings and favourites. Each sample is compared
 * byte for byte, first as a string and then as a written file. Further cases check that a binary
 * property is handed to the framework's writer, and that a write into a missing folder fails
 * without leaving a file.
 */
#include "presets/TreeXmlText.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
// Builds a tree of the given type and sets each property in list order, with no undo manager.
juce::ValueTree entry (const char* type, std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    juce::ValueTree tree (type);
    for (const auto& [name, value] : properties)
        tree.setProperty (name, value, nullptr);
    return tree;
}

juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Stores as they come: written by this program (int values), read back from a file (text values), or
// edited by hand (other attributes, nested elements, characters that need references).
std::vector<juce::ValueTree> storeTrees()
{
    std::vector<juce::ValueTree> trees;
    trees.push_back (juce::ValueTree ("TarvelFavorites"));

    juce::ValueTree ratings ("TarvelPresetRatings");
    ratings.appendChild (entry ("Rating", { { "kind", "factory" }, { "name", "factory:basilica:Grand Hall" }, { "value", 5 } }), nullptr);
    ratings.appendChild (entry ("Rating", { { "kind", "user" }, { "name", "user:Pad.tarvelpreset" }, { "value", "3" } }), nullptr);
    ratings.appendChild (entry ("Rating", { { "kind", "user" }, { "name", "user:A much longer preset name that wraps.tarvelpreset" }, { "value", 2 } }), nullptr);
    // Mixes value kinds beyond int and text: a double and a bool, whose text forms must match the
    // framework's.
    ratings.appendChild (entry ("Rating", { { "kind", "user" }, { "name", "x" }, { "value", 1.5 }, { "flag", true } }), nullptr);
    trees.push_back (ratings);

    juce::ValueTree favourites ("TarvelFavorites");
    // The name is decoded from UTF-8 bytes, so the writer meets characters beyond ASCII, one of
    // them four bytes long.
    favourites.appendChild (entry ("Favorite", { { "kind", "user" }, { "name", utf8 ("user:\xe6\xae\x8b\xe9\x9f\xbf \xc3\x89" "cho \xf0\x9f\x8e\xb9.tarvelpreset") } }), nullptr);
    favourites.appendChild (entry ("Favorite", { { "kind", "user" }, { "name", "Quotes \" & <tags> 'and' tabs\there\r\nnew line ^`" } }), nullptr);
    // An empty kind and a null String must both come out as the framework writes them.
    favourites.appendChild (entry ("Favorite", { { "kind", "" }, { "name", juce::String() } }), nullptr);
    favourites.appendChild (entry ("Favorite", {}), nullptr);
    favourites.appendChild (entry ("Favorite", { { "a", "1234567890123456789012345678901234567890" }, { "b", "12345678901234567890" },
                                                 { "c", "1234567890123456789012345678901234567890123456789012345678901234" }, { "d", "" } }), nullptr);
    auto nested = entry ("Favorite", { { "kind", "user" } });
    nested.appendChild (entry ("Note", { { "text", "inside" } }), nullptr);
    nested.appendChild (juce::ValueTree ("Empty"), nullptr);
    favourites.appendChild (nested, nullptr);
    // Set on the root after its children were appended, so the root holds attributes and child
    // elements at once.
    favourites.setProperty ("version", 2, nullptr);
    trees.push_back (favourites);
    return trees;
}
} // namespace

TEST (TreeXmlText, GivesTheFrameworkWritersBytes)
{
    for (const auto& tree : storeTrees())
    {
        std::string text;
        // A true result means the function wrote the text itself; the false case is checked in
        // LeavesBinaryPropertiesToTheFramework.
        ASSERT_TRUE (tarvel::appendTreeXmlText (tree, text));
        const auto expected = tree.createXml()->toString();
        EXPECT_EQ (text, expected.toStdString()) << expected;
    }
}

TEST (TreeXmlText, WritesTheFileTheFrameworkWould)
{
    tarvel::test::TempFolder temp;
    int n = 0;
    for (const auto& tree : storeTrees())
    {
        const auto ours = temp / ("ours" + juce::String (n) + ".xml");
        const auto framework = temp / ("framework" + juce::String (n++) + ".xml");
        // The file first holds longer text, so a write that left the old tail behind would fail
        // the byte comparison.
        ASSERT_TRUE (ours.replaceWithText ("older and longer content that the write replaces whole"));
        ASSERT_TRUE (tarvel::writeTreeXmlFile (tree, ours));
        ASSERT_TRUE (tree.createXml()->writeTo (framework));

        juce::MemoryBlock a, b;
        ASSERT_TRUE (ours.loadFileAsData (a) && framework.loadFileAsData (b));
        EXPECT_EQ (a, b);
    }
    // Nothing left beside the files (the temporary sibling is moved into place).
    EXPECT_EQ (temp.get().getNumberOfChildFiles (juce::File::findFiles), 2 * n);
}

TEST (TreeXmlText, LeavesBinaryPropertiesToTheFramework)
{
    tarvel::test::TempFolder temp;
    auto tree = entry ("TarvelFavorites", { { "blob", juce::var (juce::MemoryBlock ("ab", 2)) } });
    std::string text;
    // A MemoryBlock value makes the text writer refuse and leave the string untouched, while the
    // file writer below still produces the framework's output.
    EXPECT_FALSE (tarvel::appendTreeXmlText (tree, text));
    EXPECT_TRUE (text.empty());

    const auto file = temp / "favorites.xml";
    ASSERT_TRUE (tarvel::writeTreeXmlFile (tree, file));
    EXPECT_EQ (file.loadFileAsString(), tree.createXml()->toString());
}

TEST (TreeXmlText, FailsWhereTheFolderCannotBeWritten)
{
    tarvel::test::TempFolder temp;
    // The folder "missing" is never created, so the write must fail and no file may appear.
    const auto file = temp.get().getChildFile ("missing").getChildFile ("favorites.xml");
    EXPECT_FALSE (tarvel::writeTreeXmlFile (juce::ValueTree ("TarvelFavorites"), file));
    EXPECT_FALSE (file.exists());
}

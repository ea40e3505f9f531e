/*
 * Checks presetNameProblem two ways: against a table of names, and against every ASCII character
 * placed between two letters. Each result is compared as exact message text, and an empty string
 * means the name is accepted. Both tests spell out the same reserved-character message, so
 * changing its wording means changing both.
 */
#include "ui/editor/browser/PresetNameCheck.h"

#include <gtest/gtest.h>

TEST (PresetNameCheck, AcceptsPlainNamesAndExplainsEveryRejection)
{
    const juce::String characters = "Use a name without / \\ : * ? \" < > |";
    struct Case
    {
        juce::String name, problem;
    };
    // The table shows the order of the checks. Whitespace-only names get the empty-name message. A
    // reserved or control character anywhere wins over a leading dot, so "../up" gets the
    // character message while ".." gets the dot message. Trailing dots, as in "a.b.", pass.
    const Case cases[] = {
        { "Long Hall", {} },
        { "Hall #2 (wide) & more", {} },
        { "a.b.", {} },
        { juce::String::fromUTF8 ("Kathedrale \xc3\xa4"), {} },
        { "", "Enter a preset name." },
        { "   ", "Enter a preset name." },
        { "../up", characters },
        { "a\\b", characters },
        { "C:", characters },
        { "tab\there", characters },
        { "new\nline", characters },
        { "quote\"", characters },
        { "pipe|", characters },
        { ".hidden", "Use a name that does not start with a dot." },
        { "..", "Use a name that does not start with a dot." },
    };
    for (const auto& c : cases)
        EXPECT_EQ (tarvel::presetNameProblem (c.name), c.problem) << c.name;
}

// Every character of the first 128 in the middle of a name: the control characters, DEL and the nine
// characters the message lists are refused, every other one passes; so do characters beyond ASCII.
TEST (PresetNameCheck, RefusesExactlyTheControlAndReservedCharacters)
{
    const juce::String message = "Use a name without / \\ : * ? \" < > |";
    const juce::String reserved = "/\\:*?\"<>|";
    struct Row
    {
        juce::juce_wchar character;
        bool refused;
    };
    std::vector<Row> rows;
    for (juce::juce_wchar c = 1; c < 128; ++c)
        rows.push_back ({ c, c < 32 || c == 127 || reserved.containsChar (c) });
    for (const juce::juce_wchar c : { 0xa0, 0xe4, 0x2044, 0x2215, 0xff0f, 0x1f3b5 })
        rows.push_back ({ c, false });

    for (const auto& row : rows)
    {
        // Wrapping the character in "a" and "b" keeps it off both ends. A '.' then cannot count as
        // a leading dot, and a space cannot be trimmed into an empty name.
        const auto name = "a" + juce::String::charToString (row.character) + "b";
        EXPECT_EQ (tarvel::presetNameProblem (name), row.refused ? message : juce::String()) << (int) row.character;
    }
}

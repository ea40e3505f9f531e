#include "ui/editor/browser/PresetNameCheck.h"

#include <gtest/gtest.h>

TEST (PresetNameCheck, AcceptsPlainNamesAndExplainsEveryRejection)
{
    const juce::String characters = "Use a name without / \\ : * ? \" < > |";
    struct Case
    {
        juce::String name, problem;
    };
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

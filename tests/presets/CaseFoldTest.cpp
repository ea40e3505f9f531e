#include "presets/CaseFold.h"

#include <gtest/gtest.h>

#include <clocale>

// The same folding in every locale: pairs of the scripts preset names are written in fold together.
TEST (CaseFold, FoldsLatinGreekAndCyrillicTheSameInEveryLocale)
{
    const struct
    {
        const char* upper;
        const char* lower;
    } pairs[] = {
        { "ABC XYZ 09", "abc xyz 09" },
        { "\xc3\x89" "CHO \xc3\x80\xc3\x9e", "\xc3\xa9" "cho \xc3\xa0\xc3\xbe" },      // ÉCHO ÀÞ
        { "\xc3\x97\xc3\x9f\xc3\xbf", "\xc3\x97\xc3\x9f\xc3\xbf" },                 // × ß ÿ stay
        { "\xc5\x81\xc3\x93" "D\xc5\xb9", "\xc5\x82\xc3\xb3" "d\xc5\xba" },               // ŁÓDŹ
        { "\xc4\xb0\xc5\xb8", "i\xc3\xbf" },                                          // İŸ
        { "\xce\x91\xce\x8a\xce\x98\xce\xa3", "\xce\xb1\xce\xaf\xce\xb8\xcf\x83" },  // ΑΊΘΣ
        { "\xcf\x82", "\xcf\x83" },                                                   // final sigma
        { "\xd0\x97\xd0\x90\xd0\x9b \xd0\x81\xd0\x8f", "\xd0\xb7\xd0\xb0\xd0\xbb \xd1\x91\xd1\x9f" }, // ЗАЛ ЁЏ
        { "\xd1\xa0\xd2\x90", "\xd1\xa1\xd2\x91" },                                   // Ѡ Ґ
        { "\xe6\xae\x8b\xe9\x9f\xbf", "\xe6\xae\x8b\xe9\x9f\xbf" },                   // 残響 stays
    };

    const juce::String previous (std::setlocale (LC_ALL, nullptr));
    for (const char* locale : { "C", "C.UTF-8" })
    {
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;
        for (const auto& p : pairs)
        {
            const auto upper = juce::String::fromUTF8 (p.upper), lower = juce::String::fromUTF8 (p.lower);
            SCOPED_TRACE (juce::String (locale) + ": " + upper);
            EXPECT_EQ (tarvel::foldCase (upper), lower);
            EXPECT_EQ (tarvel::foldCase (lower), lower);
        }
    }
    std::setlocale (LC_ALL, previous.toRawUTF8());
}

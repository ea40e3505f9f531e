/*
 * Checks foldCase and equalsFolded against fixed expectations: whole UTF-8 strings folded under
 * two C locales, and single code points at the first and last letter of each folded range together
 * with their neighbours just outside it. Each expectation is checked both ways: the capital must
 * fold to the expected small form, and the small form must fold to itself, so a fold that is not
 * idempotent fails. The locale test changes the process-wide C locale and restores it at the end,
 * so it must not run alongside other code that reads the locale.
 */
#include "presets/CaseFold.h"

#include <gtest/gtest.h>

#include <clocale>

// The same folding in every locale: pairs of the scripts preset names are written in fold together.
TEST (CaseFold, FoldsLatinGreekAndCyrillicTheSameInEveryLocale)
{
    // Each pair holds UTF-8 bytes: upper is the input and lower is the exact expected fold. In
    // rows where both are the same, the characters must come back unchanged.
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

    // Copied into a juce::String before the loop, because setlocale changes state shared by the
    // whole process and a later call may overwrite the buffer it returned. Passing nullptr only
    // queries the locale.
    const juce::String previous (std::setlocale (LC_ALL, nullptr));
    for (const char* locale : { "C", "C.UTF-8" })
    {
        // A locale the system lacks is skipped rather than failed, so on a machine without C.UTF-8
        // only the C run takes place.
        if (std::setlocale (LC_ALL, locale) == nullptr)
            continue;
        for (const auto& p : pairs)
        {
            // Built with fromUTF8 so the bytes are decoded as UTF-8 whatever locale is active.
            const auto upper = juce::String::fromUTF8 (p.upper), lower = juce::String::fromUTF8 (p.lower);
            SCOPED_TRACE (juce::String (locale) + ": " + upper);
            EXPECT_EQ (tarvel::foldCase (upper), lower);
            // Folding the already folded string must give it back unchanged.
            EXPECT_EQ (tarvel::foldCase (lower), lower);
        }
    }
    // Restored even if expectations failed, since EXPECT_EQ does not leave the test early.
    std::setlocale (LC_ALL, previous.toRawUTF8());
}

// The first and the last capital of every folded range fold onto their small letters, the small
// letters stay, and the characters just outside a range are left alone.
TEST (CaseFold, EveryFoldedRangeFoldsFromItsFirstToItsLastLetter)
{
    // c is the input code point, folded the expected result, and what a label shown in the trace
    // when a check fails.
    const struct
    {
        juce::juce_wchar c, folded;
        const char* what;
    } cases[] = {
        { 0x41, 0x61, "A" }, { 0x5a, 0x7a, "Z" }, { 0x40, 0x40, "@" }, { 0x5b, 0x5b, "[" },
        { 0xc0, 0xe0, "A grave" }, { 0xde, 0xfe, "Thorn" }, { 0xbf, 0xbf, "inverted question mark" },
        { 0xd7, 0xd7, "multiplication sign" }, { 0xdf, 0xdf, "sharp s" },
        { 0x100, 0x101, "A macron" }, { 0x12e, 0x12f, "I ogonek" }, { 0x132, 0x133, "IJ" }, { 0x136, 0x137, "K cedilla" },
        { 0x138, 0x138, "kra" }, { 0x139, 0x13a, "L acute" }, { 0x147, 0x148, "N caron" }, { 0x149, 0x149, "'n" },
        { 0x14a, 0x14b, "Eng" }, { 0x176, 0x177, "Y circumflex" }, { 0x179, 0x17a, "Z acute" }, { 0x17d, 0x17e, "Z caron" },
        { 0x130, 0x69, "I dot above" }, { 0x178, 0xff, "Y diaeresis" }, { 0x17f, 0x73, "long s" },
        { 0x386, 0x3ac, "Alpha tonos" }, { 0x388, 0x3ad, "Epsilon tonos" }, { 0x38a, 0x3af, "Iota tonos" },
        { 0x38c, 0x3cc, "Omicron tonos" }, { 0x38e, 0x3cd, "Upsilon tonos" }, { 0x38f, 0x3ce, "Omega tonos" },
        { 0x391, 0x3b1, "Alpha" }, { 0x3a9, 0x3c9, "Omega" }, { 0x3ab, 0x3cb, "Upsilon dialytika" },
        { 0x3a2, 0x3a2, "unassigned between Rho and Sigma" }, { 0x3c2, 0x3c3, "final sigma" },
        { 0x3d8, 0x3d9, "archaic Koppa" }, { 0x3ee, 0x3ef, "Coptic Dei" }, { 0x3d7, 0x3d7, "kai symbol" },
        { 0x400, 0x450, "Ie grave" }, { 0x40f, 0x45f, "Dzhe" }, { 0x410, 0x430, "Cyrillic A" }, { 0x42f, 0x44f, "Ya" },
        { 0x460, 0x461, "Cyrillic Omega" }, { 0x480, 0x481, "Cyrillic Koppa" }, { 0x482, 0x482, "thousands sign" },
        { 0x48a, 0x48b, "short I with tail" }, { 0x4be, 0x4bf, "Abkhasian Che with descender" },
        { 0x4c0, 0x4cf, "Palochka" }, { 0x4c1, 0x4c2, "Zhe breve" }, { 0x4cd, 0x4ce, "Em with tail" },
        { 0x4d0, 0x4d1, "A breve" }, { 0x52e, 0x52f, "El with descender" }, { 0x530, 0x530, "unassigned" },
        { 0x531, 0x561, "Ayb" }, { 0x556, 0x586, "Feh" }, { 0x557, 0x557, "unassigned" },
        { 0x1e00, 0x1e01, "A ring below" }, { 0x1e94, 0x1e95, "Z line below" }, { 0x1e96, 0x1e96, "h line below" },
        { 0x1e9e, 0xdf, "capital sharp s" }, { 0x1ea0, 0x1ea1, "A dot below" }, { 0x1efe, 0x1eff, "Y loop" },
        { 0x1f00, 0x1f00, "alpha psili" },
        { 0xff21, 0xff41, "full-width A" }, { 0xff3a, 0xff5a, "full-width Z" }, { 0xff20, 0xff20, "full-width @" },
        { 0xff3b, 0xff3b, "full-width [" },
    };
    // For a row where c equals folded, both checks assert that the character stays as it is.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // For example, 0x41 must give 0x61, while 0x40 and 0x5b, just below and above the 0x41 to
        // 0x5a range, come back unchanged.
        EXPECT_EQ (tarvel::foldCase (c.c), c.folded);
        EXPECT_EQ (tarvel::foldCase (c.folded), c.folded) << "a small letter stays";
    }
    // Through the text functions too: a name and its capitals are the same name.
    EXPECT_TRUE (tarvel::equalsFolded (juce::String::fromUTF8 ("\xd0\xaf\xd0\x90 \xce\xa9 \xc3\x80"),   // ЯА Ω À
                                       juce::String::fromUTF8 ("\xd1\x8f\xd0\xb0 \xcf\x89 \xc3\xa0"))); // яа ω à
    // A negative case: two different capitals of one block must stay unequal after both are
    // folded.
    EXPECT_FALSE (tarvel::equalsFolded (juce::String::fromUTF8 ("\xd0\xaf"), juce::String::fromUTF8 ("\xd0\xaa"))); // Я, Ъ
}

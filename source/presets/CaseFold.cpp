#include "presets/CaseFold.h"

#include <vector>

namespace tarvel
{
namespace
{
// In these ranges the capital letters stand at the even code points and their small letters follow.
constexpr bool isEvenUpperPair (juce::juce_wchar c) noexcept
{
    return (c >= 0x0100 && c <= 0x012f) || (c >= 0x0132 && c <= 0x0137) || (c >= 0x014a && c <= 0x0177)
        || (c >= 0x03d8 && c <= 0x03ef) || (c >= 0x0460 && c <= 0x0481) || (c >= 0x048a && c <= 0x04bf)
        || (c >= 0x04d0 && c <= 0x052f) || (c >= 0x1e00 && c <= 0x1e95) || (c >= 0x1ea0 && c <= 0x1eff);
}

// And in these the capitals stand at the odd code points.
constexpr bool isOddUpperPair (juce::juce_wchar c) noexcept
{
    return (c >= 0x0139 && c <= 0x0148) || (c >= 0x0179 && c <= 0x017e) || (c >= 0x04c1 && c <= 0x04ce);
}
} // namespace

juce::juce_wchar foldCase (juce::juce_wchar c) noexcept
{
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + 0x20 : c;

    // Latin-1: À..Þ but the multiplication sign; ß, ÿ and the rest are small already.
    if (c >= 0xc0 && c <= 0xde && c != 0xd7)
        return c + 0x20;
    if (c < 0x100)
        return c;

    if (isEvenUpperPair (c))
        return (c & 1) == 0 ? c + 1 : c;
    if (isOddUpperPair (c))
        return (c & 1) == 1 ? c + 1 : c;

    switch (c)
    {
        case 0x0130: return 'i';    // İ
        case 0x0178: return 0x00ff; // Ÿ
        case 0x017f: return 's';    // ſ
        case 0x0386: return 0x03ac; // Ά
        case 0x038c: return 0x03cc; // Ό
        case 0x038e: return 0x03cd; // Ύ
        case 0x038f: return 0x03ce; // Ώ
        case 0x03c2: return 0x03c3; // final sigma
        case 0x1e9e: return 0x00df; // ẞ
        case 0x04c0: return 0x04cf; // Ӏ
        default: break;
    }

    if (c >= 0x0388 && c <= 0x038a) return c + 0x25;                 // Έ Ή Ί
    if (c >= 0x0391 && c <= 0x03ab && c != 0x03a2) return c + 0x20;  // Greek capitals
    if (c >= 0x0400 && c <= 0x040f) return c + 0x50;                 // Ѐ..Џ
    if (c >= 0x0410 && c <= 0x042f) return c + 0x20;                 // А..Я
    if (c >= 0x0531 && c <= 0x0556) return c + 0x30;                 // Armenian
    if (c >= 0xff21 && c <= 0xff3a) return c + 0x20;                 // full-width A..Z
    return c;
}

juce::String foldCase (const juce::String& text)
{
    std::vector<juce::juce_wchar> folded;
    folded.reserve ((size_t) text.length() + 1);
    bool changed = false;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        folded.push_back (foldCase (c));
        changed = changed || folded.back() != c;
    }
    if (! changed)
        return text;
    folded.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (folded.data()));
}

bool containsFolded (const juce::String& text, const juce::String& part)
{
    return part.isEmpty() || foldCase (text).contains (foldCase (part));
}

bool equalsFolded (const juce::String& a, const juce::String& b)
{
    return foldCase (a) == foldCase (b);
}
} // namespace tarvel

#pragma once

#include <juce_core/juce_core.h>

#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tarvel
{
// Hashes and compares texts by their UTF-8 bytes: equal texts have equal bytes, and reading bytes is
// quicker than decoding characters.
struct TextHash
{
    size_t operator() (const juce::String& text) const noexcept
    {
        return std::hash<std::string_view>() (std::string_view (text.toRawUTF8()));
    }
};

struct TextEqual
{
    bool operator() (const juce::String& a, const juce::String& b) const noexcept
    {
        return a.getCharPointer() == b.getCharPointer() || std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0;
    }
};

using TextSet = std::unordered_set<juce::String, TextHash, TextEqual>;

template <typename Value>
using TextMap = std::unordered_map<juce::String, Value, TextHash, TextEqual>;

inline TextSet makeTextSet (const juce::StringArray& texts)
{
    TextSet set ((size_t) texts.size());
    for (const auto& text : texts)
        set.insert (text);
    return set;
}
} // namespace tarvel

#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

namespace tarvel::test
{
// Damages a valid state blob the ways a broken file or a hostile one would: flipped bytes, cuts,
// runs copied elsewhere, planted tokens and rewritten length fields, one to three of them.
class BlobMutator
{
public:
    explicit BlobMutator (std::uint32_t seed) : random (seed) {}

    std::string mutate (const juce::MemoryBlock& valid)
    {
        static const char* const tokens[] = { "nan", "inf", "-", "1e999", "&#x", "&#", "&", "<", "</", ">", "/>",
                                              "\"", "'", "\xff", "\xe2\x82", "<a>", "<!DOCTYPE", "<!--",
                                              "TarvelState", "TarvelParameters", "|", "PARAM", " value=\"nan\"",
                                              "stateVersion=\"-2147483648\"", "\0" };
        // Of 20: 7 flips, 2 cuts, 3 splices, 5 tokens, 3 length rewrites.
        static constexpr int kinds[20] = { 0, 0, 0, 0, 0, 0, 0, 1, 1, 2, 2, 2, 3, 3, 3, 3, 3, 4, 4, 4 };

        std::string bytes (static_cast<const char*> (valid.getData()), valid.getSize());
        for (int edits = 1 + (int) pick (3); --edits >= 0;)
        {
            switch (kinds[pick (20)])
            {
                case 0:
                    if (! bytes.empty())
                        bytes[pick (bytes.size())] ^= (char) (1 + pick (255));
                    break;
                case 1:
                    bytes.resize (pick (bytes.size() + 1));
                    break;
                case 2:
                {
                    const auto from = pick (bytes.size()), to = pick (bytes.size());
                    const auto length = std::min ({ pick (64) + 1, bytes.size() - from, bytes.size() - to });
                    bytes.replace (to, length, bytes.substr (from, length));
                    break;
                }
                case 3:
                {
                    const auto* token = tokens[pick (std::size (tokens))];
                    bytes.insert (pick (bytes.size() + 1), token, std::max<size_t> (std::strlen (token), 1));
                    break;
                }
                default:
                    if (bytes.size() >= 8)
                    {
                        const juce::uint32 lengths[] = { 0, 1, 0x7fffffff, 0x80000000, 0xffffffff,
                                                         (juce::uint32) bytes.size() - 9, (juce::uint32) pick (bytes.size()) };
                        const auto length = juce::ByteOrder::swapIfBigEndian (lengths[pick (std::size (lengths))]);
                        std::memcpy (bytes.data() + 4, &length, 4);
                    }
                    break;
            }
        }
        return bytes;
    }

private:
    std::mt19937 random;

    size_t pick (size_t count) { return count == 0 ? 0 : (size_t) (random() % count); }
};
} // namespace tarvel::test

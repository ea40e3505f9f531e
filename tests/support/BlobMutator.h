#pragma once

#include "support/ByteMutator.h"

#include <juce_core/juce_core.h>

#include <string>

namespace tarvel::test
{
// Damages a valid state blob the ways a broken file or a hostile one would: the edits of ByteMutator
// and rewritten length fields, one to three of them.
class BlobMutator
{
public:
    explicit BlobMutator (std::uint32_t seed)
        : bytes (seed, { "nan", "inf", "-", "1e999", "&#x", "&#", "&", "<", "</", ">", "/>", "\"", "'", "\xff",
                         "\xe2\x82", "<a>", "<!DOCTYPE", "<!--", "TarvelState", "TarvelParameters", "|", "PARAM",
                         " value=\"nan\"", "stateVersion=\"-2147483648\"", "\0" })
    {
    }

    std::string mutate (const juce::MemoryBlock& valid)
    {
        std::string blob (static_cast<const char*> (valid.getData()), valid.getSize());
        for (int edits = 1 + (int) bytes.pick (3); --edits >= 0;)
        {
            // Of 20: the 17 byte edits and 3 length rewrites.
            if (const auto k = bytes.pick (20); k < 17)
                bytes.apply (ByteMutator::editOf17 (k), blob);
            else
                rewriteLength (blob);
        }
        return blob;
    }

private:
    ByteMutator bytes;

    void rewriteLength (std::string& blob)
    {
        if (blob.size() < 8)
            return;
        const juce::uint32 lengths[] = { 0, 1, 0x7fffffff, 0x80000000, 0xffffffff,
                                         (juce::uint32) blob.size() - 9, (juce::uint32) bytes.pick (blob.size()) };
        const auto length = juce::ByteOrder::swapIfBigEndian (lengths[bytes.pick (std::size (lengths))]);
        std::memcpy (blob.data() + 4, &length, 4);
    }
};
} // namespace tarvel::test

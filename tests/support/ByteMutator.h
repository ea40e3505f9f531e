#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace tarvel::test
{
// Seeded damage to a byte string, the ways a broken or hostile file would be damaged: flipped bytes,
// cuts, runs copied over other places and planted tokens.
class ByteMutator
{
public:
    enum Edit { flip, cut, splice, plant };

    ByteMutator (std::uint32_t seed, std::initializer_list<const char*> plantedTokens)
        : random (seed), tokens (plantedTokens)
    {
    }

    size_t pick (size_t count) { return count == 0 ? 0 : (size_t) (random() % count); }

    // Of 17 edits: 7 flips, 2 cuts, 3 splices, 5 tokens.
    static Edit editOf17 (size_t k) { return k < 7 ? flip : k < 9 ? cut : k < 12 ? splice : plant; }

    void apply (Edit edit, std::string& bytes)
    {
        switch (edit)
        {
            case flip:
                if (! bytes.empty())
                    bytes[pick (bytes.size())] ^= (char) (1 + pick (255));
                break;
            case cut:
                bytes.resize (pick (bytes.size() + 1));
                break;
            case splice:
            {
                const auto from = pick (bytes.size()), to = pick (bytes.size());
                const auto length = std::min ({ pick (64) + 1, bytes.size() - from, bytes.size() - to });
                bytes.replace (to, length, bytes.substr (from, length));
                break;
            }
            case plant:
            {
                const char* token = tokens[pick (tokens.size())];
                bytes.insert (pick (bytes.size() + 1), token, std::max<size_t> (std::strlen (token), 1));
                break;
            }
        }
    }

    // One to three edits.
    void mutate (std::string& bytes)
    {
        for (int edits = 1 + (int) pick (3); --edits >= 0;)
            apply (editOf17 (pick (17)), bytes);
    }

private:
    std::mt19937 random;
    std::vector<const char*> tokens;
};
} // namespace tarvel::test

#pragma once

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace tarvel::test
{
// Seeded mutations of a byte string for fuzz loops: bit flips, cuts, splices of the text onto itself,
// and planted tokens.
class ByteMutator
{
public:
    ByteMutator (unsigned seed, std::initializer_list<const char*> plantedTokens)
        : random (seed), tokens (plantedTokens)
    {
    }

    size_t pick (size_t count) { return count == 0 ? 0 : (size_t) (random() % count); }

    // One to three edits of the given bytes.
    void mutate (std::string& bytes)
    {
        for (int edits = 1 + (int) pick (3); --edits >= 0;)
        {
            switch (pick (10))
            {
                case 0: case 1: case 2: case 3: // flip bits of one byte
                    if (! bytes.empty())
                        bytes[pick (bytes.size())] ^= (char) (1 + pick (255));
                    break;
                case 4: // cut
                    bytes.resize (pick (bytes.size() + 1));
                    break;
                case 5: case 6: // copy a run over another place
                {
                    const auto from = pick (bytes.size()), to = pick (bytes.size());
                    const auto length = std::min ({ pick (64) + 1, bytes.size() - from, bytes.size() - to });
                    bytes.replace (to, length, bytes.substr (from, length));
                    break;
                }
                default: // plant a token
                {
                    const char* token = tokens[pick (tokens.size())];
                    bytes.insert (pick (bytes.size() + 1), token, std::max<size_t> (std::strlen (token), 1));
                    break;
                }
            }
        }
    }

private:
    std::mt19937 random;
    std::vector<const char*> tokens;
};
} // namespace tarvel::test

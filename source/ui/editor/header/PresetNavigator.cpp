/*
 * Works out which preset Previous, Next and Shuffle should load, but loads nothing itself. When a
 * user preset is current, step walks the user list. Otherwise it walks the factory presets in
 * index order, or along a shuffled order while shuffle is on. shuffle draws that order and turns
 * the mode on. syncPosition keeps the position on the loaded factory preset, and endShuffle drops
 * the order.
 */
#include "ui/editor/header/PresetNavigator.h"

#include "presets/FactoryPresetTable.h"

#include <numeric>
#include <utility>

namespace tarvel
{
namespace
{
bool isFactoryIndex (int index) noexcept
{
    return juce::isPositiveAndBelow (index, numFactoryPresets);
}

// Where a step lands from no position: Next goes to the first entry, Previous to the last.
int startFor (int delta) noexcept
{
    // From -1 a step of +1 wraps to 0, and from 0 a step of -1 wraps to n - 1.
    return delta > 0 ? -1 : 0;
}
} // namespace

int wrapPosition (int position, int delta, int n) noexcept
{
    // In C++ the inner % can be negative, so n is added before the outer %. Position 0, delta -1
    // and n 200 give (200 + -1) % 200 = 199. An empty list gives -1.
    return n > 0 ? (n + (position + delta) % n) % n : -1;
}

std::vector<int> buildShuffleOrder (juce::Random& random, int currentFactoryPresetIndex)
{
    std::vector<int> order ((size_t) numFactoryPresets);
    std::iota (order.begin(), order.end(), 0);

    for (int j = numFactoryPresets - 1; j >= 1; --j)
        std::swap (order[(size_t) j], order[(size_t) random.nextInt (j + 1)]);

    // If the current preset came out first, it swaps with a random slot from 1 to n - 1, so the
    // first entry always differs from it.
    if (isFactoryIndex (currentFactoryPresetIndex) && order.front() == currentFactoryPresetIndex)
        std::swap (order[0], order[(size_t) random.nextInt (numFactoryPresets - 1) + 1]);

    return order;
}

void PresetNavigator::rebuildOrder (int currentFactoryPresetIndex)
{
    shuffleOrder = buildShuffleOrder (random, currentFactoryPresetIndex);
    shufflePosition = shuffleOrder.empty() ? -1 : 0;
}

PresetChoice PresetNavigator::step (int delta, const CurrentPreset& current, bool canChooseFactory, bool canChooseUser)
{
    const int start = startFor (delta);

    if (current.userPresetName.isNotEmpty())
    {
        const int n = current.userPresetNames != nullptr ? current.userPresetNames->size() : 0;
        // Stepping through user presets needs at least two of them and a user listener. Otherwise
        // the result is None and nothing loads.
        if (n < 2 || ! canChooseUser)
            return {};
        int i = current.userPresetNames->indexOf (current.userPresetName);
        // A current name missing from the list starts from the start position, so Next lands on
        // the first user preset.
        if (i < 0)
            i = start;
        return { PresetChoice::Kind::User, wrapPosition (i, delta, n) };
    }

    if (! canChooseFactory)
        return {};

    if (! shuffleMode)
    {
        const int i = current.factoryPresetIndex >= 0 ? current.factoryPresetIndex : start;
        return { PresetChoice::Kind::Factory, wrapPosition (i, delta, numFactoryPresets) };
    }

    // An order that was never drawn, or was cleared, is drawn here on demand before the walk.
    if ((int) shuffleOrder.size() != numFactoryPresets)
        rebuildOrder (current.factoryPresetIndex);
    if (shuffleOrder.empty())
        return {};
    // If the loaded preset is not in the order, or no factory preset is loaded, the walk restarts
    // from the start position instead of the stored one.
    if (! syncPosition (current.factoryPresetIndex))
        shufflePosition = start;

    shufflePosition = wrapPosition (shufflePosition, delta, (int) shuffleOrder.size());
    const int entry = shuffleOrder[(size_t) shufflePosition];
    return entry >= 0 ? PresetChoice { PresetChoice::Kind::Factory, entry } : PresetChoice {};
}

PresetChoice PresetNavigator::shuffle (int currentFactoryPresetIndex)
{
    rebuildOrder (currentFactoryPresetIndex);
    if (shuffleOrder.empty())
        return {};
    shuffleMode = true;
    // rebuildOrder set the position to 0, so this is the first entry of the new order.
    return { PresetChoice::Kind::Factory, shuffleOrder[(size_t) shufflePosition] };
}

bool PresetNavigator::syncPosition (int factoryPresetIndex)
{
    if (! shuffleMode || factoryPresetIndex < 0)
        return false;
    for (size_t i = 0; i < shuffleOrder.size(); ++i)
        if (shuffleOrder[i] == factoryPresetIndex)
        {
            shufflePosition = (int) i;
            return true;
        }
    return false;
}

void PresetNavigator::endShuffle()
{
    shuffleMode = false;
    shufflePosition = -1;
    shuffleOrder.clear();
}
} // namespace tarvel

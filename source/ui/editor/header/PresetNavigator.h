#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace tarvel
{
// What a step or a shuffle asks to load.
struct PresetChoice
{
    enum class Kind
    {
        None,
        Factory,
        User
    };

    Kind kind = Kind::None;
    int index = -1;

    bool operator== (const PresetChoice& other) const noexcept { return kind == other.kind && index == other.index; }
};

// The preset the header shows, as the stepping sees it.
struct CurrentPreset
{
    int factoryPresetIndex = -1;       // 0..199, else none
    juce::String userPresetName;       // non-empty: a user preset is current and takes precedence
    const juce::StringArray* userPresetNames = nullptr;
};

// (n + (position + delta) % n) % n: a step around a list of n entries.
int wrapPosition (int position, int delta, int n) noexcept;

// The 200 factory indices in a Fisher-Yates order drawn from random; the current factory preset (when
// 0..199) is never first.
std::vector<int> buildShuffleOrder (juce::Random& random, int currentFactoryPresetIndex);

// Previous / Next / Shuffle through the presets, with the shuffle order they walk while it is on.
class PresetNavigator
{
public:
    PresetNavigator() { random.setSeedRandomly(); }

    void setSeed (juce::int64 seed) { random.setSeed (seed); }

    // delta +1 Next, -1 Previous. canChooseFactory / canChooseUser say whether anyone listens for that
    // kind of choice: without a listener nothing changes.
    PresetChoice step (int delta, const CurrentPreset& current, bool canChooseFactory, bool canChooseUser);

    // Draws a new order and turns shuffle on; the choice is the order's first entry.
    PresetChoice shuffle (int currentFactoryPresetIndex);

    // Keeps the position on the given factory preset while shuffle is on; false when it is not in the order.
    bool syncPosition (int factoryPresetIndex);
    void endShuffle();

    bool isShuffleOn() const noexcept { return shuffleMode; }
    const std::vector<int>& getOrder() const noexcept { return shuffleOrder; }
    int getPosition() const noexcept { return shufflePosition; }

private:
    void rebuildOrder (int currentFactoryPresetIndex);

    bool shuffleMode = false;
    std::vector<int> shuffleOrder;
    int shufflePosition = -1;
    juce::Random random;
};
} // namespace tarvel

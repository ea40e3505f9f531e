#pragma once

#include <array>

namespace tarvel
{
constexpr int numFactoryPresets = 200;

// One built-in preset: values in the parameters' own units, choices and switches as their index.
struct FactoryPresetRecord
{
    using ReverbValues = std::array<float, 13>;  // in the order of reverbSectionIds ()
    using ShimmerValues = std::array<float, 12>; // in the order of shimmerSectionIds ()

    const char* name;
    const char* engineId;
    ReverbValues reverb;
    ShimmerValues shimmer;
};

// Two passes over the ten engines in engine-table order, ten rows per engine and pass.
extern const std::array<FactoryPresetRecord, numFactoryPresets> FactoryPresetTable;
} // namespace tarvel

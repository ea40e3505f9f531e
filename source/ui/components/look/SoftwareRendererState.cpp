#include "ui/components/look/SoftwareRendererState.h"

#include <cmath>
#include <typeinfo>

namespace tarvel
{
namespace
{
using Renderer = juce::LowLevelGraphicsSoftwareRenderer;
using SavedState = juce::RenderingHelpers::SoftwareRendererSavedState;

// The renderer's stack is a protected member, reached through a pointer to it taken in a class derived
// from the renderer (never made).
struct StateAccess : Renderer
{
    static SavedState& of (Renderer& renderer) { return *(renderer.*(&StateAccess::stack)); }
};
} // namespace

SavedState* softwareRendererState (juce::Graphics& g)
{
    auto& context = g.getInternalContext();
    // The framework's renderer itself, not one derived from it that may draw its own way.
    if (typeid (context) != typeid (Renderer))
        return nullptr;
    return &StateAccess::of (static_cast<Renderer&> (context));
}

int wholePixelScale (juce::Graphics& g)
{
    auto* state = softwareRendererState (g);
    if (state == nullptr)
        return 0;
    const auto t = state->transform.getTransformWith ({});
    const bool whole = t.mat01 == 0.0f && t.mat10 == 0.0f && t.mat00 == t.mat11 && (t.mat00 == 1.0f || t.mat00 == 2.0f)
                    && t.mat02 == std::round (t.mat02) && t.mat12 == std::round (t.mat12);
    return whole ? (int) t.mat00 : 0;
}
} // namespace tarvel

#include "ui/components/render/SoftwareRendererState.h"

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
} // namespace tarvel

/*
 * Walks up from the parent, stopping after the first opaque ancestor, then paints the gathered
 * ancestors outermost first, so each nearer one paints over those beneath it.
 */
#include "ui/components/render/PaintBeneath.h"

#include <vector>

namespace tarvel
{
void paintBeneath (const juce::Component& component, juce::Graphics& g)
{
    std::vector<juce::Component*> ancestors;
    bool opaqueBeneath = false;
    for (auto* a = component.getParentComponent(); a != nullptr && ! opaqueBeneath; a = a->getParentComponent())
    {
        ancestors.push_back (a);
        opaqueBeneath = a->isOpaque();
    }
    // Where nothing opaque lies beneath, whatever the ancestors leave is transparent black.
    if (! opaqueBeneath)
        g.fillAll (juce::Colours::black);
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    {
        auto& ancestor = **it;
        const juce::Graphics::ScopedSaveState save (g);
        // Shifts by the component's position within the ancestor, so the ancestor's paint lands in
        // the component's coordinates.
        g.setOrigin (-ancestor.getLocalPoint (&component, juce::Point<int>()));
        ancestor.paint (g);
    }
}
} // namespace tarvel

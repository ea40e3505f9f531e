#include "ui/components/render/PaintBeneath.h"

#include <vector>

namespace tarvel
{
void paintBeneath (const juce::Component& component, juce::Graphics& g)
{
    std::vector<juce::Component*> ancestors;
    for (auto* a = component.getParentComponent(); a != nullptr; a = a->getParentComponent())
    {
        ancestors.push_back (a);
        if (a->isOpaque())
            break;
    }
    for (auto it = ancestors.rbegin(); it != ancestors.rend(); ++it)
    {
        auto& ancestor = **it;
        const juce::Graphics::ScopedSaveState save (g);
        g.setOrigin (-ancestor.getLocalPoint (&component, juce::Point<int>()));
        ancestor.paint (g);
    }
}
} // namespace tarvel

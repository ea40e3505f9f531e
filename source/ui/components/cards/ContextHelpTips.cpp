/*
 * Decides which component tooltips context help may show by walking a component's parent chain up
 * to the help root.
 */
#include "ui/components/cards/ContextHelpTips.h"

namespace tarvel
{
bool isVisibleDescendantOf (const juce::Component& c, const juce::Component* root) noexcept
{
    if (root == nullptr || &c == root)
        return false;

    // Walks up from c: reaching root first means every node passed was visible, while meeting a
    // hidden node first, or never meeting root, gives false.
    for (auto* node = &c; node != nullptr; node = node->getParentComponent())
    {
        if (node == root)
            return true;
        if (! node->isVisible())
            return false;
    }
    return false;
}

juce::String contextHelpCandidate (juce::Component& c,
                                   const juce::Component* tipRoot,
                                   bool helpEnabled,
                                   bool alwaysShown)
{
    if (! isVisibleDescendantOf (c, tipRoot) || ! (helpEnabled || alwaysShown))
        return {};

    if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
        return client->getTooltip();
    return {};
}
} // namespace tarvel

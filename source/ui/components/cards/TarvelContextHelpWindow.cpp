#include "ui/components/cards/TarvelContextHelpWindow.h"

#include "ui/components/cards/ContextHelpTips.h"
#include "ui/components/shimmer/TarvelFollowModeSegmented.h"

namespace tarvel
{
bool isLegacyFollowControl (juce::Component& c)
{
    auto* follow = dynamic_cast<TarvelFollowModeSegmented*> (&c);
    return follow != nullptr && isLegacyFollowState (follow->getFollowState());
}

TarvelContextHelpWindow::TarvelContextHelpWindow (juce::Component* parent, juce::Component* root)
    : juce::TooltipWindow (parent), tipRoot (root)
{
}

TarvelContextHelpWindow::~TarvelContextHelpWindow() = default;

juce::String TarvelContextHelpWindow::contextHelpTipFor (juce::Component& c)
{
    const auto legacy = isLegacyFollowControl (c);
    auto tip = contextHelpCandidate (c, tipRoot.getComponent(), contextHelpEnabled, legacy);
    if (tip.isNotEmpty())
        showingLegacyFollowTip = legacy;
    return tip;
}

juce::String TarvelContextHelpWindow::getTipFor (juce::Component& c)
{
    return contextHelpTipFor (c).isEmpty() ? juce::String() : juce::TooltipWindow::getTipFor (c);
}
} // namespace tarvel

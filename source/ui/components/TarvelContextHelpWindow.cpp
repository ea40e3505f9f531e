/*
 * Runs the framework's tooltip lookup only when context help allows it: a tip appears when
 * contextHelpCandidate finds one under the window's root, and either help is on or the control is
 * a follow selector in a legacy state.
 */
#include "ui/components/TarvelContextHelpWindow.h"

#include "ui/components/ContextHelpTips.h"
#include "ui/components/TarvelFollowModeSegmented.h"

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

juce::String TarvelContextHelpWindow::getTipFor (juce::Component& c)
{
    const auto legacy = isLegacyFollowControl (c);
    if (contextHelpCandidate (c, tipRoot.getComponent(), contextHelpEnabled, legacy).isEmpty())
        return {};

    // Set only when a tip passes that check, so a component without a tip leaves the previous
    // value in place.
    showingLegacyFollowTip = legacy;
    return juce::TooltipWindow::getTipFor (c);
}
} // namespace tarvel

/*
 * Context help's tooltip filter: contextHelpCandidate decides from the root, the help switch and
 * the legacy test, and getTipFor only then asks the framework for the tip.
 */
#include "ui/components/cards/TarvelContextHelpWindow.h"

#include "ui/components/cards/ContextHelpTips.h"

#include <utility>

namespace tarvel
{
TarvelContextHelpWindow::TarvelContextHelpWindow (juce::Component* parent, juce::Component* root, ControlTest isLegacyFollow)
    : juce::TooltipWindow (parent), tipRoot (root), isLegacyFollowControl (std::move (isLegacyFollow))
{
}

TarvelContextHelpWindow::~TarvelContextHelpWindow() = default;

juce::String TarvelContextHelpWindow::contextHelpTipFor (juce::Component& c)
{
    // Without a test, no control counts as legacy.
    const auto legacy = isLegacyFollowControl != nullptr && isLegacyFollowControl (c);
    auto tip = contextHelpCandidate (c, tipRoot.getComponent(), contextHelpEnabled, legacy);
    // An empty tip leaves the flag as it was.
    if (tip.isNotEmpty())
        showingLegacyFollowTip = legacy;
    return tip;
}

juce::String TarvelContextHelpWindow::getTipFor (juce::Component& c)
{
    // The text shown is the framework's own; the candidate only gates it.
    return contextHelpTipFor (c).isEmpty() ? juce::String() : juce::TooltipWindow::getTipFor (c);
}
} // namespace tarvel

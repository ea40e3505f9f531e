/*
 * Checks which tooltip text contextHelpCandidate gives for a component under a root, from two
 * flags: whether help is on and whether the tip is always shown. It also checks when
 * isVisibleDescendantOf counts a component as lying below the root. Each test builds its own
 * TipTree, so visibility changes in one test do not reach another. An empty string means no tip.
 */
#include "ui/components/cards/ContextHelpTips.h"

#include <gtest/gtest.h>

namespace
{
// A control with one fixed tooltip, so any tip the tests get back can be compared with that exact
// text.
struct TipControl : juce::Component, juce::SettableTooltipClient
{
    TipControl() { setTooltip ("Explains the control."); }
};

// root > panel > control, plus a control outside the root and a plain component without a tooltip.
struct TipTree
{
    juce::Component root, panel, plain, outsideParent;
    TipControl control, outside;

    // outsideParent holds outside apart from root, so outside has a tooltip but no path up to the
    // root.
    TipTree()
    {
        root.addAndMakeVisible (panel);
        panel.addAndMakeVisible (control);
        panel.addAndMakeVisible (plain);
        outsideParent.addAndMakeVisible (outside);
    }
};
} // namespace

TEST (ContextHelpTips, OffersATipOnlyWhenHelpIsOnOrTheTipIsAlwaysShown)
{
    TipTree tree;
    struct Row
    {
        bool helpEnabled, alwaysShown;
        const char* expected;
    };
    // Only the row with both flags off gives an empty string: either flag alone is enough for the
    // tip.
    const Row rows[] = { { true, false, "Explains the control." },
                         { false, false, "" },
                         { false, true, "Explains the control." },
                         { true, true, "Explains the control." } };
    for (const auto& row : rows)
        EXPECT_EQ (tarvel::contextHelpCandidate (tree.control, &tree.root, row.helpEnabled, row.alwaysShown),
                   juce::String (row.expected))
            << row.helpEnabled << " " << row.alwaysShown;

    EXPECT_EQ (tarvel::contextHelpCandidate (tree.plain, &tree.root, true, false), juce::String()); // no tooltip client
}

TEST (ContextHelpTips, GivesNoTipOutsideTheRootOrBelowAHiddenAncestor)
{
    TipTree tree;
    EXPECT_EQ (tarvel::contextHelpCandidate (tree.outside, &tree.root, true, true), juce::String());
    // A null root gives no tip, even with both flags on.
    EXPECT_EQ (tarvel::contextHelpCandidate (tree.control, nullptr, true, true), juce::String());
    EXPECT_FALSE (tarvel::isVisibleDescendantOf (tree.root, &tree.root)); // the root itself is not below it

    // The panel is shown again before hiding the control, so each check covers one hidden ancestor
    // or the control itself, not both.
    tree.panel.setVisible (false);
    EXPECT_EQ (tarvel::contextHelpCandidate (tree.control, &tree.root, true, true), juce::String());
    tree.panel.setVisible (true);
    tree.control.setVisible (false);
    EXPECT_EQ (tarvel::contextHelpCandidate (tree.control, &tree.root, true, true), juce::String());
    tree.control.setVisible (true);

    // The root's own visibility does not matter (the editor is shown by its host).
    tree.root.setVisible (false);
    EXPECT_TRUE (tarvel::isVisibleDescendantOf (tree.control, &tree.root));
    EXPECT_EQ (tarvel::contextHelpCandidate (tree.control, &tree.root, true, false), "Explains the control.");
}

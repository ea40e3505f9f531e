#include "HostedEditorTargets.h"

#include "ui/editor/window/EditorKnobTables.h"
#include "ui/editor/header/HeaderLayout.h"
#include "ui/editor/browser/PresetBrowserLayout.h"

namespace tarvel::test::hosted
{
namespace
{
constexpr int headerHeight = 64;

HeaderLayout header (int w)
{
    // The title's width moves only the title's own edges, never its centre or the preset box.
    return layoutHeader (w, headerHeight, defaultLogoAspect, [] (int fontSize) { return 3.6f * (float) fontSize; });
}

BrowserPanelLayout browser (int w, int h)
{
    return layoutBrowserPanel (placeBrowserPanel (w, h, header (w).presetBox), BrowserSection::Engine);
}
} // namespace

juce::Point<int> titlePoint (int w)
{
    return header (w).title.freeze.getCentre();
}

juce::Point<int> presetNamePoint (int w)
{
    return header (w).presetName.getCentre();
}

juce::Point<int> actionsButtonPoint (int w)
{
    return header (w).actionsButton.getCentre();
}

juce::Point<int> actionMenuItemPoint (int w, int h, int item)
{
    // The menu's panel (292 wide, 244 high in its list mode) opens under the button, and its rows are
    // 28 high from 10 below the panel's top, with a gap of 7 above the rows that start a group
    // (RENAME, the theme item, OPEN PRESET BROWSER).
    const auto a = header (w).actionsButton;
    const int x = a.getX() <= 7 ? 8 : juce::jmin (a.getX(), juce::jmax (w - 300, 8));
    const int below = a.getBottom() + 8;
    const int y = h - 8 >= below + 244 ? below : (a.getY() - 244 - 8 > 8 ? a.getY() - 244 - 8 : 8);
    constexpr bool startsGroup[] = { false, false, true, false, true, false, true };
    int top = y + 10;
    for (int i = 0; i <= item && i < 7; ++i)
    {
        top += startsGroup[i] ? 7 : 0;
        if (i < item)
            top += 28;
    }
    return { x + 146, top + 14 };
}

juce::Point<int> sectionTitlePoint (int w, int h, bool shimmerLayout, SectionKind kind)
{
    const auto layout = layoutSections ({ 0, 0, w, h }, shimmerLayout);
    for (const auto& section : layout)
        if (section.kind == kind)
            return sectionTitleHitArea (section, layout.count == 6, fitSectionTitleRow (layout, section)).getCentre();
    return {};
}

juce::Point<int> cardBackgroundPoint (int w, int h, bool shimmerLayout, SectionKind kind)
{
    // The knobs end 12 pixels above the section's bottom edge.
    for (const auto& section : layoutSections ({ 0, 0, w, h }, shimmerLayout))
        if (section.kind == kind)
            return { section.bounds.getCentreX(), section.bounds.getBottom() - 6 };
    return {};
}

juce::Point<int> mainKnobPoint (int w, int h, bool shimmerLayout, const juce::String& parameterId)
{
    const auto layout = layoutSections ({ 0, 0, w, h }, shimmerLayout);
    for (const auto& knobSpec : mainKnobSpecs)
    {
        if (knobSpec.parameterId != parameterId)
            continue;
        const auto kind = static_cast<SectionKind> (knobSpec.section);
        int n = 0, position = 0;
        for (const auto& other : mainKnobSpecs)
        {
            if (&other == &knobSpec)
                position = n;
            n += other.section == knobSpec.section ? 1 : 0;
        }
        for (const auto& section : layout)
            if (section.kind == kind)
                return layoutKnobRow (sectionKnobArea (section), n)[(size_t) position].getCentre();
    }
    return {};
}

juce::Point<int> browserSidebarItemPoint (int w, int h, int item)
{
    return sidebarItemBounds (browser (w, h).sidebar, item).getCentre();
}

juce::Point<int> browserRowPoint (int w, int h, int row)
{
    return layoutRow (browser (w, h).list, row, 0.0f, false).name.getCentre();
}

juce::Point<int> browserBackdropPoint (int w, int h)
{
    const auto panel = browser (w, h).panel;
    return { juce::jmax (2, panel.getX() / 2), juce::jmin (h - 3, panel.getBottom() + (h - panel.getBottom()) / 2) };
}
} // namespace tarvel::test::hosted

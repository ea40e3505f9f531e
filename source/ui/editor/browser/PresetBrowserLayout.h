#pragma once

#include "ui/editor/browser/PresetBrowserModel.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace tarvel
{
// Rows are this far apart in the list.
constexpr int browserRowPitch = 34;

// The floating panel in a browser of w x h, under the anchor (above it when it does not fit below).
juce::Rectangle<int> placeBrowserPanel (int w, int h, juce::Rectangle<int> anchor);

// The panel's parts.
struct BrowserPanelLayout
{
    juce::Rectangle<int> panel, titleStrip, sidebar, toolbar, list, search;
    juce::Rectangle<int> saveCurrent; // only in the USER section
    std::array<juce::Rectangle<int>, 3> orderButtons; // ALL, TOP RATED, SHUFFLE; empty without room
};

BrowserPanelLayout layoutBrowserPanel (juce::Rectangle<int> panel, BrowserSection section);

// The three order buttons in the toolbar, right of the "RATING" label; all empty when they do not fit.
std::array<juce::Rectangle<int>, 3> layoutOrderButtons (juce::Rectangle<int> toolbar);
// The toolbar's room right of the order buttons, for one line of status.
juce::Rectangle<int> browserStatusLine (const BrowserPanelLayout& layout);
int orderButtonAt (const std::array<juce::Rectangle<int>, 3>& buttons, juce::Point<int> p);

// The sidebar: ALL, one item per engine in engine-table order, FAVORITES (after a separator), USER.
struct SidebarItem
{
    BrowserSection section;
    juce::String engineId; // for the engine items
    juce::String label;
    bool separatorBefore;
};

constexpr int numSidebarItems = 13;
const std::array<SidebarItem, numSidebarItems>& sidebarItems();
juce::Rectangle<int> sidebarItemBounds (juce::Rectangle<int> sidebar, int item);
int sidebarItemAt (juce::Rectangle<int> sidebar, juce::Point<int> p);

// The parts of row i of the list, scrolled by scrollOffset pixels.
struct RowLayout
{
    int top = 0; // the row's top edge t; the parts lie in t + 5 .. t + 36
    juce::Rectangle<int> name, engine, stars, heart, deleteGlyph;
};

RowLayout layoutRow (juce::Rectangle<int> list, int row, float scrollOffset, bool withDeleteGlyph);

// The row under a point of the list, or -1.
int rowAt (juce::Rectangle<int> list, float scrollOffset, int numRows, juce::Point<int> p);

// The star (1..5) under a point of a row's stars rectangle, or 0.
int starAt (juce::Rectangle<int> stars, juce::Point<int> p);

// The largest scroll offset of a list with that many rows.
float maxScrollOffset (juce::Rectangle<int> list, int numRows) noexcept;

// The dialog box over the panel with its name field and buttons; all empty without a dialog.
struct DialogLayout
{
    juce::Rectangle<int> box, nameField, confirm, cancel;
};

DialogLayout layoutBrowserDialog (juce::Rectangle<int> panel, BrowserDialog dialog);
} // namespace tarvel

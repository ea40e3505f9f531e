#pragma once

#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/browser/EngineBadges.h"
#include "ui/editor/browser/PresetBrowserLayout.h"
#include "ui/editor/browser/PresetBrowserModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>

namespace tarvel
{
// The preset browser's drawing, in the theme it is given.

using BadgeDrawables = std::array<std::unique_ptr<juce::Drawable>, engineBadges.size()>;

// Texts of the browser.
juce::String browserSectionTitle (BrowserSection section, const juce::String& sectionEngineId);
juce::String emptyListTitle (BrowserSection section);
juce::String emptyListHint (BrowserSection section);
juce::String browserDialogTitle (BrowserDialog dialog);
juce::String browserDialogText (BrowserDialog dialog, const juce::String& deleteTargetName);
juce::String browserDialogConfirmLabel (BrowserDialog dialog);

// The colours of the search and name fields: by the theme, for the text editor's colour ids.
struct TextFieldColours
{
    juce::Colour background, outline, focusedOutline, text, highlight, highlightedText, placeholder;
};
TextFieldColours browserTextFieldColours (const Theme& theme);

// The dimmed backdrop over the whole browser, then the floating panel.
void drawBrowserBackdrop (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> bounds);
void drawBrowserPanel (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> panel);

// The section title, "+ SAVE CURRENT" (where laid out) and "Explore" beside the search field.
void drawBrowserTitleStrip (juce::Graphics& g, const Theme& theme, const BrowserPanelLayout& layout, const juce::String& title);

// The magnifier at the left of the search field, of the given height.
void drawSearchMagnifier (juce::Graphics& g, const Theme& theme, float fieldHeight);

struct SidebarPaint
{
    BrowserSection section = BrowserSection::All;
    juce::String sectionEngineId;
    int hoveredItem = -1;
};

// The sidebar with its items; engine items show their badge from the cache, at the context's pixel size.
void drawBrowserSidebar (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> sidebar, const SidebarPaint& state,
                         const BadgeDrawables& badges, BadgeImageCache& badgeImages);

// "RATING" and the order buttons ALL, TOP RATED, SHUFFLE.
void drawBrowserToolbar (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> toolbar, const std::array<juce::Rectangle<int>, 3>& buttons,
                         bool topRated, bool shuffleOn, int hoveredButton);

// One line of status in the toolbar (a mark that could not be written, the library still reading),
// right-aligned, cut with an ellipsis.
void drawBrowserStatusLine (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> area, const juce::String& text);

struct ListPaint
{
    const juce::Array<PresetRow>* rows = nullptr;
    BrowserSection section = BrowserSection::All;
    float scrollOffset = 0.0f;
    int selectedRow = -1, hoveredRow = -1, hoveredStarRow = -1, hoveredStar = 0;
    int currentRow = -1; // the row of the current preset
};

// The list box with its rows, or the texts of an empty list, and the scrollbar.
void drawBrowserList (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> list, const ListPaint& state);

// Five stars: the rating, or the hovered star's value as a lighter preview.
void drawPresetStars (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> r, int rating, int hoveredStar, bool rowHovered);

struct DialogPaint
{
    BrowserDialog dialog = BrowserDialog::None;
    DialogLayout layout;
    juce::String deleteTargetName, error;
};

// The open dialog over the panel: dim, box, texts, message and buttons.
void drawBrowserDialog (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> panel, const DialogPaint& state);
void drawDialogButton (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> r, const juce::String& label, bool primary);
} // namespace tarvel

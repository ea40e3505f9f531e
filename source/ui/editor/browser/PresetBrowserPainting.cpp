/*
 * Paints every part of the preset browser: the backdrop over the editor, the floating panel, its
 * title strip, the section sidebar, the rating toolbar, the scrolling preset list with its stars,
 * hearts and delete glyphs, the status line, and the save, replace and delete dialogs. The
 * functions hold no state of their own; each one draws from rectangles and paint-state structs
 * computed elsewhere (layoutRow, sidebarItemBounds, the dialog layout). The only things kept
 * between calls are two fonts built once and the badge image cache the caller passes in. The text
 * helpers turn a section or dialog value into its caption, hint or button label, and the painters
 * call them.
 */
#include "ui/editor/browser/PresetBrowserPainting.h"

#include "ui/components/look/DevicePixelImage.h"
#include "ui/components/look/FallbackText.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/PresetColours.h"
#include "ui/components/look/PresetIconPainters.h"

namespace tarvel
{
namespace pc = presetColours;

namespace
{
// Short names for the two preset colours used most here: secondary text and rules.
juce::Colour muted (const Theme& theme) noexcept { return pc::secondary (theme); }
juce::Colour line (const Theme& theme) noexcept { return pc::rule (theme); }

// Translucent black, used for the shadows and dimming layers.
juce::Colour black (float alpha) { return juce::Colours::black.withAlpha (alpha); }

// The default sans-serif face, plain, with extra kerning.
juce::Font sans (float height, float kerning, int style = juce::Font::plain)
{
    // The style defaults to plain. The Explore caption passes bold.
    juce::Font font (juce::Font::getDefaultSansSerifFontName(), height, style);
    font.setExtraKerningFactor (kerning);
    return font;
}

// Outlines lie on the rectangle moved in by half a pixel.
void outline (juce::Graphics& g, juce::Rectangle<float> r, float corner, float width = 1.0f)
{
    // For example, r = (0, 0, 10, 10) gives (0.5, 0.5, 9, 9). A 1-pixel stroke centred on that
    // line then covers exactly the outermost pixels of r instead of straddling two. The jmax keeps
    // a rectangle narrower than a pixel from getting a negative size.
    const juce::Rectangle<float> inner (r.getX() + 0.5f, r.getY() + 0.5f, juce::jmax (r.getWidth() - 1.0f, 0.0f),
                                        juce::jmax (r.getHeight() - 1.0f, 0.0f));
    g.drawRoundedRectangle (inner, corner, width);
}

// Fills all of r and strokes the inset outline over it, so the edge sits on the fill's outermost
// pixels.
void fillAndOutline (juce::Graphics& g, juce::Rectangle<float> r, float corner, juce::Colour fill, juce::Colour edge)
{
    g.setColour (fill);
    g.fillRoundedRectangle (r, corner);
    g.setColour (edge);
    outline (g, r, corner);
}

// A one-line label that the face here sets wider than the design allows for is narrowed to fit, never cut.
void drawFittedLabel (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> r, juce::Justification justification)
{
    // All toolbar labels that must fit go through here, so they share one narrowing limit.
    drawFittedKernedText (g, text, r, justification, 0.7f);
}

void hLine (juce::Graphics& g, float x0, float x1, float y)
{
    // Spans that insets have shrunk to zero or below are skipped rather than drawn with a negative
    // width.
    if (x1 > x0)
        g.fillRect (juce::Rectangle<float> (x0, y, x1 - x0, 1.0f));
}

// The fonts the list draws in every row, made once.
const juce::Font& rowNameFont()
{
    // A function-local static is built on the first call and reused after that, so painting many
    // rows builds no fonts.
    static const juce::Font font = sans (13.0f, 0.06f);
    return font;
}

const juce::Font& rowEngineFont()
{
    static const juce::Font font = sans (10.0f, 0.34f);
    return font;
}

// Ten points alternate between the outer radius and 0.45 of it, 36 degrees apart. The first point
// sits at -90 degrees, straight up on screen, so the star stands on two points. In the 9.2-pixel
// boxes of drawPresetStars the outer radius is 4.416 and the inner radius about 1.99.
juce::Path starPath (juce::Rectangle<float> box)
{
    const auto centre = box.getCentre();
    const float outer = 0.48f * juce::jmin (box.getWidth(), box.getHeight());
    juce::Path p;
    for (int k = 0; k < 10; ++k)
    {
        const float radius = k % 2 == 0 ? outer : 0.45f * outer;
        const float angle = ((float) k / 5.0f - 0.5f) * juce::MathConstants<float>::pi;
        const juce::Point<float> point (centre.x + radius * std::cos (angle), centre.y + radius * std::sin (angle));
        // The first point opens the subpath, and each later point is joined to the one before it.
        if (k == 0)
            p.startNewSubPath (point);
        else
            p.lineTo (point);
    }
    // Closing the path joins the last inner point back to the top point, so both fillPath and
    // strokePath see one closed outline.
    p.closeSubPath();
    return p;
}

// An engine entry of the sidebar is drawn in layers. A dark rounded base comes first. Then,
// clipped to the rounded shape, the badge image or a fallback gradient, a left shade and a
// vertical sheen. After that the selection or hover marks, and last the label over a 1-pixel drop
// shadow.
void drawEngineItem (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> item, const SidebarItem& entry, bool selected, bool hovered,
                     const BadgeDrawables& badges, BadgeImageCache& badgeImages)
{
    const auto r = item.toFloat();
    g.setColour (juce::Colour (0xff07090a));
    g.fillRoundedRectangle (r, 7.0f);

    {
        // The clip and opacity changes end with this block. The selection outline and the label
        // drawn after it are therefore not cut by the rounded clip.
        const juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        shape.addRoundedRectangle (r, 7.0f);
        g.reduceClipRegion (shape);

        // A negative badge number means the engine has no badge. The drawable is then null, the
        // image stays invalid and the fallback gradient is used.
        const int badge = findEngineBadge (entry.engineId);
        const auto* drawable = badge >= 0 ? badges[(size_t) badge].get() : nullptr;
        // The target is grown by a pixel on each side, so the badge reaches past the clip edge and
        // no base colour shows along it.
        const auto target = r.expanded (1.0f);
        // The image is asked for in physical pixels. For example, a 120 x 40 item grows to 122 x
        // 42 and, at scale 2, requests a 244 x 84 image, so it is not resampled when drawn.
        const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
        const auto image = drawable != nullptr
                             ? badgeImages.get (badge, *drawable, juce::roundToInt (target.getWidth() * scale),
                                                juce::roundToInt (target.getHeight() * scale))
                             : juce::Image();
        if (image.isValid())
        {
            // Selected badges show almost fully, hovered ones a little less, and the rest are
            // dimmed. The opacity is reset at once so later layers are not faded.
            g.setOpacity (selected ? 0.98f : hovered ? 0.9f : 0.78f);
            drawImageOnDevicePixels (g, image, target);
            g.setOpacity (1.0f);
        }
        else
        {
            // Used both when the engine has no badge and when the cache returned no valid image.
            juce::ColourGradient fallback (juce::Colour (0xff15191c), r.getTopLeft(), juce::Colour (0xff050606),
                                           r.getBottomRight(), false);
            fallback.addColour (0.55, pc::accent (theme).withAlpha ((juce::uint8) 0x1a));
            g.setGradientFill (fallback);
            g.fillRect (r);
        }

        // The shade keeps the label readable over the badge's left part.
        juce::ColourGradient shade (juce::Colours::black.withAlpha ((juce::uint8) 0xb8), r.getX(), r.getCentreY(),
                                    juce::Colours::transparentBlack, r.getX() + 0.84f * r.getWidth(), r.getCentreY(), false);
        // The shade runs from dark at the left edge to clear at 84% of the width. A middle stop at
        // 0.42 keeps it dark over the label's span.
        shade.addColour (0.42, juce::Colours::black.withAlpha ((juce::uint8) 0x4c));
        g.setGradientFill (shade);
        g.fillRect (r);

        // The sheen runs from top to bottom and is clear from the middle. Its top brightens on
        // hover and its bottom darkens less when selected.
        juce::ColourGradient sheen (juce::Colours::white.withAlpha (hovered ? 0.09f : 0.045f), r.getX(), r.getY(),
                                    black (selected ? 0.1f : 0.25f), r.getX(), r.getBottom(), false);
        sheen.addColour (0.52, juce::Colours::transparentBlack);
        g.setGradientFill (sheen);
        g.fillRect (r);
    }

    if (selected)
    {
        g.setColour (pc::accent (theme).withAlpha ((juce::uint8) 0xd1));
        // The selection bar is 2.4 pixels wide and inset 4 pixels at top and bottom. The jmax
        // keeps its height at zero or more for items under 8 pixels tall.
        g.fillRoundedRectangle ({ r.getX(), r.getY() + 4.0f, 2.4f, juce::jmax (r.getHeight() - 8.0f, 0.0f) }, 1.2f);
        g.setColour (pc::accent (theme).withAlpha ((juce::uint8) 0x5c));
        outline (g, r, 7.0f, 1.05f);
    }
    else if (hovered)
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x21));
        outline (g, r, 7.0f, 0.9f);
    }

    // The label area is inset 12 pixels on each side. Text longer than that is cut with an
    // ellipsis.
    const juce::Rectangle<float> text (r.getX() + 12.0f, r.getY(), juce::jmax (r.getWidth() - 24.0f, 0.0f), r.getHeight());
    g.setFont (makeCaptionFont (11.0f));
    // The shadow copy is drawn first, 1 pixel lower, so the label stays readable over bright parts
    // of the badge.
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x94));
    g.drawText (entry.label, text.translated (0.0f, 1.0f), juce::Justification::centredLeft, true);
    g.setColour (selected ? juce::Colour (0xffedf6f7) : juce::Colour (0xffedf6f7).withAlpha (hovered ? 0.92f : 0.8f));
    g.drawText (entry.label, text, juce::Justification::centredLeft, true);
}

// Draws the non-engine entries. Favorites gets a heart, User its own icon, and any other section
// the all-presets icon. In a dark theme the Favorites gradient gets an extra tinted stop.
void drawPlainItem (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> item, const SidebarItem& entry, bool selected, bool hovered)
{
    const auto r = item.toFloat();
    const bool favorites = entry.section == BrowserSection::Favorites;

    juce::ColourGradient fill (juce::Colour (0xff111518).withAlpha (hovered ? 0.98f : 0.82f), r.getTopLeft(),
                               juce::Colour (0xf2060708), r.getBottomRight(), false);
    if (! theme.isLight() && favorites)
        fill.addColour (0.42, juce::Colour (0x1a8db7dc));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (r, 6.0f);

    if (selected)
    {
        g.setColour (pc::accent (theme).withAlpha ((juce::uint8) 0xb2));
        g.fillRoundedRectangle ({ r.getX(), r.getY() + 4.0f, 2.0f, juce::jmax (r.getHeight() - 8.0f, 0.0f) }, 1.0f);
        g.setColour (pc::accent (theme).withAlpha ((juce::uint8) 0x3d));
        outline (g, r, 6.0f);
    }

    // The icon column is at most 21 pixels wide, or the whole item if it is narrower. The icon box
    // sits 2 pixels inside that column.
    const float iconWidth = juce::jmin (r.getWidth(), 21.0f);
    const juce::Rectangle<float> icon (r.getX() + 2.0f, r.getY() + 2.0f, juce::jmax (iconWidth - 4.0f, 0.0f),
                                       juce::jmax (r.getHeight() - 4.0f, 0.0f));
    const bool lightFavorites = theme.isLight() && favorites;
    // Selected entries take the accent colour. A light theme's Favorites entry gets a bright ink.
    // Every other entry gets a muted colour that brightens on hover.
    const auto iconColour = selected ? pc::accent (theme).withAlpha ((juce::uint8) 0xeb)
                          : lightFavorites ? juce::Colour (0xffedf6f7).withAlpha (hovered ? 0.96f : 0.9f)
                                           : juce::Colour (0xffa7b5b9).withAlpha (hovered ? 0.82f : 0.66f);
    if (favorites)
    {
        drawHeartIcon (g, icon.reduced (1.0f), iconColour, selected, selected ? 1.05f : 1.35f, selected && hovered);
    }
    else
    {
        auto area = icon.reduced (0.5f);
        if (entry.section == BrowserSection::User)
            drawUserPresetsIcon (g, area, iconColour, selected || hovered);
        else
            drawAllPresetsIcon (g, area, iconColour, selected || hovered);
    }

    g.setFont (makeValueFont (11.2f));
    g.setColour (selected ? juce::Colour (0xffedf6f7)
                 : lightFavorites ? juce::Colour (0xffedf6f7).withAlpha (hovered ? 0.96f : 0.9f)
                                  : juce::Colour (0xffa7b5b9).withAlpha (hovered ? 0.92f : 0.8f));
    // The label starts 5 pixels after the icon column and stops 5 pixels before the right edge,
    // hence the width minus iconWidth minus 10.
    g.drawText (entry.label, juce::Rectangle<float> (r.getX() + iconWidth + 5.0f, r.getY(), juce::jmax (r.getWidth() - iconWidth - 10.0f, 0.0f), r.getHeight()),
                juce::Justification::centredLeft, true);
}

// Paints one list row into the parts that layoutRow computed. "highlighted" is true for a hovered
// or a selected row. "current" marks the loaded preset and takes precedence over highlighted for
// the background.
void drawRow (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> list, const PresetRow& row, const RowLayout& parts, bool current,
              bool highlighted, bool withDeleteGlyph, int hoveredStar, bool hovered)
{
    const float t = (float) parts.top;
    // The row's visible band is 31 pixels tall, from 5 to 36 pixels below the row's top, and inset
    // 8 pixels from each side of the list.
    const juce::Rectangle<float> background ((float) list.getX() + 8.0f, t + 5.0f, (float) list.getWidth() - 16.0f, 31.0f);
    if (current)
    {
        g.setColour (pc::accent (theme).withAlpha (theme.pick (0.22f, 0.2f)));
        g.fillRoundedRectangle (background, 7.0f);
        g.setColour (pc::accent (theme).withAlpha (theme.pick (0.88f, 0.78f)));
        // The current row also gets a 2-pixel accent bar along its left edge, 21 pixels tall.
        g.fillRoundedRectangle ({ (float) list.getX() + 8.0f, t + 10.0f, 2.0f, 21.0f }, 1.0f);
    }
    else if (highlighted)
    {
        g.setColour (theme.isLight() ? juce::Colour (0xffc4cbd1).withAlpha (0.72f) : juce::Colour (0xffedf6f7).withAlpha (0.055f));
        g.fillRoundedRectangle (background, 7.0f);
    }

    g.setFont (rowNameFont());
    g.setColour (pc::ink (theme).withAlpha (current ? 0.98f : 0.88f));
    drawFallbackText (g, row.name, parts.name.toFloat(), juce::Justification::centredLeft, true);

    g.setFont (rowEngineFont());
    g.setColour (muted (theme).withAlpha (theme.pick (0.92f, 0.58f)));
    // engineDisplayName is empty for an id the engine table does not hold. Such a row shows no
    // engine caption.
    g.drawText (engineDisplayName (row.engineId).toUpperCase(), parts.engine, juce::Justification::centredLeft, true);

    drawPresetStars (g, theme, parts.stars.toFloat(), row.rating, hoveredStar, hovered);

    const auto h = parts.heart.toFloat();
    // The heart box is inset 3 pixels on each side and 7.2 pixels at top and bottom.
    const juce::Rectangle<float> heart (h.getX() + 3.0f, h.getY() + 7.2f, juce::jmax (h.getWidth() - 6.0f, 0.0f),
                                        juce::jmax (h.getHeight() - 14.4f, 0.0f));
    // A favourite gets a filled accent heart. Any other row gets only a stroked outline that
    // brightens while the row is highlighted or current.
    if (row.isFavorite)
    {
        drawHeartIcon (g, heart, pc::accent (theme).withAlpha ((juce::uint8) 0xe0), true, 0.9f, highlighted || current);
    }
    else
    {
        g.setColour (muted (theme).withAlpha (highlighted || current ? theme.pick (0.58f, 0.52f) : theme.pick (0.46f, 0.4f)));
        g.strokePath (makeHeartPath (heart), juce::PathStrokeType (1.1f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The delete glyph only appears on a highlighted row and only where the caller allowed it.
    // drawBrowserList allows it only for user rows in the User section.
    if (withDeleteGlyph && highlighted)
    {
        const auto d = parts.deleteGlyph.toFloat();
        const juce::Rectangle<float> area (d.getX() + 5.0f, d.getY() + 5.0f, juce::jmax (d.getWidth() - 10.0f, 0.0f),
                                           juce::jmax (d.getHeight() - 10.0f, 0.0f));
        // The glyph is a circle as large as the smaller side of the inset area, centred in it. Its
        // cross ends sit 34% of the circle's width and height in from its box.
        const float side = juce::jmin (area.getWidth(), area.getHeight());
        const auto circle = juce::Rectangle<float> (side, side).withCentre (area.getCentre());
        g.setColour (muted (theme).withAlpha (0.22f));
        g.fillEllipse (circle);
        const float ix = 0.34f * circle.getWidth(), iy = 0.34f * circle.getHeight();
        g.setColour (muted (theme).withAlpha (0.82f));
        g.drawLine (circle.getX() + ix, circle.getY() + iy, circle.getRight() - ix, circle.getBottom() - iy, 1.1f);
        g.drawLine (circle.getRight() - ix, circle.getY() + iy, circle.getX() + ix, circle.getBottom() - iy, 1.1f);
    }
}
} // namespace

// An Engine section whose id the engine table does not know is titled "FACTORY PRESETS". The
// default case also catches values outside the enum.
juce::String browserSectionTitle (BrowserSection section, const juce::String& sectionEngineId)
{
    switch (section)
    {
        case BrowserSection::Favorites: return "FAVORITES";
        case BrowserSection::User: return "USER PRESETS";
        case BrowserSection::Engine:
        {
            const auto name = engineDisplayName (sectionEngineId);
            return name.isNotEmpty() ? name + " PRESETS" : juce::String ("FACTORY PRESETS");
        }
        case BrowserSection::All:
        default: return "ALL PRESETS";
    }
}

// Favorites and User explain an empty collection. An empty All or Engine list is treated as a
// search that matched nothing.
juce::String emptyListTitle (BrowserSection section)
{
    switch (section)
    {
        case BrowserSection::Favorites: return "No favorites yet";
        case BrowserSection::User: return "No user presets yet";
        case BrowserSection::All:
        case BrowserSection::Engine:
        default: return "No matching presets";
    }
}

juce::String emptyListHint (BrowserSection section)
{
    switch (section)
    {
        case BrowserSection::Favorites: return "Use the heart to add presets.";
        case BrowserSection::User: return "Save the current sound to create one.";
        case BrowserSection::All:
        case BrowserSection::Engine:
        default: return "Try a different search.";
    }
}

// None and unknown values give an empty title. The same holds for the text and confirm label
// below.
juce::String browserDialogTitle (BrowserDialog dialog)
{
    switch (dialog)
    {
        case BrowserDialog::Save: return "SAVE USER PRESET";
        case BrowserDialog::Replace: return "REPLACE USER PRESET";
        case BrowserDialog::Delete: return "DELETE USER PRESET";
        case BrowserDialog::None:
        default: return {};
    }
}

juce::String browserDialogText (BrowserDialog dialog, const juce::String& deleteTargetName)
{
    switch (dialog)
    {
        case BrowserDialog::Save: return "Name the current Tarvel sound.";
        case BrowserDialog::Replace: return "A preset with this name already exists.";
        // The name is placed as given. drawBrowserDialog shortens it first when the whole question
        // would not fit.
        case BrowserDialog::Delete: return "Delete \"" + deleteTargetName + "\"? This cannot be undone.";
        case BrowserDialog::None:
        default: return {};
    }
}

juce::String browserDialogConfirmLabel (BrowserDialog dialog)
{
    switch (dialog)
    {
        case BrowserDialog::Save: return "SAVE";
        case BrowserDialog::Replace: return "REPLACE";
        case BrowserDialog::Delete: return "DELETE";
        case BrowserDialog::None:
        default: return {};
    }
}

// Everything except the background and outline is taken from the preset colours, so the text field
// matches the list and dialogs.
TextFieldColours browserTextFieldColours (const Theme& theme)
{
    TextFieldColours c;
    c.background = theme.colour (0xffc4ccd3, 0xf0090b0c);
    c.outline = theme.colour (0x8c626d78, 0x597b8588);
    c.focusedOutline = pc::accent (theme).withAlpha (theme.pick (0.66f, 0.58f));
    c.text = pc::ink (theme);
    c.highlight = pc::accent (theme).withAlpha (theme.pick (0.24f, 0.25f));
    c.highlightedText = pc::ink (theme);
    c.placeholder = muted (theme).withAlpha (theme.pick (0.94f, 0.48f));
    return c;
}

// A light black wash over the whole overlay, dimming the editor beneath the panel.
void drawBrowserBackdrop (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> bounds)
{
    g.setColour (black (theme.pick (0.035f, 0.05f)));
    g.fillRect (bounds);
}

void drawBrowserPanel (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> panel)
{
    const auto p = panel.toFloat();
    const bool light = theme.isLight();

    g.setColour (black (theme.pick (0.22f, 0.48f)));
    // The shadow is 2 pixels wider on each side and 4 pixels taller, and moved 5 pixels down, so
    // it shows mostly below the panel.
    g.fillRoundedRectangle ({ p.getX() - 2.0f, p.getY() + 5.0f, p.getWidth() + 4.0f, p.getHeight() + 4.0f }, 14.0f);

    juce::ColourGradient fill (juce::Colour (light ? 0xffc4cbd1 : 0xff1a1e21), p.getCentreX(), p.getY(),
                               juce::Colour (light ? 0xff99a6b1 : 0xff050607), p.getCentreX(), p.getBottom(), false);
    fill.addColour (0.22, juce::Colour (light ? 0xffb4bec7 : 0xff111518));
    fill.addColour (0.62, juce::Colour (light ? 0xffadb9c3 : 0xff0b0d0e));
    fill.addColour (1.0, juce::Colour (light ? 0xffb8c2cb : 0xff15191c));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (p, 13.0f);

    g.setColour (theme.colour (0x9e626d78, 0xb87b8588));
    outline (g, p, 13.0f);

    g.setColour (juce::Colours::white.withAlpha (theme.pick (0.64f, 0.82f)));
    // A 1-pixel highlight just below the top edge. It stays 14 pixels in from each side, past the
    // 13-pixel corner radius, so it does not cross the rounded corners.
    hLine (g, p.getX() + 14.0f, p.getRight() - 14.0f, p.getY() + 1.0f);
}

void drawBrowserTitleStrip (juce::Graphics& g, const Theme& theme, const BrowserPanelLayout& layout, const juce::String& title)
{
    const auto& t = layout.titleStrip;
    g.setFont (sans (13.0f, 0.34f));
    g.setColour (pc::ink (theme));
    // The title is held to at most 245 pixels and is cut without an ellipsis.
    g.drawText (title, juce::Rectangle<int> (t.getX(), t.getY(), juce::jmin (t.getWidth(), 245), t.getHeight()),
                juce::Justification::centredLeft, false);

    const auto& save = layout.saveCurrent;
    // The layout gives the save button an empty rectangle when it is not to be shown.
    if (! save.isEmpty())
    {
        fillAndOutline (g, save.toFloat(), 7.0f, pc::accent (theme).withAlpha ((juce::uint8) 0x21), pc::accent (theme).withAlpha ((juce::uint8) 0x85));
        g.setFont (makeCaptionFont (10.5f));
        g.setColour (pc::ink (theme).withAlpha ((juce::uint8) 0xe6));
        drawKernedText (g, "+ SAVE CURRENT", save.toFloat(), juce::Justification::centred, true);
    }

    const auto& s = layout.search;
    const auto exploreFont = sans (16.0f, 0.06f, juce::Font::bold);
    // The caption box is 88 pixels wide and ends 12 pixels left of the search field (x - 100 +
    // 88).
    const juce::Rectangle<int> explore (s.getX() - 100, s.getY(), 88, s.getHeight());
    // In a narrow panel the caption gives way to the save button rather than run into it.
    const int textLeft = explore.getRight() - textWidth (exploreFont, "Explore");
    if (save.isEmpty() || textLeft >= save.getRight() + 6)
    {
        g.setFont (exploreFont);
        g.setColour (pc::ink (theme).withAlpha (theme.pick (0.94f, 0.96f)));
        drawKernedText (g, "Explore", explore.toFloat(), juce::Justification::centredRight, false);
    }
}

// The coordinates are relative to the search field's own origin. The 8.6-pixel ring is centred
// about half a pixel above the field's middle, and the handle runs at 45 degrees down-right from
// near its edge.
void drawSearchMagnifier (juce::Graphics& g, const Theme& theme, float fieldHeight)
{
    const float h = fieldHeight;
    g.setColour (muted (theme).withAlpha (theme.pick (0.6f, 0.55f)));
    g.drawEllipse (14.0f, h / 2.0f - 4.816f, 8.6f, 8.6f, 1.4f);
    g.drawLine (21.5f, h / 2.0f + 2.684f, 26.8f, h / 2.0f + 7.984f, 1.4f);
}

void drawBrowserSidebar (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> sidebar, const SidebarPaint& state,
                         const BadgeDrawables& badges, BadgeImageCache& badgeImages)
{
    fillAndOutline (g, sidebar.toFloat(), 9.0f, theme.colour (0xffaeb9c3, 0x38000000), theme.colour (0x6b626d78, 0x3d7b8588));

    const auto& items = sidebarItems();
    for (int i = 0; i < numSidebarItems; ++i)
    {
        const auto& entry = items[(size_t) i];
        const auto r = sidebarItemBounds (sidebar, i);
        // Items whose bounds, grown 1 pixel sideways and 6 pixels vertically to include the
        // separator 5 pixels above, miss the area being repainted are skipped.
        if (! g.clipRegionIntersects (r.expanded (1, 6)))
            continue;

        if (entry.separatorBefore)
        {
            g.setColour (theme.colour (0x47626d78, 0x477b8588));
            hLine (g, (float) r.getX() + 6.0f, (float) r.getRight() - 6.0f, (float) r.getY() - 5.0f);
        }

        // Engine entries share one section value, so an Engine entry is selected only when its
        // engine id also matches the section's.
        const bool selected = entry.section == state.section
                           && (entry.section != BrowserSection::Engine || entry.engineId == state.sectionEngineId);
        const bool hovered = i == state.hoveredItem;
        if (entry.section == BrowserSection::Engine)
            drawEngineItem (g, theme, r, entry, selected, hovered, badges, badgeImages);
        else
            drawPlainItem (g, theme, r, entry, selected, hovered);
    }
}

void drawBrowserToolbar (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> toolbar, const std::array<juce::Rectangle<int>, 3>& buttons,
                         bool topRated, bool shuffleOn, int hoveredButton)
{
    if (toolbar.isEmpty())
        return;

    g.setFont (makeCaptionFont (10.0f));
    g.setColour (muted (theme).withAlpha (theme.pick (0.94f, 0.62f)));
    g.drawText ("RATING", juce::Rectangle<int> (toolbar.getX() + 2, toolbar.getY(), 54, toolbar.getHeight()),
                juce::Justification::centredLeft, false);

    const char* labels[] = { "ALL", "TOP RATED", "SHUFFLE" };
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const auto& b = buttons[i];
        // Buttons the layout gave an empty rectangle are not drawn.
        if (b.isEmpty())
            continue;
        // ALL and TOP RATED are two states of one flag, so exactly one of them is lit. SHUFFLE is
        // lit on its own flag.
        const bool active = i == 0 ? ! topRated : i == 1 ? topRated : shuffleOn;
        const bool hovered = (int) i == hoveredButton;

        fillAndOutline (g, b.toFloat(), 6.0f,
                        active ? pc::accent (theme).withAlpha (theme.pick (0.18f, 0.14f)) : pc::ink (theme).withAlpha (hovered ? 0.08f : 0.035f),
                        active ? pc::accent (theme).withAlpha (0.64f) : line (theme).withAlpha (hovered ? 0.52f : 0.34f));

        const auto labelColour = active ? pc::ink (theme).withAlpha (0.94f)
                               : muted (theme).withAlpha (hovered ? 0.86f : theme.pick (0.94f, 0.7f));
        g.setFont (makeCaptionFont (9.5f));
        g.setColour (labelColour);
        if (i < 2)
        {
            drawFittedLabel (g, labels[i], b.toFloat().reduced (6.0f, 0.0f), juce::Justification::centred);
            continue;
        }

        // The shuffle button is laid out from the left after an 8-pixel inset: an icon slot of up
        // to 15 pixels, then a 4-pixel gap, then the label in the rest.
        auto inner = b.toFloat().reduced (8.0f, 0.0f);
        const auto slot = inner.removeFromLeft (juce::jmin (inner.getWidth(), 15.0f));
        auto icon = juce::Rectangle<float> (13.0f, 12.0f).withCentre ({ slot.getCentreX(), b.toFloat().getCentreY() });
        drawShuffleIcon (g, icon, labelColour, false);
        inner.removeFromLeft (juce::jmin (inner.getWidth(), 4.0f));
        g.setColour (labelColour);
        drawFittedLabel (g, labels[i], inner, juce::Justification::centredLeft);
    }
}

void drawBrowserStatusLine (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> area, const juce::String& text)
{
    // An empty area or empty text draws nothing.
    if (area.isEmpty() || text.isEmpty())
        return;
    // As the dialogs' messages.
    g.setFont (makeValueFont (11.5f));
    g.setColour (pc::accent (theme).withAlpha ((juce::uint8) 0xc7));
    drawFallbackText (g, text, area.toFloat(), juce::Justification::centredRight, true);
}

void drawBrowserList (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> list, const ListPaint& state)
{
    fillAndOutline (g, list.toFloat(), 9.0f, theme.colour (0xffa1aeb9, 0x2e000000), theme.colour (0x6b626d78, 0x3d7b8588));

    const juce::Graphics::ScopedSaveState saved (g);
    // Rows and the scroll thumb are clipped 1 pixel inside the list, so they never paint over its
    // outline.
    g.reduceClipRegion (list.reduced (1));

    static const juce::Array<PresetRow> noRows;
    // A null row pointer is drawn as an empty list.
    const auto& rows = state.rows != nullptr ? *state.rows : noRows;
    const int count = rows.size();

    if (count == 0)
    {
        // For a short list the title and hint shrink to the room left after 20-pixel margins. For
        // example, a 50-pixel list leaves 10 pixels: a 10-pixel title and a hint of zero height.
        const int room = juce::jmax (list.getHeight() - 40, 0);
        const juce::Rectangle<int> title (list.getX() + 20, list.getY() + 20, juce::jmax (list.getWidth() - 40, 0), juce::jmin (room, 24));
        g.setFont (makeValueFont (14.0f));
        g.setColour (muted (theme).withAlpha ((juce::uint8) 0xb8));
        drawKernedText (g, emptyListTitle (state.section), title.toFloat(), juce::Justification::centred, false);

        const juce::Rectangle<int> hint (title.getX(), title.getBottom(), title.getWidth(), juce::jmin (room - title.getHeight(), 22));
        g.setFont (makeValueFont (12.0f));
        g.setColour (muted (theme).withAlpha ((juce::uint8) 0x85));
        drawKernedText (g, emptyListHint (state.section), hint.toFloat(), juce::Justification::centred, false);
        return;
    }

    // Only rows that can be seen are visited. first is the scroll offset in whole rows. last adds
    // the rows that fit in the height plus 3, to cover partly shown rows at both ends, and is
    // capped at the row count.
    const int first = juce::jmax (0, (int) (state.scrollOffset / (float) browserRowPitch));
    const int last = juce::jmin (count, first + list.getHeight() / browserRowPitch + 3);
    for (int i = first; i < last; ++i)
    {
        const auto& row = rows.getReference (i);
        // Delete glyph room is kept only for user rows while the User section is shown. Elsewhere
        // the row's parts are laid out without it.
        const bool withDelete = row.kind == PresetKind::User && state.section == BrowserSection::User;
        const auto parts = layoutRow (list, i, state.scrollOffset, withDelete);
        const int t = parts.top;
        // A row is skipped when its painted band, from 5 to 36 pixels below its top, lies wholly
        // above or below the list.
        if (t + 36 <= list.getY() || t + 5 >= list.getBottom())
            continue;
        if (! g.clipRegionIntersects ({ list.getX(), t, list.getWidth(), browserRowPitch + 5 }))
            continue;

        const bool hovered = i == state.hoveredRow;
        // The star preview goes only to the row whose star is hovered. Every other row gets 0,
        // which drawPresetStars treats as no preview.
        drawRow (g, theme, list, row, parts, i == state.currentRow, hovered || i == state.selectedRow, withDelete,
                 i == state.hoveredStarRow ? state.hoveredStar : 0, hovered);

        // Separators lie just below each row's band, at 37 pixels from its top. The last row has
        // none.
        if (i < count - 1)
        {
            g.setColour (line (theme).withAlpha (theme.pick (0.16f, 0.1f)));
            hLine (g, (float) list.getX() + 18.0f, (float) list.getRight() - 18.0f, (float) t + 37.0f);
        }
    }

    // Worked example for the scroll thumb: a 400-pixel list holding 1600 pixels of rows gives a
    // 384-pixel track and a 96-pixel thumb. At offset 600 of a possible 1200, the thumb sits 8 +
    // 288 * 0.5 = 152 pixels below the list's top.
    const float contentHeight = (float) (browserRowPitch * count);
    const auto h = (float) list.getHeight();
    if (contentHeight > h)
    {
        const float track = h - 16.0f;
        // The thumb never gets shorter than 24 pixels or longer than the track.
        const float thumb = juce::jmax (24.0f, juce::jmin (track * h / contentHeight, track));
        const float y = (float) list.getY() + 8.0f + (track - thumb) * state.scrollOffset / juce::jmax (contentHeight - h, 1.0f);
        g.setColour (pc::accent (theme).withAlpha (theme.pick (0.46f, 0.33f)));
        g.fillRoundedRectangle ({ (float) list.getRight() - 7.0f, y, 3.0f, thumb }, 1.5f);
    }
}

void drawPresetStars (juce::Graphics& g, const Theme& theme, juce::Rectangle<float> r, int rating, int hoveredStar, bool rowHovered)
{
    // A hovered star of 1 or more previews that many stars. The fill is dimmed when the preview
    // differs from the stored rating. A rating of 0 shows only outlines.
    const bool previewing = hoveredStar >= 1;
    const int shown = previewing ? hoveredStar : rating;
    const auto fill = pc::accent (theme).withAlpha (previewing && hoveredStar != rating ? 0.58f : 0.86f);
    const auto empty = muted (theme).withAlpha (rowHovered ? 0.54f : 0.34f);

    for (int i = 1; i <= 5; ++i)
    {
        // Five 9.2-pixel boxes are placed 11 pixels apart, 53.2 pixels in all (4 * 11 + 9.2). The
        // group is centred in r horizontally and vertically.
        const juce::Rectangle<float> box (r.getX() + (r.getWidth() - 53.2f) / 2.0f + 11.0f * (float) (i - 1),
                                          r.getY() + r.getHeight() / 2.0f - 4.6f, 9.2f, 9.2f);
        const auto star = starPath (box);
        if (i <= shown)
        {
            g.setColour (fill);
            g.fillPath (star);
        }
        else
        {
            g.setColour (empty);
            g.strokePath (star, juce::PathStrokeType (0.85f));
        }
    }
}

void drawBrowserDialog (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> panel, const DialogPaint& state)
{
    // No dialog, or no panel to draw it in, leaves the browser as painted.
    if (state.dialog == BrowserDialog::None || panel.isEmpty())
        return;
    const bool light = theme.isLight();

    const auto p = panel.toFloat();
    g.setColour (black (theme.pick (0.16f, 0.36f)));
    // The panel behind the dialog is dimmed, inset 7 pixels, before the box's own shadow is drawn.
    g.fillRoundedRectangle ({ p.getX() + 7.0f, p.getY() + 7.0f, juce::jmax (p.getWidth() - 14.0f, 0.0f),
                              juce::jmax (p.getHeight() - 14.0f, 0.0f) },
                            11.0f);

    const auto box = state.layout.box.toFloat();
    g.setColour (black (theme.pick (0.22f, 0.5f)));
    g.fillRoundedRectangle ({ box.getX() - 1.0f, box.getY() + 4.0f, box.getWidth() + 2.0f, box.getHeight() + 2.0f }, 11.0f);

    juce::ColourGradient fill (juce::Colour (light ? 0xffc4cbd1 : 0xff1b2023), box.getTopLeft(),
                               juce::Colour (light ? 0xff99a6b1 : 0xff070809), box.getBottomRight(), false);
    fill.addColour (0.54, juce::Colour (light ? 0xffb4bec7 : 0xff111518));
    g.setGradientFill (fill);
    g.fillRoundedRectangle (box, 11.0f);
    g.setColour (theme.colour (0x94626d78, 0x8f7b8588));
    outline (g, box, 11.0f);

    auto text = juce::Rectangle<float> (box.getX() + 18.0f, box.getY() + 14.0f, juce::jmax (box.getWidth() - 36.0f, 0.0f),
                                        juce::jmax (box.getHeight() - 28.0f, 0.0f));
    g.setFont (makeCaptionFont (12.0f));
    g.setColour (pc::ink (theme).withAlpha ((juce::uint8) 0xf0));
    // The title takes the top 18 pixels of the text area and the message the next 22, each less if
    // the box is shorter.
    g.drawText (browserDialogTitle (state.dialog), text.removeFromTop (juce::jmin (text.getHeight(), 18.0f)),
                juce::Justification::centredLeft, true);
    const auto textFont = makeValueFont (12.2f);
    g.setFont (textFont);
    g.setColour (muted (theme).withAlpha ((juce::uint8) 0xbd));
    // A long preset name is shortened inside its quotes, so the question and its warning stay whole.
    auto message = browserDialogText (state.dialog, state.deleteTargetName);
    // One trailing character, and any spaces left at the end, is dropped per pass, and the mark is
    // added after what remains. The loop repeats until the message fits the text width or the name
    // runs out.
    if (state.dialog == BrowserDialog::Delete)
        for (auto name = state.deleteTargetName; name.isNotEmpty() && fallbackTextWidth (textFont, message) > text.getWidth();)
        {
            name = name.dropLastCharacters (1).trimEnd();
            message = browserDialogText (state.dialog, name + juce::String::fromUTF8 ("\xe2\x80\xa6"));
        }
    drawFallbackText (g, message, text.removeFromTop (juce::jmin (text.getHeight(), 22.0f)), juce::Justification::centredLeft, true);

    if (state.error.isNotEmpty())
    {
        // Beside the buttons; a message longer than the room wraps onto more lines instead of being cut.
        const juce::Rectangle<int> area (state.layout.box.getX() + 18, state.layout.box.getBottom() - 48,
                                         juce::jmax (state.layout.box.getWidth() - 266, 0), 48);
        g.setFont (makeValueFont (11.5f));
        g.setColour (pc::accent (theme).withAlpha ((juce::uint8) 0xc7));
        g.drawFittedText (state.error, area, juce::Justification::centredLeft, 3, 1.0f);
    }

    // Only the confirm button is drawn as primary. Its label comes from the dialog kind, so it is
    // empty for None.
    drawDialogButton (g, theme, state.layout.confirm, browserDialogConfirmLabel (state.dialog), true);
    drawDialogButton (g, theme, state.layout.cancel, "CANCEL", false);
}

void drawDialogButton (juce::Graphics& g, const Theme& theme, juce::Rectangle<int> r, const juce::String& label, bool primary)
{
    // A button the layout left empty is not drawn.
    if (r.isEmpty())
        return;
    const auto b = r.toFloat();
    g.setColour (primary ? pc::accent (theme).withAlpha (0.16f) : muted (theme).withAlpha (0.08f));
    g.fillRoundedRectangle (b, 7.0f);
    g.setColour (primary ? pc::accent (theme).withAlpha (0.62f) : line (theme).withAlpha (0.38f));
    outline (g, b, 7.0f);

    g.setFont (sans (10.0f, 0.34f));
    g.setColour (primary ? pc::ink (theme).withAlpha ((juce::uint8) 0xf0) : muted (theme).withAlpha ((juce::uint8) 0xd6));
    drawKernedText (g, label, b, juce::Justification::centred, true);
}
} // namespace tarvel

/*
 * Splits text into runs of characters, each paired with a font whose typeface really has their
 * glyphs, then draws or measures those runs or lays them into a text field. A typeface's
 * missing-glyph shape is learned once by asking it for a character no font maps, and a character
 * whose outline and advance both equal that shape counts as absent. Answers per typeface, fallback
 * families per style and character, and the list of installed families are kept in function-local
 * statics that nothing here clears. fallbackRuns is the shared step that the drawing, width and
 * text-field functions all build on.
 */
#include "ui/components/look/FallbackText.h"

#include <map>

namespace tarvel
{
namespace
{
// A noncharacter: no font maps it, so every typeface answers it with the glyph it draws for what it lacks.
constexpr juce::juce_wchar neverMapped = 0xfdd0;

// A glyph's outline and advance; it stays invalid when the typeface gives no glyph or fewer than
// two offsets.
struct GlyphShape
{
    bool valid = false;
    juce::Path path;
    float advance = 0.0f;
};

GlyphShape shapeOf (juce::Typeface& typeface, juce::juce_wchar c)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    typeface.getGlyphPositions (juce::String::charToString (c), glyphs, offsets);
    GlyphShape shape;
    if (glyphs.isEmpty() || offsets.size() < 2)
        return shape;
    shape.valid = true;
    // The offsets run from the glyph's start to its end, so the first two differ by its advance
    // width.
    shape.advance = offsets[1] - offsets[0];
    typeface.getOutlineForGlyph (glyphs.getFirst(), shape.path);
    return shape;
}

// Characters in this range are treated as drawn by every typeface, so no glyph lookup is made for
// them.
bool drawsItself (juce::juce_wchar c) noexcept
{
    return c <= 0x20 || c == 0xa0;
}

// What one typeface draws, found character by character. The typeface is held so that its name keeps
// meaning the same face. Message thread only, like all painting.
class TypefaceGlyphs
{
public:
    explicit TypefaceGlyphs (juce::Typeface::Ptr face) : typeface (std::move (face))
    {
        // With a null face there is no missing shape, and has answers false except for characters
        // that draw themselves.
        if (typeface != nullptr)
            missing = shapeOf (*typeface, neverMapped);
    }

    bool has (juce::juce_wchar c)
    {
        if (drawsItself (c))
            return true;
        if (typeface == nullptr)
            return false;
        if (const auto known = found.find (c); known != found.end())
            return known->second;
        const auto shape = shapeOf (*typeface, c);
        // A glyph counts as drawn only when its shape is valid and differs from the missing shape
        // in outline or in advance.
        const bool drawn = shape.valid && ! (shape.path == missing.path && shape.advance == missing.advance);
        // Each answer is cached per character, so the typeface is asked for an outline at most
        // once per character.
        found.emplace (c, drawn);
        return drawn;
    }

private:
    juce::Typeface::Ptr typeface;
    GlyphShape missing;
    std::map<juce::juce_wchar, bool> found;
};

TypefaceGlyphs& glyphsOf (const juce::Font& font)
{
    static std::map<juce::String, TypefaceGlyphs> faces;
    // The key is the typeface name and style, so fonts that differ only in height share one entry.
    const auto key = font.getTypefaceName() + "\n" + font.getTypefaceStyle();
    if (auto known = faces.find (key); known != faces.end())
        return known->second;
    // std::map keeps its elements in place, so the returned reference stays valid as more faces
    // are added.
    return faces.emplace (key, TypefaceGlyphs (font.getTypefacePtr())).first->second;
}

juce::Font withFamily (const juce::Font& font, const juce::String& family)
{
    auto f = font;
    f.setTypefaceName (family);
    return f;
}

// The installed families to look in: sans-serif faces first, the default one at their head.
const juce::StringArray& candidateFamilies()
{
    static const auto families = []
    {
        juce::StringArray sans, others;
        // Families whose name contains "sans" in any case go first, sorted, and the rest follow in
        // the framework's order.
        for (const auto& family : juce::Font::findAllTypefaceNames())
            (family.containsIgnoreCase ("sans") ? sans : others).add (family);
        sans.sort (true);
        return sans.joinIntoString ("\n") + "\n" + others.joinIntoString ("\n");
    }();
    static const auto list = juce::StringArray::fromLines (families);
    return list;
}

// An installed family that draws the character in the font's style, or an empty name.
juce::String fallbackFamilyFor (const juce::Font& font, juce::juce_wchar c)
{
    // The key is the style flags and the character, not the family, so the first family found for
    // a character in a style serves every font of that style; an empty result is cached too.
    static std::map<std::pair<int, juce::juce_wchar>, juce::String> chosen;
    const auto key = std::make_pair (font.getStyleFlags(), c);
    if (const auto known = chosen.find (key); known != chosen.end())
        return known->second;

    juce::String family;
    // Joining and splitting the list can leave an empty name when either group is empty, so empty
    // names are skipped.
    for (const auto& candidate : candidateFamilies())
        if (candidate.isNotEmpty() && glyphsOf (withFamily (font, candidate)).has (c))
        {
            family = candidate;
            break;
        }
    chosen.emplace (key, family);
    return family;
}

bool isAscii (const juce::String& text) noexcept
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (p.getAndAdvance() >= 0x80)
            return false;
    return true;
}

juce::GlyphArrangement arrange (const std::vector<FallbackRun>& runs)
{
    juce::GlyphArrangement glyphs;
    // Each run starts where the widths of the earlier runs end, all on a baseline at 0;
    // justifyGlyphs moves them into place later.
    float x = 0.0f;
    for (const auto& run : runs)
    {
        glyphs.addLineOfText (run.font, run.text, x, 0.0f);
        x += run.font.getStringWidthFloat (run.text);
    }
    return glyphs;
}

float widthOf (const std::vector<FallbackRun>& runs)
{
    float width = 0.0f;
    for (const auto& run : runs)
        width += run.font.getStringWidthFloat (run.text);
    return width;
}
} // namespace

bool fontHasGlyph (const juce::Font& font, juce::juce_wchar c)
{
    return glyphsOf (font).has (c);
}

std::vector<FallbackRun> fallbackRuns (const juce::Font& font, const juce::String& text)
{
    if (text.isEmpty())
        return {};
    // Every face this draws with has the ASCII letters.
    if (isAscii (text))
        return { { font, text } };

    auto& own = glyphsOf (font);
    std::vector<FallbackRun> runs;
    juce::String runFamily;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        // A character keeps the font's own family when that family has the glyph or no installed
        // family does; otherwise it takes the first family found.
        const auto c = p.getAndAdvance();
        juce::String family = font.getTypefaceName();
        if (! own.has (c))
            if (const auto other = fallbackFamilyFor (font, c); other.isNotEmpty())
                family = other;

        // Neighbouring characters of the same family join one run. For example, "aXb" where only X
        // needs another family gives three runs.
        if (runs.empty() || family != runFamily)
        {
            // The font's own family keeps the font object itself, with all its settings; any other
            // family gets a copy with only the name changed.
            runs.push_back ({ family == font.getTypefaceName() ? font : withFamily (font, family), {} });
            runFamily = family;
        }
        runs.back().text += juce::String::charToString (c);
    }
    return runs;
}

float fallbackTextWidth (const juce::Font& font, const juce::String& text)
{
    return widthOf (fallbackRuns (font, text));
}

void drawFallbackText (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                       juce::Justification justification, bool useEllipsesIfTooBig)
{
    const auto& font = g.getCurrentFont();
    auto runs = fallbackRuns (font, text);
    // Empty text, or a single run in the context's own font, goes to plain drawText, which also
    // handles the ellipsis.
    if (runs.size() <= 1 && (runs.empty() || runs.front().font == font))
    {
        g.drawText (text, area, justification, useEllipsesIfTooBig);
        return;
    }
    if (! g.clipRegionIntersects (area.getSmallestIntegerContainer()))
        return;

    // Too wide: characters go from the end (and "..." takes their place) until the line fits.
    if (widthOf (runs) > area.getWidth())
    {
        // Example: "abcdef" that is too wide becomes "abcde...", then "abcd...", and so on until
        // it fits or no character is left; trimEnd keeps a space from sitting before the dots.
        const juce::String ellipsis (useEllipsesIfTooBig ? "..." : "");
        auto shortened = text;
        do
        {
            shortened = shortened.dropLastCharacters (1);
            runs = fallbackRuns (font, shortened.trimEnd() + ellipsis);
        } while (shortened.isNotEmpty() && widthOf (runs) > area.getWidth());
    }

    auto glyphs = arrange (runs);
    glyphs.justifyGlyphs (0, glyphs.getNumGlyphs(), area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                          justification);
    glyphs.draw (g);
}

void applyFallbackFont (juce::TextEditor& field, const juce::Font& font)
{
    // A field holds runs of text in fonts of their own: the text is laid in again, run by run, when the
    // runs it needs change. What it held is recorded on the field.
    const auto text = field.getText();
    const auto runs = fallbackRuns (font, text);
    juce::String layout;
    for (const auto& run : runs)
        layout << run.font.getTypefaceName() << ":" << run.text.length() << ";";
    layout << font.getTypefaceName() << ":" << font.getHeight();

    static const juce::Identifier laidOut ("fallbackRuns");
    auto& properties = field.getProperties();
    // When the record is the same as last time, the field already holds these runs and is left
    // alone.
    if (properties[laidOut].toString() == layout)
        return;
    properties.set (laidOut, layout);

    if (runs.size() <= 1)
    {
        // With at most one run, no per-run fonts are needed, and the whole text takes the given
        // font.
        field.applyFontToAllText (font, true);
        return;
    }

    // The caret and selection are saved before the text is cleared and inserted again, then put
    // back afterwards.
    const auto caret = field.getCaretPosition();
    const auto selection = field.getHighlightedRegion();
    field.setText ({}, false);
    for (const auto& run : runs)
    {
        field.setFont (run.font);
        field.insertTextAtCaret (run.text);
    }
    // Setting the field's font back to the given font means that text typed afterwards uses it.
    field.setFont (font);
    if (selection.isEmpty())
        field.setCaretPosition (caret);
    else
        field.setHighlightedRegion (selection);
}
} // namespace tarvel

/*
 * Checks the look's fonts, palette, theme lookup and value text. Each font factory is tested
 * against a table of requested sizes and expected heights and kerning. The look-and-feel's colours
 * are checked for each theme number, and themeOf is checked to follow a component's look-and-feel
 * up through its parents. formatValueText and parseDecimal are tested for signs, rounding, output
 * without exponents and strict parsing, including under a decimal-comma locale.
 */
#include "ui/components/CommaLocale.h"

#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/look/ValueText.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarvel
{
namespace
{

TEST (Fonts, HeightsAreWholePixelsAboveEachMinimumWithTheirKerning)
{
    struct Case
    {
        // A function pointer lets one table cover every font factory.
        juce::Font (*factory) (float);
        float size;
        float height;
        float kerning;
    };
    // Heights become whole pixels, never below each factory's minimum. Title 10.4 gives 10 and 4.0
    // gives 10; caption 3.0 gives 8; heading 8.0 gives 9. Halves go to the even neighbour: 12.5
    // gives 12 and 13.5 gives 14.
    const Case cases[] = {
        { makeTitleFont, 10.4f, 10.0f, 0.38f }, { makeTitleFont, 12.5f, 12.0f, 0.38f },
        { makeTitleFont, 4.0f, 10.0f, 0.38f },  { makeCaptionFont, 3.0f, 8.0f, 0.34f },
        { makeCaptionFont, 11.6f, 12.0f, 0.34f }, { makeHeadingFont, 8.0f, 9.0f, 0.30f },
        { makeHeadingFont, 13.5f, 14.0f, 0.30f }, { makeLabelFont, 9.5f, 10.0f, 0.16f },
        { makeLabelFont, 8.9f, 9.0f, 0.16f },   { makeValueFont, 9.6f, 10.0f, 0.06f },
        { makeValueFont, 13.0f, 13.0f, 0.06f },
    };
    for (const auto& c : cases)
    {
        const auto font = c.factory (c.size);
        SCOPED_TRACE (juce::String (c.size) + " -> " + juce::String (font.getHeight()));
        EXPECT_EQ (font.getHeight(), c.height);
        EXPECT_FLOAT_EQ (font.getExtraKerningFactor(), c.kerning);
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
        EXPECT_FALSE (font.isBold() || font.isItalic() || font.isUnderlined());
    }
}

TEST (Fonts, KnobCaptionAsksForTheMediumStyleOnlyInTheLightTheme)
{
    // The light theme asks for the Medium style; the dark default matches the plain label font's
    // style.
    EXPECT_EQ (makeKnobLabelFont (Theme (true), 11).getTypefaceStyle(), "Medium");
    EXPECT_EQ (makeKnobLabelFont (Theme (true), 11).getHeight(), 11.0f);
    EXPECT_EQ (makeKnobLabelFont (Theme(), 11).getTypefaceStyle(), makeLabelFont (11.0f).getTypefaceStyle());
}

TEST (LookAndFeelFonts, LabelFontKeepsTheLabelsSizeRoundedWithoutKerning)
{
    TarvelLookAndFeel lookAndFeel (KnobLayers {});
    juce::Label label;
    // A 12.6-high title font with kerning comes back at height 13 with no kerning and in the
    // default sans-serif typeface.
    label.setFont (makeTitleFont (17.0f).withHeight (12.6f));
    const auto font = lookAndFeel.getLabelFont (label);
    EXPECT_EQ (font.getHeight(), 13.0f);
    EXPECT_EQ (font.getExtraKerningFactor(), 0.0f);
    EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());

    label.setFont (juce::Font (0.3f));
    // A 0.3 height is raised to the 1-pixel minimum.
    EXPECT_EQ (lookAndFeel.getLabelFont (label).getHeight(), 1.0f);

    juce::Slider slider;
    // The slider popup uses a 13-high font with the value font's 0.06 kerning.
    EXPECT_EQ (lookAndFeel.getSliderPopupFont (slider).getHeight(), 13.0f);
    EXPECT_FLOAT_EQ (lookAndFeel.getSliderPopupFont (slider).getExtraKerningFactor(), 0.06f);
}

TEST (Palette, EachThemeSetsItsColours)
{
    struct Row
    {
        int id;
        juce::uint32 light, dark;
    };
    // Each row pairs a colour id with its light and dark ARGB values; where the two are equal, the
    // theme leaves that colour unchanged.
    const Row rows[] = {
        { juce::ResizableWindow::backgroundColourId, 0xff9da6af, 0xff07090a },
        { juce::Slider::backgroundColourId, 0xff050607, 0xff050607 },
        { juce::Slider::rotarySliderFillColourId, 0xff78acd4, 0xff78acd4 },
        { juce::Slider::textBoxTextColourId, 0xff23303b, 0xffedf6f7 },
        { juce::Slider::textBoxBackgroundColourId, 0x00000000, 0x00000000 },
        { juce::Slider::textBoxHighlightColourId, 0x4c78acd4, 0x4c78acd4 },
        { juce::Label::textColourId, 0xff3f4b57, 0xffa7b5b9 },
        { juce::TextButton::buttonColourId, 0xffbbc2c8, 0xff141719 },
        { juce::TextButton::buttonOnColourId, 0x0fffffff, 0x0fffffff },
        { juce::TextButton::textColourOffId, 0xff3f4b57, 0xffa7b5b9 },
        { juce::TooltipWindow::backgroundColourId, 0xffbbc2c8, 0xff141719 },
        { juce::TooltipWindow::textColourId, 0xff23303b, 0xffedf6f7 },
        { juce::PopupMenu::backgroundColourId, 0xffbbc2c8, 0xff141719 },
        { juce::PopupMenu::highlightedBackgroundColourId, 0x3878acd4, 0x3878acd4 },
        { juce::PopupMenu::headerTextColourId, 0xff3f4b57, 0xffa7b5b9 },
        { juce::ComboBox::arrowColourId, 0xff3f4b57, 0xffffffff },
        { juce::CaretComponent::caretColourId, 0xff78acd4, 0xff78acd4 },
    };

    // 2 is no theme of its own: it is dark, like 0.
    for (int theme : { 1, 0, 2 })
    {
        // Theme number 1 is light, while 0 and 2 both give the dark colours.
        TarvelLookAndFeel lookAndFeel (KnobLayers {}, Theme::fromNumber (theme));
        for (const auto& row : rows)
            EXPECT_EQ (lookAndFeel.findColour (row.id).getARGB(), theme == 1 ? row.light : row.dark)
                << "theme " << theme << " colour 0x" << juce::String::toHexString (row.id);
    }

    // setTheme sets the colours of a theme chosen after construction.
    TarvelLookAndFeel lookAndFeel (KnobLayers {});
    // Only PopupMenu::textColourId is checked after setTheme, against the light text colour.
    lookAndFeel.setTheme (Theme (true));
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::textColourId).getARGB(), 0xff23303bu);
    EXPECT_TRUE (lookAndFeel.getTheme().isLight());
}

// A component's theme is the one of the look-and-feel it paints with, its own or a parent's; with one that
// is not the interface's, the dark theme.
TEST (Palette, AComponentsThemeIsItsLookAndFeels)
{
    TarvelLookAndFeel light (KnobLayers {}, Theme (true));
    juce::LookAndFeel_V4 other;
    juce::Component parent, child;
    parent.addChildComponent (child);
    // With no look-and-feel anywhere in the hierarchy, the theme falls back to dark.
    EXPECT_FALSE (themeOf (child).isLight());
    parent.setLookAndFeel (&light);
    // The parent's light look-and-feel reaches the child through the hierarchy.
    EXPECT_TRUE (themeOf (child).isLight());
    child.setLookAndFeel (&other);
    // The child's own look-and-feel takes precedence; because it is not a TarvelLookAndFeel, the
    // theme is dark.
    EXPECT_FALSE (themeOf (child).isLight());
    // Detaches both look-and-feels before the test's locals go out of scope.
    child.setLookAndFeel (nullptr);
    parent.setLookAndFeel (nullptr);
}

TEST (Palette, SectionColoursFollowTheTheme)
{
    // The light theme uses a stronger highlight alpha and a different muted colour.
    EXPECT_EQ (Theme().sectionHighlight().getARGB(), 0x24ffffffu);
    EXPECT_EQ (Theme().sectionMuted().getARGB(), 0xad596266u);
    EXPECT_EQ (Theme (true).sectionHighlight().getARGB(), 0x52ffffffu);
    EXPECT_EQ (Theme (true).sectionMuted().getARGB(), 0xb8626d78u);
}

TEST (ValueText, FormatsEveryCase)
{
    struct Case
    {
        double value;
        const char* suffix;
        int decimals;
        bool plus;
        const char* expected;
    };
    // Negative decimals act as zero, so 137.7 with -1 gives 138. Rounding decides the sign: -2.6
    // gives -3 st, -0.4 gives +0, -0.04 gives 0.0 dB, while -0.06 becomes -0.1 and keeps its
    // minus.
    const Case cases[] = {
        { 0.0, " %", 1, true, "+0.0 %" },
        { -3.25, "", 2, true, "-3.25" },
        { 12.345, " ms", 2, false, "12.35 ms" },
        { 3.0, "", 1, true, "+3.0" },
        // No decimal places: never an exponent, never kept decimals.
        { 137.3, " Hz", 0, false, "137 Hz" },
        { 1.5e6, "", 0, false, "1500000" },
        { 137.7, "", -1, false, "138" },
        { -2.6, " st", 0, true, "-3 st" },
        // Zero never shows a minus sign, with or without the plus sign.
        { -0.0, "", 1, true, "+0.0" },
        { -0.0, "", 1, false, "0.0" },
        { -0.04, " dB", 1, false, "0.0 dB" },
        { -0.4, "", 0, true, "+0" },
        { -0.06, "", 1, false, "-0.1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (formatValueText (c.value, c.suffix, c.decimals, c.plus), juce::String (c.expected))
            << c.value << " with " << c.decimals << " decimals";
}

TEST (ValueText, ParsesWholeDecimalNumbersOnly)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };
    // An optional sign, a leading dot and an exponent are accepted. An empty string, a lone sign,
    // trailing units, a second dot, two signs, a leading space, hex and a comma are all rejected.
    const Case cases[] = {
        { "12", 12.0 },        { "-6.5", -6.5 },     { "+3", 3.0 },       { ".5", 0.5 },
        { "2.5e3", 2500.0 },   { "1E-2", 0.01 },     { "", std::nullopt }, { "-", std::nullopt },
        { "12dB", std::nullopt }, { "1.2.3", std::nullopt }, { "+-3", std::nullopt }, { " 3", std::nullopt },
        { "0x10", std::nullopt }, { "1,5", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseDecimal (c.text), c.expected) << c.text;
}

TEST (ValueText, IgnoresTheProcessLocale)
{
    // The CommaLocale held for this scope sets a decimal-comma process locale, yet output still
    // uses a dot and "1,25" still fails to parse.
    const test::CommaLocale comma;

    EXPECT_EQ (formatValueText (1234.25, " ms", 2, false), "1234.25 ms");
    EXPECT_EQ (formatValueText (1234.4, "", 0, true), "+1234");
    EXPECT_EQ (parseDecimal ("1.25"), 1.25);
    EXPECT_EQ (parseDecimal ("1,25"), std::nullopt);
}
} // namespace
} // namespace tarvel

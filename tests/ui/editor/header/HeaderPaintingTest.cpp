#include "ui/editor/header/HeaderArtwork.h"
#include "ui/editor/header/HeaderPainting.h"
#include "ui/editor/HeaderTestSupport.h"

#include "presets/FactoryPreset.h"
#include "support/TempFolder.h"
#include "support/UiHarness.h"
#include "ui/components/ThemeScope.h"

#include <gtest/gtest.h>

namespace
{
using tarvel::test::paintComponent;
using tarvel::test::saveSnapshot;

using tarvel::test::ThemeScope;

const char* themeName (int theme)
{
    // Only theme number 1 is named light; every other number, 0 included, is reported as dark.
    return theme == 1 ? "light" : "dark";
}

// The horizontal extent of the pixels whose alpha is above a threshold.
juce::Range<int> inkColumns (const juce::Image& image, int threshold = 40)
{
    // Starting left at the width and right at -1 marks that no pixel has been found yet, and any
    // ink pulls both inward. For example, ink in columns 12 and 30 gives the range 12 to 31, with
    // the end exclusive.
    int left = image.getWidth(), right = -1;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > threshold)
            {
                left = std::min (left, x);
                right = std::max (right, x);
            }
    // An image with no pixel above the threshold gives an empty range, which callers test with
    // isEmpty.
    return right < 0 ? juce::Range<int>() : juce::Range<int> (left, right + 1);
}

double totalAlpha (const juce::Image& image)
{
    // Each pixel adds its alpha as a float, so an opaque pixel adds 1.0 and an untouched image
    // sums to exactly 0. That is what lets the glow test compare with EXPECT_EQ.
    double sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getFloatAlpha();
    return sum;
}

struct HeaderPaint : ::testing::Test
{
    // Declared before processor because members are constructed in declaration order: the folder
    // must exist before the processor is built from its path.
    tarvel::test::TempFolder settings;
    TarvelAudioProcessor processor { settings.get() };
};
} // namespace

TEST_F (HeaderPaint, HeaderAndOpenMenuInBothThemesAtTheSmallestAndLargestWidths)
{
    for (int theme : { 0, 1 })
        for (int width : { 660, 1540 })
        {
            SCOPED_TRACE (juce::String (themeName (theme)) + " " + juce::String (width));
            ThemeScope scope (theme);
            tarvel::test::StandInEditor editor (processor);
            // The height is the width divided by 1.5714285, so 660 gives 420 and 1540 gives 980.
            editor.setSize (width, juce::roundToInt ((float) width / 1.5714285f));
            auto& header = editor.header;
            // Factory preset 37 is set and its name marked as a favourite, so the snapshots show a
            // named factory preset that is among the favourites.
            header.setFactoryPresetIndex (37);
            header.setFavoriteFactoryPresetNames ({ tarvel::getFactoryPresetName (37) });

            const auto name = juce::String ("header-") + themeName (theme) + "-" + juce::String (width);
            const auto bar = paintComponent (header);
            saveSnapshot (bar, name);
            EXPECT_EQ (bar.getWidth(), width);

            // The panel looks the same in both themes: dark just inside its border.
            const auto panel = bar.getPixelAt (width / 2, 8);
            EXPECT_LT (panel.getBrightness(), 0.2f);

            // The preset box close up, drawn at three times the size.
            const auto box = header.getLayout().presetBox.expanded (6) * 3;
            saveSnapshot (paintComponent (header, 3.0f).getClippedImage (box), name + "-box-x3");

            header.setFreezeActive (true);
            // Calling timerCallback by hand until the timer stops itself brings the frozen state
            // to its end without running the message loop.
            while (header.isTimerRunning())
                header.timerCallback();
            saveSnapshot (paintComponent (header), name + "-frozen");

            header.getActionsButton().onClick();
            ASSERT_NE (header.getActionMenu(), nullptr);
            // The editor, not the header, is painted and cropped to its top 330 pixels, so the
            // open menu is captured along with the bar.
            saveSnapshot (paintComponent (editor).getClippedImage ({ 0, 0, width, 330 }), name + "-menu");
            auto& menu = *header.getActionMenu();
            tarvel::test::clickAt (menu, menu.itemBounds (1).getCentre());
            // A name containing a slash is entered before the primary button is pressed, so the
            // save-as snapshot shows a name the check refuses.
            menu.getNameEditor().setText ("a/b", false);
            tarvel::test::clickAt (menu, menu.getPrimaryButtonBounds().getCentre());
            saveSnapshot (paintComponent (editor).getClippedImage ({ 0, 0, width, 330 }), name + "-menu-save-as");
            menu.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            header.setUserPreset ("Night Hall", "basilica");
            header.getActionsButton().onClick();
            header.getActionsButton().onClick();
            auto& confirm = *header.getActionMenu();
            // Item 3 of the menu opened for the user preset "Night Hall" is clicked to capture the
            // delete state.
            tarvel::test::clickAt (confirm, confirm.itemBounds (3).getCentre());
            saveSnapshot (paintComponent (editor).getClippedImage ({ 0, 0, width, 330 }), name + "-menu-delete");
            // Closes the overlays before the editor and the theme scope end at the bottom of the
            // iteration.
            header.closeOverlays();
        }
}

TEST_F (HeaderPaint, HeaderDrawnForTheDisplayScaleKeepsItsArtworkSharp)
{
    tarvel::test::StandInEditor editor (processor);
    editor.setSize (880, 560);
    const auto image = paintComponent (editor.header, 2.0f);
    // The 880-wide header painted at scale 2.0 must give a 1760-pixel image, so the scale really
    // multiplies the image size.
    EXPECT_EQ (image.getWidth(), 1760);
    saveSnapshot (image, "header-dark-880-scale2");
}

TEST (HeaderPainters, PresetNameIsCentredWhenItFitsAndStartsLeftWithAnEllipsisWhenNot)
{
    // A 160-wide box starting at x = 10 inside a 180-wide image, so its centre is at 90 and its
    // right edge at 170.
    const juce::Rectangle<float> box (10.0f, 4.0f, 160.0f, 16.0f);
    auto draw = [&] (const juce::String& name)
    {
        juce::Image image (juce::Image::ARGB, 180, 24, true);
        juce::Graphics g (image);
        tarvel::drawPresetName (g, tarvel::Theme(), box, name);
        return inkColumns (image);
    };

    const auto shortName = draw ("Hall");
    ASSERT_FALSE (shortName.isEmpty());
    EXPECT_NEAR ((shortName.getStart() + shortName.getEnd()) / 2.0, box.getCentreX(), 2.0);

    const auto longName = draw ("A very long user preset name that never fits in the box");
    // The long name must start within 2 pixels of x = 10 and end at or before 170 but after 158,
    // so it runs up to the box's right edge instead of stopping short.
    EXPECT_LE (std::abs (longName.getStart() - (int) box.getX()), 2);
    EXPECT_LE (longName.getEnd(), (int) box.getRight());
    EXPECT_GT (longName.getEnd(), (int) box.getRight() - 12);
}

// The box's shade darkens its top and fades out at its bottom edge: just above the outline the box
// keeps its own colour within a level or two.
TEST (HeaderPainters, PresetBoxShadeFadesOutAtTheBottom)
{
    for (const int theme : { 0, 1 })
    {
        ThemeScope scope (theme);
        juce::Image image (juce::Image::ARGB, 200, 40, true);
        {
            juce::Graphics g (image);
            tarvel::drawPresetBox (g, tarvel::Theme::fromNumber (theme), { 0.0f, 0.0f, 200.0f, 38.0f });
        }
        // The expected plain fill of the box for each theme. Row 36 lies 2 pixels above the bottom
        // of the 38-pixel box, and row 2 lies near its top.
        const auto plain = juce::Colour (theme == 1 ? 0xffbbc2c8 : 0xff141719);
        const auto nearBottom = image.getPixelAt (100, 36), top = image.getPixelAt (100, 2);
        const auto difference = [] (juce::Colour a, juce::Colour b)
        {
            // Takes the largest absolute difference over red, green and blue, ignoring alpha.
            return std::max ({ std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                               std::abs (a.getBlue() - b.getBlue()) });
        };
        EXPECT_LE (difference (nearBottom, plain), 2) << theme;
        EXPECT_GT (difference (top, plain), 4) << theme;
    }
}

TEST (HeaderPainters, TitleColourShowsFreezeAndHoverOnlyWhileAvailable)
{
    const tarvel::Theme dark;
    // The state's fields are positional. Default fields give the normal colour. { true, true,
    // false } gives the accent at alpha 0xf5, { false, true, true } gives the hover tint, and with
    // the second field false, { false, false, true } falls back to normal.
    const auto normal = tarvel::titleColour (dark, {});
    EXPECT_EQ (normal, juce::Colour (0xedd7e1e4));
    EXPECT_EQ (tarvel::titleColour (dark, { true, true, false, 0.0f }), juce::Colour (0xf56f9cbd));
    const auto hovered = tarvel::titleColour (dark, { false, true, true, 0.0f });
    EXPECT_EQ (hovered.getAlpha(), 0xf5);
    EXPECT_GT (hovered.getBlue() - hovered.getRed(), normal.getBlue() - normal.getRed()); // towards blue
    EXPECT_EQ (tarvel::titleColour (dark, { false, false, true, 0.0f }), normal);

    EXPECT_EQ (tarvel::titleColour (tarvel::Theme (true), {}), juce::Colour (0xededf6f7));
}

// Hovered, the title's colour is its normal one moved 18 % of the way to the accent 0xff6f9cbd by
// the framework's interpolation (which mixes premultiplied values, so the normal colour's alpha of
// 0xed leaves it a little below the straight line), then given alpha 0xf5.
TEST (HeaderPainters, TitleHoverTintIsEighteenPercentTowardsTheAccent)
{
    const struct
    {
        int theme;
        juce::uint32 normal;
    } cases[] = { { 0, 0xedd7e1e4 }, { 1, 0xededf6f7 } };
    for (const auto& c : cases)
    {
        const auto theme = tarvel::Theme::fromNumber (c.theme);
        SCOPED_TRACE (c.theme);
        const juce::Colour normal (c.normal), accent (0xff6f9cbd);
        const auto hovered = tarvel::titleColour (theme, { false, true, true, 0.0f });
        EXPECT_EQ (hovered, normal.interpolatedWith (accent, 0.18f).withAlpha ((juce::uint8) 0xf5));
        // Within four levels of 18 % along the straight line in every channel.
        EXPECT_NEAR (hovered.getRed(), normal.getRed() + 0.18 * (accent.getRed() - normal.getRed()), 4.0);
        EXPECT_NEAR (hovered.getGreen(), normal.getGreen() + 0.18 * (accent.getGreen() - normal.getGreen()), 4.0);
        EXPECT_NEAR (hovered.getBlue(), normal.getBlue() + 0.18 * (accent.getBlue() - normal.getBlue()), 4.0);
        EXPECT_EQ (tarvel::titleColour (theme, { true, true, true, 0.0f }), juce::Colour (0xf56f9cbd)) << "lit wins over hover";
    }
}

TEST (HeaderPainters, FreezeGlowGrowsWithItsLevel)
{
    auto glowAt = [] (float level)
    {
        juce::Image image (juce::Image::ARGB, 200, 80, true);
        juce::Graphics g (image);
        tarvel::drawFreezeGlow (g, tarvel::Theme(), { 60.0f, 28.0f, 80.0f, 26.0f }, level);
        return totalAlpha (image);
    };
    // Level 0 must leave every alpha at zero. Equal levels draw identical pixels, so comparing the
    // double sums exactly is sound.
    EXPECT_EQ (glowAt (0.0f), 0.0);
    EXPECT_GT (glowAt (0.5f), 0.0);
    EXPECT_GT (glowAt (1.0f), glowAt (0.5f));
    EXPECT_EQ (glowAt (3.0f), glowAt (1.0f)); // clamped
}

TEST (HeaderPainters, MissingArtworkIsReplacedByACrossAndTheWordmarkText)
{
    const juce::Rectangle<float> logo (18.0f, 20.0f, 32.0f, 24.0f), wordmark (60.0f, 28.0f, 96.0f, 9.4f);
    auto draw = [&] (bool onPanel)
    {
        juce::Image image (juce::Image::ARGB, 170, 64, true);
        juce::Graphics g (image);
        if (onPanel)
            tarvel::drawHeaderPanel (g, tarvel::Theme(), 170.0f, 64.0f);
        // The two empty arguments stand in for missing artwork, so drawHeaderLogo takes its drawn
        // fallback.
        tarvel::drawHeaderLogo (g, tarvel::Theme(), logo, wordmark, {}, {});
        return image;
    };
    saveSnapshot (draw (true), "header-logo-fallback-dark");
    const auto image = draw (false);
    // (34, 32) is the centre of the logo rectangle: 18 + 32 / 2 = 34 and 20 + 24 / 2 = 32.
    EXPECT_GT (image.getPixelAt (34, 32).getAlpha(), 150); // the crossing point of the diagonals
    EXPECT_EQ (image.getPixelAt (19, 21).getAlpha(), 0);   // outside the 22 % inset
    // The crop starts at x = 56, 4 pixels left of the wordmark at 60, and adding 56 turns the
    // range back into image columns. The text must begin by x = 62.
    const auto text = inkColumns (image.getClippedImage ({ 56, 20, 114, 30 }));
    EXPECT_FALSE (text.isEmpty());
    EXPECT_LE (text.getStart() + 56, 62);
}

TEST (HeaderArtwork, EmbeddedImagesHaveTheirSizes)
{
    ASSERT_TRUE (tarvel::headerLogoImage().isValid());
    ASSERT_TRUE (tarvel::headerWordmarkImage().isValid());
    // The logo's 857 by 637 matches the 857 / 637 logoAspect used by the layout tests.
    EXPECT_EQ (tarvel::headerLogoImage().getBounds(), juce::Rectangle<int> (857, 637));
    EXPECT_EQ (tarvel::headerWordmarkImage().getBounds(), juce::Rectangle<int> (655, 166));
    EXPECT_TRUE (tarvel::headerWordmarkImage().getBounds().contains (tarvel::wordmarkRegion()));
}

TEST (HeaderArtwork, ImagesAreReducedToThePixelsTheyCoverWithoutAliasing)
{
    // One-pixel stripes: a reduction that skips pixels shows bands, an averaging one plain grey.
    juce::Image stripes (juce::Image::ARGB, 512, 256, true);
    // Alternating white and black columns average to a grey of brightness about 0.5.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 512; ++x)
            stripes.setPixelAt (x, y, x % 2 == 0 ? juce::Colours::white : juce::Colours::black);

    tarvel::DownscaledImageCache cache;
    const auto small = cache.get (stripes, stripes.getBounds(), 20, 10);
    ASSERT_EQ (small.getBounds(), juce::Rectangle<int> (20, 10));
    // The border pixels are skipped, so only the interior of the 20 by 10 result is held to within
    // 0.08 of 0.5.
    for (int y = 1; y < 9; ++y)
        for (int x = 1; x < 19; ++x)
            EXPECT_NEAR (small.getPixelAt (x, y).getBrightness(), 0.5f, 0.08f) << x << "," << y;

    // Asked again, the same copy; another size makes a new one; a size above the original draws
    // the original itself, never an enlarged smaller copy.
    EXPECT_EQ (cache.get (stripes, stripes.getBounds(), 20, 10).getPixelData(), small.getPixelData());
    EXPECT_EQ (cache.get (stripes, stripes.getBounds(), 40, 20).getBounds(), juce::Rectangle<int> (40, 20));
    EXPECT_EQ (cache.get (stripes, stripes.getBounds(), 1024, 512).getPixelData(), stripes.getPixelData());

    // A part of the image is reduced on its own.
    const auto part = cache.get (stripes, { 0, 0, 100, 50 }, 10, 5);
    EXPECT_EQ (part.getBounds(), juce::Rectangle<int> (10, 5));
    // A null source image gives an invalid result rather than a reduction.
    EXPECT_FALSE (cache.get ({}, { 0, 0, 10, 10 }, 5, 5).isValid());
}

// A lit Shuffle button stands out of the header as much as a lit Previous or Next button: the largest
// change of any channel between its lit and unlit pictures, in each theme.
TEST (HeaderPainters, LitShuffleIsAsVisibleAsALitStepButton)
{
    const auto contrast = [] (juce::Button& button)
    {
        // The button's parent is cast to TarvelHeader, and the header is painted at scale 2, so
        // the button's bounds are doubled to address its pixels.
        auto& header = *static_cast<tarvel::TarvelHeader*> (button.getParentComponent());
        const auto area = button.getBounds() * 2;
        const auto unlit = paintComponent (header, 2.0f);
        static_cast<tarvel::PresetIconButton&> (button).setLit (true);
        const auto lit = paintComponent (header, 2.0f);
        // The lit state is switched off again, so measuring one button leaves the header unchanged
        // for the next measurement.
        static_cast<tarvel::PresetIconButton&> (button).setLit (false);
        int largest = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = lit.getPixelAt (x, y), q = unlit.getPixelAt (x, y);
                largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                      std::abs (p.getBlue() - q.getBlue()) });
            }
        return largest;
    };

    for (const int theme : { 0, 1 })
    {
        ThemeScope scope (theme);
        tarvel::TarvelHeader header;
        header.setBounds (0, 0, 880, 64);
        const int shuffle = contrast (header.getShuffleButton());
        const int next = contrast (header.getNextButton());
        EXPECT_GT (next, 24) << themeName (theme);
        // Integer arithmetic: with next = 50, Shuffle needs at least 50 * 9 / 10 = 45.
        EXPECT_GE (shuffle, next * 9 / 10) << themeName (theme) << ": shuffle " << shuffle << ", next " << next;

        // Shuffle is lit once more only for the snapshot, after both measurements are done.
        header.getShuffleButton().setLit (true);
        saveSnapshot (paintComponent (header, 2.0f), juce::String ("Header_shuffle_lit_") + themeName (theme) + "_880x64@2x");
    }
}

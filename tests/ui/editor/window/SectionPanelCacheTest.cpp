#include "ui/editor/EditorFixture.h"
#include "ui/components/cards/FlipTestSupport.h"

#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/window/EditorPainting.h"
#include "ui/editor/window/SectionPanelCache.h"
#include "ui/components/cards/FlipMotion.h"

#include "support/UiHarness.h"
#include "ui/components/ThemeScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace
{
using tarvel::test::EditorFixture;
using tarvel::test::ThemeScope;

// The first pixel where two images differ, or nothing.
std::optional<juce::Point<int>> firstDifference (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return juce::Point<int>();
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (da.getPixelColour (x, y) != db.getPixelColour (x, y))
                return juce::Point<int> (x, y);
    return {};
}

float meanBrightness (const juce::Image& image)
{
    double sum = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            sum += image.getPixelAt (x, y).getBrightness();
    return (float) (sum / std::max (1, image.getWidth() * image.getHeight()));
}

// The window painted with the panels drawn as vectors and with their copies; the copies are painted
// twice, once as they are made and once from the cache. Gives the window drawn as vectors.
juce::Image expectCopiesPaintTheVectors (TarvelAudioProcessorEditor& editor, float scale, const juce::String& what)
{
    // The window's own copies would stand in for the panels.
    editor.getBackdrop().setEnabled (false);
    auto& cache = editor.getPanelCache();
    cache.setEnabled (false);
    const auto vectors = tarvel::test::paintComponent (editor, scale);
    cache.setEnabled (true);
    cache.clear();
    const auto made = tarvel::test::paintComponent (editor, scale);
    EXPECT_GT (cache.size(), 0) << what;
    const auto copied = tarvel::test::paintComponent (editor, scale);

    for (const auto* image : { &made, &copied })
        if (const auto at = firstDifference (vectors, *image))
        {
            int count = 0, worst = 0;
            for (int y = 0; y < vectors.getHeight(); ++y)
                for (int x = 0; x < vectors.getWidth(); ++x)
                {
                    const auto a = vectors.getPixelAt (x, y).getARGB(), b = image->getPixelAt (x, y).getARGB();
                    if (a != b)
                    {
                        ++count;
                        for (int sh = 0; sh < 32; sh += 8)
                            worst = std::max (worst, std::abs ((int) ((a >> sh) & 0xff) - (int) ((b >> sh) & 0xff)));
                    }
                }
            ADD_FAILURE() << what << ": differs at " << at->toString() << ", vectors "
                          << vectors.getPixelAt (at->x, at->y).toDisplayString (true) << ", copy "
                          << image->getPixelAt (at->x, at->y).toDisplayString (true) << " count " << count << " worst " << worst;
        }
    return vectors;
}

// Every panel of the window, drawn by the window itself (the shimmer strip) and by the cards on their
// faces, copied from the cache looks exactly as drawn: in both themes, at display scales 1 and 2, in both
// layouts and at the smallest, the default and the largest size, and with the cards on their back faces.
TEST (SectionPanelCache, CopiesArePixelForPixelTheVectorPanels)
{
    for (const bool shimmer : { false, true })
    {
        EditorFixture f;
        if (shimmer)
            f.processor->setEngine ("shimmer");
        auto& editor = f.open();
        for (const auto [w, h] : { std::pair (660, 420), std::pair (880, 560), std::pair (1540, 980) })
        {
            editor.setSize (w, h);
            float brightness[2] {};
            for (const int theme : { 0, 1 })
            {
                // The window paints in its own theme, whatever the shared one says.
                if (tarvel::themeOf (editor) != theme)
                    editor.toggleTheme();
                for (const float scale : { 1.0f, 2.0f })
                {
                    const auto what = juce::String (shimmer ? "shimmer " : "") + juce::String (w) + "x" + juce::String (h)
                                    + " theme " + juce::String (theme) + " @" + juce::String (scale);
                    const auto window = expectCopiesPaintTheVectors (editor, scale, what);
                    brightness[theme] = meanBrightness (window);
                    if (scale == 1.0f)
                        tarvel::test::saveSnapshot (window, juce::String ("SectionPanelCache_") + (shimmer ? "shimmer_" : "")
                                                                + (theme == 1 ? "light_" : "dark_") + juce::String (w) + "x"
                                                                + juce::String (h));
                }
            }
            if (tarvel::themeOf (editor) != 0)
                editor.toggleTheme();
            // The light pass really paints the light theme.
            EXPECT_GT (brightness[1], brightness[0] + 0.1f) << w << "x" << h;
        }

        for (auto* card : std::initializer_list<tarvel::TarvelFlipCard*> { editor.getSculptCard(), editor.getCharacterCard(),
                                                                          editor.getSignalCard(), editor.getModulationCard(),
                                                                          editor.getHarmonicsCard() })
            card->setShowingBack (true);
        expectCopiesPaintTheVectors (editor, 2.0f, shimmer ? "shimmer back faces" : "back faces");
    }
}

// Painted in bands of rows, as a face's picture is, each band draws only the rows of a panel it copies: the
// window painted so from an empty cache, its bands in any order, is the window drawn as vectors.
TEST (SectionPanelCache, PanelsDrawnABandAtATimeAreTheVectorPanels)
{
    EditorFixture f;
    auto& editor = f.open();
    editor.setSize (1540, 980);
    editor.getBackdrop().setEnabled (false);
    auto& cache = editor.getPanelCache();
    for (const float scale : { 1.0f, 2.0f })
        for (const bool upwards : { false, true })
        {
            SCOPED_TRACE (juce::String (scale) + (upwards ? " upwards" : " downwards"));
            cache.setEnabled (false);
            const auto vectors = tarvel::test::paintComponent (editor, scale);
            cache.setEnabled (true);
            cache.clear();
            juce::Image banded (juce::Image::ARGB, vectors.getWidth(), vectors.getHeight(), true);
            constexpr int band = 37;
            const int bands = (banded.getHeight() + band - 1) / band;
            for (int i = 0; i < bands; ++i)
            {
                const int top = (upwards ? bands - 1 - i : i) * band;
                juce::Graphics g (banded);
                g.reduceClipRegion (0, top, banded.getWidth(), band);
                g.addTransform (juce::AffineTransform::scale (scale));
                editor.paintEntireComponent (g, false);
            }
            EXPECT_GT (cache.size(), 0);
            EXPECT_TRUE (tarvel::test::imageDifference (vectors, banded).isEmpty()) << tarvel::test::imageDifference (vectors, banded);
        }
}

// While a card turns, the window paints the panel it covers: around the turning card, the inside of that
// panel is pixel for pixel the card's face panel drawn on its own.
TEST (SectionPanelCache, PanelBelowATurningCardIsItsFacePanel)
{
    EditorFixture f;
    auto& editor = f.open();
    auto& card = *editor.getSculptCard();
    double now = 1000.0;
    card.setClock ([&now] { return now; });
    for (const auto [w, h] : { std::pair (880, 560), std::pair (1540, 980) })
        for (const float scale : { 1.0f, 2.0f })
        {
            SCOPED_TRACE (juce::String (w) + " @" + juce::String (scale));
            editor.setSize (w, h);
            tarvel::test::paintComponent (editor, scale);
            card.flip();
            tarvel::test::runHeldTurn (card);
            now += 60.0;
            card.timerCallback();
            ASSERT_TRUE (card.animating);
            const auto window = tarvel::test::paintComponent (editor, scale);

            const auto section = card.getBounds();
            juce::Image alone (juce::Image::ARGB, window.getWidth(), window.getHeight(), true);
            {
                juce::Graphics g (alone);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setOrigin (section.getPosition());
                g.reduceClipRegion (section.withZeroOrigin());
                tarvel::drawSectionPanel (g, section.withZeroOrigin().toFloat(), 10, true, false, true);
            }
            // Right of the squeezed card, inside the panel's rim.
            const auto frame = tarvel::flipFrameAt (card.flipProgress, (float) section.getWidth());
            const int firstColumn = (int) std::ceil ((section.getX() + frame.left + frame.squeezedWidth + 2) * scale);
            int compared = 0;
            for (const auto& inside : tarvel::sectionPanelOpaqueArea (section.toFloat(), 10))
                for (int y = (int) (inside.getY() * scale); y < (int) (inside.getBottom() * scale); ++y)
                    for (int x = std::max (firstColumn, (int) (inside.getX() * scale)); x < (int) (inside.getRight() * scale); ++x, ++compared)
                        ASSERT_EQ (window.getPixelAt (x, y).getARGB(), alone.getPixelAt (x, y).getARGB()) << x << ", " << y;
            EXPECT_GT (compared, 100);
            now += 300.0;
            card.timerCallback();
        }
}

// A panel copied a few rows at a time from a fresh cache, at an origin on its surface, over a background
// it blends with, is the vector panel: onto ARGB pixels (rows copied straight in), onto RGB pixels and under
// a clip that is a shape (which the framework copies itself), in both themes, at scales 1 and 2, for the
// SPACE panel, a plain one and the flat strip.
TEST (SectionPanelCache, PanelsCopiedInBandsOntoAnySurfaceAreTheVectorPanels)
{
    const tarvel::SectionPanel panels[] { { { 0, 0, 760, 233 }, 10, true, false, true },
                                          { { 0, 0, 301, 157 }, 8, false, false, true },
                                          { { 0, 0, 420, 38 }, 8, false, true, false } };
    const juce::Point<int> origin (17, 23);
    enum class Surface { argb, rgb, shapeClip };
    for (const int theme : { 0, 1 })
        for (const float scale : { 1.0f, 2.0f })
            for (const auto& panel : panels)
                for (const auto surface : { Surface::argb, Surface::rgb, Surface::shapeClip })
                {
                    SCOPED_TRACE (juce::String ("theme ") + juce::String (theme) + " @" + juce::String (scale) + " panel "
                                  + panel.bounds.toString() + " surface " + juce::String ((int) surface));
                    ThemeScope scope (theme);
                    const int w = juce::roundToInt ((panel.bounds.getWidth() + 2 * (float) origin.x) * scale);
                    const int h = juce::roundToInt ((panel.bounds.getHeight() + 2 * (float) origin.y) * scale);
                    const auto format = surface == Surface::rgb ? juce::Image::RGB : juce::Image::ARGB;
                    tarvel::SectionPanelCache cache;
                    const auto paint = [&] (bool cached, int top, int rows, juce::Image& image)
                    {
                        juce::Graphics g (image);
                        g.reduceClipRegion (0, top, w, rows);
                        if (surface == Surface::shapeClip)
                        {
                            // Whole device pixels: the clip's own edge blends nothing.
                            juce::Path shape;
                            shape.addRectangle (0, 0, w, h / 2);
                            shape.addRectangle (0, h / 2, w / 2, h - h / 2);
                            g.reduceClipRegion (shape);
                        }
                        g.addTransform (juce::AffineTransform::scale (scale));
                        g.setOrigin (origin);
                        if (cached)
                            cache.draw (g, panel, origin);
                        else
                            tarvel::drawSectionPanel (g, panel.bounds, panel.cornerSize, panel.primary, panel.flatStrip,
                                                      panel.allCornerScrews);
                    };
                    const auto background = [&]
                    {
                        juce::Image image (format, w, h, true);
                        juce::Graphics g (image);
                        g.setGradientFill (juce::ColourGradient (juce::Colour (0xff40a0c0), 0, 0, juce::Colour (0xffc08040), (float) w, (float) h, false));
                        g.fillAll();
                        return image;
                    };
                    auto vectors = background();
                    paint (false, 0, h, vectors);
                    auto banded = background();
                    constexpr int band = 7;
                    for (int top = 0; top < h; top += band)
                        paint (true, top, band, banded);
                    EXPECT_EQ (cache.size(), 1);
                    EXPECT_TRUE (tarvel::test::imageDifference (vectors, banded).isEmpty()) << tarvel::test::imageDifference (vectors, banded);
                    if (surface == Surface::argb && &panel == panels)
                        tarvel::test::saveSnapshot (banded, juce::String ("SectionPanelCache_banded_") + (theme == 1 ? "light_" : "dark_")
                                                                + juce::String ((int) scale) + "x");
                }
}

// On a context whose scale a copy cannot land on one to one, the panels are drawn as vectors.
TEST (SectionPanelCache, FractionalScalesDrawTheVectors)
{
    ThemeScope dark (0);
    tarvel::SectionPanelCache cache;
    const tarvel::SectionPanel panel { { 10, 10, 300, 160 }, 8, false, false, true };
    const auto paint = [&] (bool cached)
    {
        juce::Image image (juce::Image::ARGB, 400, 240, true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (1.25f));
        if (cached)
            cache.draw (g, panel);
        else
            tarvel::drawSectionPanel (g, panel.bounds, panel.cornerSize, panel.primary, panel.flatStrip, panel.allCornerScrews);
        return image;
    };
    EXPECT_FALSE (firstDifference (paint (false), paint (true)).has_value());
    EXPECT_EQ (cache.size(), 0);
}

// One set of panels is kept: a theme switch or a new scale drops the panels of the old one.
TEST (SectionPanelCache, KeepsThePanelsOfOneThemeAndScale)
{
    tarvel::SectionPanelCache cache;
    const tarvel::SectionPanel a { { 10, 10, 300, 160 }, 8, false, false, true };
    const tarvel::SectionPanel b { { 320, 10, 200, 160 }, 8, false, false, false };
    juce::Image image (juce::Image::ARGB, 1100, 400, true);
    const auto paint = [&] (float scale, std::initializer_list<tarvel::SectionPanel> panels)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        for (const auto& p : panels)
            cache.draw (g, p);
    };
    {
        ThemeScope dark (0);
        paint (1.0f, { a, b, a });
        EXPECT_EQ (cache.size(), 2);
        paint (2.0f, { a });
        EXPECT_EQ (cache.size(), 1);
    }
    ThemeScope light (1);
    paint (2.0f, { a, b });
    EXPECT_EQ (cache.size(), 2);
}
} // namespace

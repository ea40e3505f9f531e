#include "ui/editor/BrowserFixture.h"

#include "support/UiHarness.h"
#include "ui/components/TarvelLookAndFeel.h"
#include "ui/components/TarvelTheme.h"
#include "ui/components/ThemeScope.h"
#include "ui/editor/PresetBrowserPainting.h"
#include "ui/editor/TarvelHeader.h"

#include <gtest/gtest.h>

using namespace tarvel;
using tarvel::test::paintComponent;
using tarvel::test::saveSnapshot;

namespace
{
const char* themeName (int theme) { return theme == 1 ? "light" : "dark"; }

// A window of the editor's size with the real header on top and a few section panels under it, for
// the browser to open over as it does in the plug-in.
struct EditorFace : juce::Component
{
    TarvelLookAndFeel lookAndFeel;
    TarvelHeader header;

    EditorFace (int w, int h)
    {
        lookAndFeel.applyTheme();
        setLookAndFeel (&lookAndFeel);
        header.applyLookAndFeel (&lookAndFeel);
        addAndMakeVisible (header);
        setSize (w, h);
        header.setBounds (0, 0, w, 64);
    }

    ~EditorFace() override
    {
        header.closeOverlays();
        header.applyLookAndFeel (nullptr);
        setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (surfaceColour());
        const float w = (float) getWidth(), h = (float) getHeight();
        g.setColour (sectionHighlightColour());
        for (int i = 0; i < 3; ++i)
            g.fillRoundedRectangle (12.0f + (float) i * (w - 24.0f) / 3.0f, 76.0f, (w - 48.0f) / 3.0f, h - 100.0f, 10.0f);
    }

    TarvelPresetBrowser* openBrowser()
    {
        header.mouseUp (tarvel::test::makeMouseEvent (header, header.getLayout().presetName.getCentre().toFloat()));
        return dynamic_cast<TarvelPresetBrowser*> (header.getPresetBrowser());
    }

    void setData (const PresetBrowserData& d)
    {
        header.setUserPresetNames (d.userPresetNames);
        header.setUserPresetEngines (d.userPresetEngines);
        header.setFavoriteFactoryPresetNames (d.favoriteFactoryPresetNames);
        header.setFavoriteUserPresetNames (d.favoriteUserPresetNames);
        header.setFactoryPresetRatings (d.factoryPresetRatings);
        header.setUserPresetRatings (d.userPresetRatings);
        header.setFactoryPresetIndex (d.factoryPresetIndex);
    }
};

float brightnessAt (const juce::Image& image, juce::Point<int> p) { return image.getPixelAt (p.x, p.y).getBrightness(); }

// Pixels inside r whose brightness differs from the rectangle's first pixel by more than a step.
int contrastingPixels (const juce::Image& image, juce::Rectangle<int> r, float step = 0.25f)
{
    const float ground = brightnessAt (image, r.getTopLeft());
    int n = 0;
    for (int y = r.getY(); y < r.getBottom(); ++y)
        for (int x = r.getX(); x < r.getRight(); ++x)
            n += std::abs (image.getPixelAt (x, y).getBrightness() - ground) > step ? 1 : 0;
    return n;
}
} // namespace

TEST (PresetBrowserPaint, BothThemesEmptyAndFullAtTheSmallestAndLargestEditor)
{
    auto full = tarvel::test::sampleData();
    full.factoryPresetIndex = 3;
    full.factoryPresetRatings.set (5, 3);
    full.favoriteFactoryPresetNames.add (tarvel::test::factoryName (6));
    full.userPresetNames.add (juce::String::fromUTF8 ("A user preset with a name much too long for its row \xe2\x80\x94 cut"));

    for (int theme : { 0, 1 })
        for (const auto size : { juce::Point<int> (660, 420), juce::Point<int> (1540, 980) })
        {
            const auto name = juce::String ("preset-browser-") + themeName (theme) + "-" + juce::String (size.x) + "x" + juce::String (size.y);
            SCOPED_TRACE (name);
            tarvel::test::ThemeScope scope (theme);
            EditorFace face (size.x, size.y);
            face.setData (full);
            auto* browser = face.openBrowser();
            ASSERT_NE (browser, nullptr);
            EXPECT_EQ (browser->getParentComponent(), &face);
            EXPECT_EQ (browser->getSection(), BrowserSection::Engine);
            const auto& l = browser->getLayout();

            // Full: BASILICA's twenty presets, one hovered with a star preview, the current one lit.
            browser->mouseMove (tarvel::test::makeMouseEvent (*browser, browser->rowLayout (5).stars.getCentre().toFloat()));
            auto image = paintComponent (face);
            saveSnapshot (image, name + "-full");
            EXPECT_EQ (browser->getHoveredStarRow(), 5);
            // The panel and the list follow the theme; the sidebar's items stay dark.
            const auto inPanel = juce::Point<int> (l.panel.getX() + 8, l.panel.getCentreY());
            EXPECT_EQ (brightnessAt (image, inPanel) > 0.5f, theme == 1);
            EXPECT_LT (brightnessAt (image, sidebarItemBounds (l.sidebar, 0).getCentre()), 0.3f);
            EXPECT_GT (contrastingPixels (image, browser->rowLayout (3).name), 20); // the current row's name
            // The engine badges were drawn from images of the size they cover.
            EXPECT_EQ (browser->getBadgeImageCache().getSize(), juce::Point<int> (162, 26));
            if (size.x == 660) // a close-up of the panel at twice the size, for the details
                saveSnapshot (paintComponent (face, 2.0f).getClippedImage (l.panel * 2), name + "-full-panel-x2");

            // Empty: FAVORITES without favourites shows its two lines.
            face.setData ({});
            browser->mouseDown (tarvel::test::makeMouseEvent (*browser, sidebarItemBounds (l.sidebar, 11).getCentre().toFloat()));
            ASSERT_TRUE (browser->getRows().isEmpty());
            image = paintComponent (face);
            saveSnapshot (image, name + "-empty");
            const juce::Rectangle<int> emptyTitle (l.list.getX() + 20, l.list.getY() + 20, l.list.getWidth() - 40, 46);
            EXPECT_GT (contrastingPixels (image, emptyTitle, 0.15f), 100);

            // USER with its presets, a row hovered (its delete glyph shows) and the save button.
            face.setData (full);
            browser->mouseDown (tarvel::test::makeMouseEvent (*browser, sidebarItemBounds (l.sidebar, 12).getCentre().toFloat()));
            browser->mouseMove (tarvel::test::makeMouseEvent (*browser, browser->rowLayout (1).name.getCentre().toFloat()));
            saveSnapshot (paintComponent (face), name + "-user");

            // The dialogs, with a message.
            browser->mouseDown (tarvel::test::makeMouseEvent (*browser, browser->getLayout().saveCurrent.getCentre().toFloat()));
            ASSERT_EQ (browser->getDialog(), BrowserDialog::Save);
            browser->getNameEditor().setText ("a/b", false);
            browser->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            saveSnapshot (paintComponent (face), name + "-save-dialog");
            browser->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            browser->mouseDown (tarvel::test::makeMouseEvent (*browser, browser->rowLayout (3).deleteGlyph.getCentre().toFloat()));
            ASSERT_EQ (browser->getDialog(), BrowserDialog::Delete);
            saveSnapshot (paintComponent (face), name + "-delete-dialog");
        }
}

TEST (PresetBrowserPaint, BadgesParseAndAreCachedAtThePhysicalPixelSize)
{
    ASSERT_EQ (engineBadges.size(), 10u);
    for (size_t i = 0; i < engineBadges.size(); ++i)
    {
        SCOPED_TRACE (engineBadges[i].engineId);
        EXPECT_EQ (juce::String (engineBadges[i].engineId), sidebarItems()[i + 1].engineId);
        EXPECT_NE (createBadgeDrawable (engineBadges[i]), nullptr);
    }
    EXPECT_EQ (createBadgeDrawable ({ "basilica", "no markup", 9 }), nullptr);
    EXPECT_EQ (createBadgeDrawable ({ "basilica", "<rect/>", 7 }), nullptr);
    EXPECT_EQ (createBadgeDrawable ({ "basilica", nullptr, 0 }), nullptr);

    tarvel::test::BrowserHost host;
    for (const auto& drawable : host.b().getBadgeDrawables())
        EXPECT_NE (drawable, nullptr);

    // Drawn at twice the size, the badges are made at twice the pixels (162 x 26 logical).
    const auto image = paintComponent (host.editor, 2.0f);
    EXPECT_EQ (host.b().getBadgeImageCache().getSize(), juce::Point<int> (324, 52));
    saveSnapshot (image.getClippedImage (host.b().getLayout().sidebar * 2), "preset-browser-sidebar-dark-scale2");
    // The selected engine's badge shows its artwork: the item is not one flat colour.
    const auto item = sidebarItemBounds (host.b().getLayout().sidebar, 1) * 2;
    EXPECT_GT (contrastingPixels (image, item.withTrimmedLeft (item.getWidth() / 2), 0.1f), 50);
}

TEST (PresetBrowserPaint, StarsShowTheHoveredValueAsALighterPreview)
{
    const juce::Rectangle<float> stars (0.0f, 0.0f, 60.0f, 31.0f);
    auto filled = [&] (int rating, int hovered)
    {
        juce::Image image (juce::Image::ARGB, 60, 31, true);
        juce::Graphics g (image);
        drawPresetStars (g, stars, rating, hovered, hovered > 0);
        juce::Array<int> alphas;
        for (int i = 1; i <= 5; ++i)
            alphas.add (image.getPixelAt (juce::roundToInt ((60.0f - 53.2f) / 2.0f + 11.0f * (float) (i - 1) + 4.6f), 15).getAlpha());
        return alphas;
    };

    const auto preview = filled (2, 4), rated = filled (2, 0);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ (preview[i] > 0, i < 4) << "preview star " << i + 1;
        EXPECT_EQ (rated[i] > 0, i < 2) << "rated star " << i + 1;
    }
    EXPECT_LT (preview[0], rated[0]); // the preview's fill is lighter than the rating's
    EXPECT_EQ (filled (3, 3)[0], rated[0]); // hovering the rating itself shows it in the full fill
}

TEST (PresetBrowserPaint, TheScrollbarShowsOnlyWhenTheRowsOverflowAndKeepsItsThumb)
{
    const juce::Rectangle<int> list (0, 0, 400, 300);
    auto thumbPixels = [&] (int numRows, float scroll)
    {
        juce::Array<PresetRow> rows;
        for (int i = 0; i < numRows; ++i)
            rows.add ({ PresetKind::Factory, i, "Row " + juce::String (i), "basilica", false, 0 });
        juce::Image image (juce::Image::ARGB, 400, 300, true);
        juce::Graphics g (image);
        drawBrowserList (g, list, { &rows, BrowserSection::All, scroll, -1, -1, -1, 0, -1 });
        int n = 0;
        for (int y = 9; y < 291; ++y) // inside the box's rounded corners
            n += image.getPixelAt (394, y).getAlpha() > 60 ? 1 : 0;
        return n;
    };

    EXPECT_EQ (thumbPixels (8, 0.0f), 0);
    EXPECT_GE (thumbPixels (9, 0.0f), 24);
    EXPECT_GE (thumbPixels (1000, 100.0f), 23); // never shorter than 24 pixels, wherever it is
    EXPECT_LE (thumbPixels (1000, 100.0f), 26);
}

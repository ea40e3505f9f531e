#include "ui/editor/browser/BrowserFixture.h"
#include "ui/editor/EditorFixture.h"

#include "support/UiHarness.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/browser/PresetBrowserPainting.h"
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include <gtest/gtest.h>

using namespace tarvel;
using tarvel::test::paintComponent;
using tarvel::test::saveSnapshot;

namespace
{
const char* themeName (int theme) { return theme == 1 ? "light" : "dark"; }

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

// The plug-in's editor on a processor with user presets, favourites and ratings (or none), sized and
// themed, with the browser opened from the header's preset name.
struct OpenEditor
{
    tarvel::test::EditorFixture fixture;
    TarvelPresetBrowser* browser = nullptr;

    OpenEditor (bool withPresets, int theme, juce::Point<int> size)
    {
        auto& p = *fixture.processor;
        if (withPresets)
        {
            for (const auto* name : { "Air", "Bloom", "Cave" })
                p.saveUserPreset (name);
            p.saveUserPreset (juce::String::fromUTF8 ("A user preset with a name much too long for its row \xe2\x80\x94 cut"));
            const int bloom = p.getUserPresetStore().indexOfPreset ("Bloom");
            p.setUserPresetRating (bloom, 5);
            p.toggleUserPresetFavorite (bloom);
            for (const auto& [index, stars] : { std::pair (2, 4), std::pair (5, 3), std::pair (7, 2) })
                p.setFactoryPresetRating (index, stars);
            for (const int index : { 2, 6, 12 })
                p.toggleFactoryPresetFavorite (index);
            p.loadFactoryPreset (3);
        }

        auto& editor = fixture.open();
        editor.setSize (size.x, size.y);
        if (theme == 1)
            editor.getHeader().onToggleTheme();
        auto& header = editor.getHeader();
        header.mouseUp (tarvel::test::makeMouseEvent (header, header.getLayout().presetName.getCentre().toFloat()));
        browser = dynamic_cast<TarvelPresetBrowser*> (header.getPresetBrowser());
    }

    juce::Component& editor() { return *fixture.editor; }
    void press (juce::Point<int> at) { browser->mouseDown (tarvel::test::makeMouseEvent (*browser, at.toFloat())); }
    void move (juce::Point<int> at) { browser->mouseMove (tarvel::test::makeMouseEvent (*browser, at.toFloat())); }
};
} // namespace

TEST (PresetBrowserPaint, BothThemesEmptyAndFullOverTheSmallestAndLargestEditor)
{
    for (int theme : { 0, 1 })
        for (const auto size : { juce::Point<int> (660, 420), juce::Point<int> (1540, 980) })
        {
            const auto name = juce::String ("preset-browser-") + themeName (theme) + "-" + juce::String (size.x) + "x" + juce::String (size.y);
            SCOPED_TRACE (name);
            OpenEditor open (true, theme, size);
            ASSERT_NE (open.browser, nullptr);
            auto& browser = *open.browser;
            EXPECT_EQ (browser.getParentComponent(), &open.editor());
            EXPECT_EQ (browser.getBounds(), open.editor().getLocalBounds());
            EXPECT_EQ (browser.getSectionEngineId(), "basilica");
            const auto& l = browser.getLayout();

            // Full: BASILICA's twenty presets, one hovered with a star preview, the current one lit.
            open.move (browser.rowLayout (5).stars.getCentre());
            auto image = paintComponent (open.editor());
            saveSnapshot (image, name + "-full");
            EXPECT_EQ (browser.getHoveredStarRow(), 5);
            // The panel and the list follow the theme; the sidebar's items stay dark.
            EXPECT_EQ (brightnessAt (image, { l.panel.getX() + 8, l.panel.getCentreY() }) > 0.5f, theme == 1);
            EXPECT_LT (brightnessAt (image, sidebarItemBounds (l.sidebar, 0).getCentre()), 0.3f);
            EXPECT_GT (contrastingPixels (image, browser.rowLayout (3).name), 20); // the current row's name
            // The engine badges were drawn from images of the size they cover.
            EXPECT_EQ (browser.getBadgeImageCache().getSize(), juce::Point<int> (162, 26));
            if (size.x == 660) // a close-up of the panel at twice the size, for the details
                saveSnapshot (paintComponent (open.editor(), 2.0f).getClippedImage (l.panel * 2), name + "-full-panel-x2");

            // USER with its presets, a row hovered (its delete glyph shows) and the save button.
            open.press (sidebarItemBounds (l.sidebar, 12).getCentre());
            ASSERT_EQ (browser.getRows().size(), 4);
            open.move (browser.rowLayout (1).name.getCentre());
            saveSnapshot (paintComponent (open.editor()), name + "-user");

            // The dialogs, with a message.
            open.press (browser.getLayout().saveCurrent.getCentre());
            ASSERT_EQ (browser.getDialog(), BrowserDialog::Save);
            browser.getNameEditor().setText ("a/b", false);
            browser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            saveSnapshot (paintComponent (open.editor()), name + "-save-dialog");
            browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            open.press (browser.rowLayout (0).deleteGlyph.getCentre());
            ASSERT_EQ (browser.getDialog(), BrowserDialog::Delete);
            saveSnapshot (paintComponent (open.editor()), name + "-delete-dialog");

            // Empty: FAVORITES of a processor with no favourites shows its two lines.
            OpenEditor empty (false, theme, size);
            ASSERT_NE (empty.browser, nullptr);
            empty.press (sidebarItemBounds (empty.browser->getLayout().sidebar, 11).getCentre());
            ASSERT_TRUE (empty.browser->getRows().isEmpty());
            image = paintComponent (empty.editor());
            saveSnapshot (image, name + "-empty");
            const auto& list = empty.browser->getLayout().list;
            EXPECT_GT (contrastingPixels (image, { list.getX() + 20, list.getY() + 20, list.getWidth() - 40, 46 }, 0.15f), 100);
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

TEST (PresetBrowserPaint, BadgesParsedOnceDrawAsAFreshParseInEveryBrowser)
{
    const auto draw = [] (const juce::Drawable& drawable)
    {
        juce::Image image (juce::Image::ARGB, 220, 46, true);
        juce::Graphics g (image);
        drawable.drawWithin (g, { 0.0f, 0.0f, 220.0f, 46.0f }, juce::RectanglePlacement::centred, 1.0f);
        return image;
    };
    const auto samePixels = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    };

    for (size_t i = 0; i < engineBadges.size(); ++i)
    {
        SCOPED_TRACE (engineBadges[i].engineId);
        const auto fresh = createBadgeDrawable (engineBadges[i]);
        auto first = copyParsedBadge (i);
        ASSERT_TRUE (fresh != nullptr && first != nullptr);
        // A browser's copy is its own: what one does to it leaves the next copy alone.
        first->setTransform (juce::AffineTransform::scale (0.25f));
        first->setAlpha (0.1f);
        const auto second = copyParsedBadge (i);
        ASSERT_NE (second, nullptr);
        EXPECT_TRUE (samePixels (draw (*second), draw (*fresh)));
    }
    EXPECT_EQ (copyParsedBadge (engineBadges.size()), nullptr);
}

TEST (PresetBrowserPaint, StarsShowTheHoveredValueAsALighterPreview)
{
    const juce::Rectangle<float> stars (0.0f, 0.0f, 60.0f, 31.0f);
    auto filled = [&] (int rating, int hovered)
    {
        juce::Image image (juce::Image::ARGB, 60, 31, true);
        juce::Graphics g (image);
        drawPresetStars (g, Theme(), stars, rating, hovered, hovered > 0);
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
        drawBrowserList (g, Theme(), list, { &rows, BrowserSection::All, scroll, -1, -1, -1, 0, -1 });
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

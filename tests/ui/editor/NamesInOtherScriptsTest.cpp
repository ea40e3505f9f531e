// Preset names in other scripts, in the four places that draw names: the header, the browser's rows,
// its delete dialog and the action menu's delete question.

#include "ui/editor/browser/BrowserFixture.h"
#include "ui/editor/EditorFixture.h"
#include "ui/editor/HeaderTestSupport.h"

#include "support/UiHarness.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/editor/header/HeaderPainting.h"
#include "ui/editor/header/PresetActionMenu.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tarvel;
using tarvel::test::paintComponent;
using tarvel::test::saveSnapshot;

namespace
{
const juce::String cjk = juce::String::fromUTF8 ("\xe6\xae\x8b\xe9\x9f\xbf"); // 残響
// Two characters that no font draws: the framework puts its empty box where a glyph is missing.
const juce::String boxes = juce::String::charToString (0xfdd0) + juce::String::charToString (0xfdd1);

// Images of different sizes count as different. Otherwise every pixel is compared, stopping at the
// first mismatch.
bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Puts the name first in the user list and makes it current, so it is row 0. For the delete dialog
// it presses that row's delete glyph, then clips the painted editor to the dialog box or the row's
// name area.
juce::Image browserWithUserPreset (const juce::String& name, bool deleteDialog)
{
    auto data = tarvel::test::sampleData();
    data.userPresetNames = { name, "Bloom" };
    data.userPresetName = name;
    tarvel::test::BrowserHost host (data);
    if (deleteDialog)
        host.press (host.b().rowLayout (0).deleteGlyph.getCentre());
    const auto area = deleteDialog ? host.b().getDialogLayout().box : host.b().rowLayout (0).name;
    return paintComponent (host.editor).getClippedImage (area);
}

// Builds an 880 x 560 parent with a 16-pixel anchor and shows the menu there. Clicking item 3 must
// switch the menu to ConfirmDelete before the panel is painted and clipped.
juce::Image actionMenuAskingToDelete (const juce::String& name)
{
    juce::Component parent, anchor;
    parent.setSize (880, 560);
    anchor.setBounds (620, 24, 16, 16);
    parent.addAndMakeVisible (anchor);
    PresetActionMenu menu (name, true);
    parent.addAndMakeVisible (menu);
    menu.showAt (anchor, anchor.getLocalBounds());
    tarvel::test::clickAt (menu, menu.itemBounds (3).getCentre());
    EXPECT_EQ (menu.getMode(), ActionMenuMode::ConfirmDelete);
    return paintComponent (parent).getClippedImage (menu.getPanelBounds());
}
} // namespace

// Drawn in a font that has their glyphs, the two ideographs differ from two missing-glyph boxes.
TEST (NamesInOtherScripts, AreDrawnWithTheirGlyphsNotAsBoxes)
{
    // Each entry names a place and a function that draws a given name there and returns the image.
    const struct
    {
        const char* place;
        std::function<juce::Image (const juce::String&)> draw;
    } places[] = {
        { "header", [] (const juce::String& name)
          {
              juce::Image image (juce::Image::ARGB, 240, 34, true);
              juce::Graphics g (image);
              // The header's name is drawn straight through drawPresetName on a 240 x 34 image
              // with a default Theme.
              drawPresetName (g, Theme(), { 0.0f, 0.0f, 240.0f, 34.0f }, name);
              return image;
          } },
        { "browser row", [] (const juce::String& name) { return browserWithUserPreset (name, false); } },
        { "delete dialog", [] (const juce::String& name) { return browserWithUserPreset (name, true); } },
        { "action menu", [] (const juce::String& name) { return actionMenuAskingToDelete (name); } },
    };
    for (const auto& p : places)
    {
        SCOPED_TRACE (p.place);
        const auto drawn = p.draw (cjk);
        // Drawing the ideographs and the missing-glyph boxes in the same place must give different
        // pixels.
        EXPECT_FALSE (samePixels (drawn, p.draw (boxes)));
        saveSnapshot (drawn, juce::String ("names-in-other-scripts-") + juce::String (p.place).replaceCharacter (' ', '-'));
    }
}

// The header and the browser with such names in both themes, at the smallest and largest editor.
TEST (NamesInOtherScripts, InTheEditorInBothThemesAtTheSmallestAndLargestSize)
{
    // Each theme and size gets a fresh fixture, so each run starts from an empty settings folder.
    for (int theme : { 0, 1 })
        for (const auto size : { juce::Point<int> (660, 420), juce::Point<int> (1540, 980) })
        {
            tarvel::test::EditorFixture fixture;
            auto& p = *fixture.processor;
            // Saves four names in various scripts. An empty stored name would mean the save
            // failed, which stops the test.
            for (const auto& name : { cjk, juce::String::fromUTF8 ("\xd0\x97\xd0\xb0\xd0\xbb"), juce::String ("Air"),
                                      "Hall " + cjk + juce::String::fromUTF8 (" \xce\x91\xce\xaf\xce\xb8\xcf\x81\xce\xb9\xce\xbf") })
                ASSERT_TRUE (p.saveUserPreset (name).isNotEmpty());
            // Makes the ideograph preset current before the editor opens, so the header must show
            // it from the start.
            p.loadUserPreset (p.getUserPresetStore().indexOfPreset (cjk));
            auto& editor = fixture.open();
            editor.setSize (size.x, size.y);
            // Toggling the theme once switches to light; theme 0 leaves the default dark theme.
            if (theme == 1)
                editor.getHeader().onToggleTheme();
            auto& header = editor.getHeader();
            EXPECT_EQ (header.getShownPresetName(), cjk);
            // A release on the preset name opens the browser, which must exist before the
            // snapshot.
            header.mouseUp (tarvel::test::makeMouseEvent (header, header.getLayout().presetName.getCentre().toFloat()));
            ASSERT_NE (header.getPresetBrowser(), nullptr);
            saveSnapshot (paintComponent (editor), juce::String ("names-in-other-scripts-") + (theme == 1 ? "light-" : "dark-")
                                                       + juce::String (size.x) + "x" + juce::String (size.y));
        }
}

#include "ui/editor/EditorFixture.h"

#include "ui/components/look/TarvelTheme.h"

#include "support/UiHarness.h"

#include <gtest/gtest.h>

// Two editors in one process: each paints, and acts, in the theme its own user chose, whichever of
// them changed the shared theme last.
namespace
{
using tarvel::test::EditorFixture;
using tarvel::test::paintComponent;

// The largest difference of any channel of any pixel in an area of two images of one size.
int largestDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int largest = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    return largest;
}

int largestDifference (const juce::Image& a, const juce::Image& b)
{
    return largestDifference (a, b, a.getBounds());
}

// The editor inside a window of the host, which paints it as one of its children.
juce::Image paintHosted (juce::Component& host, juce::Rectangle<int> clip = {})
{
    juce::Image image (juce::Image::ARGB, host.getWidth(), host.getHeight(), true);
    juce::Graphics g (image);
    if (! clip.isEmpty())
        g.reduceClipRegion (clip);
    host.paintEntireComponent (g, true);
    return image;
}
} // namespace

TEST (EditorTheme, ASecondEditorLeavesTheFirstInItsOwnTheme)
{
    EditorFixture first;
    first.processor->setEngine ("shimmer");
    auto& a = first.open();
    a.toggleTheme(); // the first user chooses light
    juce::Component hostWindow;
    hostWindow.setSize (a.getWidth(), a.getHeight());
    hostWindow.addAndMakeVisible (a);

    const auto lightAlone = paintComponent (a);
    const auto lightHosted = paintHosted (hostWindow);
    auto* card = a.getSculptCard();
    card->snapshotFaces();
    const auto lightFace = card->frontSnapshot.createCopy();

    EditorFixture second;
    auto& b = second.open(); // every new editor opens dark: the shared theme is dark now
    ASSERT_EQ (tarvel::currentTheme, 0);
    const auto darkB = paintComponent (b);
    tarvel::test::saveSnapshot (darkB, "EditorTheme_second_dark_880x560");

    struct Path
    {
        const char* name;
        std::function<int()> difference;
    };
    const juce::Rectangle<int> knob = a.getLocalArea (&a.getMainKnob (4), a.getMainKnob (4).getLocalBounds());
    const Path paths[] = {
        { "whole editor", [&] { return largestDifference (paintComponent (a), lightAlone); } },
        { "inside the host's window", [&] { return largestDifference (paintHosted (hostWindow), lightHosted); } },
        { "one knob repainted alone", [&] { return largestDifference (paintHosted (hostWindow, knob), lightHosted, knob); } },
        { "a card's flip snapshots", [&] { card->snapshotFaces(); return largestDifference (card->frontSnapshot, lightFace); } },
    };
    // The other theme changes the pixels by about 200; a clipped repaint may round an edge by one or two.
    for (const auto& path : paths)
    {
        tarvel::currentTheme = 0; // as the second editor left it
        EXPECT_LE (path.difference(), 3) << path.name;
    }
    tarvel::test::saveSnapshot (paintComponent (a), "EditorTheme_first_light_after_second_880x560");

    // The second still paints dark after the first painted light.
    EXPECT_EQ (largestDifference (paintComponent (b), darkB), 0);

    // What the first editor opens takes its theme: the action menu offers the dark mode.
    tarvel::currentTheme = 0;
    a.getHeader().getActionsButton().onClick();
    auto* menu = a.getHeader().getActionMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->buildItems()[4].text, "DARK MODE");

    // Its theme switch turns it dark and the second stays dark.
    a.getHeader().closeOverlays();
    a.toggleTheme();
    EXPECT_EQ (largestDifference (paintComponent (b), darkB), 0);
    hostWindow.removeChildComponent (&a);
}

/*
 * Checks the header's icon buttons by painting them into images and measuring pixels. The highest
 * alpha anywhere in an image shows dimming. A corner pixel away from the icon shows the background
 * for hover, press and the lit state. The kind passed to the constructor sets the name and the
 * button text. The last test only writes snapshot sheets of every kind and state in both themes,
 * with no pixel checks.
 */
#include "ui/editor/header/PresetIconButton.h"

#include "support/UiHarness.h"
#include "ui/components/ThemeScope.h"

#include <gtest/gtest.h>

namespace
{
using tarvel::PresetIconButton;

// Fixes the size at 22 by 18 and the state before painting at scale 2, so each measurement
// compares like with like.
juce::Image paintButton (PresetIconButton& button, juce::Button::ButtonState state = juce::Button::buttonNormal)
{
    button.setSize (22, 18);
    button.setState (state);
    return tarvel::test::paintComponent (button, 2.0f);
}

int maxAlpha (const juce::Image& image)
{
    // Starts at 0, so a fully transparent image reports 0.
    int most = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            most = std::max (most, (int) image.getPixelAt (x, y).getAlpha());
    return most;
}
} // namespace

TEST (PresetIconButton, KindsNameTheButtonsWhichNeverTakeTheKeyboardFocus)
{
    const juce::StringArray names { "Preset Actions", "Favorite", "Shuffle Presets", "Previous Preset", "Next Preset" };
    for (int kind = 0; kind < 5; ++kind)
    {
        PresetIconButton button (kind);
        EXPECT_EQ (button.getKind(), kind);
        EXPECT_EQ (button.getName(), names[kind]);
        EXPECT_EQ (button.getButtonText(), names[kind]);
        EXPECT_FALSE (button.getWantsKeyboardFocus());
        EXPECT_EQ (button.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        EXPECT_TRUE (button.getTooltip().isEmpty());
    }
}

TEST (PresetIconButton, DisabledHeartIsDimmedButThePresetActionsLinesAreNot)
{
    PresetIconButton heart (PresetIconButton::favorite);
    const int normal = maxAlpha (paintButton (heart));
    heart.setEnabled (false);
    const int dimmed = maxAlpha (paintButton (heart));
    // The disabled heart's strongest pixel is about 38 percent of its enabled alpha, within 0.03.
    EXPECT_NEAR ((double) dimmed / normal, 0.38, 0.03);

    PresetIconButton lines (PresetIconButton::actions);
    const int linesNormal = maxAlpha (paintButton (lines));
    lines.setEnabled (false);
    // The actions lines keep their full alpha when disabled.
    EXPECT_EQ (maxAlpha (paintButton (lines)), linesNormal);
}

TEST (PresetIconButton, LitButtonsGetTheAccentAndHoveredOnesAFaintBackground)
{
    // A corner of the background, away from the icon.
    auto background = [] (int kind, bool lit, juce::Button::ButtonState state)
    {
        PresetIconButton button (kind);
        button.setLit (lit);
        return paintButton (button, state).getPixelAt (8, 7);
    };

    for (const int kind : { PresetIconButton::shuffle, PresetIconButton::next, PresetIconButton::previous })
    {
        EXPECT_EQ (background (kind, false, juce::Button::buttonNormal).getAlpha(), 0) << kind;
        const auto hovered = background (kind, false, juce::Button::buttonOver);
        // 0.032 * 255 is about 8.2 and 0.055 * 255 is about 14.0. The tolerance of 1.5 absorbs
        // rounding.
        EXPECT_NEAR (hovered.getAlpha(), 0.032 * 255, 1.5) << kind;
        EXPECT_EQ (hovered.getRed(), hovered.getBlue()) << kind; // white, no accent
        EXPECT_NEAR (background (kind, false, juce::Button::buttonDown).getAlpha(), 0.055 * 255, 1.5) << kind;

        const auto lit = background (kind, true, juce::Button::buttonNormal);
        EXPECT_GT (lit.getAlpha(), 0) << kind;
        EXPECT_GT (lit.getBlue(), lit.getRed()) << kind; // the accent
    }
}

TEST (PresetIconButton, AllKindsAndStatesInBothThemes)
{
    for (int theme : { 0, 1 })
    {
        const tarvel::test::ThemeScope scope (theme);
        // Five kinds across and five rows down, 60 by 44 pixels per cell. Each row changes one
        // setting: normal, hover, disabled, filled and lit.
        juce::Image sheet (juce::Image::ARGB, 5 * 60, 5 * 44, true);
        {
            juce::Graphics g (sheet);
            g.fillAll (juce::Colour (theme == 1 ? 0xffbbc2c8 : 0xff141719));
            for (int kind = 0; kind < 5; ++kind)
                for (int row = 0; row < 5; ++row)
                {
                    PresetIconButton button (kind);
                    button.setFilled (row == 3);
                    button.setLit (row == 4);
                    button.setEnabled (row != 2);
                    const auto state = row == 1 ? juce::Button::buttonOver : juce::Button::buttonNormal;
                    g.drawImageAt (paintButton (button, state), kind * 60 + 8, row * 44 + 4);
                }
        }
        tarvel::test::saveSnapshot (sheet, juce::String ("preset-icon-buttons-") + (theme == 1 ? "light" : "dark"));
    }
}

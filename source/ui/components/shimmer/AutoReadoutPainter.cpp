/*
 * Draws the automatic key readout at a given size: a rounded frame with an inner outline, a state
 * dot, the "AUTO KEY" caption and the status line. The text and colour roles come from the status
 * functions and are mapped to theme colours here.
 */
#include "ui/components/shimmer/AutoReadoutPainter.h"

#include "ui/components/look/ShimmerControlPainters.h"
#include "ui/components/look/TarvelFonts.h"
#include "ui/components/look/TarvelTheme.h"
#include "ui/components/shimmer/AutoReadoutStatus.h"

namespace tarvel
{
namespace
{
juce::Colour accentColour() { return juce::Colour (colours::accent); }
juce::Colour holdingKey (const Theme& theme) { return theme.colour (0xff355e7c, 0xff8db7dc); }

juce::Colour readoutColour (const Theme& theme, ReadoutTone tone)
{
    switch (tone)
    {
        case ReadoutTone::Accent: return accentColour();
        case ReadoutTone::Holding: return holdingKey (theme);
        case ReadoutTone::Secondary: break;
    }
    return theme.secondaryText();
}
} // namespace

void drawAutoReadout (juce::Graphics& g, const Theme& theme, int width, int height, const TarvelStatusView& status, int tick)
{
    // The frame spans one pixel less than the size, never negative.
    const auto bw = (float) juce::jmax (width - 1, 0), bh = (float) juce::jmax (height - 1, 0);
    // Corner radius is 22% of the height, capped at 8: bh 30 gives 6.6.
    const auto r = juce::jmin (bh * 0.22f, 8.0f);
    fillFrame (g, theme, bw, bh, r);
    outline (g, innerOutline (bw, bh, 1.0f), r, 1.0f, juce::Colour (0x4c78acd4));

    const auto inner = juce::jmax (bh - 10.0f, 0.0f);
    // Example: height 41 gives bh 40 and inner 30; the title band is 40% of that but at least 11,
    // here 12, leaving 18 for the status line.
    const auto titleHeight = juce::jmin (inner, juce::jmax (inner * 0.4f, 11.0f));
    const auto statusHeight = inner - titleHeight;
    const auto textWidth = juce::jmax (bw - 20.0f, 0.0f);
    const auto dotBox = juce::jmin (textWidth, titleHeight);

    const auto dotTone = readoutDotToneFor (status);
    g.setColour (dotTone == ReadoutTone::Secondary ? theme.colour (0x993f4b57, 0x99a7b5b9) : readoutColour (theme, dotTone));
    g.fillEllipse (10.5f + (dotBox - 5.0f) * 0.5f, 5.5f + (titleHeight - 5.0f) * 0.5f, 5.0f, 5.0f);

    g.setColour (theme.secondaryText());
    g.setFont (makeCaptionFont (juce::jlimit (8.5f, 10.5f, titleHeight * 0.8f)));
    g.drawText ("AUTO KEY", juce::Rectangle<float> (10.5f + dotBox, 5.5f, textWidth - dotBox, titleHeight),
                juce::Justification::centredLeft, false);

    const auto line = readoutLineFor (status, tick);
    g.setColour (readoutColour (theme, line.tone));
    g.setFont (makeValueFont (juce::jlimit (13.0f, 18.0f, statusHeight * 0.86f)));
    // Only the status line ends in an ellipsis when it does not fit.
    g.drawText (line.text, juce::Rectangle<float> (10.5f, 5.5f + titleHeight, textWidth, statusHeight),
                juce::Justification::centredLeft, true);
}
} // namespace tarvel

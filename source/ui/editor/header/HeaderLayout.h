#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace tarvel
{
// The logo mark's width over its height when no image says otherwise.
constexpr float defaultLogoAspect = 1.345f;

struct LogoLayout
{
    juce::Rectangle<float> logo, wordmark;
    juce::Rectangle<int> hit; // the clickable area around both
};

struct TitleLayout
{
    int fontSize = 0;
    juce::Rectangle<float> title;
    juce::Rectangle<int> freeze; // the click and hover area of the title
};

// Everything the header places, for a header of w x h.
struct HeaderLayout
{
    juce::Rectangle<int> presetBox, presetName;
    juce::Rectangle<int> actionsButton, favoriteButton, shuffleButton, previousButton, nextButton;
    LogoLayout logo;
    TitleLayout title;
};

// The width of the title text set in the title font of a given size.
using HeaderTitleWidthFunction = std::function<float (int fontSize)>;

// An empty layout for a header without height.
LogoLayout layoutLogo (int w, int h, float logoAspect);

TitleLayout layoutTitle (int w, int h, juce::Rectangle<int> logoHitBounds, juce::Rectangle<int> presetBoxBounds,
                         const HeaderTitleWidthFunction& titleWidth);

HeaderLayout layoutHeader (int w, int h, float logoAspect, const HeaderTitleWidthFunction& titleWidth);
} // namespace tarvel

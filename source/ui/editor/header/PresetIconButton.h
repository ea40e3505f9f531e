#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tarvel
{
// One of the five small buttons of the header's preset box. It draws its own icon and knows nothing
// of presets: the header sets its two display flags and handles its clicks. (A Button is already a
// settable tooltip client.)
class PresetIconButton : public juce::Button
{
public:
    enum Kind
    {
        actions = 0,
        favorite = 1,
        shuffle = 2,
        previous = 3,
        next = 4
    };

    explicit PresetIconButton (int kind);
    ~PresetIconButton() override;

    int getKind() const noexcept { return kind; }

    // The heart is drawn filled (Favorite only).
    void setFilled (bool shouldBeFilled);
    bool isFilled() const noexcept { return filled; }

    // The button is drawn in its on state.
    void setLit (bool shouldBeLit);
    bool isLit() const noexcept { return lit; }

    static juce::String nameForKind (int kind);

protected:
    void paintButton (juce::Graphics& g, bool over, bool down) override;

private:
    const int kind;
    bool filled = false;
    bool lit = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetIconButton)
};
} // namespace tarvel

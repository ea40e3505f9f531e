#pragma once

#include "processor/TarvelStatusView.h"
#include "ui/components/shimmer/ShimmerPanelLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace tarvel
{
class TarvelAutoReadout;
class TarvelFollowModeSegmented;
class TarvelSegmented;
class TarvelSelect;

// The pitch strip of the shimmer engine: the title "SCALE" (a click toggles the panel's preset
// lock group), the OFF / SCALE follow switch, and either the fixed interval (follow off) or key,
// scale, harmony and voices, each under a caption drawn in its lock colour.
class TarvelShimmerPanel : public juce::Component
{
public:
    TarvelShimmerPanel (juce::AudioProcessorValueTreeState& parameters,
                        std::function<void()> onTitleClicked,
                        std::function<bool (juce::String)> queryParameterLocked,
                        std::function<TarvelStatusView()> getStatus);
    ~TarvelShimmerPanel() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    // Shows the interval alone with follow off, else key, scale, harmony and voices; lays out again.
    void updateModeVisibility();
    void closePopups();

    // A caption left-aligned in its rectangle, in the locked or unlocked colour of parameterId.
    void drawLockableCaption (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text,
                              const juce::String& parameterId, bool indent) const;

    bool isIntervalMode() const noexcept { return intervalMode; }
    const ShimmerPanelLayout& getLayout() const noexcept { return layout; }

    TarvelFollowModeSegmented& getFollowModeControl() noexcept { return *followModeControl; }
    TarvelSegmented& getVoicesControl() noexcept { return *voicesControl; }
    TarvelSelect& getIntervalSelect() noexcept { return *intervalSelect; }
    TarvelSelect& getKeySelect() noexcept { return *keySelect; }
    TarvelSelect& getScaleSelect() noexcept { return *scaleSelect; }
    TarvelSelect& getHarmonySelect() noexcept { return *harmonySelect; }
    TarvelAutoReadout& getKeyReadout() noexcept { return *keyReadout; }

    std::function<void()> onTitleClicked;
    std::function<bool (juce::String)> queryParameterLocked;

private:
    bool titlePressed = false;
    bool intervalMode = false;
    ShimmerPanelLayout layout; // title column, title boxes, caption height and rectangles

    std::unique_ptr<TarvelFollowModeSegmented> followModeControl;
    std::unique_ptr<TarvelSegmented> voicesControl;
    std::unique_ptr<TarvelSelect> intervalSelect, keySelect, scaleSelect, harmonySelect;
    std::unique_ptr<TarvelAutoReadout> keyReadout;
    std::unique_ptr<juce::ParameterAttachment> scaleFollowAttachment, midiFollowAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelShimmerPanel)
};

// The choice texts of the panel's selects.
juce::StringArray shimmerIntervalChoiceNames();
juce::StringArray shimmerKeyChoiceNames();
juce::StringArray shimmerScaleChoiceNames();
juce::StringArray shimmerHarmonyChoiceNames();
} // namespace tarvel

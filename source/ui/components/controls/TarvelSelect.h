#pragma once

#include "ui/components/controls/PlaceWatch.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace tarvel
{
// A choice field that opens a popup menu of a choice parameter's names. The popup closes when
// the field or a parent of it moves, is resized, is hidden or goes; a result from a popup that was
// closed meanwhile is ignored.
class TarvelSelect : public juce::Component
{
public:
    TarvelSelect (juce::RangedAudioParameter* parameter, juce::StringArray choices);
    ~TarvelSelect() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void moved() override;

    void closePopup();

    // What the popup calls with the chosen item (0 when dismissed), with the generation it was opened in.
    static void selectChoice (juce::Component::SafePointer<TarvelSelect> select, int generation, int result);

    int getSelectedIndex() const noexcept { return selectedIndex; }
    int getPopupGeneration() const noexcept { return popupGeneration; }
    juce::Component* getOpenPopup() const noexcept { return openPopup.getComponent(); }
    const juce::StringArray& getChoices() const noexcept { return choices; }

private:
    void showPopup();

    juce::RangedAudioParameter* parameter;
    juce::StringArray choices;
    bool hovered = false;
    int selectedIndex = 0;
    std::unique_ptr<juce::ParameterAttachment> attachment;
    juce::Component::SafePointer<juce::Component> openPopup;
    int popupGeneration = 0;
    PlaceWatch placeWatch { [this] { closePopup(); } };
    float fontSize = 10.0f; // the value font size that fits the widest choice, set by resized

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelSelect)
};
} // namespace tarvel

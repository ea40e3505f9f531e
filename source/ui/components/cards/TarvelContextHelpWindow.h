#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvel
{
// The tooltip window of context help: tips only for descendants of the editor, only while help
// is on, except a control the owner names as one whose tip is always shown (the follow-mode control in
// a legacy state).
class TarvelContextHelpWindow : public juce::TooltipWindow
{
public:
    using ControlTest = std::function<bool (juce::Component&)>;
    TarvelContextHelpWindow (juce::Component* parent, juce::Component* tipRoot, ControlTest isLegacyFollowControl);
    ~TarvelContextHelpWindow() override;

    // The framework's own conditions (a foreground process, no button held, no modal component in
    // the way) applied to contextHelpTipFor.
    juce::String getTipFor (juce::Component& c) override;

    // The tip context help offers for c, before those conditions; a tip sets showingLegacyFollowTip.
    juce::String contextHelpTipFor (juce::Component& c);

    bool contextHelpEnabled = false;     // written by the editor
    bool showingLegacyFollowTip = false; // the current tip belongs to a legacy follow control

private:
    juce::Component::SafePointer<juce::Component> tipRoot;
    ControlTest isLegacyFollowControl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelContextHelpWindow)
};
} // namespace tarvel

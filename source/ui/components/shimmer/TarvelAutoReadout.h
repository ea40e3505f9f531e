#pragma once

#include "processor/TarvelStatusView.h"
#include "ui/components/shimmer/AutoReadoutStatus.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvel
{
// A status line of the automatic key detection, polled every 100 ms. It repaints only when the
// status changed, or on every tick while it is listening, to animate the dots.
class TarvelAutoReadout : public juce::Component, public juce::Timer
{
public:
    explicit TarvelAutoReadout (std::function<TarvelStatusView()> getStatus);
    ~TarvelAutoReadout() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // The status as the readout shows it now (asked of the status function again).
    TarvelStatusView currentStatus() const;
    ReadoutLine currentLine() const { return readoutLineFor (currentStatus(), tick); }

    const TarvelStatusView& getLastStatus() const noexcept { return lastStatus; }
    int getTick() const noexcept { return tick; }

private:
    std::function<TarvelStatusView()> getStatus;
    TarvelStatusView lastStatus;
    int tick = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TarvelAutoReadout)
};
} // namespace tarvel

/*
 * Wraps the readout painter in a timer-driven component. Each poll advances tick, which sets the
 * dot count, and paint asks the status function afresh rather than using lastStatus.
 */
#include "ui/components/shimmer/TarvelAutoReadout.h"

#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/shimmer/AutoReadoutPainter.h"

namespace tarvel
{
TarvelAutoReadout::TarvelAutoReadout (std::function<TarvelStatusView()> statusFunction)
    : getStatus (std::move (statusFunction))
{
    setInterceptsMouseClicks (false, false);
    startTimer (100);
}

TarvelAutoReadout::~TarvelAutoReadout() = default;

TarvelStatusView TarvelAutoReadout::currentStatus() const
{
    // Without a status function a default-constructed status is shown.
    return getStatus ? getStatus() : TarvelStatusView {};
}

void TarvelAutoReadout::timerCallback()
{
    ++tick;
    const auto status = currentStatus();
    if (sameStatus (status, lastStatus) && ! readoutIsListening (status))
        return;

    lastStatus = status;
    repaint();
}

void TarvelAutoReadout::paint (juce::Graphics& g)
{
    drawAutoReadout (g, themeOf (*this), getWidth(), getHeight(), currentStatus(), tick);
}
} // namespace tarvel

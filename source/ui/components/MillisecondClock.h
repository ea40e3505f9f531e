#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace tarvel
{
// Where an animation reads the time, in milliseconds; tests hand in a clock they advance themselves.
using MillisecondClock = std::function<double()>;

inline MillisecondClock systemMillisecondClock()
{
    return [] { return juce::Time::getMillisecondCounterHiRes(); };
}
} // namespace tarvel

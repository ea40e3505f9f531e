#pragma once

#include "ui/components/MillisecondClock.h"

namespace tarvel::test
{
// A clock that moves only when told to, for animations under test.
class ManualClock
{
public:
    explicit ManualClock (double startMilliseconds = 1000.0) : now (startMilliseconds) {}

    MillisecondClock function() { return [this] { return now; }; }
    void advance (double milliseconds) noexcept { now += milliseconds; }
    double get() const noexcept { return now; }

private:
    double now;
};
} // namespace tarvel::test

#pragma once

#include <functional>

namespace tarvel::test
{
// A millisecond clock that moves only when told to, for animations under test (it converts to the
// clock functions the components take, such as the flip cards' FlipClock).
class ManualClock
{
public:
    explicit ManualClock (double startMilliseconds = 1000.0) : now (startMilliseconds) {}

    std::function<double()> function() { return [this] { return now; }; }
    void advance (double milliseconds) noexcept { now += milliseconds; }
    double get() const noexcept { return now; }

private:
    double now;
};
} // namespace tarvel::test

#pragma once

#include <algorithm>

namespace tarvel
{
// A delay time that changes through a linear crossfade from a read at the old delay to one at the
// new delay, so that a jump neither clicks nor bends the pitch. A change that comes during a
// crossfade waits for its end (only the latest is kept).
class DelayCrossfade
{
public:
    void setFadeLength (int samples) noexcept { length = std::max (samples, 1); }

    // The delay at once, ending any crossfade.
    void jumpTo (double delay) noexcept
    {
        sounding = delay;
        hasWaiting = false;
        position = length;
    }

    void setTarget (double delay) noexcept
    {
        if (position < length)
        {
            waiting = delay;
            hasWaiting = delay != sounding;
        }
        else if (delay != sounding)
        {
            start (delay);
        }
    }

    // Once per sample: the weight of the read at getDelay (), the read at getFadingDelay () taking
    // the rest; 1 when no crossfade runs (then only getDelay () is read).
    double nextWeight() noexcept
    {
        if (position >= length)
        {
            if (! hasWaiting)
                return 1.0;
            hasWaiting = false;
            start (waiting);
        }
        ++position;
        return (double) position / length;
    }

    double getDelay() const noexcept { return sounding; }
    double getFadingDelay() const noexcept { return fading; }
    // The delay that sounds once every crossfade has run.
    double getTarget() const noexcept { return hasWaiting ? waiting : sounding; }

private:
    double sounding = 0.0, fading = 0.0, waiting = 0.0;
    bool hasWaiting = false;
    int position = 1, length = 1;

    void start (double delay) noexcept
    {
        fading = sounding;
        sounding = delay;
        position = 0;
    }
};
} // namespace tarvel

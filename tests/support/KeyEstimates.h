#pragma once

#include "engine/keys/KeyLock.h"

namespace tarvel::test
{
// A valid estimate with signal, for driving a KeyLock without audio.
inline KeyEstimate keyEstimate (int key, int mode, double confidence, double margin = 0.3, double modeMargin = 0.3)
{
    KeyEstimate e;
    e.valid = e.hasSignal = true;
    e.bestKey = key;
    e.bestMode = mode;
    e.confidence = confidence;
    e.margin = margin;
    e.modeMargin = modeMargin;
    return e;
}

// What silence gives: valid, without signal.
inline KeyEstimate silentEstimate()
{
    KeyEstimate e;
    e.valid = true;
    return e;
}

// Feeds the estimate for `seconds` in 10 ms blocks at 48 kHz.
inline void feed (KeyLock& lock, const KeyEstimate& e, double seconds)
{
    for (int n = 0; n < (int) (seconds * 100.0 + 0.5); ++n)
        lock.update (e, 480);
}
} // namespace tarvel::test

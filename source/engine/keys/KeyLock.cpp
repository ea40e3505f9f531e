/*
 * Runs KeyLock's state machine over per-block estimates. Each update smooths the confidence with a
 * 0.5 s time constant, then moves between Warmup, Searching, Locked, Changing, Holding and Idle
 * using timers that add up block durations. A key locks after a second of strong confidence and
 * switches only after a candidate holds for three seconds. Invalid input is held for up to twelve
 * seconds, and a quarter second of weak confidence drops the lock to Searching. Each enter helper
 * sets the state and resets only the timer the new state uses.
 */
#include "engine/keys/KeyLock.h"

#include <algorithm>
#include <cmath>

namespace tarvel
{
namespace
{
constexpr double strongConfidence = 0.62;
constexpr double weakConfidence = 0.38;
constexpr double warmupSeconds = 0.5;
constexpr double lockSeconds = 1.0;
constexpr double idleSeconds = 3.0;
constexpr double dropSeconds = 0.25;
constexpr double changeSeconds = 3.0;
// Holding gives way to Idle after this long without a valid block at weak confidence or better.
constexpr double holdSeconds = 12.0;
constexpr double keyMargin = 0.1;
constexpr double modeMargin = 0.16;

// A major triad's runner-up is always a close minor key, so its margin stays near 0.06: a change to
// another key also counts while the confidence is as strong as a fresh lock needs.
bool keyChangeHolds (const KeyEstimate& e, double smoothed) noexcept
{
    return e.margin >= keyMargin || smoothed >= strongConfidence;
}
} // namespace

void KeyLock::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate > 1.0 ? newSampleRate : 48000.0;
    reset();
}

void KeyLock::reset() noexcept
{
    state = KeyLockState::Warmup;
    smoothedConfidence = 0.0;
    timers = {};
    lockedKey = lockedMode = candidateKey = candidateMode = 0;
}

bool KeyLock::isKeyAvailable() const noexcept
{
    return state == KeyLockState::Locked || state == KeyLockState::Changing || state == KeyLockState::Holding;
}

void KeyLock::enterLocked() noexcept
{
    state = KeyLockState::Locked;
    // Candidate fields are left as they were when a lock is entered.
    timers.drop = 0.0;
}

void KeyLock::enterSearching() noexcept
{
    state = KeyLockState::Searching;
    timers.strong = 0.0;
}

void KeyLock::enterHolding() noexcept
{
    state = KeyLockState::Holding;
    timers.holding = 0.0;
}

void KeyLock::enterChanging (int key, int mode) noexcept
{
    state = KeyLockState::Changing;
    candidateKey = key;
    candidateMode = mode;
    timers.candidate = 0.0;
}

void KeyLock::update (const KeyEstimate& e, int numSamples) noexcept
{
    // A negative block size counts as no time.
    const double dt = (double) std::max (numSamples, 0) / sampleRate;
    // A 512-sample block at 48 kHz moves the smoothed value about 2.1% of the way to the new
    // confidence.
    smoothedConfidence += (1.0 - std::exp (-2.0 * dt)) * (e.confidence - smoothedConfidence);
    const double s = smoothedConfidence;
    // An estimate that is valid but has no signal (a flat chroma) counts as invalid in every
    // state.
    const bool valid = e.valid && e.hasSignal;
    const int k = e.bestKey, m = e.bestMode;
    // This compares the block's best key and mode with the locked pair; it says nothing about the
    // current state.
    const bool isLocked = k == lockedKey && m == lockedMode;

    switch (state)
    {
        case KeyLockState::Warmup:
            timers.warmup += dt;
            // The warmup clock runs whether or not blocks are valid, so after 0.5 s the first
            // valid block starts the search.
            if (valid && timers.warmup >= warmupSeconds)
            {
                state = KeyLockState::Searching;
                timers.strong = timers.weak = 0.0;
            }
            break;

        case KeyLockState::Searching:
            // An estimate without signal counts as a weak one, so a stopped input goes idle.
            if (valid && s >= strongConfidence)
            {
                timers.weak = 0.0;
                timers.strong += dt;
                if (timers.strong >= lockSeconds)
                {
                    // The key taken is this block's best, even if the strong time built up across
                    // different keys.
                    lockedKey = k;
                    lockedMode = m;
                    enterLocked();
                }
            }
            else
            {
                timers.strong = 0.0;
                // Weak time grows only while confidence stays under 0.38; anything at or above it
                // resets the count, so going idle needs 3 s of unbroken weak blocks.
                timers.weak = s < weakConfidence ? timers.weak + dt : 0.0;
                if (timers.weak >= idleSeconds)
                    state = KeyLockState::Idle;
            }
            break;

        case KeyLockState::Locked:
            // An invalid block goes straight to Holding and keeps the locked key.
            if (! valid)
                enterHolding();
            else if (isLocked)
            {
                // The drop timer grows only across consecutive weak blocks that agree with the
                // lock.
                if (s < weakConfidence)
                {
                    timers.drop += dt;
                    if (timers.drop >= dropSeconds)
                        enterSearching();
                }
                else
                {
                    timers.drop = 0.0;
                }
            }
            else
            {
                // A rival in the locked key but the other mode needs a mode margin of 0.16; a
                // rival in another key must pass keyChangeHolds.
                const bool passes = k == lockedKey ? e.modeMargin >= modeMargin : keyChangeHolds (e, s);
                if (passes && s >= weakConfidence)
                    enterChanging (k, m);
                // Any disagreeing block resets the drop timer, so rivals never push the lock
                // toward Searching.
                timers.drop = 0.0;
            }
            break;

        case KeyLockState::Changing:
            if (! valid)
                enterHolding();
            else if (k == candidateKey && m == candidateMode)
            {
                // A candidate in the locked key with the other mode is judged by the mode margin,
                // as in the Locked state.
                const bool modeChange = candidateKey == lockedKey && candidateMode != lockedMode;
                const bool passes = modeChange ? e.modeMargin >= modeMargin : keyChangeHolds (e, s);
                if (passes)
                {
                    timers.candidate += dt;
                    if (timers.candidate >= changeSeconds)
                    {
                        lockedKey = candidateKey;
                        lockedMode = candidateMode;
                        enterLocked();
                    }
                }
                else
                {
                    // A candidate that loses its margin ends the change, and the old lock stands.
                    enterLocked();
                }
            }
            else if (isLocked)
                enterLocked();
            else
            {
                // A third key or mode restarts the candidate clock, so the 3 s must be unbroken
                // agreement.
                candidateKey = k;
                candidateMode = m;
                timers.candidate = 0.0;
            }
            break;

        case KeyLockState::Holding:
            timers.holding += dt;
            // Recovery returns to Locked only when the block matches the held key; otherwise the
            // search starts over, with the old lock values kept until a new lock replaces them.
            if (valid && s >= weakConfidence)
            {
                if (isLocked)
                    enterLocked();
                else
                    enterSearching();
            }
            else if (timers.holding >= holdSeconds)
                state = KeyLockState::Idle;
            break;

        case KeyLockState::Idle:
            // Any valid block at weak confidence or better wakes the search.
            if (valid && s >= weakConfidence)
            {
                state = KeyLockState::Searching;
                timers.strong = timers.weak = 0.0;
            }
            break;
    }
}
} // namespace tarvel

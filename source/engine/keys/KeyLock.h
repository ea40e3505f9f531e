#pragma once

#include "engine/keys/KeyProfiles.h"

namespace tarvel
{
enum class KeyLockState : int
{
    Warmup = 0,
    Searching = 1,
    Locked = 2,
    Changing = 3,
    Holding = 4,
    Idle = 5
};

// Decides from a stream of per-block estimates when a key is locked, changing to another, held
// through a dropout, or lost.
class KeyLock
{
public:
    struct Timers
    {
        double warmup = 0.0, strong = 0.0, weak = 0.0, drop = 0.0, candidate = 0.0, holding = 0.0;
        bool operator== (const Timers&) const = default;
    };

    // Rate = sampleRate when above 1, else 48000; Warmup with everything else 0.
    void prepare (double sampleRate) noexcept;
    void reset() noexcept;

    void update (const KeyEstimate& estimate, int numSamples) noexcept;

    KeyLockState getState() const noexcept { return state; }
    // Locked, Changing and Holding have a key to offer.
    bool isKeyAvailable() const noexcept;
    int getLockedKey() const noexcept { return lockedKey; }
    int getLockedMode() const noexcept { return lockedMode; }
    int getCandidateKey() const noexcept { return candidateKey; }
    int getCandidateMode() const noexcept { return candidateMode; }
    double getSmoothedConfidence() const noexcept { return smoothedConfidence; }
    const Timers& getTimers() const noexcept { return timers; }

private:
    void enterLocked() noexcept;
    void enterSearching() noexcept;
    void enterHolding() noexcept;
    void enterChanging (int key, int mode) noexcept;

    double sampleRate = 48000.0;
    KeyLockState state = KeyLockState::Warmup;
    double smoothedConfidence = 0.0;
    Timers timers;
    int lockedKey = 0, lockedMode = 0;
    int candidateKey = 0, candidateMode = 0;
};
} // namespace tarvel

#pragma once

#include "engine/sculpt/AnalyserFifo.h"
#include "engine/sculpt/SculptEq.h"
#include "engine/sculpt/SculptSettings.h"
#include "engine/sculpt/SculptSnapshot.h"

namespace tarvel
{
// The engine's Sculpt equaliser: a Pre instance on the reverb input and a Post instance on the wet
// signal, the analyser ring and the display snapshot the editor reads.
class SculptSection
{
public:
    SculptSection() noexcept = default;

    // Sets the rate (at least 8000 Hz) and ramp length, tells the analyser reader, and resets.
    void prepare (double sampleRate) noexcept;
    // Both instances off at once; the ring and the snapshot are left alone.
    void reset() noexcept;
    // Once per block, before processing.
    void update (const SculptSettings& settings) noexcept;

    void processPre (double& left, double& right) noexcept { pre.process (left, right); }
    void processPost (double& left, double& right) noexcept { post.process (left, right); }

    // At the start of every engine process call: latches the reader's position and the tap.
    void beginBlock() noexcept { analyser.latch(); }
    AnalyserTap getAnalyserTap() const noexcept { return analyser.getActiveTap(); }
    void pushAnalyser (double left, double right) noexcept { analyser.push (left, right); }
    // At the end of every engine process call: publishes the ring and, when enabled, the snapshot.
    void publishUiState() noexcept;

    // Both instances off and staying off.
    bool isResting() const noexcept { return pre.isResting() && post.isResting(); }

    const SculptEq& getPre() const noexcept { return pre; }
    const SculptEq& getPost() const noexcept { return post; }
    double getSampleRate() const noexcept { return sampleRate; }
    int getRampSamples() const noexcept { return rampSamples; }

    AnalyserFifo& getAnalyser() noexcept { return analyser; }
    SculptSnapshot& getSnapshot() noexcept { return snapshot; }

private:
    SculptEq pre, post;
    // The settings last applied: the same settings again change nothing, so they are not worked through.
    SculptSettings applied;
    bool settingsApplied = false;
    double sampleRate = 48000.0;
    int rampSamples = 1440;
    AnalyserFifo analyser;
    SculptSnapshot snapshot;
};
} // namespace tarvel

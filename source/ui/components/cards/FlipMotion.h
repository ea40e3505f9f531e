#pragma once

#include <functional>

namespace tarvel
{
// The flip animation of the two-faced cards as plain numbers: progress over 300 ms, an eased
// rotation angle and the squeezed image that a frame draws.
inline constexpr double flipDurationMs = 300.0;
inline constexpr int flipTimerIntervalMs = 16;

// Milliseconds on a monotonic clock; the cards use the framework's high-resolution counter.
using FlipClock = std::function<double()>;
FlipClock highResolutionFlipClock();

// (now - start) / 300 clamped to [0, 1].
double flipProgressAt (double nowMs, double startMs) noexcept;

// (3 - 2t) t^2 pi: eased from 0 to pi, exactly pi / 2 at t = 0.5.
double flipAngle (double progress) noexcept;

// From t = 0.5 on, a frame shows the face the card turns to.
inline bool flipShowsTargetFace (double progress) noexcept { return progress >= 0.5; }

struct FlipFrame
{
    bool edgeOn = false;     // |cos a| < 0.003: only a 1 px line at the centre is drawn
    float squeezedWidth = 0; // |cos a| x card width
    float left = 0;          // left edge of the squeezed image
    float shade = 0;         // sin a x 0.2: black alpha of the shading at the left edge
};

FlipFrame flipFrameAt (double progress, float cardWidth) noexcept;
} // namespace tarvel

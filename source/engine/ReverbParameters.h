#pragma once

namespace tarvel
{
// The reverb frame's 13 values in parameter units, handed to the engine once per block.
// The defaults are the parameters' defaults.
struct ReverbParameters
{
    float inputGain = 0.0f;   // dB
    float preDelay = 20.0f;   // ms
    float size = 50.0f;       // percent
    float decay = 2.5f;       // seconds
    float diffusion = 70.0f;  // percent
    float erLevel = 65.0f;    // percent
    float hfDamp = 40.0f;     // percent
    float tone = 0.0f;        // -100 .. 100
    float width = 100.0f;     // percent, 0 .. 200
    float modRate = 0.5f;     // Hz
    float modDepth = 25.0f;   // percent
    float mix = 35.0f;        // percent
    float outputGain = 0.0f;  // dB
};

// The shimmer values in parameter units, written into the engine once per block.
struct ShimmerInputs
{
    float amount = 100.0f;    // percent, 0 .. 200
    float regen = 100.0f;     // percent, 0 .. 200
    float color = 100.0f;     // percent, 0 .. 200
    float width = 100.0f;     // percent, 0 .. 200
    float diffusion = 0.0f;   // percent
    float interval = 5.0f;    // choice index 0 .. 7
    float scaleFollow = 0.0f; // 0 Off, 1 Manual, 2 Auto
    float key = 0.0f;         // 0 = C .. 11 = B
    float scale = 1.0f;       // scale index
    float harmony = 0.0f;     // harmony index 0 .. 9
    float voices = 1.0f;      // 1 .. 3
};
} // namespace tarvel

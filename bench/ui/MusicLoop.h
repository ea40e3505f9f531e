#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace tarvel::bench
{
// A loop of music-like sound at 48 kHz, 8 beats at 120 bpm: a four-voice chord of harmonic tones, plucked on
// every beat and changing every two beats, over a low thump on each beat and a short noise tick between.
juce::AudioBuffer<float> makeMusicLoop();
} // namespace tarvel::bench

#pragma once

#include "processor/TarvelStatusView.h"

#include <juce_core/juce_core.h>

namespace tarvel
{
// What the automatic key readout says about a status, as text and a colour role; the painter
// turns the role into the theme's colour.
enum class ReadoutTone
{
    Secondary, // the secondary text colour (for the dot: the dimmed secondary colour)
    Accent,    // a key that is locked or changing
    Holding    // a key that is held while the detector is unsure
};

struct ReadoutLine
{
    juce::String text;
    ReadoutTone tone = ReadoutTone::Secondary;
};

// "C" to "B"; a key outside 0..11 gives the nearest name.
juce::String readoutKeyName (int key);

// The status line; tick animates the "Listening" dots (one to three).
ReadoutLine readoutLineFor (const TarvelStatusView& status, int tick);

// The colour role of the dot beside the title.
ReadoutTone readoutDotToneFor (const TarvelStatusView& status) noexcept;

// The detector is still searching: the readout repaints on every tick to animate the dots.
bool readoutIsListening (const TarvelStatusView& status) noexcept;

bool sameStatus (const TarvelStatusView& a, const TarvelStatusView& b) noexcept;
} // namespace tarvel

#pragma once

#include <juce_graphics/juce_graphics.h>

namespace tarvel::artwork
{
// What differs between the two knob layer pairs: the small pair lands on fewer pixels, so it has
// fewer knurl ridges and bolder dots, lines and pointer.
struct KnobStyle
{
    int size = 768;            // square side of both layers, pixels
    int ridges = 96;           // knurl ridges around the ring
    float dotMinor = 0.022f;   // printed dot diameters, fraction of the knob radius
    float dotMajor = 0.034f;
    float pointerWidth = 0.040f;
    float lineWidth = 1.0f;    // widens the thin highlights and grooves
};

KnobStyle largeKnobStyle();
KnobStyle smallKnobStyle();

// The static body: shadow, rounded edge, knurled ring, machined chamfer, dark face with the value
// groove and the cap's shadow, and the ring of printed scale dots. Drawn unrotated.
juce::Image drawKnobBase (const KnobStyle& style);

// The rotating cap: satin disc with a spun finish and a pointer at 12 o'clock, transparent around it.
// Its shading is symmetric about the centre, since the whole layer turns with the value.
juce::Image drawKnobCap (const KnobStyle& style);

// Geometry shared with the preview (fractions of the knob radius).
constexpr float knobArcRadius = 0.575f;  // where the value arc is drawn
constexpr float knobDotRadius = 0.93f;   // the scale dots
constexpr float knobStartAngle = 1.25f * juce::MathConstants<float>::pi;
constexpr float knobEndAngle = 2.75f * juce::MathConstants<float>::pi;
} // namespace tarvel::artwork

/*
 * Draws a rotary knob from vector paths alone, back to front: drop shadow, dot scale and rim, then
 * the track and value arc, an optional metal cap, the pointer and the hub. Each curved stroke is
 * filled as an outline built from polylines, not stroked with the framework's arcs. Each
 * polyline's segment count follows its radius and the physical pixel scale, so curves stay smooth
 * at any size without wasting points on small ones. Angles run clockwise from 12 o'clock, so
 * pointAt takes x from sin and y from minus cos.
 */
#include "ui/components/look/KnobPainter.h"

#include "ui/components/look/TarvelTheme.h"

#include <cmath>

namespace tarvel
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Screen y grows downwards, so angle 0 is straight above the centre and pi/2 to its right: centre
// (10, 10), angle 0, distance 5 gives (10, 5).
juce::Point<float> pointAt (juce::Point<float> centre, float angle, float distance)
{
    return { centre.x + std::sin (angle) * distance, centre.y - std::cos (angle) * distance };
}

// Adds the arc as a polyline whose chords stray from the circle by at most `tolerance`; the
// framework's arcs take a point every 0.05 rad whatever their radius.
void addArc (juce::Path& path, juce::Point<float> c, float radius, float from, float to, bool startNewSubPath,
             float tolerance)
{
    const float sweep = to - from;
    // A chord spanning angle s strays r(1 - cos(s/2)) from the circle, so s = 2 acos(1 - t/r) is
    // the largest angle allowed. For radius 10 and tolerance 0.08 that is about 0.253 rad. A
    // radius no larger than the tolerance gets a half turn per segment.
    const float step = radius > tolerance ? 2.0f * std::acos (1.0f - tolerance / radius) : pi;
    // A half-turn sweep at 0.253 rad per step needs ceil(12.4) = 13 segments. A zero sweep still
    // gets one segment, so the arc adds two coincident points.
    const int segments = juce::jlimit (1, 512, (int) std::ceil (std::abs (sweep) / step));
    // Both ends are emitted, i <= segments. When continuing an outline, the first point joins the
    // previous arc's end by a line instead of starting a subpath.
    for (int i = 0; i <= segments; ++i)
    {
        const auto p = pointAt (c, from + sweep * (float) i / (float) segments, radius);
        if (i == 0 && startNewSubPath)
            path.startNewSubPath (p);
        else
            path.lineTo (p);
    }
}

// How far a chord may stray from a circle, in logical units, for the pixels being drawn.
float flatteningTolerance (juce::Graphics& g)
{
    // 0.08 of a physical pixel in logical units: at scale 2 the tolerance is 0.04. The 0.01 floor
    // keeps a zero scale from dividing by zero.
    return 0.08f / std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 0.01f);
}

// The outline a round-capped stroke of the arc would cover: the ring between the arc's inner and outer
// radius with a half disc at each end. Filled directly, it skips the stroker's joints.
juce::Path arcOutline (juce::Point<float> c, float radius, float from, float to, float width, float tolerance)
{
    const float half = width * 0.5f;
    // Clamped so that a stroke wider than twice the radius does not get a negative radius, which
    // would mirror its points through the centre.
    const float inner = std::max (radius - half, 0.0f);
    const auto end = pointAt (c, to, radius), start = pointAt (c, from, radius);
    // The caps turn with the sweep, so an arc drawn backwards (to < from) still gets caps bulging
    // past its ends.
    const float turn = to >= from ? pi : -pi;
    juce::Path ring;
    // Traced in one loop: outer arc forward, half disc round the end point from its outer side to
    // its inner one, inner arc back, then half disc round the start point.
    addArc (ring, c, radius + half, from, to, true, tolerance);
    addArc (ring, end, half, to, to + turn, false, tolerance);
    addArc (ring, c, inner, to, from, false, tolerance);
    addArc (ring, start, half, from + turn, from + 2.0f * turn, false, tolerance);
    ring.closeSubPath();
    return ring;
}

void strokeArc (juce::Graphics& g, juce::Point<float> c, float radius, float from, float to, juce::Colour colour,
                float width)
{
    g.setColour (colour);
    // Filled, not stroked: the outline already has the stroke's width and round ends.
    g.fillPath (arcOutline (c, radius, from, to, width, flatteningTolerance (g)));
}

// The ring a stroke of the circle would cover.
juce::Path ringOutline (juce::Point<float> c, float radius, float thickness)
{
    const float outer = radius + thickness * 0.5f, inner = std::max (radius - thickness * 0.5f, 0.0f);
    juce::Path ring;
    ring.addEllipse (c.x - outer, c.y - outer, outer * 2.0f, outer * 2.0f);
    ring.addEllipse (c.x - inner, c.y - inner, inner * 2.0f, inner * 2.0f);
    // Even-odd winding makes the inner circle a hole. An inner radius clamped to 0 leaves a full
    // disc.
    ring.setUsingNonZeroWinding (false);
    return ring;
}

void strokeRing (juce::Graphics& g, juce::Point<float> c, float radius, juce::Colour colour, float thickness)
{
    g.setColour (colour);
    g.fillPath (ringOutline (c, radius, thickness));
}

void fillDisc (juce::Graphics& g, juce::Point<float> c, float radius)
{
    g.fillEllipse (c.x - radius, c.y - radius, radius * 2.0f, radius * 2.0f);
}

void strokeLine (juce::Graphics& g, juce::Line<float> line, juce::Colour colour, float width)
{
    juce::Path path;
    path.startNewSubPath (line.getStart());
    path.lineTo (line.getEnd());
    g.setColour (colour);
    // A plain two-point path, so the stroker's joints do not matter here; the rounded caps give
    // the pointer its round ends.
    g.strokePath (path, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

// Shadows, scale, rim and track: layers 1 to 15.
void drawBody (juce::Graphics& g, const Theme& theme, juce::Point<float> c, float R, float startAngle, float endAngle, float light)
{
    // The shadow sits 0.055R right and 0.115R down. The outer ellipse is slightly wider than tall
    // (sd = 1.04R). The inner one, 0.86 of its size, overlaps it, so the shadow is darker in the
    // middle.
    const float so = R * 0.055f, sd = R * 1.04f;
    g.setColour (juce::Colour (0x31000000));
    g.fillEllipse (c.x + so - sd, c.y + R * 0.115f - R, 2.0f * sd, 2.0f * R);
    g.setColour (juce::Colour (0x3a000000));
    g.fillEllipse (c.x + so - 0.86f * sd, c.y + R * 0.115f - 0.86f * R, 1.72f * sd, 1.72f * R);

    drawTickArc (g, theme, c, R, startAngle, endAngle);

    // ro is the rim's outer edge and rw its width, at least 3 units. rm is the middle of the band
    // from ro - rw to ro. For R = 40: ro = 39.6, rw = 5.4, rm = 36.9, band 34.2 to 39.6.
    const float ro = R * 0.99f, rw = std::max (R * 0.135f, 3.0f), rm = ro - rw / 2.0f;
    strokeRing (g, c, ro, juce::Colour (0x99000000), std::max (R * 0.022f, 1.0f));

    // Vertical gradient across the rim's middle circle, lighter at the top.
    juce::ColourGradient rim (juce::Colour (0xff191c1e).brighter (0.52f), c.x, c.y - rm,
                              juce::Colour (0xff101213), c.x, c.y + rm, false);
    rim.addColour (0.46, juce::Colour (0xff191c1e).brighter (0.06f));
    rim.addColour (0.60, juce::Colour (0xff16191b));
    g.setGradientFill (rim);
    g.fillPath (ringOutline (c, rm, rw));

    strokeRing (g, c, rm + rw * 0.26f, juce::Colour (0x11ffffff), 0.7f);
    strokeRing (g, c, rm - rw * 0.26f, juce::Colour (0x33000000), 0.7f);
    // Two highlights centred on the light's angle, and a shadow arc on the opposite side, spanning
    // light + pi plus or minus 0.38 pi.
    strokeArc (g, c, rm + rw * 0.2f, light - 0.4f * pi, light + 0.4f * pi, juce::Colour (0x38ffffff), rw * 0.46f);
    strokeArc (g, c, rm + rw * 0.16f, light - 0.2f * pi, light + 0.2f * pi, juce::Colour (0x29ffffff), rw * 0.26f);
    strokeArc (g, c, rm + rw * 0.18f, light + 0.62f * pi, light + 1.38f * pi, juce::Colour (0x4c000000), rw * 0.4f);
    // A faint light line just outside the rim's inner edge, then a dark line on it.
    strokeRing (g, c, (ro - rw) + R * 0.012f, juce::Colour (0x1fffffff), std::max (R * 0.01f, 0.8f));
    strokeRing (g, c, ro - rw, juce::Colour (0x85000000), std::max (R * 0.016f, 1.0f));
}

// The cap: body, shading, brushed rings, specular spot and edge light (layers 19 to 24).
void drawCap (juce::Graphics& g, juce::Point<float> c, float rc, float light)
{
    const juce::Colour face (0xffd8d9d3);
    // The radial gradient centres up and to the left of the cap's centre and reaches the cap's
    // lower edge.
    juce::ColourGradient body (face.brighter (0.2f), c.x - 0.248f * rc, c.y - 0.312f * rc,
                               juce::Colour (0xff575956), c.x, c.y + rc, true);
    body.addColour (0.5, face);
    body.addColour (0.8, face.interpolatedWith (juce::Colour (0xff5d5f5c), 0.72f));
    g.setGradientFill (body);
    fillDisc (g, c, rc);

    // A second radial layer, clear near a point slightly down and right of the centre, darkening
    // towards the rim.
    juce::ColourGradient shading (juce::Colours::transparentBlack, c.x + 0.1116f * rc, c.y + 0.1404f * rc,
                                  juce::Colour (0x5c000000), c.x, c.y + rc, true);
    shading.addColour (0.6, juce::Colours::transparentBlack);
    shading.addColour (0.86, juce::Colour (0x29000000));
    g.setGradientFill (shading);
    fillDisc (g, c, rc);

    {
        // Clips the rings and the highlight to the cap's bounding square, rounded outwards to
        // whole pixels. The clip is undone when the block ends.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion ((int) std::floor (c.x - rc), (int) std::floor (c.y - rc), (int) std::ceil (2.0f * rc),
                            (int) std::ceil (2.0f * rc));
        for (int i = 1; i <= 7; ++i)
        {
            // Ring radii run from 0.222 rc to 0.954 rc (for rc = 20: 4.44 to 19.08). Rings under 1
            // unit or beyond the cap are skipped. Each ring pairs a faint light line with a dark
            // one 0.8 units further out.
            const float q = (0.1f + 0.122f * (float) i) * rc;
            if (q > 1.0f && q < rc)
            {
                strokeRing (g, c, q, juce::Colour (0x07ffffff), 0.7f);
                strokeRing (g, c, q + 0.8f, juce::Colour (0x0a000000), 0.5f);
            }
        }

        // The specular spot sits up and to the left. Its gradient fades to clear over 0.4 rc, on a
        // 1.2 rc by 0.8 rc ellipse.
        const float hx = c.x - 0.2232f * rc, hy = c.y - 0.3276f * rc;
        g.setGradientFill (juce::ColourGradient (juce::Colour (0x2effffff), hx, hy, juce::Colour (0x00ffffff), hx,
                                                 hy + 0.4f * rc, true));
        g.fillEllipse (hx - 0.6f * rc, hy - 0.4f * rc, 1.2f * rc, 0.8f * rc);
    }

    // Edge light facing the light, and a darker edge facing away, both 0.8 units inside the rim.
    strokeArc (g, c, rc - 0.8f, light - 0.42f * pi, light + 0.42f * pi, juce::Colour (0x24ffffff), 1.0f);
    strokeArc (g, c, rc - 0.8f, light + 0.58f * pi, light + 1.42f * pi, juce::Colour (0x5c000000), 1.0f);
}
} // namespace

void drawTickArc (juce::Graphics& g, const Theme& theme, juce::Point<float> centre, float radius, float startAngle, float endAngle)
{
    // Dot diameter is 2.2% of the radius, held between 1 and 2.4: radius 50 gives 1.1, and majors
    // are 1.45 times that.
    const float d = juce::jlimit (1.0f, 2.4f, radius * 0.022f);
    const float rr = radius * 0.93f;
    const bool light = theme.isLight();
    const juce::Colour major (light ? 0xe6353535 : 0xb86fa7d8);
    const juce::Colour minor (light ? 0xb8353535 : 0x85a7b5b9);

    // 37 evenly spaced dots from startAngle to endAngle. i = 0, 6, ..., 36 are the seven majors.
    for (int i = 0; i <= 36; ++i)
    {
        const float a = startAngle + ((float) i / 36.0f) * (endAngle - startAngle);
        const bool isMajor = i % 6 == 0 || i == 36;
        const float diameter = isMajor ? d * 1.45f : d;
        const auto p = pointAt (centre, a, rr);
        g.setColour (isMajor ? major : minor);
        g.fillEllipse (p.x - diameter / 2.0f, p.y - diameter / 2.0f, diameter, diameter);
    }
}

void drawKnobValueArc (juce::Graphics& g, juce::Point<float> centre, float radius, float startAngle, float angle,
                       float baseWidth)
{
    // Three strokes of the same arc: a wide faint glow, the core, and a thin bright line at least
    // 0.7 wide.
    const float arcRadius = radius * 0.575f;
    strokeArc (g, centre, arcRadius, startAngle, angle, juce::Colour (0x1a8beaf2), baseWidth * 1.42f);
    strokeArc (g, centre, arcRadius, startAngle, angle, juce::Colour (0xd1a7f3f7), baseWidth * 0.88f);
    strokeArc (g, centre, arcRadius, startAngle, angle, juce::Colour (0x2effffff), std::max (baseWidth * 0.2f, 0.7f));
}

void drawVectorKnob (juce::Graphics& g, const Theme& theme, juce::Point<float> c, float R, float proportion, float startAngle,
                     float endAngle, float angle)
{
    // About -0.67 rad, up and to the left. The highlights, the shading arcs and the pointer's side
    // are all placed from this angle.
    const float light = std::atan2 (-0.62f, 0.78f);
    drawBody (g, theme, c, R, startAngle, endAngle, light);

    // For R = 40: tw = 3.2, track centre rt = 34.4, cap radius rc = 30.6, pointer width pw = 1.76,
    // hub radius rn = 3.
    const float tw = std::max (R * 0.08f, 3.0f);
    const float rt = R - tw / 2.0f - R * 0.1f;
    const float rc = rt - tw / 2.0f - R * 0.055f;
    const float pw = std::max (R * 0.044f, 1.2f);
    const float rn = std::max (R * 0.075f, 2.0f);

    // The dark track spans the whole range. An inner shadow lies over its left half (1.1 to 1.9
    // pi) and a faint light over its right half.
    strokeArc (g, c, rt, startAngle, endAngle, juce::Colour (0xff050607), tw);
    strokeArc (g, c, rt - tw * 0.3f, 1.1f * pi, 1.9f * pi, juce::Colour (0x61000000), tw * 0.3f);
    strokeArc (g, c, rt + tw * 0.3f, 0.15f * pi, 0.85f * pi, juce::Colour (0x0affffff), tw * 0.22f);

    // Nothing marks a value at or near zero. Above it come the glow, the core and a dot at the
    // pointer's end of the track.
    if (proportion > 0.0008f)
    {
        strokeArc (g, c, rt, startAngle, angle, juce::Colour (0x3878acd4), tw * 1.95f);
        strokeArc (g, c, rt, startAngle, angle, juce::Colour (0xdb78acd4), tw * 1.18f);
        const float dot = std::max (tw * 0.52f, 2.0f);
        const auto p = pointAt (c, angle, rt);
        g.setColour (juce::Colour (0xb8a9cef0));
        g.fillEllipse (p.x - dot / 2.0f, p.y - dot / 2.0f, dot, dot);
    }

    if (rc > 3.0f)
        drawCap (g, c, rc, light);

    // The pointer, with a dark edge on the side away from the light and a faint one towards it.
    const float po = rc > 3.0f ? rc - R * 0.075f : rt - tw;
    const float inner = std::max (rc * 0.26f, 0.0f);
    const juce::Line<float> pointer (pointAt (c, angle, inner), pointAt (c, angle, po));
    // The sign of the dot product of the perpendicular (cos a, sin a) with the light's screen
    // direction (-0.62, -0.78). At angle 0 it is -0.62, so side is -1, shift is (-0.42 pw, 0), the
    // second line lies left of the pointer and the third right.
    const float side = (-0.78f * std::sin (angle) - 0.62f * std::cos (angle)) >= 0.0f ? 1.0f : -1.0f;
    const juce::Point<float> shift (side * 0.42f * pw * std::cos (angle), side * 0.42f * pw * std::sin (angle));
    strokeLine (g, pointer, juce::Colour (0xad000000), pw);
    strokeLine (g, { pointer.getStart() + shift, pointer.getEnd() + shift }, juce::Colour (0xf2161718), pw * 0.45f);
    strokeLine (g, { pointer.getStart() - shift, pointer.getEnd() - shift }, juce::Colour (0x4c000000), pw * 0.35f);

    // Hub gradient offset up and left, then a faint light arc and a dark ring round its edge.
    juce::ColourGradient hub (juce::Colour (0xfff1f1ea).interpolatedWith (juce::Colour (0xff7a7c76), 0.42f),
                              c.x - 0.1736f * rn, c.y - 0.2184f * rn, juce::Colour (0xff696a65), c.x, c.y + rn, true);
    g.setGradientFill (hub);
    fillDisc (g, c, rn);
    strokeArc (g, c, rn - 0.6f, light - 0.4f * pi, light + 0.4f * pi, juce::Colour (0x14ffffff),
               std::max (R * 0.01f, 0.7f));
    strokeRing (g, c, rn, juce::Colour (0x85000000), std::max (R * 0.013f, 0.8f));
}
} // namespace tarvel

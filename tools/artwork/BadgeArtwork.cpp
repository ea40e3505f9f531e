/*
 * Builds each engine's badge as SVG text: a motif function starts from a shared dark ground, adds
 * its own shapes, then gets a bottom rule and is wrapped in a 220×46 document. The small Badge
 * builder collects gradient definitions and drawn elements in two separate strings, so gradients
 * can be declared in any order and still land in the defs block. Shapes refer to the ground's
 * shared paints by id, and later elements paint over earlier ones. badgeSvg is the entry point: it
 * maps an id to its motif, then runs motif and finish in that order.
 */
#include "BadgeArtwork.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>

namespace tarvel::artwork
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Formats with two decimals, then trims trailing zeros and a bare dot while a dot remains, e.g.
// 26.0 → "26.00" → "26", 1.5 → "1.50" → "1.5". Values that round to zero from below ("-0") become
// "0".
juce::String num (float v)
{
    auto s = juce::String (v, 2);
    while (s.containsChar ('.') && (s.endsWithChar ('0') || s.endsWithChar ('.')))
        s = s.dropLastCharacters (1);
    return s == "-0" ? juce::String ("0") : s;
}

juce::String pt (float x, float y) { return num (x) + " " + num (y); }

// Builds one document: shared background, glow and fades, then the motif's elements.
struct Badge
{
    // defs holds gradient definitions and body the drawn elements, in paint order. Ids written
    // into defs share one namespace per document, so each gradient id must be unique within a
    // badge.
    juce::String defs, body;

    // Uses user-space coordinates, so the gradient spans the given points in badge pixels, not
    // each shape's own box. A shape drawn anywhere with this paint picks up the colour at its
    // position. Each stop is (offset, colour, opacity).
    void linear (const juce::String& id, float x1, float y1, float x2, float y2, std::initializer_list<std::tuple<float, const char*, float>> stops)
    {
        defs << "<linearGradient id=\"" << id << "\" gradientUnits=\"userSpaceOnUse\" x1=\"" << num (x1) << "\" y1=\"" << num (y1)
             << "\" x2=\"" << num (x2) << "\" y2=\"" << num (y2) << "\">";
        for (const auto& [offset, colour, opacity] : stops)
            defs << "<stop offset=\"" << num (offset) << "\" stop-color=\"" << colour << "\" stop-opacity=\"" << num (opacity) << "\"/>";
        defs << "</linearGradient>\n";
    }

    // An elliptical radial gradient centred at (cx, cy) with radii (rx, ry).
    void radial (const juce::String& id, float cx, float cy, float rx, float ry, std::initializer_list<std::tuple<float, const char*, float>> stops)
    {
        // A unit circle at the origin is moved and stretched by the transform, which turns r=1
        // into an ellipse with radii rx and ry.
        defs << "<radialGradient id=\"" << id << "\" gradientUnits=\"userSpaceOnUse\" cx=\"0\" cy=\"0\" r=\"1\" gradientTransform=\"translate("
             << pt (cx, cy) << ") scale(" << pt (rx, ry) << ")\">";
        for (const auto& [offset, colour, opacity] : stops)
            defs << "<stop offset=\"" << num (offset) << "\" stop-color=\"" << colour << "\" stop-opacity=\"" << num (opacity) << "\"/>";
        defs << "</radialGradient>\n";
    }

    // Opacity is written only below 1, so the default leaves the attribute out and the paint's own
    // stop opacities apply alone.
    void stroke (const juce::String& d, const juce::String& paint, float width, float opacity = 1.0f, const char* cap = "round")
    {
        body << "<path d=\"" << d << "\" fill=\"none\" stroke=\"" << paint << "\" stroke-width=\"" << num (width) << "\" stroke-linecap=\"" << cap
             << "\" stroke-linejoin=\"round\"";
        if (opacity < 1.0f)
            body << " stroke-opacity=\"" << num (opacity) << "\"";
        body << "/>\n";
    }

    void fill (const juce::String& d, const juce::String& paint, float opacity = 1.0f)
    {
        body << "<path d=\"" << d << "\" fill=\"" << paint << "\"";
        if (opacity < 1.0f)
            body << " fill-opacity=\"" << num (opacity) << "\"";
        body << "/>\n";
    }

    // Only fills. Outlined circles are written straight into body by the motifs that need them.
    void circle (float cx, float cy, float r, const juce::String& paint, float opacity = 1.0f)
    {
        body << "<circle cx=\"" << num (cx) << "\" cy=\"" << num (cy) << "\" r=\"" << num (r) << "\" fill=\"" << paint << "\"";
        if (opacity < 1.0f)
            body << " fill-opacity=\"" << num (opacity) << "\"";
        body << "/>\n";
    }

    // A corner of 0 writes no rx/ry, giving square corners.
    void rect (float x, float y, float w, float h, const juce::String& paint, float opacity = 1.0f, float corner = 0.0f)
    {
        body << "<rect x=\"" << num (x) << "\" y=\"" << num (y) << "\" width=\"" << num (w) << "\" height=\"" << num (h) << "\"";
        if (corner > 0.0f)
            body << " rx=\"" << num (corner) << "\" ry=\"" << num (corner) << "\"";
        body << " fill=\"" << paint << "\"";
        if (opacity < 1.0f)
            body << " fill-opacity=\"" << num (opacity) << "\"";
        body << "/>\n";
    }

    // The fixed 220×46 viewBox matches every coordinate the motifs use. The group takes the
    // caller's id.
    juce::String document (const juce::String& id) const
    {
        juce::String s;
        s << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"220\" height=\"46\" viewBox=\"0 0 220 46\">\n"
          << "<defs>\n" << defs << "</defs>\n"
          << "<g id=\"" << id << "\">\n" << body << "</g>\n</svg>\n";
        return s;
    }
};

// The shared ground: near-black, lifting slightly towards the right, a glow behind the motif and a
// fine rule along the bottom.
Badge ground (float glowX, float glowY)
{
    // Each motif starts from this badge, so "ground", "glow", "ink", "soft" and "bright" are
    // already defined and must not be reused as ids. The two full-size rects are the first
    // elements, so everything after paints over them.
    Badge b;
    b.linear ("ground", 0, 0, 220, 46, { { 0.0f, "#07090a", 1.0f }, { 0.5f, "#0a0e11", 1.0f }, { 1.0f, "#111a21", 1.0f } });
    // The glow ellipse is 78×30 around the motif's chosen centre and fades to zero opacity at its
    // edge.
    b.radial ("glow", glowX, glowY, 78, 30, { { 0.0f, "#78acd4", 0.30f }, { 0.55f, "#4f7c9f", 0.10f }, { 1.0f, "#355e7c", 0.0f } });
    // Motif paints: they fade in from the text side.
    b.linear ("ink", 70, 0, 214, 0, { { 0.0f, "#78acd4", 0.0f }, { 0.45f, "#78acd4", 0.45f }, { 1.0f, "#a9cef0", 0.95f } });
    // Each motif paint starts at opacity 0 on its left end (x 70, 60 or 110), so strokes fade in
    // towards the right side of the badge.
    b.linear ("soft", 60, 0, 214, 0, { { 0.0f, "#78acd4", 0.0f }, { 0.5f, "#78acd4", 0.20f }, { 1.0f, "#8dbfe6", 0.45f } });
    b.linear ("bright", 110, 0, 214, 0, { { 0.0f, "#d9f2ff", 0.0f }, { 0.5f, "#d9f2ff", 0.55f }, { 1.0f, "#ffffff", 0.95f } });
    b.rect (0, 0, 220, 46, "url(#ground)");
    b.rect (0, 0, 220, 46, "url(#glow)");
    return b;
}

void finish (Badge& b)
{
    // Called after the motif, so the 0.6 px rule at y 39.2 lies on top of the motif's shapes.
    b.linear ("rule", 0, 0, 220, 0, { { 0.0f, "#78acd4", 0.0f }, { 0.6f, "#78acd4", 0.10f }, { 1.0f, "#a9cef0", 0.30f } });
    b.rect (0, 39.2f, 220, 0.6f, "url(#rule)");
}

// Vaulted arches: a nave of round arches on columns receding to the left, under a great vault.
Badge basilica()
{
    auto b = ground (176, 24);
    // Two wide curves from the bottom edge form the vault over the arches.
    b.stroke ("M 96 40 C 118 -6 190 -10 216 40", "url(#soft)", 1.2f);
    b.stroke ("M 108 40 C 128 2 184 0 206 40", "url(#soft)", 0.8f);
    // Arches run right to left. After each one, x moves left by its width plus a 2 px gap and the
    // width shrinks to 80%, which gives the receding nave.
    float x = 214.0f, w = 22.0f;
    for (int i = 0; i < 6; ++i)
    {
        // Height scales with width. First arch: w 22, h 26, r 11, so the legs rise to top = 38 −
        // 26 + 11 = 23, and the half-circle from (192,23) to (214,23) peaks at y 12.
        const float h = 26.0f * w / 22.0f, base = 38.0f, r = w * 0.5f;
        const float top = base - h + r;
        juce::String d;
        d << "M " << pt (x - w, base) << " L " << pt (x - w, top) << " A " << pt (r, r) << " 0 0 1 " << pt (x, top) << " L " << pt (x, base);
        // Stroke width also scales with the arch: 2.0 for the first, about 1.68 for the second (w
        // 17.6).
        b.stroke (d, "url(#ink)", 1.6f * w / 22.0f + 0.4f);
        // The inner order of the arch.
        juce::String inner;
        // The inner arch is centred on the outer arch's middle (x − r) with 62% of its radius and
        // begins 2 px lower.
        const float ri = r * 0.62f;
        inner << "M " << pt (x - r - ri, base) << " L " << pt (x - r - ri, top + 2.0f) << " A " << pt (ri, ri) << " 0 0 1 " << pt (x - r + ri, top + 2.0f)
              << " L " << pt (x - r + ri, base);
        b.stroke (inner, "url(#soft)", 0.8f);
        x -= w + 2.0f;
        w *= 0.8f;
    }
    // One ground line under all the arch feet.
    b.rect (90, 37.6f, 128, 1.0f, "url(#ink)");
    return b;
}

// Soft cloud layers: overlapping glowing banks with fine wisps.
Badge nimbus()
{
    auto b = ground (168, 22);
    struct Puff
    {
        float x, y, rx, ry, alpha;
    };
    // Each puff is (centre x, centre y, radius x, radius y, peak opacity), drawn in this order, so
    // later puffs lie over earlier ones.
    const Puff puffs[] = { { 132, 27, 26, 9, 0.35f }, { 160, 21, 30, 12, 0.55f }, { 190, 26, 28, 11, 0.6f },
                           { 206, 17, 20, 9, 0.45f }, { 176, 31, 36, 8, 0.4f }, { 112, 30, 22, 6, 0.2f } };
    int i = 0;
    for (const auto& p : puffs)
    {
        // Each puff needs its own gradient, so ids run puff0 to puff5.
        const juce::String id = "puff" + juce::String (i++);
        b.radial (id, p.x, p.y, p.rx, p.ry, { { 0.0f, "#a9cef0", p.alpha }, { 0.5f, "#78acd4", p.alpha * 0.45f }, { 1.0f, "#78acd4", 0.0f } });
        // The gradient's bounding box is clipped to the badge so no rect extends past it.
        // {206,17,20,9} spans x 186–226 and is cut to 186–220, a width of 34.
        const auto area = juce::Rectangle<float> (p.x - p.rx, p.y - p.ry, 2 * p.rx, 2 * p.ry).getIntersection ({ 0, 0, 220, 46 });
        b.rect (area.getX(), area.getY(), area.getWidth(), area.getHeight(), "url(#" + id + ")");
    }
    // Three wisps in smooth cubic segments and a short bright streak lie over the cloud banks.
    b.stroke ("M 92 30 C 120 26 140 33 166 29 S 200 24 219 27", "url(#ink)", 1.0f, 1.0f, "butt");
    b.stroke ("M 104 22 C 128 18 146 24 170 20 S 204 14 218 16", "url(#soft)", 0.8f);
    b.stroke ("M 118 35 C 142 33 168 37 192 34 S 210 32 219 33", "url(#soft)", 0.7f);
    b.stroke ("M 150 14 C 166 9 190 10 210 12", "url(#bright)", 0.6f, 0.6f);
    return b;
}

// Slow waves: long swells drifting across, each a little out of step with the last.
Badge drift()
{
    auto b = ground (172, 24);
    for (int i = 0; i < 6; ++i)
    {
        juce::String d;
        // Base lines sit 4.6 px apart, from y 12 (i 0) to y 35 (i 5). Amplitude grows and phase
        // shifts by 0.55 rad per line, so the swells drift out of step.
        const float y0 = 12.0f + (float) i * 4.6f;
        const float amp = 2.2f + (float) i * 0.5f, phase = (float) i * 0.55f;
        for (int k = 0; k <= 60; ++k)
        {
            // 61 sample points run from x 80 to 219.4, joined by straight segments.
            const float x = 80.0f + 139.4f * (float) k / 60.0f;
            // A 96 px main swell plus a 0.8 px ripple with a 41 px period, taken from absolute x
            // so every line shares the ripple.
            const float y = y0 + amp * std::sin (2.0f * pi * (x - 80.0f) / 96.0f + phase) + 0.8f * std::sin (2.0f * pi * x / 41.0f);
            d << (k == 0 ? "M " : " L ") << pt (x, y);
        }
        b.stroke (d, i == 2 ? "url(#bright)" : (i % 2 == 0 ? "url(#ink)" : "url(#soft)"), i == 2 ? 1.1f : 0.9f, 1.0f, "butt");
    }
    return b;
}

// Rising sparkles: four-pointed glints climbing up to the right.
Badge shimmer()
{
    auto b = ground (178, 22);
    // Four quadratic curves run point to point through control points pulled in to ±0.18·s, which
    // pinches the sides into a four-pointed glint. A white core of radius 0.22·s sits on top with
    // opacity raised by 0.2, at most 1.
    const auto star = [&] (float x, float y, float s, float alpha)
    {
        juce::String d;
        const float w = s * 0.18f;
        d << "M " << pt (x, y - s) << " Q " << pt (x + w, y - w) << " " << pt (x + s, y) << " Q " << pt (x + w, y + w) << " " << pt (x, y + s)
          << " Q " << pt (x - w, y + w) << " " << pt (x - s, y) << " Q " << pt (x - w, y - w) << " " << pt (x, y - s) << " Z";
        b.fill (d, "#d9f2ff", alpha);
        b.circle (x, y, s * 0.22f, "#ffffff", std::min (1.0f, alpha + 0.2f));
    };
    // Faint streaks of rising light.
    for (int i = 0; i < 7; ++i)
    {
        const float x = 122.0f + (float) i * 13.5f;
        // The fmod varies the streak tops between 10 and 19 without randomness. i 1 gives 17.3, i
        // 2 gives 14.6 mod 9 + 10 = 15.6.
        const float top = 10.0f + std::fmod ((float) i * 7.3f, 9.0f);
        b.stroke ("M " + pt (x, 40) + " L " + pt (x + 6.0f, top), "url(#soft)", 0.7f);
    }
    struct Glint
    {
        float x, y, s, a;
    };
    // Glints are (x, y, size, opacity), with the largest and brightest near the right.
    const Glint glints[] = { { 204, 11, 5.6f, 0.95f }, { 186, 20, 3.8f, 0.8f }, { 196, 30, 2.8f, 0.7f }, { 168, 14, 2.6f, 0.6f },
                             { 171, 29, 3.2f, 0.55f }, { 150, 22, 2.2f, 0.42f }, { 214, 25, 2.4f, 0.7f }, { 134, 31, 1.8f, 0.3f },
                             { 156, 35, 1.6f, 0.3f }, { 212, 36, 1.7f, 0.5f } };
    for (const auto& g : glints)
        star (g.x, g.y, g.s, g.a);
    // Each dot is (x, y, radius). The dots are small filled circles scattered among the glints.
    const float dots[][3] = { { 142, 14, 0.7f }, { 160, 9, 0.8f }, { 178, 36, 0.7f }, { 190, 8, 0.9f }, { 126, 24, 0.6f }, { 200, 20, 0.7f } };
    for (const auto& d : dots)
        b.circle (d[0], d[1], d[2], "#a9cef0", 0.6f);
    return b;
}

// Columns and an open grid: a colonnade over a floor grid running to a far point.
Badge atrium()
{
    auto b = ground (174, 22);
    const float vx = 60.0f, vy = 22.0f; // vanishing point, off in the text side
    for (int i = 0; i < 7; ++i)
    {
        // Floor lines crowd together towards the horizon through the quadratic term: i 0 is at y
        // 24, i 6 at 24 + 14.4 + 6.48 = 44.88.
        const float y = 24.0f + (float) i * 2.4f + (float) (i * i) * 0.18f;
        b.stroke ("M " + pt (100, y) + " L " + pt (219.5f, y), "url(#soft)", 0.6f, 1.0f, "butt");
    }
    for (int i = 0; i < 8; ++i)
    {
        // Floor lines towards the far point, from the horizon to the bottom edge or the right edge.
        const float x = 124.0f + (float) i * 13.0f;
        // t = 2/23 is the fraction of the way from the vanishing point (y 22) to the bottom (y 45)
        // at which the horizon line y 24 sits. Each floor line starts at that point on its ray.
        const float t = (24.0f - vy) / (45.0f - vy);
        float ex = x, ey = 45.0f;
        if (ex > 219.5f)
        {
            ey = vy + (45.0f - vy) * (219.5f - vx) / (ex - vx);
            ex = 219.5f;
        }
        b.stroke ("M " + pt (vx + (x - vx) * t, 24.0f) + " L " + pt (ex, ey), "url(#soft)", 0.6f, 1.0f, "butt");
    }
    for (int i = 0; i < 6; ++i)
    {
        // Column spacing shrinks leftwards: x is 214, 198.2 and 184.8 for i 0–2. Height drops by
        // 2.2 and width by 0.35 per step.
        const float x = 214.0f - (float) i * (17.0f - (float) i * 1.2f);
        const float h = 26.0f - (float) i * 2.2f;
        const float w = 3.4f - (float) i * 0.35f;
        // Shaft, then a capital twice the shaft's width above it and a plinth at y 36 below.
        b.rect (x - w * 0.5f, 36.0f - h, w, h, "url(#ink)");
        b.rect (x - w, 36.0f - h - 1.4f, w * 2.0f, 1.4f, "url(#ink)");
        b.rect (x - w, 36.0f, w * 2.0f, 1.2f, "url(#ink)");
    }
    // A double entablature line across the tops.
    b.rect (110, 6.4f, 110, 1.2f, "url(#ink)");
    b.rect (110, 8.8f, 110, 0.6f, "url(#soft)");
    return b;
}

// Brushed metal plates, riveted, with a specular band across them.
Badge alloy()
{
    auto b = ground (176, 23);
    // A user-space vertical gradient from y 6 to 40, so both rows of plates share one
    // light-to-dark banding instead of each plate repeating it.
    b.linear ("plate", 0, 6, 0, 40, { { 0.0f, "#8fa3b3", 0.55f }, { 0.45f, "#3c4e5c", 0.45f }, { 0.55f, "#2a3944", 0.45f }, { 1.0f, "#4d6678", 0.5f } });
    // A diagonal band peaking at offset 0.55, the specular streak.
    b.linear ("sheen", 130, 2, 200, 44, { { 0.0f, "#d9f2ff", 0.0f }, { 0.4f, "#d9f2ff", 0.05f }, { 0.55f, "#d9f2ff", 0.22f }, { 0.7f, "#d9f2ff", 0.05f }, { 1.0f, "#d9f2ff", 0.0f } });
    // Fades from opaque ground colour at x 100 to transparent at 150, used last to melt the
    // plates' left ends into the ground.
    b.linear ("edgeFade", 100, 0, 150, 0, { { 0.0f, "#07090a", 1.0f }, { 1.0f, "#07090a", 0.0f } });
    struct Plate
    {
        float x, y, w, h;
    };
    // Each plate is (x, y, width, height): two rows at y 8 and y 25.
    const Plate plates[] = { { 118, 8, 52, 14 }, { 174, 8, 44, 14 }, { 104, 25, 62, 13 }, { 170, 25, 48, 13 } };
    for (const auto& p : plates)
    {
        b.rect (p.x, p.y, p.w, p.h, "url(#plate)", 1.0f, 1.6f);
        // Brushed grain.
        for (float y = p.y + 1.6f; y < p.y + p.h - 1.0f; y += 1.3f)
            b.rect (p.x + 1.0f, y, p.w - 2.0f, 0.35f, "#d9f2ff", 0.05f + 0.04f * std::abs (std::sin (y * 3.1f)));
        b.rect (p.x, p.y, p.w, p.h, "url(#sheen)", 1.0f, 1.6f);
        // A one-pixel-ish highlight along the top edge and a shadow along the bottom bevel the
        // plate.
        b.rect (p.x + 0.5f, p.y + 0.3f, p.w - 1.0f, 0.5f, "#ffffff", 0.35f);
        b.rect (p.x + 0.5f, p.y + p.h - 0.8f, p.w - 1.0f, 0.5f, "#000000", 0.5f);
        // Four rivets, 3 px in from each corner: a dark head with a small highlight offset up and
        // left.
        for (const float rx : { p.x + 3.0f, p.x + p.w - 3.0f })
            for (const float ry : { p.y + 3.0f, p.y + p.h - 3.0f })
            {
                b.circle (rx, ry, 1.1f, "#0b0f12", 0.9f);
                b.circle (rx - 0.25f, ry - 0.25f, 0.55f, "#d9f2ff", 0.55f);
            }
    }
    // Drawn after all plates so it covers their left parts.
    b.rect (96, 0, 60, 46, "url(#edgeFade)");
    return b;
}

// A coil: a helix seen from the side, its near turns bright and far turns dim.
Badge coil()
{
    auto b = ground (170, 23);
    const float cy = 23.0f, ry = 12.5f;
    const int turns = 7;
    // Pitch is 108/7 ≈ 15.43 px per turn. Each turn's back half covers the first half-pitch and
    // its front half the second.
    const float x0 = 104.0f, x1 = 212.0f, pitch = (x1 - x0) / (float) turns;
    juce::String back, front;
    for (int i = 0; i < turns; ++i)
    {
        for (int k = 0; k <= 24; ++k)
        {
            // Each turn: the far half (top to bottom, behind) and the near half (bottom to top, in front).
            const float a = pi * (float) k / 24.0f;
            // grow scales the turn from 55% at the left to 100% at turn 6, so the coil widens to
            // the right.
            const float grow = 0.55f + 0.45f * (float) i / (float) (turns - 1);
            // The back half runs from top to bottom as a goes 0→π, bowing 4·grow px to the left.
            // Each turn starts a new subpath with M, so back holds seven separate strokes.
            const float xb = x0 + pitch * ((float) i + 0.5f * (float) k / 24.0f) - 4.0f * std::sin (a) * grow;
            const float yb = cy - ry * grow * std::cos (a);
            back << (k == 0 ? "M " : " L ") << pt (xb, yb);
        }
        for (int k = 0; k <= 24; ++k)
        {
            const float a = pi * (float) k / 24.0f;
            // The front half is offset half a turn, so its grow reaches 0.55 + 0.45·6.5/6 ≈ 1.04
            // on the last turn. The height is capped at 1 while the sideways bow is not.
            const float grow = 0.55f + 0.45f * ((float) i + 0.5f) / (float) (turns - 1);
            const float xf = x0 + pitch * ((float) i + 0.5f + 0.5f * (float) k / 24.0f) + 4.0f * std::sin (a) * grow;
            const float yf = cy + ry * std::min (grow, 1.0f) * std::cos (a);
            front << (k == 0 ? "M " : " L ") << pt (xf, yf);
        }
    }
    // Back halves are stroked first so the front halves cross over them. The front is stroked
    // twice, a wide ink stroke and a thin bright core.
    b.stroke (back, "url(#soft)", 1.2f);
    b.stroke (front, "url(#ink)", 2.0f);
    b.stroke (front, "url(#bright)", 0.6f, 0.7f);
    // A short lead-in wire to the coil's left end.
    b.stroke ("M 96 23 L 104 23", "url(#soft)", 1.0f);
    return b;
}

// Ghostly fading shapes: an orb trailing after-images that grow, blur and fade to the left.
Badge phantom()
{
    auto b = ground (180, 22);
    // A flat haze behind the echoes.
    b.radial ("mist", 160, 23, 62, 9, { { 0.0f, "#78acd4", 0.22f }, { 1.0f, "#78acd4", 0.0f } });
    b.rect (98, 14, 122, 18, "url(#mist)");
    // Drawn from the farthest echo (i 6) to the nearest (i 1), so nearer echoes paint over fainter
    // ones. x is 180.85 for i 1 and 115.6 for i 6.
    for (int i = 6; i >= 1; --i)
    {
        const float x = 196.0f - (float) i * 15.5f + (float) (i * i) * 0.35f;
        const float r = 9.0f + (float) i * 0.9f;
        const float y = 23.0f + std::sin ((float) i * 1.1f) * 1.6f;
        // Opacity falls geometrically: 0.6·0.66 ≈ 0.40 for i 1, about 0.05 for i 6. Radius grows
        // from 9.9 to 14.4.
        const float alpha = 0.6f * std::pow (0.66f, (float) i);
        const juce::String id = "echo" + juce::String (i);
        b.radial (id, x, y, r, r, { { 0.0f, "#a9cef0", alpha * 0.25f }, { 0.75f, "#78acd4", alpha * 0.35f }, { 1.0f, "#78acd4", 0.0f } });
        b.circle (x, y, r, "url(#" + id + ")");
        // Written directly because circle() only fills. The ring sits at 86% of the echo's radius.
        b.body << "<circle cx=\"" << num (x) << "\" cy=\"" << num (y) << "\" r=\"" << num (r * 0.86f) << "\" fill=\"none\" stroke=\"#a9cef0\" stroke-width=\"0.7\" stroke-opacity=\""
               << num (alpha) << "\"/>\n";
    }
    // The orb comes last, at the leading position x 196, over every echo.
    b.radial ("orb", 196, 23, 10, 10, { { 0.0f, "#ffffff", 0.9f }, { 0.35f, "#d9f2ff", 0.55f }, { 0.8f, "#78acd4", 0.25f }, { 1.0f, "#78acd4", 0.0f } });
    b.circle (196, 23, 10, "url(#orb)");
    b.body << "<circle cx=\"196\" cy=\"23\" r=\"8.2\" fill=\"none\" stroke=\"#d9f2ff\" stroke-width=\"0.9\" stroke-opacity=\"0.8\"/>\n";
    return b;
}

// Magnetic field lines between two poles.
Badge magnet()
{
    auto b = ground (170, 23);
    // ax and bx are the two pole centres on the mid line.
    const float ax = 138.0f, bx = 202.0f, cy = 23.0f;
    for (int i = 1; i <= 5; ++i)
    {
        // Five nested field lines on each side. For i 5 the control points sit 27 px off the mid
        // line, and the curve's middle is at (2·4.7 + 6·27)/8 ≈ 21.4 px off, reaching y 1.6 and
        // 44.4, just inside the badge.
        const float bulge = 3.6f + (float) i * 3.6f;
        const float spread = 1.2f + (float) i * 0.7f;
        for (const float side : { -1.0f, 1.0f })
        {
            juce::String d;
            d << "M " << pt (ax + 3.0f, cy + side * spread) << " C " << pt (ax + 14.0f, cy + side * bulge * 1.25f) << " "
              << pt (bx - 14.0f, cy + side * bulge * 1.25f) << " " << pt (bx - 3.0f, cy + side * spread);
            // The innermost pair is bright and slightly thicker. Even i use ink, odd i soft.
            b.stroke (d, i == 1 ? "url(#bright)" : (i % 2 == 0 ? "url(#ink)" : "url(#soft)"), i == 1 ? 1.0f : 0.9f);
        }
    }
    // Lines leaving the outer sides of the poles and bending back out of view.
    for (int i = 1; i <= 3; ++i)
    {
        const float r = 4.0f + (float) i * 3.2f;
        for (const float side : { -1.0f, 1.0f })
        {
            // Left-pole lines sweep out to ax − 3.2r, which is about x 94.5 for i 3.
            b.stroke ("M " + pt (ax - 3.0f, cy + side * 1.2f * (float) i) + " C " + pt (ax - r, cy + side * r * 0.5f) + " " + pt (ax - r * 2.0f, cy + side * r * 0.55f)
                          + " " + pt (ax - r * 3.2f, cy + side * r * 0.5f),
                      "url(#soft)", 0.7f);
            // The right-pole endpoints are held to x ≤ 219 and within 20 px of the mid line,
            // keeping them inside the badge.
            b.stroke ("M " + pt (bx + 3.0f, cy + side * 1.2f * (float) i) + " C " + pt (bx + r * 0.5f, cy + side * r * 0.5f) + " " + pt (bx + r * 0.9f, cy + side * r * 0.8f)
                          + " " + pt (std::min (bx + r * 1.1f, 219.0f), cy + side * std::min (r * 1.35f, 20.0f)),
                      "url(#soft)", 0.7f);
        }
    }
    // Poles are drawn after all lines so their glows and cores cover the line ends.
    b.radial ("poleA", ax, cy, 6, 6, { { 0.0f, "#ffffff", 0.95f }, { 0.4f, "#a9cef0", 0.7f }, { 1.0f, "#78acd4", 0.0f } });
    b.radial ("poleB", bx, cy, 6, 6, { { 0.0f, "#ffffff", 0.95f }, { 0.4f, "#a9cef0", 0.7f }, { 1.0f, "#78acd4", 0.0f } });
    b.circle (ax, cy, 6.0f, "url(#poleA)");
    b.circle (bx, cy, 6.0f, "url(#poleB)");
    b.circle (ax, cy, 2.2f, "#d9f2ff");
    b.circle (bx, cy, 2.2f, "#d9f2ff");
    return b;
}

// A prism splitting one beam into a fan of rays.
Badge prism()
{
    auto b = ground (186, 23);
    const float px = 160.0f, top = 8.0f, base = 38.0f, half = 13.0f;
    // The incoming beam.
    b.linear ("beam", 92, 0, 154, 0, { { 0.0f, "#d9f2ff", 0.0f }, { 1.0f, "#ffffff", 0.85f } });
    // The beam rises from (92,30) to (154,23.5), just short of the prism's left face.
    b.stroke ("M " + pt (92, 30) + " L " + pt (154, 23.5f), "url(#beam)", 1.3f);
    // The fan, tinted from pale cyan to deep violet-blue.
    const char* tints[] = { "#d9f2ff", "#a9e4f0", "#8beaf2", "#78acd4", "#6f94d8", "#7f8ad6", "#968ed8" };
    for (int i = 0; i < 7; ++i)
    {
        const float y = 9.0f + (float) i * 5.0f;
        const juce::String id = "ray" + juce::String (i);
        b.linear (id, 166, 0, 220, 0, { { 0.0f, tints[i], 0.9f }, { 1.0f, tints[i], 0.25f } });
        // Each ray is a quadrilateral opening from a 0.6 px slit at x 165.5, stepped down 0.45 px
        // per ray, to a 3.2 px band at the right edge centred on y = 9 + 5i, from 9 to 39.
        b.fill ("M " + pt (165.5f, 22.2f + (float) i * 0.45f) + " L " + pt (220, y - 1.6f) + " L " + pt (220, y + 1.6f) + " L " + pt (165.5f, 22.8f + (float) i * 0.45f) + " Z",
                "url(#" + id + ")");
    }
    // The prism: a glassy triangle with bright edges.
    b.linear ("glass", px - half, top, px + half, base, { { 0.0f, "#d9f2ff", 0.30f }, { 0.5f, "#78acd4", 0.12f }, { 1.0f, "#355e7c", 0.25f } });
    // Drawn after the rays so the glass covers where they start. Apex (160,8), base from 147 to
    // 173 at y 38.
    const juce::String tri = "M " + pt (px, top) + " L " + pt (px + half, base) + " L " + pt (px - half, base) + " Z";
    b.fill (tri, "url(#glass)");
    b.stroke (tri, "#d9f2ff", 1.1f, 0.85f);
    // A thin white highlight just inside the left face.
    b.stroke ("M " + pt (px, top + 1.0f) + " L " + pt (px - half + 1.5f, base - 0.6f), "#ffffff", 0.5f, 0.7f);
    return b;
}
} // namespace

const juce::StringArray& badgeEngineIds()
{
    // The same ten ids badgeSvg accepts, built once on first call and returned by reference.
    static const juce::StringArray ids { "basilica", "nimbus", "drift", "shimmer", "atrium", "alloy", "coil", "phantom", "magnet", "prism" };
    return ids;
}

juce::String badgeSvg (const juce::String& engineId)
{
    using Maker = Badge (*)();
    // Each id is paired with the function that draws its motif.
    const std::pair<const char*, Maker> makers[] = { { "basilica", basilica }, { "nimbus", nimbus }, { "drift", drift },   { "shimmer", shimmer },
                                                     { "atrium", atrium },     { "alloy", alloy },   { "coil", coil },     { "phantom", phantom },
                                                     { "magnet", magnet },     { "prism", prism } };
    // A linear search. An id that matches nothing falls through to an empty string.
    for (const auto& [id, make] : makers)
        if (engineId == id)
        {
            auto badge = make();
            // The rule is added after the motif so it paints on top. The engine id becomes the
            // group id in the document.
            finish (badge);
            return badge.document (engineId);
        }
    return {};
}
} // namespace tarvel::artwork

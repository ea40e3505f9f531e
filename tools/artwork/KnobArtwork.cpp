#include "KnobArtwork.h"

#include "PixelShading.h"

#include <algorithm>
#include <cmath>

namespace tarvel::artwork
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Radii of the body, fractions of the knob radius.
constexpr float bodyOuter = 0.835f;
constexpr float edgeInner = 0.800f;   // rounded outer edge between this and bodyOuter
constexpr float knurlInner = 0.705f;  // knurled ring between this and edgeInner
constexpr float faceOuter = 0.668f;   // machined chamfer between this and knurlInner
constexpr float capRadius = 0.50f;

struct Vec3
{
    float x, y, z;
};

Vec3 normalised (Vec3 v)
{
    const float l = std::sqrt (v.x * v.x + v.y * v.y + v.z * v.z);
    return { v.x / l, v.y / l, v.z / l };
}

float dot (Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Light from the upper left and in front, as everywhere else in the interface.
const Vec3 light = normalised ({ -0.40f, -0.50f, 0.77f });
const Vec3 halfway = normalised ({ light.x, light.y, light.z + 1.0f });

// A smooth pseudo-random value in -1..1 along x, one knot per unit (the rings of a spun finish).
float ringNoise (float x)
{
    const auto hash = [] (int i)
    {
        auto h = (juce::uint32) i * 0x9e3779b1u;
        h ^= h >> 15;
        h *= 0x85ebca77u;
        h ^= h >> 13;
        return (float) (h & 0xffff) / 32767.5f - 1.0f;
    };
    const float f = std::floor (x);
    const float t = x - f;
    const float s = t * t * (3.0f - 2.0f * t);
    return hash ((int) f) + (hash ((int) f + 1) - hash ((int) f)) * s;
}

struct Material
{
    Rgba albedo;
    float ambient, diffuse, specular, shininess;
};

// Lit colour of a surface whose height rises by `radial` per unit outwards and `tangential` per unit
// clockwise at the point (u, v).
Rgba lit (const Material& m, float u, float v, float radial, float tangential)
{
    const float rho = std::max (std::sqrt (u * u + v * v), 1.0e-6f);
    const float ru = u / rho, rv = v / rho; // outwards
    const float tu = -rv, tv = ru;          // clockwise
    const auto n = normalised ({ -(radial * ru + tangential * tu), -(radial * rv + tangential * tv), 1.0f });
    const float d = std::max (0.0f, dot (n, light));
    const float s = std::pow (std::max (0.0f, dot (n, halfway)), m.shininess);
    const float k = m.ambient + m.diffuse * d;
    const float sp = m.specular * s;
    return { m.albedo.r * k + sp, m.albedo.g * k + sp, m.albedo.b * k + sp * 1.04f, 1.0f };
}

// The value groove: a channel along the scale with rounded ends. Distance from its centre line and
// the unit direction away from it.
struct GrooveDistance
{
    float distance, du, dv;
};

GrooveDistance grooveDistance (float u, float v, float rho, float theta)
{
    constexpr float halfSweep = 0.75f * pi;
    if (std::abs (theta) <= halfSweep)
    {
        const float d = rho - knobArcRadius;
        const float s = d >= 0.0f ? 1.0f : -1.0f;
        return { std::abs (d), s * u / rho, s * v / rho };
    }
    const float end = theta > 0.0f ? halfSweep : -halfSweep;
    const float pu = std::sin (end) * knobArcRadius, pv = -std::cos (end) * knobArcRadius;
    const float du = u - pu, dv = v - pv;
    const float d = std::max (std::sqrt (du * du + dv * dv), 1.0e-6f);
    return { d, du / d, dv / d };
}

Rgba knobBaseColour (const KnobStyle& style, float u, float v)
{
    const float rho = std::sqrt (u * u + v * v);
    const float theta = std::atan2 (u, -v);
    const float lw = style.lineWidth;

    if (rho > bodyOuter)
    {
        // Soft shadow cast downwards, with a tighter contact shadow at the edge.
        const float sv = v - 0.045f;
        const float ds = std::sqrt (u * u + sv * sv);
        const float cast = 0.50f * std::pow (1.0f - smoothStep (0.78f, 0.93f, ds), 1.6f);
        const float contact = 0.55f * (1.0f - smoothStep (bodyOuter, bodyOuter + 0.035f, rho));
        return { 0.0f, 0.0f, 0.0f, std::max (cast, contact) };
    }

    const Material metal { rgba (0xff3a4045), 0.42f, 0.78f, 0.55f, 26.0f };

    if (rho > edgeInner)
    {
        // Rounded outer edge: turns away from the viewer towards the rim.
        const float t = (rho - edgeInner) / (bodyOuter - edgeInner);
        const float slope = -std::tan (std::min (t, 0.96f) * 1.35f);
        auto c = lit (metal, u, v, slope, 0.0f);
        const float rim = 1.0f - 0.35f * smoothStep (0.7f, 1.0f, t);
        return scaled (c, rim);
    }

    if (rho > knurlInner)
    {
        // Knurled ring: V-shaped radial ridges with soft crests, fading out at both ends of the band.
        const float band = (rho - knurlInner) / (edgeInner - knurlInner);
        const float envelope = smoothStep (0.0f, 0.22f, band) * smoothStep (1.0f, 0.78f, band);
        const float phase = theta * (float) style.ridges / (2.0f * pi);
        const float tangential = 1.15f * std::tanh (3.2f * std::sin (2.0f * pi * phase)) * envelope;
        const float crown = 0.9f * (0.5f - band);
        auto c = lit (metal, u, v, crown, tangential);
        // The valleys are darker: less light reaches them.
        const float valley = 0.5f + 0.5f * std::cos (2.0f * pi * phase);
        return scaled (c, 1.0f - 0.30f * valley * envelope);
    }

    if (rho > faceOuter)
    {
        // Machined chamfer sloping down to the face: a bright cut on the far side of the light.
        const Material cut { rgba (0xff5b6369), 0.35f, 0.85f, 0.9f, 34.0f };
        const float t = (rho - faceOuter) / (knurlInner - faceOuter);
        return lit (cut, u, v, 1.1f - 0.4f * t, 0.0f);
    }

    // The face: dark satin with fine concentric brushing.
    const Material face { rgba (0xff191d21), 0.55f, 0.55f, 0.10f, 12.0f };
    auto c = lit (face, u, v, 0.0f, 0.0f);
    c = scaled (c, 1.0f + 0.03f * ringNoise (rho * 70.0f + 7.0f));
    // A faint sheen across the face towards the light.
    const float towardsLight = u * -0.62f + v * -0.78f;
    c = scaled (c, 1.0f + 0.10f * towardsLight);

    // The groove the value arc lights up.
    const auto g = grooveDistance (u, v, rho, theta);
    const float grooveHalf = 0.030f * lw;
    if (g.distance < grooveHalf)
    {
        const float t = g.distance / grooveHalf;
        const float slope = std::min (t / std::sqrt (std::max (1.0f - t * t, 1.0e-4f)), 5.0f) * 0.8f;
        const Material channel { rgba (0xff060708), 0.55f, 0.9f, 0.16f, 10.0f };
        // Slope rising away from the centre line, given in (u, v) directions.
        const auto n = normalised ({ -slope * g.du, -slope * g.dv, 1.0f });
        const float d = std::max (0.0f, dot (n, light));
        const float s = std::pow (std::max (0.0f, dot (n, halfway)), channel.shininess) * channel.specular;
        const float k = channel.ambient + channel.diffuse * d;
        c = { channel.albedo.r * k + s, channel.albedo.g * k + s, channel.albedo.b * k + s, 1.0f };
    }
    else if (g.distance < grooveHalf + 0.010f * lw)
    {
        // A fine lip around the groove.
        const float t = (g.distance - grooveHalf) / (0.010f * lw);
        c = scaled (c, 1.0f + 0.25f * (1.0f - t) * std::max (0.0f, -(g.du * -0.62f + g.dv * -0.78f)));
    }

    // Occlusion under the chamfer and the cap's shadow on the face.
    c = scaled (c, 1.0f - 0.35f * smoothStep (faceOuter - 0.05f, faceOuter, rho));
    const float cv = v - 0.030f;
    const float capShadow = 1.0f - smoothStep (capRadius - 0.02f, capRadius + 0.075f, std::sqrt (u * u + cv * cv));
    return scaled (c, 1.0f - 0.62f * capShadow);
}

Rgba knobCapColour (const KnobStyle& style, float u, float v)
{
    const float rho = std::sqrt (u * u + v * v);
    const float lw = style.lineWidth;

    if (rho > capRadius)
    {
        // A thin symmetric contact shadow; the cast shadow is in the base, which does not turn.
        const float t = 1.0f - smoothStep (capRadius, capRadius + 0.035f, rho);
        return { 0.0f, 0.0f, 0.0f, 0.45f * t * t };
    }

    const float edge = 0.034f * lw;
    const Rgba top = rgba (0xff353c42);
    if (rho > capRadius - edge)
    {
        // Rounded shoulder: a bright bevel catching the light all around, darkening to the side wall.
        const float t = (rho - (capRadius - edge)) / edge;
        const float bevel = 0.85f + 1.25f * std::exp (-std::pow ((t - 0.25f) / 0.17f, 2.0f)) - 0.62f * smoothStep (0.45f, 1.0f, t);
        return scaled (top, bevel);
    }

    // Top: spun finish, slightly dished towards the centre, with the spindle mark in the middle.
    const float inner = rho / (capRadius - edge);
    float b = 1.0f + 0.040f * ringNoise (rho * 330.0f) + 0.030f * ringNoise (rho * 90.0f + 3.0f);
    b *= 0.84f + 0.20f * (1.0f - inner * inner);                                                  // soft dome
    b *= 1.0f - 0.30f * std::exp (-std::pow ((rho - (capRadius - edge)) / (0.018f * lw), 2.0f)); // shoulder line
    b *= 1.0f - 0.08f * std::exp (-std::pow (rho / 0.03f, 2.0f));                                 // spindle mark
    return scaled (top, b);
}

juce::Image shadedLayer (const KnobStyle& style, Rgba (*colour) (const KnobStyle&, float, float))
{
    juce::Image image (juce::Image::ARGB, style.size, style.size, true);
    const float r = (float) style.size * 0.5f;
    shadePixels (image, 4, [&] (float x, float y) { return colour (style, (x - r) / r, (y - r) / r); });
    return image;
}
} // namespace

KnobStyle largeKnobStyle()
{
    return {};
}

KnobStyle smallKnobStyle()
{
    KnobStyle style;
    style.size = 384;
    style.ridges = 60;
    style.dotMinor = 0.042f;
    style.dotMajor = 0.060f;
    style.pointerWidth = 0.060f;
    style.lineWidth = 1.35f;
    return style;
}

juce::Image drawKnobBase (const KnobStyle& style)
{
    auto image = shadedLayer (style, knobBaseColour);

    // The printed scale: 37 dots, every sixth (and the last) larger and tinted with the accent.
    juce::Graphics g (image);
    const float r = (float) style.size * 0.5f;
    for (int i = 0; i <= 36; ++i)
    {
        const float a = knobStartAngle + (float) i / 36.0f * (knobEndAngle - knobStartAngle);
        const bool major = i % 6 == 0;
        const float d = (major ? style.dotMajor : style.dotMinor) * r;
        const juce::Point<float> p (r + std::sin (a) * knobDotRadius * r, r - std::cos (a) * knobDotRadius * r);
        g.setColour (juce::Colour (major ? 0xd87fb2dc : 0xa6b2bec2));
        g.fillEllipse (juce::Rectangle<float> (d, d).withCentre (p));
    }
    return image;
}

juce::Image drawKnobCap (const KnobStyle& style)
{
    auto image = shadedLayer (style, knobCapColour);

    // The pointer: a light line in an engraved channel, with a faint accent glow.
    juce::Graphics g (image);
    const float r = (float) style.size * 0.5f;
    const float w = style.pointerWidth * r;
    const juce::Line<float> line (r, r - 0.19f * r, r, r - (capRadius - 0.052f * style.lineWidth) * r);
    const auto stroke = [&] (juce::uint32 colour, float width)
    {
        juce::Path p;
        p.addLineSegment (line, 0.0f);
        g.setColour (juce::Colour (colour));
        g.strokePath (p, juce::PathStrokeType (width, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    stroke (0x2478acd4, w * 3.0f);
    stroke (0x8c000000, w * 1.8f);
    stroke (0xfff0f6f8, w);
    return image;
}
} // namespace tarvel::artwork

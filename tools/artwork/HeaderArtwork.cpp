/*
 * Renders the maker's logo and wordmark as transparent images with the framework's vector
 * graphics. Both fill with inkGradient, stretched over the mark's own top and bottom so the metal
 * shading fits the shape. The logo builds the D and the arcBand echoes around the origin, then
 * moves the union of all shapes to the image centre. The wordmark lays its glyphs out as
 * centre-line strokes across wordmarkStrip and turns them into one outline. It fills that outline
 * inside a clip that squares off the overshooting stroke ends.
 */
#include "HeaderArtwork.h"

#include <algorithm>
#include <cmath>

namespace tarvel::artwork
{
namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Light ink with the soft vertical falloff of brushed metal, for a shape spanning top..bottom.
juce::ColourGradient inkGradient (float top, float bottom)
{
    // The two middle stops are only a tenth apart, giving a quick change of tone halfway down
    // between the lighter upper and darker lower half.
    juce::ColourGradient gradient (juce::Colour (0xfff6fafb), 0.0f, top, juce::Colour (0xffa9b5bc), 0.0f, bottom, false);
    gradient.addColour (0.45, juce::Colour (0xffdde5e9));
    gradient.addColour (0.55, juce::Colour (0xffc8d2d7));
    return gradient;
}

juce::ColourGradient accentGradient (float top, float bottom)
{
    juce::ColourGradient gradient (juce::Colour (0xff9ccbef), 0.0f, top, juce::Colour (0xff5d92bd), 0.0f, bottom, false);
    gradient.addColour (0.5, juce::Colour (0xff78acd4));
    return gradient;
}

// Angles are radians from the positive x axis with y pointing down, so 0 is 3 o'clock and the band
// spans halfAngle above and below it; the outer edge runs from -halfAngle to +halfAngle and the
// inner edge back, as one closed subpath.
juce::Path arcBand (juce::Point<float> centre, float inner, float outer, float halfAngle)
{
    // A crescent around the right side: full thickness on the horizontal, tapering to round tips.
    const float mid = (inner + outer) * 0.5f, thickness = outer - inner;
    constexpr int steps = 96;
    juce::Path band;
    const auto point = [&] (float angle, float radius) { return centre + juce::Point<float> (std::cos (angle), std::sin (angle)) * radius; };
    const auto halfWidth = [&] (float angle)
    {
        // t falls from 1 on the horizontal to 0 at the tips, so the half width shrinks from half
        // the thickness to 22% of it; for inner 334 and outer 410 that is 38 in the middle and
        // about 8.4 at each tip.
        const float t = std::cos (0.5f * pi * angle / halfAngle);
        // std::max stops rounding from giving a slightly negative t at the tips, where pow with a
        // fractional exponent would yield NaN.
        return 0.5f * thickness * (0.22f + 0.78f * std::pow (std::max (t, 0.0f), 0.7f));
    };
    for (int i = 0; i <= steps; ++i)
    {
        const float a = -halfAngle + 2.0f * halfAngle * (float) i / (float) steps;
        const auto p = point (a, mid + halfWidth (a));
        if (i == 0)
            band.startNewSubPath (p);
        else
            band.lineTo (p);
    }
    // Round tip at the lower end, then back along the inner edge (the framework's arc angles run
    // clockwise from 12 o'clock, a quarter turn ahead of these).
    const float tip = halfWidth (halfAngle);
    // The cap is centred on the mid radius with radius equal to the tip half width, so it runs
    // from the last outer point to the first inner point.
    band.addCentredArc (point (halfAngle, mid).x, point (halfAngle, mid).y, tip, tip, 0.0f,
                        halfAngle + 0.5f * pi, halfAngle + 1.5f * pi, false);
    for (int i = steps; i >= 0; --i)
    {
        const float a = -halfAngle + 2.0f * halfAngle * (float) i / (float) steps;
        band.lineTo (point (a, mid - halfWidth (a)));
    }
    band.addCentredArc (point (-halfAngle, mid).x, point (-halfAngle, mid).y, tip, tip, 0.0f,
                        -halfAngle + 1.5f * pi, -halfAngle + 2.5f * pi, false);
    band.closeSubPath();
    return band;
}
} // namespace

juce::Image drawMakerLogo()
{
    constexpr int width = 857, height = 637;
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);

    // Drawn around the bowl's centre, then centred in the image.
    const juce::Point<float> c (0.0f, 0.0f);
    // outer is the bowl radius and half the letter's height, stroke the wall thickness, stem how
    // far the straight back reaches left of the bowl's centre.
    const float outer = 290.0f, stroke = 114.0f, stem = 118.0f;

    juce::Path letter;
    letter.startNewSubPath (-stem, -outer);
    letter.lineTo (0.0f, -outer);
    // Clockwise from 12 to 6 o'clock: the right half of the bowl, ending at (0, outer).
    letter.addCentredArc (0.0f, 0.0f, outer, outer, 0.0f, 0.0f, pi, false);
    letter.lineTo (-stem, outer);
    letter.closeSubPath();
    juce::Path counter;
    const float inner = outer - stroke;
    // The counter is the outline shrunk by stroke on every side; its back sits at -4.
    counter.startNewSubPath (-stem + stroke, -inner);
    counter.lineTo (0.0f, -inner);
    counter.addCentredArc (0.0f, 0.0f, inner, inner, 0.0f, 0.0f, pi, false);
    counter.lineTo (-stem + stroke, inner);
    counter.closeSubPath();
    letter.addPath (counter);
    // Both subpaths wind the same way, so non-zero winding would fill the counter; even-odd makes
    // it a hole.
    letter.setUsingNonZeroWinding (false);

    struct Echo
    {
        float inner, outer, halfAngle, alpha;
    };
    // Each echo lies farther out, spans less angle and is fainter; the first begins 44 beyond the
    // bowl.
    const Echo echoes[] = { { 334.0f, 410.0f, 0.86f, 1.0f }, { 450.0f, 504.0f, 0.62f, 0.66f }, { 546.0f, 584.0f, 0.48f, 0.36f } };

    juce::Path all (letter);
    for (const auto& e : echoes)
        all.addPath (arcBand (c, e.inner, e.outer, e.halfAngle));
    // Centring uses letter and echoes together, so the whole mark sits mid-image; every shape is
    // symmetric about the horizontal axis, so the bowl's centre lands at mid height and top and
    // bottom below are the D's own edges.
    const auto bounds = all.getBounds();
    const auto place = juce::AffineTransform::translation ((float) width * 0.5f - bounds.getCentreX(),
                                                           (float) height * 0.5f - bounds.getCentreY());
    const float top = (float) height * 0.5f - outer, bottom = (float) height * 0.5f + outer;

    // A soft dark halo keeps the mark clean on any panel.
    letter.applyTransform (place);
    g.setColour (juce::Colour (0x30000000));
    // Stroked before the fill, which covers the inner half of the 10 px stroke and leaves a 5 px
    // fringe outside.
    g.strokePath (letter, juce::PathStrokeType (10.0f));

    g.setGradientFill (inkGradient (top, bottom));
    g.fillPath (letter);
    // A fine bevel: light along the upper edges, shade along the lower ones.
    {
        // The saved state ends with this block, so the echoes are drawn without the letter clip.
        juce::Graphics::ScopedSaveState state (g);
        // Shifting the clipped outline stroke down moves it inside along upward-facing edges and
        // outside, where it is clipped away, along downward ones; the upward shift does the
        // reverse for the shade.
        g.reduceClipRegion (letter);
        g.setColour (juce::Colour (0x66ffffff));
        g.strokePath (letter, juce::PathStrokeType (7.0f), juce::AffineTransform::translation (0.0f, 4.0f));
        g.setColour (juce::Colour (0x40182430));
        g.strokePath (letter, juce::PathStrokeType (7.0f), juce::AffineTransform::translation (0.0f, -4.0f));
    }

    for (const auto& e : echoes)
    {
        auto band = arcBand (c, e.inner, e.outer, e.halfAngle);
        band.applyTransform (place);
        g.setGradientFill (accentGradient (top, bottom));
        g.setOpacity (e.alpha);
        g.fillPath (band);
    }
    return image;
}

juce::Image drawMakerWordmark()
{
    juce::Image image (juce::Image::ARGB, 655, 166, true);
    juce::Graphics g (image);

    // top is 12 and bottom 59, so t 17.5 and b 53.5 are the centre lines of 11 px horizontal
    // strokes whose outer edges meet the band.
    const auto strip = wordmarkStrip.toFloat();
    const float w = 11.0f;                      // stroke
    const float top = strip.getY() + 2.0f;      // cap line
    const float bottom = strip.getBottom() - 2.0f;
    const float t = top + w * 0.5f, b = bottom - w * 0.5f; // centre lines of the horizontal strokes
    const float over = w;                        // vertical strokes run past the band and are clipped

    struct Glyph
    {
        char letter;
        float width;
    };
    const Glyph glyphs[] = { { 'D', 52.0f }, { 'R', 49.0f }, { 'O', 55.0f }, { 'V', 55.0f }, { 'I', w }, { 'X', 53.0f } };
    float total = 0.0f;
    for (const auto& glyph : glyphs)
        total += glyph.width;
    const float left = strip.getX() + 1.0f, right = strip.getRight() - 1.0f;
    // The remaining width is split over the five gaps: 582 - 61 - 275 gives 246, so each gap is
    // 49.2.
    const float spacing = (right - left - total) / (float) (std::size (glyphs) - 1);

    juce::Path strokes, outlines;
    float x = left;
    for (const auto& glyph : glyphs)
    {
        // The outermost strokes' centre lines sit half a stroke inside the glyph box, so the
        // stroked glyph fills its width exactly.
        const float x0 = x + w * 0.5f, x1 = x + glyph.width - w * 0.5f;
        juce::Path p;
        switch (glyph.letter)
        {
            case 'D':
            {
                // A semicircle of radius 18 between the horizontal centre lines, reaching x1.
                const float rr = (b - t) * 0.5f;
                p.startNewSubPath (x0, t);
                p.lineTo (x1 - rr, t);
                p.addCentredArc (x1 - rr, (t + b) * 0.5f, rr, rr, 0.0f, 0.0f, pi, false);
                p.lineTo (x0, b);
                p.closeSubPath();
                break;
            }
            case 'R':
            {
                // The bowl closes 54% of the way down, at about 36.9; the stem starts below the
                // band so the clip squares its foot.
                const float mid = t + (b - t) * 0.54f;
                const float rr = (mid - t) * 0.5f;
                p.startNewSubPath (x0, bottom + over);
                p.lineTo (x0, t);
                p.lineTo (x1 - rr, t);
                p.addCentredArc (x1 - rr, (t + mid) * 0.5f, rr, rr, 0.0f, 0.0f, pi, false);
                p.lineTo (x0, mid);
                // The leg is a separate open subpath from 46% across the bowl's foot to just past
                // x1, ending below the band so it is cut level with the other letters.
                p.startNewSubPath (x0 + (x1 - x0) * 0.46f, mid);
                p.lineTo (x1 + (x1 - x0) * 0.03f, bottom + over * 0.6f);
                break;
            }
            case 'O':
                p.addEllipse (x0, t, x1 - x0, b - t);
                break;
            case 'V':
                // The arms lean a tenth of a stroke past x0 and x1 and start above the band, where
                // the clip removes their butt ends.
                p.startNewSubPath (x0 - w * 0.1f, top - over);
                p.lineTo ((x0 + x1) * 0.5f, bottom - w * 0.2f);
                p.lineTo (x1 + w * 0.1f, top - over);
                break;
            case 'I':
                p.startNewSubPath ((x0 + x1) * 0.5f, top - over);
                p.lineTo ((x0 + x1) * 0.5f, bottom + over);
                break;
            case 'X':
                // Both diagonals overshoot by 0.6 of a stroke at each end so their slanted ends
                // fall outside the clip.
                p.startNewSubPath (x0, top - over * 0.6f);
                p.lineTo (x1, bottom + over * 0.6f);
                p.startNewSubPath (x1, top - over * 0.6f);
                p.lineTo (x0, bottom + over * 0.6f);
                break;
            // Any other letter draws nothing but still takes its width and spacing.
            default:
                break;
        }
        strokes.addPath (p);
        x += glyph.width + spacing;
    }
    // One outline for all glyphs, filled once, so the gradient runs unbroken across the word; butt
    // caps and mitred joins keep ends and corners square.
    juce::PathStrokeType (w, juce::PathStrokeType::mitered, juce::PathStrokeType::butt).createStrokedPath (outlines, strokes);

    juce::Graphics::ScopedSaveState state (g);
    // The clip spans top to bottom across the strip, widened to whole pixels, and trims every
    // overshooting stroke flat at the cap and base lines.
    g.reduceClipRegion (juce::Rectangle<float> (strip.getX(), top, strip.getWidth(), bottom - top).getSmallestIntegerContainer());
    g.setGradientFill (inkGradient (top, bottom));
    g.fillPath (outlines);
    return image;
}
} // namespace tarvel::artwork

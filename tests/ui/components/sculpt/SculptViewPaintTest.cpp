#include "ui/components/sculpt/SculptViewFixture.h"

#include "ui/components/sculpt/SculptCurves.h"
#include "ui/components/sculpt/SculptUiBits.h"
#include "ui/components/sculpt/SculptViewPainter.h"
#include "ui/components/render/LineGraphStroke.h"
#include "ui/components/look/TarvelLookAndFeel.h"
#include "ui/components/render/ComponentPicture.h"
#include "ui/editor/window/EditorLayout.h"

#include "support/UiHarness.h"
#include "ui/components/ThemeScope.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <cmath>

namespace
{
using tarvel::SculptUiBits;
using tarvel::test::SculptViewFixture;
using tarvel::test::themeName;

// The card face behind the view (the view paints nothing outside its graph), with the editor's
// look-and-feel for the children that inherit it.
struct CardBackdrop : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (tarvel::themeOf (*this).isLight() ? 0xffb4bec8 : 0xff14191b));
    }
};

// The SPACE section of the editor at its smallest (660 x 420 with the shimmer strip) and its
// largest (1540 x 980 without) sizes: the Sculpt view fills the card.
juce::Rectangle<int> spaceSection (int width, int height, bool shimmer)
{
    return tarvel::layoutSections ({ 0, 0, width, height }, shimmer).sections[0].bounds;
}

struct PaintRig : SculptViewFixture
{
    tarvel::TarvelLookAndFeel lookAndFeel;
    CardBackdrop backdrop;

    explicit PaintRig (juce::Rectangle<int> size) : SculptViewFixture (size.getWidth(), size.getHeight())
    {
        lookAndFeel.setTheme (tarvel::test::defaultTheme());
        backdrop.setLookAndFeel (&lookAndFeel);
        backdrop.setSize (size.getWidth(), size.getHeight());
        backdrop.addAndMakeVisible (*view);

        processor.prepareToPlay (48000.0, 480);
        set (ui.parameter (tarvel::ParamIDs::sculptEnabled), 1.0f);
        set (ui.parameter (tarvel::ParamIDs::sculptRouting), 0.0f);
        setBand (false, 0, 3, 45.0f, 0.0f, 0.8f);         // low cut
        setBand (false, 1, 0, 180.0f, 4.5f, 1.4f);        // bell boost
        setBand (false, 2, 0, 1000.0f, 0.0f, 2.0f);       // bell at 0 dB with dynamics
        setBand (false, 3, 5, 2600.0f, 0.0f, 6.0f);       // notch
        setBand (false, 4, 0, 5200.0f, -3.0f, 0.7f, false); // disabled
        setBand (false, 6, 2, 9000.0f, 3.0f, 0.7f);       // high shelf
        set (dynamic (false, 2, tarvel::sculptDynamicEnabled), 1.0f);
        set (dynamic (false, 2, tarvel::sculptDynamicThreshold), -36.0f);
        set (dynamic (false, 2, tarvel::sculptDynamicRange), -9.0f);
        set (dynamic (false, 2, tarvel::sculptDynamicAttack), 2.0f);
        processor.setSculptUiState (SculptUiBits::withSelectedBand (SculptUiBits::withFftEnabled (0, true), 0, 1));
        view->setSculptVisible (true);
        view->refresh (false);
    }

    // A known signal: 110 Hz, 1 kHz and 6 kHz sines and a little noise, 40 ms per analyser tick.
    void play (int ticks)
    {
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        juce::Random random (7);
        for (int t = 0; t < ticks; ++t)
        {
            for (int b = 0; b < 4; ++b)
            {
                for (int i = 0; i < 480; ++i, ++n)
                {
                    const double s = (double) n / 48000.0;
                    const double x = 0.3 * std::sin (2 * juce::MathConstants<double>::pi * 110.0 * s)
                                   + 0.25 * std::sin (2 * juce::MathConstants<double>::pi * 1000.0 * s)
                                   + 0.05 * std::sin (2 * juce::MathConstants<double>::pi * 6000.0 * s)
                                   + 0.01 * (random.nextFloat() * 2.0f - 1.0f);
                    buffer.setSample (0, i, (float) x);
                    buffer.setSample (1, i, (float) x);
                }
                processor.processBlock (buffer, midi);
            }
            static_cast<juce::Timer&> (*view).timerCallback();
        }
        view->refresh (false);
    }

    juce::Image paint() { return tarvel::test::paintComponent (backdrop); }

    long long n = 0;
};

// The highest level the spectrum path draws within two of its points of a frequency.
double drawnSpectrumPeak (const tarvel::TarvelSculptView& view, double frequency)
{
    tarvel::SculptGraphScale scale;
    scale.graph = view.getLayout().graphBounds;
    juce::Path path;
    tarvel::buildSculptSpectrumPath (path, view.getAnalyser(), scale);
    const float x = scale.frequencyToX (frequency);
    double peak = -200.0;
    for (juce::Path::Iterator it (path); it.next();)
        if (std::abs (it.x1 - x) <= 2.0f * scale.graph.getWidth() / 256.0f)
            peak = std::max (peak, -96.0 + 96.0 * (scale.graph.getBottom() - it.y1) / scale.graph.getHeight());
    return peak;
}

juce::String sizeName (juce::Rectangle<int> r)
{
    return juce::String (r.getWidth()) + "x" + juce::String (r.getHeight());
}
} // namespace

TEST (SculptViewPaint, BothThemesAtTheSmallestAndLargestEditorSizes)
{
    for (const int theme : { 0, 1 })
    {
        for (const auto size : { spaceSection (660, 420, true), spaceSection (1540, 980, false) })
        {
            tarvel::test::ThemeScope scope (theme);
            SCOPED_TRACE (themeName() + " " + sizeName (size));
            PaintRig rig (size);
            rig.play (14);
            ASSERT_GT (rig.view->gainReductionDb (2), 3.0);
            // The signal's tones show in the drawn spectrum near their levels: 110 Hz at -10.5 dBFS
            // and 6 kHz at -26 dBFS, each raised a little by a band (1 kHz is cut by band 3's dynamics).
            const struct { double frequency, low, high; } tones[] = { { 110.0, -13.0, -9.0 }, { 6000.0, -28.0, -23.0 } };
            for (const auto& tone : tones)
                EXPECT_NEAR (drawnSpectrumPeak (*rig.view, tone.frequency), (tone.low + tone.high) / 2.0,
                             (tone.high - tone.low) / 2.0)
                    << tone.frequency << " Hz";

            const auto image = rig.paint();
            tarvel::test::saveSnapshot (image, "SculptView_" + themeName() + "_" + sizeName (size));
            // On a display scaled by 2 (the curves and texts stay vector).
            const auto doubled = tarvel::test::paintComponent (rig.backdrop, 2.0f);
            EXPECT_EQ (doubled.getWidth(), 2 * size.getWidth());
            tarvel::test::saveSnapshot (doubled, "SculptView_" + themeName() + "_" + sizeName (size) + "_scale2");

            const auto& graph = rig.view->getLayout().graphBounds;
            const auto background = juce::Colour (scope.theme().isLight() ? 0xff17232e : 0xff0b1115);
            // The graph's background, away from grid lines, curves and the spectrum.
            const auto quiet = image.getPixelAt ((int) graph.getX() + 3, (int) graph.getY() + 2);
            EXPECT_EQ (quiet.getARGB(), background.getARGB()) << quiet.toDisplayString (true);
            // The boosted bell's peak lies on the static curve.
            const int peakX = juce::roundToInt (rig.view->frequencyToX (180.0));
            const int peakY = juce::roundToInt (rig.view->gainToY (4.5));
            bool curveFound = false;
            for (int dy = -2; dy <= 2; ++dy)
                curveFound |= image.getPixelAt (peakX, peakY + dy).getBlue() > 150;
            EXPECT_TRUE (curveFound);
            // Outside the graph the card shows through.
            const auto card = image.getPixelAt (2, image.getHeight() / 2);
            EXPECT_EQ (card.getARGB(), juce::Colour (scope.theme().isLight() ? 0xffb4bec8 : 0xff14191b).getARGB());
        }
    }
}

TEST (SculptViewPaint, DynamicsRowPostEqualiserAndCaptions)
{
    for (const int theme : { 0, 1 })
    {
        tarvel::test::ThemeScope scope (theme);
        const auto size = spaceSection (1540, 980, false);
        PaintRig rig (size);
        rig.processor.setSculptUiState (SculptUiBits::withDynamicsDetails (SculptUiBits::withSelectedBand (2, 0, 2), true));
        rig.view->sculptLocked = true;
        rig.play (12);
        EXPECT_TRUE (rig.view->thresholdValue.isVisible());
        tarvel::test::saveSnapshot (rig.paint(), "SculptView_" + themeName() + "_dynamics_" + sizeName (size));

        // The Post equaliser, stored but not routed, at the smallest size.
        const auto small = spaceSection (660, 420, true);
        PaintRig post (small);
        post.setBand (true, 3, 0, 700.0f, -6.0f, 1.0f);
        post.processor.setSculptUiState (SculptUiBits::withShownEq (0, 1));
        post.play (3);
        tarvel::test::saveSnapshot (post.paint(), "SculptView_" + themeName() + "_postNotRouted_" + sizeName (small));
    }
}

// Each node is drawn clipped to a box around it (so that the renderer works over its own rows alone):
// pixel for pixel the node drawn over the whole graph, at fractional places, both radii, on and off, in
// both themes and at display scales 1, 1.5 and 2.
TEST (SculptViewPaint, NodesDrawnInTheirBoxesAreTheNodesDrawnOverTheGraph)
{
    std::array<tarvel::SculptNodeMark, 8> nodes;
    for (int band = 0; band < 8; ++band)
        nodes[(size_t) band] = { { 9.3f + 41.7f * (float) band, 8.6f + 13.45f * (float) band }, band % 3 != 1 };
    constexpr int selected = 3;

    for (const int theme : { 0, 1 })
    {
        tarvel::test::ThemeScope scope (theme);
        for (const float scale : { 1.0f, 1.5f, 2.0f })
        {
            const auto paint = [&] (bool whole)
            {
                juce::Image image (juce::Image::ARGB, juce::roundToInt (360 * scale), juce::roundToInt (120 * scale), true);
                juce::Graphics g (image);
                g.addTransform (juce::AffineTransform::scale (scale));
                g.setColour (tarvel::SculptColours::graphBackground (scope.theme()));
                g.fillRect (0, 0, 360, 120);
                if (! whole)
                {
                    tarvel::paintSculptNodes (g, scope.theme(), nodes, selected);
                    return image;
                }
                // The nodes as drawn before they were clipped to their boxes.
                g.setFont (juce::Font (10.0f, juce::Font::plain));
                for (int band = 0; band < 8; ++band)
                {
                    const auto& node = nodes[(size_t) band];
                    const bool isSelected = band == selected;
                    const float radius = isSelected ? 8.0f : 6.5f;
                    const auto square = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (node.centre);
                    g.setColour (node.enabled ? tarvel::SculptColours::curve (scope.theme()) : tarvel::SculptColours::disabledNode (scope.theme()));
                    g.fillEllipse (square);
                    g.setColour (tarvel::SculptColours::curve (scope.theme()).withAlpha ((juce::uint8) (isSelected ? 255 : 178)));
                    g.drawEllipse (square, isSelected ? 1.5f : 1.0f);
                    g.setColour (node.enabled ? juce::Colour (0xff081016)
                                              : tarvel::SculptColours::grid (scope.theme()).withAlpha (theme == 1 ? 0.95f : 0.75f));
                    g.drawText (juce::String (band + 1), square, juce::Justification::centred, true);
                }
                return image;
            };
            const auto difference = tarvel::test::imageDifference (paint (true), paint (false));
            EXPECT_TRUE (difference.isEmpty()) << themeName() << " @" << scale << ": " << difference;
        }
    }
}

namespace
{
// How far two images of the same size differ: the pixels that differ and the most levels by which any
// channel of a pixel differs.
struct PixelDistance
{
    int pixels = 0, levels = 0;
};

PixelDistance pixelDistance (const juce::Image& a, const juce::Image& b)
{
    PixelDistance d;
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly), db (b, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = da.getPixelColour (x, y).getARGB(), q = db.getPixelColour (x, y).getARGB();
            if (p == q)
                continue;
            ++d.pixels;
            for (int shift = 0; shift < 32; shift += 8)
                d.levels = std::max (d.levels, std::abs ((int) ((p >> shift) & 0xff) - (int) ((q >> shift) & 0xff)));
        }
    return d;
}
// Runs a check in both themes, at the smallest and largest sizes of the view, at display scales 1 and 2.
void forEachThemeSizeAndScale (const std::function<void (juce::Rectangle<int> size, float scale)>& check)
{
    for (const int theme : { 0, 1 })
        for (const auto size : { spaceSection (660, 420, true), spaceSection (1540, 980, false) })
            for (const float scale : { 1.0f, 2.0f })
            {
                tarvel::test::ThemeScope scope (theme);
                SCOPED_TRACE (themeName() + " " + sizeName (size) + " @" + juce::String (scale));
                check (size, scale);
            }
}
} // namespace

// Each analyser frame repaints only the areas where the drawn spectrum moved, as the window does it
// (each area cleared, then painted from the card down). The picture so kept stays the picture of a
// whole paint: what may differ are the few pixels where a point that moved by less than an eighth of a
// pixel was left as it was, its stroke's edge by at most an eighth of the stroke's contrast with the
// graph (98 levels in the light theme, 54 in the dark), so by 12 levels at most. An area too small for
// the stroke leaves parts of the old one standing, a whole stroke's contrast.
TEST (SculptViewPaint, AnalyserFramesRepaintedWhereTheSpectrumMovesMatchAWholePaint)
{
    forEachThemeSizeAndScale ([] (juce::Rectangle<int> size, float scale)
    {
        PaintRig rig (size);
        // No dynamics: the measured curve stays, and only the spectrum moves.
        PaintRig::set (rig.dynamic (false, 2, tarvel::sculptDynamicEnabled), 0.0f);
        rig.play (12);

        auto shown = tarvel::test::paintComponent (rig.backdrop, scale);
        juce::AudioBuffer<float> buffer (2, 480);
        juce::MidiBuffer midi;
        juce::Random random (3);
        long long n = 0;
        int partialFrames = 0;
        const auto graphArea = rig.view->getLayout().graphBounds.getWidth() * rig.view->getLayout().graphBounds.getHeight();
        for (int tick = 0; tick < 30; ++tick)
        {
            // A chord that swells and fades from tick to tick, over a faint noise.
            const double swell = 0.02 + 0.3 * std::abs (std::sin (0.45 * tick));
            for (int b = 0; b < 4; ++b)
            {
                for (int i = 0; i < 480; ++i, ++n)
                {
                    const double s = (double) n / 48000.0;
                    double x = 0.002 * (random.nextFloat() * 2.0f - 1.0f);
                    for (const double f : { 220.0, 277.18, 329.63, 1250.0 })
                        x += swell * 0.25 * std::sin (2 * juce::MathConstants<double>::pi * f * s);
                    buffer.setSample (0, i, (float) x);
                    buffer.setSample (1, i, (float) (0.8 * x));
                }
                rig.processor.processBlock (buffer, midi);
            }
            static_cast<juce::Timer&> (*rig.view).timerCallback();

            const auto& areas = rig.view->getSpectrumRepaint();
            float repainted = 0.0f;
            juce::RectangleList<int> physical;
            for (const auto& area : areas)
            {
                repainted += (float) area.getWidth() * (float) area.getHeight();
                physical.add ((area.toFloat() * scale).getSmallestIntegerContainer());
            }
            if (repainted > 0.0f && repainted < 0.8f * graphArea)
                ++partialFrames;
            for (const auto& area : physical)
                shown.clear (area);
            {
                juce::Graphics g (shown);
                g.reduceClipRegion (physical);
                g.addTransform (juce::AffineTransform::scale (scale));
                rig.backdrop.paintEntireComponent (g, false);
            }

            const auto whole = tarvel::test::paintComponent (rig.backdrop, scale);
            const auto d = pixelDistance (whole, shown);
            EXPECT_LE (d.levels, 12) << "tick " << tick << ": " << tarvel::test::imageDifference (whole, shown);
            EXPECT_LE (d.pixels, (int) (0.002f * (float) (whole.getWidth() * whole.getHeight()))) << "tick " << tick;
        }
        // Most frames repainted a part of the graph only, so the comparison saw such frames.
        EXPECT_GT (partialFrames, 15);
        tarvel::test::saveSnapshot (shown, "SculptView_" + themeName() + "_" + sizeName (size) + "_analyserFrames"
                                               + (scale == 1.0f ? juce::String() : "_scale2"));
    });
}

namespace
{
// The view as one paint draws it, without its pictures: the card, the view's header, the grid, its labels,
// the spectrum, the curves, the nodes and the captions, then its controls.
juce::Image paintInOnePass (PaintRig& rig, float scale)
{
    auto& view = *rig.view;
    const auto& layout = view.getLayout();
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) rig.backdrop.getWidth() * scale),
                       juce::roundToInt ((float) rig.backdrop.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    rig.backdrop.paint (g);
    g.setOrigin (view.getPosition());
    const auto theme = tarvel::themeOf (view);

    tarvel::SculptGraphScale graph;
    graph.graph = layout.graphBounds;
    graph.sampleRate = 48000.0;
    tarvel::paintSculptHeader (g, theme, layout.titleBounds, layout.stripeBounds, view.sculptLocked, view.getHeight());
    tarvel::paintSculptGrid (g, theme, graph);
    tarvel::paintSculptGridLabels (g, theme, graph);
    juce::Path spectrum;
    tarvel::buildSculptSpectrumPath (spectrum, view.getAnalyser(), graph);
    tarvel::LineGraphStroke stroke;
    tarvel::paintSculptSpectrum (g, theme, spectrum, stroke);
    tarvel::paintSculptSpectrumScale (g, theme, graph.graph);

    tarvel::SculptOverlay overlay;
    const bool measured = view.gainReductionDb (2) > 0.0;
    overlay.staticCurve = &view.getStaticCurve();
    overlay.routed = true;
    overlay.thickCurve = measured;
    if (measured)
    {
        overlay.dynamicCurve = &view.getDynamicCurve();
        for (int band = 0; band < 8; ++band)
            if (const double reduction = view.gainReductionDb (band); reduction > 0.03)
            {
                const auto p = view.readBandParams (0, band);
                const double gain = p.type <= 2 ? p.gain : 0.0;
                overlay.marks[(size_t) overlay.markCount++] = { view.frequencyToX (p.frequency), view.gainToY (gain),
                                                                view.gainToY (gain - reduction) };
            }
    }
    overlay.graph = layout.graphBounds;
    overlay.sculptEnabled = true;
    for (int band = 0; band < 8; ++band)
        overlay.nodes[(size_t) band] = { view.nodePosition (band), view.readBandParams (0, band).enabled };
    overlay.selected = view.getSelectedBand();
    tarvel::paintSculptOverlay (g, theme, overlay);
    tarvel::paintSculptRowCaptions (g, theme, layout.cellBounds, view.isShowingDynamics());

    for (auto* child : view.getChildren())
        if (child->isVisible() && child != &view.getGridPane() && child != &view.getSpectrumPane() && child != &view.getOverlayPane())
        {
            const juce::Graphics::ScopedSaveState save (g);
            g.setOrigin (child->getPosition());
            g.reduceClipRegion (child->getLocalBounds());
            child->paintEntireComponent (g, false);
        }
    return image;
}

tarvel::ComponentPicture& pictureOf (const juce::Component& pane)
{
    auto* picture = dynamic_cast<tarvel::ComponentPicture*> (pane.getCachedComponentImage());
    EXPECT_NE (picture, nullptr);
    return *picture;
}

bool isUpToDate (const juce::Component& pane)
{
    const auto& picture = pictureOf (pane);
    return picture.isUpToDate (picture.getPaintedScale(), picture.getPaintedPosition());
}
} // namespace

// The graph in its three panes (the grid's picture, the spectrum, the picture of the curves and nodes) is
// the graph one paint draws: at display scales 1, 1.5 and 2 (where the view lies between device pixels),
// both themes, both sizes, with the measured reduction showing. The pictures of the curves and nodes are
// composed over what lies under them, which may round an antialiased edge by a level or two.
TEST (SculptViewPaint, ThePanesComposeTheGraphOnePaintDraws)
{
    for (const int theme : { 0, 1 })
        for (const auto size : { spaceSection (660, 420, true), spaceSection (1540, 980, false) })
            for (const float scale : { 1.0f, 1.5f, 2.0f })
            {
                tarvel::test::ThemeScope scope (theme);
                SCOPED_TRACE (themeName() + " " + sizeName (size) + " @" + juce::String (scale));
                PaintRig rig (size);
                rig.view->setTopLeftPosition (0, 1); // between device pixels at 1.5
                rig.play (12);
                ASSERT_GT (rig.view->gainReductionDb (2), 0.03);
                const auto inPanes = tarvel::test::paintUniformly (rig.backdrop, scale);
                const auto flat = paintInOnePass (rig, scale);
                const auto d = pixelDistance (flat, inPanes);
                EXPECT_LE (d.levels, 2) << tarvel::test::imageDifference (flat, inPanes);
            }
}

// An analyser frame repaints the spectrum alone: the grid's picture and that of the curves and nodes stay
// as they are. A band's change repaints the curves and nodes, not the grid; a new sample rate (another top
// frequency) and another theme repaint the grid.
TEST (SculptViewPaint, EachPaneIsPaintedAgainOnlyForWhatItShows)
{
    PaintRig rig (spaceSection (880, 560, true));
    PaintRig::set (rig.dynamic (false, 2, tarvel::sculptDynamicEnabled), 0.0f);
    rig.play (4);
    tarvel::test::paintComponent (rig.backdrop, 1.5f);
    ASSERT_TRUE (isUpToDate (rig.view->getGridPane()));
    ASSERT_TRUE (isUpToDate (rig.view->getOverlayPane()));

    rig.play (3);
    EXPECT_FALSE (rig.view->getSpectrumRepaint().isEmpty());
    EXPECT_TRUE (isUpToDate (rig.view->getGridPane()));
    EXPECT_TRUE (isUpToDate (rig.view->getOverlayPane()));

    rig.setBand (false, 1, 0, 240.0f, 6.0f, 1.4f);
    EXPECT_TRUE (isUpToDate (rig.view->getGridPane()));
    EXPECT_FALSE (isUpToDate (rig.view->getOverlayPane()));
    tarvel::test::paintComponent (rig.backdrop, 1.5f);
    EXPECT_TRUE (isUpToDate (rig.view->getOverlayPane()));

    rig.processor.prepareToPlay (22050.0, 480);
    rig.play (1);
    EXPECT_FALSE (isUpToDate (rig.view->getGridPane()));
    tarvel::test::paintComponent (rig.backdrop, 1.5f);
    ASSERT_TRUE (isUpToDate (rig.view->getGridPane()));

    {
        rig.lookAndFeel.setTheme (tarvel::Theme (! rig.lookAndFeel.getTheme().isLight()));
        rig.view->refresh (false);
        EXPECT_FALSE (isUpToDate (rig.view->getGridPane()));
        EXPECT_FALSE (isUpToDate (rig.view->getOverlayPane()));
    }
}

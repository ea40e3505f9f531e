/*
 * Paints the sculpt view in layers: the view draws the header and row captions, and GraphPane
 * children, each holding a paint callback, draw the grid, the spectrum and the overlay. Each
 * layer's paint method moves the origin by minus its pane's position, so the drawing code works in
 * the view's coordinates. The spectrum path and the static curve are rebuilt during paint only
 * when stale, while the overlay is assembled afresh on every paint.
 */
#include "ui/components/sculpt/TarvelSculptView.h"

#include "ui/components/sculpt/SculptViewPainter.h"
#include "ui/components/render/PaintBeneath.h"

#include <utility>

namespace tarvel
{
TarvelSculptView::GraphPane::GraphPane (std::function<void (juce::Graphics&)> paintThisPane)
    : paintPane (std::move (paintThisPane))
{
    // The pane only draws: neither it nor its children take mouse clicks, and it is hidden from
    // accessibility.
    setInterceptsMouseClicks (false, false);
    setAccessible (false);
}

void TarvelSculptView::paint (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    paintSculptHeader (g, theme, layout.titleBounds, layout.stripeBounds, sculptLocked, getHeight());
    paintSculptRowCaptions (g, theme, layout.cellBounds, dynamicsDetails);
}

void TarvelSculptView::paintGrid (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    // Opaque, the grid paints what lies under its rounded corners itself.
    paintBeneath (gridPane, g);
    g.setOrigin (-gridPane.getPosition());
    const auto scale = graphScale();
    paintSculptGrid (g, theme, scale);
    paintSculptGridLabels (g, theme, scale);
    if (fftEnabled)
        paintSculptSpectrumScale (g, theme, scale.graph);
}

void TarvelSculptView::paintSpectrum (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    // With the analyser off nothing is drawn here, and the grid also leaves out the spectrum
    // scale.
    if (! fftEnabled)
        return;
    // Built by the analyser's tick; again here only for another graph or a display the tick did not build.
    if (spectrumAxis.update (graphScale()) || builtSpectrumVersion != spectrumVersion)
    {
        buildSpectrumPath();
        shownSpectrumKnown = false;
    }
    g.setOrigin (-spectrumPane.getPosition());
    paintSculptSpectrum (g, theme, spectrumPath, spectrumStroke);
}

void TarvelSculptView::paintOverlay (juce::Graphics& g)
{
    const auto theme = themeOf (*this);
    if (curveDirty)
        rebuildStaticCurve();
    g.setOrigin (-overlayPane.getPosition());
    paintSculptOverlay (g, theme, makeOverlay());
}

SculptOverlay TarvelSculptView::makeOverlay()
{
    SculptOverlay overlay;
    const bool showDynamics = isShownEqMeasured() && hasDynamicActivity();
    overlay.staticCurve = &staticCurve;
    overlay.thickCurve = showDynamics;
    overlay.routed = isShownEqRouted();
    if (showDynamics)
    {
        overlay.dynamicCurve = &dynamicCurve;
        for (int band = 0; band < sculptBandCount; ++band)
        {
            const double reduction = gainReductionDb (band);
            // The negated test also skips NaN; a reduction of 0.03 dB or less draws no mark.
            if (! (reduction > 0.03))
                continue;
            const auto p = readBandParams (shownEq, band);
            // Types 0 to 2 anchor the mark at the band gain, other types at 0 dB; gain +4 with 2
            // dB reduction spans from gainToY (4) down to gainToY (2).
            const double gain = p.type <= 2 ? p.gain : 0.0;
            overlay.marks[(size_t) overlay.markCount++] = { frequencyToX (p.frequency), gainToY (gain), gainToY (gain - reduction) };
        }
    }
    overlay.graph = layout.graphBounds;
    overlay.post = shownEq == 1;
    overlay.sculptEnabled = enabledBinding.live() >= 0.5f;
    for (int band = 0; band < sculptBandCount; ++band)
        overlay.nodes[(size_t) band] = { nodePosition (band), readBandParams (shownEq, band).enabled };
    overlay.selected = selectedBand;
    return overlay;
}
} // namespace tarvel

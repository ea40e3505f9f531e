/*
 * A LowLevelGraphicsContext that forwards every call to a software renderer drawing into the
 * target image. Along the way it counts path fills and logs image draws and glyphs in public
 * fields. The class only appends to these fields and never clears them, so they hold everything
 * drawn since construction.
 */
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tarvel::test
{
// Renders into an image like the framework's software renderer, and records the images drawn:
// their pixel size and how many device pixels each of their pixels covered.
class RecordingContext : public juce::LowLevelGraphicsContext
{
public:
    // One drawImage call: the source image's pixel size and its scale on the device.
    struct ImageDraw
    {
        int width = 0, height = 0;
        // The transform's scale times the physical pixel scale: an image drawn at scale 1 on a 2x
        // device records 2.
        float devicePixelsPerImagePixel = 0.0f; // above 1 means the image was scaled up
    };

    explicit RecordingContext (const juce::Image& target);

    std::vector<ImageDraw> imageDraws;
    // Counts fillPath calls only; fillRect, fillRectList and drawLine pass through uncounted.
    int pathFills = 0;
    std::vector<int> glyphs; // the glyph numbers drawn, in order
    std::vector<juce::Font> glyphFonts; // the font each of them was drawn in
    std::vector<juce::Point<float>> glyphOrigins; // where each of them was drawn, before the context's origin

    // Reports a raster device, as the software renderer does.
    bool isVectorDevice() const override { return false; }
    void setOrigin (juce::Point<int> o) override { inner.setOrigin (o); }
    void addTransform (const juce::AffineTransform& t) override { inner.addTransform (t); }
    float getPhysicalPixelScaleFactor() override { return inner.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return inner.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return inner.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { inner.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { inner.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { inner.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return inner.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return inner.getClipBounds(); }
    bool isClipEmpty() const override { return inner.isClipEmpty(); }
    void saveState() override { inner.saveState(); }
    void restoreState() override { inner.restoreState(); }
    void beginTransparencyLayer (float opacity) override { inner.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { inner.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { inner.setFill (f); }
    void setOpacity (float o) override { inner.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { inner.setInterpolationQuality (q); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { inner.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { inner.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { inner.fillRectList (r); }
    void fillPath (const juce::Path& p, const juce::AffineTransform& t) override;
    void drawImage (const juce::Image& image, const juce::AffineTransform& t) override;
    void drawLine (const juce::Line<float>& l) override { inner.drawLine (l); }
    void setFont (const juce::Font& f) override { inner.setFont (f); }
    const juce::Font& getFont() override { return inner.getFont(); }
    // The three glyph vectors grow together, so index i in each describes the same glyph.
    void drawGlyph (int glyph, const juce::AffineTransform& t) override
    {
        glyphs.push_back (glyph);
        // This is the font current in the inner renderer at the time of this call, as last set
        // through setFont or restored with its saved state.
        glyphFonts.push_back (inner.getFont());
        // Only the translation is kept, so any scale or rotation in the glyph transform is not
        // recorded.
        glyphOrigins.push_back (juce::Point<float> (t.getTranslationX(), t.getTranslationY()));
        inner.drawGlyph (glyph, t);
    }

private:
    // Apart from isVectorDevice and drawGlyph, each override defined in this header only delegates
    // to this renderer.
    juce::LowLevelGraphicsSoftwareRenderer inner;
};
} // namespace tarvel::test

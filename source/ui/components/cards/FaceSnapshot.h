#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tarvel
{
// A picture of a component (and its children) at a pixel scale, as the framework's component snapshot
// gives it, that can be painted a band of rows at a time: a large face costs more than a frame
// interval to paint whole, and its rows can be painted in several short turns instead. Painted in
// bands, the picture is pixel for pixel the one painted whole.
class FaceSnapshot
{
public:
    FaceSnapshot() = default;
    // An empty picture of the component's size at the scale; nothing is painted yet.
    FaceSnapshot (juce::Component& component, float scale);

    // Paints the next rows until about budgetMs have passed (at least one band); returns whether the
    // picture is complete.
    bool paintFor (double budgetMs);
    // Paints whatever is left.
    void finish() { paintRows (image.getHeight()); }

    bool isComplete() const noexcept { return rowsDone >= image.getHeight(); }
    int rowsLeft() const noexcept { return image.getHeight() - rowsDone; }
    // How long the rows left would take at the pace of the bands painted so far (0 before the first).
    double estimatedMsLeft() const noexcept { return msPerRow * (double) rowsLeft(); }
    // The picture; its rows below the painted ones are still transparent.
    const juce::Image& getImage() const noexcept { return image; }

    // The whole picture painted at once.
    static juce::Image take (juce::Component& component, float scale);

    // The most pixels a first band of a drawing painted in bands covers, before its pace is known (about
    // 2 ms of the largest face at display scale 2).
    static constexpr int firstBandPixels = 1 << 15;

private:
    void paintRows (int toRow);

    juce::Component* component = nullptr;
    juce::Image image;
    int rowsDone = 0;
    double msPerRow = 0.0; // measured on the bands painted so far
};

// Tells when a component or anything in it asks to be repainted (while it is visible), without
// changing how it paints: a picture taken of it before then still shows it as it is.
class RepaintWatch : public juce::CachedComponentImage
{
public:
    RepaintWatch (juce::Component& watched, std::function<void()> onRepaint);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>&) override;
    void releaseResources() override {}

private:
    juce::Component& component;
    std::function<void()> changed;
};
} // namespace tarvel

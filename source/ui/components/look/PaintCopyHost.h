#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <optional>

namespace tarvel
{
// A component whose pixels depend on nothing but its place, the window's size, layout, theme and scale,
// and a state of its own (its children's included), so that a window can keep a copy of them.
class CopyablePaint
{
public:
    virtual ~CopyablePaint() = default;

    // The state the component's paint shows now, or nothing where it must paint itself.
    virtual std::optional<std::uint64_t> copyState() const = 0;
};

// A window that copies what some components inside it paint, ahead of their own paint.
class PaintCopyHost
{
public:
    virtual ~PaintCopyHost() = default;

    // Whether this paint of the window copied what `component` and its children paint (over what lies
    // below it): the component then paints nothing.
    virtual bool hasCopied (const juce::Component& component) const = 0;
    // Whether the paint under way is the window's own (not a picture of a part of it).
    virtual bool isPaintingWindow() const = 0;
    // Paints the window's own drawing, below its children, for a picture of what lies under a part of it;
    // what the paint under way holds is left as it was.
    virtual void paintBelowChildren (juce::Graphics& g) = 0;
};
} // namespace tarvel

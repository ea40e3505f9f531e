// Draws every embedded image of the interface and writes it into resources/; optionally writes
// contact sheets that compose them as the interface does, for a person to look at.
//
//   tarvel_artwork [--out DIR] [--preview DIR]
//
// The defaults are the source tree's resources/ folder and build/ui-snapshots/.

#include "ArtworkPreview.h"
#include "BadgeArtwork.h"
#include "HeaderArtwork.h"
#include "KnobArtwork.h"
#include "PixelShading.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
using namespace tarvel::artwork;

// Writes the image as PNG; on failure it reports the path on stderr and returns false, on success
// it prints the file name, pixel size and byte count. Callers chain it with && so that the first
// failure skips every later save.
bool save (const juce::Image& image, const juce::File& file)
{
    if (! writePng (image, file))
    {
        std::cerr << "cannot write " << file.getFullPathName() << "\n";
        return false;
    }
    std::cout << file.getFileName() << "  " << image.getWidth() << " x " << image.getHeight() << "  "
              << file.getSize() << " bytes\n";
    return true;
}

// Returns the word after the flag, or the fallback when the flag is absent or is the last
// argument. For example, "--out" with nothing after it gives TARVEL_ARTWORK_OUT_DIR.
juce::String argument (const juce::StringArray& args, const juce::String& name, const juce::String& fallback)
{
    const int i = args.indexOf (name);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : fallback;
}
} // namespace

int main (int argc, char* argv[])
{
    // Keeps the framework's GUI side initialised for the whole run, since every step below draws
    // images, fonts and drawables.
    juce::ScopedJuceInitialiser_GUI gui;
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));
    if (args.contains ("--help"))
    {
        std::cout << "tarvel_artwork [--out DIR] [--preview DIR]\n";
        return 0;
    }

    // A relative directory from the command line, or a default, is resolved against the current
    // working directory.
    const juce::File out (juce::File::getCurrentWorkingDirectory().getChildFile (argument (args, "--out", TARVEL_ARTWORK_OUT_DIR)));
    const juce::File preview (juce::File::getCurrentWorkingDirectory().getChildFile (argument (args, "--preview", TARVEL_ARTWORK_PREVIEW_DIR)));

    KnobLayers knobs;
    knobs.largeBase = drawKnobBase (largeKnobStyle());
    knobs.largeCap = drawKnobCap (largeKnobStyle());
    knobs.smallBase = drawKnobBase (smallKnobStyle());
    knobs.smallCap = drawKnobCap (smallKnobStyle());

    // The four layers are kept in one KnobLayers value because the previews below compose all of
    // them again.
    bool ok = save (knobs.largeBase, out.getChildFile ("knob_large_base.png"))
              && save (knobs.largeCap, out.getChildFile ("knob_large_cap.png"))
              && save (knobs.smallBase, out.getChildFile ("knob_small_base.png"))
              && save (knobs.smallCap, out.getChildFile ("knob_small_cap.png"));

    // Four sheets, dark and light at 1x and 2x. For example, light at 2x is written as
    // artwork-preview-knobs-light-2x.png.
    for (const bool light : { false, true })
        for (const float scale : { 1.0f, 2.0f })
            ok = ok && save (knobPreview (knobs, light, scale),
                             preview.getChildFile ("artwork-preview-knobs-" + juce::String (light ? "light" : "dark") + "-"
                                                   + juce::String ((int) scale) + "x.png"));
    const auto logo = drawMakerLogo();
    const auto wordmark = drawMakerWordmark();
    ok = ok && save (logo, out.getChildFile ("header_logo.png")) && save (wordmark, out.getChildFile ("header_wordmark.png"));
    ok = ok && save (headerPreview (logo, wordmark), preview.getChildFile ("artwork-preview-header.png"));
    ok = ok && save (logoCloseUp (logo, wordmark), preview.getChildFile ("artwork-preview-logo-closeup.png"));
    ok = ok && save (headerPixels (logo, wordmark), preview.getChildFile ("artwork-preview-header-pixels.png"));

    // badges and labels are filled in step, so index i of one always matches index i of the other.
    juce::OwnedArray<juce::Drawable> badges;
    juce::StringArray labels;
    for (const auto& id : badgeEngineIds())
    {
        const auto svg = badgeSvg (id);
        const auto file = out.getChildFile ("badge_" + id + ".svg");
        // Unlike a failed PNG save, a badge that cannot be written ends the run at once with exit
        // code 1.
        if (! file.replaceWithText (svg))
        {
            std::cerr << "cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << file.getFileName() << "  " << file.getSize() << " bytes\n";
        // Read back through the framework's parser, as the browser does.
        auto xml = juce::XmlDocument::parse (file.loadFileAsString());
        // A document that fails to parse still adds a null entry, which keeps the indices aligned
        // with labels.
        badges.add (xml != nullptr ? juce::Drawable::createFromSVG (*xml).release() : nullptr);
        // Requires the drawable's bounds to equal the 220 x 46 view box within 0.01 on every side:
        // each rectangle must contain the other. A failure marks the run as failed but the loop
        // goes on to the next badge.
        if (badges.getLast() == nullptr || ! badges.getLast()->getDrawableBounds().expanded (0.01f).contains (juce::Rectangle<float> (0, 0, 220, 46))
            || ! juce::Rectangle<float> (0, 0, 220, 46).expanded (0.01f).contains (badges.getLast()->getDrawableBounds()))
        {
            std::cerr << file.getFileName() << ": does not parse, or draws outside its view box ("
                      << (badges.getLast() != nullptr ? badges.getLast()->getDrawableBounds().toString() : juce::String()) << ")\n";
            ok = false;
        }
        labels.add (id.toUpperCase());
    }
    // Null entries reach the previews too; both of them skip a null badge when drawing.
    ok = ok && save (badgePreview (badges, labels), preview.getChildFile ("artwork-preview-badges.png"));
    ok = ok && save (badgeSheet (badges), preview.getChildFile ("artwork-preview-badges-large.png"));

    ok = ok && save (knobCloseUp (knobs), preview.getChildFile ("artwork-preview-knobs-closeup.png"));
    // Exit code 1 if any save or badge check failed.
    return ok ? 0 : 1;
}

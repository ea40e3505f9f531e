#include "support/UiHarness.h"

#include "support/X11Setup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace tarvel::test
{
namespace
{
// The framework's GUI parts (fonts, images, the message manager, the desktop) for the whole binary.
class GuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (hasDisplay())
            prepareX11ForThreads();
        gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override { gui.reset(); }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

[[maybe_unused]] auto* const environment = ::testing::AddGlobalTestEnvironment (new GuiEnvironment());
} // namespace

bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

juce::Image paintComponent (juce::Component& component, float scale)
{
    return component.createComponentSnapshot (component.getLocalBounds(), true, scale);
}

juce::File saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto file = juce::File (TARVEL_UI_SNAPSHOT_DIR).getChildFile (name + ".png");
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    if (stream.openedOk())
        png.writeImageToStream (image, stream);
    return file;
}
} // namespace tarvel::test

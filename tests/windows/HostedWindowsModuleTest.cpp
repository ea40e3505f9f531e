#include "HostedPluginFixture.h"
#include "Vst3Host.h"
#include "support/SnapshotFile.h"
#include "windows/RoamingAppData.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

#include <windows.h>

namespace
{
using tarvel::test::HostedPlugin;
using tarvel::test::block;
using tarvel::test::rate;
using tarvel::test::roamingAppData;

// The window's pixels as they are on the screen, read back with GDI. The framework's own snapshot of a
// hosted editor is black: the plug-in draws into a child window of its own.
juce::Image grabWindow (HWND window, int width, int height)
{
    HDC source = GetDC (window);
    HDC memory = CreateCompatibleDC (source);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    juce::Image image;
    if (bitmap != nullptr)
    {
        auto* old = SelectObject (memory, bitmap);
        if (BitBlt (memory, 0, 0, width, height, source, 0, 0, SRCCOPY))
        {
            image = juce::Image (juce::Image::RGB, width, height, false);
            const auto* row = static_cast<const juce::uint8*> (bits);
            for (int y = 0; y < height; ++y, row += width * 4)
                for (int x = 0; x < width; ++x)
                    image.setPixelAt (x, y, juce::Colour (row[x * 4 + 2], row[x * 4 + 1], row[x * 4]));
        }
        SelectObject (memory, old);
        DeleteObject (bitmap);
    }
    DeleteDC (memory);
    ReleaseDC (window, source);
    return image;
}
} // namespace

// The module creates its preset folder in the roaming application-data folder (this test's own Wine
// prefix), the Windows place for it; HOME plays no part.
TEST_F (HostedPlugin, KeepsItsSettingsInTheRoamingApplicationDataFolder)
{
    const auto settings = roamingAppData().getChildFile ("Drovix").getChildFile ("Tarvel");
    loaded = {};
    settings.deleteRecursively();
    loaded = tarvel::host::loadVst3 (juce::File (TARVEL_VST3_BUNDLE), rate, block);
    ASSERT_NE (loaded.instance, nullptr) << loaded.error;
    EXPECT_TRUE (settings.getChildFile ("Presets").getChildFile ("User").isDirectory()) << settings.getFullPathName();
    EXPECT_FALSE (home.getChildFile (".config").exists());
}

TEST_F (HostedPlugin, OpensAndPaintsItsEditorInAWindow)
{
    plugin().prepareToPlay (rate, block);
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin().createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 880);
    EXPECT_EQ (editor->getHeight(), 560);

    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    editor->setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1500);
    ASSERT_NE (editor->getPeer(), nullptr);
    const auto window = static_cast<HWND> (editor->getWindowHandle());

    const auto image = grabWindow (window, editor->getWidth(), editor->getHeight());
    ASSERT_TRUE (image.isValid());
    const auto file = tarvel::test::writeSnapshotFile (
        image, juce::File (TARVEL_UI_SNAPSHOT_DIR).getChildFile ("host").getChildFile ("windows-editor-dark-880x560.png"));
    SCOPED_TRACE (file.getFullPathName().toStdString());

    // Painted: the dark theme's background with many colours on it (knobs, texts, glow), not one fill.
    std::set<juce::uint32> colours;
    float brightness = 0.0f;
    for (int y = 0; y < image.getHeight(); y += 4)
        for (int x = 0; x < image.getWidth(); x += 4)
        {
            const auto c = image.getPixelAt (x, y);
            colours.insert (c.getARGB());
            brightness += c.getBrightness();
        }
    brightness /= (float) ((image.getHeight() / 4) * (image.getWidth() / 4));
    EXPECT_GT (colours.size(), 200u);
    EXPECT_GT (brightness, 0.02f);
    EXPECT_LT (brightness, 0.5f);

    editor->removeFromDesktop();
    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    plugin().releaseResources();
}

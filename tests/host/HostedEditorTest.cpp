#include "HostedEditorSupport.h"
#include "HostedPluginFixture.h"
#include "Vst3Host.h"
#include "processor/StateBlob.h"
#include "support/X11Setup.h"
#include "support/X11WindowGrab.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
using namespace tarvel::test::hosted;
using tarvel::test::block;
using tarvel::test::HostedPlugin;
using tarvel::test::rate;

// Windows of the hosted editor need Xlib made thread-safe before the framework opens the display.
class X11Environment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (const char* display = std::getenv ("DISPLAY"); display != nullptr && *display != 0)
            tarvel::test::prepareX11ForThreads();
    }
};

[[maybe_unused]] auto* const x11 = ::testing::AddGlobalTestEnvironment (new X11Environment());

// Half the size, each pixel the mean of the four it covers.
juce::Image halved (const juce::Image& image)
{
    juce::Image half (juce::Image::ARGB, image.getWidth() / 2, image.getHeight() / 2, false);
    for (int y = 0; y < half.getHeight(); ++y)
        for (int x = 0; x < half.getWidth(); ++x)
        {
            int sum[3] {};
            for (const auto [dx, dy] : { std::pair (0, 0), { 1, 0 }, { 0, 1 }, { 1, 1 } })
            {
                const auto c = image.getPixelAt (2 * x + dx, 2 * y + dy);
                sum[0] += c.getRed();
                sum[1] += c.getGreen();
                sum[2] += c.getBlue();
            }
            half.setPixelAt (x, y, juce::Colour ((juce::uint8) ((sum[0] + 2) / 4), (juce::uint8) ((sum[1] + 2) / 4),
                                                 (juce::uint8) ((sum[2] + 2) / 4)));
        }
    return half;
}

TEST_F (HostedPlugin, EditorOpensResizesAndClosesWhileAudioRuns)
{
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    ASSERT_TRUE (plugin().hasEditor());
    plugin().prepareToPlay (rate, block);

    AudioThread audio (plugin());
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE (round);
        juce::DocumentWindow window ("Tarvel", juce::Colours::black, 0, true);
        auto* editor = plugin().createEditorIfNeeded();
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), round == 0 ? 880 : 1100); // the size stored by the previous window
        window.setContentNonOwned (editor, true);
        window.setVisible (true);
        pump (400);

        // The host resizes the window; the plug-in's editor follows and stores its size.
        editor->setSize (1100, 700);
        pump (300);
        EXPECT_EQ (storedEditorSize (plugin()), std::make_pair (1100, 700));

        // The host restores a state of another engine while the window is open: the switch runs on
        // the plug-in's timer and the audio thread, the window follows the change message.
        const auto state = tarvel::host::getComponentState (plugin());
        auto xml = tarvel::readXmlFromStateBlob (state.getData(), (int) state.getSize());
        ASSERT_NE (xml, nullptr);
        xml->setAttribute ("engine", round == 0 ? "shimmer" : "basilica");
        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*xml, changed);
        tarvel::host::setComponentState (plugin(), changed);
        pump (300);
        const auto restored = tarvel::host::getComponentState (plugin());
        xml = tarvel::readXmlFromStateBlob (restored.getData(), (int) restored.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("engine"), round == 0 ? "shimmer" : "basilica");
        editor->setSize (880, 560);
        pump (200);
        editor->setSize (1100, 700);
        pump (100);

        deleteHostedEditor (editor, [&window] { window.clearContentComponent(); });
        EXPECT_EQ (plugin().getActiveEditor(), nullptr);
    }

    const int blocksBefore = audio.blocksProcessed();
    pump (100);
    audio.stop();
    EXPECT_GT (audio.blocksProcessed(), blocksBefore); // audio never stalled behind the window
    EXPECT_TRUE (audio.outputStayedFinite());

    plugin().releaseResources();
    loaded.instance.reset();
}

// The host shows the editor at twice the display scale: the window grows to twice its logical
// size, the plug-in fills all of it at that density (the grab, halved, is the grab at one: nothing
// cut off, shifted or left black), and the size in the project stays logical.
TEST_F (HostedPlugin, EditorAtTwiceTheDisplayScaleFillsTwiceThePixels)
{
    if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == 0)
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    tarvel::test::movePointerTo (0, 0); // no knob shows a hover state in either grab
    auto* editor = plugin().createEditorIfNeeded();
    ASSERT_NE (editor, nullptr);
    ASSERT_EQ (editor->getWidth(), 880);
    ASSERT_EQ (editor->getHeight(), 560);
    editor->setTopLeftPosition (40, 40);
    editor->addToDesktop (0);
    ASSERT_NE (editor->getPeer(), nullptr);
    void* window = editor->getPeer()->getNativeHandle();
    // The window at twice the size reaches past the virtual screen: keep all of it readable.
    ASSERT_TRUE (tarvel::test::keepWindowContents (window));
    editor->setVisible (true);
    pump (1000);
    const auto atOne = tarvel::test::grabWindow (window);
    saveGrab (atOne, "HostedEditor_880x560@1x");
    ASSERT_EQ (atOne.getWidth(), 880);
    ASSERT_EQ (atOne.getHeight(), 560);

    editor->setScaleFactor (2.0f);
    pump (1000);
    EXPECT_EQ (editor->getWidth(), 1760);
    EXPECT_EQ (editor->getHeight(), 1120);
    const auto atTwo = tarvel::test::grabWindow (window);
    saveGrab (atTwo, "HostedEditor_880x560@2x");
    ASSERT_EQ (atTwo.getWidth(), 1760);
    ASSERT_EQ (atTwo.getHeight(), 1120);
    EXPECT_EQ (storedEditorSize (plugin()), std::make_pair (880, 560));

    // The plug-in painted the whole window both times (the host's black shows nowhere but in the
    // few black pixels of its own frame).
    EXPECT_LT (blackShare (atOne), 0.05);
    EXPECT_LT (blackShare (atTwo), 0.05);
    const auto half = halved (atTwo);
    EXPECT_LT (meanDifference (half, atOne, atOne.getBounds()), 3.0);
    for (const auto& edge : { juce::Rectangle<int> (0, 0, 880, 6), { 0, 554, 880, 6 }, { 0, 0, 6, 560 }, { 874, 0, 6, 560 } })
        EXPECT_LT (meanDifference (half, atOne, edge), 3.0) << edge.toString();

    deleteHostedEditor (editor, [editor] { editor->removeFromDesktop(); });
    EXPECT_EQ (plugin().getActiveEditor(), nullptr);
}
} // namespace

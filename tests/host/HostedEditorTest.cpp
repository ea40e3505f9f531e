#include "HostedPluginFixture.h"
#include "Vst3Host.h"
#include "processor/StateBlob.h"
#include "support/X11Setup.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace
{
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

// Streams noise through the plug-in on a thread of its own, at roughly the pace of real audio,
// until stopped; remembers whether every output sample stayed finite.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p), thread ([this] { run(); }) {}

    ~AudioThread() { stop(); }

    void stop()
    {
        running = false;
        if (thread.joinable())
            thread.join();
    }

    int blocksProcessed() const { return blocks.load(); }
    bool outputStayedFinite() const { return finite.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        juce::Random random (3);
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    buffer.setSample (ch, i, 0.3f * (random.nextFloat() * 2.0f - 1.0f));
            plugin.processBlock (buffer, midi);
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < block; ++i)
                    if (! std::isfinite (buffer.getSample (ch, i)))
                        finite = false;
            ++blocks;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

std::pair<int, int> storedEditorSize (juce::AudioPluginInstance& plugin)
{
    const auto state = tarvel::host::getComponentState (plugin);
    const auto xml = tarvel::readXmlFromStateBlob (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return { -1, -1 };
    return { xml->getIntAttribute ("editorWidth", -1), xml->getIntAttribute ("editorHeight", -1) };
}

void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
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

        window.clearContentComponent();
        delete editor;
        EXPECT_EQ (plugin().getActiveEditor(), nullptr);
        pump (100);
    }

    const int blocksBefore = audio.blocksProcessed();
    pump (100);
    audio.stop();
    EXPECT_GT (audio.blocksProcessed(), blocksBefore); // audio never stalled behind the window
    EXPECT_TRUE (audio.outputStayedFinite());

    plugin().releaseResources();
    loaded.instance.reset();
}
} // namespace

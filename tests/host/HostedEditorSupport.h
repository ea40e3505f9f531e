#pragma once

#include "HostedPluginFixture.h"
#include "Vst3Host.h"
#include "processor/StateBlob.h"
#include "support/SnapshotFile.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>

// What the tests of the hosted editor share: audio running beside the window, the stored size, the
// message loop, and the pictures taken of the window.
namespace tarvel::test::hosted
{
inline bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// Streams noise through the plug-in on a thread of its own, at the pace of real audio, until
// stopped; remembers whether every output sample stayed finite.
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
        auto next = std::chrono::steady_clock::now();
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
            next += std::chrono::microseconds ((int) (1.0e6 * block / rate));
            std::this_thread::sleep_until (next);
        }
    }

    juce::AudioPluginInstance& plugin;
    std::atomic<bool> running { true };
    std::atomic<bool> finite { true };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

inline std::pair<int, int> storedEditorSize (juce::AudioPluginInstance& plugin)
{
    const auto state = tarvel::host::getComponentState (plugin);
    const auto xml = tarvel::readXmlFromStateBlob (state.getData(), (int) state.getSize());
    if (xml == nullptr)
        return { -1, -1 };
    return { xml->getIntAttribute ("editorWidth", -1), xml->getIntAttribute ("editorHeight", -1) };
}

inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until the condition holds (true) or the time is up (false): the plug-in acts
// on the loop, and on a busy machine later than on a quiet one.
template <typename Condition>
bool eventually (Condition&& condition, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;
        pump (40);
    }
    return true;
}

// Deletes a hosted editor once the host has taken it off the screen (detach: out of its window, or
// off the desktop), as a host closing the window does. The framework's XEmbed host answers a
// reconfigure of the plug-in's window with a posted call on its own raw pointer, which would reach
// a deleted editor: the loop runs the posted calls first.
inline void deleteHostedEditor (juce::AudioProcessorEditor* editor, const std::function<void()>& detach)
{
    detach();
    pump (150);
    delete editor;
    pump (100);
}

inline void saveGrab (const juce::Image& image, const juce::String& name)
{
    writeSnapshotFile (image, juce::File (TARVEL_UI_SNAPSHOT_DIR).getChildFile ("host").getChildFile (name + ".png"));
}

// The share of an image's pixels that are pure black, the colour the host paints behind a
// plug-in's window.
inline double blackShare (const juce::Image& image)
{
    int black = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            black += (image.getPixelAt (x, y).getARGB() & 0xffffffu) == 0 ? 1 : 0;
    return (double) black / std::max (1, image.getWidth() * image.getHeight());
}

// The mean difference of two images over an area, in steps of an 8-bit channel.
inline double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                 + std::abs (p.getBlue() - q.getBlue());
        }
    return sum / (3.0 * std::max (1, area.getWidth() * area.getHeight()));
}

} // namespace tarvel::test::hosted

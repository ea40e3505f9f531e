#include "HostedEditorSupport.h"
#include "HostedEditorTargets.h"
#include "HostedPluginFixture.h"
#include "HostedWindow.h"
#include "Vst3Host.h"
#include "processor/StateBlob.h"
#include "state/ParameterIDs.h"
#include "support/X11WindowGrab.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

// What the host does must never stop its own message loop: the plug-in's editors share it.
namespace
{
using namespace tarvel::test::hosted;
using tarvel::test::block;
using tarvel::test::HostedPlugin;
using tarvel::test::rate;

// Ends the process with a message when the test's thread has not come back from the message loop
// for a minute: a loop that never returns would otherwise hold the test until ctest's timeout.
class LoopWatch
{
public:
    LoopWatch()
        : thread ([this] {
              std::unique_lock<std::mutex> lock (mutex);
              while (! done)
              {
                  const auto seen = beats.load();
                  if (wake.wait_for (lock, std::chrono::seconds (60), [&] { return done || beats.load() != seen; }))
                      continue;
                  std::fprintf (stderr, "The host's message loop did not come back for a minute: it hangs.\n");
                  std::fflush (stderr);
                  std::_Exit (1);
              }
          })
    {
    }

    ~LoopWatch()
    {
        {
            const std::lock_guard<std::mutex> lock (mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }

    // The message loop for a while, as pump does, noted as having come back.
    void pump (int milliseconds)
    {
        tarvel::test::hosted::pump (milliseconds);
        ++beats;
        wake.notify_all();
    }

private:
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::atomic<int> beats { 0 };
    std::thread thread;
};

// Every parameter value of the plug-in's own state, by id.
std::map<juce::String, double> storedValues (juce::AudioPluginInstance& plugin)
{
    std::map<juce::String, double> values;
    const auto state = tarvel::host::getComponentState (plugin);
    const auto xml = tarvel::readXmlFromStateBlob (state.getData(), (int) state.getSize());
    if (xml != nullptr)
        if (const auto* tree = xml->getChildByName ("TarvelParameters"))
            for (const auto* param : tree->getChildWithTagNameIterator ("PARAM"))
                values[param->getStringAttribute ("id")] = param->getStringAttribute ("value").getDoubleValue();
    return values;
}

// Two instances with their editors open side by side; the second closed. The first must keep
// painting (at a new size) and answering the mouse.
TEST_F (HostedPlugin, ClosingOneEditorLeavesTheOtherAlive)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";
    ASSERT_TRUE (tarvel::test::canSynthesiseInput());

    auto second = tarvel::host::loadVst3 (juce::File (TARVEL_VST3_BUNDLE), rate, block);
    ASSERT_NE (second.instance, nullptr) << second.error;
    tarvel::test::moveMouseTo (HostedWindow::parkX, HostedWindow::parkY);

    HostedWindow first (plugin(), { 0, 0 });
    ASSERT_TRUE (first.isOpen());
    {
        HostedWindow other (*second.instance, { 0, 600 });
        ASSERT_TRUE (other.isOpen());
        pump (300);
        other.close();
    }
    pump (300);

    first.resize (1100, 700, 600);
    ASSERT_EQ (first.width(), 1100);
    juce::Image picture;
    EXPECT_TRUE (eventually ([&] {
        picture = first.grab();
        return picture.isValid() && blackShare (picture) < 0.05;
    })) << "the editor left alone did not paint its new size";
    if (picture.isValid())
        saveGrab (picture, "TwoEditors_firstAfterTheSecondClosed_dark_1100x700");

    auto* freeze = tarvel::host::findParameter (plugin(), tarvel::ParamIDs::freeze);
    ASSERT_NE (freeze, nullptr);
    ASSERT_LT (freeze->getValue(), 0.5f);
    first.click (titlePoint (first.width()));
    EXPECT_TRUE (eventually ([&] { return freeze->getValue() > 0.5f; })) << "the editor left alone ignored a click";

    first.close();
    second.instance.reset();
}

// A host that sends a value that is not a number to every parameter, with the editor open and with
// the editor opened afterwards: the message loop keeps running and every value stays as it was.
TEST_F (HostedPlugin, ValuesThatAreNotNumbersChangeNothing)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (run under xvfb-run)";

    plugin().prepareToPlay (rate, block);
    LoopWatch watch;
    const auto before = storedValues (plugin());
    ASSERT_EQ (before.size(), 201u);

    const auto sendEverywhere = [&] (float value) {
        for (auto* parameter : tarvel::host::automatableParameters (plugin()))
            parameter->setValue (value);
        // The values reach the processor with the next block, and the controller from the loop.
        juce::AudioBuffer<float> buffer (2, block);
        juce::MidiBuffer midi;
        buffer.clear();
        plugin().processBlock (buffer, midi);
        watch.pump (300);
    };
    const auto expectUnchanged = [&] {
        const auto after = storedValues (plugin());
        ASSERT_EQ (after.size(), before.size());
        for (const auto& [id, value] : before)
        {
            EXPECT_TRUE (std::isfinite (after.at (id))) << id;
            EXPECT_EQ (after.at (id), value) << id;
        }
    };

    for (const bool editorOpenFirst : { true, false })
    {
        SCOPED_TRACE (editorOpenFirst ? "editor open" : "editor opened afterwards");
        std::unique_ptr<HostedWindow> window;
        if (editorOpenFirst)
            window = std::make_unique<HostedWindow> (plugin());
        for (const float value : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                   -std::numeric_limits<float>::infinity() })
            sendEverywhere (value);
        if (! editorOpenFirst)
            window = std::make_unique<HostedWindow> (plugin());
        ASSERT_TRUE (window->isOpen());
        for (int i = 0; i < 5; ++i)
            watch.pump (100);
        expectUnchanged();

        // The editor still follows the host afterwards.
        auto* freeze = tarvel::host::findParameter (plugin(), tarvel::ParamIDs::freeze);
        ASSERT_NE (freeze, nullptr);
        freeze->setValue (1.0f);
        EXPECT_TRUE (eventually ([&] { return storedValues (plugin()).at (tarvel::ParamIDs::freeze) > 0.5; }));
        freeze->setValue (0.0f);
        EXPECT_TRUE (eventually ([&] { return storedValues (plugin()).at (tarvel::ParamIDs::freeze) < 0.5; }));
        window.reset();
        watch.pump (100);
    }
    plugin().releaseResources();
}
} // namespace

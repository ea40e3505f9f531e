#include "processor/TarvelAudioProcessor.h"
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "ui/components/cards/FlipMotion.h"
#include "ui/components/sculpt/SculptUiBits.h"

#include "MusicLoop.h"
#include "support/TempFolder.h"
#include "support/X11PendingPaints.h"
#include "support/X11Setup.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

namespace
{
bool hasDisplay()
{
    const char* display = std::getenv ("DISPLAY");
    return display != nullptr && *display != 0;
}

// The framework's GUI side, started once for the whole program (after Xlib is made thread-safe).
// It is never shut down: the framework's own singletons may already be gone when static objects
// are destroyed at exit.
void startGui()
{
    static const auto* gui = []
    {
        if (hasDisplay())
            tarvel::test::prepareX11ForThreads();
        return new juce::ScopedJuceInitialiser_GUI();
    }();
    (void) gui;
}

// A processor on a temporary settings folder with its editor at a given size.
struct OpenEditor
{
    explicit OpenEditor (int width, int height)
    {
        editor.reset (static_cast<TarvelAudioProcessorEditor*> (processor->createEditor()));
        editor->setSize (width, height);
    }

    ~OpenEditor()
    {
        editor.reset();
        processor.reset();
    }

    // The framework first: the processor's timers and change messages need its message loop.
    struct Gui
    {
        Gui() { startGui(); }
    } gui;
    tarvel::test::TempFolder settings;
    std::unique_ptr<TarvelAudioProcessor> processor = std::make_unique<TarvelAudioProcessor> (settings.get());
    std::unique_ptr<TarvelAudioProcessorEditor> editor;
};

// Runs the editor's refresh ticks that a window runs once it rests after a paint, until every shown
// card can start a turn without painting (one piece a tick).
void restEditor (TarvelAudioProcessorEditor& editor)
{
    for (int tick = 0; tick < 2 || (tick < 50 && ! editor.areTurnsReady()); ++tick)
        editor.timerCallback();
}

double processCpuSeconds()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_utime.tv_sec + (double) usage.ru_stime.tv_sec
         + 1.0e-6 * ((double) usage.ru_utime.tv_usec + (double) usage.ru_stime.tv_usec);
}
} // namespace

// One full paint of the window and everything in it, with the software renderer, once the window has
// rested (its pictures made): at the largest size (the target) at display scales 100 to 200 %, and at the
// default size for comparison.
static void BM_EditorFullPaint (benchmark::State& state)
{
    const int width = (int) state.range (0), height = width == 1540 ? 980 : 560;
    const auto scale = (float) state.range (2) / 100.0f;
    OpenEditor open (width, height);
    if (state.range (1) == 1)
    {
        open.processor->setEngine ("shimmer");
        open.processor->dispatchPendingMessages();
    }
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale), true,
                       juce::SoftwareImageType());
    const auto paint = [&]
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        open.editor->paintEntireComponent (g, false);
    };
    // The window's first paint, then its messages until it rests.
    paint();
    restEditor (*open.editor);
    for (auto _ : state)
    {
        paint();
        benchmark::ClobberMemory();
    }
}
BENCHMARK (BM_EditorFullPaint)->ArgNames ({ "width", "shimmer", "scale%" })
    ->Args ({ 1540, 0, 100 })->Args ({ 1540, 0, 125 })->Args ({ 1540, 0, 150 })->Args ({ 1540, 0, 200 })
    ->Args ({ 1540, 1, 100 })->Args ({ 1540, 1, 150 })->Args ({ 1540, 1, 200 })
    ->Args ({ 880, 0, 100 })->Args ({ 880, 1, 100 })->Unit (benchmark::kMillisecond)
    // On a shared machine the fastest of several repetitions is the figure least disturbed by others.
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });

namespace
{
juce::MouseEvent doubleClickAt (juce::Component& component, juce::Point<float> position)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 2, false);
}
} // namespace

// One flip of the largest card (SPACE, at 1540 x 980) as a user makes it, after a paint at the display
// scale (argument) and the window's rest after it: the double-click that starts it, the change message it
// posts, the refresh timer's ticks and every frame (the flip timer's tick, then the paint of the card's
// area), run one after the other as the message loop would. The figure is the longest of these tasks, in
// milliseconds; the longest of each kind are counters (the start also for the first flip after the
// window's first paint, and for the others). Back from SCULPT the card is turned as the view's stripe does.
static void flipTheLargestCard (benchmark::State& state, bool pointerRestsFirst, bool resizeFirst = false)
{
    const auto scale = (float) state.range (0) / 100.0f;
    OpenEditor open (1540, 980);
    auto& editor = *open.editor;
    auto& card = *editor.getSculptCard();
    double now = 0.0;
    card.setClock ([&now] { return now; });
    juce::Image image (juce::Image::ARGB, juce::roundToInt (1540 * scale), juce::roundToInt (980 * scale), true,
                       juce::SoftwareImageType());
    const auto paint = [&] (juce::Rectangle<int> area)
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.reduceClipRegion (area);
        editor.paintEntireComponent (g, false);
    };
    const auto timed = [] (auto&& task)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        task();
        return juce::Time::getMillisecondCounterHiRes() - start;
    };
    paint (editor.getLocalBounds());
    if (pointerRestsFirst)
    {
        // The pointer comes to rest on the card for a second before the first double-click, as a user's does.
        now += 1000.0;
        card.frontFace.mouseMove (doubleClickAt (card.frontFace, { 4.0f, (float) card.getHeight() - 6.0f }));
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    }
    else if (! resizeFirst)
        restEditor (editor);

    double longestStart = 0.0, longestChange = 0.0, longestTick = 0.0, longestFlipTick = 0.0, longestFrame = 0.0;
    double firstStart = 0.0, laterStart = 0.0, longestTurnFrame = 0.0, firstFlip = 0.0, longestResizePaint = 0.0;
    int flips = 0;
    for (auto _ : state)
    {
        if (resizeFirst)
        {
            // Resized between the two largest sizes of the window's ratio, then painted once, as the window is.
            state.PauseTiming();
            editor.setSize (editor.getWidth() == 1540 ? 1529 : 1540, editor.getWidth() == 1540 ? 973 : 980);
            image = juce::Image (juce::Image::ARGB, juce::roundToInt ((float) editor.getWidth() * scale),
                                 juce::roundToInt ((float) editor.getHeight() * scale), true, juce::SoftwareImageType());
            state.ResumeTiming();
            longestResizePaint = std::max (longestResizePaint, timed ([&] { paint (editor.getLocalBounds()); }));
        }
        double longest = timed ([&]
        {
            if (card.showingBack)
                card.flip();
            else
                card.frontFace.mouseDoubleClick (doubleClickAt (card.frontFace, { 4.0f, (float) card.getHeight() - 6.0f }));
        });
        longestStart = std::max (longestStart, longest);
        // The first flip after the window's first paint (as after a resize or a theme change), then the others.
        const auto first = flips++ == 0;
        if (first)
            firstStart = longest;
        else
            laterStart = std::max (laterStart, longest);
        for (int frame = 0; card.animating || frame < 2; ++frame)
        {
            if (frame == 1)
            {
                const auto change = timed ([&] { open.processor->dispatchPendingMessages(); });
                longestChange = std::max (longestChange, change);
                longest = std::max (longest, change);
            }
            if (frame % 2 == 0)
            {
                const auto tick = timed ([&] { editor.timerCallback(); });
                longestTick = std::max (longestTick, tick);
                longest = std::max (longest, tick);
            }
            now += tarvel::flipTimerIntervalMs;
            // The flip timer's tick and the window's paint of the card's area are tasks of their own.
            const auto ticked = timed ([&]
            {
                if (card.isTimerRunning())
                    card.timerCallback();
            });
            longestFlipTick = std::max (longestFlipTick, ticked);
            longest = std::max (longest, ticked);
            const auto turning = card.animating;
            const auto drawn = timed ([&] { paint (card.getBounds()); });
            longestFrame = std::max (longestFrame, drawn);
            if (turning)
                longestTurnFrame = std::max (longestTurnFrame, drawn);
            longest = std::max (longest, drawn);
        }
        if (first)
            firstFlip = longest;
        state.SetIterationTime (longest / 1000.0);
    }
    state.counters["start_ms"] = longestStart;
    state.counters["change_message_ms"] = longestChange;
    state.counters["refresh_tick_ms"] = longestTick;
    state.counters["first_start_ms"] = firstStart;
    state.counters["later_start_ms"] = laterStart;
    state.counters["flip_tick_ms"] = longestFlipTick;
    state.counters["frame_ms"] = longestFrame;
    state.counters["turn_frame_ms"] = longestTurnFrame; // the paints while the card turns (not the face after it)
    state.counters["first_flip_ms"] = firstFlip;        // the first flip's longest task
    state.counters["turn_pictures_per_flip"] = (double) card.getTurnPictureCount() / (double) state.iterations();
    if (resizeFirst)
        state.counters["resize_paint_ms"] = longestResizePaint; // the window's paint right after the resize
}
static void BM_EditorFlipChangeMessage (benchmark::State& state)
{
    flipTheLargestCard (state, false);
}
BENCHMARK (BM_EditorFlipChangeMessage)->ArgName ("scale%")->Arg (100)->Arg (150)->Arg (200)->UseManualTime()->Iterations (8)
    ->Unit (benchmark::kMillisecond);

// The same after the pointer rested on the card for a second before the first double-click: the card
// had the moment to make its turn ready, as it has before a user's double-click.
static void BM_EditorFlipAfterThePointerRests (benchmark::State& state)
{
    flipTheLargestCard (state, true);
}
BENCHMARK (BM_EditorFlipAfterThePointerRests)->ArgName ("scale%")->Arg (100)->Arg (200)->UseManualTime()->Iterations (8)
    ->Unit (benchmark::kMillisecond);

// A flip right after the window was resized (each flip after a resize of its own and the window's paint
// after it, before the window rests): the figure is the longest message-thread task of the flip, in which
// the picture of the face turned to is painted at the new size; the window's paint after the resize is a counter of its own.
static void BM_EditorFlipAfterResize (benchmark::State& state)
{
    flipTheLargestCard (state, false, true);
}
BENCHMARK (BM_EditorFlipAfterResize)->ArgName ("scale%")->Arg (100)->Arg (200)->UseManualTime()->Iterations (8)
    ->Unit (benchmark::kMillisecond);

// One tick of the window's 33 ms timer while nothing changes.
static void BM_EditorIdleTimerTick (benchmark::State& state)
{
    OpenEditor open (880, 560);
    open.editor->timerCallback();
    for (auto _ : state)
        open.editor->timerCallback();
}
BENCHMARK (BM_EditorIdleTimerTick)->Unit (benchmark::kMicrosecond)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });

namespace
{
// The framework's own loop runs for 10 s, sleeping until an event or a timer is due, as a host's would
// (the timed loop of runDispatchLoopUntil polls every millisecond and would measure itself). It can
// be stopped once only, so each process measures one window: filter on one benchmark argument.
// Returns the process's CPU seconds (all of its threads) and the wall seconds it ran.
std::pair<double, double> runMessageLoopFor10Seconds()
{
    struct Stopper : juce::Timer
    {
        void timerCallback() override
        {
            stopTimer();
            juce::MessageManager::getInstance()->stopDispatchLoop();
        }
    } stopper;

    const double cpuBefore = processCpuSeconds();
    const double wallBefore = juce::Time::getMillisecondCounterHiRes();
    stopper.startTimer (10000);
    juce::MessageManager::getInstance()->runDispatchLoop();
    return { processCpuSeconds() - cpuBefore, (juce::Time::getMillisecondCounterHiRes() - wallBefore) / 1000.0 };
}

// Whether this process may still measure a window; reports why not otherwise.
bool mayMeasureAWindow (benchmark::State& state)
{
    static bool loopUsed = false;
    if (! hasDisplay() || loopUsed)
    {
        state.SkipWithError (loopUsed ? "one window measurement per process: filter on one argument"
                                      : "needs a display (run under xvfb-run)");
        return false;
    }
    loopUsed = true;
    return true;
}

} // namespace

// The process's CPU use over 10 s with the window open on the desktop and left alone (analyser off),
// as a percentage of one core (all of the process's threads). Needs a display (xvfb-run).
// Argument 0: the editor. The others are the framework's own cost, to set the editor's figures against:
// 1: a plain window of the same size stands in for the editor (which exists but is not shown);
// 2: the plain window alone, without a processor or an editor;
// 3: no window at all (the framework's message loop and timer thread only);
// 4: the plain window alone with two timers that do nothing, at the editor's refresh interval (33 ms)
//    and the analyser's (40 ms): what the framework spends to wake for them;
// 5: as 4, but the 40 ms timer repaints 445 x 100 pixels of the window (about the area an analyser frame
//    repaints, BM_EditorAnalyserFrame repaint_px), painted with one flat fill: what the framework spends to
//    paint and show a frame of that size at the analyser's rate, to set BM_EditorAnalyserCpu against.
static void BM_EditorIdleCpu (benchmark::State& state)
{
    if (! mayMeasureAWindow (state))
        return;
    const auto mode = state.range (0);
    std::unique_ptr<OpenEditor> open;
    if (mode <= 1)
        open = std::make_unique<OpenEditor> (880, 560);
    else
        startGui();
    struct Idle : juce::Timer
    {
        void timerCallback() override
        {
            if (repainted != nullptr)
                repainted->repaint (218, 230, 445, 100);
        }
        juce::Component* repainted = nullptr;
    } refreshTick, analyserTick;
    struct Plain : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff20242a)); }
    } plain;
    plain.setOpaque (true);
    plain.setSize (880, 560);
    juce::Component* shown = mode == 0 ? (juce::Component*) open->editor.get() : mode == 3 ? nullptr : &plain;
    if (shown != nullptr)
    {
        shown->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        shown->setVisible (true);
    }
    if (mode == 5)
        analyserTick.repainted = &plain;
    if (mode >= 4)
    {
        refreshTick.startTimer (33);
        analyserTick.startTimer (40);
    }
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000); // first paint and settling

    for (auto _ : state)
    {
        const auto [cpu, wall] = runMessageLoopFor10Seconds();
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
    }
    if (shown != nullptr)
        shown->removeFromDesktop();
}
// Run one argument per process: --benchmark_filter=EditorIdleCpu/0/
BENCHMARK (BM_EditorIdleCpu)->DenseRange (0, 5)->Iterations (1)->Unit (benchmark::kSecond);

namespace
{
double threadCpuSeconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec + 1.0e-9 * (double) t.tv_nsec;
}

// Plays the music loop through the processor on a thread of its own at the pace of real audio, block
// by block, and keeps count of its own CPU time.
class PacedAudio
{
public:
    explicit PacedAudio (TarvelAudioProcessor& p) : processor (p), thread ([this] { run(); }) {}

    ~PacedAudio()
    {
        running = false;
        thread.join();
    }

    double cpuSeconds() const { return cpu.load(); }

private:
    void run()
    {
        const auto loop = tarvel::bench::makeMusicLoop();
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        const auto blockTime = std::chrono::microseconds (512 * 1000000 / 48000);
        auto next = std::chrono::steady_clock::now();
        int position = 0;
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, loop, ch, position, 512);
            position = (position + 512) % (loop.getNumSamples() - 512);
            processor.processBlock (buffer, midi);
            cpu = threadCpuSeconds();
            next += blockTime;
            std::this_thread::sleep_until (next);
        }
    }

    TarvelAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::atomic<double> cpu { 0.0 };
    std::thread thread;
};

} // namespace

// The editor's CPU use over 10 s with the SCULPT face shown, so that the analyser draws the spectrum
// of music-like input played through the processor in real time: the process's CPU time without the
// audio thread's, as a percentage of one core. Needs a display (xvfb-run); run alone:
// --benchmark_filter=EditorAnalyserCpu
static void BM_EditorAnalyserCpu (benchmark::State& state)
{
    if (! mayMeasureAWindow (state))
        return;
    OpenEditor open (880, 560);
    open.processor->setUiFlag (tarvel::SpaceShowsSculpt, true);
    open.processor->setSculptUiState (tarvel::SculptUiBits::withFftEnabled (open.processor->getSculptUiState(), true));
    open.processor->dispatchPendingMessages();
    open.processor->prepareToPlay (48000.0, 512);
    open.editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    open.editor->setVisible (true);
    PacedAudio audio (*open.processor);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000); // first paint and settling
    if (! open.editor->getSculptView()->isSculptVisible() || ! open.editor->getSculptView()->isTimerRunning())
    {
        state.SkipWithError ("the analyser is not running");
        return;
    }

    for (auto _ : state)
    {
        const double audioBefore = audio.cpuSeconds();
        const auto [cpu, wall] = runMessageLoopFor10Seconds();
        const double audioCpu = audio.cpuSeconds() - audioBefore;
        state.counters["editor_cpu_percent"] = 100.0 * (cpu - audioCpu) / wall;
        state.counters["audio_cpu_percent"] = 100.0 * audioCpu / wall;
    }
    open.editor->removeFromDesktop();
}
BENCHMARK (BM_EditorAnalyserCpu)->Iterations (1)->Unit (benchmark::kSecond);

// One 40 ms frame of the analyser with the SCULPT face shown at 880 x 560: the view's timer tick after
// 40 ms of the music loop went through the processor (not timed), then the window's paint of what
// the tick asked to repaint, as the window's own repaint does it (into its image, then to the display).
// The argument is the display scale in percent: the editor sits scaled in a window of the scaled size, as a
// host's content scale puts it. Needs a display (xvfb-run).
static void BM_EditorAnalyserFrame (benchmark::State& state)
{
    if (! hasDisplay())
    {
        state.SkipWithError ("needs a display (run under xvfb-run)");
        return;
    }
    const auto scale = (float) state.range (0) / 100.0f;
    OpenEditor open (880, 560);
    open.processor->setUiFlag (tarvel::SpaceShowsSculpt, true);
    open.processor->setSculptUiState (tarvel::SculptUiBits::withFftEnabled (open.processor->getSculptUiState(), true));
    open.processor->dispatchPendingMessages();
    open.processor->prepareToPlay (48000.0, 512);
    juce::Component window;
    window.setSize (juce::roundToInt (880.0f * scale), juce::roundToInt (560.0f * scale));
    window.addAndMakeVisible (*open.editor);
    open.editor->setTopLeftPosition (0, 0);
    open.editor->setScaleFactor (scale);
    window.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (500); // first paint and settling
    auto& view = *open.editor->getSculptView();
    auto* peer = window.getPeer();
    if (peer == nullptr || ! view.isSculptVisible() || ! view.isTimerRunning())
    {
        state.SkipWithError ("the analyser is not running");
        return;
    }

    const auto loop = tarvel::bench::makeMusicLoop();
    juce::AudioBuffer<float> buffer (2, 480);
    juce::MidiBuffer midi;
    int position = 0;
    const auto play40ms = [&]
    {
        for (int block = 0; block < 4; ++block)
        {
            for (int ch = 0; ch < 2; ++ch)
                buffer.copyFrom (ch, 0, loop, ch, position, 480);
            position = (position + 480) % (loop.getNumSamples() - 480);
            open.processor->processBlock (buffer, midi);
        }
    };
    // The view's ticks come from here alone; between frames the loop takes the display's answers until
    // the display has taken the last picture (a window paints again only then: a frame timed before it
    // would leave its paint to a later tick of the window, untimed).
    view.stopTimer();
    const auto betweenFrames = [&]
    {
        play40ms();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (2);
        for (int wait = 0; wait < 200 && tarvel::test::pendingWindowPaints (peer->getNativeHandle()) > 0; ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    };
    for (int i = 0; i < 25; ++i)
    {
        betweenFrames();
        static_cast<juce::Timer&> (view).timerCallback();
        peer->performAnyPendingRepaintsNow();
    }

    double tickMs = 0.0, paintMs = 0.0, repainted = 0.0;
    int painted = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        betweenFrames();
        state.ResumeTiming();
        const auto t0 = juce::Time::getMillisecondCounterHiRes();
        static_cast<juce::Timer&> (view).timerCallback();
        const auto t1 = juce::Time::getMillisecondCounterHiRes();
        peer->performAnyPendingRepaintsNow();
        const auto t2 = juce::Time::getMillisecondCounterHiRes();
        tickMs += t1 - t0;
        paintMs += t2 - t1;
        painted += tarvel::test::pendingWindowPaints (peer->getNativeHandle()) > 0 ? 1 : 0; // sent a picture
        for (const auto& area : view.getSpectrumRepaint())
            repainted += (double) area.getWidth() * (double) area.getHeight();
    }
    // The view's tick and the window's paint apart, and the share of the timed frames that painted; the
    // view's area the spectrum's frames asked to repaint, in pixels per frame.
    state.counters["tick_us"] = 1000.0 * tickMs / (double) state.iterations();
    state.counters["paint_us"] = 1000.0 * paintMs / (double) state.iterations();
    state.counters["painted_share"] = (double) painted / (double) state.iterations();
    state.counters["repaint_px"] = repainted / (double) state.iterations();
    window.removeFromDesktop();
    window.removeChildComponent (open.editor.get());
}
BENCHMARK (BM_EditorAnalyserFrame)->ArgName ("scale%")->Arg (100)->Arg (125)->Arg (150)->Arg (200)->Unit (benchmark::kMicrosecond)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v) { return *std::min_element (v.begin(), v.end()); });

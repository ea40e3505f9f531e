#pragma once

#include "processor/TarvelAudioProcessor.h"
#include "ui/editor/window/TarvelAudioProcessorEditor.h"

#include "support/TempFolder.h"
#include "support/UiHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvel::test
{
// A processor on a temporary settings folder and its editor, as a host would make them.
struct EditorFixture
{
    TempFolder settings;
    std::unique_ptr<TarvelAudioProcessor> processor = std::make_unique<TarvelAudioProcessor> (settings.get());
    std::unique_ptr<TarvelAudioProcessorEditor> editor;

    TarvelAudioProcessorEditor& open()
    {
        editor.reset (static_cast<TarvelAudioProcessorEditor*> (processor->createEditor()));
        return *editor;
    }

    // Delivers the change messages the processor has posted.
    void deliverChanges() { processor->dispatchPendingMessages(); }

    ~EditorFixture()
    {
        editor.reset();
        processor.reset();
    }
};

// Runs the editor's refresh ticks at rest, as the message loop would, until every shown card can start a
// turn without painting; returns how many ticks ran.
inline int restEditor (TarvelAudioProcessorEditor& editor)
{
    int ticks = 0;
    for (; ticks < 2 || (ticks < 50 && ! editor.areTurnsReady()); ++ticks)
        editor.timerCallback();
    return ticks;
}

inline void expectSame (const juce::Image& expected, const juce::Image& actual, const juce::String& what)
{
    const auto difference = imageDifference (expected, actual);
    EXPECT_TRUE (difference.isEmpty()) << what << ": " << difference;
}
} // namespace tarvel::test

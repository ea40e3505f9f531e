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

// Runs the editor's messages that draw its copies, one after the other, as the message loop would;
// returns how many ran.
inline int runCopiesWork (TarvelAudioProcessorEditor& editor)
{
    int messages = 0;
    for (; messages < 100000 && editor.isCopiesStepDue(); ++messages)
        editor.prepareDueCopiesStep();
    return messages;
}

// The window drawn as vectors: without its own copies and without the panels' copies.
inline juce::Image vectorWindow (TarvelAudioProcessorEditor& editor, float scale)
{
    editor.getBackdrop().setEnabled (false);
    editor.getPanelCache().setEnabled (false);
    auto image = paintComponent (editor, scale);
    editor.getPanelCache().setEnabled (true);
    editor.getBackdrop().setEnabled (true);
    return image;
}

inline void expectSame (const juce::Image& expected, const juce::Image& actual, const juce::String& what)
{
    const auto difference = imageDifference (expected, actual);
    EXPECT_TRUE (difference.isEmpty()) << what << ": " << difference;
}
} // namespace tarvel::test

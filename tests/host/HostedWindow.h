#pragma once

#include "HostedEditorSupport.h"
#include "support/X11WindowGrab.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>

namespace tarvel::test::hosted
{
// The hosted editor in a window of the host, and the real mouse of the X server pointed into it.
class HostedWindow
{
public:
    explicit HostedWindow (juce::AudioPluginInstance& plugin, juce::Point<int> topLeft = {})
    {
        editor = plugin.createEditorIfNeeded();
        if (editor == nullptr)
            return;
        window.setUsingNativeTitleBar (false);
        window.setTopLeftPosition (topLeft);
        window.setContentNonOwned (editor, true);
        contentsKept = tarvel::test::keepWindowContents (window.getPeer()->getNativeHandle());
        window.setVisible (true);
        pump (1000);
    }

    ~HostedWindow() { close(); }

    bool isOpen() const { return editor != nullptr; }
    bool keepsItsContents() const { return contentsKept; }
    juce::AudioProcessorEditor& getEditor() { return *editor; }
    int width() const { return editor->getWidth(); }
    int height() const { return editor->getHeight(); }

    void resize (int w, int h, int settle = 400)
    {
        editor->setSize (w, h);
        pump (settle);
    }

    // A click of the real mouse at a point of the plug-in's editor, then time for the plug-in to act.
    void click (juce::Point<int> p, int settle = 200)
    {
        const auto s = screen (p);
        tarvel::test::clickAt (s.x, s.y);
        pump (settle);
        // Away from the editor again, so that no hover shows in a picture; far enough in time from the
        // next click that no two make a double click.
        tarvel::test::moveMouseTo (parkX, parkY);
        pump (100);
    }

    void doubleClick (juce::Point<int> p, int settle = 500)
    {
        const auto s = screen (p);
        tarvel::test::clickAt (s.x, s.y);
        tarvel::test::clickAt (s.x, s.y);
        pump (settle);
        tarvel::test::moveMouseTo (parkX, parkY);
        pump (100);
    }

    void drag (juce::Point<int> from, juce::Point<int> to, int settle = 200)
    {
        const auto a = screen (from), b = screen (to);
        tarvel::test::dragBetween (a.x, a.y, b.x, b.y);
        pump (settle);
        tarvel::test::moveMouseTo (parkX, parkY);
        pump (100);
    }

    // The editor's part of the window as the X server shows it.
    juce::Image grab()
    {
        const auto whole = tarvel::test::grabWindow (window.getPeer()->getNativeHandle());
        const auto offset = editor->getScreenPosition() - window.getScreenPosition();
        const juce::Rectangle<int> area (offset.x, offset.y, editor->getWidth(), editor->getHeight());
        if (! whole.isValid() || ! whole.getBounds().contains (area))
            return {};
        return whole.getClippedImage (area).createCopy();
    }

    // Closes the editor the way a host does: out of the window, then deleted.
    void close()
    {
        if (editor == nullptr)
            return;
        deleteHostedEditor (std::exchange (editor, nullptr), [this] { window.clearContentComponent(); });
    }

    static constexpr int parkX = 1275, parkY = 1019;

private:
    juce::Point<int> screen (juce::Point<int> p) const { return editor->localPointToGlobal (p); }

    juce::DocumentWindow window { "Tarvel", juce::Colours::black, 0, true };
    juce::AudioProcessorEditor* editor = nullptr;
    bool contentsKept = false;
};

} // namespace tarvel::test::hosted

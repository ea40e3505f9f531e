#pragma once

#include "support/TestPlatform.h"

#include <juce_core/juce_core.h>

namespace tarvel::test
{
// A fresh folder under the system's temporary folder, deleted with everything in it at the end of the scope.
class TempFolder
{
public:
    // Named after the process and a fresh id: tests run in parallel processes must never share one.
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("tarvel-test-" + juce::String (processId()) + "-" + juce::Uuid().toDashedString()))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    const juce::File& get() const noexcept { return folder; }
    juce::File operator/ (const juce::String& child) const { return folder.getChildFile (child); }

    // Every file below the folder, as paths relative to it with forward slashes, sorted.
    juce::StringArray listFiles() const
    {
        juce::StringArray paths;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            paths.add (f.getRelativePathFrom (folder).replaceCharacter ('\\', '/')); // Windows gives backslashes
        paths.sort (false);
        return paths;
    }

    TempFolder (const TempFolder&) = delete;
    TempFolder& operator= (const TempFolder&) = delete;

private:
    juce::File folder;
};
} // namespace tarvel::test

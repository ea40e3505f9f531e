#include "ui/editor/browser/PresetNameCheck.h"

namespace tarvel
{
juce::String presetNameProblem (const juce::String& name)
{
    if (name.trim().isEmpty())
        return "Enter a preset name.";

    bool controlCharacter = false;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        controlCharacter = controlCharacter || *p < 32 || *p == 0x7f;
    if (controlCharacter || name.containsAnyOf (forbiddenPresetNameCharacters))
        return "Use a name without / \\ : * ? \" < > |";

    // A leading dot would make a hidden file, or name the folder itself.
    if (name.startsWithChar ('.'))
        return "Use a name that does not start with a dot.";

    return {};
}
} // namespace tarvel

/*
 * Gives the path limits of each platform and applies the Windows reserved-name rule on every
 * platform.
 */
#include "presets/PresetFileNames.h"

namespace tarvel
{
int longestPresetPath()
{
#if JUCE_WINDOWS
    return 259;
#else
    return 4095;
#endif
}

int presetPathLength (const juce::String& path)
{
#if JUCE_WINDOWS
    // UTF-16 bytes divided by two, so a character outside the basic plane counts as two units.
    return (int) (juce::CharPointer_UTF16::getBytesRequiredFor (path.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType));
#else
    return (int) path.getNumBytesAsUTF8();
#endif
}

bool isReservedDeviceName (const juce::String& fileName)
{
    // Takes the part before the first dot and trims trailing blanks, so "nul .txt" gives "NUL".
    const auto stem = fileName.upToFirstOccurrenceOf (".", false, false).trimEnd().toUpperCase();
    if (stem == "CON" || stem == "PRN" || stem == "AUX" || stem == "NUL" || stem == "CONIN$" || stem == "CONOUT$")
        return true;
    if (stem.length() != 4 || ! (stem.startsWith ("COM") || stem.startsWith ("LPT")))
        return false;
    const auto digit = stem[3];
    return (digit >= '1' && digit <= '9') || digit == 0xb9 || digit == 0xb2 || digit == 0xb3; // 1 to 9, superscript 1 2 3
}
} // namespace tarvel

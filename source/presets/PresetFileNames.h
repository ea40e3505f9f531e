#pragma once

#include <juce_core/juce_core.h>

namespace tarvel
{
// What the file system allows in the names of preset files, in one place: where Windows and Linux
// differ, and the Windows rules that hold everywhere so a preset folder can move between them.

// The longest full path of a file the store writes: 259 UTF-16 units on Windows (the classic path
// limit, which holds without the long-path prefix the framework does not use), 4095 bytes elsewhere.
int longestPresetPath();

// The length of a path in the units of longestPresetPath.
int presetPathLength (const juce::String& path);

// The most files a preset name may take: its own and the numbered ones ("_2" up to this number) that
// are tried when it is taken.
inline constexpr int maxPresetFileNumber = 300;

// A file name Windows keeps for a device: CON, PRN, AUX, NUL, the consoles CONIN$ and CONOUT$, COM1 to
// COM9, LPT1 to LPT9 (and their superscript-digit forms), alone or before a dot, blanks after them
// ignored, in any case.
bool isReservedDeviceName (const juce::String& fileName);
} // namespace tarvel

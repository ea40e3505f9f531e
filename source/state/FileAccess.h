#pragma once

#include <juce_core/juce_core.h>

namespace tarvel
{
// Whether the path names a regular file (links followed): not a folder, a FIFO, a device or a socket.
// Nothing is opened to find out.
bool isRegularFile (const juce::File& file);

// Whether the file is marked read-only: without write permission for this process, or (for a process
// that may write anything) with no write permission for anyone. A missing file is not read-only.
bool isReadOnlyFile (const juce::File& file);

// Reads the whole file into data when it is a regular file (links followed) of at most maxBytes. A
// FIFO, a device or a socket is never opened: reading one could wait for ever. False otherwise, with
// data emptied.
bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data);
} // namespace tarvel

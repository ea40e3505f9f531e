/*
 * Stores the preset index as one binary blob: a magic string, the version, the folder path and the
 * entry count, then each entry's file name, four stamp numbers, flag, name and engine, then an
 * FNV-1a checksum of everything before it. readPresetIndex checks the checksum, the header and
 * every field, and returns an empty list on any mismatch. writePresetIndex builds the same layout
 * in memory and hands it to writeTextFileSafely.
 */
#include "presets/PresetIndex.h"

#include "presets/TreeXmlText.h"
#include "state/FileAccess.h"

#include <string>

namespace tarvel
{
namespace
{
const char* const magic = "TarvelPresetIndex";
constexpr int version = 1;
// The index file is capped at 256 MB.
constexpr juce::int64 maxIndexBytes = juce::int64 (256) << 20;

juce::uint64 checksumOf (const void* data, size_t size)
{
    // FNV-1a over the bytes before the checksum.
    juce::uint64 hash = 14695981039346656037ull;
    for (auto* p = static_cast<const juce::uint8*> (data), *end = p + size; p < end; ++p)
        hash = (hash ^ *p) * 1099511628211ull;
    return hash;
}

// A string as its UTF-8 length and bytes: names may hold anything but a zero.
void writeText (juce::MemoryOutputStream& out, const juce::String& text)
{
    // The length prefix counts UTF-8 bytes, not characters.
    const auto bytes = (int) text.getNumBytesAsUTF8();
    out.writeInt (bytes);
    out.write (text.toRawUTF8(), (size_t) bytes);
}

bool readText (juce::MemoryInputStream& in, juce::String& text)
{
    const int bytes = in.readInt();
    // A negative length, or one past the end of the data, is rejected before any bytes are taken.
    if (bytes < 0 || bytes > in.getNumBytesRemaining())
        return false;
    const auto* start = static_cast<const char*> (in.getData()) + in.getPosition();
    text = juce::String::fromUTF8 (start, bytes);
    return in.setPosition (in.getPosition() + bytes);
}
} // namespace

std::vector<PresetIndexEntry> readPresetIndex (const juce::File& indexFile, const juce::File& presetFolder)
{
    juce::MemoryBlock data;
    // A file too short to hold the checksum reads as empty.
    if (! readRegularFile (indexFile, maxIndexBytes, data) || data.getSize() < sizeof (juce::uint64))
        return {};
    const auto bodySize = data.getSize() - sizeof (juce::uint64);
    // The last eight bytes are the checksum, and the body is everything before them.
    juce::MemoryInputStream tail (static_cast<const char*> (data.getData()) + bodySize, sizeof (juce::uint64), false);
    if ((juce::uint64) tail.readInt64() != checksumOf (data.getData(), bodySize))
        return {};

    juce::MemoryInputStream in (data.getData(), bodySize, false);
    juce::String header, folderPath;
    // The stored path must equal the folder's full path exactly, so the index of a moved or
    // different folder reads as empty.
    if (! readText (in, header) || header != magic || in.readInt() != version || ! readText (in, folderPath)
        || folderPath != presetFolder.getFullPathName())
        return {};

    const int count = in.readInt();
    // Each entry takes at least its four numbers, its flag and three lengths.
    if (count < 0 || (juce::int64) count * 45 > in.getNumBytesRemaining())
        return {};
    std::vector<PresetIndexEntry> entries ((size_t) count);
    for (auto& entry : entries)
    {
        if (! readText (in, entry.fileName))
            return {};
        entry.stamp.size = in.readInt64();
        entry.stamp.identity = in.readInt64();
        entry.stamp.modifiedNs = in.readInt64();
        entry.stamp.changedNs = in.readInt64();
        entry.isPreset = in.readBool();
        if (! readText (in, entry.name) || ! readText (in, entry.engineId))
            return {};
        // Only a plain file name: nothing outside the folder.
        if (entry.fileName.isEmpty() || entry.fileName.containsAnyOf ("/\\") || entry.fileName == "." || entry.fileName == "..")
            return {};
    }
    // Leftover bytes mean the layout does not match, so the whole index is dropped.
    if (! in.isExhausted())
        return {};
    return entries;
}

bool writePresetIndex (const juce::File& indexFile, const juce::File& presetFolder,
                       const std::vector<PresetIndexEntry>& entries)
{
    juce::MemoryOutputStream out;
    writeText (out, magic);
    out.writeInt (version);
    writeText (out, presetFolder.getFullPathName());
    out.writeInt ((int) entries.size());
    for (const auto& entry : entries)
    {
        writeText (out, entry.fileName);
        out.writeInt64 (entry.stamp.size);
        out.writeInt64 (entry.stamp.identity);
        out.writeInt64 (entry.stamp.modifiedNs);
        out.writeInt64 (entry.stamp.changedNs);
        out.writeBool (entry.isPreset);
        writeText (out, entry.name);
        writeText (out, entry.engineId);
    }
    // The checksum covers exactly the bytes written so far, which is the span readPresetIndex
    // recomputes it over.
    out.writeInt64 ((juce::int64) checksumOf (out.getData(), out.getDataSize()));
    return writeTextFileSafely (std::string (static_cast<const char*> (out.getData()), out.getDataSize()), indexFile);
}
} // namespace tarvel

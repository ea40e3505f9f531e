#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

namespace tarvel
{
// What the file system says of a file without opening it: its size, its identity and the times of its
// last content and status changes. Writing the file, replacing it or changing who may read it changes
// the stamp.
struct FileStamp
{
    juce::int64 size = 0;
    juce::int64 identity = 0;
    juce::int64 modifiedNs = 0; // nanoseconds since 1970
    juce::int64 changedNs = 0;

    bool operator== (const FileStamp& other) const noexcept
    {
        return size == other.size && identity == other.identity && modifiedNs == other.modifiedNs
            && changedNs == other.changedNs;
    }
    bool operator!= (const FileStamp& other) const noexcept { return ! operator== (other); }
};

// Nothing when the file system cannot say, or the path names no regular file.
std::optional<FileStamp> readFileStamp (const juce::File& file);

// The same for a folder: its stamp changes when an entry is added, removed or renamed in it.
std::optional<FileStamp> readFolderStamp (const juce::File& folder);

// Reads the stamps of files in one folder, each relative to the folder opened once: thousands of
// files are stamped at every rescan, and a full path is looked up component by component. A file
// elsewhere is stamped by its full path.
class FolderStampReader
{
public:
    explicit FolderStampReader (const juce::File& folder);
    ~FolderStampReader();

    std::optional<FileStamp> read (const juce::File& file) const;

    FolderStampReader (const FolderStampReader&) = delete;
    FolderStampReader& operator= (const FolderStampReader&) = delete;

private:
    juce::String prefix; // the folder's path and a separator
    int handle = -1;
    // Windows: the stamps of the folder's files, by name, from one listing of the folder.
    std::unique_ptr<std::unordered_map<std::wstring, FileStamp>> listed;
};

// Whether an unchanged stamp still means unchanged content. A file written again within the time
// stamp's resolution of an earlier write may keep its stamp (file systems keep times to a few
// milliseconds, some to two seconds), so only a stamp older than that counts.
bool isSettled (const FileStamp& stamp);
} // namespace tarvel

#include "presets/FileStamp.h"

#if ! JUCE_WINDOWS
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace tarvel
{
bool isSettled (const FileStamp& stamp)
{
    constexpr juce::int64 settleNs = juce::int64 (3) * 1000000000;
    return juce::Time::currentTimeMillis() * 1000000 - stamp.modifiedNs > settleNs;
}

#if JUCE_WINDOWS
// The framework's view has no identity and no status-change time, so it cannot tell a file rewritten
// with the same length and date: nothing, and every scan reads the file again.
std::optional<FileStamp> readFileStamp (const juce::File&)
{
    return std::nullopt;
}

std::optional<FileStamp> readFolderStamp (const juce::File&)
{
    return std::nullopt;
}

FolderStampReader::FolderStampReader (const juce::File&) {}
FolderStampReader::~FolderStampReader() = default;

std::optional<FileStamp> FolderStampReader::read (const juce::File& file) const
{
    return readFileStamp (file);
}
#else
namespace
{
std::optional<FileStamp> stampOf (const struct stat& info, bool folder = false)
{
    if (folder ? ! S_ISDIR (info.st_mode) : ! S_ISREG (info.st_mode))
        return std::nullopt;
    const auto ns = [] (const timespec& t) { return (juce::int64) t.tv_sec * 1000000000 + (juce::int64) t.tv_nsec; };
    return FileStamp { (juce::int64) info.st_size, (juce::int64) info.st_ino, ns (info.st_mtim), ns (info.st_ctim) };
}
} // namespace

std::optional<FileStamp> readFileStamp (const juce::File& file)
{
    struct stat info {};
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return stampOf (info);
}

std::optional<FileStamp> readFolderStamp (const juce::File& folder)
{
    struct stat info {};
    if (stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return std::nullopt;
    return stampOf (info, true);
}

FolderStampReader::FolderStampReader (const juce::File& folder)
    : prefix (folder.getFullPathName() + juce::File::getSeparatorString()),
      handle (open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

FolderStampReader::~FolderStampReader()
{
    if (handle >= 0)
        close (handle);
}

std::optional<FileStamp> FolderStampReader::read (const juce::File& file) const
{
    const auto& path = file.getFullPathName();
    if (handle < 0 || ! path.startsWith (prefix))
        return readFileStamp (file);
    const auto name = path.substring (prefix.length());
    if (name.isEmpty() || name.containsChar ('/'))
        return readFileStamp (file);

    // As stat does: links are followed.
    struct stat info {};
    if (fstatat (handle, name.toRawUTF8(), &info, 0) != 0)
        return std::nullopt;
    return stampOf (info);
}
#endif
} // namespace tarvel

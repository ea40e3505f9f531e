/*
 * Reads a file's or folder's stamp from the file system, with one implementation for Windows and
 * one for other systems. On Windows a handle opened with no access rights gives the size, file id
 * and write and change times, and FolderStampReader lists its folder once into a map from name to
 * stamp. Elsewhere stat gives the same four values, and FolderStampReader keeps a descriptor of
 * the folder open for its lifetime so each read is an fstatat relative to it. In both cases read
 * falls back to readFileStamp for a path not directly inside the folder, or when the folder could
 * not be opened or listed.
 */
#include "presets/FileStamp.h"

#if JUCE_WINDOWS
 #include <windows.h>
 #include <vector>
#else
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace tarvel
{
bool isSettled (const FileStamp& stamp)
{
    // Three seconds in nanoseconds, more than the coarsest two-second resolution.
    constexpr juce::int64 settleNs = juce::int64 (3) * 1000000000;
    // Milliseconds times a million give nanoseconds. A stamp written 2.5 s ago differs by 2.5e9,
    // below 3e9, so it is not settled; a stamp in the future gives a negative difference and is
    // not settled either.
    return juce::Time::currentTimeMillis() * 1000000 - stamp.modifiedNs > settleNs;
}

#if JUCE_WINDOWS
namespace
{
// A FILETIME (100 ns since 1601) as nanoseconds since 1970.
juce::int64 nanosecondsOf (juce::int64 fileTime)
{
    // Shifts the origin from 1601 to 1970 in 100 ns ticks, then scales the ticks to nanoseconds.
    return (fileTime - 116444736000000000LL) * 100;
}

juce::int64 fileTimeOf (const LARGE_INTEGER& time)
{
    return (juce::int64) time.QuadPart;
}

// The stamp of an open file or folder: its size, its file id, and the times of its last write and its
// last change (content, attributes or security).
std::optional<FileStamp> stampOfHandle (HANDLE handle, bool folder)
{
    // Two queries are needed because FILE_BASIC_INFO carries the change time and
    // BY_HANDLE_FILE_INFORMATION carries the size and file index.
    FILE_BASIC_INFO basic {};
    BY_HANDLE_FILE_INFORMATION info {};
    if (! GetFileInformationByHandleEx (handle, FileBasicInfo, &basic, sizeof (basic)) || ! GetFileInformationByHandle (handle, &info))
        return std::nullopt;
    const bool isFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The kind must be the one the caller asked for. Because the handle was opened with
    // FILE_FLAG_OPEN_REPARSE_POINT it refers to a link itself, so any reparse point is refused.
    if (isFolder != folder || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
        return std::nullopt;
    return FileStamp { ((juce::int64) info.nFileSizeHigh << 32) | info.nFileSizeLow,
                       ((juce::int64) info.nFileIndexHigh << 32) | info.nFileIndexLow,
                       nanosecondsOf (fileTimeOf (basic.LastWriteTime)), nanosecondsOf (fileTimeOf (basic.ChangeTime)) };
}

std::optional<FileStamp> stampOfPath (const juce::File& file, bool folder)
{
    // Opened for nothing but its attributes, sharing everything: no one else is held up.
    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), 0,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    // A missing path or a refused open gives nothing.
    if (handle == INVALID_HANDLE_VALUE)
        return std::nullopt;
    const auto stamp = stampOfHandle (handle, folder);
    // The handle is closed whether or not a stamp was read.
    CloseHandle (handle);
    return stamp;
}
} // namespace

std::optional<FileStamp> readFileStamp (const juce::File& file)
{
    return stampOfPath (file, false);
}

std::optional<FileStamp> readFolderStamp (const juce::File& folder)
{
    return stampOfPath (folder, true);
}

FolderStampReader::FolderStampReader (const juce::File& folder)
    : prefix (folder.getFullPathName() + juce::File::getSeparatorString())
{
    // One listing gives every file's stamp: opening thousands of files one by one would take long.
    const auto handle = CreateFileW (folder.getFullPathName().toWideCharPointer(), FILE_LIST_DIRECTORY,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // If the folder cannot be opened, listed stays null and every read falls back to
    // readFileStamp.
    if (handle == INVALID_HANDLE_VALUE)
        return;
    auto stamps = std::make_unique<std::unordered_map<std::wstring, FileStamp>>();
    std::vector<juce::uint64> buffer (8192); // 64 KB, aligned for the records
    bool ok = true;
    // The first call restarts the listing from the beginning, and each later call continues it.
    for (auto kind = FileIdBothDirectoryRestartInfo;; kind = FileIdBothDirectoryInfo)
    {
        if (! GetFileInformationByHandleEx (handle, kind, buffer.data(), (DWORD) (buffer.size() * sizeof (buffer[0]))))
        {
            // Running out of entries ends the listing successfully. Any other failure discards the
            // partial map, so unlisted files fall back to full-path reads and are not reported as
            // missing.
            ok = GetLastError() == ERROR_NO_MORE_FILES;
            break;
        }
        // Records in the buffer are chained by NextEntryOffset, and an offset of zero marks the
        // last one.
        for (auto* bytes = reinterpret_cast<const char*> (buffer.data());;)
        {
            const auto& entry = *reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*> (bytes);
            // Files only, and no links: a link's own stamp says nothing of what it points to.
            if ((entry.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0)
                stamps->emplace (std::wstring (entry.FileName, entry.FileNameLength / sizeof (WCHAR)),
                                 FileStamp { (juce::int64) entry.EndOfFile.QuadPart, (juce::int64) entry.FileId.QuadPart,
                                             nanosecondsOf (fileTimeOf (entry.LastWriteTime)),
                                             nanosecondsOf (fileTimeOf (entry.ChangeTime)) });
            if (entry.NextEntryOffset == 0)
                break;
            bytes += entry.NextEntryOffset;
        }
    }
    CloseHandle (handle);
    if (ok)
        listed = std::move (stamps);
}

FolderStampReader::~FolderStampReader() = default;

std::optional<FileStamp> FolderStampReader::read (const juce::File& file) const
{
    const auto& path = file.getFullPathName();
    if (listed == nullptr || ! path.startsWith (prefix))
        return readFileStamp (file);
    const auto name = path.substring (prefix.length());
    // An empty name is the folder itself, and a name with a separator lies in a subfolder; neither
    // is in the listing.
    if (name.isEmpty() || name.containsAnyOf ("/\\"))
        return readFileStamp (file);
    // Names are compared exactly, letter case included.
    const auto found = listed->find (std::wstring (name.toWideCharPointer()));
    // A name missing from the listing is a folder, a link, or a file that did not exist when the
    // reader was made; each gives nothing.
    if (found == listed->end())
        return std::nullopt;
    return found->second;
}
#else
namespace
{
std::optional<FileStamp> stampOf (const struct stat& info, bool folder = false)
{
    // stat follows links, so the type tested is that of the target.
    if (folder ? ! S_ISDIR (info.st_mode) : ! S_ISREG (info.st_mode))
        return std::nullopt;
    // Whole seconds plus the nanosecond part, as nanoseconds.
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

// If open fails the handle stays -1 and read falls back to full paths; O_CLOEXEC keeps the
// descriptor out of child processes.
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
    // Only '/' separates components here.
    if (name.isEmpty() || name.containsChar ('/'))
        return readFileStamp (file);

    // As stat does: links are followed.
    struct stat info {};
    // A flags value of 0 follows links, and the name is resolved against the open folder
    // descriptor.
    if (fstatat (handle, name.toRawUTF8(), &info, 0) != 0)
        return std::nullopt;
    return stampOf (info);
}
#endif
} // namespace tarvel

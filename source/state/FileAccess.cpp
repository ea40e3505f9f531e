#include "state/FileAccess.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace tarvel
{
#if JUCE_WINDOWS
namespace
{
bool isPlainAttributes (DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0;
}
} // namespace

bool isRegularFile (const juce::File& file)
{
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && isPlainAttributes (GetFileAttributesW (path.toWideCharPointer()));
}

bool isReadOnlyFile (const juce::File& file)
{
    const auto attributes = GetFileAttributesW (file.getFullPathName().toWideCharPointer());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
}

bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    data.reset();
    if (! isRegularFile (file))
        return false;

    const auto handle = CreateFileW (file.getFullPathName().toWideCharPointer(), GENERIC_READ,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;

    // A device behind a file's name (CON and its kin answer for any folder) is not a disk file.
    LARGE_INTEGER size {};
    bool ok = GetFileType (handle) == FILE_TYPE_DISK && GetFileSizeEx (handle, &size) && size.QuadPart <= maxBytes;
    if (ok)
    {
        data.setSize ((size_t) size.QuadPart);
        DWORD read = 0;
        ok = size.QuadPart == 0 || (ReadFile (handle, data.getData(), (DWORD) size.QuadPart, &read, nullptr) && read == (DWORD) size.QuadPart);
    }
    CloseHandle (handle);
    if (! ok)
        data.reset();
    return ok;
}
#else
bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName();
    return path.isNotEmpty() && stat (path.toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool isReadOnlyFile (const juce::File& file)
{
    struct stat info {};
    const auto path = file.getFullPathName();
    if (path.isEmpty() || stat (path.toRawUTF8(), &info) != 0)
        return false;
    return (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access (path.toRawUTF8(), W_OK) != 0;
}

bool readRegularFile (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& data)
{
    data.reset();
    // Looked at before it is opened (opening a FIFO waits for a writer, a device may act on it), and
    // again once open, in case the name was given to something else meanwhile.
    if (! isRegularFile (file))
        return false;
    const int handle = open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (handle < 0)
        return false;

    struct stat info {};
    bool ok = fstat (handle, &info) == 0 && S_ISREG (info.st_mode) && (juce::int64) info.st_size <= maxBytes;
    if (ok)
    {
        // Read to the end, up to one byte past the limit: the file may grow while it is read.
        juce::MemoryOutputStream out (data, false);
        char buffer[65536];
        for (;;)
        {
            const auto n = read (handle, buffer, sizeof (buffer));
            if (n < 0)
            {
                ok = false;
                break;
            }
            if (n == 0)
                break;
            out.write (buffer, (size_t) n);
            if ((juce::int64) out.getDataSize() > maxBytes)
            {
                ok = false;
                break;
            }
        }
        out.flush();
    }
    close (handle);
    if (! ok)
        data.reset();
    return ok;
}
#endif
} // namespace tarvel

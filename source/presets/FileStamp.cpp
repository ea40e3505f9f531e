#include "presets/FileStamp.h"

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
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
#else
std::optional<FileStamp> readFileStamp (const juce::File& file)
{
    struct stat info {};
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
        return std::nullopt;
    const auto ns = [] (const timespec& t) { return (juce::int64) t.tv_sec * 1000000000 + (juce::int64) t.tv_nsec; };
    return FileStamp { (juce::int64) info.st_size, (juce::int64) info.st_ino, ns (info.st_mtim), ns (info.st_ctim) };
}
#endif
} // namespace tarvel

#pragma once

// The few operating-system calls the test support makes, for Linux and for Windows (where the test
// binaries run under Wine). Everything else in the tests is the same code on both.

#include <cstddef>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
 #include <malloc.h>
 #include <process.h>
#else
 #include <unistd.h>
#endif

namespace tarvel::test
{
#if defined(_WIN32)
inline constexpr bool onWindows = true;
#else
inline constexpr bool onWindows = false;
#endif

inline int processId() noexcept
{
#if defined(_WIN32)
    return _getpid();
#else
    return (int) getpid();
#endif
}

inline void setEnvironmentVariable (const char* name, const std::string& value)
{
#if defined(_WIN32)
    _putenv_s (name, value.c_str());
#else
    setenv (name, value.c_str(), 1);
#endif
}

inline void unsetEnvironmentVariable (const char* name)
{
#if defined(_WIN32)
    _putenv_s (name, "");
#else
    unsetenv (name);
#endif
}

// Memory at the given power-of-two alignment, for the allocation operators; released by alignedFree.
inline void* alignedAllocate (std::size_t alignment, std::size_t size) noexcept
{
#if defined(_WIN32)
    return _aligned_malloc (size, alignment);
#else
    return std::aligned_alloc (alignment, size);
#endif
}

inline void alignedFree (void* p) noexcept
{
#if defined(_WIN32)
    _aligned_free (p);
#else
    std::free (p);
#endif
}
} // namespace tarvel::test

#pragma once

#include <cstdlib>

#if ! defined(_WIN32)
 #include <sys/types.h>
 #include <unistd.h>
#endif

namespace tarvel::test
{
#if defined(_WIN32)
// Windows keeps only the owner's write bit of the POSIX permissions (chmod): a folder made unreadable
// that way can still be listed, so permissions never bind here.
class ScopedUnprivileged
{
public:
    bool permissionsApply() const noexcept { return false; }
};
#else
// File permissions bind a process run as root only once it drops its privileges: while this scope is
// alive, a root process acts as the user "nobody" (its effective id), and gets root back at the end.
// Any other process keeps its own user, whose permissions already apply.
class ScopedUnprivileged
{
public:
    ScopedUnprivileged() noexcept
    {
        if (geteuid() == 0)
        {
            dropped = seteuid (nobody) == 0;
            ok = dropped;
        }
    }

    ~ScopedUnprivileged()
    {
        // The tests after this one expect root again.
        if (dropped && seteuid (0) != 0)
            std::abort();
    }

    // False when permissions cannot be made to bind (root that may not change its effective id).
    bool permissionsApply() const noexcept { return ok; }

    ScopedUnprivileged (const ScopedUnprivileged&) = delete;
    ScopedUnprivileged& operator= (const ScopedUnprivileged&) = delete;

private:
    static constexpr uid_t nobody = 65534;
    bool dropped = false;
    bool ok = true;
};
#endif
} // namespace tarvel::test

#include "support/AllocationCounter.h"
#include "support/TestPlatform.h"

#include <cstdlib>
#include <new>

// The C library's own allocator, under the names glibc exports for programs that replace malloc.
// AddressSanitizer and ThreadSanitizer own malloc in their builds (and call it before anything else
// starts), and the Windows C library has no such names, so there only the allocation operators are
// counted.
#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__) && ! defined(_WIN32)
 #define TARVEL_COUNT_C_ALLOCATIONS 1
extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void __libc_free (void*);
}
#else
 #define TARVEL_COUNT_C_ALLOCATIONS 0
#endif

namespace
{
thread_local std::size_t allocations = 0;
thread_local bool counting = false;

void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}

// Not counted itself: the operators below count once per call.
void* rawMalloc (std::size_t size) noexcept
{
#if TARVEL_COUNT_C_ALLOCATIONS
    return __libc_malloc (size);
#else
    return std::malloc (size);
#endif
}

void* allocate (std::size_t size)
{
    noteAllocation();
    if (void* p = rawMalloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    noteAllocation();
    const auto a = static_cast<std::size_t> (alignment);
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = tarvel::test::alignedAllocate (a, rounded))
        return p;
    throw std::bad_alloc();
}
} // namespace

#if TARVEL_COUNT_C_ALLOCATIONS
// Every C allocation of the process comes through here and goes on to the C library's allocator
// (aligned_alloc and the other memalign forms are left to it: they share that allocator and its free).
extern "C"
{
void* malloc (std::size_t size)
{
    noteAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t number, std::size_t size)
{
    noteAllocation();
    return __libc_calloc (number, size);
}

void* realloc (void* p, std::size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

void free (void* p) { __libc_free (p); }
}
#endif

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { tarvel::test::alignedFree (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { tarvel::test::alignedFree (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { tarvel::test::alignedFree (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { tarvel::test::alignedFree (p); }

namespace tarvel::test
{
AllocationScope::AllocationScope() noexcept : start (allocations), wasCounting (counting)
{
    counting = true;
}

AllocationScope::~AllocationScope() { counting = wasCounting; }

std::size_t AllocationScope::count() const noexcept { return allocations - start; }

bool countsCAllocations() noexcept { return TARVEL_COUNT_C_ALLOCATIONS != 0; }
} // namespace tarvel::test

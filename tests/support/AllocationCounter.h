#pragma once

#include <cstddef>

namespace tarvel::test
{
// Counts heap allocations made by the calling thread while a scope is alive: the allocation operators
// and the C library's malloc, calloc and realloc, which the test binary replaces to feed it (in a
// sanitizer build, which owns malloc, and on Windows, the operators only).
class AllocationScope
{
public:
    AllocationScope() noexcept;
    ~AllocationScope();

    std::size_t count() const noexcept;

    AllocationScope (const AllocationScope&) = delete;
    AllocationScope& operator= (const AllocationScope&) = delete;

private:
    std::size_t start;
    bool wasCounting;
};
// False where only the allocation operators are counted.
bool countsCAllocations() noexcept;
} // namespace tarvel::test

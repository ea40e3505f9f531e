#pragma once

#include <cstddef>

namespace tarvel::test
{
// Counts heap allocations made by the calling thread while a scope is alive.
// The test binary replaces the global allocation operators to feed it.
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
} // namespace tarvel::test

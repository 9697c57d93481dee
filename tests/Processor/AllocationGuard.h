#pragma once

// Counts heap allocations and frees made by the current thread while a guard is alive. The
// processor test program replaces the global operator new and delete (AllocationGuard.cpp),
// so any allocation inside a guarded call on the audio path is seen.

namespace ZephTest
{
    class AllocationGuard
    {
    public:
        AllocationGuard() noexcept;
        ~AllocationGuard() noexcept;

        AllocationGuard (const AllocationGuard&) = delete;
        AllocationGuard& operator= (const AllocationGuard&) = delete;

        // Allocations and frees made by this thread since the guard was made.
        int allocations() const noexcept;
        int deallocations() const noexcept;

    private:
        int startAllocations, startDeallocations;
        bool wasActive;
    };
}

// Global operator new and delete of the processor test program: they count what the current
// thread allocates and frees while an AllocationGuard is alive, and otherwise behave as usual.

#include "AllocationGuard.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace
{
    // Thread-local state means allocations by other threads, such as a message thread, never enter
    // the counts.
    thread_local bool guardActive = false;
    thread_local int allocationCount = 0;
    thread_local int deallocationCount = 0;

    void* allocate (std::size_t size) noexcept
    {
        if (guardActive)
            ++allocationCount;

        // Size zero becomes one because malloc may return null for zero, which orFail would report
        // as failure.
        return std::malloc (size == 0 ? 1 : size);
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment) noexcept
    {
        if (guardActive)
            ++allocationCount;

        // std::aligned_alloc needs an alignment of at least a pointer's size and a size that is a
        // whole multiple of it; for example, size 10 with alignment 16 rounds up to 16.
        const auto align = std::max ((std::size_t) alignment, sizeof (void*));
        const auto rounded = (size + align - 1) / align * align;
        return std::aligned_alloc (align, rounded == 0 ? align : rounded);
    }

    // The throwing forms report failure as the language requires.
    void* orFail (void* p)
    {
        if (p == nullptr)
            throw std::bad_alloc();
        return p;
    }

    void release (void* p) noexcept
    {
        // Deleting null is allowed and is not counted as a deallocation.
        if (p == nullptr)
            return;

        if (guardActive)
            ++deallocationCount;

        std::free (p);
    }
}

namespace ZephTest
{
    // The starting counts are kept so a guard reports only what happens during its own life, and
    // the previous flag is saved so nested guards restore it correctly.
    AllocationGuard::AllocationGuard() noexcept
        : startAllocations (allocationCount), startDeallocations (deallocationCount), wasActive (guardActive)
    {
        guardActive = true;
    }

    AllocationGuard::~AllocationGuard() noexcept { guardActive = wasActive; }

    int AllocationGuard::allocations() const noexcept { return allocationCount - startAllocations; }
    int AllocationGuard::deallocations() const noexcept { return deallocationCount - startDeallocations; }
}

// The throwing forms turn null into std::bad_alloc, while the nothrow forms return null directly.
void* operator new (std::size_t size) { return orFail (allocate (size)); }
void* operator new[] (std::size_t size) { return orFail (allocate (size)); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new (std::size_t size, std::align_val_t a) { return orFail (allocateAligned (size, a)); }
void* operator new[] (std::size_t size, std::align_val_t a) { return orFail (allocateAligned (size, a)); }
void* operator new (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept { return allocateAligned (size, a); }

// Every delete form goes to std::free, which releases memory from both malloc and aligned_alloc,
// so size and alignment arguments are ignored.
void operator delete (void* p) noexcept { release (p); }
void operator delete[] (void* p) noexcept { release (p); }
void operator delete (void* p, std::size_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t) noexcept { release (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { release (p); }
void operator delete (void* p, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { release (p); }
void operator delete (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }
void operator delete[] (void* p, std::align_val_t, const std::nothrow_t&) noexcept { release (p); }

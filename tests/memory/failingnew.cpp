// Replaces operator new and mmap for the whole program, so that every allocation after the first few can be made to
// fail: scratch buffers that map their own pages fail under the same budget.

#include "failingnew.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::atomic<bool> g_armed{false};
std::atomic<long> g_left{0};  // allocations that may still succeed while armed
std::atomic<long> g_calls{0}; // allocations asked for while armed

// False once the budget is spent.
bool Granted()
{
    if (!g_armed.load())
        return true;
    g_calls.fetch_add(1);
    return g_left.fetch_sub(1) > 0;
}

void* Allocate(std::size_t size, std::size_t alignment)
{
    if (!Granted())
        return nullptr;
    size = size == 0 ? 1 : size;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment)
{
    if (void* p = Allocate(size, alignment))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size)
{
    return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size)
{
    return AllocateOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, std::size_t(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment)
{
    return AllocateOrThrow(size, std::size_t(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    std::free(p);
}

// The C library's allocator maps its pages through its own internal call, which this does not replace.
void* mmap(void* address, std::size_t length, int protection, int flags, int fd, off_t offset) noexcept
{
    if (!Granted()) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    return reinterpret_cast<void*>(syscall(SYS_mmap, address, length, protection, flags, fd, offset));
}

void ArmFailingNew(long budget)
{
    g_calls = 0;
    g_left = budget;
    g_armed = true;
}

long DisarmFailingNew()
{
    g_armed = false;
    return g_calls;
}

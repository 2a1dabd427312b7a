#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace pixelwords_detail {
void* AllocateWords(std::size_t bytes);
void FreeWords(void* p, std::size_t bytes) noexcept;
} // namespace pixelwords_detail

/**
 * Allocator of picture words. Large buffers ask the kernel for transparent huge pages: with
 * 4 KiB pages, faulting in a fresh 96 MB copy costs several times the copy itself. Words are
 * default-initialised: resize(n) without a value leaves the new words unset, so that a pass
 * that writes every word of a new picture does not pay for zeroing it first.
 */
template <class T> struct PixelAllocator
{
    using value_type = T;

    PixelAllocator() = default;
    template <class U> PixelAllocator(const PixelAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(pixelwords_detail::AllocateWords(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { pixelwords_detail::FreeWords(p, n * sizeof(T)); }

    template <class U> void construct(U* p) { ::new (static_cast<void*>(p)) U; }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }

    template <class U> bool operator==(const PixelAllocator<U>&) const noexcept { return true; }
};

using PixelWords = std::vector<uint32_t, PixelAllocator<uint32_t>>;

/**
 * While one lives, the last large buffer of picture words to be freed is kept for the next one of its size, which then
 * finds its pages faulted in already: for a picture read back into the room of the one just written, instead of the
 * kernel zeroing the same amount of fresh memory again. A large buffer of any other size frees the one kept first, so
 * that no more is held than before; the last one to end frees what is still kept.
 */
class SpareWords
{
public:
    SpareWords();
    ~SpareWords();
    SpareWords(const SpareWords&) = delete;
    SpareWords& operator=(const SpareWords&) = delete;
};

#include "imaging/pixelwords.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pixelwords_detail {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeFrom = std::size_t{8} << 20;
} // namespace

void* AllocateWords(std::size_t bytes)
{
    if (bytes >= kHugeFrom) {
        const std::size_t rounded = (bytes + kHugePage - 1) & ~(kHugePage - 1);
        void* p = std::aligned_alloc(kHugePage, rounded);
        if (p == nullptr)
            throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        // Only advice: without huge pages the buffer works the same, just slower to fault in.
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
        return p;
    }
    // 64-byte alignment lets the vector kernels start on a cache line.
    void* p = std::aligned_alloc(64, (bytes + 63) & ~std::size_t{63});
    if (p == nullptr && bytes != 0)
        throw std::bad_alloc();
    return p;
}

void FreeWords(void* p) noexcept
{
    std::free(p);
}

} // namespace pixelwords_detail

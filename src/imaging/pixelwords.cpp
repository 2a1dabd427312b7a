#include "imaging/pixelwords.h"

#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace pixelwords_detail {

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kHugeFrom = std::size_t{8} << 20;

std::size_t Rounded(std::size_t bytes)
{
    return (bytes + kHugePage - 1) & ~(kHugePage - 1);
}

// What SpareWords keeps; the mutex guards all three.
std::mutex s_spareMutex;
int s_spareKeepers = 0;
void* s_spare = nullptr;
std::size_t s_spareBytes = 0;

// The buffer kept if it has this rounded size, else nullptr, after freeing it.
void* TakeSpare(std::size_t rounded)
{
    void* unfit = nullptr;
    {
        const std::lock_guard lock(s_spareMutex);
        if (s_spare == nullptr)
            return nullptr;
        if (s_spareBytes == rounded) {
            void* p = s_spare;
            s_spare = nullptr;
            return p;
        }
        unfit = s_spare;
        s_spare = nullptr;
    }
    std::free(unfit);
    return nullptr;
}

// True when p is kept for the next buffer of its size (in place of one kept before, which is freed).
bool KeepSpare(void* p, std::size_t rounded)
{
    void* older = nullptr;
    {
        const std::lock_guard lock(s_spareMutex);
        if (s_spareKeepers == 0)
            return false;
        older = s_spare;
        s_spare = p;
        s_spareBytes = rounded;
    }
    std::free(older);
    return true;
}
} // namespace

void* AllocateWords(std::size_t bytes)
{
    if (bytes >= kHugeFrom) {
        const std::size_t rounded = Rounded(bytes);
        if (void* spare = TakeSpare(rounded))
            return spare; // huge-page advice already given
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

void FreeWords(void* p, std::size_t bytes) noexcept
{
    if (p != nullptr && bytes >= kHugeFrom && KeepSpare(p, Rounded(bytes)))
        return;
    std::free(p);
}

} // namespace pixelwords_detail

SpareWords::SpareWords()
{
    const std::lock_guard lock(pixelwords_detail::s_spareMutex);
    ++pixelwords_detail::s_spareKeepers;
}

SpareWords::~SpareWords()
{
    void* kept = nullptr;
    {
        const std::lock_guard lock(pixelwords_detail::s_spareMutex);
        if (--pixelwords_detail::s_spareKeepers == 0) {
            kept = pixelwords_detail::s_spare;
            pixelwords_detail::s_spare = nullptr;
        }
    }
    std::free(kept);
}

#include "stegano/randomxwalk.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kHugePage = std::size_t{2} << 20;
// A table from 8 megapixels on: below that its 4 KiB pages fit the TLB.
constexpr std::size_t kHugeFrom = std::size_t{1} << 20;
} // namespace

BitTableMarks::BitTableMarks(uint64_t count)
{
    const std::size_t bytes = static_cast<std::size_t>((count + 63) / 64) * sizeof(uint64_t);
    const std::size_t alignment = bytes >= kHugeFrom ? kHugePage : 64;
    const std::size_t rounded = (bytes + alignment - 1) & ~(alignment - 1);
    void* table = std::aligned_alloc(alignment, rounded == 0 ? alignment : rounded);
    if (table == nullptr)
        throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Every draw looks up a random mark; on huge pages those lookups miss the TLB far less. Only advice.
    if (alignment == kHugePage)
        madvise(table, rounded, MADV_HUGEPAGE);
#endif
    std::memset(table, 0, bytes);
    m_used.reset(static_cast<uint64_t*>(table));
}

void BitTableMarks::Free::operator()(uint64_t* table) const noexcept
{
    std::free(table);
}

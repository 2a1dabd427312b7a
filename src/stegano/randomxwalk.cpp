#include "stegano/randomxwalk.h"

#include "imaging/picture.h"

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

void* AllocateTable(std::size_t bytes)
{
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
    return table;
}

uint64_t PixelsOf(int32_t width, int32_t height)
{
    return width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) : 0;
}

} // namespace

void FreeWalkTable::operator()(void* table) const noexcept
{
    std::free(table);
}

BitTableMarks::BitTableMarks(uint64_t count)
{
    const std::size_t bytes = static_cast<std::size_t>((count + 63) / 64) * sizeof(uint64_t);
    void* table = AllocateTable(bytes);
    std::memset(table, 0, bytes);
    m_used.reset(static_cast<uint64_t*>(table));
}

CarrierBitsWalk::CarrierBitsWalk(const uint32_t* words, int32_t width, int32_t height, const KeyMaterial& key)
    : m_draws(width, height, key)
{
    const auto pixels = static_cast<std::size_t>(PixelsOf(width, height));
    m_table.reset(static_cast<uint8_t*>(AllocateTable(pixels)));
    uint8_t* table = m_table.get();
    // Eight words a step in vector registers: the plain loop is not vectorised at -O2.
    using Words8 = uint32_t __attribute__((vector_size(32)));
    using Bytes8 = uint8_t __attribute__((vector_size(8)));
    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        Words8 w;
        std::memcpy(&w, words + i, sizeof w);
        const Words8 c = ((w >> 16) & 1u) | ((w >> 7) & 2u) | ((w << 2) & 4u);
        const Bytes8 b = __builtin_convertvector(c, Bytes8);
        std::memcpy(table + i, &b, sizeof b);
    }
    for (; i < pixels; ++i)
        table[i] = static_cast<uint8_t>(ReadCarrierBits(words[i]));
    if (m_draws.Empty()) {
        m_exhausted = true;
        return;
    }
    for (uint64_t& slot : m_ahead) {
        slot = m_draws.Next();
        __builtin_prefetch(table + slot, 1);
    }
}

void CarrierBitsWalk::Refill()
{
    uint8_t* const table = m_table.get();
    // A local, which the compiler keeps in registers: the table's byte stores could alias the members.
    KeyedDraws draws = m_draws;
    unsigned found = 0;
    // Below the limit of the next position's draws the whole batch is taken as it comes; the limit only grows with
    // every position found.
    if (m_drawn + kBatch <= WalkDrawLimit(m_handedOut + 1)) {
        for (unsigned k = 0; k < kBatch; ++k) {
            const uint64_t index = m_ahead[k];
            const uint64_t next = draws.Next();
            __builtin_prefetch(table + next, 1);
            m_ahead[k] = next;
            const uint8_t bits = table[index];
            table[index] = bits | kUsed;
            m_fresh[found] = index << 3 | (bits & kBits);
            found += (bits >> 7) ^ 1u;
        }
        m_drawn += kBatch;
    } else {
        for (unsigned k = 0; k < kBatch; ++k) {
            if (m_drawn >= WalkDrawLimit(m_handedOut + found + 1)) {
                m_exhausted = true;
                break;
            }
            ++m_drawn;
            const uint64_t index = m_ahead[k];
            m_ahead[k] = draws.Next();
            const uint8_t bits = table[index];
            if ((bits & kUsed) != 0)
                continue;
            table[index] = bits | kUsed;
            m_fresh[found++] = index << 3 | bits;
        }
    }
    m_draws = draws;
    m_handedOut += found;
    m_at = 0;
    m_found = found;
}

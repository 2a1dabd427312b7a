#include "stegano/randomxwalk.h"

#include "imaging/picture.h"
#include "stegano/drawblocks.h"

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
    : m_draws(std::make_unique<DrawBlocks>(width, height, key))
{
    const auto pixels = static_cast<std::size_t>(PixelsOf(width, height));
    m_table.reset(static_cast<uint8_t*>(AllocateTable((pixels + 1) / 2)));
    uint8_t* table = m_table.get();
    // Pixel 2j in the low half of byte j, pixel 2j + 1 in the high half; eight words a step in vector registers: the
    // plain loop is not vectorised at -O2.
    using Words8 = uint32_t __attribute__((vector_size(32)));
    using Words4 = uint32_t __attribute__((vector_size(16)));
    using Bytes4 = uint8_t __attribute__((vector_size(4)));
    std::size_t i = 0;
    for (; i + 8 <= pixels; i += 8) {
        Words8 w;
        std::memcpy(&w, words + i, sizeof w);
        const Words8 c = ((w >> 16) & 1u) | ((w >> 7) & 2u) | ((w << 2) & 4u);
        const Words4 pairs = __builtin_shufflevector(c, c, 0, 2, 4, 6) | __builtin_shufflevector(c, c, 1, 3, 5, 7) << 4;
        const Bytes4 b = __builtin_convertvector(pairs, Bytes4);
        std::memcpy(table + i / 2, &b, sizeof b);
    }
    for (; i < pixels; ++i) {
        const auto bits = static_cast<uint8_t>(ReadCarrierBits(words[i]));
        table[i / 2] = (i % 2 == 0) ? bits : static_cast<uint8_t>(table[i / 2] | bits << 4);
    }
    if (m_draws->Empty()) {
        m_exhausted = true;
        return;
    }
    m_blocks.reset(static_cast<uint64_t*>(AllocateTable(2 * DrawBlocks::kBlock * sizeof(uint64_t))));
    m_draws->Next(m_blocks.get());
    m_blocksMade = 1;
    for (unsigned k = 0; k < kBatch; ++k) {
        m_ahead[k] = m_blocks[DrawBlocks::At(k)];
        __builtin_prefetch(table + m_ahead[k] / 2, 1);
    }
}

CarrierBitsWalk::~CarrierBitsWalk() = default;

void CarrierBitsWalk::Refill()
{
    // A batch is one lane of a block: its draws at a stride of kLanes.
    static_assert(DrawBlocks::kSteps == kBatch);
    constexpr int64_t kLanes = DrawBlocks::kLanes;
    uint8_t* const table = m_table.get();
    // The draws of the next batch replace this one's in m_ahead, their lines fetched while this one is claimed. The
    // block overwritten was claimed before this batch.
    const int64_t nextBatch = m_drawn / kBatch + 1;
    uint64_t* const nextBlock = m_blocks.get() + (nextBatch / kLanes % 2) * DrawBlocks::kBlock;
    if (nextBatch / kLanes >= m_blocksMade) {
        m_draws->Next(nextBlock);
        ++m_blocksMade;
    }
    const uint64_t* const next = nextBlock + nextBatch % kLanes;
    unsigned found = 0;
    // Below the limit of the next position's draws the whole batch is taken as it comes; the limit only grows with
    // every position found.
    if (m_drawn + kBatch <= WalkDrawLimit(m_handedOut + 1)) {
        for (unsigned k = 0; k < kBatch; ++k) {
            const uint64_t index = m_ahead[k];
            const uint64_t coming = next[k * kLanes];
            __builtin_prefetch(table + coming / 2, 1);
            m_ahead[k] = coming;
            const unsigned shift = (index & 1) * 4;
            const uint8_t pair = table[index / 2];
            const unsigned bits = pair >> shift;
            table[index / 2] = static_cast<uint8_t>(pair | kUsed << shift);
            m_fresh[found] = index << 3 | (bits & kBits);
            found += ((bits >> 3) & 1u) ^ 1u;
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
            m_ahead[k] = next[k * kLanes];
            const unsigned shift = (index & 1) * 4;
            const uint8_t pair = table[index / 2];
            const unsigned bits = pair >> shift;
            if ((bits & kUsed) != 0)
                continue;
            table[index / 2] = static_cast<uint8_t>(pair | kUsed << shift);
            m_fresh[found++] = index << 3 | (bits & kBits);
        }
    }
    m_handedOut += found;
    m_at = 0;
    m_found = found;
}

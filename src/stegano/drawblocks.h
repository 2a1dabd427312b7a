#pragma once

#include "stegano/randomxwalk.h"

#include <cstdint>

namespace drawblocks_internal {
/** A remainder factor for 52-bit multiplications: exact for 32-bit dividends and divisors up to 2^20. */
constexpr uint64_t kMaxWideDivisor = uint64_t{1} << 20;
inline uint64_t Factor52(uint64_t divisor)
{
    return (((uint64_t{1} << 52) - 1) / divisor + 1) & ((uint64_t{1} << 52) - 1);
}
struct WideDivisors
{
    uint64_t width, byWidth, height, byHeight;
};
bool HasWideBlock();
} // namespace drawblocks_internal

/**
 * The raw draws of KeyedDraws a block at a time, for a long walk. The draws of a block are kept in lane order:
 * draw i of the block at At(i). Where the processor can, the two generators run kLanes streams at once, lane j
 * drawing kSteps consecutive draws of the block, each lane's generator jumped over the other lanes' draws between
 * blocks; the jump is linear over GF(2), a table of the jumped state's bits.
 */
class DrawBlocks
{
public:
    static constexpr unsigned kLanes = 16;
    static constexpr unsigned kSteps = 256;
    static constexpr unsigned kBlock = kLanes * kSteps;

    DrawBlocks(int32_t width, int32_t height, const KeyMaterial& key);

    bool Empty() const { return m_serial.Empty(); }
    /** The block's word indexes, kBlock of them, in lane order. */
    void Next(uint64_t* block);
    static unsigned At(unsigned i) { return (i % kSteps) * kLanes + i / kSteps; }

    /** Whether Next runs the lanes (else the draws one by one). */
    bool Wide() const { return m_wide; }

private:
    KeyedDraws m_serial;
    bool m_wide = false;
    drawblocks_internal::WideDivisors m_divisors{};
    // Lane j's generator words, word k at [k][j].
    alignas(64) uint32_t m_columns[4][kLanes] = {};
    alignas(64) uint32_t m_rows[4][kLanes] = {};
};

namespace drawblocks_internal {
/** kSteps draws of every lane into block[step * kLanes + lane]; the lanes' generators advanced as they went. */
void WideBlock(uint32_t (&columns)[4][DrawBlocks::kLanes], uint32_t (&rows)[4][DrawBlocks::kLanes],
               const WideDivisors& divisors, uint64_t* block);
} // namespace drawblocks_internal

#include "stegano/drawblocks.h"

#include <array>
#include <cstring>

namespace {
#if defined(__x86_64__)
using drawblocks_internal::kMaxWideDivisor;
constexpr unsigned kJump = (DrawBlocks::kLanes - 1) * DrawBlocks::kSteps;

// The generator's state after kJump steps from any state, as the XOR of one entry for each half byte of the state:
// 8 KB, which stays in the first-level cache beside the blocks.
struct JumpTable
{
    std::array<std::array<std::array<uint64_t, 2>, 16>, 32> entries{};

    JumpTable()
    {
        std::array<std::array<uint64_t, 2>, 128> column{};
        for (unsigned bit = 0; bit < 128; ++bit) {
            uint8_t seed[16] = {};
            seed[bit / 8] = static_cast<uint8_t>(1u << (bit % 8));
            Xorshift128 g;
            g.Seed(seed);
            for (unsigned k = 0; k < kJump; ++k)
                g.Next();
            column[bit] = {uint64_t{g.Word(0)} | uint64_t{g.Word(1)} << 32,
                           uint64_t{g.Word(2)} | uint64_t{g.Word(3)} << 32};
        }
        for (unsigned nibble = 0; nibble < 32; ++nibble) {
            for (unsigned v = 1; v < 16; ++v) {
                const unsigned low = static_cast<unsigned>(__builtin_ctz(v));
                const auto& rest = entries[nibble][v & (v - 1)];
                const auto& add = column[4 * nibble + low];
                entries[nibble][v] = {rest[0] ^ add[0], rest[1] ^ add[1]};
            }
        }
    }
};

const JumpTable& Jumps()
{
    static const JumpTable table;
    return table;
}

void Jump(uint32_t (&words)[4][DrawBlocks::kLanes], unsigned lane, const JumpTable& table)
{
    uint64_t lo = 0, hi = 0;
    for (unsigned k = 0; k < 4; ++k) {
        const uint32_t w = words[k][lane];
        for (unsigned n = 0; n < 8; ++n) {
            const auto& e = table.entries[8 * k + n][(w >> (4 * n)) & 0xFu];
            lo ^= e[0];
            hi ^= e[1];
        }
    }
    words[0][lane] = static_cast<uint32_t>(lo);
    words[1][lane] = static_cast<uint32_t>(lo >> 32);
    words[2][lane] = static_cast<uint32_t>(hi);
    words[3][lane] = static_cast<uint32_t>(hi >> 32);
}

void StartLanes(uint32_t (&words)[4][DrawBlocks::kLanes], const uint8_t* seed)
{
    Xorshift128 g;
    g.Seed(seed);
    for (unsigned lane = 0; lane < DrawBlocks::kLanes; ++lane) {
        for (int k = 0; k < 4; ++k)
            words[k][lane] = g.Word(k);
        for (unsigned s = 0; s < DrawBlocks::kSteps; ++s)
            g.Next();
    }
}
#endif
} // namespace

DrawBlocks::DrawBlocks(int32_t width, int32_t height, const KeyMaterial& key) : m_serial(width, height, key)
{
#if defined(__x86_64__)
    if (Empty() || static_cast<uint64_t>(width) > kMaxWideDivisor || static_cast<uint64_t>(height) > kMaxWideDivisor ||
        !drawblocks_internal::HasWideBlock())
        return;
    m_wide = true;
    const auto w = static_cast<uint64_t>(width), h = static_cast<uint64_t>(height);
    m_divisors = {w, drawblocks_internal::Factor52(w), h, drawblocks_internal::Factor52(h)};
    StartLanes(m_columns, key.data());
    StartLanes(m_rows, key.data() + 16);
    Jumps();
#endif
}

void DrawBlocks::Next(uint64_t* block)
{
    if (!m_wide) {
        for (unsigned i = 0; i < kBlock; ++i)
            block[At(i)] = m_serial.Next();
        return;
    }
#if defined(__x86_64__)
    drawblocks_internal::WideBlock(m_columns, m_rows, m_divisors, block);
#endif
    const JumpTable& table = Jumps();
    for (unsigned lane = 0; lane < kLanes; ++lane) {
        Jump(m_columns, lane, table);
        Jump(m_rows, lane, table);
    }
}

#include "stegano/keyedpermutation.h"

#include "stegano/simd.h"

#include <bit>

KeyedPermutation::KeyedPermutation(uint64_t n, const Keys& keys) : m_n(n)
{
    const int bits = n <= 1 ? 1 : std::bit_width(n - 1);
    m_mask = bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
    // A shift of about half the width carries the high bits, which the multiplications filled, back down.
    m_shift = bits / 2 + 1;
    for (int r = 0; r < kRounds; ++r) {
        m_add[r] = keys[2 * r] & m_mask;
        m_multiply[r] = keys[2 * r + 1] | 1u; // odd: a bijection modulo any power of two
    }
}

void KeyedPermutation::Fill(uint64_t first, std::size_t count, uint32_t* out) const
{
#ifdef VELBRANT_STEGANO_WIDE
    // Below 2^32 the low 32 bits of every product are all the rounds keep, so 32-bit lanes give the same values.
    if (m_mask <= 0xFFFFFFFFu && stegano_wide::Available()) {
        stegano_wide::PermutationRounds rounds{};
        for (int r = 0; r < kRounds; ++r) {
            rounds.add[r] = static_cast<uint32_t>(m_add[r]);
            rounds.multiply[r] = static_cast<uint32_t>(m_multiply[r]);
        }
        rounds.mask = static_cast<uint32_t>(m_mask);
        rounds.shift = m_shift;
        rounds.last = static_cast<uint32_t>(m_n - 1);
        if (stegano_wide::Available512())
            stegano_wide::Permute512(rounds, static_cast<uint32_t>(first), count, out);
        else
            stegano_wide::Permute(rounds, static_cast<uint32_t>(first), count, out);
        return;
    }
#endif
    for (std::size_t t = 0; t < count; ++t)
        out[t] = static_cast<uint32_t>((*this)(first + t));
}

#include "stegano/keyedpermutation.h"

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

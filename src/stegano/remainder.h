#pragma once

#include <cstdint>

/**
 * a % d for any 32-bit a and a divisor d >= 1 fixed in advance, by two multiplications instead of a division
 * (Lemire, Kaser and Kurz, "Faster remainder by direct computation", 2019). A walk's draws take a remainder by the
 * width and the height for every pixel, and a 32-bit division is what they waited for.
 *
 * With M = ceil(2^64 / d), the low 64 bits of M * a are the fraction of a / d scaled to 2^64, and the top 64
 * bits of that times d are the remainder: exact whenever the 64 bits are at least the
 * bits of a plus the bits of d (the paper's Theorem 1), so for every 32-bit a and d. For d = 1, M wraps to 0 and
 * the remainder is 0, as it should be.
 */
class Remainder32
{
public:
    explicit Remainder32(uint32_t divisor) : m_divisor(divisor), m_factor(UINT64_MAX / divisor + 1) {}

    uint32_t Of(uint32_t a) const
    {
        const uint64_t fraction = m_factor * a;
        return static_cast<uint32_t>((static_cast<Wide>(fraction) * m_divisor) >> 64);
    }

private:
    __extension__ using Wide = unsigned __int128;

    uint64_t m_divisor;
    uint64_t m_factor;
};

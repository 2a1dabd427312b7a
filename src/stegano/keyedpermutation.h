#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

/**
 * A keyed bijection of 0 .. n-1: rounds of key addition, odd multiplication and a right xorshift on the smallest
 * power of two that holds n, walked again while the value falls outside (the cycle through a value below n comes
 * back below n). Cheap enough to be evaluated for every sample of a photo, so that no table of it is held.
 */
class KeyedPermutation
{
public:
    static constexpr int kRounds = 4;
    using Keys = std::array<uint64_t, 2 * kRounds>;

    KeyedPermutation() = default;
    KeyedPermutation(uint64_t n, const Keys& keys);

    uint64_t Size() const { return m_n; }

    /** The image of i, for i below Size(). */
    uint64_t operator()(uint64_t i) const
    {
        uint64_t x = i;
        do
            x = Round(x);
        while (x >= m_n);
        return x;
    }

    /** The images of first .. first + count - 1 into out; needs Size() <= 2^32. */
    void Fill(uint64_t first, std::size_t count, uint32_t* out) const;

private:
    uint64_t Round(uint64_t x) const
    {
        for (int r = 0; r < kRounds; ++r) {
            x = ((x ^ m_add[r]) * m_multiply[r]) & m_mask;
            x ^= x >> m_shift;
        }
        return x;
    }

    uint64_t m_n = 0;
    uint64_t m_mask = 0;
    int m_shift = 1;
    std::array<uint64_t, kRounds> m_add{};
    std::array<uint64_t, kRounds> m_multiply{};
};

#pragma once

#include "stegano/stegano.h"

#include <cstdint>
#include <vector>

/**
 * The positions TRandomXStegano visits on a picture without marks, with the same draw limit,
 * but keeping its marks in a bit table of its own: the picture is neither copied nor written,
 * and the next positions are fetched from memory while the current one is used.
 */
class RandomXWalk
{
public:
    /** words: the picture's W x H words, only read to warm the cache; may be null. */
    RandomXWalk(const uint32_t* words, int32_t width, int32_t height, const KeyMaterial& key);

    /** Word index of the next unused position, or -1 once TRandomXStegano would be exhausted. */
    int64_t Next()
    {
        if (m_exhausted)
            return -1;
        const int64_t limit = TRandomXStegano::DrawLimit(m_handedOut + 1);
        while (m_draws < limit) {
            ++m_draws;
            const uint64_t index = m_ahead[m_head];
            m_ahead[m_head] = Draw();
            m_head = (m_head + 1) & (kAhead - 1);
            uint64_t& used = m_used[index >> 6];
            const uint64_t bit = uint64_t{1} << (index & 63);
            if ((used & bit) != 0)
                continue;
            used |= bit;
            ++m_handedOut;
            return static_cast<int64_t>(index);
        }
        m_exhausted = true;
        return -1;
    }

private:
    // Far enough ahead to cover a memory round trip at a few nanoseconds per draw.
    static constexpr unsigned kAhead = 64;

    uint64_t Draw()
    {
        const uint32_t c = m_columns.Next() % m_width;
        const uint32_t r = m_rows.Next() % m_height;
        const uint64_t index = uint64_t{r} * m_width + c;
        if (m_words != nullptr)
            __builtin_prefetch(m_words + index);
        __builtin_prefetch(m_used.data() + (index >> 6));
        return index;
    }

    const uint32_t* m_words;
    uint32_t m_width;
    uint32_t m_height;
    Xorshift128 m_columns;
    Xorshift128 m_rows;
    std::vector<uint64_t> m_used;
    uint64_t m_ahead[kAhead] = {};
    unsigned m_head = 0;
    int64_t m_draws = 0;
    int64_t m_handedOut = 0;
    bool m_exhausted = false;
};

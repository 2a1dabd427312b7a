#pragma once

#include "stegano/remainder.h"
#include "stegano/xorshift.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

/** The 64 bytes that seed the Random X method: column, row and value generators from bytes 0-15, 16-31, 32-47. */
using KeyMaterial = std::array<uint8_t, 64>;

/**
 * Draws the walk may have made in total once it has handed out pixels positions; beyond them a frame counts as
 * unreadable.
 *
 * While an Insert writes a frame, fewer than 70 per cent of the pixels are used (n + 7 < capacity), so each draw
 * finds a free pixel with probability above 0.3 for a generator that behaves like a uniform source. For the first
 * k pixels of such a frame to need more than 64k + 4096 draws, at least 19.2k + 1228 expected successes would have
 * to fall below k: by the Chernoff bound exp(-d^2 mu / 2) with d > 0.94, a chance below 2^-790 for any k. Reading
 * stops there, which also ends the endless redraws of an all-zero generator state.
 */
constexpr int64_t WalkDrawLimit(int64_t pixels)
{
    return 64 * pixels + 4096;
}

/** Frees the walks' tables, which are allocated on huge pages when large. */
struct FreeWalkTable
{
    void operator()(void* table) const noexcept;
};

/** Used positions in a bit table of the walk's own: the picture is neither copied nor written. */
class BitTableMarks
{
public:
    explicit BitTableMarks(uint64_t count);

    /** True, marking it, when index was not used yet. */
    bool Claim(uint64_t index)
    {
        uint64_t& used = m_used[index >> 6];
        const uint64_t bit = uint64_t{1} << (index & 63);
        if ((used & bit) != 0)
            return false;
        used |= bit;
        return true;
    }
    /** Where the mark of index is kept, to fetch it ahead. */
    const void* MarkAddress(uint64_t index) const { return m_used.get() + (index >> 6); }

private:
    std::unique_ptr<uint64_t[], FreeWalkTable> m_used;
};

/** Used positions marked by a non-zero top byte of the picture's own words, as TRandomXStegano keeps them. */
class TopByteMarks
{
public:
    static constexpr uint32_t kMarkBits = 0xFF000000u;
    static constexpr uint32_t kMark = 0x01000000u;

    explicit TopByteMarks(uint32_t* words) : m_words(words) {}

    bool Claim(uint64_t index)
    {
        uint32_t& pixel = m_words[index];
        if ((pixel & kMarkBits) != 0)
            return false;
        pixel |= kMark;
        return true;
    }
    const void* MarkAddress(uint64_t index) const { return m_words + index; }

private:
    uint32_t* m_words;
};

/** The walk's raw draws, which no mark changes: a column from the first generator, then a row from the second. */
class KeyedDraws
{
public:
    KeyedDraws(int32_t width, int32_t height, const KeyMaterial& key)
        : m_width(static_cast<uint32_t>(width > 0 && height > 0 ? width : 0)),
          m_height(static_cast<uint32_t>(width > 0 && height > 0 ? height : 0)), m_byWidth(m_width > 0 ? m_width : 1),
          m_byHeight(m_height > 0 ? m_height : 1)
    {
        m_columns.Seed(key.data());
        m_rows.Seed(key.data() + 16);
    }

    /** No position to draw: the picture has none. */
    bool Empty() const { return m_width == 0; }

    /** Word index of the next draw. */
    uint64_t Next()
    {
        const uint32_t c = m_byWidth.Of(m_columns.Next());
        const uint32_t r = m_byHeight.Of(m_rows.Next());
        return uint64_t{r} * m_width + c;
    }

private:
    uint32_t m_width;
    uint32_t m_height;
    Remainder32 m_byWidth;
    Remainder32 m_byHeight;
    Xorshift128 m_columns;
    Xorshift128 m_rows;
};

/**
 * The Random X positions: keyed column and row draws, a position used once per frame, at most WalkDrawLimit
 * draws. Marks says which positions are used; the next positions are drawn, and fetched from memory, while the
 * current one is used.
 */
template <class Marks> class KeyedWalk
{
public:
    /** words: the picture's W x H words, only read to warm the cache; may be null. */
    KeyedWalk(Marks marks, const uint32_t* words, int32_t width, int32_t height, const KeyMaterial& key)
        : m_marks(std::move(marks)), m_words(words), m_draws(width, height, key)
    {
        if (m_draws.Empty()) {
            m_exhausted = true;
            return;
        }
        for (uint64_t& slot : m_ahead)
            slot = Draw();
    }

    /** Word index of the next unused position, or -1 once the draws ran out (and from then on). */
    [[gnu::always_inline]] int64_t Next()
    {
        if (m_exhausted)
            return -1;
        const int64_t limit = WalkDrawLimit(m_handedOut + 1);
        while (m_drawn < limit) {
            ++m_drawn;
            const uint64_t index = m_ahead[m_head];
            m_ahead[m_head] = Draw();
            m_head = (m_head + 1) & (kAhead - 1);
            if (!m_marks.Claim(index))
                continue;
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
        const uint64_t index = m_draws.Next();
        // Here and not in Marks: GCC drops a call to a function that only prefetches.
        if (m_words != nullptr)
            __builtin_prefetch(m_words + index);
        __builtin_prefetch(m_marks.MarkAddress(index));
        return index;
    }

    Marks m_marks;
    const uint32_t* m_words;
    KeyedDraws m_draws;
    uint64_t m_ahead[kAhead] = {};
    unsigned m_head = 0;
    int64_t m_drawn = 0;
    int64_t m_handedOut = 0;
    bool m_exhausted = false;
};

/** The walk on a picture without marks, which it neither copies nor writes. */
class RandomXWalk : public KeyedWalk<BitTableMarks>
{
    static uint64_t PixelsOf(int32_t width, int32_t height)
    {
        return width > 0 && height > 0 ? static_cast<uint64_t>(width) * static_cast<uint64_t>(height) : 0;
    }

public:
    /** words: the picture's W x H words, only read to warm the cache; may be null. */
    RandomXWalk(const uint32_t* words, int32_t width, int32_t height, const KeyMaterial& key)
        : KeyedWalk(BitTableMarks(PixelsOf(width, height)), words, width, height, key)
    {
    }
};

class DrawBlocks;

/**
 * The positions of RandomXWalk, for reading a long frame: the carrier bits of every pixel are first copied into a
 * half byte each, the position's mark in its top bit, so that a draw makes one random access into a table an eighth
 * of the picture's size, and the draws are claimed in batches without a branch. The draws are made a block ahead
 * (DrawBlocks), many at once where the processor can.
 */
class CarrierBitsWalk
{
public:
    /** words: the picture's W x H words, read once here. */
    CarrierBitsWalk(const uint32_t* words, int32_t width, int32_t height, const KeyMaterial& key);
    ~CarrierBitsWalk();
    CarrierBitsWalk(const CarrierBitsWalk&) = delete;
    CarrierBitsWalk& operator=(const CarrierBitsWalk&) = delete;

    /** As KeyedWalk::Next. */
    [[gnu::always_inline]] int64_t Next()
    {
        const int64_t taken = Take();
        return taken < 0 ? -1 : taken >> 3;
    }

    /** The carrier bits of the next unused position, as ReadCarrierBits gives them, or -1 where Next gives -1. */
    [[gnu::always_inline]] int32_t NextCarrierBits()
    {
        const int64_t taken = Take();
        return taken < 0 ? -1 : static_cast<int32_t>(taken & kBits);
    }

private:
    // Draws fetched ahead and claimed at a time: their table lines stay within the first-level cache.
    static constexpr unsigned kBatch = 256;
    static constexpr uint8_t kUsed = 0x08;
    static constexpr uint8_t kBits = 0x07;

    // The next unused position's index times 8 plus its carrier bits, or -1.
    [[gnu::always_inline]] int64_t Take()
    {
        // A batch of repeats only finds nothing.
        while (m_at == m_found) {
            if (m_exhausted)
                return -1;
            Refill();
        }
        return static_cast<int64_t>(m_fresh[m_at++]);
    }
    void Refill();

    std::unique_ptr<uint8_t[], FreeWalkTable> m_table;
    std::unique_ptr<DrawBlocks> m_draws;
    // The draws of two blocks: the one being claimed and the next.
    std::unique_ptr<uint64_t[], FreeWalkTable> m_blocks;
    int64_t m_blocksMade = 0;
    uint64_t m_ahead[kBatch] = {};
    uint64_t m_fresh[kBatch] = {};
    unsigned m_at = 0;
    unsigned m_found = 0;
    int64_t m_drawn = 0;
    int64_t m_handedOut = 0;
    bool m_exhausted = false;
};

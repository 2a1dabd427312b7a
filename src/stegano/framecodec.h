#pragma once

#include "imaging/picture.h"
#include "stegano/steps.h"
#include "stegano/xorshift.h"

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

// The message frame, written and read in one place: 24-bit length, flag, the bytes, 24-bit weighted checksum,
// each field masked with the next value of the value generator and carried 3 bits a pixel through the pixels a
// source hands out. The engine classes, the Insert and Extract commands and the tool all go through it.

/** The frame's length field bounds a message. */
constexpr int64_t kLongestFrameMessage = 0xFFFFFF;
/** Bytes a frame adds to its message, as the engine counts them: the length and the checksum words. */
constexpr int32_t kFrameOverheadBytes = 6;
/** Insert wants n + kInsertRoom below the capacity: the frame's words and the flag pixel. */
constexpr int64_t kInsertRoom = kFrameOverheadBytes + 1;

/** Pixels a frame of n message bytes occupies: 8 for each 24-bit word, 1 for the flag, 3 for a byte. */
constexpr int64_t FramePixelCount(int64_t n)
{
    return 3 * n + 17;
}

/**
 * Sum of byte[i] x W[i mod 25] in wrapping 32-bit arithmetic, W being 1 and the first 24 primes.
 * The frame stores its low 24 bits.
 */
uint32_t WeightedChecksum(const uint8_t* bytes, std::size_t n);

/** The pixel with the carrier bits c, set or, with steps, stepped as TStegano::HideBySteps says. */
inline uint32_t CarryBits(uint32_t pixel, uint32_t c, std::mt19937* steps)
{
    return steps == nullptr ? WriteCarrierBits(pixel, c) : StepCarrierBits(pixel, c, static_cast<uint32_t>((*steps)()));
}

/**
 * The fields of a frame over Pixels, which has void Put(uint32_t carrier) for the next pixel, uint32_t Get() for
 * the next pixel's carrier bits and bool Exhausted() const, true once it had no pixel left to give.
 */
template <class Pixels> class FrameCodec
{
public:
    /** byteCount counts the bytes the fields carry, as TStegano::BytesUsed reports them. */
    FrameCodec(Pixels& pixels, Xorshift128& values, int32_t& byteCount)
        : m_pixels(pixels), m_values(values), m_byteCount(byteCount)
    {
    }

    void WriteFlag(uint32_t f) { WriteFlag(f, m_values); }
    void WriteByte(uint32_t b) { WriteByte(b, m_values, m_byteCount); }
    void WriteWord24(uint32_t n) { WriteWord24(n, m_values, m_byteCount); }
    uint32_t ReadFlag() { return ReadFlag(m_values); }
    uint32_t ReadByte() { return ReadByte(m_values, m_byteCount); }
    uint32_t ReadWord24() { return ReadWord24(m_values, m_byteCount); }

    /** The whole frame; whether it fit is Pixels' Exhausted() afterwards. */
    void Write(const uint8_t* bytes, int32_t n, uint32_t flag)
    {
        // Locals, which the compiler keeps in registers: the bytes' stores could alias the members.
        Xorshift128 values = m_values;
        int32_t count = m_byteCount;
        WriteWord24(static_cast<uint32_t>(n), values, count);
        WriteFlag(flag, values);
        for (int32_t i = 0; i < n; ++i)
            WriteByte(bytes[i], values, count);
        WriteWord24(WeightedChecksum(bytes, static_cast<std::size_t>(n)) & kWord24, values, count);
        m_values = values;
        m_byteCount = count;
    }

    /**
     * The n bytes of a frame when its length is within capacity, the whole frame lies within pixelTotal pixels
     * (every pixel of a frame is a different one), the pixels did not run out and the checksum matches; else "".
     * flag receives the flag field as read, whatever the outcome.
     */
    std::string Read(int32_t capacity, int64_t pixelTotal, uint32_t& flag)
    {
        Xorshift128 values = m_values;
        int32_t count = m_byteCount;
        const uint32_t n = ReadWord24(values, count);
        flag = ReadFlag(values);
        std::string text;
        if (!m_pixels.Exhausted() && n != 0 && int64_t{n} <= int64_t{capacity} && FramePixelCount(n) <= pixelTotal) {
            text.assign(n, '\0');
            for (uint32_t i = 0; i < n; ++i)
                text[i] = static_cast<char>(ReadByte(values, count));
            const uint32_t c = ReadWord24(values, count);
            if (m_pixels.Exhausted() ||
                c != (WeightedChecksum(reinterpret_cast<const uint8_t*>(text.data()), text.size()) & kWord24))
                text.clear();
        }
        m_values = values;
        m_byteCount = count;
        return text;
    }

private:
    static constexpr uint32_t kWord24 = 0xFFFFFFu;

    // Inlined, so that the callers' locals stay locals.
    [[gnu::always_inline]] void WriteFlag(uint32_t f, Xorshift128& values)
    {
        const uint32_t r = values.Next();
        Put((f ^ r) & 7u, 1);
    }
    [[gnu::always_inline]] void WriteByte(uint32_t b, Xorshift128& values, int32_t& count)
    {
        const uint32_t r = values.Next();
        Put(b ^ r, 3);
        count += 1;
    }
    [[gnu::always_inline]] void WriteWord24(uint32_t n, Xorshift128& values, int32_t& count)
    {
        const uint32_t r = values.Next();
        Put(n ^ r, 8);
        count += 3;
    }
    [[gnu::always_inline]] uint32_t ReadFlag(Xorshift128& values)
    {
        const uint32_t c = Get(1);
        return (c ^ values.Next()) & 3u;
    }
    [[gnu::always_inline]] uint32_t ReadByte(Xorshift128& values, int32_t& count)
    {
        const uint32_t a = Get(3) & 0xFFu;
        count += 1;
        return (values.Next() ^ a) & 0xFFu;
    }
    [[gnu::always_inline]] uint32_t ReadWord24(Xorshift128& values, int32_t& count)
    {
        const uint32_t a = Get(8);
        count += 3;
        return a ^ (values.Next() & kWord24);
    }

    [[gnu::always_inline]] void Put(uint32_t v, int pixels)
    {
        for (int k = 0; k < pixels; ++k)
            m_pixels.Put(v >> (3 * k));
    }
    [[gnu::always_inline]] uint32_t Get(int pixels)
    {
        uint32_t a = 0;
        for (int k = 0; k < pixels; ++k)
            a |= m_pixels.Get() << (3 * k);
        return a;
    }

    Pixels& m_pixels;
    Xorshift128& m_values;
    int32_t& m_byteCount;
};

/** Reading order: word indexes 0 to total - 1, then -1. */
class SequentialPositions
{
public:
    explicit SequentialPositions(std::size_t total) : m_total(total) {}
    int64_t Next() { return m_at < m_total ? static_cast<int64_t>(m_at++) : -1; }

private:
    std::size_t m_total;
    std::size_t m_at = 0;
};

/**
 * Pixels for FrameCodec straight on a picture's words, at the word indexes Positions::Next() gives (-1 when it
 * has none left). Word is const uint32_t for reading. Nothing is written, and no step drawn, once the positions
 * have run out.
 */
template <class Word, class Positions> class WordPixels
{
public:
    WordPixels(Word* words, Positions& positions, std::mt19937* steps = nullptr)
        : m_words(words), m_positions(positions), m_steps(steps)
    {
    }

    // Inlined into the codec's loops, with the positions' Next.
    [[gnu::always_inline]] void Put(uint32_t c)
    {
        const int64_t at = m_positions.Next();
        if (at < 0) {
            m_exhausted = true;
            return;
        }
        m_words[at] = CarryBits(m_words[at], c, m_steps);
    }
    [[gnu::always_inline]] uint32_t Get()
    {
        const int64_t at = m_positions.Next();
        if (at < 0) {
            m_exhausted = true;
            return 0;
        }
        return ReadCarrierBits(m_words[at]);
    }
    bool Exhausted() const { return m_exhausted; }

private:
    Word* m_words;
    Positions& m_positions;
    std::mt19937* m_steps;
    bool m_exhausted = false;
};

#pragma once

#include "imaging/picture.h"
#include "stegano/framecodec.h"
#include "stegano/randomxwalk.h"
#include "stegano/xorshift.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

/**
 * Carries 3-bit flags, bytes and 24-bit words through the carrier bits of the pixels that
 * NextPixel visits, each field masked with the next value of ValueGenerator. Bound to one
 * picture for one frame; it does not own the picture.
 */
class TStegano
{
public:
    TStegano() = default;
    virtual ~TStegano() = default;
    TStegano(const TStegano&) = delete;
    TStegano& operator=(const TStegano&) = delete;

    /** The pixel that carries the next 3 bits; each call moves on by one pixel. */
    virtual uint32_t& NextPixel() = 0;
    /** The largest message length in bytes the method admits for this picture. */
    virtual int32_t Capacity() const = 0;

    /** Binds the engine to picture with ByteCount 0 and an all-zero ValueGenerator. */
    void Attach(Picture& picture);

    /**
     * From now on a sample whose lowest bit must change is stepped one up or down, the direction
     * drawn from random, instead of having the bit set: the same carrier bits, harder to detect.
     */
    void HideBySteps(std::mt19937& random) { m_steps = &random; }

    void WriteFlag(uint32_t f);
    void WriteByte(uint32_t b);
    void WriteWord24(uint32_t n);
    /** 0-3: the blue bit of the flag pixel is dropped. */
    uint32_t ReadFlag();
    uint32_t ReadByte();
    /** 0 to 16 777 215. */
    uint32_t ReadWord24();
    int32_t BytesUsed() const { return ByteCount; }

    /** Writes the frame length, flag, bytes, checksum; returns BytesUsed, n + 6. */
    int32_t InsertMessage(const uint8_t* bytes, int32_t n, uint32_t flag);
    /**
     * Reads a frame: the n bytes when the length is within the capacity, the whole frame lies
     * within the pixels the method can visit and the checksum matches; else "". flag receives
     * the flag field as read, whatever the outcome.
     */
    std::string ExtractMessage(uint32_t& flag);

    /**
     * True once NextPixel had no pixel left to give (past the last pixel, or out of draws);
     * from then on it hands out a scratch word, and nothing read or written counts.
     */
    bool Exhausted() const { return m_exhausted; }

    /** Pixels a frame of n message bytes occupies. */
    static constexpr int64_t FramePixels(int64_t n) { return FramePixelCount(n); }

protected:
    uint32_t& Exhaust()
    {
        m_exhausted = true;
        return m_scratch;
    }
    int64_t PixelTotal() const { return int64_t{Width} * int64_t{Height}; }

    Picture* m_picture = nullptr;
    int32_t LastColumn = -1;
    int32_t LastRow = -1;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t ByteCount = 0;
    Xorshift128 ValueGenerator;
    std::vector<uint32_t*> RowTable;

private:
    // The engine is the pixels of its own frame codec: NextPixel's pixels, the scratch word included.
    friend class FrameCodec<TStegano>;
    void Put(uint32_t c);
    uint32_t Get();
    FrameCodec<TStegano> Codec();

    bool m_exhausted = false;
    uint32_t m_scratch = 0;
    std::mt19937* m_steps = nullptr;
};

/** Reading order from the top-left pixel, no key, no masking. */
class TNaiveStegano final : public TStegano
{
public:
    void Attach(Picture& picture);
    uint32_t& NextPixel() override;
    /** floor(W x H / 3). */
    int32_t Capacity() const override;
    static int32_t CapacityFor(int32_t width, int32_t height);

    int32_t Column() const { return m_column; }
    int32_t Row() const { return m_row; }

private:
    int32_t m_column = 0;
    int32_t m_row = 0;
};

/**
 * Keyed pseudo-random positions, never one twice within a frame, keyed masking. A used pixel
 * is marked by a non-zero top byte of the (private) picture, so the positions depend only on
 * the key and the picture's size.
 */
class TRandomXStegano final : public TStegano
{
public:
    void AttachKeyed(Picture& picture, const KeyMaterial& key);
    /** Sets the top byte of every pixel to 0. */
    void ClearMarks();
    uint32_t& NextPixel() override;
    /** floor(21 x W x H / 90), 70 per cent of the Naive capacity. */
    int32_t Capacity() const override;
    static int32_t CapacityFor(int32_t width, int32_t height);

    /**
     * Draws NextPixel may have made in total once it has handed out pixels pixels; beyond
     * them a frame counts as unreadable.
     */
    static constexpr int64_t DrawLimit(int64_t pixels) { return WalkDrawLimit(pixels); }

private:
    std::optional<KeyedWalk<TopByteMarks>> m_walk;
};

#pragma once

#include "imaging/pagewarmer.h"
#include "imaging/pixelwords.h"

#include <cstddef>
#include <cstdint>
#include <vector>

/**
 * The working picture: W x H pixel words, rows top to bottom, blue in bits 0-7, green 8-15,
 * red 16-23, the top byte without colour. Copying a Picture copies its pixels. The rows lie
 * back to back, so the words of the whole picture form one run of W x H words.
 */
class Picture
{
public:
    Picture() = default;
    Picture(int32_t width, int32_t height, uint32_t fill = 0);
    Picture(const Picture& other);
    Picture& operator=(const Picture& other);
    Picture(Picture&&) noexcept = default;
    Picture& operator=(Picture&&) noexcept = default;

    int32_t Width() const { return m_width; }
    int32_t Height() const { return m_height; }
    /** No picture is loaded while either side is 0. */
    bool IsEmpty() const { return m_width == 0 || m_height == 0; }
    /** W x H. */
    std::size_t PixelCount() const { return m_words.size(); }

    uint32_t* ScanLine(int32_t y)
    {
        return m_words.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    }
    const uint32_t* ScanLine(int32_t y) const
    {
        return m_words.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width);
    }
    uint32_t& At(int32_t x, int32_t y) { return ScanLine(y)[x]; }
    uint32_t At(int32_t x, int32_t y) const { return ScanLine(y)[x]; }

    PixelWords& Words() { return m_words; }
    const PixelWords& Words() const { return m_words; }

    /** The address of each row's first word, rows 0 .. H-1. */
    std::vector<uint32_t*> RowTable();

    /**
     * A picture of source's size whose every word fill(sourceWords, newWords, W x H) writes from
     * the source's words: a copy and a pass over it in one sweep through memory.
     */
    template <class Fill> static Picture Derived(const Picture& source, Fill&& fill)
    {
        Picture result = Unfilled(source.m_width, source.m_height);
        PageWarmer warmer;
        result.WarmPages(warmer, true);
        fill(source.m_words.data(), result.m_words.data(), result.m_words.size());
        return result;
    }

    /**
     * A picture of this size whose words are left unset, for a decoder that writes every one of them and
     * discards the picture on any failure before that.
     */
    static Picture ForDecoding(int32_t width, int32_t height) { return Unfilled(width, height); }

    /**
     * As ForDecoding, with the words followed by room up to roomBytes in all (RoomBytes()), for a decoder that reads
     * its input there and overwrites it with the words; EndDecoding then gives the room beyond the words back.
     */
    static Picture ForDecodingWithRoom(int32_t width, int32_t height, std::size_t roomBytes);
    uint8_t* Room() { return reinterpret_cast<uint8_t*>(m_words.data()); }
    std::size_t RoomBytes() const { return m_words.size() * sizeof(uint32_t); }
    void EndDecoding();

    /**
     * Has warmer fault in a large picture's fresh pages on another core, from its end (fromEnd) or its start, to meet
     * a decoder that writes it from the other side; a small picture is left to fault in as it is written.
     */
    void WarmPages(PageWarmer& warmer, bool fromEnd);

    bool operator==(const Picture& other) const = default;

private:
    /** The words are left for the caller to write. */
    static Picture Unfilled(int32_t width, int32_t height);
    int32_t m_width = 0;
    int32_t m_height = 0;
    PixelWords m_words;
};

/** A copy in which every word is ANDed with keep. */
Picture MaskedCopy(const Picture& source, uint32_t keep);

/** The carrier value of a pixel: bit 0 from red's lowest bit, bit 1 from green's, bit 2 from blue's. */
constexpr uint32_t ReadCarrierBits(uint32_t pixel)
{
    return ((pixel >> 16) & 1u) | (((pixel >> 8) & 1u) << 1) | ((pixel & 1u) << 2);
}

/** The pixel with its carrier bits replaced by the low three bits of c; all other bits kept. */
constexpr uint32_t WriteCarrierBits(uint32_t pixel, uint32_t c)
{
    return (pixel & 0xFFFEFEFEu) | ((c & 1u) << 16) | (((c >> 1) & 1u) << 8) | ((c >> 2) & 1u);
}

constexpr uint32_t PlaneMask(bool selected, int shift)
{
    return selected ? (1u << shift) : 0u;
}

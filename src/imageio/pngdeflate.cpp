#include "imageio/pngdeflate.h"

#include "imageio/pagebuffer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

namespace {
// Level 6 is libdeflate's lazy matcher: below it, decoded-JPEG pictures come out several per cent larger than
// Qt's files; above it, time grows much faster than the gain. zlib's level 7 with its strategy for filtered rows
// (ImageMagick's default) makes photos 2-4 % smaller and 4-15 % quicker to inflate, but takes 2 to 9 times as long:
// every hide would pay it.
constexpr int CompressionLevel = 6;

// At most: the rest of a stored header's byte, LEN and NLEN.
constexpr std::size_t SyncBytes = 5;

// ---- Reading a deflate stream's block layout: RFC 1951 §3.2 ----

class BitReader
{
public:
    BitReader(const uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    uint64_t Position() const { return m_position; }
    bool Overrun() const { return m_position > uint64_t(m_size) * 8; }

    // Up to 32 bits from the current position, least significant first; past the end they read as 0.
    uint32_t Peek(int n) const
    {
        const std::size_t byte = std::size_t(m_position >> 3);
        uint64_t v = 0;
        if (byte + 8 <= m_size) {
            std::memcpy(&v, m_data + byte, 8);
            if constexpr (std::endian::native == std::endian::big)
                v = __builtin_bswap64(v);
        } else {
            for (std::size_t i = 0; byte + i < m_size; ++i)
                v |= uint64_t(m_data[byte + i]) << (8 * i);
        }
        return uint32_t((v >> (m_position & 7)) & ((uint64_t(1) << n) - 1));
    }
    void Skip(uint64_t n) { m_position += n; }
    uint32_t Take(int n)
    {
        const uint32_t v = Peek(n);
        m_position += uint64_t(n);
        return v;
    }
    void AlignToByte() { m_position = (m_position + 7) & ~uint64_t(7); }

private:
    const uint8_t* m_data;
    std::size_t m_size;
    uint64_t m_position = 0;
};

constexpr int MaxCodeBits = 15;
constexpr int FastBits = 10;

// Canonical Huffman decoding: a direct table for short codes, a walk over the code lengths for the rest.
class HuffmanTable
{
public:
    // False for an over-subscribed set of lengths, which no decoder accepts.
    bool Build(const uint8_t* lengths, int n)
    {
        m_count.fill(0);
        for (int s = 0; s < n; ++s)
            ++m_count[lengths[s]];
        m_count[0] = 0;
        int left = 1;
        for (int len = 1; len <= MaxCodeBits; ++len) {
            left = (left << 1) - m_count[len];
            if (left < 0)
                return false;
        }
        std::array<uint16_t, MaxCodeBits + 2> offset{};
        std::array<uint32_t, MaxCodeBits + 1> nextCode{};
        uint32_t code = 0;
        for (int len = 1; len <= MaxCodeBits; ++len) {
            offset[len + 1] = uint16_t(offset[len] + m_count[len]);
            code = (code + m_count[len - 1]) << 1;
            nextCode[len] = code;
        }
        m_fast.fill(0);
        for (int s = 0; s < n; ++s) {
            const int len = lengths[s];
            if (len == 0)
                continue;
            m_symbol[offset[len]++] = uint16_t(s);
            const uint32_t c = nextCode[len]++;
            if (len <= FastBits) {
                uint32_t reversed = 0;
                for (int i = 0; i < len; ++i)
                    reversed |= ((c >> i) & 1u) << (len - 1 - i);
                for (uint32_t k = reversed; k < (1u << FastBits); k += 1u << len)
                    m_fast[k] = uint16_t((len << 9) | s);
            }
        }
        return true;
    }

    // The next symbol, or -1 where no code matches.
    int Decode(BitReader& reader) const
    {
        const uint32_t bits = reader.Peek(MaxCodeBits);
        const uint16_t entry = m_fast[bits & ((1u << FastBits) - 1)];
        if (entry != 0) {
            reader.Skip(entry >> 9);
            return entry & 0x1FF;
        }
        int code = 0;
        int first = 0;
        int index = 0;
        for (int len = 1; len <= MaxCodeBits; ++len) {
            code |= int((bits >> (len - 1)) & 1u);
            const int count = m_count[len];
            if (code - first < count) {
                reader.Skip(uint64_t(len));
                return m_symbol[index + code - first];
            }
            index += count;
            first = (first + count) << 1;
            code <<= 1;
        }
        return -1;
    }

private:
    std::array<uint16_t, 1 << FastBits> m_fast{}; // (length << 9) | symbol, 0 for longer codes
    std::array<uint16_t, MaxCodeBits + 1> m_count{};
    std::array<uint16_t, 288> m_symbol{};
};

struct FixedTables
{
    HuffmanTable literals;
    HuffmanTable distances;

    FixedTables()
    {
        // RFC 1951 §3.2.6
        uint8_t lengths[288];
        std::fill(lengths, lengths + 144, uint8_t(8));
        std::fill(lengths + 144, lengths + 256, uint8_t(9));
        std::fill(lengths + 256, lengths + 280, uint8_t(7));
        std::fill(lengths + 280, lengths + 288, uint8_t(8));
        literals.Build(lengths, 288);
        std::fill(lengths, lengths + 30, uint8_t(5));
        distances.Build(lengths, 30);
    }
};

// RFC 1951 §3.2.5
constexpr uint8_t LengthExtraBits[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                         2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint8_t DistanceExtraBits[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                           6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
// RFC 1951 §3.2.7
constexpr uint8_t CodeLengthOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

bool ReadDynamicTables(BitReader& reader, HuffmanTable& literals, HuffmanTable& distances)
{
    const int literalCount = int(reader.Take(5)) + 257;
    const int distanceCount = int(reader.Take(5)) + 1;
    const int codeLengthCount = int(reader.Take(4)) + 4;
    if (literalCount > 286 || distanceCount > 30)
        return false;
    uint8_t codeLengthLengths[19] = {};
    for (int i = 0; i < codeLengthCount; ++i)
        codeLengthLengths[CodeLengthOrder[i]] = uint8_t(reader.Take(3));
    HuffmanTable codeLengths;
    if (!codeLengths.Build(codeLengthLengths, 19))
        return false;
    uint8_t lengths[286 + 30] = {};
    const int total = literalCount + distanceCount;
    for (int i = 0; i < total;) {
        const int symbol = codeLengths.Decode(reader);
        if (symbol < 0)
            return false;
        if (symbol < 16) {
            lengths[i++] = uint8_t(symbol);
            continue;
        }
        int repeat = 0;
        uint8_t value = 0;
        if (symbol == 16) {
            if (i == 0)
                return false;
            value = lengths[i - 1];
            repeat = 3 + int(reader.Take(2));
        } else if (symbol == 17) {
            repeat = 3 + int(reader.Take(3));
        } else {
            repeat = 11 + int(reader.Take(7));
        }
        if (i + repeat > total)
            return false;
        std::fill(lengths + i, lengths + i + repeat, value);
        i += repeat;
    }
    return literals.Build(lengths, literalCount) && distances.Build(lengths + literalCount, distanceCount);
}

} // namespace

uint32_t Adler32(const uint8_t* data, std::size_t size)
{
    return libdeflate_adler32(1, data, size);
}

uint32_t CombineAdler32(uint32_t first, uint32_t second, std::size_t secondLength)
{
    constexpr uint32_t Base = 65521;
    const uint32_t rem = uint32_t(secondLength % Base);
    uint32_t a = (first & 0xFFFF) + (second & 0xFFFF) + Base - 1;
    uint32_t b = uint32_t((uint64_t(rem) * (first & 0xFFFF)) % Base) + (first >> 16) + (second >> 16) + Base - rem;
    a = a >= Base ? a - Base : a;
    a = a >= Base ? a - Base : a;
    b = b >= 2 * Base ? b - 2 * Base : b;
    b = b >= Base ? b - Base : b;
    return a | (b << 16);
}

bool ScanDeflate(const uint8_t* data, std::size_t size, DeflateLayout* layout)
{
    static const FixedTables fixed;
    BitReader reader(data, size);
    HuffmanTable literals;
    HuffmanTable distances;
    for (;;) {
        layout->lastHeaderBit = reader.Position();
        const bool final = reader.Take(1) != 0;
        const uint32_t type = reader.Take(2);
        if (type == 0) {
            reader.AlignToByte();
            const uint32_t length = reader.Take(16);
            if ((reader.Take(16) ^ 0xFFFFu) != length)
                return false;
            reader.Skip(uint64_t(length) * 8);
        } else if (type == 1 || type == 2) {
            if (type == 2 && !ReadDynamicTables(reader, literals, distances))
                return false;
            const HuffmanTable& lit = type == 1 ? fixed.literals : literals;
            const HuffmanTable& dist = type == 1 ? fixed.distances : distances;
            for (;;) {
                const int symbol = lit.Decode(reader);
                if (symbol < 256) {
                    if (symbol < 0 || reader.Overrun())
                        return false;
                    continue;
                }
                if (symbol == 256)
                    break;
                if (symbol > 285)
                    return false;
                reader.Skip(LengthExtraBits[symbol - 257]);
                const int distance = dist.Decode(reader);
                if (distance < 0 || distance > 29)
                    return false;
                reader.Skip(DistanceExtraBits[distance]);
                if (reader.Overrun())
                    return false;
            }
        } else {
            return false;
        }
        if (reader.Overrun())
            return false;
        if (final || reader.Position() == uint64_t(size) * 8) {
            layout->endBit = reader.Position();
            layout->final = final;
            return true;
        }
    }
}

struct BandDeflater::Stream
{
    libdeflate_compressor* compressor = nullptr;
    // A band handed over in pieces, joined: libdeflate takes its input whole.
    PageBuffer joined;
};

BandDeflater::BandDeflater(int level) : m_stream(std::make_unique<Stream>())
{
    m_stream->compressor = libdeflate_alloc_compressor(level > 0 ? level : CompressionLevel);
    if (m_stream->compressor == nullptr)
        throw std::bad_alloc();
}

BandDeflater::~BandDeflater()
{
    libdeflate_free_compressor(m_stream->compressor);
}

std::size_t BandDeflater::Bound(std::size_t size) const
{
    return libdeflate_deflate_compress_bound(m_stream->compressor, size) + SyncBytes;
}

std::size_t BandDeflater::Deflate(const uint8_t* data, std::size_t size, bool isLast, uint8_t* out, PngFailure* failure,
                                  uint64_t* syncBit)
{
    libdeflate_compressor* compressor = m_stream->compressor;
    std::size_t written =
        libdeflate_deflate_compress(compressor, data, size, out, libdeflate_deflate_compress_bound(compressor, size));
    if (written == 0) {
        *failure = PngFailure::CompressorRoom;
        return 0;
    }
    if (isLast)
        return written;
    DeflateLayout layout;
    if (!ScanDeflate(out, written, &layout) || !layout.final || (layout.endBit + 7) / 8 != written) {
        *failure = PngFailure::BandNotJoined;
        return 0;
    }
    out[layout.lastHeaderBit >> 3] &= uint8_t(~(1u << (layout.lastHeaderBit & 7)));
    // RFC 1951 §3.2.4: a non-final stored block of length 0; its 3 header bits and the padding after them are zeros,
    // whatever the room past the compressor's output held.
    if ((layout.endBit & 7) != 0)
        out[layout.endBit >> 3] &= uint8_t((1u << (layout.endBit & 7)) - 1);
    if (syncBit != nullptr)
        *syncBit = layout.endBit;
    written = std::size_t((layout.endBit + 3 + 7) / 8);
    for (std::size_t i = std::size_t((layout.endBit + 7) / 8); i < written; ++i)
        out[i] = 0;
    const uint8_t lengths[4] = {0x00, 0x00, 0xFF, 0xFF};
    std::memcpy(out + written, lengths, 4);
    return written + 4;
}

std::size_t BandDeflater::Deflate(const Pieces& pieces, std::size_t size, bool isLast, uint8_t* out,
                                  PngFailure* failure, uint64_t* syncBit)
{
    PageBuffer& joined = m_stream->joined;
    if (joined.size() < size)
        joined = PageBuffer(size);
    std::size_t taken = 0;
    while (taken < size) {
        const uint8_t* piece = nullptr;
        const std::size_t n = pieces(&piece);
        if (n == 0 || n > size - taken) {
            *failure = PngFailure::CompressorRoom;
            return 0;
        }
        std::memcpy(joined.data() + taken, piece, n);
        taken += n;
    }
    return Deflate(joined.data(), size, isLast, out, failure, syncBit);
}

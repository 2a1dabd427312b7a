#include "imageio/pngreader.h"

#include "imageio/pngunfilter.h"
#include "imaging/pagewarmer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// ISO/IEC 15948 (PNG) §5.2.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kSlack = kUnfilterSlack;
// Below this a thread to fault in the picture's pages costs more than it saves.
constexpr uint64_t kWarmFrom = uint64_t{8} << 20;

uint32_t BigEndian32(const uint8_t* p)
{
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

constexpr uint32_t ChunkType(const char (&name)[5])
{
    return (uint32_t(uint8_t(name[0])) << 24) | (uint32_t(uint8_t(name[1])) << 16) | (uint32_t(uint8_t(name[2])) << 8) |
           uint32_t(uint8_t(name[3]));
}

constexpr uint32_t kIHDR = ChunkType("IHDR");
constexpr uint32_t kPLTE = ChunkType("PLTE");
constexpr uint32_t kIDAT = ChunkType("IDAT");
constexpr uint32_t kIEND = ChunkType("IEND");
constexpr uint32_t kTRNS = ChunkType("tRNS");

bool IsLetter(uint8_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

struct Chunk
{
    uint32_t type = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

enum class Step { Ok, End, Damaged };

// The chunk at pos, its length, type and CRC checked (§5.3); pos then points past it.
Step NextChunk(const uint8_t* file, std::size_t size, std::size_t& pos, Chunk& chunk)
{
    if (size - pos < 12)
        return Step::Damaged;
    const uint32_t length = BigEndian32(file + pos);
    if (length > 0x7FFFFFFFu || size - pos - 12 < length)
        return Step::Damaged;
    const uint8_t* type = file + pos + 4;
    if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3]))
        return Step::Damaged;
    const uint32_t crc = libdeflate_crc32(0, type, std::size_t{length} + 4);
    if (crc != BigEndian32(type + 4 + length))
        return Step::Damaged;
    chunk.type = BigEndian32(type);
    chunk.data = type + 4;
    chunk.length = length;
    pos += std::size_t{length} + 12;
    return Step::Ok;
}

int BitsPerPixel(const PngHeader& h)
{
    static constexpr int channels[] = {1, 0, 3, 1, 2, 0, 4};
    return h.colourType <= 6 ? channels[h.colourType] * h.bitDepth : 0;
}

// The combinations decoded here; the others, valid or not, are another reader's to judge.
bool Handled(const PngHeader& h)
{
    if (h.interlace != 0)
        return false;
    switch (h.colourType) {
    case 0:
    case 3:
        return h.bitDepth == 1 || h.bitDepth == 2 || h.bitDepth == 4 || h.bitDepth == 8;
    case 2:
    case 4:
    case 6:
        return h.bitDepth == 8;
    default:
        return false;
    }
}

// One row of unfiltered bytes into words; a palette or grey scale goes through table. Returns the OR of the words,
// whose top byte shows an index beyond the palette.
uint32_t ToWords(const PngHeader& h, const uint8_t* src, uint32_t* out, const std::array<uint32_t, 256>& table)
{
    const auto width = static_cast<std::size_t>(h.width);
    uint32_t seen = 0;
    switch (h.colourType) {
    case 2:
        ColourWordRow(src, out, width, 3);
        return 0;
    case 6:
        ColourWordRow(src, out, width, 4);
        return 0;
    case 4:
        for (std::size_t x = 0; x < width; ++x)
            out[x] = src[2 * x] * 0x010101u;
        return 0;
    default:
        break;
    }
    if (h.bitDepth == 8) {
        for (std::size_t x = 0; x < width; ++x)
            seen |= out[x] = table[src[x]];
        return seen;
    }
    const int depth = h.bitDepth;
    const unsigned mask = (1u << depth) - 1;
    const int perByte = 8 / depth;
    std::size_t x = 0;
    for (; x + perByte <= width; x += perByte) {
        const unsigned byte = src[x / perByte];
        for (int k = 0; k < perByte; ++k)
            seen |= out[x + k] = table[(byte >> (8 - depth * (k + 1))) & mask];
    }
    for (int k = 0; x < width; ++x, ++k)
        seen |= out[x] = table[(src[x / perByte] >> (8 - depth * (k + 1))) & mask];
    return seen;
}

struct DecompressorDeleter
{
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

PngReadResult WithStatus(PngReadResult& result, PngReadStatus status)
{
    result.status = status;
    result.picture = Picture();
    return std::move(result);
}

} // namespace

bool ReadPngHeader(const uint8_t* data, std::size_t size, PngHeader* header)
{
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0)
        return false;
    std::size_t pos = 8;
    Chunk chunk;
    if (NextChunk(data, size, pos, chunk) != Step::Ok || chunk.type != kIHDR || chunk.length != 13)
        return false;
    const uint32_t width = BigEndian32(chunk.data);
    const uint32_t height = BigEndian32(chunk.data + 4);
    // §11.2.2: both in 1 .. 2^31 - 1; compression and filter method 0.
    if (width == 0 || height == 0 || width > 0x7FFFFFFFu || height > 0x7FFFFFFFu || chunk.data[10] != 0 ||
        chunk.data[11] != 0)
        return false;
    header->width = static_cast<int32_t>(width);
    header->height = static_cast<int32_t>(height);
    header->bitDepth = chunk.data[8];
    header->colourType = chunk.data[9];
    header->interlace = chunk.data[12];
    return true;
}

PngReadResult ReadPng(const uint8_t* data, std::size_t size, uint64_t budgetBytes)
{
    PngReadResult result;
    PngHeader& h = result.header;
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0)
        return result;
    if (!ReadPngHeader(data, size, &h)) {
        // A signature followed by a cut or corrupted header is a damaged PNG; a well-formed but odd one is not ours.
        std::size_t pos = 8;
        Chunk chunk;
        if (NextChunk(data, size, pos, chunk) != Step::Ok)
            return WithStatus(result, PngReadStatus::Damaged);
        return result;
    }
    if (!Handled(h))
        return result;

    const uint64_t pixels = uint64_t(h.width) * uint64_t(h.height);
    const uint64_t rowBytes = (uint64_t(h.width) * uint64_t(BitsPerPixel(h)) + 7) / 8;
    const uint64_t rawBytes = (rowBytes + 1) * uint64_t(h.height);
    if (pixels * 4 > budgetBytes)
        return WithStatus(result, PngReadStatus::TooBig);

    // The chunks up to IEND, every CRC checked, before anything is allocated for the pixels.
    std::vector<Chunk> idat;
    std::size_t compressedBytes = 0;
    std::array<uint32_t, 256> table{};
    int paletteEntries = -1;
    bool idatEnded = false;
    std::size_t pos = 8 + 25;
    for (;;) {
        Chunk chunk;
        if (NextChunk(data, size, pos, chunk) != Step::Ok)
            return WithStatus(result, PngReadStatus::Damaged);
        if (chunk.type == kIEND)
            break;
        if (chunk.type == kIDAT) {
            if (idatEnded)
                return result;
            idat.push_back(chunk);
            compressedBytes += chunk.length;
            continue;
        }
        if (!idat.empty())
            idatEnded = true;
        if (chunk.type == kPLTE) {
            if (paletteEntries >= 0 || !idat.empty() || h.colourType == 0 || h.colourType == 4 ||
                chunk.length % 3 != 0 || chunk.length == 0 || chunk.length > 3 * 256)
                return result;
            paletteEntries = static_cast<int>(chunk.length / 3);
            if (h.colourType == 3 && paletteEntries > (1 << h.bitDepth))
                return result;
            for (int i = 0; i < paletteEntries; ++i) {
                const uint8_t* rgb = chunk.data + 3 * i;
                table[static_cast<std::size_t>(i)] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
            }
        } else if (chunk.type == kTRNS) {
            // Qt keeps a palette's colours under its transparency; colour keys it handles its own way.
            if (h.colourType != 3 || paletteEntries < 0 || !idat.empty())
                return result;
        } else if (chunk.type == kIHDR || (chunk.data[-4] & 0x20) == 0) {
            return result; // a second header or a critical chunk this reader does not know
        }
    }
    if (idat.empty())
        return WithStatus(result, PngReadStatus::Damaged);
    if (h.colourType == 3) {
        if (paletteEntries < 0)
            return result;
        // Marked, so that an index beyond the palette sends the file to another reader.
        for (int i = paletteEntries; i < 256; ++i)
            table[static_cast<std::size_t>(i)] = 0xFF000000u;
    } else if (h.colourType == 0) {
        const unsigned top = (1u << h.bitDepth) - 1;
        for (unsigned i = 0; i <= top; ++i)
            table[i] = (i * 255u / top) * 0x010101u;
    }
    // The inflated rows go to the tail of the picture's own words when they fit there with room to spare: each row's
    // words then end before the next row's bytes begin, and no second picture-sized buffer is taken.
    const uint64_t pictureBytes = pixels * 4;
    const uint64_t rawStride = rowBytes + 1;
    const bool rawInPicture =
        rawBytes + kSlack <= pictureBytes &&
        (uint64_t(h.height) - 1) * (4 * uint64_t(h.width) - std::min(rawStride, 4 * uint64_t(h.width))) <=
            pictureBytes - rawBytes - kSlack &&
        4 * uint64_t(h.width) >= rawStride;
    const uint64_t joinBytes = idat.size() > 1 ? compressedBytes : 0;
    if (pictureBytes + (rawInPicture ? 0 : rawBytes + kSlack) + joinBytes + 3 * (rowBytes + kSlack) > budgetBytes)
        return result;

    try {
        // Picture-sized scratch comes from the picture allocator too: its huge pages fault in several times faster.
        PixelWords joined;
        if (idat.size() > 1)
            joined.resize((compressedBytes + 3) / 4);

        // Unset at first: the rows fill every word below, and a failure before that discards the picture.
        result.picture = Picture::ForDecoding(h.width, h.height);
        PixelWords separate;
        uint8_t* raw = nullptr;
        if (rawInPicture) {
            raw = reinterpret_cast<uint8_t*>(result.picture.Words().data()) + (pictureBytes - rawBytes - kSlack);
        } else {
            separate.resize((rawBytes + kSlack + 3) / 4);
            raw = reinterpret_cast<uint8_t*>(separate.data());
        }
        // The kernel zeroes the fresh pages on another core while this one works: the joined data's from the end, to
        // meet the copy below halfway, then the inflated rows' pages in the order they fill, then the rest.
        PageWarmer warmer;
        if (pictureBytes >= kWarmFrom) {
            auto* words = reinterpret_cast<uint8_t*>(result.picture.Words().data());
            const std::size_t rest = rawInPicture ? std::size_t(pictureBytes - rawBytes - kSlack) : pictureBytes;
            warmer.Start({{joined.data(), joined.size() * 4, true},
                          {raw, std::size_t(rawBytes + kSlack), false},
                          {words, rest, false}});
        }
        // The warmer is done with the picture before a failure frees it.
        const auto refuse = [&](PngReadStatus status) {
            warmer.Stop();
            return WithStatus(result, status);
        };
        std::memset(raw + rawBytes, 0, kSlack);
        const uint8_t* compressed = idat.front().data;
        if (idat.size() > 1) {
            auto* to = reinterpret_cast<uint8_t*>(joined.data());
            for (const Chunk& chunk : idat) {
                std::memcpy(to, chunk.data, chunk.length);
                to += chunk.length;
            }
            compressed = reinterpret_cast<const uint8_t*>(joined.data());
        }
        const std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> inflater(libdeflate_alloc_decompressor());
        if (!inflater)
            return refuse(PngReadStatus::OutOfMemory);
        std::size_t usedIn = 0;
        std::size_t producedOut = 0;
        const libdeflate_result inflated = libdeflate_zlib_decompress_ex(inflater.get(), compressed, compressedBytes,
                                                                         raw, rawBytes, &usedIn, &producedOut);
        // Exactly the image data the header promises, from exactly the data the IDAT chunks hold.
        if (inflated != LIBDEFLATE_SUCCESS || producedOut != rawBytes || usedIn != compressedBytes)
            return refuse(PngReadStatus::Damaged);

        // Rows are unfiltered in two small buffers of their own, the one above kept for the next row.
        std::vector<uint8_t> rows(2 * (rowBytes + kSlack), 0);
        uint8_t* prior = rows.data();
        uint8_t* current = rows.data() + rowBytes + kSlack;
        const std::size_t bpp = std::max(1, BitsPerPixel(h) / 8);
        uint32_t seen = 0;
        const bool colourWords = HasColourWordRows() && h.bitDepth == 8 && (h.colourType == 2 || h.colourType == 6);
        // 8-bit RGB and RGBA rows go straight into words, the row above read back from the picture.
        const std::vector<uint32_t> zeros(colourWords ? std::size_t(h.width) : 0, 0);
        const uint32_t* above = zeros.data();
        for (int32_t y = 0; y < h.height; ++y) {
            const uint8_t* line = raw + std::size_t(y) * rawStride;
            const int filter = line[0];
            if (filter > 4)
                return refuse(PngReadStatus::Damaged);
            // Copied first: the words of a row may reach into the bytes of the same row in the picture's tail.
            std::memcpy(current, line + 1, rowBytes);
            uint32_t* words = result.picture.ScanLine(y);
            if (colourWords) {
                UnfilterColourWordRow(filter, current, above, words, std::size_t(h.width), bpp);
                above = words;
                continue;
            }
            UnfilterRow(filter, current, prior, rowBytes, bpp);
            seen |= ToWords(h, current, words, table);
            std::swap(prior, current);
        }
        if ((seen & 0xFF000000u) != 0)
            return refuse(PngReadStatus::NotHandled);
    } catch (const std::bad_alloc&) {
        return WithStatus(result, PngReadStatus::OutOfMemory);
    }
    result.status = PngReadStatus::Decoded;
    return result;
}

#include "imageio/pngreader.h"

#include "imageio/byteorder.h"
#include "imageio/inflater.h"
#include "imageio/pngencoder.h"
#include "imageio/pnginflate.h"
#include "imageio/pngunfilter.h"
#include "imaging/pagewarmer.h"

#include <libdeflate.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <thread>
#include <vector>

namespace {

// ISO/IEC 15948 (PNG) §5.2.
constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t kSlack = kUnfilterSlack;
// Below this a thread to fault in the picture's pages costs more than it saves.
constexpr uint64_t kWarmFrom = uint64_t{8} << 20;
// Marks a palette index without a colour in the table of colours.
constexpr uint32_t kNoColour = 0xFF000000u;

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

bool HasSignature(const uint8_t* data, std::size_t size)
{
    return size >= 8 && std::memcmp(data, kSignature, 8) == 0;
}

// The file's bytes so far: all of them, or those read in yet while the rest is read as the chunks need it.
struct In
{
    const uint8_t* data = nullptr;
    std::size_t size = 0;
    PngFileReader* more = nullptr;

    // At least want bytes unless the file ends first.
    void Need(std::size_t want)
    {
        if (more != nullptr && size < want)
            size = more->ReadUpTo(want);
    }
};

struct Chunk
{
    uint32_t type = 0;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// The chunk at pos, its length, type and CRC checked (§5.3); pos then points past it.
bool NextChunk(const uint8_t* file, std::size_t size, std::size_t& pos, Chunk& chunk)
{
    if (size - pos < 12)
        return false;
    const uint32_t length = BigEndian32(file + pos);
    if (length > 0x7FFFFFFFu || size - pos - 12 < length)
        return false;
    const uint8_t* type = file + pos + 4;
    if (!IsLetter(type[0]) || !IsLetter(type[1]) || !IsLetter(type[2]) || !IsLetter(type[3]))
        return false;
    const uint32_t crc = libdeflate_crc32(0, type, std::size_t{length} + 4);
    if (crc != BigEndian32(type + 4 + length))
        return false;
    chunk.type = BigEndian32(type);
    chunk.data = type + 4;
    chunk.length = length;
    pos += std::size_t{length} + 12;
    return true;
}

int Channels(int colourType)
{
    static constexpr int channels[] = {1, 0, 3, 1, 2, 0, 4};
    return colourType >= 0 && colourType <= 6 ? channels[colourType] : 0;
}

// §11.2.2: the bit depths each colour type allows, and interlace methods 0 and 1.
bool ValidHeader(const PngHeader& h)
{
    if (h.interlace > 1)
        return false;
    switch (h.colourType) {
    case 0:
        return h.bitDepth == 1 || h.bitDepth == 2 || h.bitDepth == 4 || h.bitDepth == 8 || h.bitDepth == 16;
    case 3:
        return h.bitDepth == 1 || h.bitDepth == 2 || h.bitDepth == 4 || h.bitDepth == 8;
    case 2:
    case 4:
    case 6:
        return h.bitDepth == 8 || h.bitDepth == 16;
    default:
        return false;
    }
}

// A pass of the image data: every dx-th pixel from x0 in every dy-th row from y0 (§8.2).
struct Pass
{
    int32_t x0, y0, dx, dy;

    int32_t Columns(int32_t width) const { return width > x0 ? (width - x0 + dx - 1) / dx : 0; }
    int32_t Rows(int32_t height) const { return height > y0 ? (height - y0 + dy - 1) / dy : 0; }
};

constexpr Pass kWholePicture[1] = {{0, 0, 1, 1}};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::pair<const Pass*, const Pass*> PassesOf(const PngHeader& h)
{
    if (h.interlace == 1)
        return {std::begin(kAdam7), std::end(kAdam7)};
    return {std::begin(kWholePicture), std::end(kWholePicture)};
}

// Sizes that may not fit in 64 bits with no budget to stop them first stay at the largest value instead.
uint64_t Add(uint64_t a, uint64_t b)
{
    uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

uint64_t Multiply(uint64_t a, uint64_t b)
{
    uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

uint64_t RowBytes(const PngHeader& h, uint64_t columns)
{
    return (columns * uint64_t(Channels(h.colourType) * h.bitDepth) + 7) / 8;
}

// 8-bit RGB and RGBA rows go straight into words.
bool ColourWords(const PngHeader& h)
{
    return h.interlace == 0 && h.bitDepth == 8 && (h.colourType == 2 || h.colourType == 6) && HasColourWordRows();
}

// The most threads the unfilter of a picture not interlaced may use, whatever the processor.
int UnfilterThreads(const PngHeader& h)
{
    return h.interlace == 0 ? UnfilterThreadsFor(std::size_t(h.width), std::size_t(h.height)) : 1;
}

// Phase 1, the chunks: what they tell beside the header, every CRC checked, before anything is allocated for the
// pixels.
struct Chunks
{
    std::vector<Chunk> idat;
    std::size_t compressedBytes = 0;
    std::array<uint32_t, 256> table{}; // the colour of each palette index or grey level below 16 bits
    bool transparency = false;
};

// A tRNS chunk gives transparency that the working form drops; only whether it gives any is kept. One that breaks
// the format's rules for it is ignored, as decoders do.
bool GivesTransparency(const PngHeader& h, const Chunk& trns, int paletteEntries)
{
    switch (h.colourType) {
    case 0:
        return trns.length == 2;
    case 2:
        return trns.length == 6;
    case 3:
        return std::any_of(trns.data,
                           trns.data + std::min<uint32_t>(trns.length, uint32_t(std::max(paletteEntries, 0))),
                           [](uint8_t alpha) { return alpha != 255; });
    default:
        return false;
    }
}

// onIdat: each IDAT chunk as soon as it is checked, before the chunks after it are read.
template <class OnIdat> bool ReadChunks(In& in, const PngHeader& h, Chunks& out, OnIdat&& onIdat)
{
    int paletteEntries = -1;
    bool idatEnded = false;
    std::size_t pos = 8 + 25;
    for (;;) {
        Chunk chunk;
        in.Need(pos + 12);
        if (in.size - pos >= 12)
            in.Need(pos + 12 + BigEndian32(in.data + pos));
        if (!NextChunk(in.data, in.size, pos, chunk))
            return false;
        if (chunk.type == kIEND)
            break;
        if (chunk.type == kIDAT) {
            if (idatEnded)
                return false; // §5.6: the IDAT chunks follow each other
            out.idat.push_back(chunk);
            out.compressedBytes += chunk.length;
            onIdat(chunk);
            continue;
        }
        if (!out.idat.empty())
            idatEnded = true;
        if (chunk.type == kPLTE) {
            if (paletteEntries >= 0 || !out.idat.empty() || h.colourType == 0 || h.colourType == 4 ||
                chunk.length % 3 != 0 || chunk.length == 0 || chunk.length > 3 * 256)
                return false;
            // Entries beyond what the bit depth can index are never used.
            paletteEntries = static_cast<int>(chunk.length / 3);
            for (int i = 0; i < paletteEntries; ++i) {
                const uint8_t* rgb = chunk.data + 3 * i;
                out.table[static_cast<std::size_t>(i)] = (uint32_t{rgb[0]} << 16) | (uint32_t{rgb[1]} << 8) | rgb[2];
            }
        } else if (chunk.type == kTRNS) {
            if (out.idat.empty() && (h.colourType != 3 || paletteEntries >= 0))
                out.transparency = out.transparency || GivesTransparency(h, chunk, paletteEntries);
        } else if (chunk.type == kIHDR || (chunk.data[-4] & 0x20) == 0) {
            return false; // a second header, or a critical chunk a decoder must not pass over (§5.4)
        }
    }
    // No image data at all is no zlib stream either.
    if (out.compressedBytes == 0)
        return false;
    if (h.colourType == 3) {
        if (paletteEntries < 0)
            return false;
        for (int i = paletteEntries; i < 256; ++i)
            out.table[static_cast<std::size_t>(i)] = kNoColour;
    } else if (h.colourType == 0 && h.bitDepth <= 8) {
        const unsigned top = (1u << h.bitDepth) - 1;
        for (unsigned i = 0; i <= top; ++i)
            out.table[i] = (i * 255u / top) * 0x010101u;
    }
    out.transparency = out.transparency || h.colourType == 4 || h.colourType == 6;
    return true;
}

// Phase 2, the buffers: where the inflated rows go and what the decode takes beside the picture.
struct Buffers
{
    uint64_t rawBytes = 0; // the filtered rows of every pass with their filter bytes
    uint64_t rowBytes = 0; // the longest row
    bool rawInPicture = false;
    uint64_t readerBytes = 0;
};

Buffers PlanBuffers(const PngHeader& h, std::size_t idatChunks, uint64_t idatBytes, bool inPlace)
{
    Buffers plan;
    const auto [first, last] = PassesOf(h);
    for (const Pass* pass = first; pass != last; ++pass) {
        const int32_t columns = pass->Columns(h.width);
        const int32_t rows = pass->Rows(h.height);
        if (columns > 0 && rows > 0)
            plan.rawBytes = Add(plan.rawBytes, Multiply(RowBytes(h, uint64_t(columns)) + 1, uint64_t(rows)));
    }
    plan.rowBytes = RowBytes(h, uint64_t(h.width));
    // The inflated rows of a picture not interlaced go to the tail of its own words when they fit there with room
    // to spare: each row's words then end before the next row's bytes begin, and no second picture-sized buffer is
    // taken. An interlaced picture's passes write rows all over it.
    const uint64_t pictureBytes = uint64_t(h.width) * uint64_t(h.height) * 4;
    const uint64_t rawStride = plan.rowBytes + 1;
    const uint64_t wordsStride = 4 * uint64_t(h.width);
    plan.rawInPicture = h.interlace == 0 && pictureBytes >= kSlack && plan.rawBytes <= pictureBytes - kSlack &&
                        wordsStride >= rawStride &&
                        (uint64_t(h.height) - 1) * (wordsStride - rawStride) <= pictureBytes - plan.rawBytes - kSlack;
    const uint64_t joinBytes = idatChunks > 1 && !inPlace ? idatBytes : 0;
    // Two rows being unfiltered, and a row of words: zeros above the first row, or one row of a pass; more rows on
    // more threads.
    const uint64_t rowsBytes = std::max(
        2 * (plan.rowBytes + kSlack) + wordsStride + kSlack,
        UnfilterPictureBytes(std::size_t(plan.rowBytes), std::size_t(h.width), ColourWords(h), UnfilterThreads(h)));
    plan.readerBytes = Add(Add(plan.rawInPicture ? 0 : Add(plan.rawBytes, kSlack), joinBytes), rowsBytes);
    return plan;
}

enum class Outcome { Done, Damaged, OutOfMemory };

// Phase 3, inflate: exactly the image data the header promises, from exactly the data the IDAT chunks hold. joined:
// room for them all, or the file's own bytes (file) to join them in where the first one begins.
Outcome Inflate(const Chunks& chunks, uint8_t* joined, uint8_t* file, const uint8_t* data, uint8_t* raw,
                uint64_t rawBytes)
{
    const uint8_t* compressed = chunks.idat.front().data;
    if (chunks.idat.size() > 1) {
        // In place, each chunk's data moves down over the chunk headers and CRCs before it, all checked by now.
        uint8_t* to = file != nullptr ? file + (compressed - data) : joined;
        compressed = to;
        for (const Chunk& chunk : chunks.idat) {
            if (file != nullptr)
                std::memmove(to, file + (chunk.data - data), chunk.length);
            else
                std::memcpy(to, chunk.data, chunk.length);
            to += chunk.length;
        }
    }
    const Decompressor inflater(libdeflate_alloc_decompressor());
    if (!inflater)
        return Outcome::OutOfMemory;
    std::size_t usedIn = 0;
    std::size_t producedOut = 0;
    const libdeflate_result inflated = libdeflate_zlib_decompress_ex(inflater.get(), compressed, chunks.compressedBytes,
                                                                     raw, std::size_t(rawBytes), &usedIn, &producedOut);
    if (inflated != LIBDEFLATE_SUCCESS || producedOut != rawBytes || usedIn != chunks.compressedBytes)
        return Outcome::Damaged;
    return Outcome::Done;
}

// §13.12: a 16-bit sample to the nearest 8-bit one, v * 255 / 65535 rounded.
uint32_t Sample8(const uint8_t* p)
{
    const uint32_t v = (uint32_t{p[0]} << 8) | p[1];
    return (v * 255 + 32767) / 65535;
}

uint32_t Rgb16Word(const uint8_t* p)
{
    return (Sample8(p) << 16) | (Sample8(p + 2) << 8) | Sample8(p + 4);
}

// Phase 5, expand: one row of unfiltered samples into words, the colours as stored and alpha left out. Returns the
// OR of the words, whose top byte shows a palette index without a colour.
uint32_t Expand(const PngHeader& h, const std::array<uint32_t, 256>& table, const uint8_t* src, uint32_t* out,
                std::size_t columns)
{
    if (h.bitDepth == 16) {
        const std::size_t step = 2 * std::size_t(Channels(h.colourType));
        if (h.colourType == 2 || h.colourType == 6) {
            for (std::size_t x = 0; x < columns; ++x)
                out[x] = Rgb16Word(src + step * x);
        } else {
            for (std::size_t x = 0; x < columns; ++x)
                out[x] = Sample8(src + step * x) * 0x010101u;
        }
        return 0;
    }
    switch (h.colourType) {
    case 2:
        ColourWordRow(src, out, columns, 3);
        return 0;
    case 6:
        ColourWordRow(src, out, columns, 4);
        return 0;
    case 4:
        for (std::size_t x = 0; x < columns; ++x)
            out[x] = src[2 * x] * 0x010101u;
        return 0;
    default:
        break;
    }
    uint32_t seen = 0;
    if (h.bitDepth == 8) {
        for (std::size_t x = 0; x < columns; ++x)
            seen |= out[x] = table[src[x]];
        return seen;
    }
    const int depth = h.bitDepth;
    const unsigned mask = (1u << depth) - 1;
    const std::size_t perByte = std::size_t(8 / depth);
    std::size_t x = 0;
    for (; x + perByte <= columns; x += perByte) {
        const unsigned byte = src[x / perByte];
        for (std::size_t k = 0; k < perByte; ++k)
            seen |= out[x + k] = table[(byte >> (8 - depth * int(k + 1))) & mask];
    }
    for (int k = 0; x < columns; ++x, ++k)
        seen |= out[x] = table[(src[x / perByte] >> (8 - depth * (k + 1))) & mask];
    return seen;
}

// Phase 4, unfilter, with phase 5 for each row: the passes' rows in turn, each from the row above in its pass; a
// picture not interlaced on several threads where it is large enough.
class RowDecoder
{
public:
    RowDecoder(const PngHeader& h, const Chunks& chunks, const Buffers& plan, Picture& picture)
        : m_h(h), m_chunks(chunks), m_picture(picture),
          m_bpp(std::max<std::size_t>(1, Channels(h.colourType) * h.bitDepth / 8)), m_rowBytes(plan.rowBytes),
          m_rowSpace(plan.rowBytes + kSlack)
    {
    }

    bool Run(const uint8_t* raw)
    {
        if (m_h.interlace == 0)
            return Whole(raw);
        m_rows.assign(2 * m_rowSpace, 0);
        m_words.assign(std::size_t(m_h.width) + kSlack / 4, 0);
        const auto [first, last] = PassesOf(m_h);
        for (const Pass* pass = first; pass != last; ++pass) {
            const int32_t columns = pass->Columns(m_h.width);
            const int32_t rows = pass->Rows(m_h.height);
            if (columns == 0 || rows == 0)
                continue; // an empty pass has no rows at all, not even their filter bytes
            const std::size_t rowBytes = std::size_t(RowBytes(m_h, uint64_t(columns)));
            if (!Rows(*pass, columns, rows, raw, rowBytes))
                return false;
            raw += (rowBytes + 1) * std::size_t(rows);
        }
        return (m_seen & kNoColour) == 0; // an index beyond the palette (§11.2.3)
    }

private:
    bool Whole(const uint8_t* raw)
    {
        FilteredRows rows;
        rows.raw = raw;
        rows.rowBytes = m_rowBytes;
        rows.bpp = m_bpp;
        rows.width = std::size_t(m_h.width);
        rows.height = std::size_t(m_h.height);
        rows.words = m_picture.Words().data();
        rows.colourWords = ColourWords(m_h);
        rows.expand = [this](std::size_t, const uint8_t* bytes, uint32_t* words) {
            return Expand(m_h, m_chunks.table, bytes, words, std::size_t(m_h.width));
        };
        const int threads = std::min(UnfilterThreads(m_h), std::max(1, int(std::thread::hardware_concurrency())));
        uint32_t seen = 0;
        if (!UnfilterPicture(rows, threads, &seen))
            return false;
        return (seen & kNoColour) == 0; // an index beyond the palette (§11.2.3)
    }

    bool Rows(const Pass& pass, int32_t columns, int32_t rows, const uint8_t* raw, std::size_t rowBytes)
    {
        uint8_t* prior = m_rows.data();
        uint8_t* current = m_rows.data() + m_rowSpace;
        std::memset(prior, 0, m_rowSpace); // above a pass's first row
        const bool whole = pass.dx == 1;
        for (int32_t r = 0; r < rows; ++r) {
            const uint8_t* line = raw + std::size_t(r) * (rowBytes + 1);
            if (line[0] > 4)
                return false;
            std::memcpy(current, line + 1, rowBytes);
            UnfilterRow(line[0], current, prior, rowBytes, m_bpp);
            uint32_t* picture = m_picture.ScanLine(pass.y0 + r * pass.dy);
            if (whole) {
                m_seen |= Expand(m_h, m_chunks.table, current, picture, std::size_t(columns));
            } else {
                m_seen |= Expand(m_h, m_chunks.table, current, m_words.data(), std::size_t(columns));
                for (int32_t i = 0; i < columns; ++i)
                    picture[pass.x0 + i * pass.dx] = m_words[std::size_t(i)];
            }
            std::swap(prior, current);
        }
        return true;
    }

    const PngHeader& m_h;
    const Chunks& m_chunks;
    Picture& m_picture;
    const std::size_t m_bpp;
    const std::size_t m_rowBytes;
    const std::size_t m_rowSpace;
    std::vector<uint8_t> m_rows;   // the row being unfiltered and the one above it
    std::vector<uint32_t> m_words; // a pass's row before it is spread
    uint32_t m_seen = 0;
};

PngReadResult WithStatus(PngReadResult& result, PngReadStatus status)
{
    result.status = status;
    result.picture = Picture();
    return std::move(result);
}

// The signature, a whole header that the format allows, and every chunk to IEND.
PngReadStatus ReadHead(const uint8_t* data, std::size_t size, PngHeader& h)
{
    if (!HasSignature(data, size))
        return PngReadStatus::NotPng;
    if (!ReadPngHeader(data, size, &h) || !ValidHeader(h))
        return PngReadStatus::Damaged;
    return PngReadStatus::Decoded;
}

} // namespace

bool ReadPngHeader(const uint8_t* data, std::size_t size, PngHeader* header)
{
    if (!HasSignature(data, size))
        return false;
    std::size_t pos = 8;
    Chunk chunk;
    if (!NextChunk(data, size, pos, chunk) || chunk.type != kIHDR || chunk.length != 13)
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

PngReadStatus CheckPngChunks(const uint8_t* data, std::size_t size, PngHeader* header)
{
    if (const PngReadStatus head = ReadHead(data, size, *header); head != PngReadStatus::Decoded)
        return head;
    Chunks chunks;
    In in{data, size, nullptr};
    return ReadChunks(in, *header, chunks, [](const Chunk&) {}) ? PngReadStatus::Decoded : PngReadStatus::Damaged;
}

namespace {

// The picture whose room holds the file's fileBytes, its rows to be inflated from rawAt on.
struct Room
{
    Picture* picture = nullptr;
    uint64_t rawAt = 0;
    std::size_t fileBytes = 0;
};

// The buffers of one decode beside the picture, and the threads working on them and on the picture.
struct Work
{
    PixelWords joined;
    PixelWords separate;
    uint8_t* raw = nullptr;
    PageWarmer warmer;
    std::optional<PngPieceInflater> pieces;
    std::size_t piecesAdded = 0;
    bool ready = false;
    bool outOfMemory = false;

    // Before the picture goes.
    void Stop()
    {
        pieces.reset();
        warmer.Stop();
    }

    // Throws std::bad_alloc.
    void Prepare(const PngHeader& h, const Chunks& chunks, const Buffers& plan, bool inPlace, const Room& room,
                 Picture& picture)
    {
        const uint64_t pictureBytes = uint64_t(h.width) * uint64_t(h.height) * 4;
        // Picture-sized scratch comes from the picture allocator too: its huge pages fault in several times faster.
        if (chunks.idat.size() > 1 && !inPlace)
            joined.resize((chunks.compressedBytes + 3) / 4);
        // Unset at first: the rows of every pass together fill every word, and a failure discards the picture.
        picture = room.picture != nullptr ? std::move(*room.picture) : Picture::ForDecoding(h.width, h.height);
        // The file's own bytes are faulted in by the reads; the rest of the room is not.
        const std::size_t fileEnd =
            room.picture != nullptr ? std::size_t(std::min<uint64_t>(room.fileBytes, pictureBytes)) : 0;
        if (room.picture != nullptr) {
            raw = picture.Room() + room.rawAt;
        } else if (plan.rawInPicture) {
            raw = reinterpret_cast<uint8_t*>(picture.Words().data()) + (pictureBytes - plan.rawBytes - kSlack);
        } else {
            separate.resize(std::size_t((plan.rawBytes + kSlack + 3) / 4));
            raw = reinterpret_cast<uint8_t*>(separate.data());
        }
        ready = true;
        std::memset(raw + plan.rawBytes, 0, kSlack);
        // The kernel zeroes the fresh pages on another core while this one works: the joined data's from the end, to
        // meet the copy halfway, then the inflated rows' pages in the order they fill, then the rest.
        if (pictureBytes >= kWarmFrom) {
            auto* words = reinterpret_cast<uint8_t*>(picture.Words().data()) + fileEnd;
            const std::size_t rest =
                (room.picture != nullptr ? std::size_t(std::clamp<uint64_t>(room.rawAt, fileEnd, pictureBytes))
                 : plan.rawInPicture     ? std::size_t(pictureBytes - plan.rawBytes - kSlack)
                                         : std::size_t(pictureBytes)) -
                fileEnd;
            (void)warmer.Start({{joined.data(), joined.size() * 4, true},
                                {raw, std::size_t(plan.rawBytes + kSlack), false},
                                {words, rest, false}});
        }
    }

    // An IDAT chunk of the file's own bytes, checked: inflated on a worker while the chunks after it are read.
    void Take(const PngHeader& h, const Chunks& chunks, const Buffers& plan, const Room& room, Picture& picture,
              uint8_t* data, std::size_t fileBytes)
    {
        if (outOfMemory)
            return;
        try {
            if (!ready) {
                Prepare(h, chunks, plan, true, room, picture);
                pieces.emplace(raw, plan.rawBytes);
            }
        } catch (const std::bad_alloc&) {
            Stop();
            // A room holds the file's bytes, still being read; the failure discards it after the last chunk.
            if (room.picture == nullptr)
                picture = Picture();
            separate = PixelWords();
            ready = false;
            outOfMemory = true;
            return;
        }
        if (!pieces)
            return;
        if (!pieces->Add({data, chunks.idat.back().length})) {
            pieces.reset(); // inflated whole once every chunk is in
            return;
        }
        // Once the first piece is known to end where a band of ours ends: as many workers as there will be pieces,
        // if the rest are as long as it, up to a core each beside the calling thread.
        if (++piecesAdded == 2) {
            const uint64_t pieceCount = fileBytes / std::max<uint64_t>(chunks.idat.front().length, 1);
            const int cores = std::clamp(AllowedCores() - 1, 1, 63);
            (void)pieces->Start(int(std::clamp<uint64_t>(pieceCount, 1, uint64_t(cores))));
        }
    }
};

// file: the same bytes as in's when they may be overwritten, else nullptr.
PngReadResult Read(In in, uint64_t budgetBytes, uint8_t* file, const Room& room = {})
{
    PngReadResult result;
    PngHeader& h = result.header;
    in.Need(8 + 25);
    if (const PngReadStatus head = ReadHead(in.data, in.size, h); head != PngReadStatus::Decoded)
        return WithStatus(result, head);
    const uint64_t pictureBytes = uint64_t(h.width) * uint64_t(h.height) * 4;
    if (pictureBytes > budgetBytes)
        return WithStatus(result, PngReadStatus::TooBig);

    // In the file's own bytes the reader's buffers depend on the header alone: they are taken at the first IDAT
    // chunk, and each chunk is inflated while the rest of the file is read and checked.
    const bool inPlace = file != nullptr;
    const Buffers early = PlanBuffers(h, 0, 0, true);
    const bool apart = inPlace && early.readerBytes <= budgetBytes - pictureBytes;
    // Unknown while a file of no known size is read: as large as any.
    const std::size_t fileBytes = room.picture != nullptr ? room.fileBytes : in.more != nullptr ? SIZE_MAX : in.size;
    Work work;
    const auto refuse = [&](PngReadStatus status) {
        work.Stop(); // done with the picture before a failure frees it
        return WithStatus(result, status);
    };
    Chunks chunks;
    const bool whole = ReadChunks(in, h, chunks, [&](const Chunk& chunk) {
        if (apart)
            work.Take(h, chunks, early, room, result.picture, file + (chunk.data - in.data), fileBytes);
    });
    if (!whole)
        return refuse(PngReadStatus::Damaged);
    result.transparency = chunks.transparency;
    const Buffers plan = PlanBuffers(h, chunks.idat.size(), chunks.compressedBytes, inPlace);
    result.readerBytes = plan.readerBytes;
    if (plan.readerBytes > budgetBytes - pictureBytes)
        return refuse(PngReadStatus::TooBig);
    if (work.outOfMemory)
        return refuse(PngReadStatus::OutOfMemory);

    try {
        if (!work.ready)
            work.Prepare(h, chunks, plan, inPlace, room, result.picture);
        if (work.pieces) {
            result.inflatedPieces = work.pieces->Finish();
            work.pieces.reset();
        }
        if (result.inflatedPieces == 0) {
            switch (Inflate(chunks, reinterpret_cast<uint8_t*>(work.joined.data()), file, in.data, work.raw,
                            plan.rawBytes)) {
            case Outcome::Done:
                break;
            case Outcome::Damaged:
                return refuse(PngReadStatus::Damaged);
            case Outcome::OutOfMemory:
                return refuse(PngReadStatus::OutOfMemory);
            }
        }
        RowDecoder rows(h, chunks, plan, result.picture);
        if (!rows.Run(work.raw))
            return refuse(PngReadStatus::Damaged);
        work.Stop();
        result.picture.EndDecoding();
    } catch (const std::bad_alloc&) {
        return refuse(PngReadStatus::OutOfMemory);
    }
    result.status = PngReadStatus::Decoded;
    return result;
}

} // namespace

uint64_t PngReaderBytes(const PngHeader& header, std::size_t idatChunks, uint64_t idatBytes, bool inPlace)
{
    return PlanBuffers(header, idatChunks, idatBytes, inPlace).readerBytes;
}

PngReadResult ReadPng(const uint8_t* data, std::size_t size, uint64_t budgetBytes)
{
    return Read({data, size, nullptr}, budgetBytes, nullptr);
}

PngReadResult ReadPngInPlace(uint8_t* data, std::size_t size, uint64_t budgetBytes)
{
    return Read({data, size, nullptr}, budgetBytes, data);
}

PngReadResult ReadPngWhileReading(uint8_t* data, std::size_t have, PngFileReader& more, uint64_t budgetBytes)
{
    return Read({data, have, &more}, budgetBytes, data);
}

namespace {

std::size_t ReadUpTo(const PngFileRead& read, uint8_t* to, std::size_t size)
{
    std::size_t done = 0;
    for (std::size_t n = 1; done < size && n > 0; done += n)
        n = read(to + done, size - done);
    return done;
}

} // namespace

std::optional<PngReadResult> ReadPngFile(const PngFileRead& read, uint64_t fileSize, uint64_t budgetBytes)
{
    constexpr std::size_t headBytes = 8 + 25;
    uint8_t head[headBytes];
    PngHeader h;
    if (fileSize < headBytes || fileSize > SIZE_MAX / 4 || ReadUpTo(read, head, headBytes) != headBytes ||
        ReadHead(head, headBytes, h) != PngReadStatus::Decoded)
        return std::nullopt;
    const uint64_t pictureBytes = uint64_t(h.width) * uint64_t(h.height) * 4;
    if (pictureBytes > budgetBytes)
        return std::nullopt;
    // Behind the file's bytes, and where the rows go in the picture's own words when that is further on: each row's
    // words then still end before the next row's bytes begin. Rows that do not fit there go behind the words.
    const Buffers plan = PlanBuffers(h, 1, 0, true);
    const uint64_t fileEnd = (fileSize + 63) & ~uint64_t{63};
    const uint64_t rawAt = std::max(plan.rawInPicture ? pictureBytes - plan.rawBytes - kSlack : pictureBytes, fileEnd);
    try {
        Picture picture = Picture::ForDecodingWithRoom(h.width, h.height, std::size_t(rawAt + plan.rawBytes + kSlack));
        uint8_t* data = picture.Room();
        std::memcpy(data, head, headBytes);
        // Read whole before the bands are inflated: on a loaded machine the workers slowed the reads more than the
        // overlap gained (bench read_own_png_24MP_photo).
        const std::size_t size = headBytes + ReadUpTo(read, data + headBytes, std::size_t(fileSize) - headBytes);
        return Read({data, size, nullptr}, budgetBytes, data, {&picture, rawAt, size});
    } catch (const std::bad_alloc&) {
        PngReadResult result;
        result.header = h;
        return WithStatus(result, PngReadStatus::OutOfMemory);
    }
}

#include "imageio/pngwriter.h"

#include <QFileDevice>
#include <QIODevice>

#include <libdeflate.h>
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// The cores this process may run on: taskset and container limits make them fewer than the machine has.
int AllowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Level 6 is libdeflate's lazy matcher: below it, decoded-JPEG pictures come out several per cent larger than
// Qt's files; above it, time grows much faster than the gain.
constexpr int CompressionLevel = 6;

// Each band is deflated on its own and starts with an empty window, so bands must be long enough for that loss to
// vanish, and numerous enough to keep every thread busy on a 12-megapixel picture.
constexpr std::size_t BandBytes = std::size_t(1) << 20;

// How many finished bands may wait for the sink, per thread: bounds memory when the device is slower than deflate.
constexpr int BandsAheadPerThread = 3;

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// RFC 1950 §2.2: deflate with a 32 KB window; FLEVEL 2 (default), FCHECK making the pair a multiple of 31.
constexpr uint8_t ZlibHeader[2] = {0x78, 0x9C};

void PutBigEndian32(uint8_t* at, uint32_t value)
{
    at[0] = uint8_t(value >> 24);
    at[1] = uint8_t(value >> 16);
    at[2] = uint8_t(value >> 8);
    at[3] = uint8_t(value);
}

// RFC 1950 §8.2 sums of the concatenation of two runs, from the sums of each and the length of the second.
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

// ---- Filtering: ISO/IEC 15948 (PNG) §9, filter method 0, 3 bytes per pixel ----

constexpr int FilterCount = 5;
constexpr std::size_t PixelBytes = 3;

void ToRgb(const uint32_t* words, int32_t width, uint8_t* rgb)
{
    for (int32_t x = 0; x < width; ++x) {
        const uint32_t w = words[x];
        rgb[0] = uint8_t(w >> 16);
        rgb[1] = uint8_t(w >> 8);
        rgb[2] = uint8_t(w);
        rgb += PixelBytes;
    }
}

// The filtered byte's size as a signed difference: the usual measure for choosing a row's filter.
inline uint8_t Cost(uint8_t v)
{
    return std::min(v, uint8_t(-v));
}

inline uint8_t PaethPredictor(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return uint8_t(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

// Short enough that a 32-bit sum of costs cannot overflow, which lets the loop vectorise.
constexpr std::size_t CostBlock = std::size_t(1) << 16;

// Writes the row filtered with predict(left, up, upLeft) and returns its cost; bytes of the first pixel have no
// left neighbours, which count as 0.
template <class Predict>
uint64_t FilterRow(const uint8_t* cur, const uint8_t* prev, std::size_t n, uint8_t* out, Predict predict)
{
    uint64_t cost = 0;
    const std::size_t head = std::min(n, PixelBytes);
    for (std::size_t i = 0; i < head; ++i) {
        out[i] = uint8_t(cur[i] - predict(0, prev[i], 0));
        cost += Cost(out[i]);
    }
    for (std::size_t start = head; start < n; start += CostBlock) {
        const std::size_t end = std::min(n, start + CostBlock);
        uint32_t partial = 0;
        for (std::size_t i = start; i < end; ++i) {
            const uint8_t v = uint8_t(cur[i] - predict(cur[i - PixelBytes], prev[i], prev[i - PixelBytes]));
            out[i] = v;
            partial += Cost(v);
        }
        cost += partial;
    }
    return cost;
}

// The filtering of one band: rows first .. first+count-1 into out, each as a filter-type byte and the row.
class BandFilter
{
public:
    explicit BandFilter(int32_t width)
        : m_width(width), m_stride(std::size_t(width) * PixelBytes), m_prev(m_stride), m_cur(m_stride),
          m_candidates(m_stride * FilterCount)
    {
    }

    void Filter(const Picture& picture, int32_t first, int32_t count, uint8_t* out)
    {
        if (first > 0)
            ToRgb(picture.ScanLine(first - 1), m_width, m_prev.data());
        else
            std::fill(m_prev.begin(), m_prev.end(), uint8_t(0));
        for (int32_t y = first; y < first + count; ++y) {
            ToRgb(picture.ScanLine(y), m_width, m_cur.data());
            FilterOneRow(out);
            out += m_stride + 1;
            m_prev.swap(m_cur);
        }
    }

private:
    void FilterOneRow(uint8_t* out)
    {
        const uint8_t* cur = m_cur.data();
        const uint8_t* prev = m_prev.data();
        const std::size_t n = m_stride;
        uint8_t* candidate[FilterCount];
        for (int f = 0; f < FilterCount; ++f)
            candidate[f] = m_candidates.data() + std::size_t(f) * n;
        const uint64_t cost[FilterCount] = {
            FilterRow(cur, prev, n, candidate[0], [](int, int, int) { return 0; }),
            FilterRow(cur, prev, n, candidate[1], [](int a, int, int) { return a; }),
            FilterRow(cur, prev, n, candidate[2], [](int, int b, int) { return b; }),
            FilterRow(cur, prev, n, candidate[3], [](int a, int b, int) { return (a + b) >> 1; }),
            FilterRow(cur, prev, n, candidate[4], [](int a, int b, int c) { return PaethPredictor(a, b, c); }),
        };
        int best = 0;
        for (int f = 1; f < FilterCount; ++f)
            if (cost[f] < cost[best])
                best = f;
        out[0] = uint8_t(best);
        std::memcpy(out + 1, candidate[best], n);
    }

    int32_t m_width;
    std::size_t m_stride;
    std::vector<uint8_t> m_prev;
    std::vector<uint8_t> m_cur;
    std::vector<uint8_t> m_candidates;
};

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

struct DeflateLayout
{
    uint64_t lastHeaderBit = 0; // where the final block's BFINAL bit is
    uint64_t endBit = 0;        // just past the final block's end-of-block code
};

// Walks a raw deflate stream block by block without producing its output.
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
        if (final) {
            layout->endBit = reader.Position();
            return true;
        }
    }
}

// ---- Bands ----

struct Band
{
    std::vector<uint8_t> chunk; // a whole IDAT chunk
    uint32_t adler = 1;
    std::size_t filteredSize = 0;
    std::string error;
    bool ready = false;
};

class BandEncoder
{
public:
    explicit BandEncoder(int32_t width)
        : m_filter(width), m_rowBytes(std::size_t(width) * PixelBytes + 1),
          m_compressor(libdeflate_alloc_compressor(CompressionLevel))
    {
        if (m_compressor == nullptr)
            throw std::bad_alloc();
    }
    ~BandEncoder() { libdeflate_free_compressor(m_compressor); }
    BandEncoder(const BandEncoder&) = delete;
    BandEncoder& operator=(const BandEncoder&) = delete;

    // The band as an IDAT chunk holding its part of the zlib stream: the first band opens the stream, every band
    // but the last ends on a byte boundary without closing it, so the parts join end to end (as zlib's sync flush
    // does).
    void Encode(const Picture& picture, int32_t first, int32_t count, bool isFirst, bool isLast, Band& band)
    {
        const std::size_t filteredSize = std::size_t(count) * m_rowBytes;
        m_filtered.resize(filteredSize);
        m_filter.Filter(picture, first, count, m_filtered.data());
        band.adler = libdeflate_adler32(1, m_filtered.data(), filteredSize);
        band.filteredSize = filteredSize;

        const std::size_t head = 8 + (isFirst ? sizeof ZlibHeader : 0);
        constexpr std::size_t SyncBytes = 5; // at most: the rest of a stored header's byte, LEN and NLEN
        const std::size_t bound = libdeflate_deflate_compress_bound(m_compressor, filteredSize);
        std::vector<uint8_t>& chunk = band.chunk;
        chunk.assign(head + bound + SyncBytes + 4, 0);
        if (isFirst)
            std::memcpy(chunk.data() + 8, ZlibHeader, sizeof ZlibHeader);
        uint8_t* deflated = chunk.data() + head;
        std::size_t size = libdeflate_deflate_compress(m_compressor, m_filtered.data(), filteredSize, deflated, bound);
        if (size == 0) {
            band.error = "the compressor had too little room";
            return;
        }
        if (!isLast) {
            DeflateLayout layout;
            if (!ScanDeflate(deflated, size, &layout) || (layout.endBit + 7) / 8 != size) {
                band.error = "the compressed band could not be joined to the next";
                return;
            }
            deflated[layout.lastHeaderBit >> 3] &= uint8_t(~(1u << (layout.lastHeaderBit & 7)));
            if ((layout.endBit & 7) != 0)
                deflated[layout.endBit >> 3] &= uint8_t((1u << (layout.endBit & 7)) - 1);
            // RFC 1951 §3.2.4: a non-final stored block of length 0; its 3 header bits are zeros.
            size = std::size_t((layout.endBit + 3 + 7) / 8);
            const uint8_t lengths[4] = {0x00, 0x00, 0xFF, 0xFF};
            std::memcpy(deflated + size, lengths, 4);
            size += 4;
        }
        const std::size_t dataSize = head - 8 + size;
        PutBigEndian32(chunk.data(), uint32_t(dataSize));
        std::memcpy(chunk.data() + 4, "IDAT", 4);
        PutBigEndian32(chunk.data() + 8 + dataSize, libdeflate_crc32(0, chunk.data() + 4, 4 + dataSize));
        chunk.resize(8 + dataSize + 4);
    }

private:
    BandFilter m_filter;
    std::size_t m_rowBytes;
    libdeflate_compressor* m_compressor;
    std::vector<uint8_t> m_filtered;
};

std::vector<uint8_t> Chunk(const char* type, const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> chunk(12 + size);
    PutBigEndian32(chunk.data(), uint32_t(size));
    std::memcpy(chunk.data() + 4, type, 4);
    if (size > 0)
        std::memcpy(chunk.data() + 8, data, size);
    PutBigEndian32(chunk.data() + 8 + size, libdeflate_crc32(0, chunk.data() + 4, 4 + size));
    return chunk;
}

bool Emit(const PngSink& sink, const std::vector<uint8_t>& bytes)
{
    return sink(bytes.data(), bytes.size());
}

std::string EncodeFailure(const std::exception& e)
{
    if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr)
        return "there is not enough memory";
    return e.what();
}

// Hands out bands to the workers and their results, in order, to the caller.
class BandQueue
{
public:
    BandQueue(int bandCount, int threads) : m_bands(std::size_t(bandCount)), m_ahead(threads * BandsAheadPerThread) {}

    // The next band to encode, or -1 when there is none or the work was stopped.
    int Take()
    {
        std::unique_lock lock(m_mutex);
        if (m_stopped || m_next >= int(m_bands.size()))
            return -1;
        const int k = m_next++;
        m_changed.wait(lock, [&] { return m_stopped || k < m_written + m_ahead; });
        return m_stopped ? -1 : k;
    }
    Band& At(int k) { return m_bands[std::size_t(k)]; }
    void Finish(int k)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bands[std::size_t(k)].ready = true;
        }
        m_changed.notify_all();
    }
    void WaitFor(int k)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_bands[std::size_t(k)].ready; });
    }
    void Written(int k)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_bands[std::size_t(k)] = Band{};
            m_written = k + 1;
        }
        m_changed.notify_all();
    }
    void Stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_stopped = true;
        }
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Band> m_bands;
    int m_next = 0;
    int m_written = 0;
    int m_ahead;
    bool m_stopped = false;
};

} // namespace

bool EncodePng(const Picture& picture, const PngSink& sink, std::string* error, const PngOptions& options)
{
    const auto fail = [&](std::string reason) {
        if (error != nullptr)
            *error = std::move(reason);
        return false;
    };
    const int32_t width = picture.Width();
    const int32_t height = picture.Height();
    if (width <= 0 || height <= 0)
        return fail("there is no picture to save");

    const std::size_t rowBytes = std::size_t(width) * PixelBytes + 1;
    const int32_t bandRows =
        options.bandRows > 0 ? options.bandRows : int32_t(std::clamp<std::size_t>(BandBytes / rowBytes, 1, 1 << 30));
    const int bandCount = int((int64_t(height) + bandRows - 1) / bandRows);
    int threads = options.threads > 0 ? options.threads : AllowedCores();
    threads = std::clamp(threads, 1, bandCount);

    uint8_t header[13];
    PutBigEndian32(header, uint32_t(width));
    PutBigEndian32(header + 4, uint32_t(height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // colour type 2: RGB, no palette, no alpha
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering with the five basic filters
    header[12] = 0; // no interlace
    if (!sink(Signature, sizeof Signature) || !Emit(sink, Chunk("IHDR", header, sizeof header)))
        return fail("the PNG data could not be written");

    BandQueue queue(bandCount, threads);
    const auto encodeBand = [&](BandEncoder& encoder, int k) {
        Band& band = queue.At(k);
        try {
            const int32_t first = k * bandRows;
            encoder.Encode(picture, first, std::min(bandRows, height - first), k == 0, k == bandCount - 1, band);
        } catch (const std::exception& e) {
            band.error = EncodeFailure(e);
        }
        queue.Finish(k);
    };

    std::string failure;
    uint32_t adler = 1;
    // Declared before the workers, so that they outlive them.
    std::vector<std::unique_ptr<BandEncoder>> encoders;
    std::vector<std::thread> workers;
    try {
        // Made here, so that running short of memory fails the save instead of a worker.
        for (int t = 0; t < threads; ++t)
            encoders.push_back(std::make_unique<BandEncoder>(width));
        if (threads > 1) {
            try {
                for (const std::unique_ptr<BandEncoder>& owned : encoders) {
                    BandEncoder* encoder = owned.get();
                    workers.emplace_back([&queue, &encodeBand, encoder] {
                        for (int k = queue.Take(); k >= 0; k = queue.Take())
                            encodeBand(*encoder, k);
                    });
                }
            } catch (const std::system_error&) {
                // Fewer threads than asked for: those running do all the work, or this one alone.
            }
        }
        for (int k = 0; k < bandCount; ++k) {
            if (workers.empty()) {
                if (queue.Take() != k) {
                    failure = "the bands came out of order";
                    break;
                }
                encodeBand(*encoders.front(), k);
            } else {
                queue.WaitFor(k);
            }
            const Band& band = queue.At(k);
            if (!band.error.empty()) {
                failure = band.error;
                break;
            }
            if (!Emit(sink, band.chunk)) {
                failure = "the PNG data could not be written";
                break;
            }
            adler = k == 0 ? band.adler : CombineAdler32(adler, band.adler, band.filteredSize);
            queue.Written(k);
        }
    } catch (const std::exception& e) {
        failure = EncodeFailure(e);
    }
    queue.Stop();
    for (std::thread& worker : workers)
        worker.join();
    if (!failure.empty())
        return fail(failure);

    uint8_t trailer[4];
    PutBigEndian32(trailer, adler);
    if (!Emit(sink, Chunk("IDAT", trailer, sizeof trailer)) || !Emit(sink, Chunk("IEND", nullptr, 0)))
        return fail("the PNG data could not be written");
    return true;
}

bool WritePng(const Picture& picture, QIODevice* device, QString* error, int threads)
{
    const auto fail = [&](const QString& reason) {
        if (error != nullptr)
            *error = reason;
        return false;
    };
    if (picture.IsEmpty())
        return fail(QStringLiteral("there is no picture to save"));
    if (device == nullptr || !device->isWritable())
        return fail(QStringLiteral("the PNG writer has no open device to write to"));

    bool deviceFailed = false;
    const PngSink sink = [&](const uint8_t* data, std::size_t size) {
        while (size > 0) {
            const qint64 written = device->write(reinterpret_cast<const char*>(data), qint64(size));
            if (written <= 0) {
                deviceFailed = true;
                return false;
            }
            data += written;
            size -= std::size_t(written);
        }
        return true;
    };
    PngOptions options;
    options.threads = threads;
    std::string reason;
    const bool encoded = EncodePng(picture, sink, &reason, options);
    if (deviceFailed)
        return fail(QStringLiteral("writing PNG failed (%1)").arg(device->errorString()));
    if (!encoded)
        return fail(QStringLiteral("writing PNG failed (%1)").arg(QString::fromStdString(reason)));
    // A file device buffers: a failed write may only show in its error state.
    if (auto* file = qobject_cast<QFileDevice*>(device); file != nullptr && file->error() != QFileDevice::NoError)
        return fail(QStringLiteral("writing PNG failed (%1)").arg(file->errorString()));
    return true;
}

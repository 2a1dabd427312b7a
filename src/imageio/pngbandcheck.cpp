#include "imageio/pngbandcheck.h"

#include "imageio/byteorder.h"
#include "imageio/pagebuffer.h"
#include "imageio/pngchunks.h"
#include "imageio/pngdeflate.h"
#include "imageio/pngfilter.h"
#include "imageio/pngunfilter.h"
#include "imaging/workerthreads.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

namespace {

constexpr uint32_t kColourMask = 0x00FFFFFFu;
// Bands read and waiting for a thread, beyond one a thread: the reading keeps ahead without holding the file.
constexpr int kBandsAhead = 2;
// A band's rows are inflated and compared this much at a time: each thread holds a piece, not a whole band.
constexpr std::size_t kPieceBytes = std::size_t(64) << 10;

// One band at a time: its chunk, its part of the stream inflated on its own, its rows against the picture's.
class BandChecker
{
public:
    BandChecker(const Picture& picture, int32_t maxRows)
        : m_picture(picture), m_width(std::size_t(picture.Width())), m_rowBytes(m_width * kPngPixelBytes + 1),
          m_pieceRows(int32_t(std::clamp<std::size_t>(kPieceBytes / m_rowBytes, 1, std::size_t(std::max(maxRows, 1))))),
          m_piece(std::size_t(m_pieceRows) * m_rowBytes + kUnfilterSlack), m_words(m_width + 4), m_zeros(m_width + 4, 0)
    {
        if (inflateInit2(&m_inflater, -15) != Z_OK) // a raw stream: the band's part alone
            throw std::bad_alloc();
    }
    ~BandChecker() { inflateEnd(&m_inflater); }
    BandChecker(const BandChecker&) = delete;
    BandChecker& operator=(const BandChecker&) = delete;

    // chunk holds the band's whole IDAT chunk, and its stored block's header bit is set here when the band is not
    // the last. adler: the Adler-32 of the band's filtered rows.
    bool Check(uint8_t* chunk, const PngBand& band, bool first, bool last, uint32_t* adler)
    {
        const std::size_t length = band.dataSize;
        if (BigEndian32(chunk) != length || std::memcmp(chunk + 4, "IDAT", 4) != 0 ||
            libdeflate_crc32(0, chunk + 4, length + 4) != BigEndian32(chunk + 8 + length))
            return false;
        uint8_t* data = chunk + 8;
        std::size_t size = length;
        uint64_t sync = band.syncBit;
        if (first) {
            if (size < sizeof kZlibHeader || std::memcmp(data, kZlibHeader, sizeof kZlibHeader) != 0 || sync < 16)
                return false;
            data += sizeof kZlibHeader;
            size -= sizeof kZlibHeader;
            sync -= 16;
        }
        if (!last && !CloseBand(data, size, sync))
            return false;
        if (inflateReset(&m_inflater) != Z_OK)
            return false;
        m_inflater.next_in = data;
        m_inflater.avail_in = uInt(size);
        // A fresh window: a match into the band before is an error, so the band inflates on its own.
        int result = Z_OK;
        uint32_t sum = 1;
        for (int32_t row = 0; row < band.rows;) {
            if (result == Z_STREAM_END)
                return false; // fewer rows than the band's
            const int32_t rows = std::min(m_pieceRows, band.rows - row);
            const std::size_t bytes = std::size_t(rows) * m_rowBytes;
            m_inflater.next_out = m_piece.data();
            m_inflater.avail_out = uInt(bytes);
            result = inflate(&m_inflater, Z_NO_FLUSH);
            if ((result != Z_OK && result != Z_STREAM_END) || m_inflater.avail_out != 0)
                return false;
            const uint32_t pieceSum = Adler32(m_piece.data(), bytes);
            sum = row == 0 ? pieceSum : CombineAdler32(sum, pieceSum, bytes);
            if (!RowsMatch(band.firstRow + row, rows))
                return false;
            row += rows;
        }
        // Not a byte more: the stream's part ends right after the band's rows, with every byte of the chunk.
        if (result != Z_STREAM_END) {
            uint8_t past = 0;
            m_inflater.next_out = &past;
            m_inflater.avail_out = 1;
            if (inflate(&m_inflater, Z_NO_FLUSH) != Z_STREAM_END || m_inflater.avail_out != 1)
                return false;
        }
        if (m_inflater.avail_in != 0)
            return false;
        *adler = sum;
        return true;
    }

private:
    // The band must end as the encoder ends it, an empty stored block whose header bits and padding are zeros;
    // made the final block, it ends the band's own stream there.
    static bool CloseBand(uint8_t* data, std::size_t size, uint64_t sync)
    {
        static constexpr uint8_t emptyStored[4] = {0x00, 0x00, 0xFF, 0xFF};
        if (size < 5 || (sync + 3 + 7) / 8 != size - 4 || std::memcmp(data + size - 4, emptyStored, 4) != 0)
            return false;
        for (uint64_t bit = sync; bit < 8 * uint64_t(size - 4); ++bit)
            if (((data[bit >> 3] >> (bit & 7)) & 1u) != 0)
                return false;
        data[sync >> 3] |= uint8_t(1u << (sync & 7));
        return true;
    }

    // The piece's rows, from row first of the picture on.
    bool RowsMatch(int32_t first, int32_t rows)
    {
        for (int32_t r = 0; r < rows; ++r) {
            const uint8_t* line = m_piece.data() + std::size_t(r) * m_rowBytes;
            if (line[0] > 4)
                return false;
            const int32_t y = first + r;
            const uint32_t* above = y > 0 ? m_picture.ScanLine(y - 1) : m_zeros.data();
            UnfilterColourWordRow(line[0], line + 1, above, m_words.data(), m_width, kPngPixelBytes);
            const uint32_t* expected = m_picture.ScanLine(y);
            uint32_t differs = 0;
            for (std::size_t x = 0; x < m_width; ++x)
                differs |= (m_words[x] ^ expected[x]) & kColourMask;
            if (differs != 0)
                return false;
        }
        return true;
    }

    const Picture& m_picture;
    const std::size_t m_width;
    const std::size_t m_rowBytes;
    const int32_t m_pieceRows;
    z_stream m_inflater{};
    PageBuffer m_piece;
    std::vector<uint32_t> m_words;
    std::vector<uint32_t> m_zeros; // above the first row
};

bool ReadExactly(const PngSource& source, uint8_t* to, std::size_t size)
{
    return source(to, size) == size;
}

bool ReadsAs(const PngSource& source, const std::vector<uint8_t>& expected)
{
    std::vector<uint8_t> got(expected.size());
    return ReadExactly(source, got.data(), got.size()) && got == expected;
}

// The bands in order, each a whole number of rows, together the picture's.
bool CoversPicture(const PngLayout& layout, const Picture& picture, int32_t* maxRows)
{
    if (layout.width != picture.Width() || layout.height != picture.Height() || layout.bands.empty())
        return false;
    int32_t next = 0;
    *maxRows = 0;
    for (const PngBand& band : layout.bands) {
        if (band.firstRow != next || band.rows <= 0 || band.rows > layout.height - next)
            return false;
        next += band.rows;
        *maxRows = std::max(*maxRows, band.rows);
    }
    return next == layout.height;
}

// The bands through checkers: read here in turn, checked on the threads while the next are read.
class BandRun
{
public:
    BandRun(const PngSource& source, const PngLayout& layout, std::vector<std::unique_ptr<BandChecker>>& checkers,
            int slots)
        : m_source(source), m_layout(layout), m_checkers(checkers), m_adlers(layout.bands.size())
    {
        std::size_t largest = 0;
        for (const PngBand& band : layout.bands)
            largest = std::max<std::size_t>(largest, band.dataSize);
        for (int s = 0; s < slots; ++s) {
            m_slots.emplace_back(largest + 12);
            m_free.push_back(s);
        }
    }

    // The combined Adler-32 of the bands when every one matched.
    bool Run(uint32_t* adler)
    {
        ThreadGroup workers;
        const int threads = int(m_checkers.size());
        const int running = threads > 1 ? workers.Start(threads, [this](int t) { Work(t); }) : 0;
        for (std::size_t k = 0; k < m_layout.bands.size() && !Failed(); ++k) {
            int slot = -1;
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_failed || !m_free.empty(); });
                if (m_failed)
                    break;
                slot = m_free.back();
                m_free.pop_back();
            }
            const bool read = ReadExactly(m_source, m_slots[std::size_t(slot)].data(), m_layout.bands[k].dataSize + 12);
            if (!read || running == 0) {
                Finish(slot, read && CheckBand(*m_checkers.front(), slot, k));
                continue;
            }
            try {
                const std::lock_guard lock(m_mutex);
                m_ready.push_back({slot, k});
            } catch (...) {
                Finish(slot, false);
                continue;
            }
            m_changed.notify_all();
        }
        {
            const std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_changed.notify_all();
        workers.Join();
        if (m_failed)
            return false;
        *adler = m_adlers.front();
        for (std::size_t k = 1; k < m_adlers.size(); ++k)
            *adler = CombineAdler32(*adler, m_adlers[k],
                                    std::size_t(m_layout.bands[k].rows) *
                                        (std::size_t(m_layout.width) * kPngPixelBytes + 1));
        return true;
    }

private:
    struct Ready
    {
        int slot;
        std::size_t band;
    };

    bool Failed()
    {
        const std::lock_guard lock(m_mutex);
        return m_failed;
    }

    bool CheckBand(BandChecker& checker, int slot, std::size_t k)
    {
        try {
            return checker.Check(m_slots[std::size_t(slot)].data(), m_layout.bands[k], k == 0,
                                 k + 1 == m_layout.bands.size(), &m_adlers[k]);
        } catch (...) {
            return false;
        }
    }

    void Finish(int slot, bool ok)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_free.push_back(slot); // within the room reserved by the slots themselves
            m_failed = m_failed || !ok;
        }
        m_changed.notify_all();
    }

    void Work(int t)
    {
        for (;;) {
            Ready next{};
            {
                std::unique_lock lock(m_mutex);
                m_changed.wait(lock, [&] { return m_failed || m_done || !m_ready.empty(); });
                if (m_failed || m_ready.empty())
                    return;
                next = m_ready.front();
                m_ready.pop_front();
            }
            Finish(next.slot, CheckBand(*m_checkers[std::size_t(t)], next.slot, next.band));
        }
    }

    const PngSource& m_source;
    const PngLayout& m_layout;
    std::vector<std::unique_ptr<BandChecker>>& m_checkers;
    std::vector<PageBuffer> m_slots;
    std::vector<uint32_t> m_adlers;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_free;
    std::deque<Ready> m_ready;
    bool m_failed = false;
    bool m_done = false;
};

bool GivesBack(const PngSource& source, const Picture& picture, const PngLayout& layout, int threads)
{
    int32_t maxRows = 0;
    if (!HasColourWordRows() || !CoversPicture(layout, picture, &maxRows))
        return false;
    std::vector<uint8_t> head(std::begin(kPngSignature), std::end(kPngSignature));
    const std::array<uint8_t, 13> header = RgbHeaderData(picture.Width(), picture.Height());
    const std::vector<uint8_t> ihdr = PngChunk("IHDR", header.data(), header.size());
    head.insert(head.end(), ihdr.begin(), ihdr.end());
    if (!ReadsAs(source, head))
        return false;

    const int bandCount = int(layout.bands.size());
    threads = std::clamp(threads > 0 ? threads : AllowedCores(), 1, bandCount);
    std::vector<std::unique_ptr<BandChecker>> checkers;
    for (int t = 0; t < threads; ++t)
        checkers.push_back(std::make_unique<BandChecker>(picture, maxRows));
    uint32_t adler = 0;
    BandRun run(source, layout, checkers, std::min(bandCount, threads + kBandsAhead));
    if (!run.Run(&adler))
        return false;

    uint8_t trailer[4];
    PutBigEndian32(trailer, adler);
    uint8_t past = 0;
    return ReadsAs(source, PngChunk("IDAT", trailer, sizeof trailer)) &&
           ReadsAs(source, PngChunk("IEND", nullptr, 0)) && source(&past, 1) == 0;
}

} // namespace

bool OwnPngGivesBack(const PngSource& source, const Picture& picture, const PngLayout& layout, int threads)
{
    try {
        return GivesBack(source, picture, layout, threads);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

#include "imageio/pngencoder.h"

#include "imageio/byteorder.h"
#include "imageio/pagebuffer.h"
#include "imageio/pngchunks.h"
#include "imageio/pngdeflate.h"
#include "imageio/pngfilter.h"
#include "imaging/workerthreads.h"

#include <sched.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

int AllowedCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    return std::max(1, int(std::thread::hardware_concurrency()));
}

namespace {

// Each band is deflated on its own and starts with an empty window, so bands must be long enough for that loss to
// vanish, and numerous enough to keep every thread busy on a 12-megapixel picture.
constexpr std::size_t BandBytes = std::size_t(1) << 20;

// How many bands beyond one a thread may be encoded or wait for the sink: bounds memory when the device is slower
// than deflate, and lets a quick band's thread go on while a slow one ahead of it is still deflated.
constexpr int BandsAhead = 2;

// A band is filtered and handed to the deflater this much at a time, so that the rows are filtered while they are
// in the caches; the deflater joins the pieces, as libdeflate takes a band whole.
constexpr std::size_t PieceBytes = std::size_t(64) << 10;

struct Band
{
    PageBuffer chunk; // a whole IDAT chunk in its first chunkSize bytes
    std::size_t chunkSize = 0;
    uint32_t adler = 1;
    std::size_t filteredSize = 0;
    uint64_t syncBit = 0; // in the chunk's data
    // Why the band failed: a fixed text, or the exception to rethrow on the calling thread. Nothing is allocated.
    PngFailure error = PngFailure::None;
    std::exception_ptr thrown;
    bool ready = false;
};

// Filters, deflates and wraps one band at a time.
class BandEncoder
{
public:
    BandEncoder(int32_t width, int level)
        : m_filter(width), m_rowBytes(std::size_t(width) * kPngPixelBytes + 1),
          m_pieceRows(int32_t(std::clamp<std::size_t>(PieceBytes / m_rowBytes, 1, 1 << 30))), m_deflater(level)
    {
    }

    // The band as an IDAT chunk holding its part of the zlib stream: the first band opens the stream.
    void Encode(const Picture& picture, int32_t first, int32_t count, bool isFirst, bool isLast, Band& band)
    {
        const std::size_t filteredSize = std::size_t(count) * m_rowBytes;
        const int32_t pieceRows = std::min(m_pieceRows, count);
        if (m_piece.size() < std::size_t(pieceRows) * m_rowBytes)
            m_piece = PageBuffer(std::size_t(pieceRows) * m_rowBytes);
        int32_t next = first;
        uint32_t adler = 1;
        const BandDeflater::Pieces pieces = [&](const uint8_t** piece) {
            const int32_t rows = std::min(pieceRows, first + count - next);
            if (rows <= 0)
                return std::size_t(0);
            const std::size_t bytes = std::size_t(rows) * m_rowBytes;
            m_filter.Filter(picture, next, rows, m_piece.data());
            const uint32_t sum = Adler32(m_piece.data(), bytes);
            adler = next == first ? sum : CombineAdler32(adler, sum, bytes);
            next += rows;
            *piece = m_piece.data();
            return bytes;
        };
        band.filteredSize = filteredSize;

        const std::size_t head = 8 + (isFirst ? sizeof kZlibHeader : 0);
        // Deflated straight into room for the worst case: only the pages it fills take memory while the band waits
        // for the sink, and nothing is copied.
        PageBuffer out(head + m_deflater.Bound(filteredSize) + 4);
        if (isFirst)
            std::memcpy(out.data() + 8, kZlibHeader, sizeof kZlibHeader);
        uint64_t syncBit = 0;
        const std::size_t size =
            m_deflater.Deflate(pieces, filteredSize, isLast, out.data() + head, &band.error, &syncBit);
        if (size == 0)
            return;
        band.adler = adler;
        band.syncBit = 8 * (head - 8) + syncBit;
        const std::size_t dataSize = head - 8 + size;
        SealPngChunk(out.data(), "IDAT", dataSize);
        band.chunk = std::move(out);
        band.chunkSize = 8 + dataSize + 4;
    }

private:
    PngRowFilter m_filter;
    std::size_t m_rowBytes;
    const int32_t m_pieceRows;
    BandDeflater m_deflater;
    PageBuffer m_piece;
};

bool Emit(const PngSink& sink, const std::vector<uint8_t>& bytes)
{
    return sink(bytes.data(), bytes.size());
}

// Hands out bands to the workers and their results, in order, to the caller.
class BandQueue
{
public:
    BandQueue(int bandCount, int threads) : m_bands(std::size_t(bandCount)), m_ahead(threads + BandsAhead) {}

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
        Band done; // its pages go back outside the lock
        {
            const std::lock_guard lock(m_mutex);
            done = std::move(m_bands[std::size_t(k)]);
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

// The file through sink; why it failed, or None.
PngFailure Encode(const Picture& picture, const PngSink& sink, const PngOptions& options, PngLayout* layout)
{
    const int32_t width = picture.Width();
    const int32_t height = picture.Height();
    if (width <= 0 || height <= 0)
        return PngFailure::NoPicture;

    const std::size_t rowBytes = std::size_t(width) * kPngPixelBytes + 1;
    const int32_t bandRows =
        options.bandRows > 0 ? options.bandRows : int32_t(std::clamp<std::size_t>(BandBytes / rowBytes, 1, 1 << 30));
    const int bandCount = int((int64_t(height) + bandRows - 1) / bandRows);
    int threads = options.threads > 0 ? options.threads : AllowedCores();
    threads = std::clamp(threads, 1, bandCount);

    const std::array<uint8_t, 13> header = RgbHeaderData(width, height);
    if (!sink(kPngSignature, sizeof kPngSignature) || !Emit(sink, PngChunk("IHDR", header.data(), header.size())))
        return PngFailure::NotWritten;

    if (layout != nullptr) {
        *layout = PngLayout{width, height, {}};
        layout->bands.reserve(std::size_t(bandCount));
    }
    BandQueue queue(bandCount, threads);
    const auto encodeBand = [&](BandEncoder& encoder, int k) {
        Band& band = queue.At(k);
        try {
            const int32_t first = k * bandRows;
            encoder.Encode(picture, first, std::min(bandRows, height - first), k == 0, k == bandCount - 1, band);
        } catch (const std::bad_alloc&) {
            band.error = PngFailure::NoMemory;
        } catch (...) {
            band.thrown = std::current_exception();
        }
        queue.Finish(k);
    };

    PngFailure failure = PngFailure::None;
    std::exception_ptr thrown;
    uint32_t adler = 1;
    // Declared before the workers, so that they outlive them.
    std::vector<std::unique_ptr<BandEncoder>> encoders;
    const auto runWorker = [&](int t) {
        for (int k = queue.Take(); k >= 0; k = queue.Take())
            encodeBand(*encoders[std::size_t(t)], k);
    };
    ThreadGroup workers;
    try {
        // Made here, so that running short of memory fails the save instead of a worker.
        for (int t = 0; t < threads; ++t)
            encoders.push_back(std::make_unique<BandEncoder>(width, options.level));
        // Fewer threads than asked for: those running do all the work, or this one alone.
        const int running = threads > 1 ? workers.Start(threads, runWorker) : 0;
        for (int k = 0; k < bandCount; ++k) {
            if (running == 0) {
                if (queue.Take() != k) {
                    failure = PngFailure::BandsOutOfOrder;
                    break;
                }
                encodeBand(*encoders.front(), k);
            } else {
                queue.WaitFor(k);
            }
            const Band& band = queue.At(k);
            if (band.thrown) {
                thrown = band.thrown;
                break;
            }
            if (band.error != PngFailure::None) {
                failure = band.error;
                break;
            }
            if (!sink(band.chunk.data(), band.chunkSize)) {
                failure = PngFailure::NotWritten;
                break;
            }
            adler = k == 0 ? band.adler : CombineAdler32(adler, band.adler, band.filteredSize);
            if (layout != nullptr)
                layout->bands.push_back({uint32_t(band.chunkSize - 12), band.syncBit, k * bandRows,
                                         std::min(bandRows, height - k * bandRows)});
            queue.Written(k);
        }
    } catch (const std::bad_alloc&) {
        failure = PngFailure::NoMemory;
    } catch (...) {
        thrown = std::current_exception();
    }
    queue.Stop();
    workers.Join();
    if (thrown)
        std::rethrow_exception(thrown);
    if (failure != PngFailure::None)
        return failure;

    uint8_t trailer[4];
    PutBigEndian32(trailer, adler);
    if (!Emit(sink, PngChunk("IDAT", trailer, sizeof trailer)) || !Emit(sink, PngChunk("IEND", nullptr, 0)))
        return PngFailure::NotWritten;
    return PngFailure::None;
}

} // namespace

bool EncodePng(const Picture& picture, const PngSink& sink, PngFailure* error, const PngOptions& options,
               PngLayout* layout)
{
    PngFailure failure = PngFailure::None;
    try {
        failure = Encode(picture, sink, options, layout);
    } catch (const std::bad_alloc&) {
        failure = PngFailure::NoMemory;
    }
#if defined(__GLIBC__)
    // The compressors' state, freed in the middle of the heap, would stay resident through the read-back that follows
    // a save.
    (void)malloc_trim(0);
#endif
    if (failure == PngFailure::None)
        return true;
    if (error != nullptr)
        *error = failure;
    return false;
}

#include "analysis/bands.h"

#include "analysis/samplepairs.h"
#include "analysis/weightedstego.h"
#include "imaging/workerthreads.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>

namespace {

// Below this many pixels a thread costs more than it saves.
constexpr int64_t kPixelsPerThread = int64_t{1} << 19;

/**
 * The samples of three consecutive rows, each channel apart, as bytes and as floats: every
 * sample is taken out of its word once, and the kernels read plain runs.
 */
class RowRing
{
public:
    explicit RowRing(int32_t width) : m_width(static_cast<std::size_t>(width))
    {
        for (int slot = 0; slot < 3; ++slot) {
            for (int c = 0; c < 3; ++c) {
                m_bytes[slot][c].resize(m_width);
                m_floats[slot][c].resize(m_width);
                m_clipped[slot][c].resize(m_width);
            }
        }
    }

    void Load(const uint32_t* words, int32_t y)
    {
        const uint32_t* row = words + static_cast<std::size_t>(y) * m_width;
        const int slot = Slot(y);
        uint8_t* red = m_bytes[slot][0].data();
        uint8_t* green = m_bytes[slot][1].data();
        uint8_t* blue = m_bytes[slot][2].data();
        for (std::size_t x = 0; x < m_width; ++x) {
            red[x] = static_cast<uint8_t>(row[x] >> 16);
            green[x] = static_cast<uint8_t>(row[x] >> 8);
            blue[x] = static_cast<uint8_t>(row[x]);
        }
        for (int c = 0; c < 3; ++c) {
            const uint8_t* from = m_bytes[slot][c].data();
            float* to = m_floats[slot][c].data();
            for (std::size_t x = 0; x < m_width; ++x)
                to[x] = static_cast<float>(from[x]);
            ClippedNearby(from, static_cast<int32_t>(m_width), m_clipped[slot][c].data());
        }
    }
    const uint8_t* Bytes(int32_t y, int c) const { return m_bytes[Slot(y)][c].data(); }
    const float* Floats(int32_t y, int c) const { return m_floats[Slot(y)][c].data(); }
    const float* Clipped(int32_t y, int c) const { return m_clipped[Slot(y)][c].data(); }

private:
    static int Slot(int32_t y) { return static_cast<int>(y % 3); }

    std::size_t m_width;
    std::vector<uint8_t> m_bytes[3][3];
    std::vector<float> m_floats[3][3];
    std::vector<float> m_clipped[3][3];
};

void AnalyseBand(const uint32_t* words, int32_t width, int32_t height, Band& band)
{
    RowRing rows(width);
    if (band.firstRow > 0)
        rows.Load(words, band.firstRow - 1);
    rows.Load(words, band.firstRow);
    // Four histograms per channel, taking the columns in turn: neighbours often share a value,
    // and one table would make each count wait for the last.
    std::vector<uint32_t> counts(3 * 4 * 256, 0);
    for (int32_t y = band.firstRow; y < band.endRow; ++y) {
        const bool below = y + 1 < height;
        if (below)
            rows.Load(words, y + 1);
        for (int c = 0; c < 3; ++c) {
            const uint8_t* values = rows.Bytes(y, c);
            if (width > 1)
                SamplePairs(values, values + 1, width - 1, c, band.sums);
            if (below)
                SamplePairs(values, rows.Bytes(y + 1, c), width, c, band.sums);
            if (y > 0 && below && width > 2) {
                WeightedStegoRowSums into{band.sums.wsResidual[c], band.sums.wsWeight[c], band.sums.wsUsed[c],
                                          band.sums.wsSquaredError[c]};
                const WeightedStegoRows around{
                    rows.Floats(y - 1, c),  rows.Floats(y, c),  rows.Floats(y + 1, c), values,
                    rows.Clipped(y - 1, c), rows.Clipped(y, c), rows.Clipped(y + 1, c)};
                WeightedStegoRow(around, width, into);
            }
            uint32_t* histogram = counts.data() + 1024 * c;
            int32_t x = 0;
            for (; x + 4 <= width; x += 4) {
                ++histogram[values[x]];
                ++histogram[256 + values[x + 1]];
                ++histogram[512 + values[x + 2]];
                ++histogram[768 + values[x + 3]];
            }
            for (; x < width; ++x)
                ++histogram[values[x]];
        }
        // Flushed per row, so that no count of a wide band can overflow.
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t v = 0; v < 256; ++v) {
                uint32_t* count = counts.data() + 1024 * c + v;
                band.histogram[c][v] += uint64_t{count[0]} + count[256] + count[512] + count[768];
                count[0] = count[256] = count[512] = count[768] = 0;
            }
        }
    }
}

int ThreadsFor(int requested, int64_t pixels, int bands)
{
    int threads = requested;
    if (threads <= 0) {
        threads = static_cast<int>(std::thread::hardware_concurrency());
        threads = std::min<int64_t>(std::max(threads, 1), std::max<int64_t>(pixels / kPixelsPerThread, 1));
    }
    return std::clamp(threads, 1, bands);
}

} // namespace

std::vector<Band> SumBands(const uint32_t* words, int32_t width, int32_t height, int count, int threads)
{
    std::vector<Band> bands(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        bands[k].firstRow = static_cast<int32_t>(int64_t{height} * k / count);
        bands[k].endRow = static_cast<int32_t>(int64_t{height} * (k + 1) / count);
    }
    const int64_t pixels = int64_t{width} * height;
    const int workers = ThreadsFor(threads, pixels, count);
    std::atomic<int> next{0};
    std::atomic<bool> outOfMemory{false};
    // Nothing is allocated on the way out: a thread that runs short of memory only stops every thread's next band.
    auto work = [&] {
        try {
            for (int k = next++; k < count; k = next++)
                AnalyseBand(words, width, height, bands[static_cast<std::size_t>(k)]);
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
            next = count;
        }
    };
    {
        // Whatever number of helpers start, the calling thread takes the bands they leave.
        ThreadGroup helpers;
        helpers.Start(workers - 1, [&](int) { work(); });
        work();
    }
    if (outOfMemory)
        throw std::bad_alloc();
    return bands;
}

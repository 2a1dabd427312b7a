#include "stegano/hillcost.h"

#include "stegano/workers.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {

// The index a mirror of 0 .. n-1 puts at i, the edge sample repeated (..., 1, 0 | 0, 1, ..., n-1 | n-1, ...).
int32_t Reflect(int32_t i, int32_t n)
{
    const int32_t period = 2 * n;
    i %= period;
    if (i < 0)
        i += period;
    return i < n ? i : period - 1 - i;
}

// The last rows of one stage of the filter, by row index modulo their count, each with margin mirrored samples on
// either side so that the next stage runs without tests at the edges. Every stage is computed row after row,
// each row once, and a row is read only while it is among the last ones computed.
class RowRing
{
public:
    RowRing(int32_t rows, int32_t width, int32_t margin)
        : m_rows(rows), m_width(width), m_margin(margin), m_stride(width + 2 * margin),
          m_data(static_cast<std::size_t>(rows) * static_cast<std::size_t>(m_stride))
    {
    }
    float* Row(int32_t y) { return m_data.data() + static_cast<std::size_t>(y % m_rows) * m_stride + m_margin; }
    void Pad(float* row) const
    {
        for (int32_t k = 1; k <= m_margin; ++k) {
            row[-k] = row[Reflect(-k, m_width)];
            row[m_width - 1 + k] = row[Reflect(m_width - 1 + k, m_width)];
        }
    }

private:
    int32_t m_rows;
    int32_t m_width;
    int32_t m_margin;
    int32_t m_stride;
    std::vector<float> m_data;
};

// The stages of the cost for the rows of one channel from a first row on: the KB filter is -(1 -2 1) across times
// (1 -2 1) down, the sign going with the magnitude; then the 3 x 3 sum of the magnitudes; then the reciprocal of
// their mean and its sum across 15 samples. Each stage needs the rows of the one before it from one row earlier.
class HillStages
{
public:
    HillStages(const Picture& picture, int shift, int32_t firstRow)
        : m_picture(picture), m_shift(shift), m_w(picture.Width()), m_h(picture.Height()), m_samples(1, m_w, 1),
          m_across(4, m_w, 0), m_magnitude(1, m_w, 1), m_sum3(4, m_w, 0), m_reciprocal(1, m_w, 7), m_sum15(16, m_w, 0),
          m_nextSum15(std::max(0, firstRow - 7)), m_nextSum3(std::max(0, m_nextSum15 - 1)),
          m_nextAcross(std::max(0, m_nextSum3 - 1))
    {
    }

    /** The 15 x 15 sum of the reciprocals of row y, once its rows up to y + 7 are computed. */
    void Cost(int32_t y, float* out)
    {
        EnsureSum15(std::min(m_h - 1, y + 7));
        std::fill(out, out + m_w, 0.0f);
        for (int k = -7; k <= 7; ++k) {
            const float* s = m_sum15.Row(Reflect(y + k, m_h));
            for (int32_t x = 0; x < m_w; ++x)
                out[x] += s[x];
        }
        for (int32_t x = 0; x < m_w; ++x)
            out[x] /= 225.0f;
    }

private:
    void EnsureAcross(int32_t p)
    {
        for (; m_nextAcross <= p; ++m_nextAcross) {
            const uint32_t* line = m_picture.ScanLine(m_nextAcross);
            float* row = m_samples.Row(0);
            for (int32_t x = 0; x < m_w; ++x)
                row[x] = static_cast<float>((line[x] >> m_shift) & 0xFFu);
            m_samples.Pad(row);
            float* a = m_across.Row(m_nextAcross);
            for (int32_t x = 0; x < m_w; ++x)
                a[x] = row[x - 1] - 2.0f * row[x] + row[x + 1];
        }
    }
    void EnsureSum3(int32_t q)
    {
        for (; m_nextSum3 <= q; ++m_nextSum3) {
            const int32_t y = m_nextSum3;
            EnsureAcross(std::min(m_h - 1, y + 1));
            const float* up = m_across.Row(Reflect(y - 1, m_h));
            const float* mid = m_across.Row(y);
            const float* down = m_across.Row(Reflect(y + 1, m_h));
            float* m = m_magnitude.Row(0);
            for (int32_t x = 0; x < m_w; ++x)
                m[x] = std::fabs(up[x] - 2.0f * mid[x] + down[x]);
            m_magnitude.Pad(m);
            float* s = m_sum3.Row(y);
            for (int32_t x = 0; x < m_w; ++x)
                s[x] = m[x - 1] + m[x] + m[x + 1];
        }
    }
    void EnsureSum15(int32_t r)
    {
        for (; m_nextSum15 <= r; ++m_nextSum15) {
            const int32_t y = m_nextSum15;
            EnsureSum3(std::min(m_h - 1, y + 1));
            const float* up = m_sum3.Row(Reflect(y - 1, m_h));
            const float* mid = m_sum3.Row(y);
            const float* down = m_sum3.Row(Reflect(y + 1, m_h));
            float* rec = m_reciprocal.Row(0);
            for (int32_t x = 0; x < m_w; ++x)
                rec[x] = 1.0f / ((up[x] + mid[x] + down[x]) / 9.0f + kHillFloor);
            m_reciprocal.Pad(rec);
            float* s = m_sum15.Row(y);
            for (int32_t x = 0; x < m_w; ++x) {
                float t = 0.0f;
                for (int k = -7; k <= 7; ++k)
                    t += rec[x + k];
                s[x] = t;
            }
        }
    }

    const Picture& m_picture;
    int m_shift;
    int32_t m_w;
    int32_t m_h;
    RowRing m_samples;
    RowRing m_across;
    RowRing m_magnitude;
    RowRing m_sum3;
    RowRing m_reciprocal;
    RowRing m_sum15;
    int32_t m_nextSum15;
    int32_t m_nextSum3;
    int32_t m_nextAcross;
};

// Rows a task computes; the rows it computes again around them (9 on either side) are a small share of these.
constexpr int32_t kBandRows = 96;

// Built twice, for AVX2 (not FMA: each sum stays the same) and for any processor, the loader choosing by the
// processor: the rows' loops are lane-wise, and eight lanes take half the time of four. Flattened, so that
// the stages are built the same way. Clang takes no flatten beside target_clones; there the stages are inlined or not
// as it likes, with the same sums.
#if defined(__x86_64__) && defined(__linux__) && defined(__clang__)
__attribute__((target_clones("avx2", "default")))
#elif defined(__x86_64__) && defined(__linux__)
__attribute__((target_clones("avx2", "default"), flatten))
#endif
void LevelBand(const Picture& picture, int shift, int32_t first, int32_t end, uint8_t* out)
{
    const int32_t w = picture.Width();
    std::vector<float> costs(static_cast<std::size_t>(w));
    HillStages stages(picture, shift, first);
    for (int32_t y = first; y < end; ++y) {
        stages.Cost(y, costs.data());
        const uint32_t* words = picture.ScanLine(y);
        uint8_t* levels = out + static_cast<std::size_t>(y) * static_cast<std::size_t>(w);
        for (int32_t x = 0; x < w; ++x) {
            const uint32_t v = (words[x] >> shift) & 0xFFu;
            levels[x] = v == 0 || v == 255 ? kClippedLevel : CostLevel(costs[static_cast<std::size_t>(x)]);
        }
    }
}

} // namespace

void HillCostRows(const Picture& picture, int shift, int32_t firstRow, int32_t endRow, float* out)
{
    HillStages stages(picture, shift, firstRow);
    for (int32_t y = firstRow; y < endRow; ++y)
        stages.Cost(y, out + static_cast<std::size_t>(y - firstRow) * static_cast<std::size_t>(picture.Width()));
}

float LevelCost(uint8_t level)
{
    if (level == kClippedLevel)
        return 1048576.0f;
    const uint32_t bits = ((uint32_t{level} + 113u * 8u) << 20) | 0x80000u;
    float cost = 0.0f;
    __builtin_memcpy(&cost, &bits, sizeof cost);
    return cost;
}

void HillCostLevels(const Picture& picture, int shift, uint8_t* levels)
{
    const int32_t w = picture.Width();
    const int32_t h = picture.Height();
    if (w <= 0 || h <= 0)
        return;
    const int bands = (h + kBandRows - 1) / kBandRows;
    RunTasks(bands, [&](int band) {
        LevelBand(picture, shift, band * kBandRows, std::min(h, (band + 1) * kBandRows), levels);
    });
}

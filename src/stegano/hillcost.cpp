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

// Rows first .. end-1 of a plane, each with margin mirrored samples on either side, so that a filter runs without
// tests at the edges.
class PaddedRows
{
public:
    PaddedRows(int32_t first, int32_t end, int32_t width, int32_t margin)
        : m_first(first), m_width(width), m_margin(margin), m_stride(width + 2 * margin),
          m_data(static_cast<std::size_t>(end - first) * static_cast<std::size_t>(m_stride))
    {
    }
    float* Row(int32_t y) { return m_data.data() + static_cast<std::size_t>(y - m_first) * m_stride + m_margin; }
    void Pad(int32_t y)
    {
        float* row = Row(y);
        for (int32_t k = 1; k <= m_margin; ++k) {
            row[-k] = row[Reflect(-k, m_width)];
            row[m_width - 1 + k] = row[Reflect(m_width - 1 + k, m_width)];
        }
    }

private:
    int32_t m_first;
    int32_t m_width;
    int32_t m_margin;
    int32_t m_stride;
    std::vector<float> m_data;
};

constexpr int32_t kBandRows = 32;

} // namespace

void HillCostRows(const Picture& picture, int shift, int32_t firstRow, int32_t endRow, float* out)
{
    const int32_t w = picture.Width();
    const int32_t h = picture.Height();
    // Each stage needs one row more on either side than the next: the 15 x 15 average 7, the 3 x 3 one 1, the
    // filter's vertical half 1.
    const int32_t b0 = std::max(0, firstRow - 7), b1 = std::min(h, endRow + 7);
    const int32_t a0 = std::max(0, b0 - 1), a1 = std::min(h, b1 + 1);
    const int32_t d0 = std::max(0, a0 - 1), d1 = std::min(h, a1 + 1);

    // The KB filter is -(1 -2 1) across times (1 -2 1) down; the sign goes with the magnitude.
    PaddedRows samples(d0, d1, w, 1);
    PaddedRows across(d0, d1, w, 0);
    for (int32_t y = d0; y < d1; ++y) {
        const uint32_t* line = picture.ScanLine(y);
        float* row = samples.Row(y);
        for (int32_t x = 0; x < w; ++x)
            row[x] = static_cast<float>((line[x] >> shift) & 0xFFu);
        samples.Pad(y);
        float* a = across.Row(y);
        for (int32_t x = 0; x < w; ++x)
            a[x] = row[x - 1] - 2.0f * row[x] + row[x + 1];
    }
    PaddedRows magnitude(a0, a1, w, 1);
    PaddedRows sum3(a0, a1, w, 0);
    for (int32_t y = a0; y < a1; ++y) {
        const float* up = across.Row(Reflect(y - 1, h));
        const float* mid = across.Row(y);
        const float* down = across.Row(Reflect(y + 1, h));
        float* m = magnitude.Row(y);
        for (int32_t x = 0; x < w; ++x)
            m[x] = std::fabs(up[x] - 2.0f * mid[x] + down[x]);
        magnitude.Pad(y);
        float* s = sum3.Row(y);
        for (int32_t x = 0; x < w; ++x)
            s[x] = m[x - 1] + m[x] + m[x + 1];
    }
    PaddedRows reciprocal(b0, b1, w, 7);
    PaddedRows sum15(b0, b1, w, 0);
    for (int32_t y = b0; y < b1; ++y) {
        const float* up = sum3.Row(Reflect(y - 1, h));
        const float* mid = sum3.Row(y);
        const float* down = sum3.Row(Reflect(y + 1, h));
        float* r = reciprocal.Row(y);
        for (int32_t x = 0; x < w; ++x)
            r[x] = 1.0f / ((up[x] + mid[x] + down[x]) / 9.0f + kHillFloor);
        reciprocal.Pad(y);
        float* s = sum15.Row(y);
        for (int32_t x = 0; x < w; ++x) {
            float t = 0.0f;
            for (int k = -7; k <= 7; ++k)
                t += r[x + k];
            s[x] = t;
        }
    }
    for (int32_t y = firstRow; y < endRow; ++y) {
        float* o = out + static_cast<std::size_t>(y - firstRow) * static_cast<std::size_t>(w);
        std::fill(o, o + w, 0.0f);
        for (int k = -7; k <= 7; ++k) {
            const float* s = sum15.Row(Reflect(y + k, h));
            for (int32_t x = 0; x < w; ++x)
                o[x] += s[x];
        }
        for (int32_t x = 0; x < w; ++x)
            o[x] /= 225.0f;
    }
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

void HillCostLevels(const Picture& picture, uint8_t* red, uint8_t* green, uint8_t* blue)
{
    const int32_t w = picture.Width();
    const int32_t h = picture.Height();
    if (w <= 0 || h <= 0)
        return;
    const int bands = (h + kBandRows - 1) / kBandRows;
    RunTasks(bands, [&](int band) {
        const int32_t first = band * kBandRows;
        const int32_t end = std::min(h, first + kBandRows);
        const std::size_t count = static_cast<std::size_t>(end - first) * static_cast<std::size_t>(w);
        std::vector<float> costs(count);
        const std::size_t offset = static_cast<std::size_t>(first) * static_cast<std::size_t>(w);
        const struct
        {
            int shift;
            uint8_t* levels;
        } planes[3] = {{16, red}, {8, green}, {0, blue}};
        for (const auto& plane : planes) {
            HillCostRows(picture, plane.shift, first, end, costs.data());
            const uint32_t* words = picture.ScanLine(first);
            for (std::size_t i = 0; i < count; ++i) {
                const uint32_t v = (words[i] >> plane.shift) & 0xFFu;
                plane.levels[offset + i] = v == 0 || v == 255 ? kClippedLevel : CostLevel(costs[i]);
            }
        }
    });
}

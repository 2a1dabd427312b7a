#include "imageio/pngfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr std::size_t PixelBytes = kPngPixelBytes;

constexpr int FilterCount = 5;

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

} // namespace

PngRowFilter::PngRowFilter(int32_t width)
    : m_width(width), m_stride(std::size_t(width) * PixelBytes), m_prev(m_stride), m_cur(m_stride),
      m_candidates(m_stride * FilterCount)
{
}

void PngRowFilter::Filter(const Picture& picture, int32_t first, int32_t count, uint8_t* out)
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

void PngRowFilter::FilterOneRow(uint8_t* out)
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

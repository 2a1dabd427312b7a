#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// RGB, 8 bits a sample.
inline constexpr std::size_t kPngPixelBytes = 3;

// Filters rows of a picture for PNG (ISO/IEC 15948 §9, filter method 0), each with the cheapest of the five filters.
class PngRowFilter
{
public:
    explicit PngRowFilter(int32_t width);

    // Rows first .. first+count-1 into out, each as a filter-type byte and the filtered row; out holds
    // count * (width * kPngPixelBytes + 1) bytes.
    void Filter(const Picture& picture, int32_t first, int32_t count, uint8_t* out);

private:
    void FilterOneRow(uint8_t* out);

    int32_t m_width;
    std::size_t m_stride;
    std::vector<uint8_t> m_prev;
    std::vector<uint8_t> m_cur;
    std::vector<uint8_t> m_candidates;
};

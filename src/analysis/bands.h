#pragma once

#include "analysis/sums.h"

#include <array>
#include <cstdint>
#include <vector>

/** One band of rows: its sums and the histogram of each channel's samples. */
struct Band
{
    int32_t firstRow = 0;
    int32_t endRow = 0;
    Sums sums;
    std::array<std::array<uint64_t, 256>, 3> histogram{};
};

/**
 * The picture cut into count bands of rows (count at most height), each summed on its own, on
 * up to threads threads (0: one per core for large pictures). The bands do not depend on the
 * number of threads. Throws std::bad_alloc, on the calling thread, when memory runs short.
 */
std::vector<Band> SumBands(const uint32_t* words, int32_t width, int32_t height, int count, int threads);

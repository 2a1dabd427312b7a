#pragma once

#include "imaging/picture.h"

#include <cstdint>
#include <vector>

// The HILL cost of changing a sample (Li, Wang, Huang, Li 2014, "A new cost function for spatial image
// steganography"): the residual of the KB high-pass filter, its magnitude averaged over 3 x 3, the reciprocal, and
// that averaged over 15 x 15, every stage padded by mirroring at the picture's edges. Low in busy texture, high in
// smooth areas.

/** Added to the 3 x 3 average before the reciprocal: a flat area costs about 2^19, as good as never. */
constexpr float kHillFloor = 1.0f / 524288.0f;

/**
 * The costs of rows firstRow .. endRow - 1 of one colour channel of picture (shift 16 red, 8 green, 0 blue), row
 * after row into out. Only the rows within 9 of them are read.
 */
void HillCostRows(const Picture& picture, int shift, int32_t firstRow, int32_t endRow, float* out);

/** The level a cost is kept as: eight a doubling, from 2^-14 (0) to about 2^18 (254). */
inline uint8_t CostLevel(float cost)
{
    uint32_t bits = 0;
    static_assert(sizeof bits == sizeof cost);
    __builtin_memcpy(&bits, &cost, sizeof bits);
    const int level = static_cast<int>(bits >> 20) - 113 * 8;
    return static_cast<uint8_t>(level < 0 ? 0 : (level > 254 ? 254 : level));
}

/** The level of a sample at 0 or 255, which may step only one way: dearer than any cost. */
constexpr uint8_t kClippedLevel = 255;

/** The cost a level stands for: the middle of its range; kClippedLevel 2^20. */
float LevelCost(uint8_t level);

/** The levels of one colour's costs of every pixel (shift as above), in reading order, in bands on several threads. */
void HillCostLevels(const Picture& picture, int shift, uint8_t* levels);

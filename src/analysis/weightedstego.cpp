#include "analysis/weightedstego.h"

#include "analysis/rowkernel.h"

#include <algorithm>

namespace {

// Weighted stego, as revisited by Ker and Boehme ("Revisiting weighted stego-image
// steganalysis", IH 2008), after Fridrich and Goljan (2004). The variant built here:
// - the cover predictor is the 3 x 3 linear filter of the revisited method, 1/2 on the four
//   direct neighbours and -1/4 on the four diagonal ones, which follows a sloping surface where
//   the plain mean of the neighbours lags behind it; its output is moderated into 0..255, the
//   values a cover sample can take, so that a prediction past the end of the scale does not
//   count a saturated sample as changed;
// - each sample is weighted by 1/(5 + the variance of its four direct neighbours): flat areas
//   predict well and count most, the constant 5 keeps their weight finite;
// - no bias correction for the stego neighbours the predictor reads: the first-order one
//   (dividing by one minus the weighted correlation of neighbouring parities) moved the
//   estimates on photo tiles away from the truth (bench/README.md), so the plain sum stands.
// Why this one: it meets the accuracy goals on real photos with one pass over three rows and no
// second look at a pixel. Flat areas give residual 0 and add nothing but weight.
constexpr float kWeightModeration = 5.0f;

// Columns per block of a row: the terms of a block are made in one vectorisable loop and then
// summed in eight running lanes, an order the vectoriser may keep without reassociating floats.
constexpr int32_t kBlock = 256;
constexpr int kLanes = 8;

} // namespace

VELBRANT_ROW_KERNEL void WeightedStegoRow(const WeightedStegoRows& rows, int32_t width, WeightedStegoRowSums& sums)
{
    const float* up = rows.up;
    const float* row = rows.row;
    const float* down = rows.down;
    const uint8_t* values = rows.values;
    alignas(32) float termResidual[kBlock];
    alignas(32) float termWeight[kBlock];
    alignas(32) float termUsed[kBlock];
    alignas(32) float termSquared[kBlock];
    float laneResidual[kLanes] = {};
    float laneWeight[kLanes] = {};
    float laneUsed[kLanes] = {};
    float laneSquared[kLanes] = {};
    for (int32_t from = 1; from + 1 < width; from += kBlock) {
        const int32_t count = std::min(kBlock, width - 1 - from);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = from + i;
            const float n = up[x];
            const float s = down[x];
            const float west = row[x - 1];
            const float east = row[x + 1];
            const float diagonal = up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1];
            const float direct = n + s + west + east;
            float predicted = 0.5f * direct - 0.25f * diagonal;
            predicted = predicted < 0.0f ? 0.0f : predicted;
            predicted = predicted > 255.0f ? 255.0f : predicted;
            const float mean = 0.25f * direct;
            const float variance = 0.25f * (n * n + s * s + west * west + east * east) - mean * mean;
            // A sample at 0 or 255, or one predicted from such a sample, leaves the estimate: the
            // clipped cover there is no smooth surface, and its bit was not replaced at random.
            const float used = 1.0f - std::max(std::max(rows.clippedUp[x], rows.clippedRow[x]), rows.clippedDown[x]);
            const float weightHere = used / (kWeightModeration + variance);
            // +1 for an odd value, whose lowest-bit twin lies below it; -1 for an even one.
            const float parity = static_cast<float>((values[x] & 1u) * 2u) - 1.0f;
            const float error = row[x] - predicted;
            termResidual[i] = weightHere * parity * error;
            termWeight[i] = weightHere;
            termUsed[i] = used;
            termSquared[i] = used * error * error;
        }
        for (int32_t i = count; i < kBlock; ++i)
            termResidual[i] = termWeight[i] = termUsed[i] = termSquared[i] = 0.0f;
        for (int32_t i = 0; i < kBlock; i += kLanes) {
            for (int j = 0; j < kLanes; ++j) {
                laneResidual[j] += termResidual[i + j];
                laneWeight[j] += termWeight[i + j];
                laneUsed[j] += termUsed[i + j];
                laneSquared[j] += termSquared[i + j];
            }
        }
    }
    for (int j = 0; j < kLanes; ++j) {
        sums.residual += laneResidual[j];
        sums.weight += laneWeight[j];
        sums.used += laneUsed[j];
        sums.squaredError += laneSquared[j];
    }
}

VELBRANT_ROW_KERNEL void ClippedNearby(const uint8_t* values, int32_t width, float* to)
{
    if (width <= 0)
        return;
    auto clipped = [values](int32_t x) { return static_cast<uint8_t>(values[x] - 1u) >= 254u; };
    to[0] = static_cast<float>(clipped(0) || (width > 1 && clipped(1)));
    for (int32_t x = 1; x + 1 < width; ++x)
        to[x] = static_cast<float>(clipped(x - 1) | clipped(x) | clipped(x + 1));
    if (width > 1)
        to[width - 1] = static_cast<float>(clipped(width - 2) || clipped(width - 1));
}

double WeightedStegoEstimate(const Sums& sums, int channel)
{
    if (sums.wsWeight[channel] <= 0.0)
        return 0.0;
    // A replaced sample changed with probability 1/2 and then lies one step from its cover value
    // on the side of its lowest-bit twin: E[(s - s')(s - c)] = p / 2.
    return 2.0 * sums.wsResidual[channel] / sums.wsWeight[channel];
}

double MeanWeightedStego(const Sums& sums)
{
    return (WeightedStegoEstimate(sums, 0) + WeightedStegoEstimate(sums, 1) + WeightedStegoEstimate(sums, 2)) / 3.0;
}

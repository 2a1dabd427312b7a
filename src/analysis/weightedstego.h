#pragma once

#include "analysis/sums.h"

#include <cstdint>

/** What WeightedStegoRow adds to a channel's sums. */
struct WeightedStegoRowSums
{
    double& residual;
    double& weight;
    /** The samples the estimate uses, and the sum of their squared prediction errors. */
    double& used;
    double& squaredError;
};

/** One row of a channel and the rows above and below it, as WeightedStegoRow reads them. */
struct WeightedStegoRows
{
    const float* up;
    const float* row;
    const float* down;
    const uint8_t* values;
    /** Per row, 1 where the sample or a neighbour in its row is 0 or 255, else 0 (ClippedNearby). */
    const float* clippedUp;
    const float* clippedRow;
    const float* clippedDown;
};

/** Weighted-stego sums of the inner samples of one row of a channel, between the rows above and below. */
void WeightedStegoRow(const WeightedStegoRows& rows, int32_t width, WeightedStegoRowSums& sums);

/** to[x] = 1 where values[x - 1], values[x] or values[x + 1] is 0 or 255, else 0. */
void ClippedNearby(const uint8_t* values, int32_t width, float* to);

/** The share of replaced samples of one channel that the sums give. */
double WeightedStegoEstimate(const Sums& sums, int channel);

/** The estimate over the three channels. */
double MeanWeightedStego(const Sums& sums);

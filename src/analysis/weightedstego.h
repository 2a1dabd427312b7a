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

/** Weighted-stego sums of the inner samples of one row of a channel, between the rows above and below. */
void WeightedStegoRow(const float* up, const float* row, const float* down, const uint8_t* values, int32_t width,
                      WeightedStegoRowSums& sums);

/** The share of replaced samples of one channel that the sums give. */
double WeightedStegoEstimate(const Sums& sums, int channel);

/** The estimate over the three channels. */
double MeanWeightedStego(const Sums& sums);

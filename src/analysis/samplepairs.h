#pragma once

#include "analysis/sums.h"

#include <cstdint>

/** Sample pair counts of the pairs (a[x], b[x]) for x in 0 .. count-1. */
void SamplePairs(const uint8_t* a, const uint8_t* b, int32_t count, int channel, Sums& sums);

/** The share of replaced samples of one channel that the counts give. */
double SamplePairEstimate(const Sums& sums, int channel);

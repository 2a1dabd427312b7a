#pragma once

#include <array>
#include <cstdint>
#include <optional>

/**
 * The chi-square attack's probability that the histogram's pairs of values were evened out;
 * none while too few pairs of values are filled to tell.
 */
std::optional<double> PairsEvenedProbability(const std::array<uint64_t, 256>& histogram);

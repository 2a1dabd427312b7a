#pragma once

#include "imaging/picture.h"

#include <random>

/** ok is false only when there is no picture to wipe. */
struct WipeOutcome
{
    bool ok = false;
    Picture picture; ///< the wiped copy, when ok
};

/** A copy of picture with every carrier bit and top byte 0. */
WipeOutcome ClearToZeroCommand(const Picture& picture);

/** The high-resolution clock's reading as a seed: what Random clear reseeds its source with. */
std::mt19937::result_type ClockSeed();

/** A copy of picture after RandomizeLowBits. */
WipeOutcome RandomClearCommand(const Picture& picture, std::mt19937& rng, bool bySteps = false);

/**
 * Reseeds rng from the high-resolution clock, seeds a column and a row Xorshift128 with 16
 * bytes each from it, then gives W x H x 20 / 100 + 1 drawn pixels (with replacement) a
 * random carrier value from rng. bySteps changes samples by +1 or -1 instead of setting their
 * lowest bit, the directions taken from bits 3-5 of the draw whose bits 0-2 are the value: the
 * same draws, positions and carrier bits as without.
 */
void RandomizeLowBits(Picture& picture, std::mt19937& rng, bool bySteps = false);

/** RandomizeLowBits with the clock's reading replaced by seed. */
void RandomizeLowBitsFromSeed(Picture& picture, std::mt19937& rng, std::mt19937::result_type seed,
                              bool bySteps = false);

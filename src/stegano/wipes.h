#pragma once

#include "imaging/picture.h"

#include <random>
#include <string>

struct WipeOutcome
{
    bool ok = false;
    Picture picture;     ///< the wiped copy, when ok
    std::string message; ///< what the user is told when ok is false
};

/** A copy of picture with every carrier bit and top byte 0. */
WipeOutcome ClearToZeroCommand(const Picture& picture);

/** A copy of picture after RandomizeLowBits. */
WipeOutcome RandomClearCommand(const Picture& picture, std::mt19937& rng);

/**
 * Reseeds rng from the high-resolution clock, seeds a column and a row Xorshift128 with 16
 * bytes each from it, then gives W x H x 20 / 100 + 1 drawn pixels (with replacement) a
 * random carrier value from rng.
 */
void RandomizeLowBits(Picture& picture, std::mt19937& rng);

/** RandomizeLowBits with the clock's reading replaced by seed. */
void RandomizeLowBitsFromSeed(Picture& picture, std::mt19937& rng, std::mt19937::result_type seed);

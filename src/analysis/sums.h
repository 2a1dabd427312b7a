#pragma once

#include <cstdint>

/** What the estimators sum over a run of rows, channel by channel (red, green, blue). */
struct Sums
{
    double wsResidual[3] = {};
    double wsWeight[3] = {};
    // The samples weighted stego uses (none at 0 or 255, nor beside one) and their squared
    // prediction errors: how well the predictor follows the picture.
    double wsUsed[3] = {};
    double wsSquaredError[3] = {};
    // Sample pair analysis (Dumitrescu, Wu and Wang 2003): the sets X, Y, Z, W and all pairs P.
    int64_t spaX[3] = {};
    int64_t spaY[3] = {};
    int64_t spaZ[3] = {};
    int64_t spaW[3] = {};
    int64_t spaP[3] = {};
};

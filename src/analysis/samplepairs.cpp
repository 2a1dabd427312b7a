#include "analysis/samplepairs.h"

#include "analysis/rowkernel.h"

#include <algorithm>
#include <cmath>

VELBRANT_ROW_KERNEL void SamplePairs(const uint8_t* a, const uint8_t* b, int32_t count, int channel, Sums& sums)
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t z = 0;
    int32_t w = 0;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t u = a[k];
        const int32_t v = b[k];
        const int32_t odd = v & 1;
        const int32_t equal = u == v;
        // X: v even and u < v, or v odd and u > v; Y: the other unequal pairs; W: the pairs of Y
        // that differ only in the lowest bit.
        const int32_t inX = odd != 0 ? (u > v) : (u < v);
        x += inX;
        z += equal;
        y += (1 - inX) & (1 - equal);
        w += (u ^ v) == 1;
    }
    sums.spaX[channel] += x;
    sums.spaY[channel] += y;
    sums.spaZ[channel] += z;
    sums.spaW[channel] += w;
    sums.spaP[channel] += count;
}

double SamplePairEstimate(const Sums& sums, int channel)
{
    // The quadratic of Dumitrescu, Wu and Wang, eq. (10): (W + Z)/2 p^2 + (2X - P) p + Y - X = 0;
    // the estimate is its smaller root.
    const double a = 0.5 * static_cast<double>(sums.spaW[channel] + sums.spaZ[channel]);
    const double b = 2.0 * static_cast<double>(sums.spaX[channel]) - static_cast<double>(sums.spaP[channel]);
    const double c = static_cast<double>(sums.spaY[channel] - sums.spaX[channel]);
    if (sums.spaP[channel] == 0)
        return 0.0;
    if (a == 0.0)
        return b == 0.0 ? 0.0 : -c / b;
    const double discriminant = b * b - 4.0 * a * c;
    // No real root: the vertex, the p nearest to one.
    if (discriminant < 0.0)
        return -b / (2.0 * a);
    const double root = std::sqrt(discriminant);
    return std::min((-b - root) / (2.0 * a), (-b + root) / (2.0 * a));
}

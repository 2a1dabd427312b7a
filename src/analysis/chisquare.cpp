#include "analysis/chisquare.h"

#include "analysis/detectability.h"

#include <cmath>

namespace {

// Westfeld and Pfitzmann (2000): a pair of values is a category only when its expected count
// is at least 5, below which the chi-square statistic does not follow its distribution.
constexpr uint64_t kLeastPairCount = 10;
// Their statistic compares only the even values with the expectation, half of Pearson's, so it
// comes out near dof / 2 for an evened histogram: above 0.95 on average only from about 20
// degrees of freedom. Fewer filled pairs decide nothing (the first rows of a small picture).
constexpr int kLeastCategories = 21;

// Regularised lower incomplete gamma P(a, x) by its series, for x < a + 1.
double LowerGammaSeries(double a, double x)
{
    double term = 1.0 / a;
    double sum = term;
    for (int n = 1; n < 1000; ++n) {
        term *= x / (a + n);
        sum += term;
        if (std::fabs(term) < std::fabs(sum) * 1e-15)
            break;
    }
    return sum * std::exp(-x + a * std::log(x) - std::lgamma(a));
}

// Regularised upper incomplete gamma Q(a, x) by its continued fraction (modified Lentz), for x >= a + 1.
double UpperGammaFraction(double a, double x)
{
    constexpr double tiny = 1e-300;
    double b = x + 1.0 - a;
    double c = 1.0 / tiny;
    double d = 1.0 / b;
    double h = d;
    for (int i = 1; i < 1000; ++i) {
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::fabs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::fabs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const double delta = d * c;
        h *= delta;
        if (std::fabs(delta - 1.0) < 1e-15)
            break;
    }
    return std::exp(-x + a * std::log(x) - std::lgamma(a)) * h;
}

} // namespace

std::optional<double> PairsEvenedProbability(const std::array<uint64_t, 256>& histogram)
{
    double chi = 0.0;
    int categories = 0;
    for (std::size_t k = 0; k < 128; ++k) {
        const uint64_t even = histogram[2 * k];
        const uint64_t both = even + histogram[2 * k + 1];
        if (both < kLeastPairCount)
            continue;
        const double expected = 0.5 * static_cast<double>(both);
        const double d = static_cast<double>(even) - expected;
        chi += d * d / expected;
        ++categories;
    }
    if (categories < kLeastCategories)
        return std::nullopt;
    return ChiSquareUpperTail(chi, categories - 1);
}

double ChiSquareUpperTail(double x, int dof)
{
    if (dof <= 0)
        return 0.0;
    if (x <= 0.0)
        return 1.0;
    const double a = 0.5 * dof;
    const double half = 0.5 * x;
    return half < a + 1.0 ? 1.0 - LowerGammaSeries(a, half) : UpperGammaFraction(a, half);
}

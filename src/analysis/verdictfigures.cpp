#include "analysis/detectability.h"

#include <cmath>
#include <iterator>

namespace {

struct MeasuredError
{
    double share; // of the largest Random X message
    double error; // P_E of the best trained detector
};

// bench/steganalysis: Random X "Harder to detect" against colour SPAM, the better of its two
// detectors at every payload; median P_E over ten splits of 281 photo tiles by photograph. No
// message is a coin toss.
constexpr MeasuredError kHarderToDetect[] = {
    {0.0, 0.5}, {0.01, 0.269}, {0.02, 0.208}, {0.05, 0.106}, {0.10, 0.057}, {0.30, 0.037},
};

// The same bench and tiles: Adaptive, the better of the two detectors at every payload (colour SPAM up to 3 per
// cent, SPAM per channel from 5).
constexpr MeasuredError kAdaptive[] = {
    {0.0, 0.5}, {0.01, 0.455}, {0.02, 0.431}, {0.03, 0.411}, {0.05, 0.376}, {0.10, 0.318}, {0.30, 0.177},
};

template <std::size_t N> double MeasuredErrorAt(const MeasuredError (&table)[N], double share)
{
    if (!(share > 0.0))
        return table[0].error;
    for (std::size_t k = 1; k < N; ++k) {
        const MeasuredError& low = table[k - 1];
        const MeasuredError& high = table[k];
        if (share <= high.share)
            return low.error + (high.error - low.error) * (share - low.share) / (high.share - low.share);
    }
    // Longer messages were not measured; the detectors only do better on them.
    return table[N - 1].error;
}

} // namespace

long WholePercent(double share)
{
    // Rounded as printf's "%.0f" rounds, half to even, on every installation.
    return std::lrint(100.0 * share);
}

double TrainedDetectorRightShare(double shareOfLargest, TrainedAgainst hiding)
{
    const double error = hiding == TrainedAgainst::Adaptive ? MeasuredErrorAt(kAdaptive, shareOfLargest)
                                                            : MeasuredErrorAt(kHarderToDetect, shareOfLargest);
    return 1.0 - error;
}

#include "analysis/detectability.h"

#include "analysis/bands.h"
#include "analysis/chisquare.h"
#include "analysis/samplepairs.h"
#include "analysis/weightedstego.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

namespace {

constexpr double kSequentialProbability = 0.95;
constexpr int kSequentialSteps = 100;

// Set on photo tiles (bench/steganalysis): the covers' estimates stay below it, and a Random X
// message of 5 % of its largest one stands above it.
constexpr double kSuspectedShare = 0.025;

// Where the estimators' assumptions fail, their figures are noise. Fewer inner samples than a
// 64 x 64 picture has scatter too widely to mean anything.
constexpr int64_t kLeastInnerPixels = 64 * 64;
// The estimators assume that a sample's lowest-bit twin and the values next to it are about as
// common as the sample. In a palette or a 1-bit picture the next value is a big step away: of
// the pairs of values (2k, 2k + 1) between a channel's lowest and highest, fewer than this share
// is filled. Photo tiles fill at least 0.9, even a foggy one of ten grey levels.
constexpr double kLeastFilledPairs = 0.5;
// The share of a channel's variance the weighted-stego predictor must explain: at least 0.7 on
// photo tiles, about -1 on noise.
constexpr double kLeastExplained = 0.3;
// The verdict calls leading rows a message in reading order when the weighted-stego estimate
// finds their lowest bits, and not those of the rows below, replaced: the rows the chi-square
// attack finds evened (a region with a smooth histogram, a blurred background, passes it by
// itself), or the leading bands the estimate finds mostly replaced (the attack misses frames
// whose bits are not uniform, as those of plain text are not). A message scattered over the
// whole picture raises every row alike. The thresholds are low because the bits of text repeat
// from pixel to pixel: its neighbours' parities agree with a sample's, and the estimate over a
// frame of text comes out near 0.55 instead of 1.
constexpr double kReplacedBand = 0.35;
constexpr double kSequentialStep = 0.3;
// On busy textures the estimate of one band scatters widely; the step must then also stand
// this many standard errors above the scatter of the bands (their median absolute deviation).
constexpr double kSequentialSigmas = 3.0;
// With no rows below, the rows must be nearly all replaced; scattered frames stay under 0.7.
constexpr double kSequentialWhole = 0.85;

/** The scatter of the bands' weighted-stego estimates, robust to a minority of replaced bands. */
double BandScatter(std::vector<double> shares)
{
    if (shares.size() < 3)
        return 0.0;
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        return v[v.size() / 2];
    };
    const double centre = median(shares);
    for (double& v : shares)
        v = std::fabs(v - centre);
    // The factor makes the median absolute deviation a standard deviation for normal scatter.
    return 1.4826 * median(shares);
}

/**
 * Whether the weighted-stego estimate finds the rows summed in leading (bands of them), out of
 * all, replaced and those below not, beyond the scatter of single bands.
 */
bool LeadingRowsReplaced(const Sums& leading, int bands, const Sums& all, double scatter)
{
    if (leading.wsWeight[0] <= 0.0)
        return false;
    Sums below;
    for (int c = 0; c < 3; ++c) {
        below.wsResidual[c] = all.wsResidual[c] - leading.wsResidual[c];
        below.wsWeight[c] = all.wsWeight[c] - leading.wsWeight[c];
    }
    const double share = MeanWeightedStego(leading);
    if (below.wsWeight[0] <= 0.0)
        return share > kSequentialWhole;
    const double step = share - MeanWeightedStego(below);
    return step > kSequentialStep && step > kSequentialSigmas * scatter / std::sqrt(std::max(bands, 1));
}

/** The share of the samples' variance that the predictor explains, over the channels it can use; none without one. */
std::optional<double> ExplainedVariance(const Sums& total, const std::array<std::array<uint64_t, 256>, 3>& histogram)
{
    double explained = 0.0;
    int channels = 0;
    for (std::size_t c = 0; c < 3; ++c) {
        if (total.wsUsed[c] < static_cast<double>(kLeastInnerPixels))
            continue;
        double n = 0.0;
        double sum = 0.0;
        double squares = 0.0;
        for (std::size_t v = 0; v < 256; ++v) {
            const auto count = static_cast<double>(histogram[c][v]);
            n += count;
            sum += count * static_cast<double>(v);
            squares += count * static_cast<double>(v * v);
        }
        const double variance = squares / n - (sum / n) * (sum / n);
        explained += variance > 0.0 ? 1.0 - total.wsSquaredError[c] / total.wsUsed[c] / variance : 1.0;
        ++channels;
    }
    if (channels == 0)
        return std::nullopt;
    return explained / channels;
}

Unjudgeable WhyUnjudgeable(int32_t width, int32_t height, const Sums& total,
                           const std::array<std::array<uint64_t, 256>, 3>& histogram)
{
    if (int64_t{std::max(width - 2, 0)} * std::max(height - 2, 0) < kLeastInnerPixels)
        return Unjudgeable::TooSmall;
    // Over the channels that vary: a channel of one value tells nothing, and a flat picture they judge well.
    double filledShare = -1.0;
    for (std::size_t c = 0; c < 3; ++c) {
        int filled = 0;
        int lowest = 128;
        int highest = -1;
        for (int k = 0; k < 128; ++k) {
            const auto pair = static_cast<std::size_t>(2 * k);
            if (histogram[c][pair] + histogram[c][pair + 1] == 0)
                continue;
            ++filled;
            lowest = std::min(lowest, k);
            highest = k;
        }
        if (filled > 1)
            filledShare = std::max(filledShare, static_cast<double>(filled) / (highest - lowest + 1));
    }
    if (filledShare < 0.0)
        return Unjudgeable::No;
    if (filledShare < kLeastFilledPairs)
        return Unjudgeable::FewLevels;
    const std::optional<double> explained = ExplainedVariance(total, histogram);
    if (!explained || *explained < kLeastExplained)
        return Unjudgeable::NoStructure;
    return Unjudgeable::No;
}

} // namespace

double ShownShare(double estimate)
{
    return std::clamp(estimate, 0.0, 1.0);
}

Detectability AnalyseWords(const uint32_t* words, int32_t width, int32_t height, int threads)
{
    Detectability result;
    if (words == nullptr || width <= 0 || height <= 0) {
        result.verdict = Verdict::CannotJudge;
        result.unjudgeable = Unjudgeable::TooSmall;
        return result;
    }

    const int steps = std::min(height, kSequentialSteps);
    const std::vector<Band> bands = SumBands(words, width, height, steps, threads);

    // Summed band by band in row order, so the figures are the same for any number of threads.
    Sums total;
    std::array<std::array<uint64_t, 256>, 3> prefix{};
    bool evened[3] = {true, true, true};
    Sums evenedSums[3];
    int evenedBands[3] = {};
    int undecidedBands[3] = {};
    int replacedBands = 0;
    std::vector<double> bandShares;
    Sums replacedSums;
    bool replacing = true;
    for (const Band& band : bands) {
        for (int c = 0; c < 3; ++c) {
            total.wsResidual[c] += band.sums.wsResidual[c];
            total.wsWeight[c] += band.sums.wsWeight[c];
            total.wsUsed[c] += band.sums.wsUsed[c];
            total.wsSquaredError[c] += band.sums.wsSquaredError[c];
            total.spaX[c] += band.sums.spaX[c];
            total.spaY[c] += band.sums.spaY[c];
            total.spaZ[c] += band.sums.spaZ[c];
            total.spaW[c] += band.sums.spaW[c];
            total.spaP[c] += band.sums.spaP[c];
        }
        const double end = static_cast<double>(band.endRow) / height;
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t v = 0; v < 256; ++v)
                prefix[c][v] += band.histogram[c][v];
            if (!evened[c])
                continue;
            const std::optional<double> probability = PairsEvenedProbability(prefix[c]);
            if (!probability) {
                ++undecidedBands[c];
            } else if (*probability > kSequentialProbability) {
                result.sequentialSpan = std::max(result.sequentialSpan, end);
                evenedSums[c] = total;
                evenedBands[c] += undecidedBands[c] + 1;
                undecidedBands[c] = 0;
            } else {
                evened[c] = false;
            }
        }
        // A band without inner rows (the first row of a short picture) neither ends nor extends the run.
        if (band.sums.wsWeight[0] > 0.0)
            bandShares.push_back(MeanWeightedStego(band.sums));
        if (replacing && band.sums.wsWeight[0] > 0.0) {
            replacing = bandShares.back() > kReplacedBand;
            if (replacing) {
                replacedSums = total;
                ++replacedBands;
            }
        }
    }
    double sum = 0.0;
    double pairSum = 0.0;
    for (int c = 0; c < 3; ++c) {
        result.weightedStego[static_cast<std::size_t>(c)] = WeightedStegoEstimate(total, c);
        result.samplePairs[static_cast<std::size_t>(c)] = SamplePairEstimate(total, c);
        sum += result.weightedStego[static_cast<std::size_t>(c)];
        pairSum += result.samplePairs[static_cast<std::size_t>(c)];
    }
    result.suspectedShare = ShownShare(sum / 3.0);
    result.samplePairShare = ShownShare(pairSum / 3.0);
    result.unjudgeable = WhyUnjudgeable(width, height, total, prefix);
    if (result.unjudgeable != Unjudgeable::No) {
        result.verdict = Verdict::CannotJudge;
        return result;
    }
    const double scatter = BandScatter(std::move(bandShares));
    bool sequential = LeadingRowsReplaced(replacedSums, replacedBands, total, scatter);
    for (std::size_t c = 0; c < 3; ++c)
        sequential = sequential || LeadingRowsReplaced(evenedSums[c], evenedBands[c], total, scatter);
    if (sequential)
        result.verdict = Verdict::Sequential;
    else if (result.suspectedShare > kSuspectedShare)
        result.verdict = Verdict::Suspected;
    return result;
}

#include "analysis/detectability.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Weighted stego, as revisited by Ker and Boehme ("Revisiting weighted stego-image
// steganalysis", IH 2008), after Fridrich and Goljan (2004). The variant built here:
// - the cover predictor is the 3 x 3 linear filter of the revisited method, 1/2 on the four
//   direct neighbours and -1/4 on the four diagonal ones, which follows a sloping surface where
//   the plain mean of the neighbours lags behind it; its output is moderated into 0..255, the
//   values a cover sample can take, so that a prediction past the end of the scale does not
//   count a saturated sample as changed;
// - each sample is weighted by 1/(5 + the variance of its four direct neighbours): flat areas
//   predict well and count most, the constant 5 keeps their weight finite;
// - no bias correction for the stego neighbours the predictor reads: the first-order one
//   (dividing by one minus the weighted correlation of neighbouring parities) moved the
//   estimates on photo tiles away from the truth (bench/README.md), so the plain sum stands.
// Why this one: it meets the accuracy goals on real photos with one pass over three rows and no
// second look at a pixel. Flat areas give residual 0 and add nothing but weight.
constexpr float kWeightModeration = 5.0f;

// Westfeld and Pfitzmann (2000): a pair of values is a category only when its expected count
// is at least 5, below which the chi-square statistic does not follow its distribution.
constexpr uint64_t kLeastPairCount = 10;
// Their statistic compares only the even values with the expectation, half of Pearson's, so it
// comes out near dof / 2 for an evened histogram: above 0.95 on average only from about 20
// degrees of freedom. Fewer filled pairs decide nothing (the first rows of a small picture).
constexpr int kLeastCategories = 21;
constexpr double kSequentialProbability = 0.95;
constexpr int kSequentialSteps = 100;

// Below this many pixels a thread costs more than it saves.
constexpr int64_t kPixelsPerThread = int64_t{1} << 19;

constexpr double kSuspectedShare = 0.05;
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

struct Sums
{
    double wsResidual[3] = {};
    double wsWeight[3] = {};
    // Sample pair analysis (Dumitrescu, Wu and Wang 2003): the sets X, Y, Z, W and all pairs P.
    int64_t spaX[3] = {};
    int64_t spaY[3] = {};
    int64_t spaZ[3] = {};
    int64_t spaW[3] = {};
    int64_t spaP[3] = {};
};

/** One band of rows: its sums and the histogram of each channel's samples. */
struct Band
{
    int32_t firstRow = 0;
    int32_t endRow = 0;
    Sums sums;
    std::array<std::array<uint64_t, 256>, 3> histogram{};
};

// The row kernels run twice as wide on AVX2, chosen at run time; other machines take the portable build.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VELBRANT_ROW_KERNEL __attribute__((target_clones("avx2", "default")))
#else
#define VELBRANT_ROW_KERNEL
#endif

// Columns per block of a row: the terms of a block are made in one vectorisable loop and then
// summed in eight running lanes, an order the vectoriser may keep without reassociating floats.
constexpr int32_t kBlock = 256;
constexpr int kLanes = 8;

/** Weighted-stego sums of the inner samples of one row of a channel, between the rows above and below. */
VELBRANT_ROW_KERNEL void WeightedStegoRow(const float* up, const float* row, const float* down, const uint8_t* values,
                                          int32_t width, double& residual, double& weight)
{
    alignas(32) float termResidual[kBlock];
    alignas(32) float termWeight[kBlock];
    float laneResidual[kLanes] = {};
    float laneWeight[kLanes] = {};
    for (int32_t from = 1; from + 1 < width; from += kBlock) {
        const int32_t count = std::min(kBlock, width - 1 - from);
        for (int32_t i = 0; i < count; ++i) {
            const int32_t x = from + i;
            const float n = up[x];
            const float s = down[x];
            const float west = row[x - 1];
            const float east = row[x + 1];
            const float diagonal = up[x - 1] + up[x + 1] + down[x - 1] + down[x + 1];
            const float direct = n + s + west + east;
            float predicted = 0.5f * direct - 0.25f * diagonal;
            predicted = predicted < 0.0f ? 0.0f : predicted;
            predicted = predicted > 255.0f ? 255.0f : predicted;
            const float mean = 0.25f * direct;
            const float variance = 0.25f * (n * n + s * s + west * west + east * east) - mean * mean;
            const float weightHere = 1.0f / (kWeightModeration + variance);
            // +1 for an odd value, whose lowest-bit twin lies below it; -1 for an even one.
            const float parity = static_cast<float>((values[x] & 1u) * 2u) - 1.0f;
            termResidual[i] = weightHere * parity * (row[x] - predicted);
            termWeight[i] = weightHere;
        }
        for (int32_t i = count; i < kBlock; ++i)
            termResidual[i] = termWeight[i] = 0.0f;
        for (int32_t i = 0; i < kBlock; i += kLanes) {
            for (int j = 0; j < kLanes; ++j) {
                laneResidual[j] += termResidual[i + j];
                laneWeight[j] += termWeight[i + j];
            }
        }
    }
    for (int j = 0; j < kLanes; ++j) {
        residual += laneResidual[j];
        weight += laneWeight[j];
    }
}

/** Sample pair counts of the pairs (a[x], b[x]) for x in 0 .. count-1. */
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

/**
 * The samples of three consecutive rows, each channel apart, as bytes and as floats: every
 * sample is taken out of its word once, and the kernels read plain runs.
 */
class RowRing
{
public:
    explicit RowRing(int32_t width) : m_width(static_cast<std::size_t>(width))
    {
        for (int slot = 0; slot < 3; ++slot) {
            for (int c = 0; c < 3; ++c) {
                m_bytes[slot][c].resize(m_width);
                m_floats[slot][c].resize(m_width);
            }
        }
    }

    void Load(const uint32_t* words, int32_t y)
    {
        const uint32_t* row = words + static_cast<std::size_t>(y) * m_width;
        const int slot = Slot(y);
        uint8_t* red = m_bytes[slot][0].data();
        uint8_t* green = m_bytes[slot][1].data();
        uint8_t* blue = m_bytes[slot][2].data();
        for (std::size_t x = 0; x < m_width; ++x) {
            red[x] = static_cast<uint8_t>(row[x] >> 16);
            green[x] = static_cast<uint8_t>(row[x] >> 8);
            blue[x] = static_cast<uint8_t>(row[x]);
        }
        for (int c = 0; c < 3; ++c) {
            const uint8_t* from = m_bytes[slot][c].data();
            float* to = m_floats[slot][c].data();
            for (std::size_t x = 0; x < m_width; ++x)
                to[x] = static_cast<float>(from[x]);
        }
    }
    const uint8_t* Bytes(int32_t y, int c) const { return m_bytes[Slot(y)][c].data(); }
    const float* Floats(int32_t y, int c) const { return m_floats[Slot(y)][c].data(); }

private:
    static int Slot(int32_t y) { return static_cast<int>(y % 3); }

    std::size_t m_width;
    std::vector<uint8_t> m_bytes[3][3];
    std::vector<float> m_floats[3][3];
};

void AnalyseBand(const uint32_t* words, int32_t width, int32_t height, Band& band)
{
    RowRing rows(width);
    if (band.firstRow > 0)
        rows.Load(words, band.firstRow - 1);
    rows.Load(words, band.firstRow);
    // Four histograms per channel, taking the columns in turn: neighbours often share a value,
    // and one table would make each count wait for the last.
    std::vector<uint32_t> counts(3 * 4 * 256, 0);
    for (int32_t y = band.firstRow; y < band.endRow; ++y) {
        const bool below = y + 1 < height;
        if (below)
            rows.Load(words, y + 1);
        for (int c = 0; c < 3; ++c) {
            const uint8_t* values = rows.Bytes(y, c);
            if (width > 1)
                SamplePairs(values, values + 1, width - 1, c, band.sums);
            if (below)
                SamplePairs(values, rows.Bytes(y + 1, c), width, c, band.sums);
            if (y > 0 && below && width > 2)
                WeightedStegoRow(rows.Floats(y - 1, c), rows.Floats(y, c), rows.Floats(y + 1, c), values, width,
                                 band.sums.wsResidual[c], band.sums.wsWeight[c]);
            uint32_t* histogram = counts.data() + 1024 * c;
            int32_t x = 0;
            for (; x + 4 <= width; x += 4) {
                ++histogram[values[x]];
                ++histogram[256 + values[x + 1]];
                ++histogram[512 + values[x + 2]];
                ++histogram[768 + values[x + 3]];
            }
            for (; x < width; ++x)
                ++histogram[values[x]];
        }
        // Flushed per row, so that no count of a wide band can overflow.
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t v = 0; v < 256; ++v) {
                uint32_t* count = counts.data() + 1024 * c + v;
                band.histogram[c][v] += uint64_t{count[0]} + count[256] + count[512] + count[768];
                count[0] = count[256] = count[512] = count[768] = 0;
            }
        }
    }
}

double WeightedStegoEstimate(const Sums& sums, int channel)
{
    if (sums.wsWeight[channel] <= 0.0)
        return 0.0;
    // A replaced sample changed with probability 1/2 and then lies one step from its cover value
    // on the side of its lowest-bit twin: E[(s - s')(s - c)] = p / 2.
    return 2.0 * sums.wsResidual[channel] / sums.wsWeight[channel];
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

/**
 * The chi-square attack's probability that the histogram's pairs of values were evened out;
 * none while too few pairs of values are filled to tell.
 */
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

double MeanWeightedStego(const Sums& sums)
{
    return (WeightedStegoEstimate(sums, 0) + WeightedStegoEstimate(sums, 1) + WeightedStegoEstimate(sums, 2)) / 3.0;
}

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

int ThreadsFor(int requested, int64_t pixels, int bands)
{
    int threads = requested;
    if (threads <= 0) {
        threads = static_cast<int>(std::thread::hardware_concurrency());
        threads = std::min<int64_t>(std::max(threads, 1), std::max<int64_t>(pixels / kPixelsPerThread, 1));
    }
    return std::clamp(threads, 1, bands);
}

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

Detectability AnalyseWords(const uint32_t* words, int32_t width, int32_t height, int threads)
{
    Detectability result;
    if (words == nullptr || width <= 0 || height <= 0)
        return result;

    const int steps = std::min(height, kSequentialSteps);
    std::vector<Band> bands(static_cast<std::size_t>(steps));
    for (int k = 0; k < steps; ++k) {
        bands[k].firstRow = static_cast<int32_t>(int64_t{height} * k / steps);
        bands[k].endRow = static_cast<int32_t>(int64_t{height} * (k + 1) / steps);
    }
    const int64_t pixels = int64_t{width} * height;
    const int workers = ThreadsFor(threads, pixels, steps);
    std::atomic<int> next{0};
    auto work = [&] {
        for (int k = next++; k < steps; k = next++)
            AnalyseBand(words, width, height, bands[static_cast<std::size_t>(k)]);
    };
    if (workers == 1) {
        work();
    } else {
        std::vector<std::thread> pool;
        for (int t = 1; t < workers; ++t)
            pool.emplace_back(work);
        work();
        for (std::thread& thread : pool)
            thread.join();
    }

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
    for (int c = 0; c < 3; ++c) {
        result.weightedStego[static_cast<std::size_t>(c)] = WeightedStegoEstimate(total, c);
        result.samplePairs[static_cast<std::size_t>(c)] = SamplePairEstimate(total, c);
        sum += result.weightedStego[static_cast<std::size_t>(c)];
    }
    result.suspectedShare = std::clamp(sum / 3.0, 0.0, 1.0);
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
std::string DetectabilitySummary(const Detectability& result)
{
    char text[160];
    std::snprintf(text, sizeof text,
                  "weighted stego R %.3f G %.3f B %.3f\nsample pairs R %.3f G %.3f B %.3f, chi-square span %.3f\n",
                  result.weightedStego[0], result.weightedStego[1], result.weightedStego[2], result.samplePairs[0],
                  result.samplePairs[1], result.samplePairs[2], result.sequentialSpan);
    return text + VerdictSentence(result);
}

std::string VerdictSentence(const Detectability& result)
{
    switch (result.verdict) {
    case Verdict::Sequential:
        return "A hidden message starting at the top is plain to see";
    case Verdict::Suspected: {
        char text[96];
        std::snprintf(text, sizeof text, "A detector would suspect a hidden message (about %.0f %% of the samples)",
                      100.0 * result.suspectedShare);
        return text;
    }
    case Verdict::Untouched:
        break;
    }
    return "Looks like an untouched picture";
}

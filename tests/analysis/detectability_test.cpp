#include "analysis/detectability.h"

#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

struct Words
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> words;

    Detectability Analyse(int threads = 0) const { return AnalyseWords(words.data(), width, height, threads); }
};

uint32_t Pack(int r, int g, int b)
{
    auto clamp = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
    return (clamp(r) << 16) | (clamp(g) << 8) | clamp(b);
}

// Smooth shapes with a little sensor noise, as a photograph's samples are: neighbours predict
// a sample to within a few steps, and its lowest bit is noise.
Words PhotoLike(int32_t width, int32_t height, unsigned seed, double contrast = 60)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.5);
    Words p{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double base = 120 + contrast * std::sin(x / 23.0) * std::cos(y / 31.0) + 0.2 * x - 0.1 * y;
            p.words[static_cast<std::size_t>(y) * width + x] =
                Pack(static_cast<int>(std::lround(base + noise(random))),
                     static_cast<int>(std::lround(base * 0.8 + 20 + noise(random))),
                     static_cast<int>(std::lround(250 - base + noise(random))));
        }
    }
    return p;
}

/** Replaces the lowest bit of each of the three samples of a share of the pixels, at random, by a random bit. */
void ReplaceLowBits(Words& p, double share, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::size_t> order(p.words.size());
    for (std::size_t k = 0; k < order.size(); ++k)
        order[k] = k;
    std::shuffle(order.begin(), order.end(), random);
    const auto count = static_cast<std::size_t>(std::llround(share * static_cast<double>(order.size())));
    for (std::size_t k = 0; k < count; ++k) {
        uint32_t& w = p.words[order[k]];
        w = (w & 0xFFFEFEFEu) | (random() & 0x00010101u);
    }
}

TEST(Detectability, AFlatPictureShowsNothing)
{
    for (uint32_t fill : {0x00000000u, 0x00808080u, 0x00FFFFFFu, 0x00123457u}) {
        SCOPED_TRACE(fill);
        // Large enough to judge; a smaller one is too small (TinyAndEmptyPicturesCannotBeJudged).
        const Words flat{80, 60, std::vector<uint32_t>(80 * 60, fill)};
        const Detectability d = flat.Analyse();
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(d.weightedStego[c], 0.0);
            EXPECT_EQ(d.samplePairs[c], 0.0);
        }
        EXPECT_EQ(d.sequentialSpan, 0.0);
        EXPECT_EQ(d.verdict, Verdict::Untouched);
    }
}

TEST(Detectability, BothEstimatorsFindTheShareOfReplacedLowBits)
{
    const struct
    {
        double share;
        unsigned seed;
    } cases[] = {{0.0, 1}, {0.1, 2}, {0.25, 3}, {0.5, 4}, {0.65, 5}, {0.8, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.share);
        Words p = PhotoLike(320, 240, 100 + c.seed);
        ReplaceLowBits(p, c.share, c.seed);
        const Detectability d = p.Analyse();
        for (std::size_t channel = 0; channel < 3; ++channel) {
            EXPECT_NEAR(d.weightedStego[channel], c.share, 0.04) << "channel " << channel;
            EXPECT_NEAR(d.samplePairs[channel], c.share, 0.04) << "channel " << channel;
        }
        EXPECT_NEAR(d.suspectedShare, c.share, 0.04);
        EXPECT_NEAR(d.samplePairShare, c.share, 0.04);
        // Scattered over the whole picture: suspected, but not as a message at the top, even
        // where the smooth histogram of this picture lets the chi-square attack pass every row.
        EXPECT_EQ(d.verdict, c.share > 0.07 ? Verdict::Suspected : Verdict::Untouched);
    }
}

TEST(Detectability, AMessageInReadingOrderShowsAsItsRows)
{
    const struct
    {
        int32_t width, height;
        double share;
    } cases[] = {{300, 200, 0.4}, {300, 200, 1.0}, {600, 400, 0.25}, {1000, 100, 0.1}, {300, 200, 0.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.share);
        Words p = PhotoLike(c.width, c.height, 7);
        // A cover whose pairs of values are far from even: every sample even, as in a picture
        // scaled up from fewer levels.
        for (uint32_t& w : p.words)
            w &= 0x00FEFEFEu;
        std::mt19937 random(8);
        const auto frame = static_cast<std::size_t>(c.share * static_cast<double>(p.words.size()));
        for (std::size_t k = 0; k < frame; ++k)
            p.words[k] = (p.words[k] & 0xFFFEFEFEu) | (random() & 0x00010101u);
        const Detectability d = p.Analyse();
        EXPECT_NEAR(d.sequentialSpan, c.share, 0.021);
        EXPECT_EQ(d.verdict, c.share > 0 ? Verdict::Sequential : Verdict::Untouched);
    }
}

// Plain text's bits are far from uniform, so the chi-square attack misses its frame; the
// weighted-stego estimate of the leading rows against the rest still finds it.
TEST(Detectability, AFrameOfUnevenBitsAtTheTopIsFoundByTheRowsEstimates)
{
    const struct
    {
        double share;
        double ones; // chance of a 1 bit
        bool leading;
        Verdict verdict;
    } cases[] = {
        {0.3, 0.85, true, Verdict::Sequential}, {0.6, 0.8, true, Verdict::Sequential},
        {0.1, 0.9, true, Verdict::Sequential},  {0.3, 0.85, false, Verdict::Suspected},
        {0.6, 0.8, false, Verdict::Suspected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.share << (c.leading ? " at the top" : " scattered"));
        Words p = PhotoLike(400, 300, 21);
        std::mt19937 random(22);
        std::bernoulli_distribution one(c.ones);
        std::vector<std::size_t> order(p.words.size());
        for (std::size_t k = 0; k < order.size(); ++k)
            order[k] = k;
        if (!c.leading)
            std::shuffle(order.begin(), order.end(), random);
        const auto frame = static_cast<std::size_t>(c.share * static_cast<double>(p.words.size()));
        for (std::size_t k = 0; k < frame; ++k) {
            uint32_t& w = p.words[order[k]];
            w = (w & 0xFFFEFEFEu) | (one(random) ? 0x10000u : 0u) | (one(random) ? 0x100u : 0u) |
                (one(random) ? 1u : 0u);
        }
        EXPECT_EQ(p.Analyse().verdict, c.verdict);
    }
}

TEST(Detectability, TheFiguresDoNotDependOnTheThreads)
{
    Words p = PhotoLike(700, 333, 11);
    ReplaceLowBits(p, 0.3, 12);
    const Detectability one = p.Analyse(1);
    for (int threads : {2, 3, 8, 0}) {
        SCOPED_TRACE(threads);
        const Detectability many = p.Analyse(threads);
        EXPECT_EQ(many.weightedStego, one.weightedStego);
        EXPECT_EQ(many.samplePairs, one.samplePairs);
        EXPECT_EQ(many.sequentialSpan, one.sequentialSpan);
    }
}

// The window analyses after every Insert: a thread that cannot start must cost speed, never the unsaved picture.
TEST(Detectability, WhereThreadsCannotStartTheFiguresComeAllTheSame)
{
    Words p = PhotoLike(700, 333, 11);
    ReplaceLowBits(p, 0.3, 12);
    const Detectability one = p.Analyse(1);
    for (const NamedLimits& c : ThreadStartLimits()) {
        SCOPED_TRACE(c.what);
        const ChildRun run = RunInChild(
            [&] {
                std::string wrong;
                for (int threads : {2, 8}) {
                    const Detectability many = p.Analyse(threads);
                    if (many.weightedStego != one.weightedStego || many.samplePairs != one.samplePairs ||
                        many.sequentialSpan != one.sequentialSpan || many.verdict != one.verdict)
                        wrong += std::to_string(threads) + " threads differ; ";
                }
                return wrong;
            },
            true, c.limits);
        ASSERT_TRUE(run.exited) << run.output;
        EXPECT_EQ(run.output, "");
    }
}

TEST(Detectability, TinyAndEmptyPicturesCannotBeJudged)
{
    const struct
    {
        int32_t width, height;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {1, 7}, {3, 3}, {40, 30}, {66, 65}, {4000, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint32_t> words(static_cast<std::size_t>(c.width) * c.height + 1, 0x00A1B2C3u);
        const Detectability d = AnalyseWords(words.data(), c.width, c.height);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            EXPECT_TRUE(std::isfinite(d.weightedStego[channel]));
            EXPECT_TRUE(std::isfinite(d.samplePairs[channel]));
        }
        EXPECT_EQ(d.verdict, Verdict::CannotJudge);
        EXPECT_EQ(d.unjudgeable, Unjudgeable::TooSmall);
    }
    // The least that is judged: 64 x 64 inner samples.
    const Words flat{66, 66, std::vector<uint32_t>(66 * 66, 0x00A1B2C3u)};
    EXPECT_EQ(flat.Analyse().verdict, Verdict::Untouched);
}

// Pictures the estimators' assumptions do not fit gave shares far outside 0..1 and verdicts of a
// message: a 1-bit picture, a palette of a few far-apart colours, noise. Photographs with few
// levels, or with black and white areas, stay judged.
TEST(Detectability, PicturesTheDetectorsDoNotFitCannotBeJudged)
{
    std::mt19937 random(31);
    auto make = [](int32_t width, int32_t height, auto&& pixel) {
        Words p{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                p.words[static_cast<std::size_t>(y) * width + x] = pixel(x, y);
        return p;
    };
    // Black shapes and strokes on white, as a scanned page is.
    const Words oneBit = make(300, 200, [](int32_t x, int32_t y) {
        const bool ink = (x - 200) * (x - 200) + (y - 100) * (y - 100) < 3600 || (y % 20 < 3 && x % 50 < 40);
        return ink ? 0u : 0x00FFFFFFu;
    });
    const uint32_t palette[] = {0x00000000u, 0x00C81E28u, 0x001EB43Cu, 0x00FAFAFAu};
    const Words fourColours = make(300, 200, [&](int32_t x, int32_t y) {
        const int index = y % 7 == 0 ? 3 : (x > 150 && y > 50 && y < 150) ? 2 : x > 100 ? 1 : 0;
        return palette[index];
    });
    const Words uniformNoise = make(400, 300, [&](int32_t, int32_t) { return random() & 0x00FFFFFFu; });
    const Words tinyNoise = make(3, 3, [&](int32_t, int32_t) { return random() & 0x00FFFFFFu; });
    std::normal_distribution<double> grain(0.0, 1.0);
    // Fog: ten grey levels next to one another.
    const Words fog = make(300, 200, [&](int32_t x, int32_t y) {
        const int v = static_cast<int>(std::lround(125 + 4 * std::sin(x / 40.0) + y / 100.0 + grain(random)));
        return Pack(v, v, v);
    });
    // A photo whose highlights and shadows are clipped to 255 and 0.
    const Words clipped = PhotoLike(300, 200, 32, 200);
    const struct
    {
        const char* name;
        const Words& picture;
        Verdict verdict;
        Unjudgeable reason;
    } cases[] = {
        {"1-bit black and white", oneBit, Verdict::CannotJudge, Unjudgeable::FewLevels},
        {"four far-apart colours", fourColours, Verdict::CannotJudge, Unjudgeable::FewLevels},
        {"uniform noise", uniformNoise, Verdict::CannotJudge, Unjudgeable::NoStructure},
        {"3 x 3 noise", tinyNoise, Verdict::CannotJudge, Unjudgeable::TooSmall},
        {"fog", fog, Verdict::Untouched, Unjudgeable::No},
        {"clipped photo", clipped, Verdict::Untouched, Unjudgeable::No},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Detectability d = c.picture.Analyse();
        EXPECT_EQ(d.verdict, c.verdict);
        EXPECT_EQ(d.unjudgeable, c.reason);
        EXPECT_GE(d.suspectedShare, 0.0);
        EXPECT_LE(d.suspectedShare, 1.0);
        EXPECT_GE(d.samplePairShare, 0.0);
        EXPECT_LE(d.samplePairShare, 1.0);
    }
}

// Samples at 0 or 255, and those predicted from them, are no smooth surface: left in, a clipped
// cover looked replaced. The estimate over the rest still finds replaced bits.
TEST(Detectability, ClippedSamplesLeaveTheWeightedStegoEstimate)
{
    for (double share : {0.0, 0.1, 0.3}) {
        SCOPED_TRACE(share);
        // Highlights and shadows clipped to 255 and 0 over about half the picture.
        Words p = PhotoLike(320, 240, 41, 200);
        ReplaceLowBits(p, share, 42);
        const Detectability d = p.Analyse();
        for (std::size_t channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(d.weightedStego[channel], share, 0.04) << "channel " << channel;
    }
}

long TrainedPercent(double share, TrainedAgainst hiding = TrainedAgainst::HarderToDetect)
{
    return WholePercent(TrainedDetectorRightShare(share, hiding));
}

TEST(WholePercent, RoundsHalfToEvenAsPrintfDoes)
{
    const struct
    {
        double share;
        long percent;
    } cases[] = {{0.0, 0}, {0.004, 0}, {0.006, 1}, {0.125, 12}, {0.135, 14}, {0.304, 30}, {0.995, 100}, {1.0, 100}};
    for (const auto& c : cases) {
        char printed[16];
        std::snprintf(printed, sizeof printed, "%.0f", 100.0 * c.share);
        EXPECT_EQ(WholePercent(c.share), c.percent) << c.share;
        EXPECT_EQ(std::to_string(WholePercent(c.share)), printed) << c.share;
    }
}

// The figures are the detector bench's; what is checked is how a length between them is read.
TEST(TrainedDetectorRightShare, GrowsWithTheLengthFromACoinToss)
{
    EXPECT_EQ(TrainedPercent(0.0), 50);
    EXPECT_EQ(TrainedPercent(std::nan("")), 50);
    long previous = 50;
    for (double share = 0.0; share <= 1.0; share += 0.0025) {
        SCOPED_TRACE(share);
        const long percent = TrainedPercent(share);
        EXPECT_GE(percent, previous);
        EXPECT_LE(percent, 100);
        previous = percent;
    }
    EXPECT_GT(TrainedPercent(0.01), 50);
    EXPECT_LT(TrainedPercent(0.05), TrainedPercent(0.1));
    EXPECT_EQ(TrainedPercent(0.3), TrainedPercent(2.0));
}

TEST(TrainedDetectorRightShare, ReadsAdaptivesOwnFiguresWhichAreHarderToDetect)
{
    EXPECT_EQ(TrainedPercent(0.0, TrainedAgainst::Adaptive), 50);
    long previous = 50;
    for (double share = 0.0; share <= 1.0; share += 0.0025) {
        SCOPED_TRACE(share);
        const long percent = TrainedPercent(share, TrainedAgainst::Adaptive);
        EXPECT_GE(percent, previous);
        previous = percent;
    }
    for (double share : {0.01, 0.05, 0.1, 0.3})
        EXPECT_LT(TrainedPercent(share, TrainedAgainst::Adaptive), TrainedPercent(share)) << share;
}

// Degrees of freedom 1 and 2 have closed forms: erfc(sqrt(x/2)) and exp(-x/2); the others are
// the 0.95 quantiles of the published tables.
TEST(ChiSquareUpperTail, MatchesClosedFormsAndTables)
{
    const struct
    {
        double x;
        int dof;
        double tail;
    } cases[] = {
        {0.1, 1, std::erfc(std::sqrt(0.05))},
        {3.841458820694124, 1, 0.05},
        {20.0, 1, std::erfc(std::sqrt(10.0))},
        {0.5, 2, std::exp(-0.25)},
        {10.0, 2, std::exp(-5.0)},
        {40.0, 2, std::exp(-20.0)},
        {18.307038053275146, 10, 0.05},
        {124.34211340400407, 100, 0.05},
        {0.0, 5, 1.0},
        {5.0, 0, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << " dof " << c.dof);
        EXPECT_NEAR(ChiSquareUpperTail(c.x, c.dof), c.tail, 1e-9 + 1e-9 * c.tail);
    }
}

} // namespace

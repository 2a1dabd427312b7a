#include "analysis/detectability.h"

#include "support/childprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
Words PhotoLike(int32_t width, int32_t height, unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, 1.5);
    Words p{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const double base = 120 + 60 * std::sin(x / 23.0) * std::cos(y / 31.0) + 0.2 * x - 0.1 * y;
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
        const Words flat{40, 30, std::vector<uint32_t>(40 * 30, fill)};
        const Detectability d = flat.Analyse();
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_EQ(d.weightedStego[c], 0.0);
            EXPECT_EQ(d.samplePairs[c], 0.0);
        }
        EXPECT_EQ(d.sequentialSpan, 0.0);
        EXPECT_EQ(d.verdict, Verdict::Untouched);
        EXPECT_EQ(VerdictSentence(d), "Looks like an untouched picture");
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
        if (c.share > 0) {
            EXPECT_EQ(VerdictSentence(d), "A hidden message starting at the top is plain to see");
        }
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

TEST(Detectability, TinyAndEmptyPicturesGiveZeros)
{
    const struct
    {
        int32_t width, height;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {1, 7}, {3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint32_t> words(static_cast<std::size_t>(c.width) * c.height + 1, 0x00A1B2C3u);
        const Detectability d = AnalyseWords(words.data(), c.width, c.height);
        for (std::size_t channel = 0; channel < 3; ++channel) {
            EXPECT_TRUE(std::isfinite(d.weightedStego[channel]));
            EXPECT_TRUE(std::isfinite(d.samplePairs[channel]));
        }
        EXPECT_EQ(d.verdict, Verdict::Untouched);
    }
}

TEST(VerdictSentence, NamesTheShare)
{
    const struct
    {
        Verdict verdict;
        double share;
        const char* sentence;
    } cases[] = {
        {Verdict::Untouched, 0.01, "Looks like an untouched picture"},
        {Verdict::Suspected, 0.304, "A detector would suspect a hidden message (about 30 % of the samples)"},
        {Verdict::Suspected, 0.056, "A detector would suspect a hidden message (about 6 % of the samples)"},
        {Verdict::Suspected, 1.0, "A detector would suspect a hidden message (about 100 % of the samples)"},
        {Verdict::Sequential, 0.5, "A hidden message starting at the top is plain to see"},
    };
    for (const auto& c : cases) {
        Detectability d;
        d.verdict = c.verdict;
        d.suspectedShare = c.share;
        EXPECT_EQ(VerdictSentence(d), c.sentence);
    }
}

TEST(DetectabilitySummary, ShowsEveryFigureWithThreeDecimalsAndTheVerdict)
{
    Detectability d;
    d.weightedStego = {0.3124, -0.0006, 1.0};
    d.samplePairs = {0.29951, 0.0, 0.5556};
    d.sequentialSpan = 0.25;
    d.verdict = Verdict::Sequential;
    EXPECT_EQ(DetectabilitySummary(d), "weighted stego R 0.312 G -0.001 B 1.000\n"
                                       "sample pairs R 0.300 G 0.000 B 0.556, chi-square span 0.250\n"
                                       "A hidden message starting at the top is plain to see");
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

/*
 * Tests the adaptive hiding method from its parts up to whole pictures. The syndrome-trellis code
 * is compared with a brute-force search, the HILL costs with a slow direct reading of the formula,
 * and the keyed permutation's bulk forms with its one-by-one form. The later tests send messages
 * through InsertCommand and back through ExtractWithMethod, on pictures made to be awkward as well
 * as photo-like ones, and look at where and how the samples moved. Random input comes from
 * generators with fixed seeds, so a run can be repeated, but an added draw or table row shifts the
 * values that later rows receive.
 */
#include "crypto/VCsha512.h"
#include "fixtures.h"
#include "stegano/adaptive.h"
#include "stegano/commands.h"
#include "stegano/hillcost.h"
#include "stegano/keyedpermutation.h"
#include "stegano/simd.h"
#include "stegano/stc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace {

using fixtures::RandomBytes;
using fixtures::RandomKey;

// ---- the syndrome-trellis code

double ChangeCost(const std::vector<uint8_t>& cover, const std::vector<float>& cost, const std::vector<uint8_t>& y)
{
    // Only flipped samples are paid for: a cover of 1 0 1 turned into 1 1 1 costs cost[1] and
    // nothing else.
    double total = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i)
        total += y[i] != cover[i] ? cost[i] : 0.0;
    return total;
}

std::vector<uint8_t> Syndrome(const std::vector<uint8_t>& y, std::size_t m)
{
    // Gives the m bits that a reader gets out of the word y. The tests use it both to check an
    // embedding and to pick out the words that carry a given message.
    std::vector<uint8_t> s(m);
    StcSyndrome(
        y.size(), m, [&](std::size_t i) { return y[i] != 0; }, s.data());
    return s;
}

TEST(Stc, EmbedsAtTheLeastCostThatABruteForceSearchFinds)
{
    std::mt19937 rng(2023);
    // Widths of one, of several and of many columns a block, and rows that run past the last block.
    const struct
    {
        // n is the number of cover samples and m the number of message bits, so n / m is the width
        // of a block: 16 and 2 give eight columns, 13 and 13 give one, and 14 and 3 do not divide
        // evenly.
        std::size_t n, m;
    } sizes[] = {{1, 1}, {3, 1}, {4, 4}, {7, 2}, {9, 3}, {12, 5}, {13, 13}, {14, 3}, {16, 8}, {16, 2}};
    for (const auto& size : sizes) {
        // The search over 2^n words is what takes the time.
        for (int round = 0; round < (size.n >= 14 ? 3 : 12); ++round) {
            SCOPED_TRACE(testing::Message() << "n " << size.n << " m " << size.m << " round " << round);
            std::vector<uint8_t> cover(size.n), message(size.m), stego(size.n);
            std::vector<float> cost(size.n);
            for (auto& b : cover)
                b = rng() & 1;
            for (auto& b : message)
                b = rng() & 1;
            // Costs from 1/64 to 64, a few of them equal, as the levels give them.
            for (auto& c : cost)
                c = std::ldexp(1.0f, static_cast<int>(rng() % 13) - 6);
            std::vector<uint8_t> path;
            const double total =
                StcEmbed(cover.data(), cost.data(), size.n, message.data(), size.m, stego.data(), path);
            EXPECT_EQ(Syndrome(stego, size.m), message);
            // Starts at infinity, so that the first word carrying the message sets it.
            double best = std::numeric_limits<double>::infinity();
            // Tries all 2^n words, bit i of the counter being sample i. At n = 16 that is 65536
            // syndromes a round, which is why the larger sizes get three rounds instead of twelve.
            for (uint32_t bits = 0; bits < (1u << size.n); ++bits) {
                std::vector<uint8_t> y(size.n);
                for (std::size_t i = 0; i < size.n; ++i)
                    y[i] = (bits >> i) & 1u;
                if (Syndrome(y, size.m) == message)
                    best = std::min(best, ChangeCost(cover, cost, y));
            }
            // Costs are compared rather than words, because equal costs can leave several cheapest
            // words. The total that StcEmbed returns gets a wider tolerance than the cost added up
            // again here.
            EXPECT_NEAR(ChangeCost(cover, cost, stego), best, 1e-6);
            EXPECT_NEAR(total, best, 1e-4);
        }
    }
}

TEST(Stc, ALongCoverChangesFewSamplesAndTheCheapestOnes)
{
    std::mt19937 rng(7);
    // Sixteen samples for each message bit, far too many for a search, so this test puts bounds on
    // the number and the price of the changes.
    const std::size_t n = 16000, m = 1000;
    // Equal costs, then a third of the samples cheap and the rest dear.
    for (int cheapEvery : {1, 3}) {
        SCOPED_TRACE(cheapEvery);
        std::vector<uint8_t> cover(n), message(m), stego(n);
        std::vector<float> cost(n);
        for (auto& b : cover)
            b = rng() & 1;
        for (auto& b : message)
            b = rng() & 1;
        // With cheapEvery 1 the remainder is always 0 and every sample costs 1. With 3, about one
        // sample in three costs 1 and the others 100.
        for (auto& c : cost)
            c = rng() % cheapEvery == 0 ? 1.0f : 100.0f;
        std::vector<uint8_t> path;
        StcEmbed(cover.data(), cost.data(), n, message.data(), m, stego.data(), path);
        EXPECT_EQ(Syndrome(stego, m), message);
        std::size_t changes = 0, dear = 0;
        for (std::size_t i = 0; i < n; ++i) {
            changes += stego[i] != cover[i];
            dear += stego[i] != cover[i] && cost[i] > 1.0f;
        }
        // Writing the bits plainly changes about m / 2; the bound at 1/16 of a bit a sample is about 0.12 m, and
        // at 3/16 over the cheap third about 0.16 m.
        EXPECT_LT(changes, m / 5);
        // About one change in twenty may fall on a dear sample: 160 changes allow up to 8. The
        // added 1 lets a count of zero pass when there are few changes, as a strict comparison
        // with 0 never could.
        EXPECT_LT(dear, changes / 20 + 1);
    }
}

TEST(Stc, TheWidePassesGiveThePortablePassesBitsAndCosts)
{
#ifdef VELBRANT_STC_WIDE
    using Pass = double (*)(const uint8_t*, const float*, std::size_t, const uint8_t*, std::size_t, uint8_t*, float*);
    // The wide passes are compiled in whatever processor runs the test, and calling one that the
    // processor lacks would stop the program. Each row therefore carries its own run-time check.
    const struct
    {
        const char* name;
        bool available;
        Pass pass;
    } passes[] = {{"AVX2", __builtin_cpu_supports("avx2") != 0, stc_internal::ForwardWide},
                  {"AVX-512", __builtin_cpu_supports("avx512f") != 0, stc_internal::ForwardWide512}};
    // Counts the passes that really ran, so that a machine with neither reports a skip and not an
    // empty success.
    int run = 0;
    for (const auto& wide : passes) {
        SCOPED_TRACE(wide.name);
        if (!wide.available)
            continue;
        ++run;
        std::mt19937 rng(8);
        for (const std::size_t n : {1u, 40u, 777u, 5000u}) {
            // About nine samples a bit and never zero bits: n = 1 gives 1, 40 gives 4 and 777
            // gives 86. None of the sizes above 1 divides evenly by its m.
            const std::size_t m = std::max<std::size_t>(1, n / 9);
            std::vector<uint8_t> cover(n), message(m);
            std::vector<float> cost(n);
            for (auto& b : cover)
                b = rng() & 1;
            for (auto& b : message)
                b = rng() & 1;
            // Ties on purpose: equal costs make equal sums, where the choice must fall alike.
            for (auto& c : cost)
                c = std::ldexp(1.0f, static_cast<int>(rng() % 5));
            // The path takes one bit for each state at each sample, hence kStcStates / 8 bytes a
            // sample.
            std::vector<uint8_t> portable(n * kStcStates / 8), widePath(n * kStcStates / 8);
            float portableStates[kStcStates], wideStates[kStcStates];
            const double a = stc_internal::ForwardPortable(cover.data(), cost.data(), n, message.data(), m,
                                                           portable.data(), portableStates);
            const double b = wide.pass(cover.data(), cost.data(), n, message.data(), m, widePath.data(), wideStates);
            // Exact equality is intended, in the cost, the path bits and the final states. A near
            // match could still hide a tie broken the other way, and then the same message would
            // change different samples on different machines.
            EXPECT_EQ(a, b) << n;
            EXPECT_EQ(portable, widePath) << n;
            EXPECT_TRUE(std::equal(portableStates, portableStates + kStcStates, wideStates)) << n;
        }
    }
    // The choice made at run time must follow the processor, or the comparison above would say
    // nothing about the pass actually used.
    EXPECT_EQ(stc_internal::UsesWide512(), __builtin_cpu_supports("avx512f") != 0);
    if (run == 0)
        GTEST_SKIP() << "no wide pass on this processor";
#else
    GTEST_SKIP() << "no wide pass on this processor family";
#endif
}

// ---- the HILL costs

int32_t Mirror(int32_t i, int32_t n)
{
    // Reflects with the edge sample repeated: -1 becomes 0, -2 becomes 1 and n becomes n - 1. One
    // reflection may overshoot the other edge of a small picture, hence the loop: with n = 3, -7
    // goes to 6, then to -1, then to 0.
    while (i < 0 || i >= n)
        i = i < 0 ? -i - 1 : 2 * n - 1 - i;
    return i;
}

// The formula read directly: every stage a sum over its window, mirrored at the edges.
std::vector<double> DirectHill(const Picture& p, int shift)
{
    // Works in double and plane by plane. A stage reads neighbours in all directions, so the plane
    // before it has to be complete before the next loop starts.
    const int32_t w = p.Width(), h = p.Height();
    auto at = [&](const std::vector<double>& plane, int32_t x, int32_t y) {
        return plane[static_cast<std::size_t>(Mirror(y, h)) * w + Mirror(x, w)];
    };
    std::vector<double> x(static_cast<std::size_t>(w) * h), r(x.size()), xi(x.size()), inv(x.size()), rho(x.size());
    // Takes a single channel out of the packed word: shift 16, 8 or 0 selects the byte.
    for (int32_t yy = 0; yy < h; ++yy)
        for (int32_t xx = 0; xx < w; ++xx)
            x[static_cast<std::size_t>(yy) * w + xx] = (p.At(xx, yy) >> shift) & 0xFF;
    // The weights add up to 0, so a flat area gives a residual of 0 and only departures from
    // smoothness count.
    const int kb[3][3] = {{-1, 2, -1}, {2, -4, 2}, {-1, 2, -1}};
    for (int32_t yy = 0; yy < h; ++yy)
        for (int32_t xx = 0; xx < w; ++xx) {
            double s = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    s += kb[dy + 1][dx + 1] * at(x, xx + dx, yy + dy);
            // The sign is dropped before averaging; otherwise positive and negative residuals in a
            // texture would cancel and make it look flat.
            r[static_cast<std::size_t>(yy) * w + xx] = std::fabs(s);
        }
    for (int32_t yy = 0; yy < h; ++yy)
        for (int32_t xx = 0; xx < w; ++xx) {
            double s = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    s += at(r, xx + dx, yy + dy);
            // The mean over 3 x 3 is inverted, so texture becomes cheap and smooth areas dear. The
            // floor keeps a flat area, whose mean is 0, from dividing by zero and caps its value
            // at 1 / kHillFloor.
            inv[static_cast<std::size_t>(yy) * w + xx] = 1.0 / (s / 9.0 + kHillFloor);
        }
    for (int32_t yy = 0; yy < h; ++yy)
        for (int32_t xx = 0; xx < w; ++xx) {
            double s = 0;
            for (int dy = -7; dy <= 7; ++dy)
                for (int dx = -7; dx <= 7; ++dx)
                    s += at(inv, xx + dx, yy + dy);
            // Averages over 15 x 15 = 225 samples, which spreads low costs from a texture to its
            // surroundings and high ones from flat areas.
            rho[static_cast<std::size_t>(yy) * w + xx] = s / 225.0;
        }
    return rho;
}

TEST(HillCost, FollowsTheFormulaInEveryChannelUpToTheEdges)
{
    std::mt19937 rng(15);
    // Larger than the windows, narrower than the 15 x 15 one (mirrored more than once), and one row.
    const struct
    {
        int32_t w, h;
    } sizes[] = {{40, 37}, {5, 3}, {1, 9}, {17, 1}};
    for (const auto& size : sizes) {
        // Noise in the upper half, a smooth ramp below: costs far apart.
        Picture p(size.w, size.h);
        for (int32_t y = 0; y < size.h; ++y)
            for (int32_t x = 0; x < size.w; ++x)
                p.At(x, y) = y < size.h / 2 ? rng() & 0xFFFFFFu : 0x010101u * static_cast<uint32_t>((x + y) % 256);
        for (int shift : {16, 8, 0}) {
            SCOPED_TRACE(testing::Message() << size.w << " x " << size.h << " shift " << shift);
            const std::vector<double> direct = DirectHill(p, shift);
            // In bands, as the insert computes them.
            std::vector<float> fast(direct.size());
            // Bands of six rows, fewer than the 15-row window, so a band depends on rows outside
            // itself. With 37 rows the last band is a single row.
            for (int32_t first = 0; first < size.h; first += 6) {
                const int32_t end = std::min(size.h, first + 6);
                // HillCostRows writes its first row at the pointer it is given, so the pointer has
                // to be moved on to the band's place in the plane.
                HillCostRows(p, shift, first, end, fast.data() + static_cast<std::size_t>(first) * size.w);
            }
            for (std::size_t i = 0; i < direct.size(); ++i)
                ASSERT_NEAR(fast[i], direct[i], 1e-4 * direct[i]) << "sample " << i;
        }
    }
}

TEST(HillCost, TheBandedLevelsAreTheLevelsOfTheCostsBitForBit)
{
    // Several bands of rows on several threads, the processor's widest loops, and samples at 0 and 255: every
    // level must be the one the plain pass's cost gives, or the changes an insert makes differ between machines.
    std::mt19937 rng(16);
    // 61 is a multiple of neither 8 nor 16, so loops that take eight or sixteen samples at a time
    // have a remainder to deal with in each row.
    const int32_t w = 61, h = 250;
    Picture p(w, h);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            uint32_t word = rng() & 0xFFFFFFu;
            // The ramp reaches both ends of the range: x = 0, y = 0 gives 0, and x = 2, y = 249
            // gives 255.
            if (x < 20)
                word = 0x010101u * static_cast<uint32_t>((3 * x + y) % 256); // smooth, through 0 and 255
            p.At(x, y) = word;
        }
    const int shifts[3] = {16, 8, 0};
    std::vector<uint8_t> levels[3];
    for (int c = 0; c < 3; ++c) {
        levels[c].resize(static_cast<std::size_t>(w) * h);
        HillCostLevels(p, shifts[c], levels[c].data());
    }
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(shifts[c]);
        std::vector<float> costs(static_cast<std::size_t>(w) * h);
        // The reference takes the whole picture in one call and turns each cost into a level
        // afterwards.
        HillCostRows(p, shifts[c], 0, h, costs.data());
        int clipped = 0;
        for (std::size_t i = 0; i < costs.size(); ++i) {
            const uint32_t v = (p.Words()[i] >> shifts[c]) & 0xFFu;
            // The sample's value comes before its cost: at 0 or 255 a step in one direction is
            // impossible, and the level is kClippedLevel however cheap the cost.
            const uint8_t expected = v == 0 || v == 255 ? kClippedLevel : CostLevel(costs[i]);
            clipped += expected == kClippedLevel;
            ASSERT_EQ(levels[c][i], expected) << "sample " << i;
        }
        // Makes sure the picture really held clipped samples, so that the rule for them was tried.
        EXPECT_GT(clipped, 0);
    }
}

TEST(HillCost, LevelsKeepTheOrderAndTheSizeOfCosts)
{
    uint8_t last = 0;
    // Climbs in steps of one percent from 2^-14 to 200000, fine enough for neighbouring costs to
    // share a level. Levels may repeat but must never fall.
    for (float c = 1.0f / 16384.0f; c < 200000.0f; c *= 1.01f) {
        const uint8_t level = CostLevel(c);
        EXPECT_GE(level, last);
        EXPECT_NE(level, kClippedLevel);
        last = level;
        const float back = LevelCost(level);
        // A fifth of an octave is a factor of about 1.15, so going to a level and back may shift a
        // cost by roughly 15 percent at most.
        EXPECT_LT(std::fabs(std::log2(back / c)), 0.2f) << c;
    }
    // Costs beyond either end are held at the first and the last ordinary level and do not wrap
    // round.
    EXPECT_EQ(CostLevel(1e-9f), 0);
    EXPECT_EQ(CostLevel(1e9f), 254);
    // A clipped sample must stay clearly dearer than the dearest ordinary one, or the embedding
    // would have no reason to avoid it.
    EXPECT_GT(LevelCost(kClippedLevel), 2.0f * LevelCost(254));
}

// ---- the keyed orders

TEST(KeyedPermutation, IsABijectionThatTheKeyChanges)
{
    KeyedPermutation::Keys keys{};
    std::mt19937_64 rng(3);
    for (auto& k : keys)
        k = rng();
    // Includes 1, a power of two, and sizes just below and just above one, since the rounds work
    // on a power of two and images past n have to be dealt with.
    for (uint64_t n : {1u, 2u, 3u, 511u, 512u, 1000u, 4097u}) {
        SCOPED_TRACE(n);
        const KeyedPermutation order(n, keys);
        std::vector<uint8_t> seen(n);
        for (uint64_t i = 0; i < n; ++i) {
            const uint64_t v = order(i);
            ASSERT_LT(v, n);
            // n images, all below n and none seen before, fill every place once, which makes the
            // order a bijection.
            EXPECT_EQ(seen[v]++, 0) << v;
        }
    }
    KeyedPermutation::Keys other = keys;
    // A single flipped bit in one key word. Two unrelated orders of 1000 agree in about one place
    // on average, so a limit of 20 leaves ample room.
    other[0] ^= 1;
    const KeyedPermutation a(1000, keys), b(1000, other);
    int same = 0;
    for (uint64_t i = 0; i < 1000; ++i)
        same += a(i) == b(i);
    EXPECT_LT(same, 20);
}

TEST(KeyedPermutation, FillGivesTheImagesOneByOne)
{
    KeyedPermutation::Keys keys{};
    std::mt19937_64 rng(4);
    for (auto& k : keys)
        k = rng();
    // Sizes just above a power of two walk the most; runs that are no multiple of eight and start anywhere.
    const struct
    {
        uint64_t n, first;
        std::size_t count;
    } cases[] = {{1, 0, 1}, {9, 0, 9}, {17, 3, 13}, {4097, 0, 4097}, {1000, 999, 1}, {(1u << 20) + 1, 12345, 70001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " first " << c.first);
        const KeyedPermutation order(c.n, keys);
        // One slot more than asked for, holding a marker. If Fill writes in whole groups past the
        // end of a run, the marker is lost.
        std::vector<uint32_t> out(c.count + 1, 0xDEADBEEF);
        order.Fill(c.first, c.count, out.data());
        // operator() is the reference: entry t must be the image of first + t, wherever the run
        // begins.
        for (std::size_t t = 0; t < c.count; ++t)
            ASSERT_EQ(out[t], order(c.first + t)) << t;
        EXPECT_EQ(out[c.count], 0xDEADBEEF);
    }
}

TEST(KeyedPermutation, EveryWideWalkGivesTheImagesOneByOne)
{
#ifdef VELBRANT_STEGANO_WIDE
    KeyedPermutation::Keys keys{};
    std::mt19937_64 rng(5);
    for (auto& k : keys)
        k = rng();
    using Walk = void (*)(const stegano_wide::PermutationRounds&, uint32_t, std::size_t, uint32_t*);
    const struct
    {
        const char* name;
        bool available;
        Walk walk;
    } walks[] = {{"AVX2", stegano_wide::Available(), stegano_wide::Permute},
                 {"AVX-512", stegano_wide::Available512(), stegano_wide::Permute512}};
    int run = 0;
    for (const auto& wide : walks) {
        SCOPED_TRACE(wide.name);
        if (!wide.available)
            continue;
        ++run;
        for (const uint64_t n : {uint64_t{1}, uint64_t{23}, uint64_t{4097}, (uint64_t{1} << 20) + 1}) {
            SCOPED_TRACE(n);
            const KeyedPermutation order(n, keys);
            // The rounds as the class keeps them, in 32 bits.
            const int bits = n <= 1 ? 1 : std::bit_width(n - 1);
            stegano_wide::PermutationRounds rounds{};
            rounds.mask = static_cast<uint32_t>((uint64_t{1} << bits) - 1);
            // Must match the shift the class itself uses, or the images differ: 5 bits give 3, 13
            // bits give 7.
            rounds.shift = bits / 2 + 1;
            // The largest permitted image, n - 1, and not the count.
            rounds.last = static_cast<uint32_t>(n - 1);
            for (int r = 0; r < KeyedPermutation::kRounds; ++r) {
                // The keys come in pairs, the even one an addend and the odd one a multiplier.
                // Bits above the mask cannot affect a sum taken modulo the power of two.
                rounds.add[r] = static_cast<uint32_t>(keys[static_cast<std::size_t>(2 * r)]) & rounds.mask;
                // Setting the lowest bit makes the multiplier odd. Only an odd one can be undone
                // modulo a power of two; with an even one two inputs would meet and the order
                // would no longer be a bijection.
                rounds.multiply[r] = static_cast<uint32_t>(keys[static_cast<std::size_t>(2 * r + 1)]) | 1u;
            }
            // Starts a third of the way in and runs to the last index: n = 23 gives first 7 and
            // count 16, while 4097 gives 1365 and 2732.
            const uint64_t first = n / 3;
            const std::size_t count = static_cast<std::size_t>(n - first);
            std::vector<uint32_t> out(count);
            wide.walk(rounds, static_cast<uint32_t>(first), count, out.data());
            for (std::size_t t = 0; t < count; ++t)
                ASSERT_EQ(out[t], order(first + t)) << t;
        }
    }
    if (run == 0)
        GTEST_SKIP() << "no wide walk on this processor";
#else
    GTEST_SKIP() << "no wide walk on this processor family";
#endif
}

// ---- the frame through Insert and Extract

// A photo-like picture: smooth shading, a patch of texture, sensor noise, a clipped highlight.
Picture PhotoLike(int32_t w, int32_t h, std::mt19937& rng)
{
    Picture p(w, h);
    std::normal_distribution<double> noise(0.0, 1.5);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            // The texture fills the right half below the top third, leaving smooth shading
            // elsewhere for comparison.
            const bool texture = x > w / 2 && y > h / 3;
            uint32_t word = 0;
            for (int shift : {16, 8, 0}) {
                // Brightness rises by 120 from left to right, and a slow wave of 40 either way
                // runs down the rows. Adding the shift to its phase sets the three channels apart,
                // and the noise is drawn afresh for each of them.
                double v = 60.0 + 120.0 * x / w + 40.0 * std::sin(y * 0.05 + shift) + noise(rng);
                if (texture)
                    v += static_cast<double>(rng() % 60) - 30.0;
                // An eighth of each side, so 20 x 15 pixels in a picture of 160 x 120. A picture
                // one pixel wide or high has no such corner, because 1 / 8 is 0.
                if (x < w / 8 && y < h / 8)
                    v = 255.0;
                // Clamped before the conversion, since turning a negative double into an unsigned
                // number is undefined.
                word |= static_cast<uint32_t>(std::clamp(v, 0.0, 255.0)) << shift;
            }
            p.At(x, y) = word;
        }
    return p;
}

// Every sample within one of the cover's, none out of range, the top bytes kept.
void ExpectOnlySteps(const Picture& cover, const Picture& stego)
{
    // A failed ASSERT leaves this helper only; the calling test goes on to the extraction.
    ASSERT_EQ(cover.PixelCount(), stego.PixelCount());
    for (std::size_t i = 0; i < cover.PixelCount(); ++i) {
        const uint32_t a = cover.Words()[i], b = stego.Words()[i];
        ASSERT_EQ(a >> 24, b >> 24) << i;
        // Also catches a step off the end of the range: 255 wrapping to 0 shows as a difference of
        // 255. The bytes are made int before subtracting, as an unsigned difference would wrap.
        for (int shift : {16, 8, 0})
            ASSERT_LE(std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)), 1) << i;
    }
}

Picture Filled(int32_t w, int32_t h, uint32_t word)
{
    return Picture(w, h, word);
}

TEST(Adaptive, RoundTripsOnPhotosAndOddPictures)
{
    std::mt19937 rng(100);
    const KeyMaterial key = RandomKey(rng);
    Picture grey = PhotoLike(64, 48, rng);
    // Copies green into all three channels, so there are no colour differences at all.
    for (uint32_t& w : grey.Words())
        w = 0x010101u * ((w >> 8) & 0xFF);
    Picture halfClipped = NoisePicture(40, 40, rng);
    // Of every four pixels the first turns white, the third black, and the other two keep their
    // noise. Samples that can step one way only thus lie among free ones.
    for (std::size_t i = 0; i < halfClipped.PixelCount(); i += 2)
        halfClipped.Words()[i] = i % 4 == 0 ? 0x00FFFFFFu : 0;
    const struct
    {
        const char* name;
        Picture picture;
        // 0 stands for the largest message the picture takes, worked out in the loop.
        std::size_t n;
    } cases[] = {
        {"photo tile", PhotoLike(160, 120, rng), 300}, {"photo tile, largest message", PhotoLike(160, 120, rng), 0},
        {"noise", NoisePicture(50, 30, rng), 100},     {"grey", grey, 60},
        {"flat", Filled(30, 30, 0x00808080u), 20},     {"black", Filled(30, 30, 0), 20},
        {"white", Filled(30, 30, 0x00FFFFFFu), 20},    {"half clipped", halfClipped, 50},
        {"one row", PhotoLike(700, 1, rng), 30},       {"one column", PhotoLike(1, 700, rng), 30},
        {"smallest", NoisePicture(23, 23, rng), 1},    {"many segments", PhotoLike(400, 300, rng), 2000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t largest = LargestMessage(c.picture.Width(), c.picture.Height(), SteganoMethod::Adaptive);
        const std::size_t n = c.n == 0 ? static_cast<std::size_t>(largest) : c.n;
        ASSERT_LE(static_cast<int64_t>(n), largest);
        // The flag travels with the message, so both of its values have to come back.
        for (int flag : {0, 1}) {
            const std::string message = RandomBytes(n, rng);
            const InsertOutcome inserted = InsertCommand(c.picture, message, flag, SteganoMethod::Adaptive, key);
            ASSERT_TRUE(inserted.ok);
            ExpectOnlySteps(c.picture, inserted.picture);
            const ExtractAttempt found = ExtractWithMethod(inserted.picture, SteganoMethod::Adaptive, key);
            EXPECT_EQ(found.text, message);
            EXPECT_EQ(found.flag, flag);
        }
    }
}

// Pictures of a few more pixels than the header takes leave green's body only a few samples.
TEST(Adaptive, SmallPicturesGiveBackTheLargestMessage)
{
    std::mt19937 rng(104);
    const KeyMaterial randomKey = RandomKey(rng);
    // A key and message a fuzzer found: written into a black 27 x 20, they did not come back.
    const KeyMaterial foundKey = {245, 231, 111, 35, 34,  162, 119, 0,  25,  131, 11,  0,   6,  216, 65,  0,
                                  39,  43,  114, 0,  120, 13,  27,  0,  120, 199, 148, 169, 0,  230, 0,   128,
                                  64,  0,   0,   0,  9,   0,   0,   0,  0,   0,   0,   0,   0,  186, 129, 234,
                                  0,   0,   4,   57, 0,   188, 230, 69, 0,   0,   147, 28,  57, 0,   188, 230};
    // Built from a list of characters, because a string literal would end at the first zero. Bytes
    // above 127 are written as character literals, since a plain number that does not fit a signed
    // char is an error inside braces.
    const std::string foundMessage = {69, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 84, '\xE1', '\xDE', 92, '\x92', '\xDF'};
    Picture grey = NoisePicture(26, 21, rng);
    for (uint32_t& w : grey.Words())
        w = 0x010101u * ((w >> 8) & 0xFF);
    Picture clipped = NoisePicture(24, 24, rng);
    // One third white, one third black, one third noise: most samples can move in one direction at
    // the most.
    for (std::size_t i = 0; i < clipped.PixelCount(); ++i)
        clipped.Words()[i] = i % 3 == 0 ? 0x00FFFFFFu : (i % 3 == 1 ? 0 : clipped.Words()[i]);
    const struct
    {
        const char* name;
        Picture picture;
        KeyMaterial key;
        std::string message; // the largest the picture takes when empty
    } cases[] = {
        {"found", Filled(27, 20, 0), foundKey, foundMessage},
        {"found, largest message", Filled(27, 20, 0), foundKey, {}},
        {"smallest", NoisePicture(23, 23, rng), randomKey, {}},
        {"one column", NoisePicture(1, 514, rng), randomKey, {}},
        {"one row", NoisePicture(600, 1, rng), randomKey, {}},
        {"flat", Filled(25, 25, 0x00808080u), randomKey, {}},
        {"white", Filled(30, 20, 0x00FFFFFFu), randomKey, {}},
        {"clipped both ways", clipped, randomKey, {}},
        {"grey", grey, randomKey, {}},
        {"green's share just fits", NoisePicture(32, 24, rng), randomKey, {}},
        {"green's share of 16 in 18 just fits", NoisePicture(32, 32, rng), randomKey, {}},
        {"green's share of 16 in 18 just overloads", NoisePicture(35, 29, rng), randomKey, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int64_t largest = LargestMessage(c.picture.Width(), c.picture.Height(), SteganoMethod::Adaptive);
        const std::string message = c.message.empty() ? RandomBytes(static_cast<std::size_t>(largest), rng) : c.message;
        // A largest size of 0 would make the random message empty, and an empty message is refused
        // for a reason of its own.
        ASSERT_GT(largest, 0);
        ASSERT_LE(static_cast<int64_t>(message.size()), largest);
        for (int flag : {0, 1}) {
            const InsertOutcome inserted = InsertCommand(c.picture, message, flag, SteganoMethod::Adaptive, c.key);
            ASSERT_TRUE(inserted.ok);
            ExpectOnlySteps(c.picture, inserted.picture);
            const ExtractAttempt found = ExtractWithMethod(inserted.picture, SteganoMethod::Adaptive, c.key);
            EXPECT_EQ(found.text, message);
            EXPECT_EQ(found.flag, flag);
        }
    }
}

TEST(Adaptive, RefusesPicturesTooSmallAndMessagesTooBig)
{
    std::mt19937 rng(101);
    const KeyMaterial key = RandomKey(rng);
    // A refusal for size carries the length asked for and the most that fits: 100 x 100 takes 913
    // bytes, so 914 is the first to fail. 22 x 23 is 506 pixels and holds nothing, while the 23 x
    // 23 of the tests above, 529 pixels, does hold a message.
    const struct
    {
        int32_t w, h;
        std::size_t n;
        InsertRefusal refusal;
    } cases[] = {
        {1, 1, 1, fixtures::TooBig(1, 0, SteganoMethod::Adaptive)},
        {22, 23, 1, fixtures::TooBig(1, 0, SteganoMethod::Adaptive)},
        {100, 100, 914, fixtures::TooBig(914, 913, SteganoMethod::Adaptive)},
        {100, 100, 0, {InsertRefusal::Kind::EmptyMessage, 0, 0, SteganoMethod::Adaptive}},
        {0, 0, 5, {InsertRefusal::Kind::NoPicture, 0, 0, SteganoMethod::Adaptive}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.n << " bytes");
        const Picture picture = NoisePicture(c.w, c.h, rng);
        const InsertOutcome outcome = InsertCommand(picture, std::string(c.n, 'a'), 0, SteganoMethod::Adaptive, key);
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(outcome.refusal == c.refusal);
        // A refused insert hands back no picture, so a caller cannot save an unchanged one by
        // mistake.
        EXPECT_TRUE(outcome.picture.IsEmpty());
        // Extraction must cope with the same pictures, including the one without pixels, and
        // simply find nothing.
        EXPECT_EQ(ExtractWithMethod(picture, SteganoMethod::Adaptive, key).text, "");
    }
}

TEST(Adaptive, NothingIsFoundWithoutTheKeyNorInUntouchedPictures)
{
    std::mt19937 rng(102);
    const KeyMaterial key = RandomKey(rng);
    const Picture cover = PhotoLike(120, 90, rng);
    const Picture hidden = InsertCommand(cover, "the meeting is at noon", 0, SteganoMethod::Adaptive, key).picture;
    // The first byte of the key, one within it and the last of its 64, with one bit changed in
    // each. A part of the key that played no role would let the message through.
    for (int byte : {0, 17, 63}) {
        KeyMaterial other = key;
        other[static_cast<std::size_t>(byte)] ^= 0x40;
        EXPECT_EQ(ExtractWithMethod(hidden, SteganoMethod::Adaptive, other).text, "") << byte;
    }
    // Untouched pictures of every kind the tests make, each under several keys.
    int tried = 0;
    for (int k = 0; k < 200; ++k) {
        // Sides of at least 23, the smallest square that holds a message, so the search cannot
        // stop merely because the picture is too small.
        const int32_t w = 23 + static_cast<int32_t>(rng() % 90), h = 23 + static_cast<int32_t>(rng() % 70);
        const Picture picture = k % 3 == 0 ? NoisePicture(w, h, rng)
                                           : (k % 3 == 1 ? PhotoLike(w, h, rng) : Filled(w, h, rng() & 0xFFFFFFu));
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(ExtractWithMethod(picture, SteganoMethod::Adaptive, RandomKey(rng)).text, "") << w << " x " << h;
            ++tried;
        }
    }
    // 200 pictures under three keys each.
    EXPECT_EQ(tried, 600);
}

TEST(Adaptive, ChangesFewPixelsWhereTheTextureIsAndMovesColoursTogether)
{
    std::mt19937 rng(103);
    const KeyMaterial key = RandomKey(rng);
    // Left half flat shading, right half noise.
    Picture cover(200, 150);
    // On the left the grey goes from 80 to 94 down the picture. On the right each channel lies
    // between 32 and 159, so adding the offset carries nothing into the next byte and no sample is
    // clipped.
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x)
            cover.At(x, y) = x < 100 ? 0x010101u * static_cast<uint32_t>(80 + y / 10) : (rng() & 0x7F7F7Fu) + 0x202020u;
    // A twentieth of what Random X holds.
    const std::size_t n = static_cast<std::size_t>(LargestMessage(200, 150, SteganoMethod::RandomX) / 20);
    const InsertOutcome inserted = InsertCommand(cover, RandomBytes(n, rng), 0, SteganoMethod::Adaptive, key);
    ASSERT_TRUE(inserted.ok);
    int pixels = 0, inFlat = 0, greenMoved = 0, followed = 0, colourChanged = 0;
    for (int32_t y = 0; y < 150; ++y)
        for (int32_t x = 0; x < 200; ++x) {
            const uint32_t a = cover.At(x, y), b = inserted.picture.At(x, y);
            int d[3];
            // c counts from the low byte up: 0 is blue, 1 green and 2 red.
            for (int c = 0; c < 3; ++c)
                d[c] = static_cast<int>((b >> (8 * c)) & 0xFF) - static_cast<int>((a >> (8 * c)) & 0xFF);
            const bool changed = d[0] != 0 || d[1] != 0 || d[2] != 0;
            pixels += changed;
            inFlat += changed && x < 100;
            greenMoved += d[1] != 0;
            // Red and blue both took the very step that green took.
            followed += d[1] != 0 && d[0] == d[1] && d[2] == d[1];
            // Red minus green or blue minus green moved.
            colourChanged += d[0] != d[1] || d[2] != d[1];
        }
    // What is really written: the message and its check bytes as bits, and the header.
    const auto bits = static_cast<int>(8 * (n + kAdaptiveCheckBytes) + kAdaptiveHeaderBits);
    // Writing the bits plainly would change about half a sample for each.
    EXPECT_LT(pixels, bits / 4);
    // The flat half is half of the picture, yet it may receive only about one changed pixel in
    // fifty.
    EXPECT_LT(inFlat, pixels / 50 + 1);
    // Too few green steps would make the share tested next meaningless.
    ASSERT_GT(greenMoved, 20);
    EXPECT_GT(followed, greenMoved * 3 / 4);
    EXPECT_LT(colourChanged, pixels / 2);
}

TEST(Adaptive, NeighbouringGreenStepsMostlyGoTheSameWay)
{
    std::mt19937 rng(105);
    const KeyMaterial key = RandomKey(rng);
    // Enough green samples for several segments, so that there are waves to follow.
    const Picture cover = PhotoLike(320, 240, rng);
    const std::size_t n = static_cast<std::size_t>(LargestMessage(320, 240, SteganoMethod::RandomX) / 10);
    const InsertOutcome inserted = InsertCommand(cover, RandomBytes(n, rng), 0, SteganoMethod::Adaptive, key);
    ASSERT_TRUE(inserted.ok);
    // The step green took at a pixel: -1, 0 or 1.
    const auto greenStep = [&](int32_t x, int32_t y) {
        return static_cast<int>((inserted.picture.At(x, y) >> 8) & 0xFF) -
               static_cast<int>((cover.At(x, y) >> 8) & 0xFF);
    };
    int pairs = 0, same = 0;
    // Stops one short of the right and lower edges because the loop looks at both of those
    // neighbours. Looking right and down only, it counts no pair twice.
    for (int32_t y = 0; y + 1 < 240; ++y)
        for (int32_t x = 0; x + 1 < 320; ++x) {
            const int here = greenStep(x, y);
            if (here == 0)
                continue;
            for (const int there : {greenStep(x + 1, y), greenStep(x, y + 1)})
                if (there != 0) {
                    // A pair counts only when both samples moved; an unmoved neighbour says
                    // nothing about direction.
                    ++pairs;
                    same += there == here;
                }
        }
    // Steps drawn each on its own would agree about half the time.
    ASSERT_GT(pairs, 100);
    EXPECT_GT(same, pairs * 3 / 4) << same << " of " << pairs;
}

TEST(Adaptive, ALoadFindsItAfterNaiveAndRandomX)
{
    std::mt19937 rng(104);
    const KeyMaterial key = RandomKey(rng);
    const Picture cover = PhotoLike(100, 80, rng);
    const Picture hidden = InsertCommand(cover, "found last", 1, SteganoMethod::Adaptive, key).picture;
    int asked = 0;
    // The key is asked for through a callback, which lets the test count the requests: one must do
    // for the whole search.
    const ExtractOutcome outcome = RunExtract(hidden, [&] {
        ++asked;
        return key;
    });
    EXPECT_TRUE(outcome.found);
    EXPECT_EQ(outcome.method, SteganoMethod::Adaptive);
    EXPECT_EQ(outcome.text, "found last");
    EXPECT_EQ(outcome.flag, 1);
    EXPECT_EQ(asked, 1);
    // "found last" is ten bytes long.
    EXPECT_EQ(outcome.share.bytes, 10);
    EXPECT_EQ(fixtures::Percent(outcome.share), "1.4");
}

// A file of tests/data as bytes.
std::string DataFile(const char* name)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string
    // and no error, so callers have to check what they got.
    std::ifstream in(std::string(VELBRANT_TEST_DATA) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Adaptive, PicturesWrittenWithTheSharesBeforeAreStillRead)
{
    // Written by the tool while green carried 8 of every 10 bits (--no-password, the pixels as red, green, blue).
    const KeyMaterial key = CalculateDigest("meadows");
    const struct
    {
        const char* pixels;
        std::string message;
    } cases[] = {
        {"adaptive-8-1-1-short-40x32.rgb", "written while green carried 8 of 10"},
        {"adaptive-8-1-1-largest-40x32.rgb", DataFile("adaptive-8-1-1-largest-40x32.msg")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pixels);
        const std::string rgb = DataFile(c.pixels);
        // Three bytes for each of the 40 x 32 pixels; a missing or shortened file stops the test
        // here, before the loop reads past its end.
        ASSERT_EQ(rgb.size(), 40u * 32u * 3u);
        ASSERT_FALSE(c.message.empty());
        Picture picture(40, 32);
        for (std::size_t i = 0; i < picture.PixelCount(); ++i) {
            // Goes through uint8_t because char may be signed: a byte of 0xC8 would otherwise
            // spread ones over the upper bits and spoil the other channels.
            const auto at = [&](std::size_t k) { return uint32_t{static_cast<uint8_t>(rgb[3 * i + k])}; };
            picture.Words()[i] = at(0) << 16 | at(1) << 8 | at(2);
        }
        EXPECT_EQ(ExtractWithMethod(picture, SteganoMethod::Adaptive, key).text, c.message);
        // The same picture under another key must give nothing, so the match above is due to the
        // key.
        EXPECT_EQ(ExtractWithMethod(picture, SteganoMethod::Adaptive, CalculateDigest("fields")).text, "");
    }
}

TEST(Adaptive, SaysWhenTheMessageIsAboveTheRecommendedLength)
{
    const int64_t recommended = RecommendedMessage(100, 100);
    EXPECT_EQ(recommended, LargestMessage(100, 100, SteganoMethod::RandomX) / 20);
    EXPECT_EQ(recommended, 116);
    EXPECT_EQ(AboveRecommended(100, 100, recommended, SteganoMethod::Adaptive), std::nullopt);
    // The answer is the recommended length itself and not the excess. At exactly 116 bytes there
    // is nothing to say; from 117 up to the largest size, 913, the answer is 116.
    EXPECT_EQ(AboveRecommended(100, 100, recommended + 1, SteganoMethod::Adaptive), std::optional<int64_t>(116));
    EXPECT_EQ(AboveRecommended(100, 100, 913, SteganoMethod::Adaptive), std::optional<int64_t>(116));
    EXPECT_EQ(AboveRecommended(100, 100, recommended + 1, SteganoMethod::RandomX), std::nullopt);
    // Too big is Insert's refusal to say.
    EXPECT_EQ(AboveRecommended(100, 100, 914, SteganoMethod::Adaptive), std::nullopt);
    // A picture this small has no recommended length above 0.
    EXPECT_EQ(RecommendedMessage(20, 20), 0);
}

} // namespace

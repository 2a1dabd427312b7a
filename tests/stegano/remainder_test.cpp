#include "stegano/remainder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace {

// Values where a remainder by multiplication would go wrong first: around multiples of d, and at the top of the range.
std::vector<uint32_t> EdgeDividends(uint32_t d)
{
    std::vector<uint32_t> a = {0, 1, 2, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, UINT32_MAX - 1, UINT32_MAX};
    const uint64_t top = UINT32_MAX;
    for (uint64_t q : {uint64_t{1}, uint64_t{2}, uint64_t{3}, top / d - 1, top / d, top / d + 1}) {
        for (int64_t off = -2; off <= 2; ++off) {
            const int64_t v = static_cast<int64_t>(q * d) + off;
            if (v >= 0 && v <= static_cast<int64_t>(top))
                a.push_back(static_cast<uint32_t>(v));
        }
    }
    return a;
}

void ExpectMatchesModulo(uint32_t d, const std::vector<uint32_t>& dividends)
{
    const Remainder32 byD(d);
    for (uint32_t a : dividends)
        ASSERT_EQ(byD.Of(a), a % d) << a << " % " << d;
}

TEST(Remainder32, MatchesModuloAtTheEdgesOfEveryKindOfDivisor)
{
    std::vector<uint32_t> divisors = {
        1,    2,     3,     5,     7,           641,         6700417,     1920,           1080,      6000,
        4000, 65535, 65536, 65537, 0x7FFFFFFFu, 0x80000000u, 0x80000001u, UINT32_MAX - 1, UINT32_MAX};
    for (int k = 1; k < 32; ++k) {
        const uint32_t p = uint32_t{1} << k;
        divisors.insert(divisors.end(), {p - 1, p, p + 1});
    }
    for (uint32_t d : divisors)
        ExpectMatchesModulo(d, EdgeDividends(d));
}

TEST(Remainder32, MatchesModuloForEveryDividendUpToSeveralTimesEachSmallDivisor)
{
    for (uint32_t d = 1; d <= 3000; ++d) {
        const Remainder32 byD(d);
        for (uint32_t a = 0; a < 5 * d; ++a)
            ASSERT_EQ(byD.Of(a), a % d) << a << " % " << d;
    }
}

TEST(Remainder32, MatchesModuloForRandomDivisorsAndDividends)
{
    std::mt19937 random(20191);
    for (int i = 0; i < 4000; ++i) {
        // Divisors of every size, not only the large ones a uniform draw would give.
        const uint32_t d = (static_cast<uint32_t>(random()) >> (random() % 32)) | 1u;
        const uint32_t e = static_cast<uint32_t>(random()) >> (random() % 32);
        std::vector<uint32_t> dividends = EdgeDividends(d);
        for (int j = 0; j < 256; ++j)
            dividends.push_back(static_cast<uint32_t>(random()));
        ExpectMatchesModulo(d, dividends);
        if (e != 0)
            ExpectMatchesModulo(e, dividends);
    }
}

TEST(Remainder32, MatchesModuloForEveryDividendOfAPictureSide)
{
    // Every 32-bit draw by a side the walks use, in strides that cover all residues.
    for (uint32_t d : {4000u, 6000u}) {
        const Remainder32 byD(d);
        for (uint64_t a = 0; a <= UINT32_MAX; a += 997) {
            const auto v = static_cast<uint32_t>(a);
            ASSERT_EQ(byD.Of(v), v % d) << v << " % " << d;
        }
    }
}

} // namespace

#include "stegano/percentage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct Case
{
    float value;
    char separator;
    const char* text;
};

TEST(PercentageText, TwoSignificantDigitsInPlainOrExponentNotation)
{
    const Case cases[] = {
        {11.0f * 100.0f / 3333.0f, '.', "0.33"},
        {5.0f * 100.0f / 3333.0f, '.', "0.15"},
        {16.0f * 100.0f / 333333.0f, '.', "0.0048"},
        {0.003f, '.', "0.003"},
        {33.0f, '.', "33"},
        {12.0f, '.', "12"},
        {0.00001f, '.', "0.00001"},
        {998.0f * 100.0f / 1000.0f, '.', "1E2"},
        {0.0000031f, '.', "3.1E-6"},
        {100.0f, '.', "1E2"},
        {250.0f, '.', "2.5E2"},
        {1.0f, '.', "1"},
        {9.96f, '.', "10"},
        {99.4f, '.', "99"},
        {99.5f, '.', "1E2"},
        {0.000001f, '.', "1E-6"},
        {0.0000095f, '.', "9.5E-6"},
        {0.00000999f, '.', "0.00001"},
        {0.33f, ',', "0,33"},
        {3.1e-6f, ',', "3,1E-6"},
        {1.5f, ',', "1,5"},
        {33.0f, ',', "33"},
        {0.0f, '.', "0"},
        {-0.25f, '.', "-0.25"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentageText(c.value, c.separator), c.text) << "value " << c.value;
}

// Exact binary ties round away from zero; printf's "%.2g" would round them to even.
TEST(PercentageText, TiesRoundAwayFromZero)
{
    const Case cases[] = {
        {1.25f, '.', "1.3"},     {0.125f, '.', "0.13"}, {0.375f, '.', "0.38"}, {2.25f, '.', "2.3"},
        {0.0625f, '.', "0.063"}, {1.75f, '.', "1.8"},   {12.5f, '.', "13"},    {-1.25f, '.', "-1.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PercentageText(c.value, c.separator), c.text) << "value " << c.value;
}

// Values just below a tie must not be pushed over it by rounding to fewer digits first.
TEST(PercentageText, JustBelowATieRoundsDown)
{
    EXPECT_EQ(PercentageText(std::nextafter(1.25f, 0.0f), '.'), "1.2");
    EXPECT_EQ(PercentageText(std::nextafter(0.125f, 0.0f), '.'), "0.12");
    EXPECT_EQ(PercentageText(std::nextafter(1.25f, 2.0f), '.'), "1.3");
    // 0.15f is 0.1500000059604644775390625, 0.35f is 0.3499999940395355224609375.
    EXPECT_EQ(PercentageText(0.35f, '.'), "0.35");
    EXPECT_EQ(PercentageText(0.0035f, '.'), "0.0035");
    EXPECT_EQ(PercentageText(0.345f, '.'), "0.34");
}

TEST(PercentageText, ExtremeFloats)
{
    EXPECT_EQ(PercentageText(1.4e-45f, '.'), "1.4E-45");
    EXPECT_EQ(PercentageText(3.4028235e38f, '.'), "3.4E38");
    EXPECT_EQ(PercentageText(std::numeric_limits<float>::infinity(), '.'), "INF");
    EXPECT_EQ(PercentageText(std::numeric_limits<float>::quiet_NaN(), '.'), "NAN");
}

} // namespace

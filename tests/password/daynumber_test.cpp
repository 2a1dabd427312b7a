#include "password/password.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(DayNumber, FromAndToCivilDateTime)
{
    const struct
    {
        CivilDateTime t;
        double day;
    } cases[] = {
        {{1899, 12, 30, 0, 0, 0, 0}, 0.0},          {{1899, 12, 31, 0, 0, 0, 0}, 1.0},
        {{1899, 12, 30, 18, 0, 0, 0}, 0.75},        {{1899, 12, 29, 0, 0, 0, 0}, -1.0},
        {{1899, 12, 29, 6, 0, 0, 0}, -1.25}, // before the epoch the fraction still counts forwards
        {{1899, 12, 28, 12, 0, 0, 0}, -2.5},        {{1900, 3, 1, 0, 0, 0, 0}, 61.0}, // 1900 is no leap year
        {{2000, 1, 1, 0, 0, 0, 0}, 36526.0},        {{2000, 2, 29, 0, 0, 0, 0}, 36585.0},
        {{2026, 12, 22, 13, 30, 0, 0}, 46378.5625}, {{2026, 12, 22, 0, 0, 0, 0}, 46378.0},
        {{1, 1, 1, 0, 0, 0, 0}, -693593.0},         {{9999, 12, 31, 0, 0, 0, 0}, 2958465.0},
    };
    for (const auto& c : cases) {
        const CivilDateTime& t = c.t;
        EXPECT_DOUBLE_EQ(DayNumberFromDateTime(t.year, t.month, t.day, t.hour, t.minute, t.second, t.msec), c.day)
            << t.year << "-" << t.month << "-" << t.day;
        const CivilDateTime back = DateTimeFromDayNumber(c.day);
        EXPECT_EQ((std::array<int, 7>{back.year, back.month, back.day, back.hour, back.minute, back.second, back.msec}),
                  (std::array<int, 7>{t.year, t.month, t.day, t.hour, t.minute, t.second, t.msec}))
            << c.day;
    }
}

TEST(DayNumber, RoundsToTheMillisecondAndStaysInYears1To9999)
{
    const CivilDateTime t = DateTimeFromDayNumber(DayNumberFromDateTime(2026, 12, 22, 13, 30, 17, 250));
    EXPECT_EQ(t.second, 17);
    EXPECT_EQ(t.msec, 250);

    const CivilDateTime nearMidnight = DateTimeFromDayNumber(46378.0 + (86400000.0 - 0.4) / 86400000.0);
    EXPECT_EQ(nearMidnight.day, 23);
    EXPECT_EQ(nearMidnight.hour, 0);

    for (double huge : {1e300, std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(DateTimeFromDayNumber(huge).year, 9999);
        EXPECT_EQ(DateTimeFromDayNumber(-huge).year, 1);
    }
    EXPECT_EQ(DateTimeFromDayNumber(std::nan("")).year, 1);
}

TEST(FormatDayNumber, GeneralFormatWith15SignificantDigits)
{
    const struct
    {
        double value;
        char sep;
        const char* text;
    } cases[] = {
        {46378.5625, '.', "46378.5625"},
        {46378.5625, ',', "46378,5625"},
        {46378.0, '.', "46378"},
        {46378.0, ',', "46378"},
        {0.0, '.', "0"},
        {-1.25, ',', "-1,25"},
        {36526.5, '.', "36526.5"},
        {DayNumberFromDateTime(2026, 12, 22, 13, 30, 17), '.', "46378.5626967593"},
        {1.0 / 3.0, '.', "0.333333333333333"},
        {2.0 / 3.0, '.', "0.666666666666667"},
        {0.0001, '.', "0.0001"},
        {0.00001, '.', "1E-5"},
        {0.000012345, ',', "1,2345E-5"},
        {123456789012345.0, '.', "123456789012345"},
        {1e15, '.', "1E15"},
        {99999.9999999999999, '.', "100000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatDayNumber(c.value, c.sep), c.text) << c.text;
}

TEST(ParseDayNumber, ReadsNumbersWithTheGivenSeparator)
{
    const struct
    {
        const char* text;
        char sep;
        double value;
    } cases[] = {
        {"46378.5625", '.', 46378.5625},
        {"46378,5625", ',', 46378.5625},
        {"46378", ',', 46378.0},
        {"  46378.5 ", '.', 46378.5},
        {"-1.25", '.', -1.25},
        {"+2", '.', 2.0},
        {".5", '.', 0.5},
        {"5.", '.', 5.0},
        {"1E-5", '.', 0.00001},
        {"4.6e4", '.', 46000.0},
        {"0", '.', 0.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ParseDayNumber(c.text, c.sep), c.value) << c.text;
}

TEST(ParseDayNumber, RejectsEverythingElseWithTheTextInTheMessage)
{
    const struct
    {
        const char* text;
        char sep;
        const char* message;
    } cases[] = {
        {"", '.', "'' is not a valid floating point value"},
        {"   ", '.', "'   ' is not a valid floating point value"},
        {"46378,5625", '.', "'46378,5625' is not a valid floating point value"},
        {"46378.5625", ',', "'46378.5625' is not a valid floating point value"},
        {"abc", '.', "'abc' is not a valid floating point value"},
        {"12abc", '.', "'12abc' is not a valid floating point value"},
        {"1 2", '.', "'1 2' is not a valid floating point value"},
        {"\t12", '.', "'\t12' is not a valid floating point value"},
        {"1e", '.', "'1e' is not a valid floating point value"},
        {"--1", '.', "'--1' is not a valid floating point value"},
        {".", '.', "'.' is not a valid floating point value"},
        {"inf", '.', "'inf' is not a valid floating point value"},
        {"nan", '.', "'nan' is not a valid floating point value"},
        {"0x10", '.', "'0x10' is not a valid floating point value"},
        {"1e999", '.', "'1e999' is not a valid floating point value"},
        {"1,000.5", '.', "'1,000.5' is not a valid floating point value"},
        {"3e6", '.', "'3e6' is not a valid date"},
        {"-693594", '.', "'-693594' is not a valid date"},
    };
    for (const auto& c : cases) {
        try {
            ParseDayNumber(c.text, c.sep);
            ADD_FAILURE() << "accepted '" << c.text << "'";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(DayNumberText, FormatThenParseGivesTheSameDay)
{
    for (char sep : {'.', ','}) {
        for (double day : {46378.5625, 0.0, -1.25, -693593.0, 2958465.999988426, 36526.000011574,
                           DayNumberFromDateTime(2026, 12, 22, 13, 30, 17, 123)}) {
            const double back = ParseDayNumber(FormatDayNumber(day, sep), sep);
            EXPECT_NEAR(back, day, std::fabs(day) * 1e-14 + 1e-15) << FormatDayNumber(day, sep);
        }
    }
}

// The vector row filters of the PNG reader held byte for byte to a plain one-byte-at-a-time twin, on every filter,
// every pair of filters one row under the other, and widths around each vector step.

#include "imageio/pngunfilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

int Predicted(int filter, int a, int b, int c)
{
    switch (filter) {
    case 1:
        return a;
    case 2:
        return b;
    case 3:
        return (a + b) / 2;
    case 4: {
        const int p = a + b - c;
        const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
        return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
    }
    default:
        return 0;
    }
}

// One row's bytes unfiltered, then its red, green and blue into words; above is the row above's unfiltered bytes.
std::vector<uint32_t> TwinRow(int filter, const std::vector<uint8_t>& filtered, std::vector<uint8_t>& above,
                              std::size_t width, std::size_t bpp)
{
    std::vector<uint8_t> row(width * bpp);
    for (std::size_t i = 0; i < row.size(); ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0;
        const int c = i >= bpp ? above[i - bpp] : 0;
        row[i] = static_cast<uint8_t>(filtered[i] + Predicted(filter, a, above[i], c));
    }
    std::vector<uint32_t> words(width);
    for (std::size_t x = 0; x < width; ++x)
        words[x] = (uint32_t{row[bpp * x]} << 16) | (uint32_t{row[bpp * x + 1]} << 8) | row[bpp * x + 2];
    above = row;
    return words;
}

struct Rows
{
    std::vector<uint8_t> first, second; // filtered bytes, with the slack the vector loads may read
    std::vector<uint32_t> above;        // the words of the row above the first
    std::vector<uint8_t> aboveBytes;    // the same row's bytes, alpha among them
};

Rows Draw(std::mt19937& random, std::size_t width, std::size_t bpp, bool extremes)
{
    Rows rows;
    const auto byte = [&] {
        // Only 0 and 255 makes Paeth's three distances tie often.
        return static_cast<uint8_t>(extremes ? (random() & 1) * 255 : random());
    };
    rows.first.resize(width * bpp + kUnfilterSlack);
    rows.second.resize(width * bpp + kUnfilterSlack);
    for (std::size_t i = 0; i < width * bpp; ++i) {
        rows.first[i] = byte();
        rows.second[i] = byte();
    }
    rows.aboveBytes.resize(width * bpp);
    for (uint8_t& b : rows.aboveBytes)
        b = byte();
    rows.above.resize(width);
    for (std::size_t x = 0; x < width; ++x) {
        const uint8_t* p = rows.aboveBytes.data() + bpp * x;
        rows.above[x] = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    }
    // The words leave alpha out, and the filters never mix it with the colours: its bytes above change nothing.
    return rows;
}

TEST(PngUnfilter, RowPairsGiveTheTwinsWordsForEveryFilterPairAndWidth)
{
    if (!HasColourWordRows())
        GTEST_SKIP() << "no vector word rows on this processor";
    std::mt19937 random(26);
    for (const std::size_t bpp : {std::size_t{3}, std::size_t{4}})
        for (const bool extremes : {false, true})
            for (std::size_t width : {1, 2, 3, 4, 5, 7, 8, 9, 15, 16, 17, 33, 250})
                for (int filter0 = 0; filter0 <= 4; ++filter0)
                    for (int filter1 = 0; filter1 <= 4; ++filter1) {
                        const std::string where = "bpp " + std::to_string(bpp) + ", width " + std::to_string(width) +
                                                  ", filters " + std::to_string(filter0) + " then " +
                                                  std::to_string(filter1) + (extremes ? ", bytes 0 and 255" : "");
                        Rows rows = Draw(random, width, bpp, extremes);
                        std::vector<uint8_t> aboveBytes = rows.aboveBytes;
                        const std::vector<uint32_t> want0 = TwinRow(filter0, rows.first, aboveBytes, width, bpp);
                        const std::vector<uint32_t> want1 = TwinRow(filter1, rows.second, aboveBytes, width, bpp);

                        std::vector<uint32_t> got0(width, 0xDEADBEEFu), got1(width, 0xDEADBEEFu);
                        UnfilterColourWordRowPair(filter0, filter1, rows.first.data(), rows.second.data(),
                                                  rows.above.data(), got0.data(), got1.data(), width, bpp);
                        EXPECT_EQ(got0, want0) << where << ", the upper row";
                        EXPECT_EQ(got1, want1) << where << ", the lower row";

                        std::vector<uint32_t> single(width, 0xDEADBEEFu);
                        UnfilterColourWordRow(filter0, rows.first.data(), rows.above.data(), single.data(), width, bpp);
                        EXPECT_EQ(single, want0) << where << ", one row alone";
                    }
}

} // namespace

#include "imaging/lowbits.h"
#include "imaging/picture.h"
#include "support/noisepicture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

namespace {

struct CarrierWrite
{
    uint32_t pixel;
    uint32_t c;
    uint32_t expected;
};

TEST(CarrierBits, WriteReplacesOnlyTheThreeLowColourBits)
{
    const CarrierWrite cases[] = {
        {0xFFFFFFFFu, 0, 0xFFFEFEFEu},     {0x00000000u, 7, 0x00010101u}, {0x00000000u, 1, 0x00010000u},
        {0x00000000u, 2, 0x00000100u},     {0x00000000u, 4, 0x00000001u}, {0xAB123456u, 5, 0xAB133457u},
        {0x00000000u, 0xF8u, 0x00000000u}, // only the low three bits of c count
        {0x01FFFFFFu, 0x0Au, 0x01FEFFFEu},
    };
    for (const CarrierWrite& w : cases) {
        SCOPED_TRACE(w.pixel);
        EXPECT_EQ(WriteCarrierBits(w.pixel, w.c), w.expected);
    }
}

TEST(CarrierBits, ReadTakesRedGreenBlueAsBitsZeroOneTwo)
{
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x00010000u, 1}, {0x00000100u, 2}, {0x00000001u, 4}, {0x00010101u, 7},
        {0xFFFEFEFEu, 0}, {0xFF010001u, 5}, {0x00FF00FEu, 1},
    };
    for (const auto& [pixel, c] : cases) {
        SCOPED_TRACE(pixel);
        EXPECT_EQ(ReadCarrierBits(pixel), c);
    }
}

TEST(CarrierBits, ReadInvertsWriteForEveryValueAndPixel)
{
    std::mt19937 rng(20240613);
    for (int i = 0; i < 2000; ++i) {
        const uint32_t pixel = rng();
        const uint32_t c = rng() & 7u;
        const uint32_t written = WriteCarrierBits(pixel, c);
        ASSERT_EQ(ReadCarrierBits(written), c);
        ASSERT_EQ(written & 0xFFFEFEFEu, pixel & 0xFFFEFEFEu);
    }
}

TEST(PlaneMask, SelectsTheShiftedBit)
{
    EXPECT_EQ(PlaneMask(true, 16), 0x00010000u);
    EXPECT_EQ(PlaneMask(true, 8), 0x00000100u);
    EXPECT_EQ(PlaneMask(true, 0), 0x00000001u);
    EXPECT_EQ(PlaneMask(false, 16), 0u);
}

TEST(Picture, CopyIsIndependentOfItsSource)
{
    std::mt19937 rng(7);
    Picture source = NoisePicture(5, 3, rng, TopByte::Random);
    Picture copy = source;
    ASSERT_EQ(copy, source);
    copy.At(4, 2) ^= 1u;
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy.At(3, 2), source.At(3, 2));
}

TEST(Picture, NonPositiveSidesGiveAnEmptyPicture)
{
    const std::pair<int32_t, int32_t> sizes[] = {{0, 5}, {5, 0}, {-1, 3}, {0, 0}};
    for (const auto& [w, h] : sizes) {
        const Picture p(w, h);
        EXPECT_TRUE(p.IsEmpty());
        EXPECT_EQ(p.Width(), 0);
        EXPECT_EQ(p.Height(), 0);
        EXPECT_EQ(p.PixelCount(), 0u);
    }
}

TEST(Picture, RowTableAndScanLinesAddressTheSameWords)
{
    Picture p(7, 4);
    std::vector<uint32_t*> rows = p.RowTable();
    ASSERT_EQ(rows.size(), 4u);
    for (int32_t y = 0; y < 4; ++y) {
        EXPECT_EQ(rows[static_cast<std::size_t>(y)], p.ScanLine(y));
        rows[static_cast<std::size_t>(y)][6] = static_cast<uint32_t>(y + 1);
    }
    EXPECT_EQ(p.At(6, 3), 4u);
    EXPECT_EQ(p.Words()[6 + 7 * 2], 3u);
}

// Sizes around the vector paths: tiny, odd widths, and one beyond the size from which stores bypass the cache.
TEST(MaskedCopy, EqualsCopyThenMaskAtEverySize)
{
    const unsigned seed = 977;
    std::printf("MaskedCopy seed %u\n", seed);
    std::mt19937 rng(seed);
    const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {3, 1}, {5, 3}, {17, 9}, {1021, 3}, {1500, 1500}};
    for (const auto& [w, h] : sizes) {
        SCOPED_TRACE(w * 10000 + h);
        const Picture source = NoisePicture(w, h, rng, TopByte::Random);
        const Picture before = source;
        for (uint32_t keep : {0x00FFFFFFu, 0x00FEFEFEu}) {
            const Picture masked = MaskedCopy(source, keep);
            ASSERT_EQ(masked.Width(), w);
            ASSERT_EQ(masked.Height(), h);
            for (std::size_t k = 0; k < source.PixelCount(); ++k)
                ASSERT_EQ(masked.Words()[k], source.Words()[k] & keep) << "word " << k;
        }
        EXPECT_EQ(source, before);
    }
}

TEST(ClearLowBits, ZeroesCarrierBitsAndTopByteOnly)
{
    std::mt19937 rng(31);
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{9, 7}, std::pair{640, 480}}) {
        Picture p = NoisePicture(w, h, rng, TopByte::Random);
        const Picture original = p;
        const Picture copy = WithoutLowBits(original);
        ClearLowBits(p);
        EXPECT_EQ(copy, p);
        for (std::size_t k = 0; k < p.PixelCount(); ++k) {
            ASSERT_EQ(ReadCarrierBits(p.Words()[k]), 0u);
            ASSERT_EQ(p.Words()[k] >> 24, 0u);
            ASSERT_EQ(p.Words()[k] | 0x00010101u, (original.Words()[k] & 0x00FFFFFFu) | 0x00010101u);
        }
    }
}

TEST(ClearLowBits, LeavesAPictureWithoutCarrierBitsAsItWas)
{
    Picture p(4, 4, 0x00FEFEFEu);
    p.At(1, 2) = 0x00123456u & 0x00FEFEFEu;
    const Picture before = p;
    ClearLowBits(p);
    EXPECT_EQ(p, before);
}

} // namespace

#include "fixtures.h"
#include "stegano/drawblocks.h"
#include "stegano/randomxwalk.h"
#include "support/framereference.h"
#include "support/noisepicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

// The blocks hold the draws one by one would give, in order, across the lanes' jumps between blocks: on sides that
// the lanes take (up to 2^20) and on longer ones that go one by one, with generators that are all zero.
TEST(DrawBlocks, GiveTheDrawsInOrderOnEverySide)
{
    struct Case
    {
        int32_t width, height;
        int zeroedFrom, zeroedTo; // key bytes set to 0
    };
    const int32_t most = static_cast<int32_t>(drawblocks_internal::kMaxWideDivisor);
    const Case cases[] = {
        {1, 1, 0, 0},      {3, 5, 0, 0},       {4000, 3000, 0, 0},   {most, 2, 0, 0},
        {7, most, 0, 0},   {most, most, 0, 0}, {most + 1, 3, 0, 0},  {2, most + 1, 0, 0},
        {640, 480, 0, 16}, {640, 480, 16, 32}, {999983, 1021, 0, 0}, {65536, 65535, 0, 0},
    };
    std::mt19937 rng(4099);
    for (const Case& c : cases) {
        KeyMaterial key = fixtures::RandomKey(rng);
        std::fill(key.begin() + c.zeroedFrom, key.begin() + c.zeroedTo, uint8_t{0});
        DrawBlocks blocks(c.width, c.height, key);
        EXPECT_EQ(blocks.Wide(), drawblocks_internal::HasWideBlock() && c.width <= most && c.height <= most)
            << c.width << "x" << c.height;
        KeyedDraws draws(c.width, c.height, key);
        std::vector<uint64_t> block(DrawBlocks::kBlock);
        for (int b = 0; b < 3; ++b) {
            blocks.Next(block.data());
            for (unsigned i = 0; i < DrawBlocks::kBlock; ++i)
                ASSERT_EQ(block[DrawBlocks::At(i)], draws.Next())
                    << c.width << "x" << c.height << " block " << b << " draw " << i;
        }
    }
}

// A side the lanes do not take: the long read's walk still visits what the format visits.
TEST(CarrierBitsWalk, VisitsWhatTheFormatVisitsOnASideBeyondTheLanes)
{
    std::mt19937 rng(2027);
    const int32_t width = static_cast<int32_t>(drawblocks_internal::kMaxWideDivisor) + 3, height = 2;
    const KeyMaterial key = fixtures::RandomKey(rng);
    const Picture p = NoisePicture(width, height, rng);
    const std::size_t count = 20000;
    const std::vector<std::size_t> expected =
        framereference::Positions(width, height, SteganoMethod::RandomX, key, count);
    ASSERT_EQ(expected.size(), count);
    CarrierBitsWalk positions(p.Words().data(), width, height, key);
    CarrierBitsWalk bits(p.Words().data(), width, height, key);
    for (std::size_t k = 0; k < count; ++k) {
        ASSERT_EQ(positions.Next(), static_cast<int64_t>(expected[k])) << "pixel " << k;
        ASSERT_EQ(bits.NextCarrierBits(), static_cast<int32_t>(ReadCarrierBits(p.Words()[expected[k]])))
            << "pixel " << k;
    }
}

} // namespace

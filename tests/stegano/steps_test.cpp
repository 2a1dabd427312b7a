#include "fixtures.h"
#include "imaging/covert.h"
#include "stegano/commands.h"
#include "stegano/steps.h"
#include "stegano/wipes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

int Channel(uint32_t pixel, int shift)
{
    return static_cast<int>((pixel >> shift) & 0xFFu);
}

/** Every sample of stepped is within most steps of its cover value (never wrapped), and the top bytes agree. */
void ExpectStepsOf(const Picture& cover, const Picture& stepped, int most = 1)
{
    ASSERT_EQ(cover.PixelCount(), stepped.PixelCount());
    for (std::size_t k = 0; k < cover.PixelCount(); ++k) {
        const uint32_t before = cover.Words()[k];
        const uint32_t after = stepped.Words()[k];
        ASSERT_EQ(before >> 24, after >> 24) << "pixel " << k;
        for (int shift : {16, 8, 0})
            ASSERT_LE(std::abs(Channel(before, shift) - Channel(after, shift)), most) << "pixel " << k;
    }
}

TEST(StepCarrierBits, StepsOnlyTheSamplesWhoseBitMustChange)
{
    const struct
    {
        uint32_t pixel, c, directions, expected;
    } cases[] = {
        {0x00000000u, 7, 0, 0x00010101u}, // 0 only goes up
        {0x00FFFFFFu, 0, 7, 0x00FEFEFEu}, // 255 only goes down
        {0x007F7F7Fu, 0, 7, 0x00808080u}, // up carries into the higher bits of the sample only
        {0x007F7F7Fu, 0, 0, 0x007E7E7Eu}, {0x00808080u, 0, 7, 0x00808080u}, // nothing to change
        {0x00808080u, 1, 7, 0x00818080u},                                   // carrier bit 0 is red
        {0x00808080u, 2, 0, 0x00807F80u},                                   // bit 1 green, stepped down
        {0x00808080u, 4, 4, 0x00808081u},                                   // bit 2 blue, stepped up
        {0x01FF00FFu, 7, 0, 0x01FF01FFu}, // top byte kept; 0 green goes up whatever the direction
        {0x0010FF01u, 1, 1, 0x0011FE00u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pixel << " c=" << c.c << " d=" << c.directions);
        const uint32_t stepped = StepCarrierBits(c.pixel, c.c, c.directions);
        EXPECT_EQ(stepped, c.expected);
        EXPECT_EQ(ReadCarrierBits(stepped), ReadCarrierBits(WriteCarrierBits(c.pixel, c.c)));
    }
}

// The carrier bits, and so every reader of them, cannot tell +-1 from plain Insert; only the
// other bits of changed samples differ.
TEST(HideBySteps, InsertGivesTheCarrierBitsOfPlainInsert)
{
    const struct
    {
        SteganoMethod method;
        int32_t width, height;
        std::size_t bytes;
    } cases[] = {
        {SteganoMethod::Naive, 64, 48, 900},
        {SteganoMethod::RandomX, 64, 48, 600},
        {SteganoMethod::RandomX, 97, 13, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.method));
        std::mt19937 rng(1200 + static_cast<unsigned>(c.bytes));
        Picture cover = NoisePicture(c.width, c.height, rng);
        // Saturated samples, which must not wrap.
        for (std::size_t k = 0; k < cover.PixelCount(); k += 5)
            cover.Words()[k] = k % 10 == 0 ? 0x00000000u : 0x00FFFFFFu;
        const KeyMaterial key = fixtures::RandomKey(rng);
        const std::string message = fixtures::RandomBytes(c.bytes, rng);

        const InsertOutcome plain = InsertCommand(cover, message, 1, c.method, key);
        std::mt19937 steps(77);
        const InsertOutcome stepped = InsertCommand(cover, message, 1, c.method, key, &steps);
        ASSERT_TRUE(plain.ok);
        ASSERT_TRUE(stepped.ok);
        EXPECT_EQ(stepped.share, plain.share);
        EXPECT_NE(stepped.picture, plain.picture);
        ExpectStepsOf(cover, stepped.picture);
        for (std::size_t k = 0; k < cover.PixelCount(); ++k)
            ASSERT_EQ(ReadCarrierBits(stepped.picture.Words()[k]), ReadCarrierBits(plain.picture.Words()[k]));
        // A sample whose bit stayed is untouched.
        for (std::size_t k = 0; k < cover.PixelCount(); ++k) {
            if (plain.picture.Words()[k] == cover.Words()[k]) {
                ASSERT_EQ(stepped.picture.Words()[k], cover.Words()[k]);
            }
        }

        const ExtractOutcome found = RunExtract(stepped.picture, key);
        ASSERT_TRUE(found.found);
        EXPECT_EQ(found.text, message);
        EXPECT_EQ(found.flag, 1);
        for (int planes = 0; planes < 16; ++planes) {
            const bool r = (planes & 1) != 0, g = (planes & 2) != 0, b = (planes & 4) != 0, colour = (planes & 8) != 0;
            ASSERT_EQ(CovertImageOf(r, g, b, colour, stepped.picture), CovertImageOf(r, g, b, colour, plain.picture));
        }
    }
}

TEST(HideBySteps, BothDirectionsAreTaken)
{
    std::mt19937 rng(31);
    const Picture cover(120, 90, 0x00808080u);
    const KeyMaterial key = fixtures::RandomKey(rng);
    std::mt19937 steps(5);
    const InsertOutcome stepped =
        InsertCommand(cover, fixtures::RandomBytes(2000, rng), 0, SteganoMethod::RandomX, key, &steps);
    ASSERT_TRUE(stepped.ok);
    int up = 0;
    int down = 0;
    for (uint32_t w : stepped.picture.Words()) {
        for (int shift : {16, 8, 0}) {
            up += Channel(w, shift) == 0x81;
            down += Channel(w, shift) == 0x7F;
        }
    }
    // About 3 x 6017 / 2 samples change, half of them each way.
    EXPECT_GT(up, 3500);
    EXPECT_GT(down, 3500);
}

TEST(HideBySteps, RandomClearKeepsThePlainDrawsAndCarrierBits)
{
    const struct
    {
        int32_t w, h;
        unsigned seed;
    } cases[] = {{10, 10, 1}, {1, 1, 2}, {64, 64, 3}, {333, 17, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::mt19937 noise(c.seed);
        Picture cover = NoisePicture(c.w, c.h, noise);
        for (std::size_t k = 0; k < cover.PixelCount(); k += 3)
            cover.Words()[k] = k % 2 == 0 ? 0x00000000u : 0x00FFFFFFu;
        Picture plain = cover;
        Picture stepped = cover;
        std::mt19937 plainSource;
        std::mt19937 steppedSource;
        RandomizeLowBitsFromSeed(plain, plainSource, 1000 + c.seed);
        RandomizeLowBitsFromSeed(stepped, steppedSource, 1000 + c.seed, true);
        EXPECT_EQ(plainSource, steppedSource);
        // A pixel drawn again may be stepped again.
        ExpectStepsOf(cover, stepped, 3);
        for (std::size_t k = 0; k < cover.PixelCount(); ++k)
            ASSERT_EQ(ReadCarrierBits(stepped.Words()[k]), ReadCarrierBits(plain.Words()[k]));
        if (c.w * c.h >= 64 * 64) {
            EXPECT_NE(stepped, plain);
        }
    }
}

TEST(HideBySteps, RandomClearCommandSteps)
{
    std::mt19937 noise(9);
    const Picture cover = NoisePicture(200, 100, noise);
    std::mt19937 source;
    const WipeOutcome wiped = RandomClearCommand(cover, source, true);
    ASSERT_TRUE(wiped.ok);
    // Drawn from the clock: nine draws of one pixel have odds below 1e-7.
    ExpectStepsOf(cover, wiped.picture, 8);
    int stepped = 0;
    for (std::size_t k = 0; k < cover.PixelCount(); ++k)
        stepped += (wiped.picture.Words()[k] & 0x00FEFEFEu) != (cover.Words()[k] & 0x00FEFEFEu);
    EXPECT_GT(stepped, 0);
}

} // namespace

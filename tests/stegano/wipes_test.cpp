#include "fixtures.h"
#include "stegano/commands.h"
#include "stegano/wipes.h"
#include "stegano/xorshift.h"

#include <gtest/gtest.h>

namespace {

TEST(Wipes, RefuseAnEmptyPicture)
{
    std::mt19937 rng(1);
    const Picture empty;
    const WipeOutcome zero = ClearToZeroCommand(empty);
    const WipeOutcome random = RandomClearCommand(empty, rng);
    for (const WipeOutcome* o : {&zero, &random}) {
        EXPECT_FALSE(o->ok);
        EXPECT_TRUE(o->picture.IsEmpty());
    }
}

TEST(ClearToZero, RemovesEveryCarrierBitAndTheMessage)
{
    std::mt19937 rng(2);
    KeyMaterial key = fixtures::RandomKey(rng);
    Picture picture = NoisePicture(80, 60, rng);
    for (uint32_t& w : picture.Words())
        w |= 0x05000000u;
    const InsertOutcome hidden = InsertCommand(picture, "wipe me", 0, SteganoMethod::RandomX, key);
    ASSERT_TRUE(RunExtract(hidden.picture, key).found);

    const Picture before = hidden.picture;
    const WipeOutcome wiped = ClearToZeroCommand(hidden.picture);
    ASSERT_TRUE(wiped.ok);
    EXPECT_EQ(hidden.picture, before);
    for (std::size_t k = 0; k < before.PixelCount(); ++k)
        ASSERT_EQ(wiped.picture.Words()[k], before.Words()[k] & 0x00FEFEFEu);
    const ExtractOutcome after = RunExtract(wiped.picture, key);
    EXPECT_FALSE(after.found);
    EXPECT_FALSE(after.noPicture);
    EXPECT_EQ(ClearToZeroCommand(wiped.picture).picture, wiped.picture);
}

// The seam fixes the clock's reading, so the draws can be counted on a twin of the source.
TEST(RandomClear, DrawsAFifthOfThePixelsPlusOne)
{
    const struct
    {
        int32_t w, h;
        int draws;
    } cases[] = {{10, 10, 21}, {1, 1, 1}, {2, 2, 1}, {1, 5, 2}, {7, 3, 5}, {100, 100, 2001}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::mt19937 noise(c.w * 100 + c.h);
        Picture picture = NoisePicture(c.w, c.h, noise);
        const Picture before = picture;
        const std::mt19937::result_type seed = 0xC0FFEEu + static_cast<unsigned>(c.draws);
        std::mt19937 rng;
        RandomizeLowBitsFromSeed(picture, rng, seed);

        // 32 seed bytes, then one carrier value per draw.
        std::mt19937 twin(seed);
        twin.discard(32 + static_cast<unsigned long long>(c.draws));
        EXPECT_TRUE(rng == twin);

        // Replaying the draws gives the same picture; each draw takes x, then y, then the value.
        std::mt19937 replay(seed);
        uint8_t bytes[32];
        for (uint8_t& b : bytes)
            b = static_cast<uint8_t>(replay() & 0xFF);
        Xorshift128 columns, rows;
        columns.Seed(bytes);
        rows.Seed(bytes + 16);
        Picture expected = before;
        for (int k = 0; k < c.draws; ++k) {
            const uint32_t x = columns.Next() % static_cast<uint32_t>(c.w);
            const uint32_t y = rows.Next() % static_cast<uint32_t>(c.h);
            expected.At(static_cast<int32_t>(x), static_cast<int32_t>(y)) =
                WriteCarrierBits(expected.At(static_cast<int32_t>(x), static_cast<int32_t>(y)), replay() & 7);
        }
        EXPECT_EQ(picture, expected);
        for (std::size_t k = 0; k < picture.PixelCount(); ++k)
            ASSERT_EQ(picture.Words()[k] & 0xFFFEFEFEu, before.Words()[k] & 0xFFFEFEFEu);
    }
}

TEST(RandomClear, ReseedsFromTheClockSoTwoRunsDiffer)
{
    std::mt19937 rng;
    std::mt19937 noise(3);
    const Picture picture = NoisePicture(100, 100, noise);
    const WipeOutcome a = RandomClearCommand(picture, rng);
    const WipeOutcome b = RandomClearCommand(picture, rng);
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(b.ok);
    EXPECT_NE(a.picture, b.picture);
    EXPECT_NE(a.picture, picture);
    EXPECT_FALSE(rng == std::mt19937());
}

// A Naive message survives exactly when no draw changed a bit of its length, bytes or checksum. The
// flag pixel (8) may change: the message is still found, with another flag. The blue bit of the
// byte's third pixel (11) is never read.
TEST(RandomClear, NaiveMessageSurvivesExactlyWhenItsPixelsKeepTheirValues)
{
    std::mt19937 noise(4);
    const Picture picture = NoisePicture(50, 50, noise);
    const KeyMaterial key{};
    const InsertOutcome hidden = InsertCommand(picture, "A", 0, SteganoMethod::Naive, key);
    ASSERT_TRUE(hidden.ok);
    const std::size_t framePixels = 3 * 1 + 17;
    int survived = 0, lost = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        Picture wiped = hidden.picture;
        std::mt19937 rng;
        RandomizeLowBitsFromSeed(wiped, rng, seed);
        bool frameKept = true;
        for (std::size_t k = 0; k < framePixels; ++k) {
            const uint32_t readBits = k == 8 ? 0u : (k == 11 ? 0x00010100u : 0x00010101u);
            frameKept = frameKept && ((wiped.Words()[k] ^ hidden.picture.Words()[k]) & readBits) == 0;
        }
        const ExtractOutcome outcome = RunExtract(wiped, key);
        const bool found = outcome.found;
        if (found) {
            EXPECT_EQ(outcome.text, "A");
        }
        ASSERT_EQ(found, frameKept) << "seed " << seed;
        (found ? survived : lost) += 1;
    }
    // Each frame pixel keeps its value with a chance of about 0.84, all twenty about 3 in 100.
    EXPECT_GT(survived, 0);
    EXPECT_GT(lost, 0);
}

} // namespace

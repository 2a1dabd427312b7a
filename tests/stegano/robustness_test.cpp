#include "fixtures.h"
#include "stegano/commands.h"
#include "support/framereference.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

// Arbitrary pictures, keys and damaged frames: every extraction ends, the commands and the engines find what a
// reader written from the frame format finds, and whatever they find is a frame whose stored checksum matches.
TEST(Extraction, ArbitraryPicturesFinishAndFindOnlyFramesWithAMatchingChecksum)
{
    const unsigned seed = 0x5EED2024u;
    std::printf("Extraction robustness seed %u\n", seed);
    std::mt19937 rng(seed);
    int hiddenFound = 0, hiddenIntact = 0, foundTotal = 0;
    for (int trial = 0; trial < 4000; ++trial) {
        const int32_t w = 1 + static_cast<int32_t>(rng() % 64), h = 1 + static_cast<int32_t>(rng() % 64);
        Picture picture(w, h);
        for (uint32_t& word : picture.Words())
            word = rng();
        KeyMaterial key = fixtures::RandomKey(rng);
        if (rng() % 50 == 0)
            std::fill(key.begin(), key.begin() + 16 * (1 + rng() % 3), uint8_t{0});

        std::string hidden;
        bool intact = false;
        if (rng() % 3 == 0) {
            const SteganoMethod method = rng() % 2 ? SteganoMethod::Naive : SteganoMethod::RandomX;
            const int64_t largest = LargestMessage(w, h, method);
            if (largest > 0) {
                hidden = fixtures::RandomBytes(1 + rng() % static_cast<uint32_t>(largest), rng);
                InsertOutcome o = InsertCommand(picture, hidden, static_cast<int>(rng() % 2), method, key);
                if (o.ok) {
                    picture = std::move(o.picture);
                    intact = rng() % 2 == 0;
                    if (!intact)
                        for (int flips = 1 + static_cast<int>(rng() % 3); flips > 0; --flips)
                            picture.Words()[rng() % picture.PixelCount()] ^= 1u << (8 * (rng() % 3));
                }
            }
        }

        for (SteganoMethod method : {SteganoMethod::Naive, SteganoMethod::RandomX}) {
            const ExtractAttempt got = ExtractWithMethod(picture, method, key);
            const ExtractAttempt engine = framereference::EngineExtract(picture, method, key);
            const framereference::Found reference = framereference::FindMessage(picture, method, key);
            ASSERT_EQ(got.text, reference.text) << "trial " << trial;
            ASSERT_EQ(got.flag, static_cast<int>(reference.flag)) << "trial " << trial;
            ASSERT_EQ(engine.text, reference.text) << "trial " << trial;
            ASSERT_EQ(engine.flag, static_cast<int>(reference.flag)) << "trial " << trial;
            ASSERT_EQ(got.share.bytes, static_cast<int64_t>(got.text.size()));
            if (got.text.empty())
                continue;
            ++foundTotal;
            const auto n = static_cast<uint32_t>(got.text.size());
            ASSERT_LE(framereference::FramePixels(n), static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
            const framereference::Frame f = framereference::ReadFrame(
                picture, framereference::Positions(w, h, method, key, framereference::FramePixels(n)),
                method == SteganoMethod::RandomX ? &key : nullptr);
            ASSERT_EQ(f.length, n);
            ASSERT_EQ(f.bytes, got.text);
            ASSERT_EQ(f.checksum,
                      WeightedChecksum(reinterpret_cast<const uint8_t*>(f.bytes.data()), f.bytes.size()) & 0xFFFFFFu);
        }

        const ExtractOutcome outcome = RunExtract(picture, key);
        if (intact) {
            ++hiddenIntact;
            ASSERT_TRUE(outcome.found) << "trial " << trial;
            ASSERT_EQ(outcome.text, hidden) << "trial " << trial;
            ++hiddenFound;
        }
    }
    std::printf("%d intact frames found of %d; %d finds in all\n", hiddenFound, hiddenIntact, foundTotal);
    EXPECT_GT(hiddenIntact, 300);
}

// A length within the capacity under a key whose draws reach only one column or one row: the read runs out of draws
// part way, through the walk for short frames and through the one for long frames alike, and finds nothing.
TEST(Extraction, AFrameWhoseDrawsRunOutIsNotFound)
{
    struct Case
    {
        int32_t width, height;
        int zeroedFrom; // 16 key bytes from here set to 0
        uint32_t length;
    };
    const Case cases[] = {{40, 30, 0, 3}, {40, 30, 0, 100}, {40, 30, 16, 250}, {64, 64, 16, 900}};
    std::mt19937 rng(31);
    for (const Case& c : cases) {
        KeyMaterial key = fixtures::RandomKey(rng);
        std::fill(key.begin() + c.zeroedFrom, key.begin() + c.zeroedFrom + 16, uint8_t{0});
        Picture picture = NoisePicture(c.width, c.height, rng);
        Xorshift128 masks;
        masks.Seed(key.data() + 32);
        const uint32_t masked = c.length ^ masks.Next();
        const std::vector<std::size_t> head =
            framereference::Positions(c.width, c.height, SteganoMethod::RandomX, key, 8);
        ASSERT_EQ(head.size(), 8u);
        for (int k = 0; k < 8; ++k)
            picture.Words()[head[k]] = WriteCarrierBits(picture.Words()[head[k]], masked >> (3 * k));
        ASSERT_EQ(framereference::ReadFrame(picture, head, &key).length, c.length);

        const ExtractAttempt got = ExtractWithMethod(picture, SteganoMethod::RandomX, key);
        const framereference::Found reference = framereference::FindMessage(picture, SteganoMethod::RandomX, key);
        const ExtractAttempt engine = framereference::EngineExtract(picture, SteganoMethod::RandomX, key);
        EXPECT_EQ(got.text, "") << c.width << "x" << c.height << " length " << c.length;
        EXPECT_EQ(reference.text, "");
        EXPECT_EQ(engine.text, "");
        EXPECT_EQ(got.flag, static_cast<int>(reference.flag));
        EXPECT_EQ(engine.flag, static_cast<int>(reference.flag));
    }
}

} // namespace

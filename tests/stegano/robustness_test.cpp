#include "fixtures.h"
#include "stegano/commands.h"
#include "support/framereference.h"

#include <gtest/gtest.h>

#include <cstdio>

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
                InsertOutcome o = InsertCommand(picture, hidden, static_cast<int>(rng() % 2), method, key, '.');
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
            const ExtractAttempt got = ExtractWithMethod(picture, method, key, '.');
            const ExtractAttempt engine = framereference::EngineExtract(picture, method, key);
            const framereference::Found reference = framereference::FindMessage(picture, method, key);
            ASSERT_EQ(got.text, reference.text) << "trial " << trial;
            ASSERT_EQ(got.flag, static_cast<int>(reference.flag)) << "trial " << trial;
            ASSERT_EQ(engine.text, reference.text) << "trial " << trial;
            ASSERT_EQ(engine.flag, static_cast<int>(reference.flag)) << "trial " << trial;
            ASSERT_EQ(got.foundMessage.empty(), got.text.empty());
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

        const ExtractOutcome outcome = RunExtract(picture, key, true, '.');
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

} // namespace

#include "fixtures.h"
#include "stegano/commands.h"
#include "stegano/xorshift.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct Frame
{
    uint32_t n = 0, flag = 0, checksum = 0;
    std::string bytes;
};

// Decodes the fields from the carrier values at the given positions, masks from key bytes 32-47 (or none).
Frame DecodeAt(const Picture& p, const std::vector<std::size_t>& at, const KeyMaterial* key)
{
    Xorshift128 values;
    if (key != nullptr)
        values.Seed(key->data() + 32);
    std::size_t next = 0;
    auto bits = [&](int pixels) {
        uint32_t a = 0;
        for (int k = 0; k < pixels; ++k)
            a |= ReadCarrierBits(p.Words()[at[next++]]) << (3 * k);
        return a;
    };
    Frame f;
    f.n = (bits(8) ^ values.Next()) & 0xFFFFFFu;
    f.flag = (bits(1) ^ values.Next()) & 3u;
    for (uint32_t i = 0; i < f.n && next + 11 <= at.size(); ++i)
        f.bytes += static_cast<char>((bits(3) ^ values.Next()) & 0xFFu);
    if (next + 8 <= at.size())
        f.checksum = (bits(8) ^ values.Next()) & 0xFFFFFFu;
    return f;
}

ExtractAttempt PlainExtract(const Picture& picture, SteganoMethod method, const KeyMaterial& key)
{
    Picture copy = picture;
    ExtractAttempt a;
    uint32_t flag = 0;
    if (method == SteganoMethod::Naive) {
        TNaiveStegano engine;
        engine.Attach(copy);
        a.text = engine.ExtractMessage(flag);
    } else {
        TRandomXStegano engine;
        engine.AttachKeyed(copy, key);
        engine.ClearMarks();
        a.text = engine.ExtractMessage(flag);
        engine.ClearMarks();
    }
    a.flag = static_cast<int>(flag);
    return a;
}

// Arbitrary pictures, keys and damaged frames: every extraction ends, agrees with the plain steps,
// and whatever it finds is a frame whose stored checksum matches its bytes.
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
            const ExtractAttempt plain = PlainExtract(picture, method, key);
            ASSERT_EQ(got.text, plain.text) << "trial " << trial;
            ASSERT_EQ(got.flag, plain.flag) << "trial " << trial;
            ASSERT_EQ(got.foundMessage.empty(), got.text.empty());
            if (got.text.empty())
                continue;
            ++foundTotal;
            const auto n = static_cast<int64_t>(got.text.size());
            ASSERT_LE(TStegano::FramePixels(n), int64_t{w} * h);
            std::vector<std::size_t> at;
            if (method == SteganoMethod::Naive) {
                for (std::size_t k = 0; k < static_cast<std::size_t>(TStegano::FramePixels(n)); ++k)
                    at.push_back(k);
            } else {
                at = fixtures::RandomXPositions(w, h, key, static_cast<int>(TStegano::FramePixels(n)));
            }
            const Frame f = DecodeAt(picture, at, method == SteganoMethod::RandomX ? &key : nullptr);
            ASSERT_EQ(f.n, got.text.size());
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

#include "fixtures.h"
#include "stegano/commands.h"
#include "stegano/framecodec.h"
#include "stegano/stegano.h"
#include "support/framereference.h"
#include "support/noisepicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Pixels in a given order that count what a read takes.
class CountingPixels
{
public:
    explicit CountingPixels(std::vector<uint32_t> carriers) : m_carriers(std::move(carriers)) {}
    uint32_t Get()
    {
        if (m_at >= m_carriers.size()) {
            m_exhausted = true;
            return 0;
        }
        return m_carriers[m_at++];
    }
    bool Exhausted() const { return m_exhausted; }

    std::size_t taken() const { return m_at; }

private:
    std::vector<uint32_t> m_carriers;
    std::size_t m_at = 0;
    bool m_exhausted = false;
};

// The carrier bits of a frame head, unmasked: the 24-bit length lowest first, then a flag of 0.
std::vector<uint32_t> HeadThenNoise(uint32_t length, std::size_t pixels, std::mt19937& rng)
{
    std::vector<uint32_t> carriers;
    for (int k = 0; k < 8; ++k)
        carriers.push_back((length >> (3 * k)) & 7u);
    while (carriers.size() < pixels)
        carriers.push_back(rng() & 7u);
    return carriers;
}

int32_t CapacityOf(int32_t width, int32_t height, SteganoMethod method)
{
    return method == SteganoMethod::Naive ? TNaiveStegano::CapacityFor(width, height)
                                          : TRandomXStegano::CapacityFor(width, height);
}

// Every length the picture cannot hold under its method is refused once the length and flag are read: none, beyond
// the method's capacity, beyond the field's reach of the pixels (Naive's own capacity is one: its frame needs 17
// pixels more than a third holds), and the largest the field can say. A length it can hold is read to its end.
TEST(FrameRead, ALengthThePictureCannotHoldCostsNoPixelBeyondTheHead)
{
    struct Case
    {
        int32_t width, height;
        SteganoMethod method;
    };
    const Case cases[] = {{1, 9, SteganoMethod::Naive},     {5, 4, SteganoMethod::Naive},
                          {30, 20, SteganoMethod::Naive},   {64, 64, SteganoMethod::Naive},
                          {4, 5, SteganoMethod::RandomX},   {8, 7, SteganoMethod::RandomX},
                          {30, 20, SteganoMethod::RandomX}, {64, 64, SteganoMethod::RandomX}};
    std::mt19937 rng(9);
    for (const Case& c : cases) {
        const int64_t pixels = int64_t{c.width} * c.height;
        const int32_t capacity = CapacityOf(c.width, c.height, c.method);
        for (const int64_t length : {int64_t{0}, int64_t{1}, int64_t{capacity} / 2, int64_t{capacity} - 1,
                                     int64_t{capacity}, int64_t{capacity} + 1, int64_t{0xFFFFFF}}) {
            if (length < 0)
                continue;
            const bool holds = length >= 1 && length <= capacity && FramePixelCount(length) <= pixels;
            CountingPixels counted(HeadThenNoise(static_cast<uint32_t>(length), static_cast<std::size_t>(pixels), rng));
            Xorshift128 unmasked;
            int32_t bytes = 0;
            uint32_t flag = 0;
            FrameCodec(counted, unmasked, bytes).Read(capacity, pixels, flag);
            const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                                      MethodKey(c.method) + " length " + std::to_string(length);
            if (!holds)
                EXPECT_EQ(counted.taken(), 9u) << where;
            else
                EXPECT_EQ(static_cast<int64_t>(counted.taken()), FramePixelCount(length)) << where;
        }
    }
}

// The engines give up where the codec does: a Naive engine stands after the head, a Random X engine has marked only
// the head's pixels.
TEST(FrameRead, TheEnginesOfBothMethodsStopAfterTheHeadOfALengthTooLong)
{
    std::mt19937 rng(10);
    const KeyMaterial key = fixtures::RandomKey(rng);
    for (const auto& [w, h] : {std::pair{30, 20}, std::pair{64, 64}}) {
        const auto naiveCapacity = static_cast<uint32_t>(TNaiveStegano::CapacityFor(w, h));
        for (const uint32_t length : {0u, naiveCapacity, naiveCapacity + 1, 0xFFFFFFu}) {
            Picture naive = NoisePicture(w, h, rng);
            for (int k = 0; k < 8; ++k)
                naive.Words()[static_cast<std::size_t>(k)] =
                    WriteCarrierBits(naive.Words()[static_cast<std::size_t>(k)], length >> (3 * k));
            TNaiveStegano engine;
            engine.Attach(naive);
            uint32_t flag = 0;
            EXPECT_EQ(engine.ExtractMessage(flag), "");
            EXPECT_EQ(int64_t{engine.Row()} * w + engine.Column(), 9) << w << "x" << h << " length " << length;
        }
        for (const uint32_t length : {0u, static_cast<uint32_t>(TRandomXStegano::CapacityFor(w, h)) + 1, 0xFFFFFFu}) {
            Picture randomX = NoisePicture(w, h, rng);
            Xorshift128 masks;
            masks.Seed(key.data() + 32);
            const uint32_t masked = length ^ masks.Next();
            const std::vector<std::size_t> head = framereference::Positions(w, h, SteganoMethod::RandomX, key, 8);
            for (int k = 0; k < 8; ++k)
                randomX.Words()[head[k]] = WriteCarrierBits(randomX.Words()[head[k]], masked >> (3 * k));
            ASSERT_EQ(framereference::ReadFrame(randomX, head, &key).length, length);
            TRandomXStegano engine;
            engine.AttachKeyed(randomX, key);
            uint32_t flag = 0;
            EXPECT_EQ(engine.ExtractMessage(flag), "");
            int marked = 0;
            for (uint32_t word : randomX.Words())
                marked += (word >> 24) != 0 ? 1 : 0;
            EXPECT_EQ(marked, 9) << w << "x" << h << " length " << length;
        }
    }
}

// A Random X read that gives up after the head reads nothing else, yet must find what the walk would: no text and the
// flag as read, for every length it cannot hold, every flag pixel, on pictures down to those whose draws cannot reach
// nine pixels, and with generators that are all zero.
TEST(FrameRead, ARandomXLengthTooLongGivesTheFlagTheWalkWouldRead)
{
    struct Case
    {
        int32_t width, height;
        int zeroedFrom, zeroedTo; // key bytes set to 0
    };
    const Case cases[] = {{1, 1, 0, 0},   {3, 3, 0, 0},   {4, 5, 0, 0},   {8, 7, 0, 0},
                          {30, 20, 0, 0}, {64, 64, 0, 0}, {12, 9, 0, 16}, {20, 20, 16, 32}};
    std::mt19937 rng(11);
    for (const Case& c : cases) {
        KeyMaterial key = fixtures::RandomKey(rng);
        std::fill(key.begin() + c.zeroedFrom, key.begin() + c.zeroedTo, uint8_t{0});
        const auto capacity = static_cast<uint32_t>(TRandomXStegano::CapacityFor(c.width, c.height));
        const std::vector<std::size_t> head =
            framereference::Positions(c.width, c.height, SteganoMethod::RandomX, key, 9);
        for (const uint32_t length : {0u, capacity + 1, capacity + 2, 0xFFFFFFu}) {
            for (uint32_t flagPixel = 0; flagPixel < 8; ++flagPixel) {
                Picture p = NoisePicture(c.width, c.height, rng);
                if (head.size() == 9) {
                    Xorshift128 masks;
                    masks.Seed(key.data() + 32);
                    const uint32_t masked = length ^ masks.Next();
                    for (int k = 0; k < 8; ++k)
                        p.Words()[head[k]] = WriteCarrierBits(p.Words()[head[k]], masked >> (3 * k));
                    p.Words()[head[8]] = WriteCarrierBits(p.Words()[head[8]], (flagPixel ^ masks.Next()) & 7u);
                }
                const framereference::Found expected = framereference::FindMessage(p, SteganoMethod::RandomX, key);
                const ExtractAttempt got = ExtractWithMethod(p, SteganoMethod::RandomX, key);
                const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " length " +
                                          std::to_string(length) + " flag pixel " + std::to_string(flagPixel);
                EXPECT_EQ(got.text, expected.text) << where;
                EXPECT_EQ(got.flag, static_cast<int>(expected.flag)) << where;
                if (head.size() == 9) {
                    EXPECT_EQ(got.flag, static_cast<int>(flagPixel & 3u)) << where;
                }
            }
        }
    }
}

} // namespace

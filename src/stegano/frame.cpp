#include "stegano/frame.h"

#include "stegano/framecodec.h"
#include "stegano/randomxwalk.h"

namespace {

constexpr uint32_t kChecksumWeights[25] = {1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,
                                           41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89};

Xorshift128 ValuesFrom(const KeyMaterial& key)
{
    Xorshift128 values;
    values.Seed(key.data() + 32);
    return values;
}

template <class Positions>
std::string ReadFrame(const Picture& picture, Positions& positions, Xorshift128 values, int32_t capacity,
                      uint32_t& flag)
{
    WordPixels<const uint32_t, Positions> pixels(picture.Words().data(), positions);
    int32_t byteCount = 0;
    return FrameCodec(pixels, values, byteCount).Read(capacity, static_cast<int64_t>(picture.PixelCount()), flag);
}

template <class Positions>
bool WriteFrame(Picture& picture, Positions& positions, Xorshift128 values, const uint8_t* bytes, int32_t n,
                uint32_t flag, std::mt19937* steps)
{
    WordPixels<uint32_t, Positions> pixels(picture.Words().data(), positions, steps);
    int32_t byteCount = 0;
    FrameCodec(pixels, values, byteCount).Write(bytes, n, flag);
    return !pixels.Exhausted();
}

} // namespace

uint32_t WeightedChecksum(const uint8_t* bytes, std::size_t n)
{
    uint32_t sum = 0;
    std::size_t w = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += uint32_t{bytes[i]} * kChecksumWeights[w];
        if (++w == 25)
            w = 0;
    }
    return sum;
}

std::string ReadNaiveFrame(const Picture& picture, uint32_t& flag)
{
    SequentialPositions positions(picture.PixelCount());
    return ReadFrame(picture, positions, Xorshift128(), TNaiveStegano::CapacityFor(picture.Width(), picture.Height()),
                     flag);
}

std::string ReadRandomXFrame(const Picture& picture, const KeyMaterial& key, uint32_t& flag)
{
    RandomXWalk walk(picture.Words().data(), picture.Width(), picture.Height(), key);
    return ReadFrame(picture, walk, ValuesFrom(key), TRandomXStegano::CapacityFor(picture.Width(), picture.Height()),
                     flag);
}

bool WriteNaiveFrame(Picture& picture, const uint8_t* bytes, int32_t n, uint32_t flag, std::mt19937* steps)
{
    SequentialPositions positions(picture.PixelCount());
    return WriteFrame(picture, positions, Xorshift128(), bytes, n, flag, steps);
}

bool WriteRandomXFrame(Picture& picture, const KeyMaterial& key, const uint8_t* bytes, int32_t n, uint32_t flag,
                       std::mt19937* steps)
{
    RandomXWalk walk(picture.Words().data(), picture.Width(), picture.Height(), key);
    return WriteFrame(picture, walk, ValuesFrom(key), bytes, n, flag, steps);
}

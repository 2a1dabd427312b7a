#include "stegano/frame.h"

#include "stegano/framecodec.h"
#include "stegano/randomxwalk.h"

#include <algorithm>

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

// The carrier bits of a long Random X read, for the codec.
class CarrierBitsPixels
{
public:
    explicit CarrierBitsPixels(CarrierBitsWalk& walk) : m_walk(walk) {}

    // Inlined into the codec's loops, with the walk's batches.
    [[gnu::always_inline]] uint32_t Get()
    {
        const int32_t bits = m_walk.NextCarrierBits();
        if (bits < 0) {
            m_exhausted = true;
            return 0;
        }
        return static_cast<uint32_t>(bits);
    }
    bool Exhausted() const { return m_exhausted; }

private:
    CarrierBitsWalk& m_walk;
    bool m_exhausted = false;
};

// The length and flag fields a Random X read will find, to choose its walk or to give up at once; false when the draws
// run out first. Among the nine positions of the fields a repeat is found by comparing, without a table.
bool RandomXHead(const Picture& picture, const KeyMaterial& key, int64_t& length, uint32_t& flag)
{
    KeyedDraws draws(picture.Width(), picture.Height(), key);
    if (draws.Empty())
        return false;
    uint64_t head[9];
    int found = 0;
    for (int64_t drawn = 0; found < 9; ++drawn) {
        if (drawn >= WalkDrawLimit(found + 1))
            return false;
        const uint64_t index = draws.Next();
        if (std::find(head, head + found, index) == head + found)
            head[found++] = index;
    }
    uint32_t field = 0;
    for (int k = 0; k < 8; ++k)
        field |= ReadCarrierBits(picture.Words()[static_cast<std::size_t>(head[k])]) << (3 * k);
    Xorshift128 values = ValuesFrom(key);
    length = (field ^ values.Next()) & 0xFFFFFFu;
    flag = (ReadCarrierBits(picture.Words()[static_cast<std::size_t>(head[8])]) ^ values.Next()) & 3u;
    return true;
}

// A long read's walk copies the carrier bits into a table first, which costs a pass over the words and fresh pages;
// the walk on the words pays more for every draw as its repeats grow, and more once the words no longer fit the cache.
// The table is taken from one pixel in this many on. Measured on 1 to 24 megapixels: up to 4.2 megapixels the two
// walks break even at one pixel in 11 to 15; on 12 megapixels the table lost at one in 20 and won at one in 10 end to
// end. Either walk gives the same positions, so the choice changes only the time.
int64_t TableFromOneIn(int64_t pixels)
{
    return pixels < 5 * (int64_t{1} << 20) ? 9 : 16;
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
    const int32_t capacity = TRandomXStegano::CapacityFor(picture.Width(), picture.Height());
    const auto pixelTotal = static_cast<int64_t>(picture.PixelCount());
    int64_t length = -1;
    uint32_t headFlag = 0;
    if (RandomXHead(picture, key, length, headFlag) &&
        (length == 0 || length > capacity || FramePixelCount(length) > pixelTotal)) {
        // The codec would give up after these fields too: no walk, no table.
        flag = headFlag;
        return {};
    }
    if (length > 0 && length <= capacity && (FramePixelCount(length) - 9) * TableFromOneIn(pixelTotal) >= pixelTotal) {
        CarrierBitsWalk walk(picture.Words().data(), picture.Width(), picture.Height(), key);
        CarrierBitsPixels pixels(walk);
        Xorshift128 values = ValuesFrom(key);
        int32_t byteCount = 0;
        return FrameCodec(pixels, values, byteCount).Read(capacity, static_cast<int64_t>(picture.PixelCount()), flag);
    }
    RandomXWalk walk(picture.Words().data(), picture.Width(), picture.Height(), key);
    return ReadFrame(picture, walk, ValuesFrom(key), capacity, flag);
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

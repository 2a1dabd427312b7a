#include "stegano/frame.h"

#include "stegano/framecodec.h"
#include "stegano/randomxwalk.h"

#include <optional>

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

// Random X pixels for reading: the walk on the picture's words, and for a frame long enough to repay the copy, the
// same positions on a table of the carrier bits.
class RandomXReadPixels
{
public:
    RandomXReadPixels(const Picture& picture, const KeyMaterial& key)
        : m_picture(picture), m_key(key), m_walk(picture.Words().data(), picture.Width(), picture.Height(), key)
    {
    }

    // Inlined into the codec's loops, with the walks' Next.
    [[gnu::always_inline]] uint32_t Get()
    {
        if (m_long.has_value()) {
            const int32_t bits = m_long->NextCarrierBits();
            if (bits < 0) {
                m_exhausted = true;
                return 0;
            }
            return static_cast<uint32_t>(bits);
        }
        const int64_t at = m_walk.Next();
        if (at < 0) {
            m_exhausted = true;
            return 0;
        }
        ++m_handedOut;
        return ReadCarrierBits(m_picture.Words()[static_cast<std::size_t>(at)]);
    }
    bool Exhausted() const { return m_exhausted; }

    void WillRead(int64_t count)
    {
        // The table costs a pass over the words and fresh pages; the walk on the words pays more for every draw as
        // its repeats grow. Measured on 12 and 24 megapixels, the table wins from about a ninth of the pixels on.
        if (m_exhausted || count * kLongFrom < static_cast<int64_t>(m_picture.PixelCount()))
            return;
        m_long.emplace(m_picture.Words().data(), m_picture.Width(), m_picture.Height(), m_key);
        for (int64_t k = 0; k < m_handedOut; ++k)
            m_long->Next();
    }

private:
    static constexpr int64_t kLongFrom = 9;

    const Picture& m_picture;
    const KeyMaterial& m_key;
    RandomXWalk m_walk;
    std::optional<CarrierBitsWalk> m_long;
    int64_t m_handedOut = 0;
    bool m_exhausted = false;
};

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
    RandomXReadPixels pixels(picture, key);
    Xorshift128 values = ValuesFrom(key);
    int32_t byteCount = 0;
    return FrameCodec(pixels, values, byteCount)
        .Read(TRandomXStegano::CapacityFor(picture.Width(), picture.Height()),
              static_cast<int64_t>(picture.PixelCount()), flag);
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

#include "stegano/frame.h"

#include "stegano/randomxwalk.h"
#include "stegano/steps.h"

namespace {

constexpr uint32_t kWord24 = 0xFFFFFFu;

// next() gives the carrier value of the next pixel and raises exhausted when there is none.
template <class Next>
std::string ReadFrame(Next&& next, const bool& exhausted, Xorshift128 values, int32_t capacity, int64_t pixelTotal,
                      uint32_t& flag)
{
    auto bits = [&](int pixels) {
        uint32_t a = 0;
        for (int k = 0; k < pixels; ++k)
            a |= next() << (3 * k);
        return a;
    };
    const uint32_t n = bits(8) ^ (values.Next() & kWord24);
    const uint32_t c0 = bits(1);
    flag = (c0 ^ values.Next()) & 3u;
    if (exhausted || n == 0 || int64_t{n} > int64_t{capacity} || TStegano::FramePixels(n) > pixelTotal)
        return {};
    std::string text(n, '\0');
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t a = bits(3) & 0xFFu;
        text[i] = static_cast<char>((values.Next() ^ a) & 0xFFu);
    }
    const uint32_t c = bits(8) ^ (values.Next() & kWord24);
    if (exhausted)
        return {};
    if (c != (WeightedChecksum(reinterpret_cast<const uint8_t*>(text.data()), text.size()) & kWord24))
        return {};
    return text;
}

Xorshift128 ValuesFrom(const KeyMaterial& key)
{
    Xorshift128 values;
    values.Seed(key.data() + 32);
    return values;
}

} // namespace

std::string ReadNaiveFrame(const Picture& picture, uint32_t& flag)
{
    const uint32_t* words = picture.Words().data();
    const std::size_t total = picture.PixelCount();
    std::size_t at = 0;
    bool exhausted = false;
    auto next = [&]() -> uint32_t {
        if (at == total) {
            exhausted = true;
            return 0;
        }
        return ReadCarrierBits(words[at++]);
    };
    return ReadFrame(next, exhausted, Xorshift128(), TNaiveStegano::CapacityFor(picture.Width(), picture.Height()),
                     static_cast<int64_t>(total), flag);
}

std::string ReadRandomXFrame(const Picture& picture, const KeyMaterial& key, uint32_t& flag)
{
    const uint32_t* words = picture.Words().data();
    RandomXWalk walk(words, picture.Width(), picture.Height(), key);
    bool exhausted = false;
    auto next = [&]() -> uint32_t {
        const int64_t at = walk.Next();
        if (at < 0) {
            exhausted = true;
            return 0;
        }
        return ReadCarrierBits(words[at]);
    };
    return ReadFrame(next, exhausted, ValuesFrom(key), TRandomXStegano::CapacityFor(picture.Width(), picture.Height()),
                     static_cast<int64_t>(picture.PixelCount()), flag);
}

bool WriteRandomXFrame(Picture& picture, const KeyMaterial& key, const uint8_t* bytes, int32_t n, uint32_t flag,
                       std::mt19937* steps)
{
    uint32_t* words = picture.Words().data();
    RandomXWalk walk(words, picture.Width(), picture.Height(), key);
    Xorshift128 values = ValuesFrom(key);
    bool exhausted = false;
    auto put = [&](uint32_t v, int pixels) {
        for (int k = 0; k < pixels; ++k) {
            const int64_t at = walk.Next();
            if (at < 0) {
                exhausted = true;
                return;
            }
            words[at] = steps == nullptr ? WriteCarrierBits(words[at], v >> (3 * k))
                                         : StepCarrierBits(words[at], v >> (3 * k), static_cast<uint32_t>((*steps)()));
        }
    };
    put(static_cast<uint32_t>(n) ^ values.Next(), 8);
    put((flag ^ values.Next()) & 7u, 1);
    for (int32_t i = 0; i < n && !exhausted; ++i)
        put(uint32_t{bytes[i]} ^ values.Next(), 3);
    put((WeightedChecksum(bytes, static_cast<std::size_t>(n)) & kWord24) ^ values.Next(), 8);
    return !exhausted;
}

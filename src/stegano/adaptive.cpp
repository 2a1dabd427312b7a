#include "stegano/adaptive.h"

#include "crypto/VCsha512.h"
#include "stegano/hillcost.h"
#include "stegano/keyedpermutation.h"
#include "stegano/stc.h"
#include "stegano/workers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

constexpr int kChannels = 3;
// Green first: red and blue follow its changes.
constexpr int kShifts[kChannels] = {8, 16, 0};

Digest HashOf(std::string_view domain, const KeyMaterial& key, std::string_view data)
{
    std::string text(domain);
    text.append(reinterpret_cast<const char*>(key.data()), key.size());
    text.append(data);
    return CalculateDigest(text);
}

uint64_t Word(const Digest& d, int k)
{
    uint64_t w = 0;
    for (int b = 0; b < 8; ++b)
        w |= uint64_t{d[static_cast<std::size_t>(8 * k + b)]} << (8 * b);
    return w;
}

uint64_t Mix(uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

struct Keys
{
    KeyedPermutation order[kChannels];
    uint64_t tie = 0; // the direction of a change that costs the same either way
};

Keys KeysFor(const KeyMaterial& key, uint64_t pixels)
{
    Keys keys;
    for (int c = 0; c < kChannels; ++c) {
        const Digest d = HashOf("Velbrant adaptive order", key, std::string(1, static_cast<char>('0' + c)));
        KeyedPermutation::Keys words{};
        for (int k = 0; k < 8; ++k)
            words[static_cast<std::size_t>(k)] = Word(d, k);
        keys.order[c] = KeyedPermutation(pixels, words);
    }
    keys.tie = Word(HashOf("Velbrant adaptive steps", key, {}), 0);
    return keys;
}

std::string LengthAndFlag(uint32_t n, uint32_t flag)
{
    return {static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF), static_cast<char>((n >> 16) & 0xFF),
            static_cast<char>(flag & 0xFF)};
}

std::array<uint8_t, kAdaptiveHeaderBits> HeaderBits(const KeyMaterial& key, uint32_t n, uint32_t flag)
{
    const std::string fields = LengthAndFlag(n, flag);
    const Digest check = HashOf("Velbrant adaptive header", key, fields);
    std::array<uint8_t, kAdaptiveHeaderBits> bits{};
    for (int b = 0; b < 32; ++b)
        bits[static_cast<std::size_t>(b)] = static_cast<uint8_t>((static_cast<uint8_t>(fields[b / 8]) >> (b % 8)) & 1);
    for (int b = 0; b < 32; ++b)
        bits[static_cast<std::size_t>(32 + b)] =
            static_cast<uint8_t>((check[static_cast<std::size_t>(b / 8)] >> (b % 8)) & 1);
    return bits;
}

Digest BodyCheck(const KeyMaterial& key, uint32_t n, uint32_t flag, std::string_view bytes)
{
    return HashOf("Velbrant adaptive body", key, LengthAndFlag(n, flag) + std::string(bytes));
}

// A run of one colour's keyed order whose samples carry bits bitFirst .. bitEnd-1.
struct Segment
{
    int channel = 0;
    uint64_t first = 0;
    uint64_t end = 0;
    uint64_t bitFirst = 0;
    uint64_t bitEnd = 0;
};

// The body's segments, green's first, for a body of bits bits, each colour's samples counted shares[c] times.
std::vector<Segment> SharedSegments(uint64_t pixels, uint64_t bits, const uint64_t (&shares)[kChannels])
{
    std::vector<Segment> segments;
    uint64_t cover = 0; // the samples, each as many times as its colour's share
    for (int c = 0; c < kChannels; ++c)
        cover += shares[c] * (pixels - (c == 0 ? kAdaptiveHeaderSamples : 0));
    uint64_t before = 0; // the same of the segments so far
    for (int c = 0; c < kChannels; ++c) {
        const uint64_t start = c == 0 ? kAdaptiveHeaderSamples : 0;
        const uint64_t count = pixels - start;
        const uint64_t share = shares[c];
        const uint64_t parts = std::max<uint64_t>(1, (count + kAdaptiveSegment / 2) / kAdaptiveSegment);
        for (uint64_t k = 0; k < parts; ++k) {
            Segment s;
            s.channel = c;
            s.first = start + k * count / parts;
            s.end = start + (k + 1) * count / parts;
            const uint64_t a = before + share * (s.first - start);
            const uint64_t b = before + share * (s.end - start);
            s.bitFirst = a * bits / cover;
            s.bitEnd = b * bits / cover;
            segments.push_back(s);
        }
        before += share * count;
    }
    return segments;
}

enum class Split {
    Shares,
    SharesBefore,
    // Every sample counts the same (at most one bit in four): the body's split when green's share asks more bits
    // of a segment than it has samples (pictures of a few more than the header's pixels), where such a code finds
    // a way only now and then.
    Even,
};

std::vector<Segment> BodySegments(uint64_t pixels, uint64_t bits, Split split)
{
    switch (split) {
    case Split::Shares:
        return SharedSegments(pixels, bits, kAdaptiveShares);
    case Split::SharesBefore:
        return SharedSegments(pixels, bits, kAdaptiveSharesBefore);
    case Split::Even:
        break;
    }
    return SharedSegments(pixels, bits, {1, 1, 1});
}

// The cost levels, the codes and the steps of the frame into picture.
void EmbedFrame(Picture& picture, const Keys& keys, const std::array<uint8_t, kAdaptiveHeaderBits>& header,
                const std::vector<uint8_t>& body, const std::vector<Segment>& segments);

bool Overloaded(const std::vector<Segment>& segments)
{
    return std::any_of(segments.begin(), segments.end(),
                       [](const Segment& s) { return s.bitEnd - s.bitFirst > s.end - s.first; });
}

constexpr int32_t kTooSmall = 0;

// How far ahead of its use a sample's word is fetched: the orders scatter the samples over the whole picture.
constexpr std::size_t kAhead = 64;

// An array of bytes on huge pages where it is large: the keyed orders read it everywhere at once, and on 4 KiB
// pages nearly every read would miss the TLB. Zeroed only when asked.
class ScatteredBytes
{
public:
    ScatteredBytes(std::size_t n, bool zeroed) : m_size(n)
    {
        constexpr std::size_t kHuge = std::size_t{2} << 20;
        const std::size_t alignment = n >= kHuge ? kHuge : 64;
        const std::size_t rounded = (std::max<std::size_t>(n, 1) + alignment - 1) & ~(alignment - 1);
        m_data.reset(static_cast<uint8_t*>(std::aligned_alloc(alignment, rounded)));
        if (!m_data)
            throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
        if (alignment == kHuge)
            madvise(m_data.get(), rounded, MADV_HUGEPAGE); // only advice
#endif
        if (zeroed)
            std::memset(m_data.get(), 0, n);
    }
    uint8_t* data()
    {
        return m_data.get();
    }
    const uint8_t* data() const
    {
        return m_data.get();
    }
    std::size_t size() const
    {
        return m_size;
    }

private:
    struct Free
    {
        void operator()(uint8_t* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<uint8_t, Free> m_data;
    std::size_t m_size;
};

// The keyed order's pixels of the samples first .. first + n - 1 of a channel.
void OrderedPixels(const KeyedPermutation& order, uint64_t first, std::size_t n, std::vector<uint32_t>& at)
{
    at.resize(n);
    order.Fill(first, n, at.data());
}

// The lowest bit of each colour of every pixel, 64 pixels a word: a twelfth of the picture, so that the scattered
// reads of the keyed orders mostly stay in the caches.
class LowBits
{
public:
    explicit LowBits(const Picture& picture)
    {
        const std::size_t pixels = picture.PixelCount();
        const std::size_t words = (pixels + 63) / 64;
        for (std::vector<uint64_t>& plane : m_planes)
            plane.resize(words);
        constexpr std::size_t kBand = 4096; // words of a task
        const uint32_t* all = picture.Words().data();
        RunTasks(static_cast<int>((words + kBand - 1) / kBand), [&](int band) {
            const std::size_t end = std::min(words, (static_cast<std::size_t>(band) + 1) * kBand);
            for (std::size_t q = static_cast<std::size_t>(band) * kBand; q < end; ++q)
                Pack(all + 64 * q, std::min<std::size_t>(64, pixels - 64 * q), q);
        });
    }
    uint32_t Get(int channel, uint32_t pixel) const
    {
        return static_cast<uint32_t>(m_planes[channel][pixel >> 6] >> (pixel & 63)) & 1u;
    }
    const uint64_t* Word(int channel, uint32_t pixel) const { return &m_planes[channel][pixel >> 6]; }

private:
    void Pack(const uint32_t* words, std::size_t count, std::size_t q)
    {
        uint64_t bits[kChannels] = {};
#ifdef __SSE2__
        if (count == 64) {
            // The sample's lowest bit moved to the sign of its lane, four lanes a movemask.
            for (int k = 0; k < 16; ++k) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(words + 4 * k));
                bits[0] |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(v, 31 - kShifts[0])))) << (4 * k);
                bits[1] |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(v, 31 - kShifts[1])))) << (4 * k);
                bits[2] |= uint64_t(_mm_movemask_ps(_mm_castsi128_ps(_mm_slli_epi32(v, 31 - kShifts[2])))) << (4 * k);
            }
            count = 0;
        }
#endif
        for (std::size_t k = 0; k < count; ++k)
            for (int c = 0; c < kChannels; ++c)
                bits[c] |= uint64_t{(words[k] >> kShifts[c]) & 1u} << k;
        for (int c = 0; c < kChannels; ++c)
            m_planes[c][q] = bits[c];
    }

    std::vector<uint64_t> m_planes[kChannels];
};

// The way each green sample moved, two bits a pixel (0 not, kUp, kDown), written by the green segments at once.
class GreenMoves
{
public:
    static constexpr uint8_t kUp = 1;
    static constexpr uint8_t kDown = 2;
    explicit GreenMoves(std::size_t pixels) : m_bits((pixels + 3) / 4, true) {}
    void Set(uint32_t pixel, uint8_t move)
    {
        std::atomic_ref<uint8_t>(m_bits.data()[pixel >> 2]).fetch_or(static_cast<uint8_t>(move << (2 * (pixel & 3))));
    }
    // Read only while no green segment writes.
    uint8_t Get(uint32_t pixel) const { return (m_bits.data()[pixel >> 2] >> (2 * (pixel & 3))) & 3u; }
    const uint8_t* Byte(uint32_t pixel) const { return m_bits.data() + (pixel >> 2); }
    void CopyFrom(const GreenMoves& other) { std::memcpy(m_bits.data(), other.m_bits.data(), m_bits.size()); }

private:
    ScatteredBytes m_bits;
};

// The way most of a pixel's four neighbours moved (0 when as many went either way or none moved).
uint8_t NeighboursWay(const GreenMoves& moves, uint32_t pixel, int32_t width, int32_t height)
{
    const auto w = static_cast<uint32_t>(width);
    const uint32_t x = pixel % w;
    int sum = 0;
    const auto add = [&](uint32_t q) {
        const uint8_t m = moves.Get(q);
        sum += (m == GreenMoves::kUp) - (m == GreenMoves::kDown);
    };
    if (x > 0)
        add(pixel - 1);
    if (x + 1 < w)
        add(pixel + 1);
    if (pixel >= w)
        add(pixel - w);
    if (pixel / w + 1 < static_cast<uint32_t>(height))
        add(pixel + w);
    return sum > 0 ? GreenMoves::kUp : (sum < 0 ? GreenMoves::kDown : 0);
}

const std::array<float, 256>& LevelCosts()
{
    static const std::array<float, 256> costs = [] {
        std::array<float, 256> c{};
        for (int level = 0; level < 256; ++level)
            c[static_cast<std::size_t>(level)] = LevelCost(static_cast<uint8_t>(level));
        return c;
    }();
    return costs;
}

// A red or blue sample's way when it follows its pixel's green.
constexpr uint8_t kFollow = 4;

struct Embedder
{
    Picture& picture;
    const Keys& keys;
    const uint8_t* own; // the cost levels of the colour it runs on
    const LowBits& low; // of the picture before the changes
    GreenMoves& moves;
    const GreenMoves& before; // green's moves in the waves before this one

    void Run(int channel, uint64_t first, uint64_t end, const uint8_t* message, std::size_t m) const
    {
        // A green segment without bits changes nothing; a red or blue one still follows green.
        if (m == 0 && channel == 0)
            return;
        const std::size_t n = end - first;
        thread_local std::vector<uint32_t> at;
        thread_local std::vector<uint8_t> cover, stego, way;
        thread_local std::vector<float> cost;
        thread_local std::vector<uint8_t> path;
        OrderedPixels(keys.order[channel], first, n, at);
        cover.resize(n);
        stego.resize(n);
        way.resize(n);
        cost.resize(n);
        uint32_t* words = picture.Words().data();
        const int shift = kShifts[channel];
        const std::array<float, 256>& levelCosts = LevelCosts();
        const int32_t width = picture.Width();
        const int32_t height = picture.Height();
        const auto pixels = static_cast<uint32_t>(picture.PixelCount());
        // The loads of one sample do not wait for those of the one before: the fetches ahead keep many under way.
        for (std::size_t t = 0; t < n; ++t) {
            if (t + kAhead < n) {
                __builtin_prefetch(low.Word(channel, at[t + kAhead]));
                __builtin_prefetch(&own[at[t + kAhead]]);
                const uint32_t ahead = at[t + kAhead];
                if (channel != 0) {
                    __builtin_prefetch(moves.Byte(ahead));
                } else {
                    __builtin_prefetch(before.Byte(ahead));
                    if (ahead >= static_cast<uint32_t>(width))
                        __builtin_prefetch(before.Byte(ahead - static_cast<uint32_t>(width)));
                    if (ahead + static_cast<uint32_t>(width) < pixels)
                        __builtin_prefetch(before.Byte(ahead + static_cast<uint32_t>(width)));
                }
            }
            const uint32_t pixel = at[t];
            const uint8_t level = own[pixel];
            const uint32_t bit = low.Get(channel, pixel);
            // Only a sample at 0 or 255 has the clipped level, and its lowest bit tells which.
            const bool top = level == kClippedLevel && bit != 0;
            const bool bottom = level == kClippedLevel && bit == 0;
            cover[t] = static_cast<uint8_t>(bit);
            float c = levelCosts[level];
            uint8_t w = 0; // 0: either way, else the only one; kFollow: green's way unless the code flips it
            const uint8_t green = channel != 0 ? moves.Get(pixel) : 0;
            const uint8_t near = channel == 0 ? NeighboursWay(before, pixel, width, height) : 0;
            if (green != 0 && !(top && green == GreenMoves::kUp) && !(bottom && green == GreenMoves::kDown)) {
                // The sample goes green's way, which keeps the colour differences, unless its bit is wanted as it
                // is: staying costs what a lone change would, in part.
                cover[t] = static_cast<uint8_t>(cover[t] ^ 1u);
                c = levelCosts[level == kClippedLevel ? 254 : level] * kAdaptiveStayShare;
                w = kFollow | green;
            } else if (bottom) {
                w = GreenMoves::kUp;
            } else if (top) {
                w = GreenMoves::kDown;
            } else if (near != 0) {
                // A step the neighbours took leaves the differences between them as they were. Red and blue
                // follow green; clustering their own steps as well moves the colour differences more.
                c /= kAdaptiveClusterDivisor;
                w = near;
            }
            cost[t] = c;
            way[t] = w;
        }
        if (m > 0)
            StcEmbed(cover.data(), cost.data(), n, message, m, stego.data(), path);
        else
            std::copy(cover.begin(), cover.end(), stego.begin());
        // The steps first, then their writes, fetched ahead: they fall anywhere in the picture.
        thread_local std::vector<uint32_t> steps;
        steps.clear();
        for (std::size_t t = 0; t < n; ++t) {
            uint8_t w = way[t];
            if ((w & kFollow) != 0) {
                if (stego[t] != cover[t])
                    continue;
                w = static_cast<uint8_t>(w & ~kFollow);
            } else if (stego[t] == cover[t]) {
                continue;
            }
            const uint32_t pixel = at[t];
            if (w == 0)
                w = (Mix(keys.tie ^ (uint64_t{pixel} * kChannels + static_cast<uint64_t>(channel))) >> 63) != 0
                        ? GreenMoves::kUp
                        : GreenMoves::kDown;
            way[t] = w;
            steps.push_back(static_cast<uint32_t>(t));
        }
        const uint32_t step = uint32_t{1} << shift;
        for (std::size_t k = 0; k < steps.size(); ++k) {
            if (k + kAhead < steps.size()) {
                __builtin_prefetch(&words[at[steps[k + kAhead]]], 1);
                if (channel == 0)
                    __builtin_prefetch(moves.Byte(at[steps[k + kAhead]]), 1);
            }
            const uint32_t pixel = at[steps[k]];
            const uint8_t w = way[steps[k]];
            words[pixel] = w == GreenMoves::kUp ? words[pixel] + step : words[pixel] - step;
            if (channel == 0)
                moves.Set(pixel, w);
        }
    }
};

} // namespace

int64_t AdaptiveCapacity(int32_t width, int32_t height)
{
    const int64_t pixels = int64_t{width} * int64_t{height};
    if (width <= 0 || height <= 0 || pixels < kAdaptiveHeaderSamples)
        return kTooSmall;
    return (kChannels * pixels - kAdaptiveHeaderSamples) / 32;
}

int64_t AdaptiveLargestMessage(int32_t width, int32_t height)
{
    const int64_t largest = AdaptiveCapacity(width, height) - kAdaptiveCheckBytes;
    return std::clamp<int64_t>(largest, 0, 0xFFFFFF);
}

bool WriteAdaptiveFrame(Picture& picture, const KeyMaterial& key, const uint8_t* bytes, int32_t n, uint32_t flag)
{
    if (n <= 0 || n > AdaptiveLargestMessage(picture.Width(), picture.Height()))
        return false;
    const auto pixels = static_cast<uint64_t>(picture.PixelCount());
    const Keys keys = KeysFor(key, pixels);
    const std::string_view text(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
    const Digest check = BodyCheck(key, static_cast<uint32_t>(n), flag, text);
    std::vector<uint8_t> body(static_cast<std::size_t>(8 * (n + kAdaptiveCheckBytes)));
    for (std::size_t b = 0; b < body.size(); ++b) {
        const std::size_t byte = b / 8;
        const uint8_t value = byte < text.size() ? static_cast<uint8_t>(text[byte]) : check[byte - text.size()];
        body[b] = static_cast<uint8_t>((value >> (b % 8)) & 1u);
    }
    const std::array<uint8_t, kAdaptiveHeaderBits> header = HeaderBits(key, static_cast<uint32_t>(n), flag);
    const auto given = [&] {
        uint32_t read = 0;
        return ReadAdaptiveFrame(picture, key, read) == text && read == (flag & 0xFFu);
    };
    const std::vector<Segment> shared = BodySegments(pixels, body.size(), Split::Shares);
    if (!Overloaded(shared)) {
        EmbedFrame(picture, keys, header, body, shared);
        // A picture that does not give the message back is never handed out as one that does.
        return given();
    }
    // The shares' segments where they happen to find a way, as they always did; the even ones otherwise.
    const Picture cover = picture;
    EmbedFrame(picture, keys, header, body, shared);
    if (given())
        return true;
    picture = cover;
    EmbedFrame(picture, keys, header, body, BodySegments(pixels, body.size(), Split::Even));
    return given();
}

namespace {

void EmbedFrame(Picture& picture, const Keys& keys, const std::array<uint8_t, kAdaptiveHeaderBits>& header,
                const std::vector<uint8_t>& body, const std::vector<Segment>& segments)
{
    const auto pixels = static_cast<uint64_t>(picture.PixelCount());
    // One colour's cost levels at a time, each computed just before its segments: a colour's costs read only its
    // own samples, which the colours before it leave as they were. Every level is written.
    ScatteredBytes levels(pixels, false);
    const LowBits low(picture);
    GreenMoves moves(pixels), before(pixels);
    HillCostLevels(picture, kShifts[0], levels.data());
    const Embedder greenEmbedder{picture, keys, levels.data(), low, moves, before};
    const auto greenSegments = static_cast<std::size_t>(
        std::count_if(segments.begin(), segments.end(), [](const Segment& s) { return s.channel == 0; }));
    // Green's segments in waves: a wave's costs see the moves of the waves before it. The header is task 0 of
    // the first.
    for (std::size_t wave = 0; wave < kAdaptiveWaves; ++wave) {
        const std::size_t first = wave * greenSegments / kAdaptiveWaves;
        const std::size_t end = (wave + 1) * greenSegments / kAdaptiveWaves;
        const std::size_t withHeader = wave == 0 ? 1 : 0;
        RunTasks(static_cast<int>(end - first + withHeader), [&](int k) {
            if (withHeader != 0 && k == 0) {
                greenEmbedder.Run(0, 0, kAdaptiveHeaderSamples, header.data(), header.size());
                return;
            }
            const Segment& s = segments[first + static_cast<std::size_t>(k) - withHeader];
            greenEmbedder.Run(0, s.first, s.end, body.data() + s.bitFirst, s.bitEnd - s.bitFirst);
        });
        before.CopyFrom(moves);
    }
    // Red, then blue: a red and a blue segment at once could both rewrite the word of one pixel.
    for (int channel : {1, 2}) {
        HillCostLevels(picture, kShifts[channel], levels.data());
        const Embedder embedder{picture, keys, levels.data(), low, moves, before};
        const auto from = static_cast<int>(
            std::find_if(segments.begin(), segments.end(), [&](const Segment& s) { return s.channel == channel; }) -
            segments.begin());
        const auto count = static_cast<int>(
            std::count_if(segments.begin(), segments.end(), [&](const Segment& s) { return s.channel == channel; }));
        RunTasks(count, [&](int k) {
            const Segment& s = segments[static_cast<std::size_t>(from + k)];
            embedder.Run(s.channel, s.first, s.end, body.data() + s.bitFirst, s.bitEnd - s.bitFirst);
        });
    }
}

} // namespace

std::vector<int64_t> AdaptiveHeaderPixels(int32_t width, int32_t height, const KeyMaterial& key)
{
    std::vector<int64_t> pixels;
    if (AdaptiveLargestMessage(width, height) <= 0)
        return pixels;
    const Keys keys = KeysFor(key, static_cast<uint64_t>(int64_t{width} * int64_t{height}));
    for (uint64_t t = 0; t < kAdaptiveHeaderSamples; ++t)
        pixels.push_back(static_cast<int64_t>(keys.order[0](t)));
    return pixels;
}

std::string ReadAdaptiveFrame(const Picture& picture, const KeyMaterial& key, uint32_t& flag)
{
    flag = 0;
    const int64_t largest = AdaptiveLargestMessage(picture.Width(), picture.Height());
    if (largest <= 0)
        return {};
    const auto pixels = static_cast<uint64_t>(picture.PixelCount());
    const Keys keys = KeysFor(key, pixels);
    // The syndrome of m bits at out of the n samples of a channel from first on, bit(pixel) their lowest bits.
    const auto syndrome = [&](int channel, uint64_t first, std::size_t n, std::size_t m, uint8_t* out, const auto& bit,
                              const auto& fetch) {
        thread_local std::vector<uint32_t> at;
        OrderedPixels(keys.order[channel], first, n, at);
        StcSyndrome(
            n, m,
            [&](std::size_t t) {
                if (t + kAhead < n)
                    fetch(at[t + kAhead]);
                return bit(at[t]);
            },
            out);
    };
    // The header straight from the picture: most pictures have none, and then the planes are never made.
    const uint32_t* words = picture.Words().data();
    std::array<uint8_t, kAdaptiveHeaderBits> header{};
    syndrome(
        0, 0, kAdaptiveHeaderSamples, kAdaptiveHeaderBits, header.data(),
        [&](uint32_t pixel) { return (words[pixel] >> kShifts[0]) & 1u; },
        [&](uint32_t pixel) { __builtin_prefetch(&words[pixel]); });
    uint32_t n = 0;
    uint32_t read = 0;
    for (int b = 0; b < 24; ++b)
        n |= uint32_t{header[static_cast<std::size_t>(b)]} << b;
    for (int b = 0; b < 8; ++b)
        read |= uint32_t{header[static_cast<std::size_t>(24 + b)]} << b;
    flag = read;
    if (n == 0 || int64_t{n} > largest || HeaderBits(key, n, read) != header)
        return {};

    std::vector<uint8_t> body(static_cast<std::size_t>(8 * (int64_t{n} + kAdaptiveCheckBytes)));
    const LowBits low(picture);
    const auto bodyText = [&](const std::vector<Segment>& segments) -> std::string {
        RunTasks(static_cast<int>(segments.size()), [&](int k) {
            const Segment& s = segments[static_cast<std::size_t>(k)];
            if (s.bitEnd > s.bitFirst)
                syndrome(
                    s.channel, s.first, s.end - s.first, s.bitEnd - s.bitFirst, body.data() + s.bitFirst,
                    [&](uint32_t pixel) { return low.Get(s.channel, pixel); },
                    [&](uint32_t pixel) { __builtin_prefetch(low.Word(s.channel, pixel)); });
        });
        std::string text(n, '\0');
        uint8_t check[kAdaptiveCheckBytes] = {};
        for (std::size_t b = 0; b < body.size(); ++b) {
            const std::size_t byte = b / 8;
            const auto bit = static_cast<uint8_t>(body[b] << (b % 8));
            if (byte < n)
                text[byte] = static_cast<char>(static_cast<uint8_t>(text[byte]) | bit);
            else
                check[byte - n] |= bit;
        }
        const Digest expected = BodyCheck(key, n, read, text);
        if (std::memcmp(check, expected.data(), kAdaptiveCheckBytes) != 0)
            return {};
        return text;
    };
    const std::vector<Segment> shared = BodySegments(pixels, body.size(), Split::Shares);
    std::string text = bodyText(shared);
    if (!text.empty())
        return text;
    const std::vector<Segment> before = BodySegments(pixels, body.size(), Split::SharesBefore);
    text = bodyText(before);
    if (text.empty() && (Overloaded(shared) || Overloaded(before)))
        text = bodyText(BodySegments(pixels, body.size(), Split::Even));
    return text;
}

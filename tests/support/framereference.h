#pragma once

#include "imaging/picture.h"
#include "stegano/commands.h"
#include "stegano/randomxwalk.h"
#include "stegano/stegano.h"
#include "stegano/xorshift.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A reader of the hidden-message frame written from its format alone, apart from the program's frame codec and
// walk: the robustness test and the frame fuzz target hold both of the program's ways in (the commands and the
// TStegano engines) to it.
namespace framereference {

struct Frame
{
    uint32_t length = 0;
    uint32_t flag = 0;
    /** The message bytes, at most length; none when the length is beyond the pixels. */
    std::string bytes;
    uint32_t checksum = 0;
};

/** Sum of byte[i] x W[i mod 25], W being 1 and the first 24 primes, low 24 bits. */
inline uint32_t Checksum(const std::string& bytes)
{
    static constexpr uint32_t kWeights[25] = {1,  2,  3,  5,  7,  11, 13, 17, 19, 23, 29, 31, 37,
                                              41, 43, 47, 53, 59, 61, 67, 71, 73, 79, 83, 89};
    uint32_t sum = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        sum += static_cast<uint8_t>(bytes[i]) * kWeights[i % 25];
    return sum & 0xFFFFFFu;
}

/**
 * The fields at the word indexes at, 3 carrier bits a pixel, lowest first: 24-bit length, 2-bit flag (of 3
 * bits), the bytes, 24-bit checksum. The k-th field is masked with the k-th value of the generator seeded from
 * key bytes 32-47, or not at all without a key. A pixel past the last index reads as carrier bits 0.
 */
inline Frame ReadFrame(const Picture& picture, const std::vector<std::size_t>& at, const KeyMaterial* key)
{
    Xorshift128 masks;
    if (key != nullptr)
        masks.Seed(key->data() + 32);
    std::size_t next = 0;
    auto field = [&](int pixels) {
        uint32_t v = 0;
        for (int k = 0; k < pixels; ++k, ++next)
            v |= (next < at.size() ? ReadCarrierBits(picture.Words()[at[next]]) : 0u) << (3 * k);
        return v ^ masks.Next();
    };
    Frame f;
    f.length = field(8) & 0xFFFFFFu;
    f.flag = field(1) & 3u;
    if (uint64_t{f.length} * 3 + 8 > at.size() - std::min(at.size(), next))
        return f;
    for (uint32_t i = 0; i < f.length; ++i)
        f.bytes += static_cast<char>(field(3) & 0xFFu);
    f.checksum = field(8) & 0xFFFFFFu;
    return f;
}

/**
 * Word indexes of the first count pixels a method visits. Naive: reading order. Random X: column from the
 * generator of key bytes 0-15, then row from that of bytes 16-31, a pixel drawn before passed over, until the
 * draws made reach WalkDrawLimit of the pixels handed out so far plus one.
 */
inline std::vector<std::size_t> Positions(int32_t width, int32_t height, SteganoMethod method, const KeyMaterial& key,
                                          std::size_t count)
{
    const std::size_t total =
        width > 0 && height > 0 ? static_cast<std::size_t>(width) * static_cast<std::size_t>(height) : 0;
    std::vector<std::size_t> at;
    if (method == SteganoMethod::Naive) {
        for (std::size_t i = 0; i < std::min(count, total); ++i)
            at.push_back(i);
        return at;
    }
    if (total == 0)
        return at;
    Xorshift128 columns;
    Xorshift128 rows;
    columns.Seed(key.data());
    rows.Seed(key.data() + 16);
    std::vector<bool> used(total);
    int64_t draws = 0;
    while (at.size() < count && draws < WalkDrawLimit(static_cast<int64_t>(at.size()) + 1)) {
        ++draws;
        const uint32_t column = columns.Next() % static_cast<uint32_t>(width);
        const uint32_t row = rows.Next() % static_cast<uint32_t>(height);
        const std::size_t index = std::size_t{row} * static_cast<std::size_t>(width) + column;
        if (!used[index]) {
            used[index] = true;
            at.push_back(index);
        }
    }
    return at;
}

/** A frame's pixel count: 8 for each 24-bit word, 1 for the flag, 3 for a byte. */
inline std::size_t FramePixels(uint32_t length)
{
    return 3 * std::size_t{length} + 17;
}

/** floor(W x H / 3) for Naive, floor(21 x W x H / 90) for Random X. */
inline int64_t Capacity(int32_t width, int32_t height, SteganoMethod method)
{
    const int64_t pixels = int64_t{width} * height;
    return method == SteganoMethod::Naive ? pixels / 3 : 21 * pixels / 90;
}

struct Found
{
    std::string text;
    uint32_t flag = 0;
};

/**
 * What a reader must find: the bytes of a frame whose length is 1 to the method's capacity, whose pixels all
 * exist and were reached, and whose checksum matches; else none. The flag as read, whatever the outcome.
 */
inline Found FindMessage(const Picture& picture, SteganoMethod method, const KeyMaterial& key)
{
    const int32_t w = picture.Width();
    const int32_t h = picture.Height();
    const KeyMaterial* masks = method == SteganoMethod::RandomX ? &key : nullptr;
    const std::vector<std::size_t> headAt = Positions(w, h, method, key, 9);
    const Frame head = ReadFrame(picture, headAt, masks);
    Found found;
    found.flag = head.flag;
    // The reference's own capacity, not the program's.
    if (headAt.size() < 9 || head.length == 0 || int64_t{head.length} > framereference::Capacity(w, h, method) ||
        FramePixels(head.length) > static_cast<std::size_t>(int64_t{w} * h))
        return found;
    const std::vector<std::size_t> at = Positions(w, h, method, key, FramePixels(head.length));
    if (at.size() < FramePixels(head.length))
        return found;
    const Frame frame = ReadFrame(picture, at, masks);
    if (frame.checksum == Checksum(frame.bytes))
        found.text = frame.bytes;
    return found;
}

/** The program's other way in: a TStegano engine of the method on a copy, marks cleared first. */
inline ExtractAttempt EngineExtract(const Picture& picture, SteganoMethod method, const KeyMaterial& key)
{
    Picture copy = picture;
    ExtractAttempt attempt;
    uint32_t flag = 0;
    if (method == SteganoMethod::Naive) {
        TNaiveStegano engine;
        engine.Attach(copy);
        attempt.text = engine.ExtractMessage(flag);
    } else {
        TRandomXStegano engine;
        engine.AttachKeyed(copy, key);
        engine.ClearMarks();
        attempt.text = engine.ExtractMessage(flag);
    }
    attempt.flag = static_cast<int>(flag);
    return attempt;
}

} // namespace framereference

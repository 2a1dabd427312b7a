#include "stegano/replace.h"

#include "stegano/adaptive.h"
#include "stegano/randomxwalk.h"
#include "stegano/steps.h"
#include "stegano/wipes.h"

#include <algorithm>
#include <bit>
#include <cstdint>

std::vector<HiddenMessage> FindHiddenMessages(const Picture& picture, const KeyMaterial& randomXKey)
{
    return FindHiddenMessages(picture, std::vector<KeyMaterial>{randomXKey});
}

std::vector<HiddenMessage> FindHiddenMessages(const Picture& picture, const std::vector<KeyMaterial>& randomXKeys,
                                              ExtractMemo* memo)
{
    std::vector<HiddenMessage> found;
    if (picture.IsEmpty())
        return found;
    const auto look = [&](SteganoMethod method, const KeyMaterial& key) {
        const ExtractAttempt attempt =
            memo != nullptr ? memo->Attempt(picture, method, key) : ExtractWithMethod(picture, method, key);
        if (!attempt.text.empty())
            found.push_back({method, static_cast<int64_t>(attempt.text.size()), attempt.flag, key});
    };
    look(SteganoMethod::Naive, KeyMaterial{});
    for (std::size_t k = 0; k < randomXKeys.size(); ++k) {
        if (std::find(randomXKeys.begin(), randomXKeys.begin() + static_cast<std::ptrdiff_t>(k), randomXKeys[k]) ==
            randomXKeys.begin() + static_cast<std::ptrdiff_t>(k))
            look(SteganoMethod::RandomX, randomXKeys[k]);
    }
    for (std::size_t k = 0; k < randomXKeys.size(); ++k) {
        if (std::find(randomXKeys.begin(), randomXKeys.begin() + static_cast<std::ptrdiff_t>(k), randomXKeys[k]) ==
            randomXKeys.begin() + static_cast<std::ptrdiff_t>(k))
            look(SteganoMethod::Adaptive, randomXKeys[k]);
    }
    return found;
}

std::vector<int64_t> FramePixelIndices(int32_t width, int32_t height, SteganoMethod method, const KeyMaterial& key,
                                       int64_t n)
{
    if (method == SteganoMethod::Adaptive)
        return AdaptiveHeaderPixels(width, height, key);
    const int64_t pixels = TStegano::FramePixels(n);
    const int64_t total = int64_t{width} * int64_t{height};
    std::vector<int64_t> indices;
    if (width <= 0 || height <= 0 || pixels > total)
        return indices;
    indices.reserve(static_cast<std::size_t>(pixels));
    if (method == SteganoMethod::Naive) {
        for (int64_t i = 0; i < pixels; ++i)
            indices.push_back(i);
        return indices;
    }
    RandomXWalk walk(nullptr, width, height, key);
    for (int64_t i = 0; i < pixels; ++i) {
        const int64_t at = walk.Next();
        if (at < 0)
            return {};
        indices.push_back(at);
    }
    return indices;
}

namespace {

// The old frames' pixels outside the new frame, each once, in ascending order. The new frame is only marked in a bit
// table as it is walked: a list of a long frame's pixels, sorted, took most of a refused insert's time.
std::vector<int64_t> UncoveredPixels(const std::vector<HiddenMessage>& old, int32_t width, int32_t height,
                                     SteganoMethod method, const KeyMaterial& key, int64_t n)
{
    const int64_t total = width > 0 && height > 0 ? int64_t{width} * int64_t{height} : 0;
    const auto words = static_cast<std::size_t>((total + 63) / 64);
    std::vector<uint64_t> covered(words, 0);
    const auto mark = [](std::vector<uint64_t>& bits, int64_t at) {
        bits[static_cast<std::size_t>(at >> 6)] |= uint64_t{1} << (at & 63);
    };
    const int64_t pixels = TStegano::FramePixels(n);
    if (method == SteganoMethod::Adaptive) {
        for (int64_t at : AdaptiveHeaderPixels(width, height, key))
            mark(covered, at);
    } else if (pixels <= total) {
        if (method == SteganoMethod::Naive) {
            for (int64_t at = 0; at < pixels; ++at)
                mark(covered, at);
        } else {
            RandomXWalk walk(nullptr, width, height, key);
            for (int64_t i = 0; i < pixels; ++i) {
                const int64_t at = walk.Next();
                if (at < 0) {
                    // A frame that cannot be placed covers nothing.
                    std::fill(covered.begin(), covered.end(), uint64_t{0});
                    break;
                }
                mark(covered, at);
            }
        }
    }
    std::vector<uint64_t> uncovered(words, 0);
    for (const HiddenMessage& message : old) {
        for (int64_t at : FramePixelIndices(width, height, message.method, message.key, message.bytes)) {
            if ((covered[static_cast<std::size_t>(at >> 6)] >> (at & 63) & 1u) == 0)
                mark(uncovered, at);
        }
    }
    std::vector<int64_t> left;
    for (std::size_t w = 0; w < words; ++w) {
        for (uint64_t bits = uncovered[w]; bits != 0; bits &= bits - 1)
            left.push_back(static_cast<int64_t>(w * 64) + std::countr_zero(bits));
    }
    return left;
}

} // namespace

std::vector<HiddenMessage> MessagesLeftBehind(const std::vector<HiddenMessage>& found, int32_t width, int32_t height,
                                              SteganoMethod method, const KeyMaterial& key, int64_t n)
{
    std::vector<HiddenMessage> left;
    for (const HiddenMessage& message : found) {
        if (!UncoveredPixels({message}, width, height, method, key, n).empty())
            left.push_back(message);
    }
    return left;
}

std::vector<HiddenMessage> MessagesInTheWay(const Picture& picture, SteganoMethod method, const KeyMaterial& key,
                                            int64_t n)
{
    return MessagesInTheWay(picture, method, key, n, {});
}

std::vector<HiddenMessage> MessagesInTheWay(const Picture& picture, SteganoMethod method, const KeyMaterial& key,
                                            int64_t n, const std::vector<KeyMaterial>& otherKeys, ExtractMemo* memo)
{
    std::vector<KeyMaterial> keys{key};
    keys.insert(keys.end(), otherKeys.begin(), otherKeys.end());
    return MessagesLeftBehind(FindHiddenMessages(picture, keys, memo), picture.Width(), picture.Height(), method, key,
                              n);
}

void RemoveMessages(Picture& inserted, const std::vector<HiddenMessage>& old, SteganoMethod method,
                    const KeyMaterial& key, int64_t n, std::mt19937& rng, bool bySteps)
{
    const std::vector<int64_t> left = UncoveredPixels(old, inserted.Width(), inserted.Height(), method, key, n);
    rng.seed(ClockSeed());
    uint32_t* words = inserted.Words().data();
    for (int64_t at : left) {
        const auto draw = static_cast<uint32_t>(rng());
        words[at] = bySteps ? StepCarrierBits(words[at], draw & 7u, draw >> 3) : WriteCarrierBits(words[at], draw & 7u);
    }
}

#pragma once

#include "imaging/picture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>

// One 24-megapixel photo for every imaging benchmark, so their timings speak of the same pixels.
constexpr int32_t PhotoWidth = 6000;
constexpr int32_t PhotoHeight = 4000;

// Smooth gradients with a little sensor-like noise, so that PNG compresses it about as well as a real photo and the
// low bits are busy.
inline Picture PhotoLike(int32_t width = PhotoWidth, int32_t height = PhotoHeight)
{
    Picture picture(width, height);
    std::mt19937 random(24);
    std::uniform_int_distribution<int> noise(-3, 3);
    auto channel = [&](int value) { return static_cast<uint32_t>(std::clamp(value + noise(random), 0, 255)); };
    for (int32_t y = 0; y < height; ++y) {
        uint32_t* row = picture.ScanLine(y);
        for (int32_t x = 0; x < width; ++x) {
            const int red = 40 + 180 * x / width;
            const int green = 30 + 160 * y / height;
            const int blue = 200 - 150 * (x + y) / (width + height);
            row[x] = (channel(red) << 16) | (channel(green) << 8) | channel(blue);
        }
    }
    return picture;
}

// The baseline beside which a pass over a picture's words is measured: one memcpy of them into target, a buffer of
// the same size allocated once.
template <class Target> void CopyWordsBaseline(benchmark::State& state, const Picture& picture, Target& target)
{
    const std::size_t bytes = picture.PixelCount() * sizeof(uint32_t);
    for (auto _ : state) {
        std::memcpy(target.data(), picture.Words().data(), bytes);
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}

#pragma once

#include "imaging/picture.h"

#include <cstdint>
#include <random>

// Random colour in every pixel: each seed gives its own picture, the same on every run, and busy low bits.
inline Picture Noise(int32_t width, int32_t height, uint32_t seed)
{
    Picture picture(width, height);
    std::mt19937 rng(seed);
    for (uint32_t& word : picture.Words())
        word = rng() & 0x00FFFFFFu;
    return picture;
}

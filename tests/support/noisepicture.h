#pragma once

#include "imaging/picture.h"

#include <cstdint>
#include <random>

/** Whether a noise picture's words keep the generator's top byte: working pictures hold 0 there, and a writer must
 *  never let it reach a file. */
enum class TopByte { Zero, Random };

// Random colour in every pixel, from the generator's next draws in reading order: the same picture for the same
// state on every run, with busy low bits.
inline Picture NoisePicture(int32_t width, int32_t height, std::mt19937& rng, TopByte top = TopByte::Zero)
{
    Picture picture(width, height);
    const uint32_t mask = top == TopByte::Zero ? 0x00FFFFFFu : 0xFFFFFFFFu;
    for (uint32_t& word : picture.Words())
        word = static_cast<uint32_t>(rng()) & mask;
    return picture;
}

inline Picture NoisePicture(int32_t width, int32_t height, uint32_t seed, TopByte top = TopByte::Zero)
{
    std::mt19937 rng(seed);
    return NoisePicture(width, height, rng, top);
}

#pragma once

// PNG files put together byte by byte, and a picture that gives the encoder Huffman blocks and every row filter.

#include "imaging/picture.h"
#include "support/noisepicture.h"

#include <libdeflate.h>

#include <cstdint>
#include <vector>

inline void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

inline void PutChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Put32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    Put32(out, libdeflate_crc32(0, typed.data(), typed.size()));
}

// Gradients with a little noise.
inline Picture SmoothPicture(int32_t width, int32_t height)
{
    Picture picture = NoisePicture(width, height, 5);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            uint32_t& word = picture.At(x, y);
            word = ((uint32_t(4 * x + y) & 0xFF) << 16 | (uint32_t(3 * y) & 0xFF) << 8 | uint32_t(x * y & 0xFF)) ^
                   (word & 0x030303u);
        }
    return picture;
}

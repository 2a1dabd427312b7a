#include "imageio/pngchunks.h"

#include "imageio/byteorder.h"

#include <libdeflate.h>

#include <cstring>

void SealPngChunk(uint8_t* chunk, const char* type, std::size_t dataSize)
{
    PutBigEndian32(chunk, uint32_t(dataSize));
    std::memcpy(chunk + 4, type, 4);
    PutBigEndian32(chunk + 8 + dataSize, libdeflate_crc32(0, chunk + 4, 4 + dataSize));
}

std::vector<uint8_t> PngChunk(const char* type, const uint8_t* data, std::size_t size)
{
    std::vector<uint8_t> chunk(12 + size);
    if (size > 0)
        std::memcpy(chunk.data() + 8, data, size);
    SealPngChunk(chunk.data(), type, size);
    return chunk;
}

std::array<uint8_t, 13> RgbHeaderData(int32_t width, int32_t height)
{
    std::array<uint8_t, 13> header{};
    PutBigEndian32(header.data(), uint32_t(width));
    PutBigEndian32(header.data() + 4, uint32_t(height));
    header[8] = 8;  // bits per sample
    header[9] = 2;  // colour type 2: RGB, no palette, no alpha
    header[10] = 0; // deflate
    header[11] = 0; // adaptive filtering with the five basic filters
    header[12] = 0; // no interlace
    return header;
}

#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>

// The PNG files this reader decodes itself: not interlaced, 8-bit grey, grey and alpha, RGB and RGBA, and grey or
// paletted at 1, 2, 4 or 8 bits. The rest (16-bit, interlaced, colour-keyed transparency, palettes that do not
// cover every index, critical chunks it does not know) it leaves to another reader.

struct PngHeader
{
    int32_t width = 0;
    int32_t height = 0;
    int bitDepth = 0;
    int colourType = 0;
    int interlace = 0;
};

enum class PngReadStatus {
    Decoded,     // picture holds the working words
    NotHandled,  // not a file this reader decodes: another reader decides
    Damaged,     // a PNG with a wrong CRC, length, order or amount of data, or cut short
    TooBig,      // the working picture alone would exceed the budget
    OutOfMemory, // the budget allowed it but the system did not
};

struct PngReadResult
{
    PngReadStatus status = PngReadStatus::NotHandled;
    PngHeader header; // valid from TooBig on as well
    Picture picture;  // empty unless Decoded
};

// The signature and the IHDR chunk, CRC included; false when they are not those of a PNG file.
[[nodiscard]] bool ReadPngHeader(const uint8_t* data, std::size_t size, PngHeader* header);

// Decodes a whole file held in memory into the working form: opaque 8-bit red, green and blue, top byte 0, the
// same words as Qt's reader gives. Every chunk's length and CRC, the zlib stream with its checksum and the exact
// amount of image data are checked before a picture is returned. budgetBytes bounds what the decode allocates:
// TooBig when the working picture alone needs more, NotHandled when only its own buffers would not fit.
[[nodiscard]] PngReadResult ReadPng(const uint8_t* data, std::size_t size, uint64_t budgetBytes);

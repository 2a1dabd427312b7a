#pragma once

#include "imaging/picture.h"

#include <cstddef>
#include <cstdint>

// The BMP files this reader decodes itself: uncompressed 24-bit, bottom-up or top-down, with a BITMAPINFOHEADER or
// its V4 or V5 successor, holding every byte of every row. Anything else, a cut file included, it leaves to another
// reader.

enum class BmpReadStatus {
    Decoded,     // picture holds the working words
    NotHandled,  // another reader decides
    OutOfMemory, // the system refused the picture's words
};

struct BmpReadResult
{
    BmpReadStatus status = BmpReadStatus::NotHandled;
    int32_t width = 0; // from the header, for every file this reader takes
    int32_t height = 0;
    Picture picture; // empty unless Decoded
};

// Where a file this reader takes keeps its rows.
struct BmpLayout
{
    int32_t width = 0;
    int32_t height = 0;
    bool bottomUp = true;   // the file's first row is the picture's last
    std::size_t offset = 0; // of the file's first row
    std::size_t stride = 0; // bytes from one row to the next
};

// From the file's first bytes (54 at least) and its whole size; false for the files left to another reader.
[[nodiscard]] bool ReadBmpLayout(const uint8_t* head, std::size_t headSize, uint64_t fileSize, BmpLayout* layout);

// count rows as the file holds them from row firstFileRow on, into picture (of the layout's size).
void ConvertBmpRows(const BmpLayout& layout, int32_t firstFileRow, int32_t count, const uint8_t* rows,
                    Picture& picture);

// Compares count rows as the file holds them from row firstFileRow on with those of picture (of the layout's size):
// false, with the first pixel that differs in x and y, when one does.
[[nodiscard]] bool BmpRowsMatch(const BmpLayout& layout, int32_t firstFileRow, int32_t count, const uint8_t* rows,
                                const Picture& picture, uint32_t* rowWords, int32_t* x, int32_t* y);
// rowWords: room for one row's words.

// The size a file this reader takes holds; false for the files it leaves to another reader.
[[nodiscard]] bool ReadBmpSize(const uint8_t* data, std::size_t size, int32_t* width, int32_t* height);

// Decodes a whole file held in memory into the working form, the same words as Qt's reader gives.
[[nodiscard]] BmpReadResult ReadBmp(const uint8_t* data, std::size_t size);

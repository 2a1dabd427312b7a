#pragma once

#include <cstddef>
#include <cstdint>

// The PNG reader's row filters undone (ISO/IEC 15948 §9), vectorised where the processor allows. Every row and the
// row above may be read up to kUnfilterSlack bytes past their end.

inline constexpr std::size_t kUnfilterSlack = 16;

// row holds n filtered bytes, prior the row above already unfiltered (zeros above the first row); bpp is the bytes of
// a pixel, at least 1.
void UnfilterRow(int filter, uint8_t* row, const uint8_t* prior, std::size_t n, std::size_t bpp);

// True where UnfilterColourWordRow may be called.
bool HasColourWordRows();

// A filtered row of 8-bit RGB (bpp 3) or RGBA (bpp 4) straight into words, red in bits 16-23 and the top byte 0; the
// row above is read back from its words (zeros above the first row), and no byte row is kept.
void UnfilterColourWordRow(int filter, const uint8_t* src, const uint32_t* above, uint32_t* out, std::size_t width,
                           std::size_t bpp);

// Two rows one under the other as UnfilterColourWordRow would do them in turn, out1's row above being out0; the
// same words, faster where either is Paeth.
void UnfilterColourWordRowPair(int filter0, int filter1, const uint8_t* src0, const uint8_t* src1,
                               const uint32_t* above, uint32_t* out0, uint32_t* out1, std::size_t width,
                               std::size_t bpp);

// Unfiltered 8-bit RGB (bpp 3) or RGBA (bpp 4) bytes into words as above.
void ColourWordRow(const uint8_t* src, uint32_t* out, std::size_t width, std::size_t bpp);

#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

// The PNG reader's row filters undone (ISO/IEC 15948 §9), vectorised where the processor allows. Every row and the
// row above may be read up to kUnfilterSlack bytes past their end.

inline constexpr std::size_t kUnfilterSlack = 16;

// row holds n filtered bytes, prior the row above already unfiltered (zeros above the first row); bpp is the bytes of
// a pixel, at least 1.
void UnfilterRow(int filter, uint8_t* row, const uint8_t* prior, std::size_t n, std::size_t bpp);

// The bytes [begin, end) of such a row whose bytes before begin are done; begin on a pixel boundary.
void UnfilterRowBytes(int filter, uint8_t* row, const uint8_t* prior, std::size_t begin, std::size_t end,
                      std::size_t bpp);

// True where UnfilterColourWordRow may be called.
bool HasColourWordRows();

// A filtered row of 8-bit RGB (bpp 3) or RGBA (bpp 4) straight into words, red in bits 16-23 and the top byte 0; the
// row above is read back from its words (zeros above the first row), and no byte row is kept.
void UnfilterColourWordRow(int filter, const uint8_t* src, const uint32_t* above, uint32_t* out, std::size_t width,
                           std::size_t bpp);

// The pixels [begin, end) of such a row whose words before begin are done; begin a multiple of 4.
void UnfilterColourWordBlock(int filter, const uint8_t* src, const uint32_t* above, uint32_t* out, std::size_t bpp,
                             std::size_t begin, std::size_t end);

// Two rows one under the other as UnfilterColourWordRow would do them in turn, out1's row above being out0; the
// same words, faster where either is Paeth.
void UnfilterColourWordRowPair(int filter0, int filter1, const uint8_t* src0, const uint8_t* src1,
                               const uint32_t* above, uint32_t* out0, uint32_t* out1, std::size_t width,
                               std::size_t bpp);

// A block of such a pair, in blocks from 0 to width one after the other (begin a multiple of 4): the upper row's
// pixels [begin, end), the lower row's at least to end - 2, and all of both rows with the block that ends at width.
void UnfilterColourWordPairBlock(int filter0, int filter1, const uint8_t* src0, const uint8_t* src1,
                                 const uint32_t* above, uint32_t* out0, uint32_t* out1, std::size_t width,
                                 std::size_t bpp, std::size_t begin, std::size_t end);

// Unfiltered 8-bit RGB (bpp 3) or RGBA (bpp 4) bytes into words as above.
void ColourWordRow(const uint8_t* src, uint32_t* out, std::size_t width, std::size_t bpp);

// The filtered rows of a picture not interlaced: height rows of a filter byte and rowBytes bytes, one after the other.
// They may lie in the tail of the words themselves as long as each row's words end before the next row's bytes begin.
struct FilteredRows
{
    const uint8_t* raw = nullptr;
    std::size_t rowBytes = 0;
    std::size_t bpp = 1; // the bytes of a pixel, at least 1
    std::size_t width = 0;
    std::size_t height = 0;
    uint32_t* words = nullptr; // width words a row
    // 8-bit RGB or RGBA straight into words (where HasColourWordRows), with a Paeth row and its neighbour as a pair;
    // else each row unfiltered as bytes, then expand(y, bytes, words of row y), whose results are ORed together.
    bool colourWords = false;
    std::function<uint32_t(std::size_t, const uint8_t*, uint32_t*)> expand;
};

// The bytes UnfilterPicture takes beside the picture on up to threads threads.
[[nodiscard]] uint64_t UnfilterPictureBytes(std::size_t rowBytes, std::size_t width, bool colourWords, int threads);

// The most threads that pay for a picture of that size (1 for a small one), whatever the processor.
[[nodiscard]] int UnfilterThreadsFor(std::size_t width, std::size_t height);

// Every row's filter undone into its words, on up to threads threads, the calling one among them (on fewer, down to
// it alone, when no more can start, with the same words): a row waits for the row above only until that has done the
// columns it reads. False when a filter byte is above 4; seen gets the ORed results of expand. May throw bad_alloc
// before a word is written.
[[nodiscard]] bool UnfilterPicture(const FilteredRows& rows, int threads, uint32_t* seen);

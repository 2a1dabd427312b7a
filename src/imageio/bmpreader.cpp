#include "imageio/bmpreader.h"

#include "imageio/byteorder.h"
#include "imaging/pagewarmer.h"

#include <bit>
#include <cstring>
#include <new>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

namespace {

// Pixel bytes are moved as little-endian words.
static_assert(std::endian::native == std::endian::little);

bool Parse(const uint8_t* data, std::size_t headSize, uint64_t size, BmpLayout* layout)
{
    if (headSize < 54 || size < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint32_t offset = Little32(data + 10);
    const uint32_t headerSize = Little32(data + 14);
    if (headerSize != 40 && headerSize != 108 && headerSize != 124)
        return false;
    const auto width = static_cast<int32_t>(Little32(data + 18));
    const auto height = static_cast<int32_t>(Little32(data + 22));
    // 24 bits a pixel, one plane, BI_RGB.
    if (Little16(data + 26) != 1 || Little16(data + 28) != 24 || Little32(data + 30) != 0)
        return false;
    if (width <= 0 || height == 0 || height == INT32_MIN || offset < 14 + uint64_t{headerSize})
        return false;
    const uint64_t rows = height > 0 ? uint64_t(height) : uint64_t(-int64_t{height});
    const uint64_t stride = (uint64_t(width) * 3 + 3) / 4 * 4;
    // A file cut anywhere in its rows is the other reader's to judge.
    if (offset > size || (size - offset) / stride < rows)
        return false;
    layout->width = width;
    layout->height = static_cast<int32_t>(rows);
    layout->bottomUp = height > 0;
    layout->offset = offset;
    layout->stride = std::size_t(stride);
    return true;
}

#if defined(__SSE2__)
__attribute__((target("ssse3"))) int32_t RowSsse3(const uint8_t* src, uint32_t* out, int32_t width)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    int32_t x = 0;
    // Sixteen bytes are read for twelve: the loads stay inside the row's own pixels.
    for (; x + 6 <= width; x += 4)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                         _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x)), order));
    return x;
}

const bool kHasSsse3 = __builtin_cpu_supports("ssse3");

// The differing colour bits of the row's pixels up to the returned one, OR-ed together; the file's bytes are
// compared as they are read, without a row of words in between.
__attribute__((target("ssse3"))) int32_t RowDiffSsse3(const uint8_t* src, const uint32_t* expected, int32_t width,
                                                      uint32_t* any)
{
    const __m128i order = _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i colours = _mm_set1_epi32(0x00FFFFFF);
    __m128i diff = _mm_setzero_si128();
    int32_t x = 0;
    for (; x + 6 <= width; x += 4) {
        const __m128i got = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 3 * x)), order);
        diff = _mm_or_si128(diff, _mm_xor_si128(got, _mm_loadu_si128(reinterpret_cast<const __m128i*>(expected + x))));
    }
    diff = _mm_and_si128(diff, colours);
    diff = _mm_or_si128(diff, _mm_srli_si128(diff, 8));
    diff = _mm_or_si128(diff, _mm_srli_si128(diff, 4));
    *any |= uint32_t(_mm_cvtsi128_si32(diff));
    return x;
}

// Eight pixels' 24 bytes as eight words, the top bytes zero. Thirty-two bytes are read: the upper half's sixteen
// start four pixels on, so they stay inside the row's own pixels while ten remain.
__attribute__((target("avx2"))) inline __m256i EightPixels(const uint8_t* src)
{
    const __m256i order = _mm256_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1, 0, 1, 2, -1, 3, 4, 5,
                                           -1, 6, 7, 8, -1, 9, 10, 11, -1);
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 12));
    return _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1), order);
}

__attribute__((target("avx2"))) int32_t RowAvx2(const uint8_t* src, uint32_t* out, int32_t width)
{
    int32_t x = 0;
    for (; x + 10 <= width; x += 8)
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), EightPixels(src + 3 * x));
    return x;
}

__attribute__((target("avx2"))) int32_t RowDiffAvx2(const uint8_t* src, const uint32_t* expected, int32_t width,
                                                    uint32_t* any)
{
    __m256i diff = _mm256_setzero_si256();
    int32_t x = 0;
    for (; x + 10 <= width; x += 8) {
        const __m256i got = EightPixels(src + 3 * x);
        diff = _mm256_or_si256(
            diff, _mm256_xor_si256(got, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(expected + x))));
    }
    __m128i folded = _mm_or_si128(_mm256_castsi256_si128(diff), _mm256_extracti128_si256(diff, 1));
    folded = _mm_and_si128(folded, _mm_set1_epi32(0x00FFFFFF));
    folded = _mm_or_si128(folded, _mm_srli_si128(folded, 8));
    folded = _mm_or_si128(folded, _mm_srli_si128(folded, 4));
    *any |= uint32_t(_mm_cvtsi128_si32(folded));
    return x;
}

const bool kHasAvx2 = __builtin_cpu_supports("avx2");
#endif

// Blue, green, red in the file: the word's bytes in memory order, the top one zero.
void Row(const uint8_t* src, uint32_t* out, int32_t width)
{
    int32_t x = 0;
#if defined(__SSE2__)
    if (kHasAvx2)
        x = RowAvx2(src, out, width);
    if (kHasSsse3)
        x += RowSsse3(src + 3 * std::size_t(x), out + x, width - x);
#endif
    for (; x < width; ++x)
        out[x] = uint32_t{src[3 * x]} | (uint32_t{src[3 * x + 1]} << 8) | (uint32_t{src[3 * x + 2]} << 16);
}

bool RowDiffers(const uint8_t* src, const uint32_t* expected, int32_t width, uint32_t* any)
{
    int32_t x = 0;
#if defined(__SSE2__)
    if (kHasAvx2)
        x = RowDiffAvx2(src, expected, width, any);
    // Also the tail of the wider steps.
    if (kHasSsse3)
        x += RowDiffSsse3(src + 3 * std::size_t(x), expected + x, width - x, any);
#endif
    for (; x < width; ++x)
        *any |= ((uint32_t{src[3 * x]} | (uint32_t{src[3 * x + 1]} << 8) | (uint32_t{src[3 * x + 2]} << 16)) ^
                 expected[x]) &
                0x00FFFFFFu;
    return *any != 0;
}

} // namespace

bool ReadBmpLayout(const uint8_t* head, std::size_t headSize, uint64_t fileSize, BmpLayout* layout)
{
    return Parse(head, headSize, fileSize, layout);
}

void ConvertBmpRows(const BmpLayout& layout, int32_t firstFileRow, int32_t count, const uint8_t* rows, Picture& picture)
{
    for (int32_t k = 0; k < count; ++k) {
        const int32_t fileRow = firstFileRow + k;
        const int32_t y = layout.bottomUp ? layout.height - 1 - fileRow : fileRow;
        Row(rows + std::size_t(k) * layout.stride, picture.ScanLine(y), layout.width);
    }
}

bool BmpRowsMatch(const BmpLayout& layout, int32_t firstFileRow, int32_t count, const uint8_t* rows,
                  const Picture& picture, uint32_t* rowWords, int32_t* x, int32_t* y)
{
    for (int32_t k = 0; k < count; ++k) {
        const int32_t fileRow = firstFileRow + k;
        const int32_t row = layout.bottomUp ? layout.height - 1 - fileRow : fileRow;
        const uint8_t* src = rows + std::size_t(k) * layout.stride;
        const uint32_t* expected = picture.ScanLine(row);
        // The whole row first, without an early exit; the top byte never reaches a file.
        uint32_t any = 0;
        if (RowDiffers(src, expected, layout.width, &any)) {
            Row(src, rowWords, layout.width);
            int32_t first = 0;
            while (((rowWords[first] ^ expected[first]) & 0x00FFFFFFu) == 0)
                ++first;
            *x = first;
            *y = row;
            return false;
        }
    }
    return true;
}

bool ReadBmpSize(const uint8_t* data, std::size_t size, int32_t* width, int32_t* height)
{
    BmpLayout layout;
    if (!Parse(data, size, size, &layout))
        return false;
    *width = layout.width;
    *height = layout.height;
    return true;
}

BmpReadResult ReadBmp(const uint8_t* data, std::size_t size)
{
    BmpReadResult result;
    BmpLayout layout;
    if (!Parse(data, size, size, &layout))
        return result;
    result.width = layout.width;
    result.height = layout.height;
    try {
        result.picture = Picture::ForDecoding(layout.width, layout.height); // every row is written below
    } catch (const std::bad_alloc&) {
        result.status = BmpReadStatus::OutOfMemory;
        return result;
    }
    {
        PageWarmer warmer;
        result.picture.WarmPages(warmer, !layout.bottomUp); // a bottom-up file's first row is the picture's last
        ConvertBmpRows(layout, 0, layout.height, data + layout.offset, result.picture);
    }
    result.status = BmpReadStatus::Decoded;
    return result;
}

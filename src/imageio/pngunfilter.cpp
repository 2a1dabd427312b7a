#include "imageio/pngunfilter.h"

#include "imageio/byteorder.h"
#include "imaging/workerthreads.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <smmintrin.h>
#include <tmmintrin.h>
#endif

namespace {

// Pixel bytes are moved as little-endian words.
static_assert(std::endian::native == std::endian::little);

// §9.2: the predictors work on bytes modulo 256; a, b and c are the bytes left, above and above-left.
uint8_t Paeth(int a, int b, int c)
{
    const int pa = std::abs(b - c);
    const int pb = std::abs(a - c);
    const int pc = std::abs(a + b - 2 * c);
    return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : (pb <= pc ? b : c));
}

void UnfilterScalar(int filter, uint8_t* row, const uint8_t* prior, std::size_t begin, std::size_t end, std::size_t bpp)
{
    const std::size_t left = std::max(begin, bpp);
    switch (filter) {
    case 1:
        for (std::size_t i = left; i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
        break;
    case 3:
        for (std::size_t i = begin; i < bpp && i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
        for (std::size_t i = left; i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        break;
    case 4:
        for (std::size_t i = begin; i < bpp && i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + prior[i]);
        for (std::size_t i = left; i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + Paeth(row[i - bpp], prior[i], prior[i - bpp]));
        break;
    default:
        break;
    }
}

#if defined(__SSE2__)
// Sub, Average and Paeth depend on the pixel just decoded, so a pixel is the unit: its 3 or 4 bytes side by side in
// 16-bit lanes, one pixel after the other. Paeth's choice is made branch-free on all lanes at once.
__m128i LoadPixel(const uint8_t* p)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(Little32(p))), _mm_setzero_si128());
}

template <std::size_t Bpp> void StorePixel(uint8_t* p, __m128i pixel)
{
    const auto v = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(pixel, pixel)));
    std::memcpy(p, &v, Bpp);
}

__m128i Absolute16(__m128i x)
{
    return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x));
}

__m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Paeth's choice between a (left), b (above) and c (above left), per 16-bit lane: a on a tie, then b.
[[gnu::always_inline]] inline __m128i PaethPredictor(__m128i a, __m128i b, __m128i c)
{
    const __m128i towardsA = _mm_sub_epi16(b, c);
    const __m128i towardsB = _mm_sub_epi16(a, c);
    const __m128i pa = Absolute16(towardsA);
    const __m128i pb = Absolute16(towardsB);
    const __m128i pc = Absolute16(_mm_add_epi16(towardsA, towardsB));
    const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
    return Select(_mm_cmpeq_epi16(pa, smallest), a, Select(_mm_cmpeq_epi16(pb, smallest), b, c));
}

// From begin on, a pixel boundary; the pixel left of it is read back from the rows.
template <std::size_t Bpp>
void UnfilterPixels(int filter, uint8_t* row, const uint8_t* prior, std::size_t begin, std::size_t end)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = begin == 0 ? _mm_setzero_si128() : LoadPixel(row + begin - Bpp);
    __m128i c = begin == 0 ? _mm_setzero_si128() : LoadPixel(prior + begin - Bpp);
    for (std::size_t i = begin; i < end; i += Bpp) {
        const __m128i x = LoadPixel(row + i);
        const __m128i b = LoadPixel(prior + i);
        __m128i predicted;
        if (filter == 1) {
            predicted = a;
        } else if (filter == 3) {
            predicted = _mm_srli_epi16(_mm_add_epi16(a, b), 1);
        } else {
            predicted = PaethPredictor(a, b, c);
            c = b;
        }
        a = _mm_and_si128(_mm_add_epi16(x, predicted), low);
        StorePixel<Bpp>(row + i, a);
    }
}

#endif

// The bytes [begin, end) of a row whose bytes before begin are done, begin on a pixel boundary; prior the row above
// already unfiltered (zeros above the first row); both have slack.
void Unfilter(int filter, uint8_t* row, const uint8_t* prior, std::size_t begin, std::size_t end, std::size_t bpp)
{
    if (filter == 0)
        return;
    if (filter == 2) {
        std::size_t i = begin;
#if defined(__SSE2__)
        for (; i + 16 <= end; i += 16) {
            const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
        }
#endif
        for (; i < end; ++i)
            row[i] = static_cast<uint8_t>(row[i] + prior[i]);
        return;
    }
#if defined(__SSE2__)
    if (bpp == 3)
        return UnfilterPixels<3>(filter, row, prior, begin, end);
    if (bpp == 4)
        return UnfilterPixels<4>(filter, row, prior, begin, end);
#endif
    UnfilterScalar(filter, row, prior, begin, end, bpp);
}

// Red, green and blue bytes in file order become a word with red in bits 16-23 and blue in 0-7.
uint32_t RgbWord(const uint8_t* p)
{
    return __builtin_bswap32(Little32(p)) >> 8;
}

#if defined(__SSE2__)
// Four pixels of 3 or 4 bytes a shuffle: red, green and blue into a word each, its top byte zero.
__attribute__((target("ssse3"))) void ColourWordsSsse3(const uint8_t* src, uint32_t* out, std::size_t width,
                                                       std::size_t bpp)
{
    const __m128i order = bpp == 3 ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                                   : _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    std::size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + bpp * x));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_shuffle_epi8(pixels, order));
    }
    for (; x < width; ++x)
        out[x] = RgbWord(src + bpp * x);
}

// The filters pair each byte with its like in the pixel before and the pixel above, so they work as well on words in
// the picture's order: the row above is read back from the picture and no byte row is kept. Alpha is in no other
// channel's prediction and is left out; the top byte stays 0 throughout. A block is four pixels, state the last word.
template <int Filter>
__attribute__((target("ssse3"), always_inline)) inline __m128i UnfilterColourBlock(__m128i x, const uint32_t* above,
                                                                                   __m128i& left, __m128i& aboveLeft)
{
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above));
    if constexpr (Filter == 0) {
        left = x;
    } else if constexpr (Filter == 2) {
        left = _mm_add_epi8(x, b);
    } else if constexpr (Filter == 1) {
        __m128i sum = _mm_add_epi8(x, _mm_slli_si128(x, 4));
        sum = _mm_add_epi8(sum, _mm_slli_si128(sum, 8));
        left = _mm_add_epi8(sum, _mm_shuffle_epi32(left, 0xFF));
    } else if constexpr (Filter == 3) {
        // floor((a + b) / 2) is ~avg(~a, ~b) with avg rounding up, so the complement of each new pixel is
        // avg(~a, ~b) - x: two steps a pixel on the chain from one to the next. left holds ~a in its low word.
        const __m128i ones = _mm_set1_epi8(-1);
        const __m128i notB = _mm_xor_si128(b, ones);
        const __m128i notBs[4] = {notB, _mm_srli_si128(notB, 4), _mm_srli_si128(notB, 8), _mm_srli_si128(notB, 12)};
        const __m128i xs[4] = {x, _mm_srli_si128(x, 4), _mm_srli_si128(x, 8), _mm_srli_si128(x, 12)};
        __m128i notA = left;
        __m128i pixels[4];
        for (int i = 0; i < 4; ++i) {
            notA = _mm_sub_epi8(_mm_avg_epu8(notA, notBs[i]), xs[i]);
            pixels[i] = notA;
        }
        left = notA;
        aboveLeft = b;
        return _mm_xor_si128(
            _mm_unpacklo_epi64(_mm_unpacklo_epi32(pixels[0], pixels[1]), _mm_unpacklo_epi32(pixels[2], pixels[3])),
            ones);
    } else {
        // Paeth: one pixel after the other in 16-bit lanes, the pixel in the low four.
        const __m128i zero = _mm_setzero_si128();
        const __m128i low = _mm_set1_epi16(0xFF);
        const __m128i xs[2] = {_mm_unpacklo_epi8(x, zero), _mm_unpackhi_epi8(x, zero)};
        const __m128i bs[2] = {_mm_unpacklo_epi8(b, zero), _mm_unpackhi_epi8(b, zero)};
        __m128i a = _mm_unpacklo_epi8(_mm_shuffle_epi32(left, 0xFF), zero);
        __m128i c = _mm_unpacklo_epi8(_mm_shuffle_epi32(aboveLeft, 0xFF), zero);
        __m128i pixels[4];
        for (int i = 0; i < 4; ++i) {
            const __m128i xi = (i % 2) == 0 ? xs[i / 2] : _mm_srli_si128(xs[i / 2], 8);
            const __m128i bi = (i % 2) == 0 ? bs[i / 2] : _mm_srli_si128(bs[i / 2], 8);
            const __m128i predicted = PaethPredictor(a, bi, c);
            c = bi;
            a = _mm_and_si128(_mm_add_epi16(xi, predicted), low);
            pixels[i] = a;
        }
        left = _mm_packus_epi16(_mm_unpacklo_epi64(pixels[0], pixels[1]), _mm_unpacklo_epi64(pixels[2], pixels[3]));
    }
    aboveLeft = b;
    return left;
}

// The pixels [begin, end) of the row, begin a multiple of 4 and the words before it done: the state is the last
// block's words, read back.
template <int Filter>
__attribute__((target("ssse3"))) void UnfilterColourRow(const uint8_t* src, const uint32_t* above, uint32_t* out,
                                                        std::size_t bpp, std::size_t begin, std::size_t end)
{
    const __m128i order = bpp == 3 ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                                   : _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    // Nothing left of the first pixel: zero, or its complement for Average.
    __m128i left = Filter == 3 ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    __m128i aboveLeft = _mm_setzero_si128();
    if (begin > 0) {
        left = Filter == 3 ? _mm_cvtsi32_si128(static_cast<int>(~out[begin - 1]))
                           : _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + begin - 4));
        aboveLeft = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + begin - 4));
    }
    std::size_t x = begin;
    for (; x + 4 <= end; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + bpp * x));
        const __m128i words = UnfilterColourBlock<Filter>(_mm_shuffle_epi8(pixels, order), above + x, left, aboveLeft);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), words);
    }
    if (x == end)
        return;
    // The last one to three pixels go through the same block, padded.
    alignas(16) uint8_t lastBytes[16] = {};
    alignas(16) uint32_t lastAbove[4] = {};
    alignas(16) uint32_t lastWords[4];
    std::memcpy(lastBytes, src + bpp * x, bpp * (end - x));
    std::memcpy(lastAbove, above + x, 4 * (end - x));
    const __m128i pixels = _mm_load_si128(reinterpret_cast<const __m128i*>(lastBytes));
    _mm_store_si128(reinterpret_cast<__m128i*>(lastWords),
                    UnfilterColourBlock<Filter>(_mm_shuffle_epi8(pixels, order), lastAbove, left, aboveLeft));
    std::memcpy(out + x, lastWords, 4 * (end - x));
}

void UnfilterColourWords(int filter, const uint8_t* src, const uint32_t* above, uint32_t* out, std::size_t bpp,
                         std::size_t begin, std::size_t end)
{
    switch (filter) {
    case 0:
        return UnfilterColourRow<0>(src, above, out, bpp, begin, end);
    case 1:
        return UnfilterColourRow<1>(src, above, out, bpp, begin, end);
    case 2:
        return UnfilterColourRow<2>(src, above, out, bpp, begin, end);
    case 3:
        return UnfilterColourRow<3>(src, above, out, bpp, begin, end);
    default:
        return UnfilterColourRow<4>(src, above, out, bpp, begin, end);
    }
}

const bool kHasSsse3 = __builtin_cpu_supports("ssse3");

// Two rows at once when either is Paeth: the lower row's pixel x needs only the upper row's pixels x and x - 1, so it
// is worked two pixels behind the upper row's, in the high half of the same register. The chain from one pixel to the
// next is what bounds Paeth, and this runs two chains in the time of one, whatever the other row's filter; two pixels
// behind, the lower row's pixel above is ready a step early and stays off the chain. Lanes are 16 bits; low half the
// upper row's pixel x, high half the lower row's pixel x - 2.
//
// The filtered byte x is added to each candidate before the choice, so that only a is on the chain from one pixel to
// the next.
template <int Filter>
__attribute__((target("sse4.1"), always_inline)) inline __m128i Unfiltered(__m128i x, __m128i a, __m128i b, __m128i c)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    if constexpr (Filter == 0)
        return x;
    if constexpr (Filter == 1)
        return _mm_and_si128(_mm_add_epi16(x, a), low);
    if constexpr (Filter == 2)
        return _mm_and_si128(_mm_add_epi16(x, b), low);
    if constexpr (Filter == 3)
        return _mm_and_si128(_mm_add_epi16(x, _mm_srli_epi16(_mm_add_epi16(a, b), 1)), low);
    const __m128i towardsA = _mm_sub_epi16(b, c);
    const __m128i towardsB = _mm_sub_epi16(a, c);
    const __m128i pa = _mm_abs_epi16(towardsA);
    const __m128i pb = _mm_abs_epi16(towardsB);
    const __m128i pc = _mm_abs_epi16(_mm_add_epi16(towardsA, towardsB));
    const __m128i notA = _mm_or_si128(_mm_cmpgt_epi16(pa, pb), _mm_cmpgt_epi16(pa, pc));
    const __m128i withA = _mm_and_si128(_mm_add_epi16(x, a), low);
    const __m128i withB = _mm_and_si128(_mm_add_epi16(x, b), low);
    const __m128i withC = _mm_and_si128(_mm_add_epi16(x, c), low);
    return _mm_blendv_epi8(withA, _mm_blendv_epi8(withB, withC, _mm_cmpgt_epi16(pb, pc)), notA);
}

template <int Upper, int Lower>
__attribute__((target("sse4.1"), always_inline)) inline __m128i PairStep(__m128i x, __m128i a, __m128i b, __m128i c)
{
    if constexpr (Upper == Lower)
        return Unfiltered<Upper>(x, a, b, c);
    return _mm_blend_epi16(Unfiltered<Upper>(x, a, b, c), Unfiltered<Lower>(x, a, b, c), 0xF0);
}

// The bytes of the upper row's pixel and the lower row's, in the words' order, into 16-bit lanes; the top lane zero.
template <std::size_t Bpp>
__attribute__((target("sse4.1"), always_inline)) inline __m128i FilteredPair(const uint8_t* upper, const uint8_t* lower)
{
    const __m128i order = _mm_setr_epi8(2, -1, 1, -1, 0, -1, -1, -1, 6, -1, 5, -1, 4, -1, -1, -1);
    const __m128i pair = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(Little32(upper))),
                                            _mm_cvtsi32_si128(static_cast<int>(Little32(lower))));
    return _mm_shuffle_epi8(pair, order);
}

__attribute__((target("sse4.1"), always_inline)) inline __m128i WordLanes(uint32_t word)
{
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(word)), _mm_setzero_si128());
}

// One step of the pair: pixels the last step's result, earlier the one before it, aboveLeft the last step's b.
template <int Upper, int Lower>
__attribute__((target("sse4.1"), always_inline)) inline void PairAdvance(__m128i x, __m128i above, __m128i& pixels,
                                                                         __m128i& earlier, __m128i& aboveLeft)
{
    const __m128i b = _mm_unpacklo_epi64(above, earlier);
    earlier = pixels;
    pixels = PairStep<Upper, Lower>(x, pixels, b, aboveLeft);
    aboveLeft = b;
}

__attribute__((target("sse4.1"), always_inline)) inline __m128i PairLanes(uint32_t upper, uint32_t lower)
{
    return _mm_unpacklo_epi64(WordLanes(upper), WordLanes(lower));
}

// The upper row's pixels [begin, end) and the lower row's two behind them (to the end with the upper row's last
// block); begin 0 or from 4 on, with the words before it done: the state of the steps before is read back from them.
template <std::size_t Bpp, int Upper, int Lower>
__attribute__((target("sse4.1"))) void WordRowPair(const uint8_t* src0, const uint8_t* src1, const uint32_t* above,
                                                   uint32_t* out0, uint32_t* out1, std::size_t width, std::size_t begin,
                                                   std::size_t end)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperHalf = _mm_setr_epi32(-1, -1, 0, 0);
    __m128i pixels = zero, earlier = zero, aboveLeft = zero;
    std::size_t from = begin;
    if (begin == 0) {
        // The upper row's first two pixels alone: the lower row's pixels -2 and -1 are zero.
        for (std::size_t x = 0; x < 2; ++x) {
            PairAdvance<Upper, Lower>(FilteredPair<Bpp>(src0 + Bpp * x, src1), WordLanes(above[x]), pixels, earlier,
                                      aboveLeft);
            pixels = _mm_and_si128(pixels, upperHalf);
            out0[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(pixels, pixels)));
        }
        from = 2;
    } else {
        pixels = PairLanes(out0[begin - 1], out1[begin - 3]);
        earlier = PairLanes(out0[begin - 2], out1[begin - 4]);
        aboveLeft = PairLanes(above[begin - 1], out0[begin - 3]);
    }
    for (std::size_t x = from; x < end; ++x) {
        PairAdvance<Upper, Lower>(FilteredPair<Bpp>(src0 + Bpp * x, src1 + Bpp * (x - 2)), WordLanes(above[x]), pixels,
                                  earlier, aboveLeft);
        const __m128i packed = _mm_packus_epi16(pixels, pixels);
        out0[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
        out1[x - 2] = static_cast<uint32_t>(_mm_extract_epi32(packed, 1));
    }
    if (end < width)
        return;
    // The lower row's last two pixels alone.
    for (std::size_t x = width; x < width + 2; ++x) {
        PairAdvance<Upper, Lower>(FilteredPair<Bpp>(src0, src1 + Bpp * (x - 2)), zero, pixels, earlier, aboveLeft);
        out1[x - 2] = static_cast<uint32_t>(_mm_extract_epi32(_mm_packus_epi16(pixels, pixels), 1));
    }
}

template <std::size_t Bpp, int Other>
void PaethAndOtherPair(int filter0, const uint8_t* src0, const uint8_t* src1, const uint32_t* above, uint32_t* out0,
                       uint32_t* out1, std::size_t width, std::size_t begin, std::size_t end)
{
    if (filter0 == 4)
        return WordRowPair<Bpp, 4, Other>(src0, src1, above, out0, out1, width, begin, end);
    return WordRowPair<Bpp, Other, 4>(src0, src1, above, out0, out1, width, begin, end);
}

// One of the two filters is Paeth; other is the other one.
template <std::size_t Bpp>
void PaethPair(int filter0, int other, const uint8_t* src0, const uint8_t* src1, const uint32_t* above, uint32_t* out0,
               uint32_t* out1, std::size_t width, std::size_t begin, std::size_t end)
{
    switch (other) {
    case 0:
        return PaethAndOtherPair<Bpp, 0>(filter0, src0, src1, above, out0, out1, width, begin, end);
    case 1:
        return PaethAndOtherPair<Bpp, 1>(filter0, src0, src1, above, out0, out1, width, begin, end);
    case 2:
        return PaethAndOtherPair<Bpp, 2>(filter0, src0, src1, above, out0, out1, width, begin, end);
    case 3:
        return PaethAndOtherPair<Bpp, 3>(filter0, src0, src1, above, out0, out1, width, begin, end);
    default:
        return WordRowPair<Bpp, 4, 4>(src0, src1, above, out0, out1, width, begin, end);
    }
}

const bool kHasSse41 = __builtin_cpu_supports("sse4.1");
#endif

} // namespace

void UnfilterRow(int filter, uint8_t* row, const uint8_t* prior, std::size_t n, std::size_t bpp)
{
    Unfilter(filter, row, prior, 0, n, bpp);
}

void UnfilterRowBytes(int filter, uint8_t* row, const uint8_t* prior, std::size_t begin, std::size_t end,
                      std::size_t bpp)
{
    Unfilter(filter, row, prior, begin, end, bpp);
}

bool HasColourWordRows()
{
#if defined(__SSE2__)
    return kHasSsse3;
#else
    return false;
#endif
}

void UnfilterColourWordRow(int filter, const uint8_t* src, const uint32_t* above, uint32_t* out, std::size_t width,
                           std::size_t bpp)
{
    UnfilterColourWordBlock(filter, src, above, out, bpp, 0, width);
}

void UnfilterColourWordBlock(int filter, const uint8_t* src, const uint32_t* above, uint32_t* out, std::size_t bpp,
                             std::size_t begin, std::size_t end)
{
#if defined(__SSE2__)
    UnfilterColourWords(filter, src, above, out, bpp, begin, end);
#else
    (void)filter, (void)src, (void)above, (void)out, (void)bpp, (void)begin, (void)end;
#endif
}

void UnfilterColourWordRowPair(int filter0, int filter1, const uint8_t* src0, const uint8_t* src1,
                               const uint32_t* above, uint32_t* out0, uint32_t* out1, std::size_t width,
                               std::size_t bpp)
{
    UnfilterColourWordPairBlock(filter0, filter1, src0, src1, above, out0, out1, width, bpp, 0, width);
}

void UnfilterColourWordPairBlock(int filter0, int filter1, const uint8_t* src0, const uint8_t* src1,
                                 const uint32_t* above, uint32_t* out0, uint32_t* out1, std::size_t width,
                                 std::size_t bpp, std::size_t begin, std::size_t end)
{
#if defined(__SSE2__)
    if ((filter0 == 4 || filter1 == 4) && kHasSse41 && width >= 2) {
        const int other = filter0 == 4 ? filter1 : filter0;
        return bpp == 3 ? PaethPair<3>(filter0, other, src0, src1, above, out0, out1, width, begin, end)
                        : PaethPair<4>(filter0, other, src0, src1, above, out0, out1, width, begin, end);
    }
#endif
    UnfilterColourWordBlock(filter0, src0, above, out0, bpp, begin, end);
    UnfilterColourWordBlock(filter1, src1, out0, out1, bpp, begin, end);
}

void ColourWordRow(const uint8_t* src, uint32_t* out, std::size_t width, std::size_t bpp)
{
#if defined(__SSE2__)
    if (kHasSsse3)
        return ColourWordsSsse3(src, out, width, bpp);
#endif
    for (std::size_t x = 0; x < width; ++x)
        out[x] = RgbWord(src + bpp * x);
}

namespace {

// Blocks of columns: short enough that a row starts soon after the row above has, long enough that the waits are
// few. A byte block holds whole pixels of every size and whole 16-byte vectors.
constexpr std::size_t kColourBlock = 256; // pixels
constexpr std::size_t kByteBlock = 384;   // bytes
// More threads gain more on an idle machine, and lose more on a busy one, where a thread waited for is often off its
// processor.
constexpr int kMostThreads = 4;
// About the time of a block: spinning longer than that means the row above is stalled.
constexpr int kSpins = 1000;
// Below this many pixels a thread costs more to start than it saves.
constexpr std::size_t kThreadsFrom = std::size_t{1} << 18;
constexpr std::size_t kThreadsFromWidth = 512;

void Pause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Rows are handed out in order, one at a time or a Paeth pair, as groups 0, 1, ...; group g's block j waits until
// group g - 1 has done the blocks it reads. Each group copies its filtered bytes out before it publishes anything, so
// that no row's words overwrite bytes still to be read. A group's buffers and its progress counter are slots of a
// ring, taken again once the groups that used them have let them go.
class Wavefront
{
public:
    Wavefront(const FilteredRows& rows, int threads)
        : m_rows(rows), m_stride(rows.rowBytes + 1), m_space(rows.rowBytes + kUnfilterSlack),
          m_slots(std::size_t(std::max(threads, 1)) + (rows.colourWords ? 0 : 1)),
          m_blocks(rows.colourWords ? (rows.width + kColourBlock - 1) / kColourBlock
                                    : (rows.rowBytes + kByteBlock - 1) / kByteBlock),
          m_buffers(m_slots * m_space * (rows.colourWords ? 2 : 1), 0), m_progress(m_slots)
    {
        if (rows.colourWords)
            m_zeros.assign(rows.width + 4, 0);
    }

    void Work()
    {
        uint32_t seen = 0;
        Group group;
        while (Take(group)) {
            if (m_rows.colourWords)
                Colour(group);
            else
                seen |= Bytes(group);
            Publish(group.index, m_blocks + 1);
        }
        m_seen.fetch_or(seen, std::memory_order_relaxed);
    }

    bool Failed() const { return m_failed; }
    uint32_t Seen() const { return m_seen.load(std::memory_order_relaxed); }

private:
    struct Group
    {
        std::size_t index = 0, y = 0;
        int filter0 = 0, filter1 = -1; // filter1: -1 for a row alone
    };

    struct alignas(64) Progress
    {
        // The group + 1 in the high half, the blocks it has done in the low half, m_blocks + 1 once it is done with
        // its slot; a later group in the slot means that one is done.
        std::atomic<uint64_t> value{0};
        std::atomic<uint32_t> sleepers{0};
    };

    bool Take(Group& group)
    {
        while (m_lock.exchange(true, std::memory_order_acquire))
            Pause();
        bool taken = false;
        if (!m_failed && m_nextRow < m_rows.height) {
            const uint8_t* line = m_rows.raw + m_nextRow * m_stride;
            group = {m_nextGroup, m_nextRow, line[0], -1};
            std::size_t rows = 1;
            if (m_rows.colourWords && m_nextRow + 1 < m_rows.height && (line[0] == 4 || line[m_stride] == 4)) {
                group.filter1 = line[m_stride];
                rows = 2;
            }
            if (group.filter0 > 4 || group.filter1 > 4) {
                m_failed = true;
            } else {
                m_nextRow += rows;
                ++m_nextGroup;
                taken = true;
            }
        }
        m_lock.store(false, std::memory_order_release);
        return taken;
    }

    void Publish(std::size_t group, uint64_t blocks)
    {
        Progress& progress = m_progress[group % m_slots];
        const uint64_t value = (uint64_t(group + 1) << 32) | blocks;
        // Sequentially consistent with the sleeper's count and load: either it sees this value or this sees it.
        progress.value.store(value);
        if (progress.sleepers.load() > 0)
            progress.value.notify_all();
    }

    // Until group has done blocks blocks: spinning briefly, then asleep, so that on a busy machine the processor
    // goes to the thread waited for.
    void WaitFor(std::size_t group, uint64_t blocks)
    {
        const uint64_t want = (uint64_t(group + 1) << 32) | blocks;
        Progress& progress = m_progress[group % m_slots];
        for (int tries = 0; tries < kSpins; ++tries) {
            if (progress.value.load(std::memory_order_acquire) >= want)
                return;
            Pause();
        }
        progress.sleepers.fetch_add(1);
        for (uint64_t now = progress.value.load(); now < want; now = progress.value.load())
            progress.value.wait(now);
        progress.sleepers.fetch_sub(1);
    }

    uint8_t* Slot(std::size_t group) { return m_buffers.data() + (group % m_slots) * m_space; }

    void Colour(const Group& group)
    {
        const std::size_t g = group.index;
        if (g >= m_slots)
            WaitFor(g - m_slots, m_blocks + 1);
        uint8_t* src0 = m_buffers.data() + (g % m_slots) * 2 * m_space;
        uint8_t* src1 = src0 + m_space;
        const uint8_t* line = m_rows.raw + group.y * m_stride;
        std::memcpy(src0, line + 1, m_rows.rowBytes);
        const bool pair = group.filter1 >= 0;
        if (pair)
            std::memcpy(src1, line + m_stride + 1, m_rows.rowBytes);
        const std::size_t width = m_rows.width;
        uint32_t* out0 = m_rows.words + group.y * width;
        uint32_t* out1 = out0 + width;
        const uint32_t* above = g == 0 ? m_zeros.data() : out0 - width;
        for (std::size_t j = 0; j < m_blocks; ++j) {
            const std::size_t begin = j * kColourBlock;
            const std::size_t end = std::min(width, begin + kColourBlock);
            if (g > 0)
                WaitFor(g - 1, j + 1);
            if (pair) {
                UnfilterColourWordPairBlock(group.filter0, group.filter1, src0, src1, above, out0, out1, width,
                                            m_rows.bpp, begin, end);
                // The lower row is two pixels behind until the last block.
                Publish(g, end == width ? m_blocks : j);
            } else {
                UnfilterColourWordBlock(group.filter0, src0, above, out0, m_rows.bpp, begin, end);
                Publish(g, j + 1);
            }
        }
    }

    uint32_t Bytes(const Group& group)
    {
        const std::size_t g = group.index;
        // The slot was written by group g - S and read as the row above by group g - S + 1.
        if (g >= m_slots)
            WaitFor(g - m_slots, m_blocks + 1);
        if (g + 1 >= m_slots)
            WaitFor(g + 1 - m_slots, m_blocks + 1);
        uint8_t* row = Slot(g);
        // Above the first row, the last slot's zeros.
        const uint8_t* prior = Slot(g + m_slots - 1);
        const std::size_t n = m_rows.rowBytes;
        std::memcpy(row, m_rows.raw + group.y * m_stride + 1, n);
        // Three-byte pixels are read four bytes at a time: one byte into the block after.
        const std::size_t ahead = m_rows.bpp == 3 ? 2 : 1;
        for (std::size_t j = 0; j < m_blocks; ++j) {
            const std::size_t begin = j * kByteBlock;
            if (g > 0)
                WaitFor(g - 1, std::min(m_blocks, j + ahead));
            UnfilterRowBytes(group.filter0, row, prior, begin, std::min(n, begin + kByteBlock), m_rows.bpp);
            Publish(g, j + 1);
        }
        return m_rows.expand(group.y, row, m_rows.words + group.y * m_rows.width);
    }

    const FilteredRows& m_rows;
    const std::size_t m_stride, m_space, m_slots, m_blocks;
    std::vector<uint8_t> m_buffers; // slots of the filtered bytes copied out: two rows each for words, one for bytes
    std::vector<uint32_t> m_zeros;  // the words above the first row
    std::vector<Progress> m_progress;
    std::atomic<bool> m_lock{false};
    bool m_failed = false;       // under m_lock
    std::size_t m_nextRow = 0;   // under m_lock
    std::size_t m_nextGroup = 0; // under m_lock
    std::atomic<uint32_t> m_seen{0};
};

} // namespace

uint64_t UnfilterPictureBytes(std::size_t rowBytes, std::size_t width, bool colourWords, int threads)
{
    const uint64_t slots = uint64_t(std::max(threads, 1)) + (colourWords ? 0 : 1);
    const uint64_t buffers = slots * (colourWords ? 2 : 1) * (uint64_t(rowBytes) + kUnfilterSlack);
    const uint64_t zeros = colourWords ? 4 * (uint64_t(width) + 4) : 0;
    return buffers + zeros + (threads > 1 ? slots * sizeof(uint64_t) * 8 : 0);
}

int UnfilterThreadsFor(std::size_t width, std::size_t height)
{
    if (width < kThreadsFromWidth || height < 2 || width * height < kThreadsFrom)
        return 1;
    return kMostThreads;
}

bool UnfilterPicture(const FilteredRows& rows, int threads, uint32_t* seen)
{
    Wavefront wave(rows, threads);
    {
        ThreadGroup helpers;
        if (threads > 1)
            (void)helpers.Start(threads - 1, [&wave](int) { wave.Work(); });
        wave.Work();
    }
    *seen = wave.Seen();
    return !wave.Failed();
}

#include "imageio/pngunfilter.h"

#include "imageio/byteorder.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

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

void UnfilterScalar(int filter, uint8_t* row, const uint8_t* prior, std::size_t n, std::size_t bpp)
{
    switch (filter) {
    case 1:
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = static_cast<uint8_t>(row[i] + row[i - bpp]);
        break;
    case 3:
        for (std::size_t i = 0; i < bpp && i < n; ++i)
            row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
        for (std::size_t i = bpp; i < n; ++i)
            row[i] = static_cast<uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
        break;
    case 4:
        for (std::size_t i = 0; i < bpp && i < n; ++i)
            row[i] = static_cast<uint8_t>(row[i] + prior[i]);
        for (std::size_t i = bpp; i < n; ++i)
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

template <std::size_t Bpp> void UnfilterPixels(int filter, uint8_t* row, const uint8_t* prior, std::size_t n)
{
    const __m128i low = _mm_set1_epi16(0xFF);
    __m128i a = _mm_setzero_si128();
    __m128i c = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += Bpp) {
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

// row holds n filtered bytes, prior the row above already unfiltered (zeros above the first row); both have slack.
void Unfilter(int filter, uint8_t* row, const uint8_t* prior, std::size_t n, std::size_t bpp)
{
    if (filter == 0)
        return;
    if (filter == 2) {
        std::size_t i = 0;
#if defined(__SSE2__)
        for (; i + 16 <= n; i += 16) {
            const __m128i sum = _mm_add_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)),
                                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(prior + i)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), sum);
        }
#endif
        for (; i < n; ++i)
            row[i] = static_cast<uint8_t>(row[i] + prior[i]);
        return;
    }
#if defined(__SSE2__)
    if (bpp == 3)
        return UnfilterPixels<3>(filter, row, prior, n);
    if (bpp == 4)
        return UnfilterPixels<4>(filter, row, prior, n);
#endif
    UnfilterScalar(filter, row, prior, n, bpp);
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

template <int Filter>
__attribute__((target("ssse3"))) void UnfilterColourRow(const uint8_t* src, const uint32_t* above, uint32_t* out,
                                                        std::size_t width, std::size_t bpp)
{
    const __m128i order = bpp == 3 ? _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1)
                                   : _mm_setr_epi8(2, 1, 0, -1, 6, 5, 4, -1, 10, 9, 8, -1, 14, 13, 12, -1);
    // Nothing left of the first pixel: zero, or its complement for Average.
    __m128i left = Filter == 3 ? _mm_set1_epi8(-1) : _mm_setzero_si128();
    __m128i aboveLeft = _mm_setzero_si128();
    std::size_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + bpp * x));
        const __m128i words = UnfilterColourBlock<Filter>(_mm_shuffle_epi8(pixels, order), above + x, left, aboveLeft);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), words);
    }
    if (x == width)
        return;
    // The last one to three pixels go through the same block, padded.
    alignas(16) uint8_t lastBytes[16] = {};
    alignas(16) uint32_t lastAbove[4] = {};
    alignas(16) uint32_t lastWords[4];
    std::memcpy(lastBytes, src + bpp * x, bpp * (width - x));
    std::memcpy(lastAbove, above + x, 4 * (width - x));
    const __m128i pixels = _mm_load_si128(reinterpret_cast<const __m128i*>(lastBytes));
    _mm_store_si128(reinterpret_cast<__m128i*>(lastWords),
                    UnfilterColourBlock<Filter>(_mm_shuffle_epi8(pixels, order), lastAbove, left, aboveLeft));
    std::memcpy(out + x, lastWords, 4 * (width - x));
}

void UnfilterColourWords(int filter, const uint8_t* src, const uint32_t* above, uint32_t* out, std::size_t width,
                         std::size_t bpp)
{
    switch (filter) {
    case 0:
        return UnfilterColourRow<0>(src, above, out, width, bpp);
    case 1:
        return UnfilterColourRow<1>(src, above, out, width, bpp);
    case 2:
        return UnfilterColourRow<2>(src, above, out, width, bpp);
    case 3:
        return UnfilterColourRow<3>(src, above, out, width, bpp);
    default:
        return UnfilterColourRow<4>(src, above, out, width, bpp);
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

template <std::size_t Bpp, int Upper, int Lower>
__attribute__((target("sse4.1"))) void WordRowPair(const uint8_t* src0, const uint8_t* src1, const uint32_t* above,
                                                   uint32_t* out0, uint32_t* out1, std::size_t width)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i upperHalf = _mm_setr_epi32(-1, -1, 0, 0);
    __m128i pixels = zero, earlier = zero, aboveLeft = zero;
    // The upper row's first two pixels alone: the lower row's pixels -2 and -1 are zero.
    for (std::size_t x = 0; x < 2; ++x) {
        PairAdvance<Upper, Lower>(FilteredPair<Bpp>(src0 + Bpp * x, src1), WordLanes(above[x]), pixels, earlier,
                                  aboveLeft);
        pixels = _mm_and_si128(pixels, upperHalf);
        out0[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(pixels, pixels)));
    }
    for (std::size_t x = 2; x < width; ++x) {
        PairAdvance<Upper, Lower>(FilteredPair<Bpp>(src0 + Bpp * x, src1 + Bpp * (x - 2)), WordLanes(above[x]), pixels,
                                  earlier, aboveLeft);
        const __m128i packed = _mm_packus_epi16(pixels, pixels);
        out0[x] = static_cast<uint32_t>(_mm_cvtsi128_si32(packed));
        out1[x - 2] = static_cast<uint32_t>(_mm_extract_epi32(packed, 1));
    }
    // The lower row's last two pixels alone.
    for (std::size_t x = width; x < width + 2; ++x) {
        PairAdvance<Upper, Lower>(FilteredPair<Bpp>(src0, src1 + Bpp * (x - 2)), zero, pixels, earlier, aboveLeft);
        out1[x - 2] = static_cast<uint32_t>(_mm_extract_epi32(_mm_packus_epi16(pixels, pixels), 1));
    }
}

template <std::size_t Bpp, int Other>
void PaethAndOtherPair(int filter0, const uint8_t* src0, const uint8_t* src1, const uint32_t* above, uint32_t* out0,
                       uint32_t* out1, std::size_t width)
{
    if (filter0 == 4)
        return WordRowPair<Bpp, 4, Other>(src0, src1, above, out0, out1, width);
    return WordRowPair<Bpp, Other, 4>(src0, src1, above, out0, out1, width);
}

// One of the two filters is Paeth; other is the other one.
template <std::size_t Bpp>
void PaethPair(int filter0, int other, const uint8_t* src0, const uint8_t* src1, const uint32_t* above, uint32_t* out0,
               uint32_t* out1, std::size_t width)
{
    switch (other) {
    case 0:
        return PaethAndOtherPair<Bpp, 0>(filter0, src0, src1, above, out0, out1, width);
    case 1:
        return PaethAndOtherPair<Bpp, 1>(filter0, src0, src1, above, out0, out1, width);
    case 2:
        return PaethAndOtherPair<Bpp, 2>(filter0, src0, src1, above, out0, out1, width);
    case 3:
        return PaethAndOtherPair<Bpp, 3>(filter0, src0, src1, above, out0, out1, width);
    default:
        return WordRowPair<Bpp, 4, 4>(src0, src1, above, out0, out1, width);
    }
}

const bool kHasSse41 = __builtin_cpu_supports("sse4.1");
#endif

} // namespace

void UnfilterRow(int filter, uint8_t* row, const uint8_t* prior, std::size_t n, std::size_t bpp)
{
    Unfilter(filter, row, prior, n, bpp);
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
#if defined(__SSE2__)
    UnfilterColourWords(filter, src, above, out, width, bpp);
#else
    (void)filter, (void)src, (void)above, (void)out, (void)width, (void)bpp;
#endif
}

void UnfilterColourWordRowPair(int filter0, int filter1, const uint8_t* src0, const uint8_t* src1,
                               const uint32_t* above, uint32_t* out0, uint32_t* out1, std::size_t width,
                               std::size_t bpp)
{
#if defined(__SSE2__)
    if ((filter0 == 4 || filter1 == 4) && kHasSse41 && width >= 2) {
        const int other = filter0 == 4 ? filter1 : filter0;
        return bpp == 3 ? PaethPair<3>(filter0, other, src0, src1, above, out0, out1, width)
                        : PaethPair<4>(filter0, other, src0, src1, above, out0, out1, width);
    }
#endif
    UnfilterColourWordRow(filter0, src0, above, out0, width, bpp);
    UnfilterColourWordRow(filter1, src1, out0, out1, width, bpp);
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
